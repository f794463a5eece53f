// The frame loop, run headless: lifecycle order, deferred destroy, finds, scene loads, time and
// routines, delayed calls and tweens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"

namespace {

using rf::test::kFrame;

// One log shared by the Recorders and some local scripts. It is a function static and so outlives
// each test, which is why the fixture empties it in SetUp. Tests compare the whole vector, so a
// hook that runs out of order, twice or when it should not fails them just as a missing one does.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

/// Writes every hook it receives to the journal, prefixed with its label.
class Recorder : public rf::Script<Recorder> {
  public:
    std::string label = "r";
    void onCreate() override { note("create"); }
    void onFirstFrame() override { note("first"); }
    void onFrame() override { note("frame"); }
    void onAfterFrame() override { note("after"); }
    void onPhysicsStep() override { note("physics"); }
    void onEnabled() override { note("enabled"); }
    void onDisabled() override { note("disabled"); }
    void onDestroy() override { note("destroy"); }
    void onAppQuit() override { note("quit"); }

  private:
    void note(const char* what) { journal().push_back(label + ":" + what); }
};

// The engine is a member, so each test starts with a fresh one, while the journal is shared and
// has to be cleared by hand.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { journal().clear(); }
    void frames(int n) {
        // Tests count time in these frames at 60 to the second: a wait of 0.5 s is 30 frames.
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    // The fixed step is as long as a frame, so a component that has joined the loop gets one
    // physics step per frame. The exact journals below depend on that.
    rf::Engine engine{rf::Engine::Config{.headless = true, .fixedStep = 1.0f / 60.0f, .maxStepsPerFrame = 8}};
};

TEST_F(EngineTest, HooksRunInFrameOrder) {
    auto& obj = engine.create("A");
    // The callback sets the label before the creation hook runs; otherwise the first entry would
    // be "r:create".
    obj.addWith<Recorder>([](Recorder& r) { r.label = "a"; });
    // Creation runs before add returns.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:create", "a:enabled"}));
    journal().clear();
    frames(1);
    // Physics comes first, but a component only joins the frame after its first-frame hook.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:first", "a:frame", "a:after"}));
    journal().clear();
    frames(1);
    // The second frame has a physics entry, because the component has now had its first-frame
    // hook, and that hook is not repeated.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a:physics", "a:frame", "a:after"}));
}

TEST_F(EngineTest, ComponentAddedDuringFrameStartsNextFrame) {
    struct Spawner : rf::Script<Spawner> {
        // Without this guard a new B would appear in every frame and its entries would mix with
        // those of the first.
        bool done = false;
        void onFrame() override {
            if (done) return;
            done = true;
            engine().create("B").addWith<Recorder>([](Recorder& r) { r.label = "b"; });
        }
    };
    engine.create("S").add<Spawner>();
    frames(1);
    // Creation and enabling happen at once, even in the middle of a frame; the frame hooks wait
    // for the next one.
    EXPECT_EQ(journal(), (std::vector<std::string>{"b:create", "b:enabled"}));
    journal().clear();
    frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"b:first", "b:frame", "b:after"}));
}

TEST_F(EngineTest, InactiveObjectsAndDisabledComponentsGetNoCalls) {
    auto& parent = engine.create("P");
    auto& child = engine.create("C", &parent);
    auto& rec = child.addWith<Recorder>([](Recorder& r) { r.label = "c"; });
    frames(2);
    journal().clear();

    // Only the parent is switched off. The child has to follow through the hierarchy although its
    // own flag is not touched.
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    frames(2);
    // A single entry after two frames: the disable hook ran once and no frame hook ran.
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:disabled"}));
    EXPECT_EQ(engine.findByName("C"), nullptr);

    journal().clear();
    parent.setActive(true);
    // Switched off before any frame runs, so the journal shows the enable from the parent and then
    // the disable, with no frame entries between or after.
    rec.setEnabled(false);
    frames(2);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c:enabled", "c:disabled"}));

    // An object built inactive is created only when it first becomes active.
    journal().clear();
    auto& later = engine.create("L");
    // Switched off before the component is added, which holds back the creation hook as well as
    // the frame hooks.
    later.setActive(false);
    later.addWith<Recorder>([](Recorder& r) { r.label = "l"; });
    frames(1);
    EXPECT_TRUE(journal().empty());
    later.setActive(true);
    frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"l:create", "l:enabled", "l:first", "l:frame", "l:after"}));
}

TEST_F(EngineTest, FirstFrameWaitsForActivationAndRunsOnce) {
    // Created while active, then parked (as a pool does), then used: one first frame, on use.
    auto& pooled = engine.create("Pooled");
    pooled.addWith<Recorder>([](Recorder& r) { r.label = "p"; });
    // Parked before any frame has run, so the creation hook has been called but the first-frame
    // hook is still owed.
    pooled.setActive(false);
    // Created while active but switched off: its first frame comes once it is switched on.
    auto& off = engine.create("Off").addWith<Recorder>([](Recorder& r) { r.label = "o"; });
    off.setEnabled(false);
    // These idle frames must not use up the pending first-frame hooks. If they did, "p:first" and
    // "o:first" would be absent from the journal below.
    frames(3);
    journal().clear();
    pooled.setActive(true);
    off.setEnabled(true);
    frames(1);
    // Hooks run phase by phase across objects, not object by object: both first-frame hooks come
    // before either frame hook, and within a phase the order is that of creation.
    EXPECT_EQ(journal(), (std::vector<std::string>{"p:enabled", "o:enabled", "p:first", "o:first", "p:frame", "o:frame",
                                                   "p:after", "o:after"}));
    journal().clear();
    pooled.setActive(false);
    pooled.setActive(true);  // off and on again within a frame: no second first frame
    frames(1);
    // Both components joined the loop in the frame before, so physics entries appear now and
    // "p:first" does not come back.
    EXPECT_EQ(journal(), (std::vector<std::string>{"p:disabled", "p:enabled", "p:physics", "o:physics", "p:frame",
                                                   "o:frame", "p:after", "o:after"}));
}

TEST_F(EngineTest, OnlyTheHooksAClassOverridesAreCalledAndSubclassesKeepTheirs) {
    struct FrameOnly : rf::Script<FrameOnly> {
        void onFrame() override { journal().push_back("base:frame"); }
    };
    // Derived from a script without a Script of its own: its extra hooks must not be lost.
    struct MoreHooks : FrameOnly {
        void onAfterFrame() override { journal().push_back("sub:after"); }
        void onPhysicsStep() override { journal().push_back("sub:physics"); }
    };
    struct Renamed : rf::Script<Renamed, Recorder> {};  // hooks inherited from a script base
    // The mask holds one bit for each overridden per-frame hook; a class that overrides only
    // onFrame reports only that bit.
    EXPECT_EQ(FrameOnly{}.overriddenHooks(), rf::Component::kFrameHook);
    // Recorder also overrides creation, enable, destroy and quit hooks, yet the expected mask has
    // just the three per-frame ones.
    EXPECT_EQ(Renamed{}.overriddenHooks(),
              rf::Component::kPhysicsStepHook | rf::Component::kFrameHook | rf::Component::kAfterFrameHook);
    engine.create("A").add<FrameOnly>();
    engine.create("B").add<MoreHooks>();
    // Gets the first frame out of the way, since physics steps start only in the frame after it.
    frames(1);
    journal().clear();
    frames(1);
    // "base:frame" appears twice, once for A and once for the onFrame that B inherits. The two
    // "sub" entries come from B alone.
    EXPECT_EQ(journal(), (std::vector<std::string>{"sub:physics", "base:frame", "base:frame", "sub:after"}));
}

TEST_F(EngineTest, DestroyIsDeferredAndHandlesGoEmpty) {
    auto& obj = engine.create("Doomed");
    auto& child = engine.create("Child", &obj);
    auto& rec = child.add<Recorder>();
    rf::Ref<rf::SceneObject> handle = &obj;
    rf::Ref<Recorder> recHandle = &rec;
    frames(1);

    // Finds stop returning the object at once, while handles stay valid until the frame ends. Code
    // holding a handle can therefore still reach an object that a search no longer gives.
    obj.destroy();
    EXPECT_TRUE(handle);  // still there until the end of the frame
    EXPECT_EQ(engine.findByName("Doomed"), nullptr);
    frames(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(recHandle);
    // Only the parent was destroyed; a count of zero shows that the child went with it.
    EXPECT_EQ(engine.objectCount(), 0u);
    EXPECT_EQ(journal().back(), "r:destroy");

    // Destroy after a delay of game time.
    auto& timed = engine.create("Timed");
    rf::Ref<rf::SceneObject> timedHandle = &timed;
    timed.destroy(0.5f);
    // The delay of 0.5 s is 30 frames. The checks at 25 and 35 frames leave five on each side, so
    // rounding of the summed frame times cannot decide the result.
    frames(25);
    EXPECT_TRUE(timedHandle);
    frames(10);
    EXPECT_FALSE(timedHandle);
}

/// An interface a lower layer owns and a component implements.
class Greeter {
  public:
    virtual ~Greeter() = default;
    [[nodiscard]] virtual std::string greet() const = 0;
};

// Derives from both Script and Greeter, so the object can be asked for it by either type.
class GreetingScript : public rf::Script<GreetingScript>, public Greeter {
  public:
    [[nodiscard]] std::string greet() const override { return "hello"; }
};

TEST_F(EngineTest, InterfaceHandleFollowsItsComponentAndGoesEmptyWithIt) {
    auto& obj = engine.create("Greeting");
    obj.add<GreetingScript>();
    // Looks the component up by its interface; the caller needs no knowledge of GreetingScript.
    rf::InterfaceRef<Greeter> greeter = obj.get<Greeter>();
    ASSERT_TRUE(greeter);
    EXPECT_EQ(greeter->greet(), "hello");

    // Removing the component alone empties the handle, as does losing the object.
    obj.removeComponent(*obj.get<GreetingScript>());
    frames(1);
    EXPECT_FALSE(greeter);
    auto& other = engine.create("Other");
    // Reuses the emptied handle for a component on another object, this time to lose it through
    // the object and not through removeComponent.
    greeter = other.add<GreetingScript>().object().get<Greeter>();
    EXPECT_TRUE(greeter);
    other.destroy();
    frames(1);
    EXPECT_FALSE(greeter);
    EXPECT_EQ(greeter.get(), nullptr);

    // A Greeter that is no component gives an empty handle.
    struct Loose final : Greeter {
        [[nodiscard]] std::string greet() const override { return "loose"; }
    } loose;
    EXPECT_FALSE(rf::InterfaceRef<Greeter>(&loose));
}

TEST_F(EngineTest, FindSeesActiveObjectsOnly) {
    auto& a = engine.create("Wall");
    a.setTag("WallBottom");
    a.add<Recorder>();
    auto& b = engine.create("Wall");
    b.setTag("WallBottom");
    b.add<Recorder>();
    EXPECT_EQ(engine.findAllByTag("WallBottom").size(), 2u);
    // Both objects share name and tag, so once the first is inactive a find has to pass over it
    // and go on to the second instead of giving up.
    a.setActive(false);
    EXPECT_EQ(engine.findByTag("WallBottom"), &b);
    EXPECT_EQ(engine.findByName("Wall"), &b);
    EXPECT_EQ(engine.findAll<Recorder>().size(), 1u);
    // No frame runs after this, so the empty results show that finds skip an object from the
    // moment destroy is called.
    b.destroy();
    EXPECT_EQ(engine.findByTag("WallBottom"), nullptr);
    EXPECT_EQ(engine.findFirst<Recorder>(), nullptr);
}

TEST_F(EngineTest, SceneLoadKeepsSurvivorsAndDropsTheRest) {
    engine.registerScene("One", [](rf::Engine& e) { e.create("FromOne"); });
    engine.registerScene("Two", [](rf::Engine& e) { e.create("FromTwo"); });
    // Takes effect within the call, unlike loadScene below, which waits for the end of the frame.
    engine.loadSceneNow("One");
    auto& keeper = engine.create("Keeper");
    // Only the root is marked. KeeperChild survives because its parent does.
    keeper.keepAcrossScenes();
    engine.create("KeeperChild", &keeper);
    EXPECT_EQ(engine.activeSceneName(), "One");

    engine.loadScene("Two");
    EXPECT_NE(engine.findByName("FromOne"), nullptr);  // applied at the end of the frame
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Two");
    EXPECT_EQ(engine.findByName("FromOne"), nullptr);
    EXPECT_NE(engine.findByName("FromTwo"), nullptr);
    EXPECT_NE(engine.findByName("Keeper"), nullptr);
    EXPECT_NE(engine.findByName("KeeperChild"), nullptr);

    engine.reloadScene();
    frames(1);
    // The three are Keeper, KeeperChild and one FromTwo, none of which was given a tag. A FromTwo
    // left over from before the reload would make four.
    EXPECT_EQ(engine.findAllByTag("Untagged").size(), 3u);  // one FromTwo, not two
}

TEST_F(EngineTest, CloneCopiesComponentsAndChildren) {
    auto& tmpl = engine.create("Brick");
    // Must come before addWith: on an active object the creation hook would run at once and the
    // template itself would start to live.
    tmpl.setActive(false);
    tmpl.setTag("Square");
    tmpl.addWith<Recorder>([](Recorder& r) { r.label = "brick"; });
    auto& label = engine.create("Label", &tmpl);
    label.setLocalPosition({0.0f, 0.5f, 0.0f});
    EXPECT_TRUE(journal().empty());  // templates are never created

    auto& copy = engine.clone(tmpl, {2.0f, 3.0f, 0.0f}, 90.0f);
    // The copy is active although its template is not.
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_EQ(copy.tag(), "Square");
    ASSERT_NE(copy.get<Recorder>(), nullptr);
    EXPECT_EQ(copy.get<Recorder>()->label, "brick");
    EXPECT_EQ(journal(), (std::vector<std::string>{"brick:create", "brick:enabled"}));
    rf::SceneObject* childCopy = copy.findChild("Label");
    ASSERT_NE(childCopy, nullptr);
    // The child's local offset is turned with the rotated parent.
    EXPECT_NEAR(childCopy->position().x, 1.5f, 1e-5f);
    EXPECT_NEAR(childCopy->position().y, 3.0f, 1e-5f);

    // What the maker hands the copy is there before the copy's creation hook runs.
    journal().clear();
    // The callback sees the copy while it is still inactive. Activation follows, so the creation
    // hook already logs "given" and not the template's label.
    auto& given = engine.clone(tmpl, {}, 0.0f, nullptr, [](rf::SceneObject& c) {
        EXPECT_FALSE(c.activeInHierarchy());
        c.get<Recorder>()->label = "given";
    });
    EXPECT_TRUE(given.activeInHierarchy());
    EXPECT_EQ(journal(), (std::vector<std::string>{"given:create", "given:enabled"}));
}

TEST_F(EngineTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    // Counts each kind of timer separately, so a failure shows which of them ignored the time
    // scale.
    struct Timed : rf::Script<Timed> {
        int routineSteps = 0, calls = 0, repeats = 0, realSteps = 0;
        rf::Routine counter() {
            for (;;) {
                co_await rf::waitSeconds(0.1f);
                ++routineSteps;
            }
        }
        rf::Routine realCounter() {
            for (;;) {
                co_await rf::waitRealSeconds(0.1f);
                ++realSteps;
            }
        }
        void onCreate() override {
            startRoutine(counter());
            startRoutine(realCounter());
            callLater(0.5f, [this] { ++calls; });
            // The first call is due after 0 s and the next ones every 0.25 s. In one second that
            // is 0, 0.25, 0.5, 0.75 and 1.0, hence the five expected below.
            callRepeating(0.0f, 0.25f, [this] { ++repeats; });
        }
        void onPhysicsStep() override { ++physics; }
        int physics = 0;
    };
    auto& obj = engine.create("T");
    auto& t = obj.add<Timed>();
    auto& mover = engine.create("Mover");
    rf::tween::moveTo(mover, {10.0f, 0.0f, 0.0f}, 1.0f).ease(rf::Ease::Linear);
    auto& modal = engine.create("Modal");
    // Runs on real time, as a dialog shown during a pause needs, and so must finish while the
    // scale is zero.
    rf::tween::scaleTo(modal, {2.0f, 2.0f, 2.0f}, 0.5f).unscaled();

    engine.time().setScale(0.0f);
    // Two seconds of real time, in which no game time passes.
    frames(120);
    EXPECT_EQ(t.routineSteps, 0);
    EXPECT_EQ(t.calls, 0);
    // Even the repeating call with a delay of zero must not fire while game time stands still.
    EXPECT_EQ(t.repeats, 0);
    EXPECT_EQ(t.physics, 0);
    EXPECT_EQ(mover.position().x, 0.0f);
    // Two seconds hold about 20 waits of 0.1 s; the lower bound leaves room for waits that end
    // only at a frame boundary.
    EXPECT_GE(t.realSteps, 18);
    EXPECT_FLOAT_EQ(modal.localScale().x, 2.0f);  // the unscaled tween finished

    engine.time().setScale(1.0f);
    frames(60);  // one second of game time
    // The tolerance of one covers a wait or step that falls just before or after the last frame.
    EXPECT_NEAR(t.routineSteps, 10, 1);
    EXPECT_EQ(t.calls, 1);
    EXPECT_NEAR(t.repeats, 5, 1);
    EXPECT_NEAR(t.physics, 60, 1);
    EXPECT_NEAR(mover.position().x, 10.0f, 1e-4f);
}

TEST_F(EngineTest, RoutineStopsWithItsObjectAndWaitsOnScaledTime) {
    struct Waiter : rf::Script<Waiter> {
        // Points to a vector owned by the test, so the recorded frames can still be read after the
        // component is destroyed.
        std::vector<std::uint64_t>* frames = nullptr;
        rf::Routine run() {
            co_await rf::nextFrame();
            frames->push_back(engine().time().frame());
            co_await rf::waitSeconds(1.0f);
            frames->push_back(engine().time().frame());
            co_await rf::waitSeconds(10.0f);
            frames->push_back(engine().time().frame());
        }
        // Starting here and not in onCreate ties the start to frame 1, from which the expected
        // frame numbers are counted.
        void onFirstFrame() override { startRoutine(run()); }
    };
    std::vector<std::uint64_t> seen;
    auto& obj = engine.create("W");
    obj.addWith<Waiter>([&](Waiter& w) { w.frames = &seen; });
    engine.time().setScale(0.5f);  // one game second takes 120 frames
    frames(1);                     // first frame: the routine starts and waits
    frames(1);
    ASSERT_EQ(seen.size(), 1u);
    // The routine started in frame 1, so nextFrame resumes it in frame 2.
    EXPECT_EQ(seen[0], 2u);
    frames(125);
    ASSERT_EQ(seen.size(), 2u);
    // At half scale one game second is 120 frames; counted from frame 2, the wait ends at about
    // frame 122.
    EXPECT_NEAR(double(seen[1]), 122.0, 1.0);
    obj.destroy();
    // At half scale 2000 frames are more than 16 game seconds, well past the pending wait of 10. A
    // routine that outlived its object would have added a third entry by now.
    frames(2000);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(EngineTest, TweenLoopRestartsAndCompletionRunsOnce) {
    auto& obj = engine.create("Pulse");
    int completions = 0;
    // loop(1) means one extra run, so the tween plays twice, 30 frames each time.
    rf::tween::scaleTo(obj, {2.0f, 2.0f, 1.0f}, 0.5f).ease(rf::Ease::Linear).loop(1).onComplete([&] { ++completions; });
    frames(15);  // halfway through the first run
    EXPECT_NEAR(obj.localScale().x, 1.5f, 1e-3f);
    frames(15);  // the first run ends and restarts from the start
    // Back at the starting scale of 1 and not on the way down from 2: a loop restarts, it does not
    // reverse.
    EXPECT_NEAR(obj.localScale().x, 1.0f, 1e-3f);
    EXPECT_EQ(completions, 0);
    // One frame more than a run needs, so rounding cannot leave the tween just short of its end.
    frames(31);
    EXPECT_FLOAT_EQ(obj.localScale().x, 2.0f);
    EXPECT_EQ(completions, 1);

    auto& delayed = engine.create("Delayed");
    auto tw = rf::tween::moveTo(delayed, {1.0f, 0.0f, 0.0f}, 0.5f).delay(0.5f);
    // 29 frames are about 0.48 s, still within the delay of 0.5 s, so the target must not have
    // moved.
    frames(29);
    EXPECT_EQ(delayed.position().x, 0.0f);
    delayed.destroy();
    frames(1);
    // The tween needed 60 frames to finish and only 30 have run, so it ended because its target
    // was destroyed.
    EXPECT_FALSE(tw.active());
}

TEST_F(EngineTest, QuitRunsQuitHooksOnce) {
    engine.create("Q").add<Recorder>();
    engine.quit();
    engine.quit();
    // No frame is run: quit calls the hooks itself, and the second call adds nothing.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r:quit"), 1);
    EXPECT_TRUE(engine.quitting());
}

struct LookedUpSystem : rf::EngineSystem {};
// Derives from the other system, so it matches a lookup by either type.
struct LookedUpSubsystem : LookedUpSystem {};

TEST_F(EngineTest, ASystemIsFoundOnceAddedAsTheFirstOfItsKindInItsOwnEngineOnly) {
    // This empty answer must not be remembered, or the system added next would stay hidden.
    EXPECT_EQ(engine.system<LookedUpSystem>(), nullptr);  // asked for before it is there
    auto& sub = engine.addSystem<LookedUpSubsystem>();
    EXPECT_EQ(engine.system<LookedUpSystem>(), &sub);
    (void)engine.addSystem<LookedUpSystem>();
    EXPECT_EQ(engine.system<LookedUpSystem>(), &sub) << "the first one added that is one";
    EXPECT_EQ(engine.system<LookedUpSubsystem>(), &sub);
    {
        // The same types are looked up in a second engine while the first still holds its own, so
        // a result kept per type and not per engine would show up here.
        rf::Engine other;
        EXPECT_EQ(other.system<LookedUpSystem>(), nullptr);
        auto& its = other.addSystem<LookedUpSystem>();
        EXPECT_EQ(other.system<LookedUpSystem>(), &its);
    }
    // Lookups in the other engine, and its destruction, leave this engine's answer unchanged.
    EXPECT_EQ(engine.system<LookedUpSystem>(), &sub);
}

}  // namespace

// The modal windows as the builders make them, run in the real headless frame loop with the real UI
// system: clicks are pointer presses and releases on the buttons as laid out. Sections:
//   the scene (a canvas, the windows, a recording game manager)
//   the count-down of "One More Chance", and the message window freezing it
//   the growl's own close
//   callbacks kept on the listener and the gift holder
//   the pause window: quit label per mode, sound and music toggles, saving on close
//   the purchase window filled by the game scene's launcher
//   the help pages; the keyboard
//   every window: layout inside its card, every button clickable, a screenshot to look at
#include "screens/modal_windows.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "common/stub_gm.h"
#include "content/palette.h"
#include "foundation/ag.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"
#include "platform/scene/engine.h"
#include "platform/store/settings.h"
#include "platform/ui/ui.h"
#include "round/gm.h"
#include "screens/game_action.h"
#include "screens/how_to_play.h"
#include "screens/launcher_base.h"
#include "screens/modal_holders.h"
#include "screens/modal_listener.h"
#include "screens/my_controller.h"
#include "screens/my_progress_bar.h"
#include "screens/pause_modal_controller.h"
#include "screens/start_launcher.h"
#include "screens/wrapping_label.h"

using namespace rowfall;

namespace {

using rf::SceneObject;
using rf::Vec2;

using rf::test::kFrame;

/// A game manager that only records what the windows ask of it; its board is an empty 2x2 at
/// level 3, a game in progress that can be saved.
class WindowRecordingGM : public rowfall::test::StubGM {
  public:
    // The board and state appear only with the first frame, so a test that needs a running game,
    // for saving or resuming, has to run one frame after adding this manager.
    void onFirstFrame() override {
        buildGrid(2, 2);
        currentLevel = 3;
        state = GameState::RUNNING;
    }
};

/// A headless engine on a phone-sized screen with the windows' canvas, a throwaway data folder and
/// the game's preferences loaded from it.
class ModalScene {
  public:
    // The screen size goes in before the canvas is built, so the windows are laid out for the
    // requested size. AG::Instance() is called here, after the member data has been constructed,
    // so that the preferences come from the temporary folder.
    explicit ModalScene(Vec2 screen = {1080.0f, 1920.0f}) {
        engine.input().setScreenSize(screen);
        (void)AG::Instance();
        canvas = &rowfall::buildModalCanvas(engine);
    }
    // canvas points into this object's own engine, so a copy would hold a pointer into another
    // scene.
    ModalScene(const ModalScene&) = delete;
    ModalScene& operator=(const ModalScene&) = delete;

    // Declared before engine on purpose: members are built in this order and destroyed in reverse,
    // so the folder exists before the engine does and is removed only after the engine has gone.
    rf::test::TempDataFolder data;
    rf::Engine engine;
    SceneObject* canvas = nullptr;

    // The engine owns the returned component. The window builders take no pointer to it, so the
    // tests add it before building the windows whose requests it records.
    WindowRecordingGM& addGameManager() { return engine.create("GameManager").add<WindowRecordingGM>(); }

    // Runs one frame of fixed length. The feed comes after beginFrame() and before runFrame(), so
    // events given by it belong to the very frame that then runs; an empty feed means a frame
    // without new input.
    void frame(const std::function<void(rf::Input&)>& feed = {}) {
        engine.input().beginFrame();
        if (feed) feed(engine.input());
        engine.runFrame(kFrame);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Converts real seconds to whole frames, whatever the time scale: 1.5 s becomes 90 frames.
    // Rounding to nearest keeps a quotient such as 65.99 from losing a frame.
    void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }
    /// Presses and releases the pointer on the centre of the named button, as a player would.
    void click(const std::string& name) {
        // The press and the release take one frame each, so a click moves time on by two frames. A
        // failed ASSERT returns from this method only: the calling test is marked as failed but
        // carries on with its next line.
        std::string error;
        const auto at = rf::uiSystem().clickPoint(name, error);
        ASSERT_TRUE(at.has_value()) << name << ": " << error;
        frame([&](rf::Input& in) { in.pointerDown(*at); });
        frame([&](rf::Input& in) { in.pointerUp(*at); });
    }
    void key(rf::Key k) {
        frame([k](rf::Input& in) { in.keyDown(k); });
    }
    /// Opens a window and lets its pop-in finish.
    static void open(SceneObject& window) { window.get<rf::ModalWindow>()->open(); }
    static bool isOpen(const SceneObject& window) { return window.get<rf::ModalWindow>()->isOpen(); }
    // The object must carry a UiLabel itself, as the pointer is used unchecked; a label on a child
    // is not looked for.
    static std::string labelOf(const SceneObject& o) { return o.get<rf::UiLabel>()->text; }
};

// ---------------------------------------------------------------- the count-down

struct CountRun {
    // The two vectors grow together, so entry i of one belongs to entry i of the other. A label
    // that came back after a different one would get a second entry, which makes a count running
    // backwards visible.
    std::vector<std::string> labels;  // each label as it first showed
    std::vector<int> framesShown;     // how many frames it stayed
};

// Samples the label after each frame until the manager records a restart or maxFrames have passed.
// The frame that triggers the restart is still sampled, because the loop looks at gm.restarts only
// before the next one; that is how the final "0" gets into the result.
CountRun runCountDown(ModalScene& s, MyProgressBar& bar, const WindowRecordingGM& gm, int maxFrames) {
    CountRun run;
    for (int i = 0; i < maxFrames && gm.restarts == 0; ++i) {
        s.frame();
        const std::string now = ModalScene::labelOf(*bar.textPercent);
        // The test for empty must come first, since back() on an empty vector is undefined.
        if (run.labels.empty() || run.labels.back() != now) {
            run.labels.push_back(now);
            run.framesShown.push_back(0);
        }
        ++run.framesShown.back();
    }
    return run;
}

/// What the launcher does to open the continue offer: start the count and open the window.
void openContinueOffer(SceneObject& window) {
    // The bar is reset before the window opens, so an offer shown a second time starts again from
    // 5 and not from where the last count stopped.
    auto* bar = window.getInChildren<MyProgressBar>();
    bar->currentPercent = 0.0f;
    bar->isOn = true;
    ModalScene::open(window);
}

// Traces the whole count. The percentage rises by 75 * 0.25 = 18.75 a real second, so 100% takes
// 5.33 s or 320 frames: five labels of 64 frames each, one per 20%.
TEST(OneMoreChance, CountsFiveToOneOverAboutFiveSecondsAtGameOverSpeedThenRestartsOnce) {
    ModalScene s;
    WindowRecordingGM& gm = s.addGameManager();
    SceneObject& window = rowfall::buildOneMoreChanceModal(*s.canvas);
    auto& bar = *window.getInChildren<MyProgressBar>();
    // One frame before the offer opens gives the recording manager its board and running state.
    s.frames(1);
    s.engine.time().setScale(0.25f);
    openContinueOffer(window);

    // The limit of 600 frames is nearly twice the 320 expected, so a count that never ends fails
    // on its labels and does not hang the test.
    const CountRun run = runCountDown(s, bar, gm, 10 * 60);
    ASSERT_EQ(run.labels, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
    // Each whole count lasts 20% / 75% per second / 0.25 = 1.07 s: 64 frames at 60 a second.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(run.framesShown[i], 64, 1) << "count " << run.labels[i];
    EXPECT_EQ(run.framesShown[5], 1) << "0 shows only in the frame that ends it";
    EXPECT_EQ(gm.restarts, 1);
    EXPECT_FALSE(bar.isOn);
    EXPECT_FALSE(ModalScene::isOpen(window));
    // The end of the count also empties the bar's picture, not just its on/off flag.
    EXPECT_FLOAT_EQ(window.getInChildren<MyProgressBar>()->loadingBar->get<rf::UiImage>()->fillAmount, 0.0f);

    s.seconds(3.0f);
    EXPECT_EQ(gm.restarts, 1) << "the count-down ends once";
}

TEST(OneMoreChance, NoThanksEndsTheCountDownTheSameWay) {
    ModalScene s;
    WindowRecordingGM& gm = s.addGameManager();
    SceneObject& window = rowfall::buildOneMoreChanceModal(*s.canvas);
    s.frames(1);
    s.engine.time().setScale(0.25f);
    openContinueOffer(window);
    // open() runs no frame by itself, so the pop-in needs these 20 before the button is clicked.
    // At 18.75% a second they use up only about 6% of the count, far from its natural end.
    s.frames(20);
    s.click("OneMoreChanceSkip");
    s.frames(2);
    EXPECT_EQ(gm.restarts, 1);
    EXPECT_FALSE(ModalScene::isOpen(window));
    // Six seconds exceed the 5.33 s of a full count at this speed, so a bar left running after the
    // skip would reach its end here and add a second restart.
    s.seconds(6.0f);
    EXPECT_EQ(gm.restarts, 1);
}

TEST(OneMoreChance, AMessageWindowFreezesTheCountDownAndItsCloseResumesItAtFullSpeed) {
    ModalScene s;
    WindowRecordingGM& gm = s.addGameManager();
    SceneObject& offer = rowfall::buildOneMoreChanceModal(*s.canvas);
    SceneObject& message = rowfall::buildMessageModal(*s.canvas);
    auto& bar = *offer.getInChildren<MyProgressBar>();
    s.frames(1);
    s.engine.time().setScale(0.25f);
    openContinueOffer(offer);
    s.seconds(1.5f);  // 0.375 s of game time: 28% gone, the count shows 4
    ASSERT_EQ(ModalScene::labelOf(*bar.textPercent), "4");

    message.get<MessageModalHolder>()->OpenWindow("Video Unavailable",
                                                  "Sorry. There is no any video to show now. Please try again later.");
    EXPECT_EQ(s.engine.time().scale(), 0.0f);
    // The percentage is read after a frame that already ran at scale 0, so the value compared
    // below is one taken while frozen.
    s.frames(1);
    const float frozenAt = bar.currentPercent;
    s.seconds(4.0f);
    // Exact equality of floats is meant here: with no game time passing, nothing may be added to
    // the percentage, not even a rounding error.
    EXPECT_EQ(bar.currentPercent, frozenAt);
    EXPECT_EQ(ModalScene::labelOf(*bar.textPercent), "4");
    EXPECT_EQ(gm.restarts, 0);
    EXPECT_TRUE(ModalScene::isOpen(offer));

    // The time scale is still 0 at this click, so neither the window's buttons nor its pop-in may
    // depend on game time; otherwise a message that stops the clock could not be dismissed.
    s.click("MessageOK");
    EXPECT_EQ(s.engine.time().scale(), 1.0f) << "closing the message always restores full speed";
    EXPECT_FALSE(ModalScene::isOpen(message));
    // Counts the frames still needed after the message has closed, with the same limit of 600
    // against a count that never ends.
    int frames = 0;
    while (gm.restarts == 0 && frames < 10 * 60) {
        s.frame();
        ++frames;
    }
    // The rest, (100 - 28)% at 75% a second of full-speed game time: under a second, four times
    // faster than at the game-over speed.
    const float expected = (100.0f - frozenAt) / 75.0f / kFrame;
    // With 28.125% frozen, the rest is 71.875 / 75 = 0.96 s, about 57.5 frames. The margin of 3
    // allows for rounding to whole frames and for the frame of the button release, in which the
    // bar may already move.
    EXPECT_NEAR(float(frames), expected, 3.0f);
    EXPECT_EQ(gm.restarts, 1);
}

TEST(OneMoreChance, WithoutItsWindowTheCountDownIsReportedAndNeverEnds) {
    ModalScene s;
    WindowRecordingGM& gm = s.addGameManager();
    // A plain object under the canvas, with no window around it, for the bar to find nothing to
    // close.
    SceneObject& holder = rf::createUiObject(*s.canvas, "Loose", rf::UiRect::stretch());
    // The capture starts before the bar is added, so the report is caught whether it is logged on
    // adding or in the first frame.
    rf::test::LogCapture log;
    auto& bar = holder.add<MyProgressBar>();
    s.frames(1);
    bool reported = false;
    for (const auto& line : log.lines()) reported = reported || line.text == "Not attached Window";
    EXPECT_TRUE(reported);
    // At full speed three seconds bring the bar to about 3 * 75 = 225%. Passing 100% without a
    // window neither switches it off nor restarts the game, which the three checks below pin down.
    bar.StartCountDown();
    s.seconds(3.0f);
    EXPECT_TRUE(bar.isOn);
    EXPECT_GT(bar.currentPercent, 100.0f);
    EXPECT_EQ(gm.restarts, 0);
}

// ---------------------------------------------------------------- the growl

TEST(GrowlModal, ClosesItselfAfterThreeSecondsOfGameTime) {
    struct Case {
        const char* what;
        float timeScale;
        float openAfter;    // real seconds at which it is still open
        float closedAfter;  // real seconds by which it has closed (< 0: never within 10 s)
    };
    // The timer counts game time, so at a scale of 0.25 three seconds last 3 / 0.25 = 12 real
    // ones, hence the limits of 11 and 12.2. At scale 0 the timer stands still; the negative
    // closedAfter then skips the check for closing.
    const Case cases[] = {
        {"full speed", 1.0f, 2.9f, 3.1f},
        {"game-over speed", 0.25f, 11.0f, 12.2f},
        {"paused", 0.0f, 10.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case keeps the time scale and a timer still running from reaching
        // the next case.
        ModalScene s;
        SceneObject& growl = rowfall::buildGrowlModal(*s.canvas);
        s.frames(1);
        s.engine.time().setScale(c.timeScale);
        growl.get<GrowlModalHolder>()->OpenWindow("Great! New Checkpoint is 12");
        // The text is in place as soon as OpenWindow() returns; no frame has run since.
        EXPECT_EQ(ModalScene::labelOf(*growl.findChild("MessageText")), "Great! New Checkpoint is 12");
        s.seconds(c.openAfter);
        EXPECT_TRUE(ModalScene::isOpen(growl));
        if (c.closedAfter > 0.0f) {
            // Only the remaining time is run, as the clock is already at openAfter: 3.1 - 2.9 =
            // 0.2 s, or 12 frames, in the first case.
            s.seconds(c.closedAfter - c.openAfter);
            EXPECT_FALSE(ModalScene::isOpen(growl));
        }
    }
}

// A second opening changes the text but does not restart the timer. The window is closed at 2.0 +
// 1.1 = 3.1 s after the first growl, though the second has then been up for only 1.1 s.
TEST(GrowlModal, ASecondGrowlWithinThreeSecondsGoesWithTheFirstOnesTimer) {
    ModalScene s;
    SceneObject& growl = rowfall::buildGrowlModal(*s.canvas);
    auto& holder = *growl.get<GrowlModalHolder>();
    s.frames(1);
    holder.OpenWindow("Great! New Checkpoint is 4");
    s.seconds(2.0f);
    holder.OpenWindow("Great! New Checkpoint is 5");
    EXPECT_EQ(ModalScene::labelOf(*growl.findChild("MessageText")), "Great! New Checkpoint is 5");
    s.seconds(1.1f);
    EXPECT_FALSE(ModalScene::isOpen(growl));
}

// ---------------------------------------------------------------- callbacks

TEST(ModalCallbacks, ListenerCallbacksStayUntilReplacedOneByOne) {
    ModalScene s;
    SceneObject& window = rowfall::buildFreeStarsModal(*s.canvas);
    auto& listener = *window.get<ModalListener>();
    s.frames(1);
    // Separate counters for the first and the second close callback show which of them ran, not
    // merely that one did.
    int firstOk = 0, firstClose = 0, secondClose = 0;
    listener.OKMethod = [&] { ++firstOk; };
    listener.closeMethod = [&] { ++firstClose; };

    ModalScene::open(window);
    s.frames(20);
    s.click("FreeStarsWatch");
    EXPECT_EQ(firstOk, 1);
    EXPECT_FALSE(ModalScene::isOpen(window)) << "OK closes its window first";

    // Opened again by an opener that sets only the close callback: OK keeps the first one.
    listener.closeMethod = [&] { ++secondClose; };
    ModalScene::open(window);
    s.frames(20);
    s.click("FreeStarsWatch");
    EXPECT_EQ(firstOk, 2) << "a callback stays after it has run";
    ModalScene::open(window);
    s.frames(20);
    s.click("FreeStarsClose");
    EXPECT_EQ(secondClose, 1);
    // Stays 0 for two reasons: OK does not run the close callback, and this one was replaced
    // before the close button was first clicked.
    EXPECT_EQ(firstClose, 0);

    // With nothing stored, close only closes.
    listener.closeMethod = {};
    ModalScene::open(window);
    s.frames(20);
    s.click("FreeStarsClose");
    EXPECT_FALSE(ModalScene::isOpen(window));
    EXPECT_EQ(secondClose, 1);
}

// The holder keeps its callback after running it, so a further CloseWindow() on a closed window
// runs it again. An opener whose callback gives something out must allow for that.
TEST(ModalCallbacks, TheGiftCallbackIsReplacedAtEachOpeningAndRunsAgainOnASecondClose) {
    ModalScene s;
    SceneObject& window = rowfall::buildGetGiftModal(*s.canvas);
    auto& holder = *window.get<GetGiftModalHolder>();
    s.frames(1);
    int video = 0, daily = 0;

    holder.OpenWindow(10, "Congratulations!\nCollect Gifts!", [&] { ++video; });
    s.frames(20);
    EXPECT_EQ(holder.StarText->text, "+10");
    EXPECT_EQ(holder.MessageText->text, "Congratulations!\nCollect Gifts!");
    s.click("GiftCollect");
    EXPECT_EQ(video, 1);
    EXPECT_FALSE(ModalScene::isOpen(window));
    holder.CloseWindow();  // the launcher's CloseGetGiftModal, say
    EXPECT_EQ(video, 2);

    holder.OpenWindow(30, "Great!\nChallange Succeeded.\nYou earn +30 new stars!", [&] { ++daily; });
    s.frames(20);
    EXPECT_EQ(holder.StarText->text, "+30");
    s.click("GiftCollect");
    EXPECT_EQ(daily, 1);
    // The second opening put daily in the place of video; had the holder collected callbacks, this
    // would now be 3.
    EXPECT_EQ(video, 2);
}

/// Counts its calls into a number that outlives it.
class Tally : public rf::Component {
  public:
    // Not owned, and it must be set before hit() is called, which uses it unchecked. The count
    // lives in the test so that it can still be read once the component has been destroyed.
    int* hits = nullptr;
    void hit() { ++*hits; }
};

// A callback stored in a window can outlive the object it calls into. boundMethod() covers this:
// the call reaches the method while the object exists and does nothing afterwards, where a plain
// captured reference would dangle.
TEST(ModalCallbacks, BoundMethodsDoNothingOnceTheirObjectIsGone) {
    ModalScene s;
    int hits = 0;
    auto& tally = s.engine.create("Tally").add<Tally>();
    tally.hits = &hits;
    const std::function<void()> callback = boundMethod(tally, &Tally::hit);
    callback();
    EXPECT_EQ(hits, 1);
    tally.object().destroy();
    // A frame passes before the second call, so what is checked is a callback used after the frame
    // of the destruction, not in the middle of it.
    s.frames(1);
    callback();
    EXPECT_EQ(hits, 1);
}

// ---------------------------------------------------------------- the pause window

TEST(PauseModal, TheQuitButtonReadsQuitInADailyChallengeOnly) {
    struct Case {
        AG::GAME_MODE mode;
        const char* label;
        rf::SpriteShape icon;
    };
    for (const Case c : {Case{AG::GAME_MODE::NORMAL_MODE, "Home", rf::SpriteShape::Home},
                         Case{AG::GAME_MODE::DAILY_CHALLANGE_MODE, "Quit", rf::SpriteShape::Close}}) {
        SCOPED_TRACE(c.label);
        ModalScene s;
        // Set before the window is built and before its first frame, since the label and icon are
        // expected to be right by the end of that frame.
        AG::GameMode() = c.mode;
        SceneObject& pause = rowfall::buildPauseModal(*s.canvas);
        s.frames(1);
        auto& controller = *pause.get<PauseModalController>();
        EXPECT_EQ(controller.QuitText->text, c.label);
        EXPECT_EQ(controller.QuitImage->sprite, rf::SpriteId(c.icon));
        // Compares pointers, not texts: the controller must hold the very label under the quit
        // button, or a change of text would show somewhere else.
        EXPECT_EQ(controller.QuitText.get(), pause.findChild("PauseQuit")->findChild("Label")->get<rf::UiLabel>())
            << "the label is the quit button's own";
    }
}

struct PauseScene : ModalScene {
    // The base class is constructed first, so engine and canvas are ready here. The manager goes
    // onto the object before GameAction does, and the window is built last because it is handed
    // the launcher.
    PauseScene() {
        SceneObject& launcherObject = engine.create("GameManager");
        gm = &launcherObject.add<WindowRecordingGM>();
        launcher = &launcherObject.add<GameAction>();  // keeps the game manager already there
        pause = &rowfall::buildPauseModal(*canvas, launcher);
        frames(1);
    }
    // These three point to things the engine owns; they stay valid as long as the scene does.
    WindowRecordingGM* gm = nullptr;
    LauncherBase* launcher = nullptr;
    SceneObject* pause = nullptr;

    [[nodiscard]] MyController& controller() const { return *pause->get<MyController>(); }
    [[nodiscard]] static std::string stored(const char* key) {
        // Drops the settings held in memory, so the next read comes from the file. A value that
        // was changed but never saved therefore reads as "(none)", which is how the test tells
        // changed from saved.
        rf::Settings::resetForRoot();  // read back what reached the disk
        return rf::settings().getString(key, "(none)");
    }
};

// A toggle acts at once on the preference in memory, while the file is written only on closing.
// Both halves are checked, so saving at each click would fail here just as not saving at all
// would.
TEST(PauseModal, TogglesChangeThePreferencesAndTheirLooksAtOnceAndClosingSavesThem) {
    PauseScene s;
    MyController& c = s.controller();
    Preferences& pref = AG::Instance().pref;
    // In an empty data folder both preferences start switched on. The steps below rely on that, so
    // a different start ends the test here.
    ASSERT_TRUE(pref.isSoundOn);
    ASSERT_TRUE(pref.isMusicOn);
    EXPECT_EQ(c.soundIconImage->sprite, rf::SpriteId(rf::SpriteShape::SoundOn));
    EXPECT_EQ(c.soundImage->color, c.onColor);

    s.launcher->OpenPauseModal();
    s.frames(20);
    // One row per button. The pointers to members let a single loop body check sound and music,
    // each against its own preference, images, sprites and key.
    struct Toggle {
        const char* button;
        bool Preferences::*setting;
        rf::Ref<rf::UiImage> MyController::*image;
        rf::Ref<rf::UiImage> MyController::*icon;
        rf::SpriteShape on, off;
        const char* key;
    };
    const Toggle toggles[] = {
        {"PauseSound", &Preferences::isSoundOn, &MyController::soundImage, &MyController::soundIconImage,
         rf::SpriteShape::SoundOn, rf::SpriteShape::SoundOff, Preferences::SOUND_ON},
        {"PauseMusic", &Preferences::isMusicOn, &MyController::musicImage, &MyController::musicIconImage,
         rf::SpriteShape::MusicOn, rf::SpriteShape::MusicOff, Preferences::MUSIC_ON},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.button);
        s.click(t.button);
        EXPECT_FALSE(pref.*t.setting);
        EXPECT_EQ((c.*t.icon)->sprite, rf::SpriteId(t.off));
        EXPECT_EQ((c.*t.image)->color, c.offColor);
        EXPECT_EQ(PauseScene::stored(t.key), "(none)") << "not written yet";
        s.click(t.button);
        EXPECT_TRUE(pref.*t.setting) << "twice is back where it was";
        EXPECT_EQ((c.*t.icon)->sprite, rf::SpriteId(t.on));
        EXPECT_EQ((c.*t.image)->color, c.onColor);
        // A third click leaves the preference off, unlike its starting value, so the "False" read
        // back after closing can only come from these clicks.
        s.click(t.button);
    }
    EXPECT_EQ(PauseScene::stored(Preferences::SOUND_ON), "(none)");

    // Called before the window closes, so the checks for RUNNING and for a scale of 1 below are
    // about a game being resumed.
    s.gm->PauseGame();
    s.click("PauseResume");
    EXPECT_FALSE(ModalScene::isOpen(*s.pause));
    EXPECT_EQ(PauseScene::stored(Preferences::SOUND_ON), "False");
    EXPECT_EQ(PauseScene::stored(Preferences::MUSIC_ON), "False");
    EXPECT_EQ(s.gm->state, GameState::RUNNING) << "closing the pause window resumes the game";
    EXPECT_EQ(s.engine.time().scale(), 1.0f);
}

TEST(PauseModal, QuitSavesTheBoardAndGoesHomeInANormalGameAndGoesToTheCalendarInADailyOne) {
    struct Case {
        AG::GAME_MODE mode;
        const char* scene;
        bool saved;
    };
    for (const Case c : {Case{AG::GAME_MODE::NORMAL_MODE, AG::Scenes::Launcher, true},
                         Case{AG::GAME_MODE::DAILY_CHALLANGE_MODE, AG::Scenes::DailyChallenge, false}}) {
        SCOPED_TRACE(c.scene);
        // Each case gets its own data folder with its scene, so the save written by the normal
        // game cannot be mistaken for one from the daily challenge.
        PauseScene s;
        // The window has already been built and has run a frame by now, so quitting must go by the
        // mode in force later, not by the one at building time.
        AG::GameMode() = c.mode;
        std::string loaded;
        for (const char* name : {AG::Scenes::Launcher, AG::Scenes::DailyChallenge})
            s.engine.registerScene(name, [&loaded, name](rf::Engine&) { loaded = name; });
        s.launcher->OpenPauseModal();
        s.frames(20);
        s.click("PauseQuit");
        EXPECT_EQ(loaded, c.scene);
        // A daily challenge must leave no save file behind, and a normal game must.
        EXPECT_EQ(rf::files::exists(AG::Files::GameSave), c.saved);
    }
}

// ---------------------------------------------------------------- the purchase window

TEST(BuyConfirmModal, TheBoosterPurchaseFillsItWithThePictureTintedOpaqueBlack) {
    struct Case {
        const char* title;
        int cost;
        rf::SpriteShape picture;
    };
    for (const Case c : {Case{"Clean Last Row", 10, rf::SpriteShape::LineHorizontal},
                         Case{"Half Bricks", 20, rf::SpriteShape::Lightning}}) {
        SCOPED_TRACE(c.title);
        ModalScene s;
        SceneObject& launcherObject = s.engine.create("GameManager");
        launcherObject.add<WindowRecordingGM>();
        auto& launcher = launcherObject.add<StartLauncher>();
        // The launcher is given no pointer to this window; it has to find it by itself when the
        // purchase is shown.
        SceneObject& window = rowfall::buildBuyConfirmModal(*s.canvas);
        s.frames(1);
        int bought = 0, declined = 0;
        launcher.ShowBuyConfirmModal(
            c.title, c.cost, c.picture, [&] { ++bought; }, [&] { ++declined; });
        s.frames(20);
        const auto& holder = *window.get<BuyConfirmHolder>();
        EXPECT_TRUE(ModalScene::isOpen(window));
        EXPECT_EQ(holder.nameText->text, c.title);
        EXPECT_EQ(holder.costText->text, std::to_string(c.cost));
        EXPECT_EQ(holder.image->sprite, rf::SpriteId(c.picture));
        EXPECT_EQ(holder.image->color, (rf::Color{0.0f, 0.0f, 0.0f, 1.0f}));
        // Cancel comes first and the window is then filled anew, so one scene covers both answers.
        // declined staying at 1 after the purchase shows that buying does not run the decline
        // callback as well.
        s.click("BuyConfirmCancel");
        EXPECT_EQ(declined, 1);
        launcher.ShowBuyConfirmModal(
            c.title, c.cost, c.picture, [&] { ++bought; }, [&] { ++declined; });
        s.frames(20);
        s.click("BuyConfirmBuy");
        EXPECT_EQ(bought, 1);
        EXPECT_EQ(declined, 1);
        EXPECT_FALSE(ModalScene::isOpen(window));
    }
}

// ---------------------------------------------------------------- help pages and keys

TEST(HowToPlayModal, PagesAreTheScreenWideLessFortyAndTurnWithTheButtons) {
    ModalScene s({1080.0f, 1920.0f});
    SceneObject& help = rowfall::buildHowToPlayModal(*s.canvas);
    s.frames(1);
    auto& fix = *help.get<HowtoPlayFix>();
    auto& pager = *help.get<HowToPlayPager>();
    // Fatal on purpose: the lines below index up to pages[5], which would be out of range with
    // fewer pages.
    ASSERT_EQ(pager.pages.size(), 6u);
    // A negative preferred width means that none has been set, so the fix has left this element
    // alone.
    EXPECT_LT(fix.images->get<rf::UiLayoutElement>()->preferredWidth, 0.0f) << "the first element is left be";
    for (const auto& page : pager.pages) {
        EXPECT_FLOAT_EQ(page->get<rf::UiLayoutElement>()->preferredWidth, 1040.0f);
        // Checks the width after layout as well as the one asked for, 1080 - 40 = 1040, since a
        // parent could still squeeze or stretch a page.
        EXPECT_NEAR(page->get<rf::UiRect>()->layoutRect().width(), 1040.0f, 0.01f);
    }

    ModalScene::open(help);
    s.frames(20);
    EXPECT_TRUE(pager.pages[0]->activeSelf());
    // Five clicks lead from page 0 to page 5, the last one, where Next hides itself.
    for (int i = 1; i < 6; ++i) s.click("HowToPlayNext");
    EXPECT_EQ(pager.currentPage(), 5);
    EXPECT_FALSE(pager.nextButton->activeSelf());
    s.click("HowToPlayBack");
    EXPECT_EQ(pager.currentPage(), 4);
    EXPECT_TRUE(pager.pages[4]->activeSelf());
    EXPECT_FALSE(pager.pages[5]->activeSelf());
    // Goes from page 4 to the last page again, this time by key, so that the window is closed from
    // there.
    s.key(rf::Key::Right);
    s.click("HowToPlayDone");
    EXPECT_FALSE(ModalScene::isOpen(help));
    s.frames(20);
    EXPECT_EQ(pager.currentPage(), 0) << "the next reader starts from the first page";
}

TEST(ModalKeys, EscapeCancelsAndEnterConfirmsTheWindowOnTop) {
    ModalScene s;
    SceneObject& buy = rowfall::buildBuyConfirmModal(*s.canvas);
    SceneObject& message = rowfall::buildMessageModal(*s.canvas);
    auto& listener = *buy.get<ModalListener>();
    s.frames(1);
    int bought = 0, declined = 0;
    // Only the purchase window gets callbacks, so a key that reached it through the message on top
    // would show up in these counters.
    listener.OKMethod = [&] { ++bought; };
    listener.closeMethod = [&] { ++declined; };

    ModalScene::open(buy);
    s.frames(20);
    message.get<MessageModalHolder>()->OpenWindow("Note", "On top of the purchase");
    s.frames(20);
    s.key(rf::Key::Escape);  // the message window is on top: only it reacts
    EXPECT_FALSE(ModalScene::isOpen(message));
    EXPECT_TRUE(ModalScene::isOpen(buy));
    EXPECT_EQ(declined, 0);
    s.frames(20);
    s.key(rf::Key::Escape);
    EXPECT_EQ(declined, 1);
    EXPECT_FALSE(ModalScene::isOpen(buy));

    ModalScene::open(buy);
    s.frames(20);
    s.key(rf::Key::Enter);
    EXPECT_EQ(bought, 1);
    s.frames(20);
    // The purchase window still holds its OK callback at this point, so a key that reached a
    // closed window would raise bought to 2.
    s.key(rf::Key::Enter);  // no window open: nothing
    EXPECT_EQ(bought, 1);
}

TEST(WrapText, BreaksAtSpacesToFitAndKeepsExistingLines) {
    // Ten units per character make the widths easy to check by hand, with no font needed. At width
    // 90, "one two" takes 70 and fits, "one two three" would take 130, and "three four" would take
    // 100, so both of those are broken.
    const auto tenPerChar = [](std::string_view line) { return 10.0f * float(line.size()); };
    struct Case {
        const char* text;
        float width;
        const char* wrapped;
    };
    const Case cases[] = {
        {"short", 100.0f, "short"},
        {"one two three four", 90.0f, "one two\nthree\nfour"},
        {"Great!\nChallange Succeeded.", 100.0f, "Great!\nChallange\nSucceeded."},
        {"unbreakablewordhere ok", 50.0f, "unbreakablewordhere\nok"},
        {"", 50.0f, ""},
    };
    // The fourth case sets the rule for a word wider than the line: its 190 units exceed 50, yet
    // it stays whole and spills over, and only the space after it becomes a break.
    for (const Case& c : cases) EXPECT_EQ(wrapText(c.text, c.width, tenPerChar), c.wrapped) << c.text;
}

// ---------------------------------------------------------------- every window

using Builder = std::function<SceneObject&(SceneObject&)>;
struct WindowCase {
    // The builder must give its root object exactly this name; it is compared with root.name() and
    // looked up through the engine.
    std::string name;  // AG::Modals value
    Builder build;
    // May be empty, so callers check it before the call. Some of these open the window themselves
    // and others only set texts, which is why callers then open it only if it is still closed.
    std::function<void(SceneObject&)> fill;  // what its opener would show
};

// Add new windows here to have them checked for layout and drawn. The pause window needs a lambda
// around its builder because that takes a launcher as well, and a std::function cannot make use of
// a default argument.
std::vector<WindowCase> everyWindow() {
    return {
        {AG::Modals::AdLoad(), rowfall::buildAdLoadModal, {}},
        {AG::Modals::ChallengeSucceeded(), rowfall::buildChallengeSucceededModal, {}},
        {AG::Modals::ChallengeFailed(), rowfall::buildChallengeFailedModal, {}},
        {AG::Modals::GameOver(), rowfall::buildGameOverModal, {}},
        {AG::Modals::HowToPlay(), rowfall::buildHowToPlayModal, {}},
        {AG::Modals::GetGift(), rowfall::buildGetGiftModal,
         [](SceneObject& w) {
             // The texts are long or have several lines, so the layout check works with content
             // that fills the card; the empty callback is enough, as nobody collects the gift
             // here.
             w.get<GetGiftModalHolder>()->OpenWindow(30, "Great!\nChallange Succeeded.\nYou earn +30 new stars!", {});
         }},
        {AG::Modals::BuyConfirm(), rowfall::buildBuyConfirmModal,
         [](SceneObject& w) {
             auto& h = *w.get<BuyConfirmHolder>();
             h.nameText->text = "Half Bricks";
             h.costText->text = "20";
             h.image->sprite = rf::SpriteShape::Lightning;
             h.image->color = rf::Color{0.0f, 0.0f, 0.0f, 1.0f};
         }},
        {AG::Modals::FreeStars(), rowfall::buildFreeStarsModal,
         [](SceneObject& w) {
             w.get<FreeStarsHolder>()->Message->text = "You have not enough stars!\nYou can get more stars now.";
         }},
        {AG::Modals::OneMoreChanceModal(), rowfall::buildOneMoreChanceModal, openContinueOffer},
        {AG::Modals::MessageModal(), rowfall::buildMessageModal,
         [](SceneObject& w) {
             w.get<MessageModalHolder>()->OpenWindow(
                 "Video Unavailable", "Sorry. There is no any video to show now. Please try again later.");
         }},
        {AG::Modals::RewardVideo(), rowfall::buildRewardVideoModal, {}},
        {AG::Modals::GrowlModal(), rowfall::buildGrowlModal,
         [](SceneObject& w) { w.get<GrowlModalHolder>()->OpenWindow("Great! New Checkpoint is 12"); }},
        {AG::Modals::PauseModal(), [](SceneObject& c) -> SceneObject& { return rowfall::buildPauseModal(c); }, {}},
    };
}

// Visits an object before its children and includes inactive ones, so fn has to filter those out
// itself. fn must not add or remove children, because the list is being walked while it runs.
void collect(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
    fn(o);
    for (SceneObject* child : o.children()) collect(*child, fn);
}

// The pictures go to ROWFALL_MODAL_PNG_DIR when it is set (to look at them), else to a folder of
// this process's own, removed when the test program ends, so runs side by side never share files.
std::string fileNameOf(std::string name) {
    // Makes a name fit for a file, "Two Words" becoming "two_words". The cast to unsigned char is
    // needed because tolower() is undefined for negative values, which a plain char may hold.
    for (char& ch : name) ch = ch == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    namespace fs = std::filesystem;
    // A variable that is set but empty counts as unset; its value would otherwise be taken as a
    // folder path.
    if (const char* env = std::getenv("ROWFALL_MODAL_PNG_DIR"); env && *env) {
        fs::create_directories(env);
        return (fs::path(env) / ("rowfall_modal_" + name + ".png")).string();
    }
    // Being a local static, the folder is created at the first call that gets here, and not at all
    // when the variable above names one. Its destructor runs at normal program exit, after the
    // last picture has been written.
    static const struct OwnFolder {
        fs::path path = fs::temp_directory_path() / ("rowfall_modal_" + std::to_string(::getpid()));
        OwnFolder() { fs::create_directories(path); }
        ~OwnFolder() {
            // With an error code remove_all() reports a failure instead of throwing, and an
            // exception leaving a destructor would end the program.
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } own;
    return (own.path / ("rowfall_modal_" + name + ".png")).string();
}

TEST(EveryModalWindow, IsAnActiveNamedWindowLaidOutInsideItsCardWithEveryButtonClickable) {
    // A 9:16 phone, a taller 9:20 one and a wide 3:4 tablet shape: a card that fits one can still
    // spill or overlap on another.
    for (const Vec2 screen : {Vec2{540.0f, 960.0f}, Vec2{1080.0f, 2400.0f}, Vec2{1440.0f, 1920.0f}}) {
        for (const WindowCase& c : everyWindow()) {
            SCOPED_TRACE(c.name + " on " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
            ModalScene s(screen);
            SceneObject& root = c.build(*s.canvas);
            EXPECT_EQ(root.name(), c.name);
            // The root stays active while its window is closed; only the first child, which holds
            // the content, is switched off. Switching off the root instead would make this lookup
            // fail.
            EXPECT_EQ(s.engine.findByName(c.name), &root) << "found by name among active objects";
            s.frames(1);
            EXPECT_FALSE(root.children().front()->activeSelf()) << "closed until opened";
            if (c.fill) c.fill(root);
            if (!ModalScene::isOpen(root)) ModalScene::open(root);
            // Stops game time once the window is open, so the count-down cannot run out and the
            // growl cannot close while the layout is being checked.
            s.engine.time().setScale(0.0f);
            s.frames(30);

            // Everything shown lies on the window's card (or banner).
            const rf::UiBox card = root.children().front()->get<rf::UiRect>()->rectInCanvas();
            std::vector<std::string> buttons;
            collect(root, [&](SceneObject& o) {
                // Hidden objects, such as help pages not being shown, are left out, and so is the
                // root, which is not part of the card.
                if (!o.activeInHierarchy() || &o == &root) return;
                const rf::UiBox r = o.get<rf::UiRect>()->rectInCanvas();
                // Half a unit of slack on each side absorbs rounding in the layout.
                const bool inside = r.min.x >= card.min.x - 0.5f && r.max.x <= card.max.x + 0.5f &&
                                    r.min.y >= card.min.y - 0.5f && r.max.y <= card.max.y + 0.5f;
                EXPECT_TRUE(inside) << o.name() << " spills out of the card";
                if (o.get<rf::UiButton>()) buttons.push_back(o.name());
            });
            // The growl is excused because it closes by itself; any other window without a single
            // active button would trap the player.
            EXPECT_FALSE(buttons.empty() && c.name != AG::Modals::GrowlModal()) << "a window needs a way out";
            for (const std::string& b : buttons) {
                std::string error;
                EXPECT_TRUE(rf::uiSystem().clickPoint(b, error).has_value()) << error;
            }
        }
    }
}

TEST(EveryModalWindow, RendersToAPictureToJudgeByEye) {
    // Lives outside the loop, so the fonts outlast each painter that draws with them.
    rf::TextSystem text;
    const Vec2 screen{540.0f, 960.0f};
    for (const WindowCase& c : everyWindow()) {
        SCOPED_TRACE(c.name);
        ModalScene s(screen);
        auto target = rf::SurfaceTarget::create(int(screen.x), int(screen.y));
        // Fatal, because the target is used unchecked from here on.
        ASSERT_NE(target, nullptr);
        auto painter = std::make_unique<rf::Painter>(target->renderer());
        auto& render = s.engine.addSystem<rf::RenderSystem>();
        s.engine.create("Camera").add<rf::Camera>().background = rowfall::ui_palette::kBackground;
        // A game screen behind: panels and a few bricks, to see the backdrop at work.
        SceneObject& game = s.engine.create("Game");
        game.add<rf::UiCanvas>();
        rf::createUiObject(game, "Top", rf::UiRect::horizontalBand(1.0f, -130.0f, 260.0f))
            .add<rf::UiImage>(rowfall::ui_palette::kPanel);
        rf::createUiObject(game, "Bottom", rf::UiRect::horizontalBand(0.0f, 150.0f, 300.0f))
            .add<rf::UiImage>(rowfall::ui_palette::kPanel);
        // A step of 130 with bricks of 116 leaves gaps of 14, and i % 3 spreads them over three
        // rows.
        for (int i = 0; i < 8; ++i)
            rf::createUiObject(
                game, "Brick",
                rf::UiRect::anchored({0.0f, 1.0f}, {80.0f + 130.0f * float(i), -500.0f - float(i % 3) * 130.0f},
                                     {116.0f, 116.0f}))
                .add<rf::UiImage>(i % 2 ? rowfall::ui_palette::kYellow : rowfall::ui_palette::kPink, 14.0f);

        SceneObject& root = c.build(*s.canvas);
        s.frames(1);
        if (c.fill) c.fill(root);
        if (!ModalScene::isOpen(root)) ModalScene::open(root);
        // The continue offer keeps running slowly so that its bar is seen in motion: 40 frames at
        // 0.25 give 0.167 s of game time, or 12.5%, with the label still at 5. Other windows are
        // drawn with game time stopped.
        s.engine.time().setScale(c.name == AG::Modals::OneMoreChanceModal() ? 0.25f : 0.0f);
        s.frames(40);
        render.draw(*painter);
        EXPECT_TRUE(rf::savePng(target->renderer(), fileNameOf(c.name)));
        if (auto* pager = root.get<HowToPlayPager>()) {  // and every help page after the first
            // Starts at 1 because page 0 is already in the picture above. File names count from
            // one, so the second page gets the ending "_2".
            for (int page = 1; page < static_cast<int>(pager->pages.size()); ++page) {
                pager->ShowPage(page);
                // The page just shown needs frames to be laid out before it is drawn.
                s.frames(2);
                render.draw(*painter);
                EXPECT_TRUE(rf::savePng(target->renderer(), fileNameOf(c.name + "_" + std::to_string(page + 1))));
            }
        }
        painter.reset();  // its textures go before the fonts
    }
    // Decided only at the end, so the pictures are written and checked even without a font; the
    // skip then tells the reader why they contain no text.
    if (!text.available()) GTEST_SKIP() << "pictures written without text: no DejaVu font installed";
}

}  // namespace

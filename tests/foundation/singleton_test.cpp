// Singleton<T>: found in the scene or created on a kept object, surviving scene loads; once an
// instance was destroyed or the app began to quit, nothing is handed out and every call warns.
#include "foundation/singleton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/platform_test_support.h"
#include "content/color_theme.h"
#include "platform/scene/engine.h"

using namespace rowfall;

namespace singleton_probe {

class Service : public Singleton<Service> {
  public:
    inline static int created = 0;
    void onCreate() override { ++created; }
};

/// Asks for its own instance while being created, as a service whose set-up reaches itself would.
class SelfAsking : public Singleton<SelfAsking> {
  public:
    SelfAsking* seenDuringCreation = nullptr;
    void onCreate() override { seenDuringCreation = Instance(); }
};

}  // namespace singleton_probe

namespace {

using singleton_probe::SelfAsking;
using singleton_probe::Service;

class SingletonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Service::created = 0;
        engine.registerScene("Empty", [](rf::Engine&) {});
        engine.registerScene("WithService", [](rf::Engine& e) { e.create("Placed").add<Service>(); });
        engine.registerScene("WithInactiveService", [](rf::Engine& e) {
            auto& o = e.create("Hidden");
            o.setActive(false);
            o.add<Service>();
        });
    }
    void frame() { engine.runFrame(1.0f / 60.0f); }
    rf::Engine engine;
};

TEST_F(SingletonTest, CreatedOnAKeptObjectNamedAfterTheClassAndSurvivesSceneLoads) {
    engine.loadSceneNow("Empty");
    Service* s = Service::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->object().name(), "singleton_probe::Service (Singleton)");
    EXPECT_TRUE(s->object().keptAcrossScenes());
    EXPECT_EQ(Service::Instance(), s);
    EXPECT_EQ(Service::created, 1);  // creation code ran before Instance returned

    const rf::Ref<Service> ref(s);
    engine.loadSceneNow("WithService");
    ASSERT_TRUE(ref);
    // The kept instance is still the one: the scene's own copy is not looked for while it lives.
    EXPECT_EQ(Service::Instance(), ref.get());
}

int shutdownWarnings(const rf::test::LogCapture& capture) {
    return static_cast<int>(std::count_if(capture.lines().begin(), capture.lines().end(), [](const auto& l) {
        return l.text == "[Singleton] Instance 'singleton_probe::Service' already destroyed. Returning null.";
    }));
}

TEST_F(SingletonTest, FoundInTheSceneIsNotKeptAndGoesWithItsSceneForGood) {
    engine.loadSceneNow("WithService");
    Service* placed = Service::Instance();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->object().name(), "Placed");
    EXPECT_FALSE(placed->object().keptAcrossScenes());
    const rf::Ref<Service> placedRef(placed);

    rf::test::LogCapture capture;
    engine.loadSceneNow("Empty");
    EXPECT_FALSE(placedRef);
    EXPECT_EQ(Service::Instance(), nullptr);
    // Another Service in the next scene changes nothing: the class is shutting down.
    engine.loadSceneNow("WithService");
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_EQ(shutdownWarnings(capture), 2);
}

TEST_F(SingletonTest, AnInstanceOnAnInactiveObjectIsNotFound) {
    engine.loadSceneNow("WithInactiveService");
    Service* s = Service::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->object().name(), "singleton_probe::Service (Singleton)");
}

TEST_F(SingletonTest, AfterAnInstanceIsDestroyedNothingIsHandedOutAndEveryCallWarns) {
    engine.loadSceneNow("Empty");
    Service* first = Service::Instance();
    ASSERT_NE(first, nullptr);
    const rf::Ref<Service> firstRef(first);
    rf::test::LogCapture capture;
    first->object().destroy();
    // Still pending removal this frame, yet already gone for Instance: no second one is made.
    EXPECT_EQ(Service::Instance(), nullptr);
    frame();
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_EQ(Service::created, 1);
    EXPECT_EQ(shutdownWarnings(capture), 3);
}

TEST_F(SingletonTest, CreationCodeAskingForItselfGetsTheInstanceBeingCreated) {
    SelfAsking* s = SelfAsking::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->seenDuringCreation, s);
    EXPECT_EQ(engine.findAll<SelfAsking>().size(), 1u);
}

TEST_F(SingletonTest, WhileQuittingNothingIsCreatedAndEveryCallWarns) {
    rf::test::LogCapture capture;
    engine.quit();
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_EQ(Service::Instance(), nullptr);
    EXPECT_EQ(Service::created, 0);
    const auto warnings = std::count_if(capture.lines().begin(), capture.lines().end(), [](const auto& l) {
        return l.text == "[Singleton] Instance 'singleton_probe::Service' already destroyed. Returning null.";
    });
    EXPECT_EQ(warnings, 2);
}

TEST_F(SingletonTest, AnInstanceFromAnEarlierEngineIsNotHandedOutAndItsShutdownStaysThere) {
    Service* old = nullptr;
    {
        rf::Engine inner;
        old = Service::Instance();
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(&old->engine(), &inner);
    }
    Service* now = Service::Instance();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(&now->engine(), &engine);
}

TEST_F(SingletonTest, NamespacedClassesGetTheirQualifiedName) {
    My::ColorTheme* theme = My::ColorTheme::Instance();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->object().name(), "My::ColorTheme (Singleton)");
}

}  // namespace

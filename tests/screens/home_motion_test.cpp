// What the real home screen tells the window's frame loop about its motion, frame by frame: lively
// while the tagline types and while a window slides in, gentle while only its slow pulses and bobs
// play (so the window draws it at a lower rate), still with reduced motion (so the loop rests);
// the game scene is never calmer than lively.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>

#include "common/screens_scene.h"
#include "foundation/ag.h"

namespace rowfall::screens_test {
namespace {

/// The least and the most motion over `n` frames.
std::pair<rf::Motion, rf::Motion> motionOver(Screens& s, int n) {
    rf::Motion least = rf::Motion::Lively, most = rf::Motion::Still;
    for (int i = 0; i < n; ++i) {
        s.frames(1);
        least = std::min(least, s.engine.motion());
        most = std::max(most, s.engine.motion());
    }
    return {least, most};
}

TEST(HomeMotion, LivelyWhileTypingAndSlidingGentleWhenIdleStillWithReducedMotion) {
    struct Case {
        bool reducedMotion;
        rf::Motion idle;
    };
    for (const Case& c : {Case{false, rf::Motion::Gentle}, Case{true, rf::Motion::Still}}) {
        SCOPED_TRACE(c.reducedMotion ? "reduced motion" : "full motion");
        Screens s;
        if (c.reducedMotion) std::ofstream(s.data.root() / "settings.json") << R"({"REDUCED_MOTION": "True"})";
        s.open(AG::Scenes::Launcher);
        EXPECT_EQ(s.engine.motion(), rf::Motion::Lively) << "the tagline is still typing";
        s.frames(180);  // the tagline is typed
        EXPECT_EQ(motionOver(s, 120), std::make_pair(c.idle, c.idle));
        s.click("SettingsButton");  // a window slides in: lively, then the idle screen again
        EXPECT_EQ(motionOver(s, 10).second, rf::Motion::Lively);
        s.frames(60);
        EXPECT_EQ(motionOver(s, 30), std::make_pair(c.idle, c.idle));
    }
}

TEST(HomeMotion, TheGameSceneIsAlwaysLively) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    s.frames(180);
    s.click("PlayButton");
    s.settle();
    ASSERT_EQ(s.scene(), AG::Scenes::Start);
    EXPECT_EQ(motionOver(s, 120), std::make_pair(rf::Motion::Lively, rf::Motion::Lively));
}

}  // namespace
}  // namespace rowfall::screens_test

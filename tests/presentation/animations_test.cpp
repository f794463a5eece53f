// The small animations, each on its object in the real frame loop, headless. Frames are 1/64 s so
// that game time adds up exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/platform_test_support.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "presentation/animated_text.h"
#include "presentation/launcher_play_animation.h"
#include "presentation/ring_animation.h"
#include "presentation/rotater.h"
#include "presentation/scaler.h"
#include "presentation/start_animation.h"
#include "presentation/straight_mover.h"
#include "presentation/vibrate.h"

using namespace rowfall;

namespace {

// Puts each small animation on an object, runs an engine by a counted number of frames and
// compares sizes, positions, text or velocity with values worked out by hand. At this frame length
// 64 frames are one second, so frame counts in the tests read as times. Components that need a
// setting or a reference get it through addWith, before the frames that use it. Tests whose
// expectations depend on the frame number either use the fixture's fresh engine or make a local
// one for each case.
constexpr float kExactFrame = 1.0f / 64.0f;

class AnimationTest : public ::testing::Test {
  protected:
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kExactFrame);
    }
    rf::Engine engine;
};

// ---------------------------------------------------------------------------------------------
// Scaler

TEST_F(AnimationTest, ScalerWaitsSwitchedOffThenAlternates52And40OnEveryFifteenthFrame) {
    rf::SceneObject& brick = engine.create("Brick");
    rf::SceneObject& label = engine.create("Label", &brick);
    label.add<rf::TextRenderer>().size = 40.0f;
    // The scaler takes its sizes from the label as it stands: 40 becomes the small size and 1.3
    // times that, 52, the large one. The label's size therefore has to be set before this line.
    Scaler& scaler = label.add<Scaler>();
    ASSERT_FALSE(scaler.enabled()) << "off from its creation";
    rf::TextRenderer& text = *scaler.text;

    frames(40);
    EXPECT_EQ(text.size, 40.0f) << "nothing happens until a brick switches it on";

    scaler.setEnabled(true);  // frame 40 has passed; the next multiple of 15 is frame 45
    std::vector<std::pair<std::uint64_t, float>> changes;
    float last = text.size;
    for (int i = 0; i < 75; ++i) {
        frames(1);
        // Changes are stored with the engine's own frame number, because the pulse follows
        // multiples of 15 and not the time since it was switched on. Frames 41 to 115 contain 45,
        // 60, 75, 90 and 105, which makes five changes.
        if (text.size != last) changes.emplace_back(engine.time().frame(), text.size);
        last = text.size;
    }
    ASSERT_EQ(changes.size(), 5u);
    for (std::size_t k = 0; k < changes.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(changes[k].first, 45u + 15u * k);
        EXPECT_FLOAT_EQ(changes[k].second, k % 2 == 0 ? 52.0f : 40.0f) << "the first change enlarges";
    }
    EXPECT_FLOAT_EQ(scaler.minSize, 40.0f);
    EXPECT_FLOAT_EQ(scaler.maxSize, 52.0f);

    // Switched off on the enlarged size, the label is its own size again.
    while (text.size != 52.0f) frames(1);
    // The fifth change, at frame 105, enlarged the label, so it is switched off at its large size.
    // No frame runs before the check: switching off must itself restore the size.
    scaler.setEnabled(false);
    EXPECT_FLOAT_EQ(text.size, 40.0f);
}

TEST_F(AnimationTest, AScalerCopiedWithItsBrickPulsesTheCopysOwnLabel) {
    rf::SceneObject& brickTemplate = engine.create("BrickTemplate");
    brickTemplate.setActive(false);
    rf::SceneObject& label = engine.create("Label", &brickTemplate);
    label.add<rf::TextRenderer>().size = 0.5f;
    label.add<Scaler>();

    rf::SceneObject& brick = engine.clone(brickTemplate, {1.0f, 2.0f, 0.0f});
    Scaler* scaler = brick.getInChildren<Scaler>();
    ASSERT_NE(scaler, nullptr);
    rf::TextRenderer* own = brick.getInChildren<rf::TextRenderer>();
    // The reference inside the copied scaler has to lead to the copied label. If it still pointed
    // at the template's label, the copy would stay still and the template would pulse.
    EXPECT_EQ(scaler->text.get(), own);
    EXPECT_FALSE(scaler->enabled());
    scaler->setEnabled(true);
    frames(20);  // one change, at frame 15
    EXPECT_EQ(label.get<rf::TextRenderer>()->size, 0.5f) << "the template's label is left alone";
    EXPECT_NE(own->size, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// AnimatedText

TEST_F(AnimationTest, AnimatedTextTypesOneLetterAfterOneFramePlusThePause) {
    // A pause of four frames puts the letters at frames 1, 6 and 11; a zero pause still costs a
    // frame and puts them at 1, 3 and 5. The third case has characters of two, three and one
    // bytes, and the label must never show part of one.
    struct Case {
        const char* text;
        float pause;
        std::vector<std::string> shown;  // what the label shows, letter by letter
        int framesBetween;
    };
    const Case cases[] = {
        {"abc", 4.0f * kExactFrame, {"a", "ab", "abc"}, 5},
        {"abc", 0.0f, {"a", "ab", "abc"}, 2},
        {"\xC3\xA9\xE2\x98\x85!", 2.0f * kExactFrame, {"\xC3\xA9", "\xC3\xA9\xE2\x98\x85", "\xC3\xA9\xE2\x98\x85!"}, 3},
        {"", 4.0f * kExactFrame, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rf::Engine local;
        rf::SceneObject& o = local.create("Title");
        o.add<rf::UiRect>();
        rf::UiLabel& label = o.add<rf::UiLabel>(c.text, 40.0f);
        // The pause is set while the component is being added, so it already holds when the first
        // letter appears in frame 1.
        AnimatedText& typing = o.addWith<AnimatedText>([&](AnimatedText& t) { t.letterPaused = c.pause; });
        EXPECT_EQ(label.text, c.text) << "untouched before the scene starts";

        std::vector<std::pair<int, std::string>> seen;  // (frame, text) at every change
        std::string last = label.text;
        for (int frame = 1; frame <= 40; ++frame) {
            local.runFrame(kExactFrame);
            if (label.text != last) seen.emplace_back(frame, label.text);
            last = label.text;
        }
        if (c.shown.empty()) {
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(label.text, "");
            EXPECT_FALSE(typing.typing()) << "nothing to type: the routine ended at once";
            continue;
        }
        ASSERT_EQ(seen.size(), c.shown.size());
        for (std::size_t k = 0; k < seen.size(); ++k) {
            EXPECT_EQ(seen[k].second, c.shown[k]) << k;
            // The first letter replaces the full text in frame 1, and each later one follows after
            // the same distance. For k = 2 and a distance of 5 that is frame 1 + 10 = 11.
            EXPECT_EQ(seen[k].first, 1 + static_cast<int>(k) * c.framesBetween) << k;
        }
        EXPECT_FALSE(typing.typing()) << "the routine ended after the last letter";
    }
}

TEST_F(AnimationTest, AnimatedTextStandsStillWhileTheGameIsPaused) {
    rf::SceneObject& o = engine.create("Title");
    o.add<rf::UiRect>();
    rf::UiLabel& label = o.add<rf::UiLabel>("wait", 40.0f);
    o.add<AnimatedText>();
    frames(2);
    const std::string before = label.text;
    // Frames go on running at scale 0 but game time does not advance, so a pause measured in game
    // time cannot run out. Back at scale 1 the typing continues from the letter where it stood.
    engine.time().setScale(0.0f);
    frames(10);
    EXPECT_EQ(label.text, before);
    engine.time().setScale(1.0f);
    frames(20);
    EXPECT_EQ(label.text, "wait");
}

// ---------------------------------------------------------------------------------------------
// LauncherPlayAnimation and StartAnimation (tweens)

TEST_F(AnimationTest, LauncherPlayAnimationPulsesBetween1Point3And1Point1EveryTwoSeconds) {
    rf::SceneObject& play = engine.create("Play");
    play.add<LauncherPlayAnimation>();
    rf::test::LogCapture log;
    // The first half runs from 1.0 to 1.3 in two seconds, so one second gives 1.15. Later halves
    // run between 1.3 and 1.1, with 1.2 in the middle.
    frames(64);
    EXPECT_NEAR(play.localScale().x, 1.15f, 1e-4f) << "linear: halfway up after one second";
    frames(64);
    EXPECT_FLOAT_EQ(play.localScale().x, 1.3f);
    frames(64);
    EXPECT_NEAR(play.localScale().x, 1.2f, 1e-4f);
    frames(64);
    EXPECT_FLOAT_EQ(play.localScale().x, 1.1f);
    frames(128);
    EXPECT_FLOAT_EQ(play.localScale().x, 1.3f);
    const rf::Vec3 s = play.localScale();
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.x, s.z);
    int ups = 0, downs = 0;
    // Six seconds have passed here. Upward halves began at 0 and 4 seconds, downward ones at 2 and
    // 6, so each line is logged twice.
    for (const auto& line : log.lines()) {
        ups += line.text == "ScaleUp";
        downs += line.text == "ScaleDown";
    }
    EXPECT_EQ(ups, 2);  // first frame, then after the first way down
    EXPECT_EQ(downs, 2);

    // Taken off its object, the pulse ends with the half that is running.
    play.removeComponent(*play.get<LauncherPlayAnimation>());
    // The second downward half had just begun when the component was removed. Two seconds let it
    // reach 1.1, and one more shows that no new half follows.
    frames(128 + 64);
    EXPECT_FLOAT_EQ(play.localScale().x, 1.1f);
    EXPECT_FALSE(rf::tween::isTweening(play));
}

TEST_F(AnimationTest, StartAnimationMovesTheHandToTwoTwoAfterASecondAndStartsOverEveryTwoSeconds) {
    rf::SceneObject& hint = engine.create("StartAnimation");
    rf::SceneObject& hand = engine.create("Hand", &hint);
    hand.setPosition({-2.0f, -4.0f, 0.0f});
    hint.addWith<StartAnimation>([&](StartAnimation& a) { a.handGO = &hand; });

    frames(64);
    EXPECT_EQ(hand.position(), (rf::Vec3{-2.0f, -4.0f, 0.0f})) << "still during the first second";
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        frames(64);
        EXPECT_NEAR(hand.position().x, 0.0f, 1e-4f) << "linear: halfway";
        EXPECT_NEAR(hand.position().y, -1.0f, 1e-4f);
        // One frame before the end, 127 of 128 steps are done: x is -2 + 4 * 127/128 = 1.97 and y
        // is -4 + 6 * 127/128 = 1.95, hence the tolerances. The next frame is already the jump
        // back, so the end point itself is not seen here.
        frames(63);
        EXPECT_NEAR(hand.position().x, 2.0f, 0.05f);
        EXPECT_NEAR(hand.position().y, 2.0f, 0.1f);
        frames(1);
        EXPECT_NEAR(hand.position().x, -2.0f, 1e-4f) << "back to the start, and again";
        EXPECT_NEAR(hand.position().y, -4.0f, 1e-4f);
    }
}

TEST_F(AnimationTest, StartAnimationWithoutAHandOnlyLogs) {
    rf::test::LogCapture log;
    engine.create("StartAnimation").add<StartAnimation>();
    // 200 frames are just over three seconds, well past the one-second wait after which a hand
    // would start to move.
    frames(200);
    EXPECT_TRUE(log.any(rf::log::Level::Error));
    EXPECT_EQ(rf::tween::system().count(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Vibrate

class VibrateTest : public AnimationTest {
  protected:
    Vibrate& vibrate(const char* name) {
        rf::SceneObject& o = engine.create(name);
        rf::LineRenderer& line = o.add<rf::LineRenderer>();
        line.startWidth = line.endWidth = 0.15f;
        // The line is handed over while the component is being added. Both ends start at 0.15, the
        // normal width that the pulse returns to.
        return o.addWith<Vibrate>([&](Vibrate& v) { v.pulsedLine = &line; });
    }
    /// The widths the line took, one entry per change, over `seconds` of frames.
    std::vector<float> widths(Vibrate& v, float seconds) {
        std::vector<float> out;
        float last = v.pulsedLine->startWidth;
        // The frame count is cut to a whole number: 1.62 seconds are 103.68 frames, so 103 run.
        // Only changes above the small tolerance are recorded, so the result tells the order of
        // the widths and not how long each lasted.
        for (int i = 0; i < static_cast<int>(seconds / kExactFrame); ++i) {
            frames(1);
            const float w = v.pulsedLine->startWidth;
            EXPECT_EQ(w, v.pulsedLine->endWidth);
            if (std::fabs(w - last) > 1e-6f) out.push_back(w);
            last = w;
        }
        return out;
    }
};

TEST_F(VibrateTest, FourStepsUpToPoint35FourStepsDownAndAgainUntilStopped) {
    Vibrate& v = vibrate("Line");
    frames(1);
    v.StartPlay();
    EXPECT_TRUE(v.isVibrating);
    // Two whole pulses in steps of 0.05: four up from 0.15 to 0.35, then four down. The line may
    // have begun a third pulse by the end, so only the first 16 widths are compared.
    const std::vector<float> expected{0.20f, 0.25f, 0.30f, 0.35f, 0.30f, 0.25f, 0.20f, 0.15f,
                                      0.20f, 0.25f, 0.30f, 0.35f, 0.30f, 0.25f, 0.20f, 0.15f};
    const std::vector<float> seen = widths(v, 1.62f);
    ASSERT_GE(seen.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(seen[k], expected[k], 1e-4f) << k;

    // Many pulses later it still turns at the same two widths.
    const std::vector<float> later = widths(v, 30.0f);
    // The widths are reached by repeated small steps, so rounding could add up. After 30 more
    // seconds the line must still turn within 0.0001 of its limits.
    for (float w : later) {
        EXPECT_GE(w, 0.15f - 1e-4f);
        EXPECT_LE(w, 0.35f + 1e-4f);
    }

    // Stopping sets the normal width at once, without waiting for a frame, and the following
    // second must record no change at all.
    v.StopPlay();
    EXPECT_FALSE(v.isVibrating);
    EXPECT_FLOAT_EQ(v.pulsedLine->startWidth, 0.15f);
    EXPECT_TRUE(widths(v, 1.0f).empty()) << "stopped means still";
}

TEST_F(VibrateTest, StartingTwiceIsTheSameAsStartingOnce) {
    Vibrate& once = vibrate("Once");
    Vibrate& twice = vibrate("Twice");
    frames(1);
    once.StartPlay();
    twice.StartPlay();
    twice.StartPlay();
    for (int i = 0; i < 150; ++i) {
        frames(1);
        // Both lines run in the same engine, so they can be compared exactly, frame by frame. A
        // second pulse left running beside the first would step the line more often and part the
        // two widths.
        ASSERT_EQ(once.pulsedLine->startWidth, twice.pulsedLine->startWidth) << "frame " << i;
    }
}

TEST_F(VibrateTest, StartedFromAWiderLineItShrinksBackToNormalFirst) {
    Vibrate& v = vibrate("Line");
    // From 0.40 the first step gives 0.45, which is past the top. The way down is then counted
    // from 0.35 and not from 0.45, so the next width is 0.30.
    v.pulsedLine->startWidth = 0.4f;
    frames(1);
    v.StartPlay();
    const std::vector<float> seen = widths(v, 0.5f);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.45f, 1e-4f) << "one step up from where it was";
    EXPECT_NEAR(seen[1], 0.30f, 1e-4f) << "then down from the top";
}

TEST_F(VibrateTest, WithoutALineNothingStarts) {
    rf::test::LogCapture log;
    Vibrate& v = engine.create("Bare").add<Vibrate>();
    // Without a line, StartPlay() must leave isVibrating false, and StopPlay() must also cope with
    // having nothing to stop or reset.
    v.StartPlay();
    frames(20);
    EXPECT_FALSE(v.isVibrating);
    v.StopPlay();
    EXPECT_TRUE(log.any(rf::log::Level::Error));
}

// ---------------------------------------------------------------------------------------------
// RingAnimation and Rotater

TEST_F(AnimationTest, RingAnimationWalksByAHundredthTurnsEveryFiftyFramesAndRestsAtItsLimits) {
    // The ring grows in frames 1 to 50 and shrinks in 51 to 100. From 1.0 it reaches 1.30 after 30
    // steps and rests there until the turn, then needs 40 steps down to 0.90, at frame 90, and
    // rests again until 101.
    struct Case {
        float start;
        std::vector<std::pair<int, float>> expected;  // (frames run, x scale)
    };
    const Case cases[] = {
        {1.0f, {{1, 1.01f}, {30, 1.30f}, {50, 1.30f}, {51, 1.29f}, {90, 0.90f}, {100, 0.90f}, {101, 0.91f}}},
        {2.0f, {{1, 1.30f}, {50, 1.30f}, {51, 1.29f}}},  // above max: snaps to max in the first frame
        {0.5f, {{1, 0.90f}, {40, 1.29f}, {41, 1.30f}}},  // below min: snaps to min, then grows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        rf::Engine local;  // the turns follow the engine's frame counter, so each case starts at frame 1
        rf::SceneObject& ring = local.create("Ring");
        // The z scale starts at an odd 0.3 to show that the animation sets it to 1 while x and y
        // move together.
        ring.setLocalScale({c.start, c.start, 0.3f});
        ring.add<RingAnimation>();
        int run = 0;
        for (const auto& [at, x] : c.expected) {
            // The count carries on from one entry to the next, so the frame numbers in the table
            // are totals since the start and must rise within a case.
            for (; run < at; ++run) local.runFrame(kExactFrame);
            EXPECT_NEAR(ring.localScale().x, x, 1e-4f) << "after " << at << " frames";
            EXPECT_EQ(ring.localScale().y, ring.localScale().x);
            EXPECT_EQ(ring.localScale().z, 1.0f);
        }
    }
}

TEST_F(AnimationTest, RotaterTurnsBySpeedDegreesPerSecondOfGameTime) {
    struct Case {
        int speed;
        float timeScale;
        float afterOneSecond;
    };
    const Case cases[] = {{50, 1.0f, 50.0f}, {50, 0.25f, 12.5f}, {50, 0.0f, 0.0f}, {-90, 1.0f, -90.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        SCOPED_TRACE(c.timeScale);
        rf::SceneObject& o = engine.create("Spinner");
        o.setLocalRotation(10.0f);
        // Speed is in whole degrees, and a negative one turns the other way. At a quarter of
        // normal time, 50 degrees a second give 12.5 after 64 frames, added to the starting 10.
        o.addWith<Rotater>([&](Rotater& r) { r.speed = c.speed; });
        engine.time().setScale(c.timeScale);
        frames(64);
        EXPECT_NEAR(o.localRotation(), 10.0f + c.afterOneSecond, 1e-3f);
        engine.time().setScale(1.0f);
        o.destroy();
        frames(1);
    }
}

// ---------------------------------------------------------------------------------------------
// StraightMover

TEST_F(AnimationTest, StraightMoverSendsItsBodyAlongItsOwnDownDirection) {
    // The body's own down at rotation r is (sin r, -cos r): 90 degrees points it along +x, and -45
    // down and to the left. Each direction has length 1, so the speed alone sets how fast it goes.
    struct Case {
        float rotation;
        rf::Vec2 direction;
    };
    const Case cases[] = {
        {0.0f, {0.0f, -1.0f}}, {90.0f, {1.0f, 0.0f}}, {180.0f, {0.0f, 1.0f}}, {-45.0f, {-0.70710678f, -0.70710678f}}};
    rf::test::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        rf::SceneObject& o = engine.create("Mover");
        o.setRotation(c.rotation);
        rf::BallBody& body = o.add<rf::BallBody>(0.1f);
        o.addWith<StraightMover>([](StraightMover& m) { m.speed = 3.0f; });
        EXPECT_EQ(body.velocity(), (rf::Vec2{0.0f, 0.0f})) << "not before the scene starts";
        frames(1);
        EXPECT_NEAR(body.velocity().x, 3.0f * c.direction.x, 1e-4f);
        EXPECT_NEAR(body.velocity().y, 3.0f * c.direction.y, 1e-4f);
        // The physics world really moves it that way.
        const rf::Vec3 from = o.position();
        // 32 frames are half a second, so a speed of 3 covers 1.5 units. The tolerance of 0.05 is
        // slightly more than one frame's travel, 3/64 = 0.047.
        frames(32);
        EXPECT_NEAR(o.position().x - from.x, 1.5f * c.direction.x, 0.05f);
        EXPECT_NEAR(o.position().y - from.y, 1.5f * c.direction.y, 0.05f);
        o.destroy();
        frames(1);
    }
    int warnings = 0;
    // Each of the four movers must warn once in the whole run. A warning repeated per frame would
    // push the count far above 4.
    for (const auto& line : log.lines())
        warnings += line.level == rf::log::Level::Warn && line.text.starts_with("StraightMover:");
    EXPECT_EQ(warnings, 4);
}

}  // namespace

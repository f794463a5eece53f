// Target (bricks) in the real frame loop with the real physics: balls hit bricks, bricks slide into
// the danger areas, and the real game manager operations score and remove them (a test subclass
// fills in the mode's eight operations and records them).
#include "round/target.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/platform_test_support.h"
#include "common/stub_gm.h"
#include "content/color_theme.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"
#include "presentation/scaler.h"
#include "round/gm.h"

using namespace rowfall;

namespace {

using rf::test::kFrame;
constexpr rf::Color kRowColor{0.1f, 0.2f, 0.3f, 1.0f};  // not a palette colour
constexpr rf::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

class TargetRecordingGM : public rowfall::test::StubGM {
  public:
    // The test scene has none of the game screen's partners: the first frame only starts a round.
    void onFirstFrame() override {
        state = GameState::RUNNING;
        isCurrentRoundFinished = false;
    }
};

class TargetTest : public ::testing::Test {
  protected:
    TargetTest() {
        gm = &engine.create("GM").add<TargetRecordingGM>();
        buildTemplates();
    }

    // A square brick template as the catalogue holds it (inactive, counter label on a child with its
    // pulse), and the break-burst template, inactive too.
    void buildTemplates() {
        rf::SceneObject& t = engine.create("SquareTarget");
        t.setActive(false);
        t.setTag("Target");
        t.add<rf::Collider>(rf::Shape::box(0.5f, 0.5f));
        t.add<rf::SpriteRenderer>();
        rf::SceneObject& label = engine.create("Label", &t);
        rf::TextRenderer& text = label.add<rf::TextRenderer>();
        text.size = 0.4f;
        label.add<Scaler>();
        t.addWith<Target>([&text](Target& target) {
            target.type = "Square";
            target.text = &text;
        });
        brickTemplate = &t;

        rf::SceneObject& burst = engine.create("Burst");
        burst.setActive(false);
        burst.setTag(Target::kParticleTag);
        burst.add<rf::ParticleEmitter>();
    }
    /// A brick as the grid makes one: a copy whose counter and colour are set before its first frame.
    Target& brick(rf::Vec2 at, int score, rf::Color color = kRowColor) {
        rf::SceneObject& o = gm->make(*brickTemplate, {at.x, at.y, 0.0f});
        Target& t = *o.get<Target>();
        t.score = score;
        t.color = color;
        return t;
    }
    /// Something moving up into the brick; balls are the usual hitters.
    rf::BallBody& hitter(rf::Vec2 at, const char* tag = "Ball") {
        rf::SceneObject& o = engine.create(tag);
        o.setTag(tag);
        o.setLayer(rf::kLayerBall);
        o.setPosition({at.x, at.y, 0.0f});
        rf::BallBody& b = o.add<rf::BallBody>(0.25f);
        b.setVelocity({0.0f, 15.0f});
        return b;
    }
    static rf::TextRenderer& label(const Target& t) { return *t.object().getInChildren<rf::TextRenderer>(); }
    static rf::SpriteRenderer& picture(const Target& t) { return *t.object().get<rf::SpriteRenderer>(); }
    [[nodiscard]] std::vector<rf::ParticleEmitter*> bursts() const { return engine.findAll<rf::ParticleEmitter>(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.input().beginFrame();
            engine.runFrame(kFrame);
        }
    }
    bool runUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    static int countLines(const rf::test::LogCapture& log, std::string_view text) {
        int n = 0;
        for (const auto& l : log.lines()) n += l.text == text ? 1 : 0;
        return n;
    }

    rf::Engine engine;
    rf::test::TempDataFolder data;
    TargetRecordingGM* gm = nullptr;
    rf::SceneObject* brickTemplate = nullptr;
};

// ---------------------------------------------------------------------------------------------

TEST_F(TargetTest, TheFirstFrameShowsTheCounterAndColourSetByTheCreator) {
    Target& plain = brick({0.0f, 3.0f}, 7);
    Target& doubled = brick({2.0f, 3.0f}, 15);
    doubled.ChangeColor();
    const rf::Color partner = My::ColorTheme::Instance()->GetDoupleUpColor(kRowColor);
    EXPECT_EQ(doubled.color, partner);
    EXPECT_NE(picture(doubled).color, partner) << "ChangeColor alone does not redraw";
    frames(1);

    EXPECT_EQ(label(plain).text, "7");
    EXPECT_EQ(label(plain).color, kWhite);
    EXPECT_EQ(picture(plain).color, kRowColor);
    EXPECT_EQ(label(doubled).text, "15");
    EXPECT_EQ(picture(doubled).color, partner);
    EXPECT_EQ(label(doubled).color, My::ColorTheme::CounterColorOn(partner));
    // Each copy drives its own label, not the template's.
    EXPECT_EQ(brickTemplate->getInChildren<rf::TextRenderer>()->text, "");
}

TEST_F(TargetTest, ABrickWithCounter3TakesThreeHitsChangingColourOnTheFirstTwoAndBreaksOnTheThird) {
    // A floor under the brick keeps one ball going up and down into it.
    rf::SceneObject& floor = engine.create("Floor");
    floor.setTag("Wall");
    floor.setPosition({0.0f, -0.5f, 0.0f});
    floor.add<rf::Collider>(rf::Shape::box(3.0f, 0.5f));
    Target& t = brick({0.0f, 3.0f}, 3);
    rf::Ref<Target> ref = &t;
    frames(1);
    hitter({0.0f, 1.0f});

    rf::Color previous = kRowColor;
    for (int hit = 1; hit <= 2; ++hit) {
        SCOPED_TRACE(testing::Message() << "hit " << hit);
        ASSERT_TRUE(runUntil([&] { return ref->score == 3 - hit; }));
        EXPECT_EQ(gm->score, hit);
        EXPECT_FALSE(ref->isKilled);
        EXPECT_EQ(label(t).text, std::to_string(3 - hit));
        EXPECT_NE(ref->color, previous) << "a new colour on every hit it survives";
        EXPECT_EQ(picture(t).color, ref->color);
        frames(1);
        // The number keeps reading on the new colour: white on dark bricks, dark on light ones.
        EXPECT_EQ(label(t).color, My::ColorTheme::CounterColorOn(ref->color));
        previous = ref->color;
    }
    EXPECT_TRUE(bursts().empty());

    ASSERT_TRUE(runUntil([&] { return !ref || ref->isKilled; }));
    EXPECT_EQ(gm->score, 3);
    EXPECT_EQ(gm->targetKills, 1);
    // The burst: one copy of the template at the brick, in the brick's last colour.
    ASSERT_EQ(bursts().size(), 1u);
    EXPECT_EQ(bursts()[0]->startColor, previous);
    EXPECT_TRUE(bursts()[0]->isPlaying());
    EXPECT_EQ(bursts()[0]->object().position(), (rf::Vec3{0.0f, 3.0f, 0.0f}));
    frames(1);
    EXPECT_FALSE(ref) << "the broken brick is removed at the end of the frame";
    frames(120);
    EXPECT_TRUE(bursts().empty()) << "the burst copy goes 2 s later";
}

TEST_F(TargetTest, TwoBallsHittingACounter1BrickInOneStepScoreOnceAndTheSecondIsRefused) {
    rf::test::LogCapture log;
    Target& t = brick({0.0f, 3.0f}, 1);
    rf::Ref<Target> ref = &t;
    frames(1);
    hitter({-0.3f, 1.0f});
    hitter({0.3f, 1.0f});

    ASSERT_TRUE(runUntil([&] { return !ref || ref->isKilled; }));
    EXPECT_EQ(countLines(log, "Already killed! Skip Collision!"), 1);
    EXPECT_EQ(countLines(log, "Already killed! Skip request!"), 0);
    EXPECT_EQ(gm->score, 1);
    EXPECT_EQ(gm->levelTotalTargetScore, -1);
    EXPECT_EQ(gm->targetKills, 1);
    EXPECT_EQ(bursts().size(), 1u);
    frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(TargetTest, WhatTheBrickTouchedDecidesTheOutcome) {
    const struct {
        const char* tag;
        bool roundOver;
        int counterAfter;
        int gameOvers;
    } cases[] = {
        {"Ball", false, 4, 0},   {"Ball", true, 5, 0},  // a ball still moving after the round does no damage
        {"Danger", false, 5, 1}, {"Wall", false, 5, 0}, {"Target", false, 5, 0}, {"Zone", false, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << (c.roundOver ? " (round over)" : ""));
        Target& t = brick({0.0f, 3.0f}, 5);
        frames(1);
        gm->isCurrentRoundFinished = c.roundOver;
        gm->gameOvers = 0;
        gm->score = 0;
        rf::BallBody& b = hitter({0.0f, 1.0f}, c.tag);
        ASSERT_TRUE(runUntil([&] { return b.velocity().y < 0.0f; })) << "it bounced off the brick";

        EXPECT_EQ(t.score, c.counterAfter);
        EXPECT_EQ(label(t).text, std::to_string(c.counterAfter));
        EXPECT_EQ(gm->score, 5 - c.counterAfter);
        EXPECT_EQ(gm->gameOvers, c.gameOvers);
        EXPECT_EQ(picture(t).color == kRowColor, c.counterAfter == 5) << "the colour changes only on a hit";

        t.object().destroy();
        b.object().destroy();
        frames(1);
    }
}

TEST_F(TargetTest, HalfBricksHalvesTheCounterRoundingDownAndScoresTheDifference) {
    const struct {
        int before;
        int after;
        int points;
        bool breaks;
    } cases[] = {{10, 5, 5, false}, {7, 3, 4, false}, {1, 0, 1, true}, {2, 1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "counter " << c.before);
        Target& t = brick({0.0f, 3.0f}, c.before);
        rf::Ref<Target> ref = &t;
        frames(1);
        gm->score = 0;

        t.PerformHalfReducer();
        EXPECT_EQ(t.score, c.after);
        EXPECT_EQ(gm->score, c.points);
        EXPECT_EQ(t.isKilled, c.breaks);
        frames(1);
        EXPECT_EQ(static_cast<bool>(ref), !c.breaks);
        if (ref) {
            EXPECT_EQ(label(t).text, std::to_string(c.after));
            t.object().destroy();
        }
        frames(1);
    }
}

TEST_F(TargetTest, TheDangerAreaPulsesTheCounterAndTheGameOverAreaEndsTheGame) {
    const struct {
        const char* zoneTag;
        bool pulses;
        int gameOvers;
    } cases[] = {{"DangerZone", true, 0}, {"GameOverZone", false, 1}, {"Untagged", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoneTag);
        gm->gameOvers = 0;
        rf::SceneObject& zone = engine.create(c.zoneTag);
        zone.setTag(c.zoneTag);
        zone.add<rf::Collider>(rf::Shape::box(4.0f, 0.5f), true);
        Target& t = brick({0.0f, 2.0f}, 4);
        frames(1);
        const float size = label(t).size;
        const Scaler& scaler = *t.object().getInChildren<Scaler>();
        EXPECT_FALSE(scaler.enabled()) << "off until the brick reaches the danger area";

        // The board slides the brick one row down, as the advance does; then it rests there.
        rf::tween::moveTo(t.object(), {0.0f, 0.5f, 0.0f}, 1.2f);
        std::vector<std::pair<int, float>> changes;  // (frame, new size)
        int switchedOnAt = -1;
        float last = size;
        for (int i = 0; i < 140; ++i) {
            frames(1);
            if (switchedOnAt < 0 && scaler.enabled()) switchedOnAt = i;
            if (label(t).size != last) changes.emplace_back(i, label(t).size);
            last = label(t).size;
        }
        EXPECT_EQ(scaler.enabled(), c.pulses);
        EXPECT_EQ(gm->gameOvers, c.gameOvers);

        if (c.pulses) {
            // Its size and 1.3 times it, every 15 frames, the first change enlarging it.
            ASSERT_GE(changes.size(), 4u);
            EXPECT_LT(changes[0].first - switchedOnAt, Scaler::kFramesPerChange) << "the first change enlarges";
            for (std::size_t k = 0; k < changes.size(); ++k) {
                EXPECT_EQ(changes[k].second, k % 2 == 0 ? size * Scaler::kGrowth : size) << "change " << k;
                if (k > 0) {
                    EXPECT_EQ(changes[k].first - changes[k - 1].first, Scaler::kFramesPerChange);
                }
            }
        } else {
            EXPECT_TRUE(changes.empty());
        }
        t.object().destroy();
        zone.destroy();
        frames(1);
    }
}

}  // namespace

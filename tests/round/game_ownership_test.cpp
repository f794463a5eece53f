// Balls, bricks and pick-ups belong to the game that made them. A second game manager in the same
// scene becomes the live one (GM::getInstance) from its creation on; what the first game makes
// after that (a row of bricks, a new ball, a mirror and the extra balls of its splits) still
// reports to the first game only.
#include <gtest/gtest.h>

#include <vector>

#include "common/round_scene.h"
#include "common/scene_helpers.h"
#include "common/stub_gm.h"

using namespace rowfall;

namespace {

using round_test::kLaunchY;
using round_test::RoundScene;

TEST(GameOwnership, WhatAGameMakesReportsToItWhileAnotherGameIsTheLiveOne) {
    RoundScene s;
    s.build();
    s.frames(1);
    NormalGM& game = s.gm();
    s.clearBoard();
    s.frames(1);
    game.MoveBall({game.cellPosition(0, 3).x, kLaunchY, 0.0f});

    rf::SceneObject& otherObject = s.engine.create("OtherGame");
    otherObject.setPosition({0.0f, -30.0f, 0.0f});
    test::StubGM& other = otherObject.add<test::StubGM>();
    ASSERT_EQ(GM::getInstance(), &other);

    // A full row under the ceiling catches every ball; a mirror in the balls' column splits both.
    constexpr int kCounter = 100;
    std::vector<Target*> row;
    for (int c = 0; c < game.columnCount(); ++c)
        row.push_back(test::placeBrick(game, 9, c, kCounter, AG::Hazards::Square)->get<Target>());
    ASSERT_NE(test::placeFeature(game, 2, 3, AG::Features::FeatureMirror), nullptr);
    game.AddNewBall();
    const int scoreBefore = game.score;
    s.frames(1);

    s.fire({0.0f, 1.0f});
    ASSERT_TRUE(s.runUntil([&] { return !game.smallBalls.empty(); }, 5.0f));
    ASSERT_TRUE(s.runUntil([&] { return game.isCurrentRoundFinished; }, 60.0f))
        << "every ball of the round came home to its own game";

    EXPECT_EQ(game.activeBallCount, 4) << "two balls, each split once";
    EXPECT_EQ(game.collectedBallCount, 4);
    int hits = 0;
    for (const Target* t : row) hits += kCounter - t->score;
    EXPECT_GT(hits, 0);
    EXPECT_EQ(game.score - scoreBefore, hits) << "every hit on its bricks scored for the game";
    EXPECT_EQ(game.currentLevel, 2);

    EXPECT_EQ(other.score, 0);
    EXPECT_EQ(other.activeBallCount, 0);
    EXPECT_EQ(other.collectedBallCount, 0);
    EXPECT_TRUE(other.balls.empty());
    EXPECT_TRUE(other.smallBalls.empty());
    EXPECT_EQ(other.targetKills, 0);
}

}  // namespace

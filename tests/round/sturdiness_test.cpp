// The round engine against hostile files and runaway counts, in the real frame loop with real
// files: checkpoint lists no game could make, a new game's ball count, the board kept after every
// round so a killed game comes back, and stars, score and level held at the end of int.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/round_scene.h"
#include "foundation/utility.h"
#include "platform/store/background_writes.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"
#include "screens/modal_holders.h"

using namespace rowfall;

namespace {

using round_test::RoundScene;

using round_test::ballCount;

int setAsideCount(const RoundScene& s, const std::string& name) {
    int n = 0;
    for (const std::string& f : s.data.list())
        if (f.rfind(name + ".bad-", 0) == 0) ++n;
    return n;
}

/// Fires straight up-ish and runs until the round is over.
bool playOneRound(RoundScene& s) {
    NormalGM& gm = s.gm();
    s.fire({0.3f, 1.0f});
    s.frames(1);
    return s.runUntil([&] { return gm.isCurrentRoundFinished; }, 60.0f);
}

TEST(HostileCheckpoints, ListsNoGameCouldMakeStartAPlayableGameAndAreSetAside) {
    std::string many = R"({"checkpoints":[)";
    for (int i = 2; i < 50'002; ++i) many += std::to_string(i) + ",";
    many.back() = ']';
    many += "}";
    struct Case {
        const char* what;
        std::string text;
        int level;
        int balls;
    };
    const Case cases[] = {
        {"largest int", R"({"checkpoints":[2147483647]})", 1, 1},
        {"a million", R"({"checkpoints":[1000000]})", 1, 1},
        // The highest of the kept entries; one ball a level, up to what a saved game may hold.
        {"fifty thousand entries", many, 50'001, GameSave::kMaxBallCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoundScene s;
        ASSERT_TRUE(rf::files::writeAllText(AG::Files::Checkpoint, c.text));
        s.build();
        s.frames(1);
        NormalGM& gm = s.gm();
        EXPECT_EQ(gm.currentLevel, c.level);
        EXPECT_EQ(ballCount(gm), c.balls);
        EXPECT_EQ(gm.state, GameState::RUNNING);
        EXPECT_EQ(setAsideCount(s, AG::Files::Checkpoint), 1) << "the original is kept, not rewritten";
        const std::optional<GameCheckpoint> now = Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint);
        ASSERT_TRUE(now);
        EXPECT_LE(now->checkpoints.size(), GameCheckpoint::kMaxCount);
        if (c.level == 1) {
            // One shot plays out as in any game.
            ASSERT_TRUE(playOneRound(s));
            EXPECT_EQ(gm.currentLevel, 2);
        }
    }
}

TEST(HostileCheckpoints, BallPickUpsStopAtTheMostASavedGameMayHold) {
    RoundScene s;
    ASSERT_TRUE(Utility::SaveFile(GameCheckpoint{{GameSave::kMaxBallCount + 10}}, AG::Files::Checkpoint));
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    ASSERT_EQ(ballCount(gm), GameSave::kMaxBallCount);
    gm.AddNewBall();
    rf::SceneObject* pickUp = s.placeFeature(5, 2, AG::Features::FeatureBall);
    ASSERT_NE(pickUp, nullptr);
    gm.FeatureAddBall(*pickUp);
    EXPECT_EQ(ballCount(gm), GameSave::kMaxBallCount);
}

// ---------------------------------------------------------------------------------------------
// A killed game comes back where its last round ended

TEST(KilledGame, TheBoardIsKeptAtTheStartAndAfterEveryRound) {
    RoundScene s;
    ASSERT_TRUE(Utility::SaveFile(GameCheckpoint{{5, 12}}, AG::Files::Checkpoint));
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    // The checkpoint is used up; the board that replaces it is on disk before any shot.
    std::optional<GameSave> kept = Utility::LoadFile<GameSave>(AG::Files::GameSave);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->level, 12);
    EXPECT_EQ(kept->ballCount, 12);

    for (int round = 0; round < 2; ++round) ASSERT_TRUE(playOneRound(s));
    ASSERT_EQ(gm.currentLevel, 14);
    kept = Utility::LoadFile<GameSave>(AG::Files::GameSave);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->level, 14);
    EXPECT_EQ(kept->ballCount, ballCount(gm));
    std::vector<CellData> grid;
    for (int r = 0; r < gm.rowCount(); ++r)
        for (const rf::SceneObject* o : s.row(r)) {
            const Cell* cell = o->get<Cell>();
            ASSERT_NE(cell, nullptr);
            grid.push_back(o->get<Target>() ? CellData(*o->get<Target>()) : CellData(o->tag()));
            grid.back().row = r;
            grid.back().column = cell->column;
        }
    EXPECT_EQ(kept->cells, grid);
    const int balls = ballCount(gm);
    const std::vector<int> checkpoints = Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint)->checkpoints;

    // Killed: the scene goes with no quit hook and no save. The next start resumes that board.
    s.restart();
    s.frames(1);
    NormalGM& again = s.gm();
    EXPECT_EQ(again.currentLevel, 14);
    EXPECT_EQ(ballCount(again), balls);
    // The resumed game uses up no checkpoint.
    EXPECT_EQ(Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint)->checkpoints, checkpoints);
}

// ---------------------------------------------------------------------------------------------
// Counts at the end of int

TEST(RunawayCounts, StarsScoreAndLevelStopAtTheLargestInt) {
    RoundScene s;
    rf::settings().setInt(Preferences::STAR_COUNT, INT_MAX);
    ASSERT_TRUE(rf::settings().save());
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    ASSERT_EQ(AG::Instance().pref.StarCount, INT_MAX);

    rf::SceneObject* star = s.placeFeature(5, 2, AG::Features::FeatureStar);
    ASSERT_NE(star, nullptr);
    gm.FeatureAddStar(*star);
    EXPECT_EQ(AG::Instance().pref.StarCount, INT_MAX);
    EXPECT_EQ(s.starText(), std::to_string(INT_MAX));
    rf::Settings::resetForRoot();
    EXPECT_EQ(rf::settings().getInt(Preferences::STAR_COUNT, 0), INT_MAX);

    gm.score = INT_MAX - 2;
    rf::SceneObject* brick = s.placeBrick(6, 1, 40);
    ASSERT_NE(brick, nullptr);
    gm.KillTarget(brick);
    EXPECT_EQ(gm.score, INT_MAX);
    gm.AddScore(1);
    EXPECT_EQ(gm.score, INT_MAX);
    gm.HandleMaxScore();
    EXPECT_EQ(AG::Instance().pref.BestScore, INT_MAX);

    gm.currentLevel = INT_MAX;
    gm.currentRoundFinished();
    EXPECT_EQ(gm.currentLevel, INT_MAX);
    EXPECT_EQ(AG::Instance().pref.BestLevel, INT_MAX);
    for (Target* t : RoundScene::bricksOf(s.row(8))) EXPECT_GT(t->score, 0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// A save that fails is told to the player

TEST(FailedSave, ThePlayerSeesAShortGrowlOnce) {
    RoundScene s;
    s.withWindows = true;
    s.build();
    s.frames(2);
    ASSERT_FALSE(s.isOpen(AG::Modals::GrowlModal()));

    rf::test::setBeforeRename([](const std::filesystem::path&) { return false; });
    s.gm().updateStarCount(1);  // the stars are saved (on the writer thread), and that write fails
    rf::files::finishWrites();
    rf::test::setBeforeRename({});
    s.frames(1);
    ASSERT_TRUE(s.isOpen(AG::Modals::GrowlModal()));
    const auto* growl = s.window(AG::Modals::GrowlModal())->get<GrowlModalHolder>();
    ASSERT_NE(growl, nullptr);
    EXPECT_EQ(growl->MessageText->text.rfind("Could not save your progress: ", 0), 0u) << growl->MessageText->text;

    // Told once: it closes by itself and stays closed while saves succeed.
    s.seconds(GrowlModalHolder::kShowSeconds + 1.0f);
    EXPECT_FALSE(s.isOpen(AG::Modals::GrowlModal()));
    s.gm().updateStarCount(1);
    s.frames(2);
    EXPECT_FALSE(s.isOpen(AG::Modals::GrowlModal()));
}

TEST(FailedSave, TheReasonIsInThePlayersWords) {
    EXPECT_EQ(rf::files::saveFailureText(ENOSPC), "Could not save your progress: disk full");
    EXPECT_EQ(rf::files::saveFailureText(EDQUOT), "Could not save your progress: disk full");
    EXPECT_EQ(rf::files::saveFailureText(EACCES), "Could not save your progress: no permission");
    EXPECT_EQ(rf::files::saveFailureText(EROFS), "Could not save your progress: read-only disk");
    EXPECT_EQ(rf::files::saveFailureText(EIO).rfind("Could not save your progress: ", 0), 0u);
}

}  // namespace

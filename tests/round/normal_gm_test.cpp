// NormalGM: the first game, the contents of a new row by level and board fill, checkpoints, the
// best level, game over, and the saved board (written, rebuilt, damaged, holding bad cells), all
// in the real frame loop with real files in a throwaway data folder. Ends with the determinism
// check: a seeded game played by a fixed set of shots dumps the same board every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/state_dump.h"
#include "common/platform_test_support.h"
#include "common/round_scene.h"
#include "foundation/utility.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"

using namespace rowfall;

namespace {

using round_test::kDt;
using round_test::RoundScene;

// Reads the stored checkpoint list back from disk. When nothing can be loaded the answer is {-1},
// so a comparison with an empty list passes only if a file with an empty list was really written.
std::vector<int> checkpointFile() {
    std::optional<GameCheckpoint> c = Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint);
    return c ? c->checkpoints : std::vector<int>{-1};
}

using round_test::ballCount;

// Counts objects by tag alone, whatever components they carry. Each pointer is dereferenced, so
// the list must hold no nulls.
int countTagged(const std::vector<rf::SceneObject*>& objects, const char* tag) {
    return static_cast<int>(
        std::count_if(objects.begin(), objects.end(), [tag](rf::SceneObject* o) { return o->compareTag(tag); }));
}

// ---------------------------------------------------------------------------------------------
// Starting a game

TEST(NormalGMStart, AFirstGameHasOneBallAndTwoBricksOfOneAndNoBallPickUp) {
    // Several seeds: the optional pick-up comes and goes, the rest never changes.
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        RoundScene s(seed);
        s.build();
        // build() only sets the scene up; the game manager makes its board in its first frame, so
        // nothing about the game can be checked before this step.
        s.frames(1);
        NormalGM& gm = s.gm();
        EXPECT_EQ(gm.state, GameState::RUNNING);
        EXPECT_EQ(s.engine.time().scale(), 1.0f);
        EXPECT_EQ(gm.currentLevel, 1);
        EXPECT_EQ(gm.currentCheckPoint, 0);
        EXPECT_EQ(ballCount(gm), 1);

        const std::vector<rf::SceneObject*> row = s.row(8);
        const std::vector<Target*> bricks = RoundScene::bricksOf(row);
        ASSERT_EQ(bricks.size(), 2u);
        for (Target* t : bricks) EXPECT_EQ(t->score, 1);
        EXPECT_EQ(countTagged(row, AG::Features::FeatureBall), 0);
        // Two bricks plus at most one optional pick-up make three objects.
        EXPECT_LE(row.size(), 3u);
        for (int r = 0; r < gm.rowCount(); ++r) {
            if (r != 8) {
                EXPECT_TRUE(s.row(r).empty()) << r;
            }
        }
        // These two running counters must match the row: two bricks of 1 give a count of 2 and a
        // total of 2. A pick-up adds to neither.
        EXPECT_EQ(gm.levelTargetCount, 2);
        EXPECT_EQ(gm.levelTotalTargetScore, 2);

        EXPECT_EQ(s.scoreText(), "1");
        EXPECT_EQ(s.maxScoreText(), "Best: 1");
        EXPECT_EQ(s.starText(), "0");
        EXPECT_EQ(s.ballCounterText(), "x1");
        EXPECT_EQ(rf::settings().getInt(Preferences::BEST_LEVEL, 0), 1);
        EXPECT_EQ(checkpointFile(), std::vector<int>{});  // written even when empty
    }
}

TEST(NormalGMStart, ANewGameStartsFromTheHighestCheckpointAndUsesItUp) {
    RoundScene s;
    // Written before build(), because the starting level is chosen from this file when the game
    // starts. The outer braces make the record, the inner ones its list.
    ASSERT_TRUE(Utility::SaveFile(GameCheckpoint{{5, 12}}, AG::Files::Checkpoint));
    s.build();
    s.frames(1);
    EXPECT_EQ(s.gm().currentLevel, 12);
    EXPECT_EQ(s.gm().currentCheckPoint, 12);
    // The ball count follows the starting level, so a game that begins at 12 is not left with a
    // single ball.
    EXPECT_EQ(ballCount(s.gm()), 12);
    // Only the checkpoint that was used, 12, leaves the list; the lower one stays for a later
    // game.
    EXPECT_EQ(checkpointFile(), std::vector<int>{5});
    EXPECT_EQ(countTagged(s.row(8), AG::Features::FeatureBall), 1);
    for (Target* t : RoundScene::bricksOf(s.row(8))) EXPECT_EQ(t->score, 12);

    // The new game's board is kept at once, so a killed game would come back at 12.
    const std::optional<GameSave> kept = Utility::LoadFile<GameSave>(AG::Files::GameSave);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->level, 12);
    EXPECT_EQ(kept->ballCount, 12);

    // That game ends (its board goes) without a new checkpoint: the next one starts at 5 and leaves nothing.
    Utility::RemoveFile(AG::Files::GameSave);
    s.restart();
    s.frames(1);
    EXPECT_EQ(s.gm().currentLevel, 5);
    EXPECT_EQ(ballCount(s.gm()), 5);
    EXPECT_EQ(checkpointFile(), std::vector<int>{});
}

// ---------------------------------------------------------------------------------------------
// The contents of a new row

TEST(NormalGMRows, BrickCountFollowsTheLevelAndHowEmptyTheBoardIs) {
    struct Case {
        int level;
        int boardTotal;  // counters already on the board
        // The brick count carried in from earlier rows. It decides the last two cases: at level
        // 160 with an empty board, 2 gives 2 + 3 = 5, while 4 gives 4 + 3 = 7, clamped to 6.
        int hazardCountBefore;
        int bricks;
        int doubled;  // bricks with twice the level in counter
    };
    // In the notes below, a is boardTotal divided by level, for example 20 / 15 = 1.33. Each sum
    // is the base count plus the extra bricks for an emptier board: 3 extra at a = 0 or 0.83, 2 at
    // a = 1 or 1.33, none at a = 3.
    const Case cases[] = {
        {2, 0, 2, 2, 0},      // level 2: a ball pick-up and 2 bricks of 2
        {10, 0, 2, 2, 1},     // no extra bricks up to level 10, even on an empty board
        {11, 0, 2, 5, 0},     // a = 0: 2 + 3
        {12, 12, 2, 4, 0},    // a = 1: 2 + 2
        {13, 39, 2, 2, 0},    // a = 3: no extra
        {15, 20, 2, 4, 2},    // a = 1.33: 2 + 2; the second and fourth are doubled
        {50, 0, 2, 6, 2},     // 3 + 3
        {120, 100, 2, 6, 2},  // a = 0.83: 4 + 3 = 7, clamped to 6
        {160, 0, 2, 5, 2},    // from 150 on the count is kept: a game that starts there keeps 2
        {160, 0, 4, 6, 2},    // ... and one that came through 100..149 keeps 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << ", board " << c.boardTotal);
        // The level doubles as the seed, so each case has a repeatable random sequence. The
        // expected counts must not depend on which columns or optional extras that sequence picks.
        RoundScene s(static_cast<std::uint64_t>(c.level));
        s.build();
        s.frames(1);
        NormalGM& gm = s.gm();
        // The opening row goes first, so its bricks cannot mix with the row under test or with the
        // counters set by hand below.
        s.clearBoard();
        s.frames(1);
        gm.currentLevel = c.level;
        // No bricks of this total exist; only the counter says so. That is enough, since the fill
        // of the board is judged from the counter and not from the objects in the grid.
        gm.levelTotalTargetScore = c.boardTotal;
        gm.hazardCount = c.hazardCountBefore;
        // Chooses row 9 as the place for the new contents, so it must run before SpawnWaves, which
        // fills that row.
        gm.planTargetLocater(9);
        gm.SpawnWaves();

        const std::vector<rf::SceneObject*> row = s.row(9);
        const std::vector<Target*> bricks = RoundScene::bricksOf(row);
        EXPECT_EQ(static_cast<int>(bricks.size()), c.bricks);
        EXPECT_EQ(countTagged(row, AG::Features::FeatureBall), 1);
        // Beyond the bricks there is the one ball pick-up and room for at most one more object,
        // hence the 2.
        EXPECT_LE(row.size(), static_cast<std::size_t>(c.bricks + 2));
        int doubled = 0;
        // Starts from the preset total because a new row must add to the counter, not replace it.
        // At level 15 with 20 on the board, two bricks of 15 and two of 30 bring it to 110.
        int total = c.boardTotal;
        for (Target* t : bricks) {
            // A brick holds either the level or exactly twice the level. Any other counter ends
            // the test here, before it can distort the sums checked below.
            ASSERT_TRUE(t->score == c.level || t->score == 2 * c.level) << t->score;
            if (t->score == 2 * c.level) ++doubled;
            total += t->score;
        }
        EXPECT_EQ(doubled, c.doubled);
        EXPECT_EQ(gm.levelTargetCount, c.bricks);
        EXPECT_EQ(gm.levelTotalTargetScore, total);
    }
}

TEST(NormalGMRows, DoubledBricksTakeThePartnerOfTheRowColour) {
    RoundScene s(15);
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    s.clearBoard();
    s.frames(1);
    gm.currentLevel = 15;
    // The same level and fill as the 15 / 20 case of the table above, chosen because it gives two
    // plain and two doubled bricks in one row.
    gm.levelTotalTargetScore = 20;
    gm.planTargetLocater(9);
    gm.SpawnWaves();
    std::vector<Target*> plain;
    std::vector<Target*> doubled;
    // The conditional picks one of the two vectors by reference, so the brick lands in the real
    // list. At level 15 a counter of 30 marks a doubled brick.
    for (Target* t : RoundScene::bricksOf(s.row(9))) (t->score == 30 ? doubled : plain).push_back(t);
    // These sizes are asserted, not just expected, because plain[0] and plain[1] are read next.
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(doubled.size(), 2u);
    const rf::Color rowColor = plain[0]->color;
    EXPECT_EQ(plain[1]->color, rowColor);
    const rf::Color partner = My::ColorTheme::Instance()->GetDoupleUpColor(rowColor);
    // Guards the check below: if the partner were the row colour itself, matching it would prove
    // nothing.
    EXPECT_NE(partner, rowColor);
    for (Target* t : doubled) EXPECT_EQ(t->color, partner);
}

// ---------------------------------------------------------------------------------------------
// Checkpoints and the best level

TEST(NormalGMCheckpoints, ClearingTheBoardMakesACheckpointFromLevelTwoOn) {
    struct Case {
        int level;
        bool checkpoint;
        bool diskFails;  // the list cannot be written: no checkpoint is announced
    };
    // Level 1 clears the board without earning a checkpoint, level 7 earns one, and the last case
    // repeats level 7 with a disk that refuses the write.
    for (const Case c : {Case{1, false, false}, Case{7, true, false}, Case{7, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.level << (c.diskFails ? " disk fails" : ""));
        RoundScene s;
        s.build();
        s.frames(1);
        NormalGM& gm = s.gm();
        s.clearBoard();
        s.frames(1);
        gm.currentLevel = c.level;
        // The arguments are row, column and counter. Two bricks are needed so that the first kill
        // leaves the board occupied and shows that only the last one triggers the clear.
        rf::SceneObject* a = s.placeBrick(3, 2, 4);
        rf::SceneObject* b = s.placeBrick(5, 6, 1);

        rf::test::LogCapture log;
        gm.KillTarget(a);
        EXPECT_FALSE(logged(log, "Congrats. Next Level. Save Checkpoint"));
        // Returning false from the hook makes the file write fail at its rename step. It covers
        // just the second kill and is taken out right after it, so that later writes work again.
        if (c.diskFails) rf::test::setBeforeRename([](const std::filesystem::path&) { return false; });
        gm.KillTarget(b);
        rf::test::setBeforeRename({});
        EXPECT_TRUE(logged(log, "Congrats. Next Level. Save Checkpoint"));
        // This field takes the level in all three cases, even at level 1 and after a failed write,
        // so it is no proof that a checkpoint was stored.
        EXPECT_EQ(gm.currentCheckPoint, c.level);
        EXPECT_EQ(logged(log, "Great! New Checkpoint is 7"), c.checkpoint);
        EXPECT_EQ(logged(log, "PlayNewCheckpoint"), c.checkpoint);
        // The start of the game already wrote an empty list, so without a new checkpoint the file
        // reads as empty, not as the missing-file answer {-1}.
        EXPECT_EQ(checkpointFile(), c.checkpoint ? std::vector<int>{7} : std::vector<int>{});
        EXPECT_EQ(gm.state, GameState::RUNNING);  // the game goes on
    }
}

TEST(NormalGMCheckpoints, TheBestLevelRisesDuringPlay) {
    RoundScene s;
    // Best level and checkpoint are both 30, so the game starts level with its record and a single
    // finished round must raise it to 31.
    rf::settings().setInt(Preferences::BEST_LEVEL, 30);
    ASSERT_TRUE(rf::settings().save());
    ASSERT_TRUE(Utility::SaveFile(GameCheckpoint{{30}}, AG::Files::Checkpoint));
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    ASSERT_EQ(gm.currentLevel, 30);
    EXPECT_EQ(s.maxScoreText(), "Best: 30");

    s.fire({0.4f, 1.0f});
    // This frame lets the shot be taken. The round counts as finished while no shot is in play, so
    // waiting on the flag straight away could end before the round began.
    s.frames(1);
    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }, 60.0f));
    EXPECT_EQ(gm.currentLevel, 31);
    EXPECT_EQ(gm.state, GameState::RUNNING);
    EXPECT_EQ(AG::Instance().pref.BestLevel, 31);
    EXPECT_EQ(s.maxScoreText(), "Best: 31");
    // Stored at once: a fresh read of the store from disk sees it.
    rf::Settings::resetForRoot();
    EXPECT_EQ(rf::settings().getInt(Preferences::BEST_LEVEL, 0), 31);
}

// ---------------------------------------------------------------------------------------------
// Game over

TEST(NormalGMGameOver, GameOverSlowsTheGameSavesAndDeletesTheBoardOnce) {
    RoundScene s;
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    // Puts a board on disk so that its removal by GameOver can be seen.
    gm.HomeSaveProgress();
    ASSERT_TRUE(rf::files::exists(AG::Files::GameSave));
    // Removed so that finding the file again below proves that GameOver itself writes the
    // checkpoints.
    rf::files::remove(AG::Files::Checkpoint);
    // The score is above the old best, so the game over must also store a new best score and later
    // play its sound.
    gm.score = 57;
    gm.maxScore = 10;

    rf::test::LogCapture log;
    gm.GameOver();
    EXPECT_EQ(gm.state, GameState::GAMEOVER);
    EXPECT_FLOAT_EQ(s.engine.time().scale(), 0.25f);
    EXPECT_FALSE(gm.IsContinueRewardAdWatched);
    EXPECT_TRUE(logged(log, "OpenOneMoreChanceModal"));
    EXPECT_FALSE(rf::files::exists(AG::Files::GameSave));
    EXPECT_TRUE(rf::files::exists(AG::Files::Checkpoint));
    EXPECT_EQ(gm.maxScore, 57);
    EXPECT_EQ(rf::settings().getInt(Preferences::BEST_SCORE, 0), 57);

    // A second one while the first is pending changes nothing.
    gm.IsContinueRewardAdWatched = true;
    s.engine.time().setScale(0.5f);
    gm.GameOver();
    EXPECT_TRUE(gm.IsContinueRewardAdWatched);
    EXPECT_FLOAT_EQ(s.engine.time().scale(), 0.5f);
    EXPECT_EQ(countLogged(log, "Game Over!"), 1);
    EXPECT_EQ(countLogged(log, "OpenOneMoreChanceModal"), 1);

    // The countdown runs out: nothing while a continue video is on, else the game-over window.
    gm.ShowRestart();
    EXPECT_FALSE(logged(log, "OpenGameOverPopupWindow"));
    EXPECT_FLOAT_EQ(s.engine.time().scale(), 0.5f);
    gm.IsContinueRewardAdWatched = false;
    gm.ShowRestart();
    EXPECT_TRUE(logged(log, "OpenGameOverPopupWindow"));
    EXPECT_TRUE(logged(log, "PlayNewBest")) << "57 beat the best of 10: the new best's own sound";
    EXPECT_EQ(s.engine.time().scale(), 0.0f);

    // No fire is taken after a game over.
    DrawLine& aim = *s.liner->get<DrawLine>();
    // isFire stands for a shot that waits to be taken. If it is still set after a frame, the game
    // manager did not consume it.
    aim.isFire = true;
    s.frames(1);
    EXPECT_TRUE(aim.isFire);
    EXPECT_TRUE(gm.isCurrentRoundFinished);
}

// ---------------------------------------------------------------------------------------------
// The saved board

class NormalGMSave : public ::testing::Test {
  protected:
    /// A level-4 game: bricks in rows 2 to 4, a pick-up, 9 balls.
    void buildBoard() {
        s.build();
        s.frames(1);
        NormalGM& gm = s.gm();
        s.clearBoard();
        s.frames(1);
        gm.currentLevel = 4;
        s.placeBrick(2, 0, 15);
        s.placeBrick(2, 3, 15);  // second of its row when rebuilt, divisible by 5: partner colour
        s.placeBrick(2, 7, 3);
        s.placeFeature(3, 1, AG::Features::FeatureMirror);
        s.placeBrick(3, 5, 8, AG::Hazards::Triangle);
        s.placeBrick(4, 2, 4);
        // Eight balls on top of the one a first game starts with make nine.
        for (int i = 0; i < 8; ++i) gm.AddNewBall();
    }
    RoundScene s;
};

TEST_F(NormalGMSave, TheBoardIsWrittenRowByRowFromTheBottom) {
    buildBoard();
    s.gm().HomeSaveProgress();
    std::optional<GameSave> saved = Utility::LoadFile<GameSave>(AG::Files::GameSave);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->level, 4);
    EXPECT_EQ(saved->ballCount, 9);
    std::vector<std::string> cells;
    for (const CellData& c : saved->cells) cells.push_back(c.toString());
    // Comparing whole lists checks the order as well: rows rise from 2 to 4 and columns rise
    // within a row. The pick-up is written with score 0.
    EXPECT_EQ(cells, (std::vector<std::string>{
                         "entity:Target type:Square index:(2,0) score:15",
                         "entity:Target type:Square index:(2,3) score:15",
                         "entity:Target type:Square index:(2,7) score:3",
                         "entity:Feature type:FeatureMirror index:(3,1) score:0",
                         "entity:Target type:Triangle index:(3,5) score:8",
                         "entity:Target type:Square index:(4,2) score:4",
                     }));
}

TEST_F(NormalGMSave, ASavedBoardIsRebuiltWithOneColourPerRow) {
    buildBoard();
    s.gm().HomeSaveProgress();
    // The second game finds the file just written and resumes from it, so the checks below cover a
    // full round trip through the disk.
    s.restart();
    s.frames(1);
    NormalGM& gm = s.gm();
    EXPECT_EQ(gm.currentLevel, 4);
    EXPECT_EQ(gm.currentCheckPoint, 0);
    EXPECT_EQ(ballCount(gm), 9);
    // Six cells were saved but only five are bricks; the mirror pick-up counts neither here nor in
    // the total.
    EXPECT_EQ(gm.levelTargetCount, 5);
    EXPECT_EQ(gm.levelTotalTargetScore, 15 + 15 + 3 + 8 + 4);
    // A rebuilt mirror must also be registered in this list, not merely stand in the grid.
    ASSERT_EQ(gm.featureMirros.size(), 1u);
    EXPECT_TRUE(rf::files::exists(AG::Files::GameSave));  // kept until a game over or the next save

    Target* a = gm.objectAt(2, 0)->get<Target>();
    Target* b = gm.objectAt(2, 3)->get<Target>();
    Target* c = gm.objectAt(2, 7)->get<Target>();
    Target* d = gm.objectAt(3, 5)->get<Target>();
    Target* e = gm.objectAt(4, 2)->get<Target>();
    EXPECT_EQ(a->score, 15);
    EXPECT_EQ(d->type, AG::Hazards::Triangle);
    EXPECT_EQ(d->score, 8);
    EXPECT_EQ(e->score, 4);
    // Colours are not among the saved values, so the rebuild works them out. b is the second brick
    // of its row and 15 divides by 5, so it takes the partner colour; c, with 3, keeps the row
    // colour, and neighbouring rows differ.
    EXPECT_EQ(b->color, My::ColorTheme::Instance()->GetDoupleUpColor(a->color));
    EXPECT_EQ(c->color, a->color);
    EXPECT_NE(d->color, a->color);
    EXPECT_NE(e->color, d->color);
    EXPECT_EQ(gm.objectAt(3, 1)->tag(), AG::Features::FeatureMirror);
    EXPECT_EQ(s.scoreText(), "4");
}

TEST_F(NormalGMSave, ADamagedSaveIsSetAsideAndANewGameStarts) {
    // The text stops after a key with no value, so it cannot be parsed as JSON at all, unlike the
    // later tests where single cells are bad.
    ASSERT_TRUE(rf::files::writeAllText(AG::Files::GameSave, "{\"ballCount\": 3, \"level\": "));
    rf::test::LogCapture log;
    s.build();
    s.frames(1);
    EXPECT_EQ(s.gm().currentLevel, 1);
    EXPECT_EQ(RoundScene::bricksOf(s.row(8)).size(), 2u);
    EXPECT_TRUE(log.any(rf::log::Level::Error));
    // The damaged file is gone from its place; what stands there now is the new game's own board.
    const std::optional<GameSave> fresh = Utility::LoadFile<GameSave>(AG::Files::GameSave);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->level, 1);
    const std::vector<std::string> files = s.data.list();
    // rfind with position 0 matches only at the start of the name, so this counts the files with
    // that prefix. Exactly one copy may be set aside.
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& f) { return f.rfind("GameSave.bad-", 0) == 0; }),
              1);
}

TEST_F(NormalGMSave, CellsThatDoNotFitTheGridAreSkippedAndTheRestIsBuilt) {
    // Five of the seven cells must go: row 25, column -1, score -3, the unknown Hexagon, and the
    // second brick at (1,1). The first brick and the star remain.
    const std::string record = R"({"ballCount":2,"level":6,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[
        {"entity":"Target","type":"Square","score":6,"row":1,"column":1},
        {"entity":"Target","type":"Square","score":6,"row":25,"column":1},
        {"entity":"Target","type":"Square","score":6,"row":1,"column":-1},
        {"entity":"Target","type":"Square","score":-3,"row":1,"column":2},
        {"entity":"Target","type":"Hexagon","score":6,"row":1,"column":3},
        {"entity":"Target","type":"Square","score":9,"row":1,"column":1},
        {"entity":"Feature","type":"FeatureStar","score":0,"row":2,"column":7}]})";
    ASSERT_TRUE(rf::files::writeAllText(AG::Files::GameSave, record));
    rf::test::LogCapture log;
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    EXPECT_EQ(gm.currentLevel, 6);
    EXPECT_EQ(ballCount(gm), 2);
    std::vector<rf::SceneObject*> all;
    for (int r = 0; r < gm.rowCount(); ++r)
        for (rf::SceneObject* o : s.row(r)) all.push_back(o);
    // The objects are gathered from all rows, so a bad cell that was moved to some other place
    // instead of dropped would show up here.
    ASSERT_EQ(all.size(), 2u);
    // A counter of 6 and not 9 shows that the first cell to claim a place keeps it.
    EXPECT_EQ(gm.objectAt(1, 1)->get<Target>()->score, 6);
    EXPECT_EQ(gm.objectAt(2, 7)->tag(), AG::Features::FeatureStar);
    EXPECT_EQ(gm.levelTargetCount, 1);
    EXPECT_EQ(gm.levelTotalTargetScore, 6);
    EXPECT_GE(countLogged(log, "skipped"), 5);
}

TEST(NormalGMSaveRepair, ABoardRepairedOnReadingKeepsTheOriginalAside) {
    const std::string good = R"({"entity":"Target","type":"Square","score":6,"row":1,"column":1})";
    // Joins raw JSON pieces into a board record. The numbers come without a trailing comma, since
    // the fixed part that follows begins with one; several cells must already be separated by
    // commas.
    const auto board = [](const std::string& numbers, const std::string& cells) {
        return "{" + numbers + R"(,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[)" + cells + "]}";
    };
    struct Case {
        const char* name;
        std::string text;
        // True when reading has to change something, in which case the untouched text must survive
        // as a file of its own.
        bool repaired;
    };
    // Each case holds the same good brick and, after the clean one, a single defect, so a failure
    // points at one repair rule.
    const Case cases[] = {
        {"a clean board", board(R"("ballCount":3,"level":6)", good), false},
        {"a ball count no game reaches", board(R"("ballCount":2147483647,"level":6)", good), true},
        {"a negative level", board(R"("ballCount":3,"level":-5)", good), true},
        {"level 0", board(R"("ballCount":3,"level":0)", good), true},
        {"a cell at row 100000",
         board(R"("ballCount":3,"level":6)",
               good + R"(,{"entity":"Target","type":"Square","score":6,"row":100000,"column":1})"),
         true},
        {"two cells in one place", board(R"("ballCount":3,"level":6)", good + "," + good), true},
        {"an unknown kind",
         board(R"("ballCount":3,"level":6)",
               good + R"(,{"entity":"Target","type":"Bomb","score":6,"row":2,"column":1})"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoundScene s;
        ASSERT_TRUE(rf::files::writeAllText(AG::Files::GameSave, c.text));
        s.build();
        s.frames(1);
        EXPECT_GE(s.gm().currentLevel, 1);
        // The good brick must come through every case, whatever was repaired around it.
        EXPECT_EQ(s.gm().objectAt(1, 1)->get<Target>()->score, 6);
        std::vector<std::string> aside;
        for (const std::string& f : s.data.list())
            if (f.rfind("GameSave.bad-", 0) == 0) aside.push_back(f);
        ASSERT_EQ(aside.size(), c.repaired ? 1u : 0u);
        if (!c.repaired) continue;
        // The copy must equal the text as it was written, not the repaired form, so nothing the
        // player had is lost by the repair.
        EXPECT_EQ(rf::files::readAllText(aside[0]), c.text);
        // What stands in its place is the board as it is played, which reads back clean.
        const std::optional<GameSave> now = Utility::LoadFile<GameSave>(AG::Files::GameSave);
        ASSERT_TRUE(now);
        // Starts as true so that the check below passes only if sanitized() really sets it to
        // false for a board that needs no repair.
        bool again = true;
        EXPECT_EQ(
            now->sanitized(s.gm().rowCount(), s.gm().columnCount(), GameSave::SharedPlace::Board, nullptr, &again),
            *now);
        EXPECT_FALSE(again);
        EXPECT_EQ(now->CellCount(), 1);
    }
}

TEST(NormalGMSaveRepair, AHostileBoardOfThousandsOfBadCellsLogsTenLinesAndACount) {
    std::string cells;
    // Rows run from 1000 to 3999, all far outside the grid, so each of the 3000 cells gives the
    // same kind of complaint. The comma is left out before the first cell to keep the JSON valid.
    for (int i = 0; i < 3000; ++i)
        cells += std::string(i ? "," : "") + R"({"entity":"Target","type":"Square","score":6,"row":)" +
                 std::to_string(1000 + i) + R"(,"column":1})";
    RoundScene s;
    ASSERT_TRUE(rf::files::writeAllText(
        AG::Files::GameSave,
        R"({"ballCount":3,"level":6,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[)" + cells + "]}"));
    rf::test::LogCapture log;
    s.build();
    s.frames(1);
    // Ten lines are written in full and the rest are only counted: 3000 - 10 = 2990, the number in
    // the closing line.
    EXPECT_EQ(countLogged(log, "skipped (row outside the grid)"), rf::log::RepeatLimit::kShown);
    EXPECT_EQ(countLogged(log, "2990 more lines like this were not written: board record: cell"), 1);
    // Bounds the log of the whole start, so the complaints cannot come back in thousands under
    // another wording.
    EXPECT_LT(log.lines().size(), 200u);
}

TEST_F(NormalGMSave, QuittingSavesTheBoard) {
    buildBoard();
    // No explicit save comes before this, so the file read below can only come from the quit
    // itself.
    s.engine.quit();
    std::optional<GameSave> saved = Utility::LoadFile<GameSave>(AG::Files::GameSave);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->CellCount(), 6);
    EXPECT_EQ(saved->ballCount, 9);
}

TEST_F(NormalGMSave, QuittingAfterAGameOverSavesNothing) {
    s.build();
    s.frames(1);
    // GameOver deletes the saved board. Quitting afterwards must not write it again, or the lost
    // game could be resumed.
    s.gm().GameOver();
    s.engine.quit();
    EXPECT_FALSE(rf::files::exists(AG::Files::GameSave));
}

TEST_F(NormalGMSave, QuittingBeforeTheBoardIsBuiltKeepsTheSavedGame) {
    buildBoard();
    s.gm().HomeSaveProgress();
    s.restart();  // the new game manager has not had its first frame yet
    // At this moment the grid is still empty. Saving it now would replace the six stored cells
    // with none, so quitting has to leave the file alone until the board is built.
    s.engine.quit();
    std::optional<GameSave> saved = Utility::LoadFile<GameSave>(AG::Files::GameSave);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->CellCount(), 6);
}

// ---------------------------------------------------------------------------------------------
// Determinism

/// A seeded game played by fixed shots for several rounds, then its board as the dump shows it.
nlohmann::json playScriptedGame(std::uint64_t seed) {
    RoundScene s(seed);
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    const rf::Vec2 shots[] = {{0.3f, 1.0f}, {-0.5f, 1.0f}, {0.9f, 0.6f}, {-0.2f, 1.0f}, {0.6f, 1.0f}, {-1.0f, 0.7f}};
    for (rf::Vec2 shot : shots) {
        // A game over may come before the shots run out, and no further shot would be taken after
        // it.
        if (gm.state != GameState::RUNNING) break;
        s.fire(shot);
        s.frames(1);
        // A change of state also ends the wait, since a round broken off by a game over might
        // never report itself finished.
        EXPECT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished || gm.state != GameState::RUNNING; }, 60.0f));
        // The rows must have come to rest before the next shot or the final dump.
        s.seconds(1.3f);  // the slide
    }
    // The part is copied out as a value, so it stays valid after the scene is gone at the end of
    // this function.
    nlohmann::json game = rowfall::dumpState(s.engine)["game"];
    return game;
}

TEST(NormalGMDeterminism, ASeededScriptedGameDumpsTheSameBoardEveryRun) {
    const nlohmann::json first = playScriptedGame(99);
    const nlohmann::json second = playScriptedGame(99);
    ASSERT_TRUE(first.contains("cells"));
    // The game starts at level 1 and a finished round adds one, so level 4 means at least three
    // rounds were played and the comparison covers real play, not just the opening board.
    EXPECT_GE(first["currentLevel"].get<int>(), 4);
    EXPECT_FALSE(first["cells"].empty());
    EXPECT_EQ(first.dump(), second.dump());
    // The dump does depend on the game: another seed gives another board.
    EXPECT_NE(first["cells"].dump(), playScriptedGame(100)["cells"].dump());
}

}  // namespace

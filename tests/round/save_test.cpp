// Saving and resuming a normal game, with real files in a throwaway data folder: the file's exact
// form, a save taken in the middle of a volley while the board slides (and the playable board it
// rebuilds into), a hand-written three-row save, kinds without a template, and saves that are
// truncated or hostile (set aside; the game starts from the checkpoint list). The file tests run in
// the game's real "Start" scene; the mid-volley ones fly balls through the hand-built board.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/round_scene.h"
#include "common/start_scene.h"
#include "foundation/utility.h"
#include "platform/store/files.h"

using namespace rowfall;

namespace {

using round_test::kLaunchY;
using round_test::RoundScene;
using start_test::StartScene;

using round_test::ballCount;

std::vector<std::string> cellTexts(const GameSave& save) {
    std::vector<std::string> out;
    for (const CellData& c : save.cells) out.push_back(c.toString());
    return out;
}

/// Every live object of the board, row by row.
template <class Scene>
std::vector<rf::SceneObject*> boardObjects(const Scene& s) {
    std::vector<rf::SceneObject*> out;
    for (int r = 0; r < s.gm().rowCount(); ++r)
        for (rf::SceneObject* o : s.row(r)) out.push_back(o);
    return out;
}

template <class Scene>
bool setAside(const Scene& s) {
    const std::vector<std::string> files = s.data.list();
    return std::any_of(files.begin(), files.end(),
                       [](const std::string& f) { return f.rfind("GameSave.bad-", 0) == 0; });
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST(GameSaveFile, IsOneCompactLineWithTheMembersInOrderAndRebuildsToTheSameText) {
    // Three rows, written as the game writes them: from the bottom, columns in order.
    const std::string text = R"({"ballCount":3,"level":10,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[)"
                             R"({"entity":"Target","type":"Square","score":10,"row":2,"column":1},)"
                             R"({"entity":"Target","type":"Circular","score":20,"row":2,"column":4},)"
                             R"({"entity":"Feature","type":"FeatureGuard","score":0,"row":2,"column":5},)"
                             R"({"entity":"Target","type":"Square","score":10,"row":2,"column":6},)"
                             R"({"entity":"Target","type":"RTriangle","score":9,"row":3,"column":0},)"
                             R"({"entity":"Feature","type":"FeatureBall","score":0,"row":3,"column":3},)"
                             R"({"entity":"Target","type":"Square","score":10,"row":3,"column":7},)"
                             R"({"entity":"Target","type":"LTTriangle","score":8,"row":5,"column":2},)"
                             R"({"entity":"Feature","type":"FeatureCross","score":0,"row":5,"column":6}]})";
    StartScene s;
    ASSERT_TRUE(rf::files::writeAllText(AG::Files::GameSave, text));
    ASSERT_TRUE(Utility::SaveFile(GameCheckpoint{{4}}, AG::Files::Checkpoint));
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();

    EXPECT_EQ(gm.currentLevel, 10);
    EXPECT_EQ(gm.currentCheckPoint, 0);
    EXPECT_EQ(ballCount(gm), 3);
    EXPECT_EQ(s.ballCounterText(), "x3");
    EXPECT_EQ(gm.levelTargetCount, 6);
    EXPECT_EQ(gm.levelTotalTargetScore, 10 + 20 + 10 + 9 + 10 + 8);
    EXPECT_EQ(Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint)->checkpoints, std::vector<int>{4})
        << "a resumed game uses up no checkpoint";
    EXPECT_EQ(gm.featureGuards.size(), 1u);
    EXPECT_EQ(gm.featureCrosses.size(), 1u);

    // One colour per row; the second and fourth brick of a row take the partner colour when their
    // counter is divisible by 5: the 20 of row 2 and the 10 of row 3 (pick-ups do not count), not
    // the first or third brick of a row.
    Target& a = *gm.objectAt(2, 1)->get<Target>();
    Target& b = *gm.objectAt(2, 4)->get<Target>();
    Target& c = *gm.objectAt(2, 6)->get<Target>();
    Target& d = *gm.objectAt(3, 0)->get<Target>();
    Target& e = *gm.objectAt(3, 7)->get<Target>();
    Target& f = *gm.objectAt(5, 2)->get<Target>();
    EXPECT_EQ(b.type, AG::Features::Circular);
    EXPECT_EQ(b.score, 20);
    EXPECT_EQ(b.color, My::ColorTheme::Instance()->GetDoupleUpColor(a.color));
    EXPECT_EQ(c.color, a.color);
    EXPECT_EQ(e.color, My::ColorTheme::Instance()->GetDoupleUpColor(d.color));
    EXPECT_NE(d.color, a.color);
    EXPECT_NE(f.color, d.color);
    EXPECT_EQ(f.type, AG::Hazards::LTTriangle);
    for (rf::SceneObject* o : boardObjects(s)) {
        const Cell& cell = *o->get<Cell>();
        EXPECT_EQ(gm.objectAt(cell.row, cell.column), o);
        EXPECT_EQ(o->position(), gm.cellPosition(cell.row, cell.column));
    }
    EXPECT_EQ(gm.objectAt(3, 3)->tag(), AG::Features::FeatureBall);

    // A save from before the score and the launch point were kept: score 0, launch point in the
    // middle. Leaving again writes the very same line, with the two after the others.
    EXPECT_EQ(gm.score, 0);
    EXPECT_EQ(gm.firstBallPosition.x, 0.0f);
    gm.HomeSaveProgress();
    EXPECT_EQ(rf::files::readAllText(AG::Files::GameSave).value_or(""),
              text.substr(0, text.size() - 1) + R"(,"score":0,"launchX":0.0})");
}

TEST(GameSaveFile, AGameKilledAfterARoundResumesWithItsScoreAndItsLaunchPoint) {
    StartScene s;
    s.build();
    s.frames(1);
    s.clearBoard();
    for (int column = 0; column < 8; ++column) s.placeBrick(6, column, 50);
    s.frames(1);
    s.fire({0.45f, 1.0f});
    ASSERT_TRUE(s.runUntil([&] { return !s.gm().isCurrentRoundFinished; }, 2.0f));
    ASSERT_TRUE(s.runUntil([&] { return s.gm().isCurrentRoundFinished; }, 60.0f));
    const int score = s.gm().score;
    const float launchX = s.gm().firstBallPosition.x;
    const int level = s.gm().currentLevel;
    ASSERT_GT(score, 0);
    ASSERT_NE(launchX, 0.0f);

    s.restart();  // killed: no quit, only the save written at the end of the round
    s.frames(1);
    NormalGM& gm = s.gm();
    EXPECT_EQ(gm.currentLevel, level);
    EXPECT_EQ(gm.score, score);
    EXPECT_FLOAT_EQ(gm.firstBallPosition.x, launchX);
    EXPECT_FLOAT_EQ(gm.balls.front()->object().position().x, launchX);
    EXPECT_FLOAT_EQ(gm.firstBallPosition.y, gm.getDefaultBallPositionY());

    // A game over counts the resumed score toward the best.
    gm.GameOver();
    EXPECT_EQ(AG::Instance().pref.BestScore, score);
}

TEST(GameSaveFile, KindsWithoutATemplateAreSkippedAndTheRestIsBuilt) {
    const std::string text = R"({"ballCount":4,"level":3,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[
        {"entity":"Target","type":"Square","score":3,"row":1,"column":0},
        {"entity":"Feature","type":"FeatureLaser","score":0,"row":1,"column":2},
        {"entity":"Target","type":"Hexagon","score":3,"row":1,"column":3},
        {"entity":"Bonus","type":"Square","score":3,"row":1,"column":4},
        {"entity":"Target","type":"FeatureBall","score":3,"row":1,"column":5},
        {"entity":"Target","type":"Triangle","score":6,"row":2,"column":3},
        {"entity":"Feature","type":"FeatureMirror","score":0,"row":2,"column":7}]})";
    StartScene s;
    ASSERT_TRUE(rf::files::writeAllText(AG::Files::GameSave, text));
    rf::test::LogCapture log;
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    EXPECT_EQ(gm.currentLevel, 3);
    EXPECT_EQ(ballCount(gm), 4);
    const std::vector<rf::SceneObject*> all = boardObjects(s);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(gm.objectAt(1, 0)->get<Target>()->score, 3);
    EXPECT_EQ(gm.objectAt(2, 3)->get<Target>()->type, AG::Hazards::Triangle);
    EXPECT_EQ(gm.objectAt(2, 7)->tag(), AG::Features::FeatureMirror);
    EXPECT_EQ(gm.levelTargetCount, 2);
    EXPECT_EQ(gm.levelTotalTargetScore, 9);
    EXPECT_EQ(gm.featureMirros.size(), 1u);
    EXPECT_TRUE(log.any(rf::log::Level::Warn));
    EXPECT_EQ(gm.state, GameState::RUNNING);
}

// ---------------------------------------------------------------------------------------------
// Saving in the middle of a volley

TEST(GameSaveMidVolley, QuitWhileBallsFlyAndTheBoardSlidesSavesTheGridsBoardAndRebuildsPlayable) {
    std::string saved;
    std::vector<std::string> expectedCells;
    {
        RoundScene s;
        s.build();
        s.frames(1);
        NormalGM& gm = s.gm();
        s.clearBoard();
        s.frames(1);
        gm.currentLevel = 6;
        for (int i = 1; i < 7; ++i) gm.AddNewBall();
        gm.MoveBall({gm.cellPosition(0, 3).x, kLaunchY, 0.0f});
        // Two ball pick-ups in the volley's column, bricks and a mirror away from it.
        s.placeFeature(4, 3, AG::Features::FeatureBall);
        s.placeFeature(6, 3, AG::Features::FeatureBall);
        s.placeBrick(7, 0, 9);
        s.placeBrick(2, 6, 4, AG::Hazards::Triangle);
        s.placeFeature(5, 1, AG::Features::FeatureMirror);
        s.frames(1);

        // A round has just ended: the board starts its slide, and the player fires at once.
        gm.moveAllOneStepForward();
        s.fire({0.0f, 1.0f});
        ASSERT_TRUE(s.runUntil([&] { return gm.newBalls.size() == 2; }, 5.0f));
        ASSERT_EQ(gm.balls.size(), 7u);
        ASSERT_FALSE(gm.isCurrentRoundFinished) << "balls still in flight";
        rf::SceneObject* brick = gm.objectAt(6, 0);
        ASSERT_NE(brick, nullptr);
        ASSERT_GT(brick->position().y, gm.cellPosition(6, 0).y + 0.05f) << "still sliding";

        s.engine.quit();  // the window closed
        saved = rf::files::readAllText(AG::Files::GameSave).value_or("");
        expectedCells = {
            "entity:Target type:Triangle index:(1,6) score:4",
            "entity:Feature type:FeatureMirror index:(4,1) score:0",
            "entity:Target type:Square index:(6,0) score:9",
        };
    }
    std::optional<GameSave> record = Utility::FromJson<GameSave>(saved);
    ASSERT_TRUE(record) << saved;
    EXPECT_EQ(record->ballCount, 9) << "7 in the volley and 2 picked up during it";
    EXPECT_EQ(record->level, 6);
    EXPECT_EQ(cellTexts(*record), expectedCells);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 0);

    // The next start: every object stands in its cell, the balls are all there, and it plays.
    RoundScene s;
    ASSERT_TRUE(rf::files::writeAllText(AG::Files::GameSave, saved));
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    EXPECT_EQ(gm.currentLevel, 6);
    EXPECT_EQ(ballCount(gm), 9);
    const std::vector<rf::SceneObject*> all = boardObjects(s);
    ASSERT_EQ(all.size(), 3u);
    for (rf::SceneObject* o : all) {
        const Cell& cell = *o->get<Cell>();
        EXPECT_EQ(o->position(), gm.cellPosition(cell.row, cell.column));
    }
    s.fire({0.3f, 1.0f});
    s.frames(1);
    ASSERT_EQ(gm.activeBallCount, 9);
    ASSERT_TRUE(s.runUntil([&] { return gm.isCurrentRoundFinished; }, 60.0f));
    EXPECT_EQ(gm.currentLevel, 7);
    EXPECT_EQ(gm.state, GameState::RUNNING);
}

TEST(GameSaveMidVolley, MirrorSplitsAreNotCountedAsBalls) {
    RoundScene s;
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    s.clearBoard();
    s.frames(1);
    gm.currentLevel = 2;
    gm.AddNewBall();
    gm.MoveBall({gm.cellPosition(0, 2).x, kLaunchY, 0.0f});
    s.placeFeature(3, 2, AG::Features::FeatureMirror);
    s.frames(1);
    s.fire({0.0f, 1.0f});
    ASSERT_TRUE(s.runUntil([&] { return gm.smallBalls.size() == 2; }, 5.0f));
    gm.HomeSaveProgress();
    EXPECT_EQ(Utility::LoadFile<GameSave>(AG::Files::GameSave)->ballCount, 2);
}

// ---------------------------------------------------------------------------------------------
// Saves that cannot be trusted

TEST(GameSaveHostile, ATruncatedOrHostileSaveIsSetAsideAndTheGameStartsFromTheCheckpoints) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string cell = R"({"entity":"Target","type":"Square","score":3,"row":1,"column":1})";
    const Case cases[] = {
        {"cut off", R"({"ballCount":3,"level":4,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[)" + cell},
        {"empty", ""},
        {"not JSON", "GameSave v2\n\x01\x02\xff"},
        {"a list", "[" + cell + "]"},
        {"a count as text", R"({"ballCount":"many","level":4,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[]})"},
        {"a count beyond int",
         R"({"ballCount":99999999999,"level":4,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[]})"},
        {"cells not a list", R"({"ballCount":3,"level":4,"initialSpawnRowCount":0,"totalRowCount":0,"cells":7})"},
        {"a cell without a row",
         R"({"ballCount":3,"level":4,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[{"entity":"Target","type":"Square","score":3,"column":1}]})"},
        {"nested without end", std::string(100000, '[')},
        {"bigger than any board", R"({"ballCount":3,"pad":")" + std::string(3 << 20, 'x') + R"("})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartScene s;
        ASSERT_TRUE(rf::files::writeAllText(AG::Files::GameSave, c.text));
        ASSERT_TRUE(Utility::SaveFile(GameCheckpoint{{3, 8}}, AG::Files::Checkpoint));
        rf::test::LogCapture log;
        s.build();
        s.frames(1);
        NormalGM& gm = s.gm();
        EXPECT_EQ(gm.currentLevel, 8);
        EXPECT_EQ(gm.currentCheckPoint, 8);
        EXPECT_EQ(ballCount(gm), 8);
        EXPECT_EQ(gm.state, GameState::RUNNING);
        EXPECT_FALSE(StartScene::bricksOf(s.row(8)).empty());
        EXPECT_TRUE(log.any(rf::log::Level::Error));
        // The hostile file is set aside; the new game's own board now stands in its place.
        const std::optional<GameSave> fresh = Utility::LoadFile<GameSave>(AG::Files::GameSave);
        ASSERT_TRUE(fresh);
        EXPECT_EQ(fresh->level, 8);
        EXPECT_TRUE(setAside(s));
        EXPECT_EQ(Utility::LoadFile<GameCheckpoint>(AG::Files::Checkpoint)->checkpoints, std::vector<int>{3});
    }
}

TEST(GameSaveHostile, AHugeBallCountIsCappedToWhatTheGameCanHold) {
    StartScene s;
    ASSERT_TRUE(rf::files::writeAllText(
        AG::Files::GameSave, R"({"ballCount":2147483647,"level":5,"initialSpawnRowCount":0,"totalRowCount":0,"cells":[)"
                             R"({"entity":"Target","type":"Square","score":5,"row":4,"column":4}]})"));
    rf::test::LogCapture log;
    s.build();
    s.frames(1);
    NormalGM& gm = s.gm();
    EXPECT_EQ(ballCount(gm), GameSave::kMaxBallCount);
    EXPECT_LE(GameSave::kMaxBallCount, 5000);
    EXPECT_EQ(gm.currentLevel, 5);
    EXPECT_EQ(gm.objectAt(4, 4)->get<Target>()->score, 5);
    EXPECT_TRUE(log.any(rf::log::Level::Warn));
}

}  // namespace

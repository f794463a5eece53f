// The board grid of GM: the free-cell draw, building objects from board records (including records
// that do not fit the grid), the advance, LastRowClean and KillTarget, in the real frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "common/round_scene.h"

using namespace rowfall;

namespace {

using round_test::kDt;
using round_test::kOrigin;
using round_test::RoundScene;

/// A started game whose first row has been cleared away, so a test arranges the board itself.
class GridTest : public ::testing::Test {
  protected:
    // A fatal assertion in SetUp makes gtest skip the test body, so a test never runs on a board
    // that still holds the opening row in row 8. The second frame comes after clearBoard, so that
    // the cleared objects are dealt with before a test places or counts its own.
    void SetUp() override {
        s.build();
        s.frames(1);
        s.clearBoard();
        s.frames(1);
        ASSERT_TRUE(s.row(8).empty());
    }
    // gtest builds a new fixture for each test, so the engine, the grid and the counters start
    // fresh and the tests do not depend on their order.
    RoundScene s;
};

// ---------------------------------------------------------------------------------------------
// Free-cell draw

TEST_F(GridTest, PlanHoldsEveryCellOfTheRowAndDrawsEachColumnOnce) {
    // A cell's index is row * 8 + column. Row 9 therefore starts at 9 * 8 + 0 = 72 and ends at 9 *
    // 8 + 7 = 79.
    NormalGM& gm = s.gm();
    gm.planTargetLocater(9);
    EXPECT_EQ(gm.slotSize(), 8);
    EXPECT_EQ(gm.indexes(), (std::vector<int>{72, 73, 74, 75, 76, 77, 78, 79}));

    std::set<int> columns;
    for (int i = 0; i < 8; ++i) {
        const Slot slot = gm.getAvailableCell();
        EXPECT_EQ(slot.row, 9);
        columns.insert(slot.column);
        // A drawn cell leaves the list at once: 7 remain after the first draw and 0 after the
        // eighth.
        EXPECT_EQ(gm.slotSize(), 7 - i);
    }
    // A set drops duplicates, so eight draws can fill all eight columns only if no column came
    // twice.
    EXPECT_EQ(columns, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // A ninth draw breaks the per-row limit: refused, never an index outside the list.
    rf::test::LogCapture log;
    // The list is empty now. A caller has to expect the {-1, -1} answer and must not use it as a
    // grid position.
    const Slot none = gm.getAvailableCell();
    EXPECT_EQ(none, (Slot{-1, -1}));
    EXPECT_TRUE(log.any(rf::log::Level::Error));
}

TEST_F(GridTest, DrawOrderIsRandom) {
    NormalGM& gm = s.gm();
    std::set<std::vector<int>> orders;
    for (int round = 0; round < 12; ++round) {
        // Eight draws use up the plan, so it has to be made again before the next order can be
        // drawn.
        gm.planTargetLocater(0);
        std::vector<int> order;
        for (int i = 0; i < 8; ++i) order.push_back(gm.getAvailableCell().column);
        orders.insert(order);
    }
    // A draw that always took the same slot would give one order every time.
    EXPECT_GT(orders.size(), 6u);
}

// ---------------------------------------------------------------------------------------------
// Building from records

TEST_F(GridTest, RecordBuildsABrickInItsCellWithCounterAndRowColour) {
    NormalGM& gm = s.gm();
    CellData c;
    c.entity = AG::Entity::Target;
    c.type = AG::Hazards::Triangle;
    c.score = 9;
    c.row = 3;
    c.column = 6;
    const rf::Color rowColor = My::ColorTheme::getColor("#ff00ff");
    // The double-up colour depends on how many bricks the row already has. Starting from 0 makes
    // this the row's first brick, which keeps the plain row colour.
    gm.rowTargetCount = 0;
    gm.initiateOneCell(&c, rowColor);

    rf::SceneObject* brick = gm.objectAt(3, 6);
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->name(), "TriangleTarget");
    const rf::Vec3 p = brick->position();
    EXPECT_FLOAT_EQ(p.x, kOrigin.x + 6.0f);
    EXPECT_FLOAT_EQ(p.y, kOrigin.y + 3.0f);
    EXPECT_EQ(brick->get<Cell>()->row, 3);
    EXPECT_EQ(brick->get<Cell>()->column, 6);
    EXPECT_EQ(brick->get<Target>()->score, 9);
    EXPECT_EQ(brick->get<Target>()->color, rowColor);
    // The counters move inside initiateOneCell itself, before any frame has run: one more brick
    // for the level, its 9 points in the total, and one more brick in the current row.
    EXPECT_EQ(gm.levelTargetCount, 1);
    EXPECT_EQ(gm.levelTotalTargetScore, 9);
    EXPECT_EQ(gm.rowTargetCount, 1);

    // The first frame shows what the creator set.
    s.frames(1);
    EXPECT_EQ(brick->get<rf::SpriteRenderer>()->color, rowColor);
    EXPECT_EQ(brick->get<Target>()->text->text, "9");
}

TEST_F(GridTest, SecondAndFourthBrickOfARowWithACounterDivisibleByFiveTakeTheDoubleUpColour) {
    struct Case {
        int bricksAlreadyInRow;
        int score;
        bool doubled;
    };
    // The colour changes only when both conditions hold: 1 or 3 bricks are already in the row, and
    // the counter divides by five. So {1, 14} fails on the counter, {0, 15} and {2, 10} fail on
    // the position, and {3, 0} passes because 0 divides by five.
    const Case cases[] = {{1, 15, true}, {1, 14, false}, {0, 15, false}, {2, 10, false}, {3, 10, true}, {3, 0, true}};
    NormalGM& gm = s.gm();
    const rf::Color rowColor = My::ColorTheme::Instance()->GetMaterialColorGroup().at(2);
    const rf::Color partner = My::ColorTheme::Instance()->GetDoupleUpColor(rowColor);
    // If the two colours were equal, the comparison in the loop would pass whichever one the brick
    // took.
    ASSERT_NE(rowColor, partner);
    // Each case builds in its own column, because a cell that is already occupied keeps its first
    // object and the new record would not be built.
    int column = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "in row " << c.bricksAlreadyInRow << ", score " << c.score);
        CellData cell;
        cell.entity = AG::Entity::Target;
        cell.type = AG::Hazards::Square;
        cell.score = c.score;
        cell.row = 1;
        cell.column = column++;
        // Building a brick raises this count, so it is set again for each case; otherwise the
        // earlier cases would decide the position in the row.
        gm.rowTargetCount = c.bricksAlreadyInRow;
        gm.initiateOneCell(&cell, rowColor);
        rf::SceneObject* brick = gm.objectAt(1, cell.column);
        ASSERT_NE(brick, nullptr);
        EXPECT_EQ(brick->get<Target>()->color, c.doubled ? partner : rowColor);
    }
}

TEST_F(GridTest, RecordsThatDoNotFitTheGridAreSkippedWithALogLine) {
    struct Case {
        const char* what;
        const char* entity;
        const char* type;
        int score;
        int row;
        int column;
    };
    // Each record breaks one rule and is otherwise valid, so a missing check shows up under its
    // own case. Columns run from 0 to 7, which makes 8 the first one past the edge. Kind names are
    // case-sensitive and must belong to the entity they are listed under.
    const Case cases[] = {
        {"row below the grid", "Target", "Square", 3, -1, 2},
        {"row above the grid", "Target", "Square", 3, 20, 2},
        {"column beyond the board", "Target", "Square", 3, 2, 8},
        {"negative column", "Feature", "FeatureStar", 0, 2, -1},
        {"negative counter", "Target", "Square", -4, 2, 2},
        {"kind in the wrong case", "Target", "square", 3, 2, 2},
        {"pick-up named as a brick", "Target", "FeatureBall", 3, 2, 2},
        {"unknown entity", "Wall", "Square", 3, 2, 2},
    };
    NormalGM& gm = s.gm();
    // This is compared after the loop, so an object left behind by any of the refused records
    // shows up, even if it never reached the grid or the counters.
    const std::size_t objectsBefore = s.engine.objectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CellData cell;
        cell.entity = c.entity;
        cell.type = c.type;
        cell.score = c.score;
        cell.row = c.row;
        cell.column = c.column;
        // A new capture for each case keeps a warning from an earlier record from satisfying the
        // check for this one.
        rf::test::LogCapture log;
        gm.initiateOneCell(&cell, {});
        EXPECT_TRUE(log.any(rf::log::Level::Warn) || log.any(rf::log::Level::Error));
        EXPECT_EQ(gm.levelTargetCount, 0);
        EXPECT_EQ(gm.levelTotalTargetScore, 0);
    }
    EXPECT_EQ(s.engine.objectCount(), objectsBefore);
    // No record at all: nothing is built and nothing counted.
    gm.initiateOneCell(nullptr, {});
    EXPECT_EQ(s.engine.objectCount(), objectsBefore);
    EXPECT_EQ(gm.levelTargetCount, 0);
}

TEST_F(GridTest, ASecondRecordForAnOccupiedCellDoesNotOrphanTheFirst) {
    rf::SceneObject* first = s.placeBrick(4, 4, 3);
    ASSERT_NE(first, nullptr);
    rf::SceneObject* second = s.placeFeature(4, 4, AG::Features::FeatureStar);
    // The star's request gives back the brick that was already there. Replacing the grid entry
    // instead would leave the brick in the scene and in levelTargetCount with no cell pointing to
    // it.
    EXPECT_EQ(second, first);
    EXPECT_EQ(s.gm().levelTargetCount, 1);
}

TEST_F(GridTest, PickUpsAreRegisteredByTheirScriptsAndTheBallPickUpShowsTheSelectedBall) {
    NormalGM& gm = s.gm();
    s.placeFeature(2, 0, AG::Features::FeatureHorizontal);
    s.placeFeature(2, 1, AG::Features::FeatureCross);
    s.placeFeature(2, 2, AG::Features::FeatureGuard);
    s.placeFeature(2, 3, AG::Features::FeatureMirror);
    rf::SceneObject* ball = s.placeFeature(2, 4, AG::Features::FeatureBall);
    s.placeFeature(2, 5, AG::Features::FeatureStar);

    // Line pick-ups share one list in the order they were placed, and the horizontal and vertical
    // flags tell the kinds apart. Guards and mirrors have lists of their own.
    ASSERT_EQ(gm.featureCrosses.size(), 2u);
    EXPECT_TRUE(gm.featureCrosses[0]->horizontal);
    EXPECT_FALSE(gm.featureCrosses[0]->vertical);
    EXPECT_TRUE(gm.featureCrosses[1]->horizontal && gm.featureCrosses[1]->vertical);
    EXPECT_EQ(gm.featureGuards.size(), 1u);
    EXPECT_EQ(gm.featureMirros.size(), 1u);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->get<rf::SpriteRenderer>()->sprite, gm.selectedSprite);
    EXPECT_EQ(ball->rotation(), 0.0f);
    // Pick-ups are not bricks.
    EXPECT_EQ(gm.levelTargetCount, 0);
}

// ---------------------------------------------------------------------------------------------
// The advance

TEST_F(GridTest, AdvanceMovesReferencesAtOnceAndPicturesAfterTheSlide) {
    NormalGM& gm = s.gm();
    rf::SceneObject* brick = s.placeBrick(5, 2, 4);
    rf::SceneObject* star = s.placeFeature(7, 6, AG::Features::FeatureStar);
    const rf::Vec3 brickAt = brick->position();
    s.frames(1);

    // The grid is already in its new state when this call returns, with no frame run; only the
    // positions on screen lag behind. Code that runs during the slide must look objects up by
    // their new row.
    gm.moveAllOneStepForward();
    EXPECT_EQ(gm.objectAt(4, 2), brick);
    EXPECT_EQ(gm.objectAt(5, 2), nullptr);
    EXPECT_EQ(brick->get<Cell>()->row, 4);
    EXPECT_EQ(gm.objectAt(6, 6), star);
    EXPECT_EQ(gm.objectAt(7, 6), nullptr);

    // At 0.6 s the slide is under way but unfinished; at 1.3 s in all it is over. Rows are one
    // unit apart, so the brick from row 5 ends exactly 1.0 lower, and the star from row 7 ends at
    // the height of row 6.
    s.seconds(0.6f);
    EXPECT_GT(brick->position().y, brickAt.y - 1.0f);  // still sliding
    EXPECT_LT(brick->position().y, brickAt.y);
    s.seconds(0.7f);
    EXPECT_FLOAT_EQ(brick->position().y, brickAt.y - 1.0f);
    EXPECT_FLOAT_EQ(brick->position().x, brickAt.x);
    EXPECT_FLOAT_EQ(star->position().y, kOrigin.y + 6.0f);
}

TEST_F(GridTest, AnObjectInRowZeroKeepsItsEntryUntilTheOneAboveComesDown) {
    NormalGM& gm = s.gm();
    rf::SceneObject* alone = s.placeFeature(0, 1, AG::Features::FeatureMirror);
    rf::SceneObject* low = s.placeFeature(0, 5, AG::Features::FeatureGuard);
    rf::SceneObject* high = s.placeBrick(1, 5, 2);
    s.frames(1);

    // There is no row -1 to move into, so an object in row 0 keeps its entry and its Cell row
    // although its picture slides down. In column 5 the brick from row 1 takes over that entry,
    // and the guard lives on without a grid reference until it leaves the board.
    gm.moveAllOneStepForward();
    EXPECT_EQ(gm.objectAt(0, 1), alone);
    EXPECT_EQ(alone->get<Cell>()->row, 0);
    EXPECT_EQ(gm.objectAt(0, 5), high);  // overwrote the pick-up's entry
    EXPECT_EQ(low->get<Cell>()->row, 0);

    // One unit below row 0: the bottom wall's trigger takes pick-ups that slide off the board.
    s.seconds(1.3f);
    EXPECT_EQ(gm.objectAt(0, 1), nullptr);  // destroyed, so the cell counts as empty
    EXPECT_EQ(gm.objectAt(0, 5), high);
    EXPECT_FLOAT_EQ(high->position().y, kOrigin.y);
}

TEST_F(GridTest, ABrickSlidingOutOfRowZeroEndsTheGame) {
    NormalGM& gm = s.gm();
    s.placeBrick(0, 3, 2);
    s.frames(1);
    gm.moveAllOneStepForward();
    // The advance alone does not end the game. The loss comes during the slide, once the brick has
    // moved down out of row 0, so the state right after the call is still RUNNING.
    EXPECT_EQ(gm.state, GameState::RUNNING);
    s.seconds(1.3f);
    EXPECT_EQ(gm.state, GameState::GAMEOVER);
    // A lost game first runs in slow motion, at a quarter of normal speed, rather than stopping at
    // once.
    EXPECT_FLOAT_EQ(s.engine.time().scale(), 0.25f);
}

TEST_F(GridTest, UsedPickUpsGoAtTheAdvanceUntouchedOnesMoveDown) {
    NormalGM& gm = s.gm();
    rf::SceneObject* usedMirror = s.placeFeature(6, 0, AG::Features::FeatureMirror);
    rf::SceneObject* freshMirror = s.placeFeature(6, 1, AG::Features::FeatureMirror);
    rf::SceneObject* usedCross = s.placeFeature(6, 2, AG::Features::FeatureVertical);
    rf::SceneObject* usedGuard = s.placeFeature(6, 3, AG::Features::FeatureGuard);
    // The flags are set by hand in place of a ball's hit. The vertical line carries the same
    // FeatureCross script as the other line kinds, so one check at the advance covers them.
    usedMirror->get<FeatureMirror>()->isUsedAtLeastOnce = true;
    usedCross->get<FeatureCross>()->isUsedAtLeastOnce = true;
    usedGuard->get<FeatureGuard>()->isUsedAtLeastOnce = true;
    s.frames(1);

    gm.moveAllOneStepForward();
    // No frame has run since the advance, so the used pick-ups are removed by the call itself and
    // never take part in the slide.
    EXPECT_TRUE(usedMirror->destroyed());
    EXPECT_TRUE(usedCross->destroyed());
    EXPECT_TRUE(usedGuard->destroyed());
    EXPECT_EQ(gm.objectAt(5, 1), freshMirror);
    for (int c : {0, 2, 3}) {
        EXPECT_EQ(gm.objectAt(5, c), nullptr) << c;
        EXPECT_EQ(gm.objectAt(6, c), nullptr) << c;
    }
    // The lists keep their length; the used entries are empty.
    ASSERT_EQ(gm.featureMirros.size(), 2u);
    // Entries are emptied in place, not erased, so later pick-ups keep their index. Code that
    // walks these lists has to test an entry before using it.
    EXPECT_FALSE(gm.featureMirros[0]);
    EXPECT_TRUE(gm.featureMirros[1]);
    ASSERT_EQ(gm.featureCrosses.size(), 1u);
    EXPECT_FALSE(gm.featureCrosses[0]);

    s.seconds(1.3f);
    EXPECT_FLOAT_EQ(freshMirror->position().y, kOrigin.y + 5.0f);
}

TEST_F(GridTest, AnAdvanceDuringTheLastSlideStillEndsExactlyTwoRowsDown) {
    NormalGM& gm = s.gm();
    rf::SceneObject* brick = s.placeBrick(6, 4, 5);
    s.frames(1);
    gm.moveAllOneStepForward();
    s.seconds(0.5f);
    // The brick is between rows 6 and 5 here. The second slide must aim at the cell of row 4, not
    // one unit below the current picture: a brick that had come down 0.3 would otherwise stop at 6
    // - 0.3 - 1 = 4.7 and stay off the grid.
    gm.moveAllOneStepForward();
    EXPECT_EQ(gm.objectAt(4, 4), brick);
    s.seconds(1.3f);
    EXPECT_FLOAT_EQ(brick->position().y, kOrigin.y + 4.0f);
}

// ---------------------------------------------------------------------------------------------
// LastRowClean and KillTarget

TEST_F(GridTest, LastRowCleanOnPickUpsOnlyChangesNothing) {
    NormalGM& gm = s.gm();
    s.placeFeature(0, 0, AG::Features::FeatureStar);
    s.placeFeature(3, 4, AG::Features::FeatureGuard);
    const int score = gm.score;
    // False means that no row held a brick. Rows with only pick-ups are passed over, even row 0,
    // and nothing in them is removed or scored.
    EXPECT_FALSE(gm.LastRowClean());
    EXPECT_EQ(gm.score, score);
    EXPECT_NE(gm.objectAt(0, 0), nullptr);
    EXPECT_NE(gm.objectAt(3, 4), nullptr);
}

TEST_F(GridTest, LastRowCleanKillsEveryBrickOfTheLowestBrickRowAndScoresTheirCounters) {
    NormalGM& gm = s.gm();
    s.placeFeature(1, 0, AG::Features::FeatureMirror);  // lower, but not a brick
    rf::SceneObject* a = s.placeBrick(2, 1, 12);
    rf::SceneObject* b = s.placeBrick(2, 6, 3);
    rf::SceneObject* starInRow = s.placeFeature(2, 7, AG::Features::FeatureStar);
    rf::SceneObject* above = s.placeBrick(3, 1, 5);
    s.frames(1);
    const int score = gm.score;

    // The search goes by bricks, so row 1 with its mirror is skipped and row 2 is cleared. The
    // grid entries are empty as soon as the call returns, while the killed bricks can still be
    // read because no frame has run.
    EXPECT_TRUE(gm.LastRowClean());
    EXPECT_TRUE(a->get<Target>()->isKilled);
    EXPECT_TRUE(b->get<Target>()->isKilled);
    EXPECT_EQ(gm.objectAt(2, 1), nullptr);
    EXPECT_EQ(gm.objectAt(2, 6), nullptr);
    EXPECT_EQ(gm.objectAt(2, 7), starInRow);
    EXPECT_EQ(gm.objectAt(3, 1), above);
    EXPECT_FALSE(above->get<Target>()->isKilled);
    // A killed brick scores all that was left on its counter: 12 + 3 = 15. The level total drops
    // by the same amount, from 20 to the 5 of the brick in row 3.
    EXPECT_EQ(gm.score, score + 15);
    EXPECT_EQ(gm.levelTargetCount, 1);
    EXPECT_EQ(gm.levelTotalTargetScore, 5);
}

TEST_F(GridTest, ASecondKillOfTheSameBrickIsRefusedAndScoresNothing) {
    NormalGM& gm = s.gm();
    rf::SceneObject* brick = s.placeBrick(4, 3, 6);
    s.placeBrick(4, 5, 1);  // keeps the board from being cleared
    const int score = gm.score;
    gm.KillTarget(brick);
    EXPECT_EQ(gm.score, score + 6);
    EXPECT_EQ(gm.levelTargetCount, 1);
    rf::test::LogCapture log;
    // The same pointer is passed again before a frame runs, as can happen when two hits reach a
    // brick in one frame. Without the refusal the score would grow by another 6 and
    // levelTargetCount would fall to 0 with a brick still standing.
    gm.KillTarget(brick);
    EXPECT_TRUE(logged(log, "Already killed! Skip request!"));
    EXPECT_EQ(gm.score, score + 6);
    EXPECT_EQ(gm.levelTargetCount, 1);
    // A null object is accepted and ignored, so the count does not move.
    gm.KillTarget(nullptr);
    EXPECT_EQ(gm.levelTargetCount, 1);
}

}  // namespace

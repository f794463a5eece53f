// The run's summary on the windows that end it, in the game's real "Start" scene: the "Game Over"
// window shows the level and the score and celebrates a new best (its own sound and a glowing,
// pulsing tag); the daily challenge's failure and win show the score; the in-game header keeps the
// level.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/platform_test_support.h"
#include "common/screens_scene.h"
#include "daily/daily_challenge_gm.h"
#include "round/target.h"
#include "screens/modal_holders.h"

using namespace rowfall;

namespace {

using screens_test::Screens;

bool loggedExactly(const rf::test::LogCapture& log, const std::string& text) {
    return std::any_of(log.lines().begin(), log.lines().end(),
                       [&](const rf::test::LogCapture::Line& l) { return l.text == text; });
}

RunSummaryHolder& summaryOn(const Screens& s, const std::string& window) {
    return *s.engine.findByName(window)->get<RunSummaryHolder>();
}

TEST(RunSummary, TheGameOverWindowShowsLevelAndScoreAndCelebratesANewBest) {
    struct Case {
        int best;
        bool newBest;
    };
    for (const Case c : {Case{50, true}, Case{90, false}, Case{200, false}}) {
        SCOPED_TRACE(c.best);
        Screens s;
        (void)AG::Instance();
        AG::Instance().pref.BestScore = c.best;
        s.open(AG::Scenes::Start);
        GM& gm = *s.gm();
        gm.score = 90;
        const int level = gm.currentLevel;
        rf::test::LogCapture log;
        gm.GameOver();
        for (int i = 0; i < 900 && s.topWindow() != AG::Modals::GameOver(); ++i) s.frames(1);
        ASSERT_EQ(s.topWindow(), AG::Modals::GameOver());

        RunSummaryHolder& summary = summaryOn(s, AG::Modals::GameOver());
        EXPECT_EQ(summary.LevelText->text, std::to_string(level));
        EXPECT_EQ(summary.ScoreText->text, "90");
        EXPECT_EQ(summary.NewBest->activeInHierarchy(), c.newBest);
        EXPECT_EQ(summary.NewBestGlow->activeInHierarchy(), c.newBest);
        EXPECT_EQ(loggedExactly(log, "PlayNewBest"), c.newBest);
        EXPECT_EQ(loggedExactly(log, "PlayGameOver"), !c.newBest);
        EXPECT_EQ(AG::Instance().pref.BestScore, std::max(c.best, 90));
        // The header keeps the level.
        EXPECT_EQ(s.label("ScoreText"), std::to_string(level));
        if (c.newBest) {
            // The tag pulses on real time, though game time stands under the window.
            ASSERT_EQ(s.timeScale(), 0.0f);
            rf::SceneObject& tag = *summary.NewBest->findChild("NewBestTag");
            const rf::Vec3 before = tag.localScale();
            s.frames(10);
            EXPECT_NE(tag.localScale(), before);
        }
    }
}

TEST(RunSummary, TheDailyChallengeShowsTheScoreWhenItIsLostAndWonAndAVideoGiftShowsNone) {
    Screens s;
    GameSave level;
    level.ballCount = 1;
    level.initialSpawnRowCount = 1;
    level.totalRowCount = 1;
    CellData brick;
    brick.entity = AG::Entity::Target;
    brick.type = AG::Hazards::Square;
    brick.score = 1;
    brick.row = 6;
    level.AddCell(brick);
    AG::Day() = "10082020";
    AG::GameMode() = AG::GAME_MODE::DAILY_CHALLANGE_MODE;
    s.open(AG::Scenes::Start, level);
    s.gm()->score = 37;
    s.gm()->GameOver();
    s.gm()->ShowRestart();
    s.frames(30);
    ASSERT_EQ(s.topWindow(), AG::Modals::ChallengeFailed());
    EXPECT_EQ(summaryOn(s, AG::Modals::ChallengeFailed()).LineText->text, "Score 37");

    // Played again and won: the gift says the score; a gift for a video after it says none.
    AG::GameMode() = AG::GAME_MODE::DAILY_CHALLANGE_MODE;
    s.open(AG::Scenes::Start, level);
    s.gm()->score = 12;
    for (Target* t : s.engine.findAll<Target>()) s.gm()->KillTarget(&t->object());
    s.frames(30);
    ASSERT_EQ(s.topWindow(), AG::Modals::GetGift());
    RunSummaryHolder& gift = summaryOn(s, AG::Modals::GetGift());
    EXPECT_TRUE(gift.LineText->object().activeInHierarchy());
    EXPECT_EQ(gift.LineText->text, "Score 13");  // the last brick's point counts
    s.gameAction()->OpenGetGiftPopupWindow();
    EXPECT_FALSE(gift.LineText->object().activeSelf());
}

}  // namespace

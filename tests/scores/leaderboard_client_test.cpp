// The game's side of the leaderboard against a real rowfall-scores server on 127.0.0.1 (checks
// stand in for the playback here): the identity it keeps, what it sends and reads, and what it does
// when the server refuses or cannot be reached.
#include "daily/leaderboard_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "common/platform_test_support.h"
#include "scores/score_server.h"
#include "scores/score_store.h"
#include "scores_test_support.h"

namespace {

using namespace rowfall;

rf::net::HttpResult await(const std::shared_ptr<rf::net::HttpRequest>& request) {
    while (!request->done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return request->result();
}

class LeaderboardClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(db.folder() / "levels");
        std::ofstream(db.folder() / "levels" / "01122026") << "level";
        store = scores::openScoreStore(db.url());
        scores::ScoreServerOptions options;
        options.port = 0;
        options.levels = db.folder() / "levels";
        server = std::make_unique<scores::ScoreServer>(
            *store,
            [](const scores::VerifyJob& job) {
                scores::Verified v;
                v.ok = job.replay != "refused";
                v.reason = "the replay ends before the game does (cut)";
                v.reached = {true, 11, 42000, 0, 9, 321};
                return v;
            },
            options, [](const std::string&) {});
        const auto port = server->start();
        ASSERT_TRUE(port);
        ::setenv("ROWFALL_SCORES_BASE_URL", ("http://127.0.0.1:" + std::to_string(*port) + "/").c_str(), 1);
    }
    void TearDown() override {
        if (server) server->stop();
        ::unsetenv("ROWFALL_SCORES_BASE_URL");
    }

    rf::test::TempDataFolder data;
    rowfall::test::ScoreDatabase db{"sqlite"};
    std::unique_ptr<scores::ScoreStore> store;
    std::unique_ptr<scores::ScoreServer> server;
};

TEST_F(LeaderboardClientTest, AFirstSubmissionMakesAnIdentityThatLaterOnesReuse) {
    EXPECT_FALSE(leaderboard::loadIdentity());
    EXPECT_FALSE(leaderboard::makeIdentity("\x1b[31mred"));  // a name no table shows
    const auto me = leaderboard::makeIdentity("  Ada ");
    ASSERT_TRUE(me);
    EXPECT_EQ(me->name, "Ada");
    const auto again = leaderboard::loadIdentity();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->player, me->player);
    EXPECT_EQ(again->secret, me->secret);
    EXPECT_NE(leaderboard::makeIdentity("Bob")->player, me->player);

    std::ofstream(data.root() / "ScoreIdentity") << R"({"player":"../../etc","secret":"x","name":"Eve"})";
    EXPECT_FALSE(leaderboard::loadIdentity());  // set aside, never sent
}

TEST_F(LeaderboardClientTest, SubmitsReadsTheTableAndSaysWhyWhenRefused) {
    const auto me = leaderboard::makeIdentity("Ada");
    ASSERT_TRUE(me);
    const scores::Claim honest{true, 11, 0, 321, 42000};
    const auto answer = leaderboard::readSubmitAnswer(await(leaderboard::submit(*me, "01122026", "replay", honest)));
    EXPECT_TRUE(answer.accepted) << answer.reason;
    EXPECT_EQ(answer.rank, 1);
    EXPECT_EQ(answer.count, 1);

    const auto table = leaderboard::readTable(await(leaderboard::fetchTable("01122026", me->player)), me->player);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->count, 1);
    ASSERT_EQ(table->top.size(), 1u);
    EXPECT_EQ(table->top[0].name, "Ada");
    EXPECT_EQ(table->top[0].shots, 11);
    ASSERT_TRUE(table->mine);
    EXPECT_EQ(table->mine->rank, 1);
    EXPECT_TRUE(await(rf::net::HttpRequest::get(leaderboard::replayUrl(table->top[0].entry))).ok);

    scores::Claim inflated = honest;
    inflated.score = 9999;
    const auto cheat = leaderboard::readSubmitAnswer(await(leaderboard::submit(*me, "01122026", "replay", inflated)));
    EXPECT_FALSE(cheat.accepted);
    EXPECT_FALSE(cheat.tryAgain);
    EXPECT_NE(cheat.reason.find("the claim differs"), std::string::npos) << cheat.reason;
    const auto cut = leaderboard::readSubmitAnswer(await(leaderboard::submit(*me, "01122026", "refused", honest)));
    EXPECT_FALSE(cut.accepted);
    EXPECT_NE(cut.reason.find("ends before the game does"), std::string::npos) << cut.reason;

    server->stop();  // offline
    const auto offline = leaderboard::readSubmitAnswer(await(leaderboard::submit(*me, "01122026", "replay", honest)));
    EXPECT_FALSE(offline.accepted);
    EXPECT_TRUE(offline.tryAgain);
    EXPECT_FALSE(leaderboard::readTable(await(leaderboard::fetchTable("01122026", me->player)), me->player));
}

TEST_F(LeaderboardClientTest, PendingResultsSurviveARestartAndHostileEntriesAreDropped) {
    EXPECT_TRUE(leaderboard::loadPending().empty());
    std::vector<PendingResult> pending = {{"01122026", "daily-01122026.rowfall-replay", {true, 5, 0, 50, 1000}}};
    ASSERT_TRUE(leaderboard::savePending(pending));
    auto back = leaderboard::loadPending();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].replayFile, "daily-01122026.rowfall-replay");
    EXPECT_EQ(back[0].claim.millis, 1000);

    std::ofstream(data.root() / "PendingResults")
        << R"({"results":[{"day":"01122026","replay":"../GameSave","won":true,"shots":1,"remainingRows":0,"score":1},)"
        << R"({"day":"1/12/2026","replay":"a","won":true,"shots":1,"remainingRows":0,"score":1},)"
        << R"({"day":"02122026","replay":"b","won":false,"shots":3,"remainingRows":2,"score":7}]})";
    back = leaderboard::loadPending();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].day, "02122026");
    ASSERT_TRUE(leaderboard::savePending({}));
    EXPECT_FALSE(std::filesystem::exists(data.root() / "PendingResults"));
}

}  // namespace

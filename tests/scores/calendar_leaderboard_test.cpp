// The leaderboard on the calendar, through the real program headless against a real score server
// on 127.0.0.1 (its checks stand in for the playback): the line, sending a waiting result with a
// first name, what is sent, and the calendar offline.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/http_test_server.h"
#include "common/program_runner.h"
#include "scores/score_server.h"
#include "scores/score_store.h"
#include "scores_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace rowfall;

class CalendarLeaderboard : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(db.folder() / "levels");
        std::ofstream(db.folder() / "levels" / "01122026") << "level";
        store = scores::openScoreStore(db.url());
        scores::ScoreServerOptions options;
        options.port = 0;
        options.levels = db.folder() / "levels";
        server = std::make_unique<scores::ScoreServer>(
            *store,
            [this](const scores::VerifyJob& job) {
                sent = job.replay;
                scores::Verified v;
                v.ok = true;
                v.reached = {true, 3, 0, 0, 4, 10};
                return v;
            },
            options, [](const std::string&) {});
        const auto p = server->start();
        ASSERT_TRUE(p);
        port = *p;
        // A daily game of 1 December was played and not sent.
        fs::create_directories(data / "replays");
        std::ofstream(data / "replays" / "20261201-101500-daily.rowfall-replay") << "the replay";
        std::ofstream(data / "PendingResults") << R"({"results":[{"day":"01122026",)"
                                               << R"("replay":"20261201-101500-daily.rowfall-replay",)"
                                               << R"("won":true,"shots":3,"remainingRows":0,"score":10}]})";
    }

    void TearDown() override {
        if (server) server->stop();
    }

    rowfall::test::ProgramRun play(const std::string& script, int serverPort) {
        rowfall::test::ProgramOptions o;
        o.dataDir = data;
        o.extra = "--today 01122026";
        o.environment = "ROWFALL_SCORES_BASE_URL=http://127.0.0.1:" + std::to_string(serverPort);
        return rowfall::test::runProgram(folder / "s.txt", script, o);
    }

    rowfall::test::TestFolder folder{"rowfall_calendar_board"};
    fs::path data = folder / "data";
    rowfall::test::ScoreDatabase db{"sqlite"};
    std::unique_ptr<scores::ScoreStore> store;
    std::unique_ptr<scores::ScoreServer> server;
    int port = 0;
    std::string sent;
};

TEST_F(CalendarLeaderboard, AWaitingResultIsSentOnlyWhenThePlayerChoosesWithTheNameTheyType) {
    const auto run = play(
        "wait 150\nclick DailyButton\nuntil 10 leaderboard.state == ready\n"
        "expect objects.LeaderboardText.text == Leaderboard: no results yet\n"
        "expect leaderboard.pending == true\n"
        "expect objects.SendResultButton.active == true\n"
        "wait 30\n"
        "expect leaderboard.sending == false\n"  // nothing goes before the press
        "click SendResultButton\nwait 30\n"
        "expect leaderboard.askingName == true\n"
        "key A\nkey D\nkey A\nkey Space\nkey L\nkey Backspace\nwait 2\n"
        "expect objects.LeaderboardNameText.text == ADA _\n"
        "click LeaderboardSend\n"
        "until 20 leaderboard.rank == 1\n"
        "expect objects.LeaderboardText.text == Leaderboard: 1 player, you are 1st\n"
        "expect objects.LeaderRow0.text == 1. ADA   won in 3 volleys\n"
        "expect objects.LeaderboardStatus.text == Sent: 1st of 1\n"
        "expect leaderboard.pending == false\n"
        "quit\n",
        port);
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    EXPECT_EQ(sent, "the replay");
    EXPECT_EQ(store->top("01122026", 10).at(0).entry.name, "ADA");
    EXPECT_FALSE(fs::exists(data / "PendingResults"));
    const auto identity = nlohmann::json::parse(rowfall::test::readText(data / "ScoreIdentity"));
    EXPECT_EQ(identity["name"], "ADA");
    EXPECT_EQ(identity["player"].get<std::string>().size(), 32u);
}

TEST_F(CalendarLeaderboard, OfflineTheCalendarSaysSoInOneLineAndKeepsTheResult) {
    const auto run = play(
        "wait 150\nclick DailyButton\nuntil 10 leaderboard.state == offline\n"
        "expect objects.LeaderboardText.text == Leaderboard offline\n"
        "expect objects.PlayButton.interactable == true\n"
        "click SendResultButton\nwait 20\nkey B\nkey O\nclick LeaderboardSend\n"
        "until 20 leaderboard.sending == false\n"
        "expect leaderboard.pending == true\n"
        "quit\n",
        rf::test::closedPort());
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    EXPECT_TRUE(fs::exists(data / "PendingResults"));  // offered again next time
}

}  // namespace

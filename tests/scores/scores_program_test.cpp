// rowfall-scores as it runs: the real program on 127.0.0.1 with SQLite, checking real replays of a
// daily game that the real game recorded. What is stored is what the playback reached; every claim
// that differs, another day's or another version's replay, a wrong secret and a replay beyond the
// budget are refused.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "app/replay_file.h"
#include "common/http_test_server.h"
#include "common/program_runner.h"
#include "daily/result_request.h"
#include "scores/identity.h"

namespace {

namespace fs = std::filesystem;
using namespace rowfall;
using namespace std::chrono_literals;

/// `rowfall-scores serve` in the background, stopped (SIGTERM) with the object.
class ScoresProgram {
  public:
    // Starts the server through a shell and polls its log until the line that names the port
    // appears. If that line does not come in time, port() stays 0 and nothing is thrown, so a test
    // has to check the port before it posts anything.
    ScoresProgram(const fs::path& folder, const fs::path& levels, const std::string& extra = "")
        : log_(folder / "log") {
        // Port 0 lets the system choose a free port, which is why the real one has to be read back
        // from the log. The two paths are quoted, but `extra` is not, so one string such as
        // "--max-frames 60" reaches the program as two arguments. The server's own output goes to
        // the log, so the process id from `echo $!` is what is left to parse.
        const std::string cmd = std::string(ROWFALL_SCORES_BINARY) +
                                " serve --db 'sqlite:" + (folder / "scores.db").string() + "' --levels '" +
                                levels.string() + "' --port 0 " + extra + " > '" + log_.string() + "' 2>&1 & echo $!";
        pid_ = std::stoi(rowfall::test::runShell(cmd).output);
        const std::regex serving(R"(serving http://127\.0\.0\.1:(\d+)/)");
        // Up to 500 looks with 10 ms between them, so about five seconds at most. The log is read
        // afresh each time because the server is still writing it.
        for (int i = 0; i < 500 && port_ == 0; ++i) {
            std::smatch m;
            const std::string text = rowfall::test::readText(log_);
            if (std::regex_search(text, m, serving)) port_ = std::stoi(m[1]);
            std::this_thread::sleep_for(10ms);
        }
    }
    ~ScoresProgram() {
        ::kill(pid_, SIGTERM);
        // Signal 0 delivers nothing and only asks whether the process still exists. The wait,
        // about three seconds at most, lets the server finish with its database before the test's
        // folder object, declared ahead of the server, is destroyed in turn.
        for (int i = 0; i < 300 && ::kill(pid_, 0) == 0; ++i) std::this_thread::sleep_for(10ms);
    }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string log() const { return rowfall::test::readText(log_); }

  private:
    fs::path log_;
    int pid_ = 0;
    // Zero means that the serving line has not been seen: it keeps the constructor's loop going
    // and is what the tests check for.
    int port_ = 0;
};

class ScoresProgramTest : public ::testing::Test {
  protected:
    // Plays the game once for the whole suite, as a full daily game is slow to produce. It leaves
    // two things for the tests: the generated levels in `folder_`, which each server is started
    // on, and the recorded replay in `replay_`.
    static void SetUpTestSuite() {
        folder_ = new rowfall::test::TestFolder("rowfall_scores_program");
        const fs::path levels = *folder_ / "levels";
        ASSERT_EQ(rowfall::test::runShell(std::string(ROWFALL_LEVELS_BINARY) + " generate --year 2026 --out '" +
                                          levels.string() + "'")
                      .status,
                  0);
        // A daily game of 1 December, played to its loss: the level is in the data folder as the
        // game keeps a downloaded day, so no level host is needed.
        const fs::path data = *folder_ / "data";
        fs::create_directories(data);
        // The file name is the day as day, month and year, and has to match the `--today` value
        // that playDaily passes.
        fs::copy_file(levels / "01122026", data / "01122026");
        // SUBMIT with the server out of reach: the result is kept and offered again on the calendar.
        const auto run =
            playDaily(data, *folder_ / "daily.txt",
                      "click SubmitResult\nwait 5\nkey B\nkey O\nclick LeaderboardSend\n"
                      "until 60 leaderboard.sending == false\n"
                      "expect leaderboard.pending == true\n"
                      "click LeaderboardClose\nwait 30\nclick ChallengeFailedQuit\n"
                      "until 30 scene == DailyChallenge\nwait 10\n"
                      "expect objects.SendResultButton.active == true\nquit\n",
                      "ROWFALL_SCORES_BASE_URL=http://127.0.0.1:" + std::to_string(rf::test::closedPort()));
        // Only the last 3000 characters of the output are printed on failure: with 5000 characters
        // the text starts at 2000, and a shorter output is shown whole.
        ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
        // Takes the file with "daily" in its name that does not begin with "best"; `rfind("best",
        // 0)` can match only at position 0, so it works as a starts-with test.
        for (const auto& e : fs::directory_iterator(data / "replays"))
            if (e.path().filename().string().find("daily") != std::string::npos &&
                e.path().filename().string().rfind("best", 0) != 0)
                replay_ = new std::string(rowfall::test::readText(e.path()));
        ASSERT_NE(replay_, nullptr) << "the game kept no replay of its daily game";
        // The finished game waits on the calendar to be sent, with what it reached.
        const auto pending = nlohmann::json::parse(rowfall::test::readText(data / "PendingResults"));
        ASSERT_EQ(pending["results"].size(), 1u);
        EXPECT_EQ(pending["results"][0]["day"], "01122026");
        EXPECT_EQ(pending["results"][0]["won"], false);
    }
    /// The daily game of 1 December lost on purpose (straight up, collected at once) up to the
    /// "Challenge Failed" window, then `after`.
    static rowfall::test::ProgramRun playDaily(const fs::path& data, const fs::path& scriptFile,
                                               const std::string& after, const std::string& environment = "") {
        // The script runs from the menu to the loss window and ends in the caller's `after`, so
        // both callers play the same game and differ only in what they do once it is lost.
        std::string script =
            "wait 150\nclick DailyButton\nwait 30\nclick PlayButton\nuntil 20 scene == Start\nwait 30\n";
        // Each round drags straight up (x stays 270, y goes from 650 to 400), then presses C to
        // collect and waits for the board to settle. Fourteen rounds are more than the 7 volleys
        // the submit test expects this game to last.
        for (int i = 0; i < 14; ++i) script += "drag 270 650 270 400 10\nwait 20\nkey C\nwait 240\n";
        // Waits for the window's quit button as well as the game state, because `after` begins by
        // using the buttons of that window.
        script += "until 60 game.state == 1\nuntil 60 objects.ChallengeFailedQuit.active == true\n" + after;
        rowfall::test::ProgramOptions o;
        o.dataDir = data;
        o.extra = "--today 01122026";
        o.environment = environment;
        return rowfall::test::runProgram(scriptFile, script, o);
    }
    // The pointers go back to null so that a repeated run in the same process starts clean, and
    // the null check on `replay_` in the set-up keeps its meaning.
    static void TearDownTestSuite() {
        delete replay_;
        delete folder_;
        replay_ = nullptr;
        folder_ = nullptr;
    }

    // Builds the claim from the replay's own header, so it agrees with the recording by
    // construction. A replay that does not decode makes `std::get` throw, which fails the test.
    static scores::Claim honest() {
        const auto read = decodeReplay(*replay_);
        const ReplayInfo& info = std::get<Replay>(read).info;
        return {info.result == "won", info.shots, info.remainingRows, info.score, std::nullopt};
    }
    // Sends one result the way the game does. The defaults give every call the same player and
    // secret, so a test that changes one argument changes just that one thing. The result is empty
    // when no answer came, so callers check it before reading the status.
    httplib::Result post(int port, const std::string& day, const std::string& replay, const scores::Claim& claim,
                         const std::string& player = std::string(32, 'a'),
                         const std::string& secret = std::string(64, 'b')) {
        httplib::Client client("127.0.0.1", port);
        // The answer comes only after the server has played the replay, so the client is given two
        // minutes.
        client.set_read_timeout(120, 0);
        std::string body;
        // Fills `body` and returns the matching content type, so it has to run before the Post
        // that uses both.
        const std::string type = scores::encodeResultRequest({replay, player, secret, "Ada", claim}, body);
        return client.Post(("/dailychallenge/" + day + "/results").c_str(), body, type.c_str());
    }

    static inline rowfall::test::TestFolder* folder_ = nullptr;
    static inline std::string* replay_ = nullptr;
};

// One honest post goes in first, then every altered one goes to the same server under the same
// player. The board is read last, so a count of 1 with the true score shows that no refused post
// added or replaced anything.
TEST_F(ScoresProgramTest, AnHonestReplayIsStoredWithWhatItsPlaybackReachedAndEveryOtherClaimIsRefused) {
    rowfall::test::TestFolder here("rowfall_scores_run");
    ScoresProgram server(here.path(), *folder_ / "levels");
    ASSERT_GT(server.port(), 0) << server.log();
    const scores::Claim truth = honest();
    EXPECT_FALSE(truth.won);  // the script loses on purpose
    EXPECT_GT(truth.shots, 0);

    auto res = post(server.port(), "01122026", *replay_, truth);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body << server.log();
    const auto answer = nlohmann::json::parse(res->body);
    // The database is new, so the only entry has to be first.
    EXPECT_EQ(answer["rank"], 1);
    EXPECT_EQ(answer["shots"], truth.shots);
    EXPECT_EQ(answer["remainingRows"], truth.remainingRows);

    struct Case {
        const char* what;
        std::string day;
        std::string replay;
        scores::Claim claim;
        std::string secret;
        int status;
        const char* says;
    };
    scores::Claim higher = truth, aWin = truth, fewerRows = truth;
    // One point is the smallest possible lie, so the comparison has to be exact.
    higher.score += 1;
    aWin.won = true;
    // A win with rows left would contradict itself; with none left, the claim is plausible and
    // only the playback can disprove it.
    aWin.remainingRows = 0;
    // Never goes below zero; with the 23 rows this script leaves, the claim says 22.
    fewerRows.remainingRows = std::max(0, truth.remainingRows - 1);
    // The same game as recorded by another version (the version in its header changed, nothing else).
    const std::string ours = std::get<Replay>(decodeReplay(*replay_)).info.version;
    std::string otherVersion = *replay_;
    const std::size_t at = otherVersion.find("\"version\":\"" + ours + "\"");
    ASSERT_NE(at, std::string::npos);
    // The 11 skips `"version":"`, which is seven letters, three quotes and a colon, and lands on
    // the version itself. The replacement has the same length, so "1.2" would become "999" and
    // nothing after it moves.
    otherVersion.replace(at + 11, ours.size(), std::string(ours.size(), '9'));
    std::string cut = replay_->substr(0, replay_->size() / 2);
    // The statuses separate two kinds of refusal: 422 for a replay or claim that does not hold up,
    // 403 for a sender whose secret is not the one the first post used.
    const Case cases[] = {
        {"a higher score", "01122026", *replay_, higher, std::string(64, 'b'), 422, "differs"},
        {"a loss claimed as a win", "01122026", *replay_, aWin, std::string(64, 'b'), 422, "differs"},
        {"fewer rows left", "01122026", *replay_, fewerRows, std::string(64, 'b'), 422, "differs"},
        {"another day's level", "02122026", *replay_, truth, std::string(64, 'b'), 422, "02122026"},
        {"another version", "01122026", otherVersion, truth, std::string(64, 'b'), 422, "refused"},
        {"a cut file", "01122026", cut, truth, std::string(64, 'b'), 422, "refused"},
        {"a wrong secret", "01122026", *replay_, truth, std::string(64, 'c'), 403, "secret"},
    };
    for (const auto& c : cases) {
        const auto r = post(server.port(), c.day, c.replay, c.claim, std::string(32, 'a'), c.secret);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
        EXPECT_NE(r->body.find(c.says), std::string::npos) << c.what << ": " << r->body;
    }
    httplib::Client client("127.0.0.1", server.port());
    const auto board = client.Get("/dailychallenge/01122026/leaderboard");
    ASSERT_TRUE(board);
    const auto table = nlohmann::json::parse(board->body);
    EXPECT_EQ(table["count"], 1);
    EXPECT_EQ(table["top"][0]["score"], truth.score);
    const auto stored = client.Get(("/replays/" + std::to_string(table["top"][0]["entry"].get<int>())).c_str());
    ASSERT_TRUE(stored);
    // The replay comes back byte for byte as it was sent, not encoded anew.
    EXPECT_EQ(stored->body, *replay_);
    EXPECT_NE(server.log().find("the claim differs from the playback"), std::string::npos);

    // Anyone can watch how an entry was played: the game fetches and plays it.
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/replays/" +
                            std::to_string(table["top"][0]["entry"].get<int>());
    const auto watched = rowfall::test::runShell(std::string(ROWFALL_BINARY) + " --replay " + url + " --headless");
    EXPECT_EQ(watched.status, 0) << watched.output;
    EXPECT_NE(watched.output.find("daily"), std::string::npos) << watched.output;
    // The board holds a single entry and 999 is not its number, so the game has to report the
    // server's 404 and exit with 1.
    const auto missing = rowfall::test::runShell(std::string(ROWFALL_BINARY) + " --replay http://127.0.0.1:" +
                                                 std::to_string(server.port()) + "/replays/999 --headless");
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find("404"), std::string::npos) << missing.output;
}

// The player's way: SUBMIT in the result window the moment the game is lost (the replay is whole
// then), a first name, the server's own playback gives the rank; then the calendar shows the day's
// table and WATCH plays the entry fetched back from the server.
TEST_F(ScoresProgramTest, SubmitInTheResultWindowSendsTheGameJustPlayedAndWatchPlaysItFromTheTable) {
    rowfall::test::TestFolder here("rowfall_scores_submit");
    ScoresProgram server(here.path(), *folder_ / "levels");
    ASSERT_GT(server.port(), 0) << server.log();
    // A data folder of its own, so the result left pending by the suite's set-up cannot appear in
    // this game.
    const fs::path data = here / "data";
    fs::create_directories(data);
    fs::copy_file(*folder_ / "levels" / "01122026", data / "01122026");
    const auto run = playDaily(data, here / "submit.txt",
                               "expect objects.SubmitResult.active == true\n"
                               "expect leaderboard.state == idle\n"  // nothing asked of the server before the press
                               "click SubmitResult\nwait 5\n"
                               "expect leaderboard.askingName == true\n"
                               "key G\nkey R\nkey A\nkey C\nkey E\nwait 2\n"
                               "click LeaderboardSend\n"
                               "until 60 leaderboard.answer == Sent: 1st of 1\n"
                               "until 20 leaderboard.rank == 1\n"
                               "expect objects.LeaderRow0.text == 1. GRACE   " +
                                   std::string("23 rows left, 7 volleys") +
                                   "\n"
                                   "click LeaderboardClose\nwait 30\n"
                                   "click SubmitResult\nwait 5\n"  // again: what it came to, nothing sent twice
                                   "expect leaderboard.sending == false\n"
                                   "expect objects.LeaderboardStatus.text == Sent: 1st of 1\n"
                                   "click LeaderboardClose\nwait 30\n"
                                   "click ChallengeFailedQuit\nuntil 30 scene == DailyChallenge\n"
                                   "until 20 leaderboard.rank == 1\n"
                                   "expect objects.LeaderboardText.text == Leaderboard: 1 player, you are 1st\n"
                                   "expect leaderboard.pending == false\n"
                                   "click LeaderboardButton\nwait 30\n"
                                   "click Watch0\nuntil 30 playback.played > 0\n"
                                   "expect game.daily.day == 01122026\n"
                                   "click Playback8x\nuntil 200 playback.ended == true\n"
                                   "expect game.stateName == GAMEOVER\n"
                                   "quit\n",
                               "ROWFALL_SCORES_BASE_URL=http://127.0.0.1:" + std::to_string(server.port()));
    // The expectations written in the script are judged here through the game's exit status; the
    // server's log is added because either side may be the cause.
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0)
                             << server.log();
    httplib::Client client("127.0.0.1", server.port());
    const auto board = client.Get("/dailychallenge/01122026/leaderboard");
    ASSERT_TRUE(board);
    const auto table = nlohmann::json::parse(board->body);
    // SUBMIT was clicked twice in the script, yet one entry is stored. This is an assertion
    // because the next line reads the first row.
    ASSERT_EQ(table["count"], 1);
    EXPECT_EQ(table["top"][0]["name"], "GRACE");
    EXPECT_FALSE(fs::exists(data / "PendingResults")) << "a sent result is not offered again";
}

TEST_F(ScoresProgramTest, AReplayPastTheBudgetIsRefusedWithoutHoldingUpOthers) {
    rowfall::test::TestFolder here("rowfall_scores_budget");
    // The budget is the only thing changed: the same replay and claim are accepted by the server
    // in the first test.
    ScoresProgram server(here.path(), *folder_ / "levels", "--max-frames 60");
    ASSERT_GT(server.port(), 0) << server.log();
    // Posts from a second thread so that the leaderboard can be asked for while the replay is
    // being dealt with.
    std::thread slow([&] {
        const auto r = post(server.port(), "01122026", *replay_, honest());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 422) << r->body;
        EXPECT_NE(r->body.find("budget"), std::string::npos) << r->body;
    });
    httplib::Client client("127.0.0.1", server.port());
    const auto board = client.Get("/dailychallenge/01122026/leaderboard");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200);
    // The thread uses `server` by reference, so it has to end before the server is destroyed.
    slow.join();
}

}  // namespace

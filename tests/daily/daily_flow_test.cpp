// The daily challenge from the calendar's play button to the game and back, against a real HTTP
// server on 127.0.0.1: download, cache, history, error messages, hostile levels; then the daily
// game itself: its rows, its win and its loss.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "common/http_test_server.h"
#include "common/screens_scene.h"
#include "daily/daily_challenge_downloader.h"
#include "daily/daily_challenge_generator.h"
#include "daily/daily_challenge_gm.h"
#include "daily/daily_challenge_observer.h"
#include "daily/daily_launcher.h"
#include "daily/daily_level.h"
#include "foundation/utility.h"
#include "round/target.h"
#include "screens/modal_holders.h"

using namespace rowfall;

namespace {

using screens_test::Screens;
using Status = AG::DAILY_CHALLENGE_STATUS;

constexpr const char* kDay = "10082020";
constexpr const char* kNetworkMessage = "Sorry!\nCheck your internet connection.\nPlease try again later!";

/// A level with one brick of counter 1 per row, in rows 6, 7, ...; `rows` rows, `initial` at the start.
GameSave smallLevel(int rows, int initial) {
    GameSave level;
    level.ballCount = 1;
    level.initialSpawnRowCount = initial;
    level.totalRowCount = rows;
    for (int r = 0; r < rows; ++r) {
        CellData brick;
        brick.entity = AG::Entity::Target;
        brick.type = AG::Hazards::Square;
        brick.score = 1;
        brick.row = 6 + r;
        brick.column = r % 10;
        level.AddCell(brick);
    }
    return level;
}

/// A level server whose answer for each path the test chooses; counts the requests.
class LevelHost {
  public:
    using Answer = std::function<void(httplib::Response&)>;
    // The route is registered before the server starts. It takes exactly eight digits as the day,
    // and a day without an answer gets a 404.
    LevelHost() {
        server.server().Get(R"(/dailychallenge/([0-9]{8}))",
                            [this](const httplib::Request& req, httplib::Response& res) {
                                Answer answer;
                                {
                                    // The lock covers only the lookup. The answer is copied out
                                    // and run after the lock is released, so an answer that sleeps
                                    // does not hold up a test that sets another one.
                                    std::lock_guard lock(mutex_);
                                    const auto it = answers_.find(req.matches[1].str());
                                    if (it != answers_.end()) answer = it->second;
                                }
                                if (answer) {
                                    answer(res);
                                } else {
                                    res.status = 404;
                                }
                            });
        server.start();
    }
    // Setting an answer again replaces the old one, even while the server is running. The lock is
    // needed because requests are handled on the server's side at the same time.
    void answer(const std::string& day, Answer a) {
        std::lock_guard lock(mutex_);
        answers_[day] = std::move(a);
    }
    void serve(const std::string& day, const std::string& text) {
        // The text is captured by value, since the answer runs long after this call has returned.
        answer(day, [text](httplib::Response& res) { res.set_content(text, "application/json"); });
    }
    [[nodiscard]] std::string base() const { return server.url("/dailychallenge"); }
    rf::test::HttpTestServer server;

  private:
    std::mutex mutex_;
    std::map<std::string, Answer> answers_;
};

/// The calendar on a fixed today, its downloader aimed at `base`.
struct DailyScreen {
    // The scene is opened in the body, when ROWFALL_TODAY is already set, so the calendar starts
    // on kDay and not on the real date.
    explicit DailyScreen(const std::string& base) : today("ROWFALL_TODAY", std::string(kDay)) { open(base); }
    // Can be called again to return to the calendar. The base URL is set after every opening,
    // because it belongs to the downloader found in the scene that was just opened.
    void open(const std::string& base) {
        s.open(AG::Scenes::DailyChallenge);
        downloader()->ROOT_URL = base;
    }
    DailyChallengeDownloader* downloader() { return s.engine.findFirst<DailyChallengeDownloader>(); }
    /// Presses play and runs frames until the fetch is over (a real request takes real time).
    void play() {
        s.click("PlayButton");
        // At most 2,000 turns of 2 ms, so a fetch that hangs ends the loop after some four
        // seconds. The downloader is looked up again on each turn, since a frame may have changed
        // the scene and left none.
        for (int i = 0; i < 2000; ++i) {
            DailyChallengeDownloader* d = downloader();
            if (!d || !d->fetching()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            s.frames(1);
        }
        s.settle();
    }
    // Gives an empty string if the window is closed or has no text, so "" in a test means that no
    // message is on the screen.
    std::string message() {
        rf::SceneObject* w = s.engine.findByName(AG::Modals::MessageModal());
        MessageModalHolder* h = w ? w->get<MessageModalHolder>() : nullptr;
        return s.isOpen(AG::Modals::MessageModal()) && h && h->MessageText ? h->MessageText->text : std::string();
    }
    Screens s;
    rf::test::ScopedEnv today;
};

// Reads the history through a new observer each time, so the tests see what has been written to
// disk.
Status statusOf(const std::string& day) { return DailyChallengeObserver().GetDailyChallengeStatus(day); }

// Each test's scenes play in a run of their own: no day or level is left from another test.
class DailyFlow : public ::testing::Test {};

TEST_F(DailyFlow, FirstPlayDownloadsAndCachesThenTheCacheServesWithoutARequest) {
    LevelHost host;
    const std::string text = Utility::ToJson(smallLevel(4, 2));
    host.serve(kDay, text);
    DailyScreen d(host.base());
    d.play();
    EXPECT_EQ(d.s.scene(), AG::Scenes::Start);
    EXPECT_EQ(AG::GameMode(), AG::GAME_MODE::DAILY_CHALLANGE_MODE);
    EXPECT_EQ(AG::Day(), kDay);
    EXPECT_NE(dynamic_cast<DailyChallengeGM*>(d.s.gm()), nullptr);
    // Compared with the text as it was served: the cache must hold those bytes and not the level
    // written out anew.
    EXPECT_EQ(rf::files::readAllText(kDay), text);  // cached as received, under the day key
    EXPECT_EQ(statusOf(kDay), Status::CHALLANGE_NOTACCEPTED_YET);
    EXPECT_EQ(host.server.requests(), 1);

    // A failed attempt, then the same day again: read from the cache, the status kept.
    DailyChallengeObserver().UpdateDailyChallengeStatus(kDay, Status::CHALLANGE_FAILED);
    // The server's answer for the day is now useless. If the cache were passed over, the level
    // could not be read and the request count would rise to 2.
    host.serve(kDay, "not this");
    d.open(host.base());
    EXPECT_EQ(d.s.engine.findByName("PlayButton")->getInChildren<rf::UiLabel>()->text, "TRY AGAIN");
    d.play();
    EXPECT_EQ(d.s.scene(), AG::Scenes::Start);
    EXPECT_EQ(host.server.requests(), 1);
    // Opening a cached day is not a new download, so the failure is not put back to status 1.
    EXPECT_EQ(statusOf(kDay), Status::CHALLANGE_FAILED);
}

TEST_F(DailyFlow, FailedDownloadsShowTheirMessageAndChangeNothing) {
    LevelHost host;
    host.answer("10082020", [](httplib::Response& res) { res.status = 500; });
    // Answers after 600 ms, twice the 300 ms limit that the loop below sets for each downloader.
    host.answer("09082020", [](httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        res.set_content("{}", "application/json");
    });
    // Announces 5,000 bytes, sends 13 and then stops, so the client sees a body shorter than its
    // stated length.
    host.answer("08082020", [](httplib::Response& res) {
        res.set_content_provider(5000, "application/json", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("{\"ballCount\":", 13);
            return false;
        });
    });
    // 2 << 20 is 2,097,152 bytes, twice the 1,048,576 that the download accepts.
    host.serve("07082020", std::string(2u << 20, ' '));
    host.answer("06082020", [](httplib::Response& res) {
        // 200,000 characters in one header, beyond the limit of 102,400, while the body itself is
        // small.
        res.set_header("X-Padding", std::string(200'000, 'a'));
        res.set_content("{}", "application/json");
    });

    struct Case {
        const char* name;
        std::string base;
        // The cell's number is not the day of the month. August 2020 begins on a Saturday, so the
        // 1st is in Day6 and a cell's day is its number less 5: Day14 is the 9th, and Day10 is the
        // 5th, for which the host has no answer.
        const char* day;  // cell to click, "" for today
        std::string message;
    };
    // Nothing listens on this port, so the connection is refused at once and no time limit is
    // needed.
    const std::string down = "http://127.0.0.1:" + std::to_string(rf::test::closedPort()) + "/dailychallenge";
    const Case cases[] = {
        {"server down", down, "", kNetworkMessage},
        {"no level for the day", host.base(), "Day10",
         "Sorry!\nMessage:HTTP/1.1 404 Not Found\nPlease try again later!"},
        {"server error", host.base(), "",
         "Sorry!\nMessage:HTTP/1.1 500 Internal Server Error\nPlease try again later!"},
        {"stalled beyond the time limit", host.base(), "Day14", kNetworkMessage},
        {"body cut short", host.base(), "Day13", kNetworkMessage},
        {"body too big", host.base(), "Day12",
         "Sorry!\nMessage:the response is bigger than 1048576 bytes\nPlease try again later!"},
        {"a header too big", host.base(), "Day11",
         "Sorry!\nMessage:the response has a header bigger than 102400 bytes\nPlease try again later!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DailyScreen d(c.base);
        // Set before the play button is pressed, so that the stalled case ends quickly and well
        // before the server's answer.
        d.downloader()->httpOptions.totalTimeoutMs = 300;
        if (*c.day) d.s.click(c.day);
        d.play();
        EXPECT_EQ(d.s.scene(), AG::Scenes::DailyChallenge);
        EXPECT_EQ(d.message(), c.message);
        // A download that fails must not leave a record behind, or the calendar would show the day
        // as fetched.
        EXPECT_FALSE(rf::files::exists(DailyChallengeObserver::kFileName));
        EXPECT_EQ(AG::DailyGame(), nullptr) << "no game scene got a level";
        EXPECT_EQ(AG::Day().size(), 8u);  // the day stays set; the screen stays usable
        d.s.click("MessageOK");
        d.s.frames(30);
        // Once the message is dismissed, time has to run at normal speed and the button has to
        // work, so that the player can try again.
        EXPECT_EQ(d.s.timeScale(), 1.0f);
        EXPECT_TRUE(d.s.engine.findByName("PlayButton")->get<rf::UiButton>()->clickable());
    }
}

TEST_F(DailyFlow, ALevelThatDoesNotParseIsNeverCachedAndADamagedCacheIsFetchedAgain) {
    LevelHost host;
    // A 200 answer that holds no level tells the player so, and changes nothing.
    for (const char* body :
         {R"({"ballCount":100,"cells":[)", "<html><body>It works!</body></html>", "", R"({"hello":"world"})"}) {
        SCOPED_TRACE(body);
        // Each body comes with status 200, so only reading the level can reveal the problem. The
        // last one is valid JSON and still no level.
        host.serve(kDay, body);
        DailyScreen d(host.base());
        d.play();
        EXPECT_EQ(d.s.scene(), AG::Scenes::DailyChallenge);
        EXPECT_FALSE(rf::files::exists(kDay));
        EXPECT_FALSE(rf::files::exists(DailyChallengeObserver::kFileName));
        EXPECT_EQ(AG::DailyGame(), nullptr);
        EXPECT_EQ(d.message(), "Sorry!\nMessage:the level could not be read\nPlease try again later!");
    }
    {
        // The cache holds garbage: it is set aside and the day is downloaded again.
        const std::string good = Utility::ToJson(smallLevel(3, 1));
        host.serve(kDay, good);
        DailyScreen d(host.base());
        // Written after the screen is made, because the data folder belongs to its Screens.
        // Written earlier, the garbage would not lie where this game looks for its cache.
        ASSERT_TRUE(rf::files::writeAllText(kDay, "{garbage"));
        d.play();
        EXPECT_EQ(d.s.scene(), AG::Scenes::Start);
        EXPECT_EQ(rf::files::readAllText(kDay), good);
        bool setAside = false;
        for (const std::string& name : d.s.data.list())
            setAside = setAside || name.rfind(std::string(kDay) + ".bad-", 0) == 0;
        EXPECT_TRUE(setAside);
    }
}

TEST_F(DailyFlow, ALevelOfExactlyTheLargestSizeDownloadsAndReadsBackFromTheCache) {
    std::string text = Utility::ToJson(smallLevel(3, 1));
    // Spaces go in just before the closing brace, which JSON permits. Their number is 1,048,576
    // less the present length, so a text of 400 bytes would get 1,048,176 and end exactly at the
    // limit.
    text.insert(text.size() - 1, std::string((std::size_t{1} << 20) - text.size(), ' '));
    ASSERT_EQ(text.size(), Utility::kMaxFileBytes);
    LevelHost host;
    host.serve(kDay, text);
    DailyScreen d(host.base());
    for (int round = 0; round < 2; ++round) {  // downloaded, then read from the cache
        SCOPED_TRACE(round);
        if (round > 0) d.open(host.base());
        d.play();
        EXPECT_EQ(d.message(), "");
        EXPECT_EQ(d.s.scene(), AG::Scenes::Start);
        // Stays at 1 in the second round too: a file of the full size must be read from the cache
        // and not taken for too big and fetched again.
        EXPECT_EQ(host.server.requests(), 1);
        EXPECT_EQ(rf::files::readAllText(kDay, Utility::kMaxFileBytes + 1).value_or("").size(), text.size());
        ASSERT_NE(AG::DailyGame(), nullptr) << "the game scene was loaded with the day's level";
        EXPECT_EQ(AG::DailyGame()->totalRowCount, ReadDailyLevel(text)->totalRowCount);
    }
}

TEST_F(DailyFlow, PressesOfPlayWhileAFetchRunsAreIgnored) {
    LevelHost host;
    const std::string text = Utility::ToJson(smallLevel(3, 1));
    // The delay keeps the fetch running while the further presses arrive.
    host.answer(kDay, [text](httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        res.set_content(text, "application/json");
    });
    DailyScreen d(host.base());
    d.s.click("PlayButton");
    d.s.click("PlayButton");
    d.s.key(rf::Key::Enter);
    // play() clicks once more, which makes four presses with the two clicks and the Enter key.
    // Only one request may reach the server.
    d.play();
    EXPECT_EQ(d.s.scene(), AG::Scenes::Start);
    EXPECT_EQ(host.server.requests(), 1);
}

TEST(DailyLevel, HostileValuesAreDroppedOrRefused) {
    const std::string cell = R"({"entity":"Target","type":"Square","score":5,"row":6,"column":2})";
    // Wraps the given cells in an otherwise good level, so each case differs in one point. The
    // second argument replaces the ball count.
    const auto level = [](const std::string& cells, const std::string& numbers = R"("ballCount":10)") {
        return "{" + numbers + R"(,"level":0,"initialSpawnRowCount":5,"totalRowCount":35,"cells":[)" + cells + "]}";
    };
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
        std::size_t cells;
    };
    std::string many;
    // One cell more than the 2,000 allowed. All are the same cell, so the refusal shows that they
    // are counted before doubles are dropped; two copies alone would be accepted as one cell.
    for (int i = 0; i < 2001; ++i) many += (i ? "," : "") + cell;
    std::string deep = "{\"ballCount\":";
    // Thousands of arrays opened inside each other and left unclosed. The reader has to give up
    // with an error and not run out of stack.
    for (int i = 0; i < 5000; ++i) deep += "[";
    // A bad cell is dropped and the rest of the level stays usable, while text that is too big or
    // cannot be read is refused whole. Doubles are judged within a run of one row label: labels 6,
    // 7, 6 keep all three cells, though the first and last name the same place.
    const Case cases[] = {
        {"a good cell", level(cell), true, 1},
        {"column outside the 10-wide board",
         level(R"({"entity":"Target","type":"Square","score":5,"row":6,"column":10})"), true, 0},
        {"row below 0", level(R"({"entity":"Target","type":"Square","score":5,"row":-1,"column":2})"), true, 0},
        {"unknown kind", level(R"({"entity":"Target","type":"Bomb","score":5,"row":6,"column":2})"), true, 0},
        {"unknown entity", level(R"({"entity":"Boss","type":"Square","score":5,"row":6,"column":2})"), true, 0},
        {"brick with counter 0", level(R"({"entity":"Target","type":"Square","score":0,"row":6,"column":2})"), true, 0},
        {"negative counter", level(R"({"entity":"Target","type":"Square","score":-4,"row":6,"column":2})"), true, 0},
        {"two cells in one place", level(cell + "," + cell), true, 1},
        {"a row labelled as an earlier, not neighbouring row",
         level(cell + R"(,{"entity":"Target","type":"Square","score":5,"row":7,"column":2},)" + cell), true, 3},
        {"absurd ball count", level(cell, R"("ballCount":2000000000)"), true, 1},
        {"more than 2,000 cells", level(many), false, 0},
        {"deep nesting", deep, false, 0},
        {"a number beyond int", level(cell, R"("ballCount":1e40)"), false, 0},
        {"not JSON", "\x01\x02", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        const std::optional<GameSave> read = ReadDailyLevel(c.text, &problem);
        ASSERT_EQ(read.has_value(), c.accepted) << problem;
        if (!read) continue;
        EXPECT_EQ(read->cells.size(), c.cells);
        // Holds for each accepted level. The count of 2,000,000,000 is therefore brought into the
        // range up to kMaxBallCount, whereas 1e40 does not fit an int and the level is refused.
        EXPECT_GE(read->ballCount, 1);
        EXPECT_LE(read->ballCount, GameSave::kMaxBallCount);
    }
}

// ---------------------------------------------------------------------------------------------
// The daily game

struct DailyGame {
    // The day is set before the scene opens, since the result of the game is recorded under it.
    // The level is kept as a member so that the same day can be played again.
    explicit DailyGame(const GameSave& level) : level(level) {
        AG::Day() = kDay;
        playAgain();
    }
    /// The game scene in the daily mode with the day's level, as the daily launcher loads it.
    void playAgain() {
        // Mode and level are handed over on every opening, so a test may call this after the game
        // has gone back to the calendar.
        AG::GameMode() = AG::GAME_MODE::DAILY_CHALLANGE_MODE;
        s.open(AG::Scenes::Start, level);
    }
    // Usable only while the game scene is open in the daily mode. After a return to the calendar
    // there is no such object to refer to, and playAgain has to come first.
    DailyChallengeGM& gm() { return *dynamic_cast<DailyChallengeGM*>(s.gm()); }
    std::vector<rf::SceneObject*> bricks() {
        std::vector<rf::SceneObject*> out;
        // Killed targets can still be found in the scene, so they are left out by their flag.
        for (Target* t : s.engine.findAll<Target>())
            if (!t->isKilled) out.push_back(&t->object());
        return out;
    }
    // The list is made before the first kill, so removing bricks does not disturb the loop. The
    // frame afterwards lets the scene take up the change.
    void killAll() {
        for (rf::SceneObject* b : bricks()) gm().KillTarget(b);
        s.frames(1);
    }
    std::string remainLabel() { return s.label("MaxScoreText"); }
    GameSave level;
    Screens s;
};

TEST(DailyChallengeGame, AGeneratedLevelStartsWithFiveRowsAndCountsItsRowsDown) {
    rf::test::TempDataFolder generated;
    rf::log::setEnabled(false);
    DailyChallengeGenerator generator;
    ASSERT_TRUE(generator.GenerateOneGame("level"));
    // Loaded into memory here, because the game below works with a data folder of its own.
    const GameSave level = *Utility::LoadFile<GameSave>("level");
    rf::log::setEnabled(true);

    DailyGame g(level);
    std::set<float> rows;
    // Bricks of one row share the same height, so the number of distinct y values is the number of
    // rows on the board.
    for (rf::SceneObject* b : g.bricks()) rows.insert(b->position().y);
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(g.remainLabel(), "Remain Rows: 30");
    // 35 rows less the 5 already placed leave 30. After them the index of the next cell must equal
    // the number of cells, which shows that none was skipped.
    for (int i = 0; i < 30; ++i) g.gm().injectNewRound();
    EXPECT_EQ(g.remainLabel(), "Remain Rows: 0");
    EXPECT_EQ(g.gm().dailyChallengeGame->nextSpawnCellIndex, level.CellCount());
    g.gm().injectNewRound();  // nothing left: stays at 0
    EXPECT_EQ(g.remainLabel(), "Remain Rows: 0");
}

TEST(DailyChallengeGame, RowsThatShareALabelWithAnEarlierRowAllComeIn) {
    // Rows labelled 6, 7, 6 with bricks in the same three columns: only neighbours must differ.
    std::string cells;
    // Three rows of three bricks give 9 cells. The first and third rows carry the same label and
    // columns, so a reader that compared places over the whole level would drop three of them.
    for (int row : {6, 7, 6})
        for (int column : {2, 4, 6})
            cells += std::string(cells.empty() ? "" : ",") + R"({"entity":"Target","type":"Square","score":3,"row":)" +
                     std::to_string(row) + R"(,"column":)" + std::to_string(column) + "}";
    const std::optional<GameSave> level = ReadDailyLevel(
        R"({"ballCount":3,"level":0,"initialSpawnRowCount":1,"totalRowCount":3,"cells":[)" + cells + "]}");
    ASSERT_TRUE(level);
    ASSERT_EQ(level->CellCount(), 9);

    DailyGame g(*level);
    EXPECT_EQ(g.bricks().size(), 3u);
    EXPECT_EQ(g.remainLabel(), "Remain Rows: 2");
    // Ending a round brings in one row, and the frames after it let the slide finish. Both calls
    // are needed to go from 2 remaining rows to 0.
    g.gm().currentRoundFinished();
    g.s.frames(100);  // the slide ends before the next row enters
    EXPECT_EQ(g.remainLabel(), "Remain Rows: 1");
    g.gm().currentRoundFinished();
    g.s.frames(100);
    EXPECT_EQ(g.remainLabel(), "Remain Rows: 0");
    EXPECT_EQ(g.bricks().size(), 9u);
    // All 9 cells were used. A game that found its rows by label would have taken the third row
    // together with the first.
    EXPECT_EQ(g.gm().dailyChallengeGame->nextSpawnCellIndex, 9);
}

TEST(DailyChallengeGame, WinsOnlyWithTheLastBrickAfterTheLastRowAndPaysThroughTheGift) {
    DailyGame g(smallLevel(4, 2));
    const int stars = AG::Instance().pref.StarCount;
    EXPECT_EQ(g.remainLabel(), "Remain Rows: 2");
    EXPECT_EQ(g.bricks().size(), 2u);

    // Kills the 2 bricks of the starting rows. Two of the four rows are still to come, so an empty
    // board alone does not end the game.
    g.killAll();  // the board is empty but rows remain: no win
    EXPECT_EQ(g.gm().state, GameState::RUNNING);
    EXPECT_FALSE(g.s.isOpen(AG::Modals::GetGift()));

    g.gm().currentRoundFinished();
    g.gm().currentRoundFinished();
    EXPECT_EQ(g.remainLabel(), "Remain Rows: 0");
    g.s.frames(100);  // the slides end
    // These are the bricks of the last two rows, one each. Killing the first leaves the game
    // running although no rows remain; both conditions have to hold for a win.
    ASSERT_EQ(g.bricks().size(), 2u);
    g.gm().KillTarget(g.bricks()[0]);
    EXPECT_EQ(g.gm().state, GameState::RUNNING);
    g.killAll();
    // A win ends in the same GAMEOVER state as a loss. The recorded status is what tells them
    // apart.
    EXPECT_EQ(g.gm().state, GameState::GAMEOVER);
    EXPECT_EQ(statusOf(kDay), Status::CHALLANGE_SUCCESSED);
    g.s.frames(60);
    ASSERT_TRUE(g.s.isOpen(AG::Modals::GetGift()));
    EXPECT_EQ(AG::Instance().pref.StarCount, stars);  // paid only on the button
    g.s.click("GiftCollect");
    g.s.settle();
    // The gift pays 30 stars. The count taken at the start was still unchanged with the window
    // open, so the payment hangs on the button.
    EXPECT_EQ(AG::Instance().pref.StarCount, stars + 30);
    EXPECT_EQ(g.s.scene(), AG::Scenes::DailyChallenge);
}

TEST(DailyChallengeGame, ALossIsRecordedAtOnceAndAContinuedWinOverwritesIt) {
    // Five rows on the board: the continue clears the lowest three and the game plays on.
    DailyGame g(smallLevel(5, 5));
    g.gm().GameOver();
    // Checked before any frame runs: the loss is on disk at the moment the game ends, even if the
    // player leaves without answering the offer to continue.
    EXPECT_EQ(statusOf(kDay), Status::CHALLANGE_FAILED);
    g.s.frames(30);
    EXPECT_TRUE(g.s.isOpen(AG::Modals::OneMoreChanceModal()));
    g.gm().ContinueAfterGameOverFromAd();
    EXPECT_EQ(g.gm().state, GameState::RUNNING);
    // Two of the five rows are left after the continue. With no rows to come, killing them wins,
    // and the win replaces the failure recorded above.
    g.killAll();
    EXPECT_EQ(statusOf(kDay), Status::CHALLANGE_SUCCESSED);
}

TEST(DailyChallengeGame, AContinueThatClearsTheLastBricksWinsAndTheGameStaysWon) {
    DailyGame g(smallLevel(2, 2));  // every row on the board: the continue clears them all
    const int stars = AG::Instance().pref.StarCount;
    g.gm().GameOver();
    g.s.frames(30);
    ASSERT_TRUE(g.s.isOpen(AG::Modals::OneMoreChanceModal()));
    // The continue clears up to three rows and there are only two, so it empties the board itself.
    // With no rows left to come, that has to count as a win.
    g.gm().ContinueAfterGameOverFromAd();  // the continue video's reward
    g.s.frames(1);
    EXPECT_TRUE(g.bricks().empty());
    EXPECT_TRUE(g.gm().isWon());
    EXPECT_EQ(statusOf(kDay), Status::CHALLANGE_SUCCESSED);
    // The video then closes (AdClosed), and a second reward arrives: the game stays won, in slow
    // motion under its gift window.
    g.s.gameAction()->AdClosed();
    // Would normally put a lost game back to running. Here the game is won, so it must change
    // neither the state nor the slow motion.
    g.gm().ContinueAfterGameOverFromAd();
    g.s.frames(60);
    EXPECT_EQ(g.gm().state, GameState::GAMEOVER);
    EXPECT_EQ(g.s.timeScale(), 0.25f);
    EXPECT_FALSE(g.s.isOpen(AG::Modals::OneMoreChanceModal()));
    ASSERT_EQ(g.s.topWindow(), AG::Modals::GetGift());
    g.s.click("GiftCollect");
    g.s.settle();
    // 30 stars and not 60: the second reward does not pay the gift again.
    EXPECT_EQ(AG::Instance().pref.StarCount, stars + 30);
    EXPECT_EQ(g.s.scene(), AG::Scenes::DailyChallenge);
}

TEST(DailyChallengeGame, AWonDayPlayedAgainAndLostKeepsItsWinOnTheCalendar) {
    // The calendar opened at the end of the test reads its day from here, so it shows the button
    // for kDay.
    rf::test::ScopedEnv today("ROWFALL_TODAY", std::string(kDay));
    DailyGame g(smallLevel(1, 1));
    // The only row is on the board from the start, so killing its single brick wins at once.
    g.killAll();
    ASSERT_EQ(statusOf(kDay), Status::CHALLANGE_SUCCESSED);
    g.s.frames(60);
    g.s.click("GiftCollect");
    g.s.settle();
    ASSERT_EQ(g.s.scene(), AG::Scenes::DailyChallenge);

    g.playAgain();
    g.gm().GameOver();
    // GameOver records the loss first; this then opens the window for a failed challenge, whose
    // quit button is clicked below.
    g.gm().ShowRestart();
    g.s.frames(30);
    g.s.click("ChallengeFailedQuit");
    g.s.settle();
    ASSERT_EQ(g.s.scene(), AG::Scenes::DailyChallenge);
    EXPECT_EQ(statusOf(kDay), Status::CHALLANGE_SUCCESSED);
    // The button's text comes from the stored status: a won day offers REPLAY, where a failed one
    // would offer TRY AGAIN.
    EXPECT_EQ(g.s.engine.findByName("PlayButton")->getInChildren<rf::UiLabel>()->text, "REPLAY");
}

TEST(DailyChallengeGame, RestartReplaysTheDayAndLeavingKeepsNoProgress) {
    DailyGame g(smallLevel(4, 2));
    // Uses up one of the two remaining rows, so that a restart which kept the progress would show
    // 1 and not 2.
    g.gm().currentRoundFinished();
    EXPECT_EQ(g.remainLabel(), "Remain Rows: 1");
    g.gm().GameOver();
    g.gm().ShowRestart();
    g.s.frames(30);
    ASSERT_TRUE(g.s.isOpen(AG::Modals::ChallengeFailed()));
    g.s.click("ChallengeFailedRestart");
    g.s.settle();
    EXPECT_EQ(g.s.scene(), AG::Scenes::Start);
    EXPECT_EQ(g.remainLabel(), "Remain Rows: 2");  // from the beginning, no download needed
    EXPECT_EQ(g.bricks().size(), 2u);

    // The challenge-failed window's quit and the pause menu's quit both go to the calendar, unsaved.
    g.gm().GameOver();
    g.gm().ShowRestart();
    g.s.frames(30);
    g.s.click("ChallengeFailedQuit");
    g.s.settle();
    EXPECT_EQ(g.s.scene(), AG::Scenes::DailyChallenge);

    // The quit above left the game scene, so the day is opened again to try the second way out
    // through the pause menu.
    g.playAgain();
    g.s.click("PauseButton");
    g.s.click("PauseQuit");
    g.s.settle();
    EXPECT_EQ(g.s.scene(), AG::Scenes::DailyChallenge);
    EXPECT_FALSE(rf::files::exists(AG::Files::GameSave));
}

TEST(DailyChallengeGame, WithoutALevelTheGameGoesHome) {
    Screens s;
    AG::GameMode() = AG::GAME_MODE::DAILY_CHALLANGE_MODE;
    s.open(AG::Scenes::Start);  // loaded with no level
    // The move to the home screen takes some frames, so the scene is read after it has settled.
    s.settle();
    EXPECT_EQ(s.scene(), AG::Scenes::Launcher);
    // No game was played, so no status may be written for the day.
    EXPECT_FALSE(rf::files::exists(DailyChallengeObserver::kFileName));
}

}  // namespace

// Replays through the real program: games played headless with a script (a ten-minute normal
// game, one on uneven window-like frames, a daily game begun from the home screen) are recorded by
// the game itself, and `rowfall --replay FILE --headless` plays each back to the very state the
// original run dumped at its end, with --verify and --export-replay as a server and a player use
// them. Then the reader's refusals: damaged, cut, foreign and hostile files, each one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <variant>
#include <vector>

#include "app/options.h"
#include "app/replay_file.h"
#include "app/state_dump.h"
#include "common/program_runner.h"
#include "platform/core/random.h"

namespace {

namespace fs = std::filesystem;
using rowfall::test::ProgramOptions;
using rowfall::test::readText;
using rowfall::test::runProgram;
using rowfall::test::runShell;
using rowfall::test::TestFolder;

std::string program() { return ROWFALL_BINARY; }

/// Shots fanned across the board with waits between, a pause and the keyboard's aim among them.
std::string shots(int count, int waitFrames, int launchX, int launchY, int spread) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        const int x = launchX - spread + (i * 37 % (2 * spread));
        const int y = launchY - 260 - (i * 53 % 120);
        s += "drag " + std::to_string(launchX) + " " + std::to_string(launchY) + " " + std::to_string(x) + " " +
             std::to_string(y) + " 12\n";
        s += "wait " + std::to_string(waitFrames) + "\n";
        if (i == 3) s += "key Escape\nwait 10\nclick PauseResume\nwait 10\nhold Left 15\nkey Up\nwait 200\n";
    }
    return s;
}

/// The newest game replay of the data folder.
fs::path newestReplay(const fs::path& data) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(data / "replays"))
        if (!e.path().filename().string().starts_with("best-")) files.push_back(e.path());
    return files.empty() ? fs::path() : *std::max_element(files.begin(), files.end());
}

/// A saved game of level 7 whose one row of 900-point bricks sits just above the bottom: it is lost
/// two or three volleys in.
void saveBoardNearTheBottom(const fs::path& data) {
    fs::create_directories(data);
    nlohmann::json cells = nlohmann::json::array();
    for (int c = 0; c < 8; ++c)
        cells.push_back({{"entity", "Target"}, {"type", "Square"}, {"score", 900}, {"row", 1}, {"column", c}});
    std::ofstream(data / "GameSave") << nlohmann::json{
        {"ballCount", 3},
        {"level", 7},
        {"initialSpawnRowCount", 0},
        {"totalRowCount", 0},
        {"cells", cells}}.dump();
}

struct RecordedGame {
    const char* name;
    std::string scene;
    std::string extra;
    std::function<std::string(const fs::path& folder)> script;  // up to the game; the dump and quit follow
    std::uint64_t minimumFrames;
};

TEST(ReplayProgram, RecordedGamesPlayBackToTheStateTheirRunEndedIn) {
    const std::vector<RecordedGame> games = {
        // Ten minutes of play at the headless 1/60 s: also the size budget of a replay.
        {"ten minutes", "Start", "", [](const fs::path&) { return "wait 30\n" + shots(84, 420, 270, 650, 200); },
         36'000},
        // A window's uneven frames, repeatable: the steps are part of the record.
        {"uneven frames", "Start", "--frame-seconds 0.011,0.019,0.016,0.025,0.013,0.0167",
         [](const fs::path&) { return "wait 30\n" + shots(8, 300, 270, 650, 200); }, 2'000},
        // A daily game begun from the home screen on a level kept in the data folder, lost: its
        // replay ends where the result is settled ("Challenge Failed"), while the script goes on.
        {"daily", "", "--today 15032020",
         [](const fs::path&) {
             return "wait 150\nclick DailyButton\nwait 30\nexpect scene == DailyChallenge\nclick PlayButton\n"
                    "until 30 scene == Start\nwait 5\nexpect game.daily.day == 15032020\n" +
                    shots(10, 360, 270, 700, 220);
         },
         3'000},
    };
    for (const RecordedGame& game : games) {
        SCOPED_TRACE(game.name);
        TestFolder folder("rowfall_replay");
        ProgramOptions options;
        options.seed = 21;
        options.dataDir = folder / "data";
        options.scene = game.scene;
        options.extra = game.extra;
        if (std::string(game.name) == "daily") {
            // The day's level, as the daily challenge caches it.
            const auto made =
                runShell(program() + " --generate-days --seed 6 --data-dir '" + (folder / "gen").string() + "'");
            ASSERT_EQ(made.status, 0) << made.output;
            fs::create_directories(options.dataDir);
            fs::copy_file(folder / "gen" / "days" / "15032020", options.dataDir / "15032020");
        }
        const fs::path dump = folder / "end.json";
        const auto played =
            runProgram(folder / "game.txt", game.script(folder.path()) + "dump " + dump.string() + "\nquit\n", options);
        ASSERT_EQ(played.status, 0) << played.output;
        const std::string endState = readText(dump);
        const auto state = nlohmann::json::parse(endState);
        const int level = state["game"]["currentLevel"].get<int>();
        const int score = state["game"]["score"].get<int>();

        const fs::path replay = newestReplay(options.dataDir);
        ASSERT_FALSE(replay.empty());
        const auto info = rowfall::loadReplayInfo(replay);
        ASSERT_TRUE(std::holds_alternative<rowfall::ReplayInfo>(info)) << std::get<std::string>(info);
        EXPECT_GE(std::get<rowfall::ReplayInfo>(info).frames, game.minimumFrames);
        EXPECT_EQ(std::get<rowfall::ReplayInfo>(info).mode, std::string(game.name) == "daily" ? "daily" : "normal");
        if (std::string(game.name) == "ten minutes") {
            const auto bytes = fs::file_size(replay);
            EXPECT_LT(bytes, 100u * 1024u) << "ten minutes of play take " << bytes << " bytes";
            RecordProperty("ten_minute_replay_bytes", std::to_string(bytes));
        }

        // Played back with no window, as a server runs it: the same final state (named by the golden
        // run's hash), and only the true level and score pass.
        const auto verify = [&](int l, int s) {
            return runShell(program() + " --replay '" + replay.string() + "' --headless --verify " + std::to_string(l) +
                            " " + std::to_string(s));
        };
        const auto back = verify(level, score);
        ASSERT_EQ(back.status, 0) << back.output;
        // A settled daily game's replay ends at its result: the original run's state there is the
        // hash its recorder wrote; the others end where the script dumped.
        const auto& recorded = std::get<rowfall::ReplayInfo>(info);
        const bool settled = std::string(game.name) == "daily";
        if (settled) {
            EXPECT_EQ(recorded.result, "lost");
            EXPECT_FALSE(recorded.finalHash.empty());
        }
        const std::string hash = settled ? recorded.finalHash : rowfall::hashText(rowfall::stateHash(endState));
        EXPECT_NE(back.output.find("hash " + hash), std::string::npos) << back.output << "\nexpected " << hash;
        EXPECT_NE(back.output.find("level " + std::to_string(level) + ", score " + std::to_string(score)),
                  std::string::npos)
            << back.output;
        if (std::string(game.name) == "uneven frames") {
            const auto wrong = verify(level, score + 1);
            EXPECT_EQ(wrong.status, 1);
            EXPECT_NE(wrong.output.find("not level " + std::to_string(level) + ", score " + std::to_string(score + 1)),
                      std::string::npos)
                << wrong.output;
        }

        // Shared under its own name, the file plays the same.
        if (std::string(game.name) == "daily") {
            const auto shared = runShell(program() + " --export-replay 1 '" + (folder / "out").string() +
                                         "' --data-dir '" + options.dataDir.string() + "'");
            ASSERT_EQ(shared.status, 0) << shared.output;
            std::vector<fs::path> out;
            for (const auto& e : fs::directory_iterator(folder / "out")) out.push_back(e.path());
            ASSERT_EQ(out.size(), 1u);
            EXPECT_TRUE(
                std::regex_match(out[0].filename().string(), std::regex(R"(rowfall-daily-\d{8}-\d+\.rowfall-replay)")))
                << out[0];
            EXPECT_EQ(readText(out[0]), readText(replay));
        }
    }
}

// The player's way: a game lost from a saved board at the bottom, WATCH REPLAY in the game-over
// window, the playback bar, back home, the replays list by mouse and by keyboard.
TEST(ReplayProgram, WatchReplayPlaysTheLostGameAndTheListPlaysItAgain) {
    TestFolder folder("rowfall_replay_watch");
    ProgramOptions options;
    options.dataDir = folder / "data";
    saveBoardNearTheBottom(options.dataDir);
    std::string script = "wait 150\nclick PlayButton\nwait 40\n";
    for (int i = 0; i < 3; ++i) script += "drag 270 650 200 400 12\nwait 120\nkey C\nwait 300\n";
    script +=
        "expect game.stateName == GAMEOVER\n"
        "click WatchReplay\nwait 5\n"
        "expect playback.played > 0\nexpect game.currentLevel == 7\n"  // the game as it began
        "click Playback8x\nwait 200\n"
        "expect playback.ended == true\nexpect game.stateName == GAMEOVER\n"  // and as it ended
        "screenshot " +
        (folder / "replay-end.png").string() +
        "\n"
        "click PlaybackClose\nwait 60\nexpect scene == Launcher\n"
        "click ReplaysButton\nwait 40\n"
        "expect objects.Modals.count == 2\n"  // the game, and the best of its mode
        "key Down\nexpect objects.Modals.selected == 1\n"
        "key Enter\nwait 5\nexpect playback.played > 0\n"
        "key Escape\nwait 30\nexpect scene == Launcher\nquit\n";
    const auto run = runProgram(folder / "watch.txt", script, options);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_GT(fs::file_size(folder / "replay-end.png"), 1000u);
}

// Rewarded videos in a recorded game: a continue by video and free stars by video, after the home
// screen's free-stars load failed (seed 7 at half fill) so its retry falls inside the game. The
// playback makes no such retry itself; the record names each video event's ad by its slot and
// says when a slot got a new ad, so the playback still meets every event on the right ad.
TEST(ReplayProgram, AGameWithRewardedVideosPlaysBackToItsStateThoughASlotWasRenewedForAnOlderReason) {
    TestFolder folder("rowfall_replay_videos");
    ProgramOptions options;
    options.seed = 7;
    options.dataDir = folder / "data";
    options.extra = "--ads-fill 0.5";
    saveBoardNearTheBottom(options.dataDir);
    const fs::path dump = folder / "end.json";
    std::string script = "wait 200\nexpect ads.freeStars == FailedToLoad\nclick PlayButton\nwait 40\n";
    for (int i = 0; i < 2; ++i) script += "drag 270 650 200 400 12\nwait 120\nkey C\nwait 100\n";
    script +=
        "until 10 objects.OneMoreChanceWatch.active == true\nclick OneMoreChanceWatch\n"
        "wait 340\nclick VideoClose\nuntil 5 game.stateName == RUNNING\nwait 60\n"  // continued by the video
        "drag 270 650 330 420 12\nwait 120\nkey C\nwait 300\n"
        "click LastRowKiller\nuntil 5 objects.FreeStarsWatch.active == true\nclick FreeStarsWatch\n"
        "wait 340\nclick VideoClose\nuntil 10 objects.GiftCollect.active == true\nclick GiftCollect\nwait 30\n"
        "expect game.starCount == 10\n"  // paid by the second video
        "drag 270 650 330 420 12\nwait 120\nkey C\nwait 300\n"
        "dump " +
        dump.string() + "\nquit\n";
    const auto played = runProgram(folder / "videos.txt", script, options);
    ASSERT_EQ(played.status, 0) << played.output.substr(played.output.size() > 3000 ? played.output.size() - 3000 : 0);
    const fs::path replay = newestReplay(options.dataDir);
    ASSERT_FALSE(replay.empty());
    const auto back = runShell(program() + " --replay '" + replay.string() + "' --headless");
    ASSERT_EQ(back.status, 0) << back.output;
    const std::string hash = rowfall::hashText(rowfall::stateHash(readText(dump)));
    EXPECT_NE(back.output.find("hash " + hash), std::string::npos) << back.output << "\nexpected " << hash;
    EXPECT_EQ(back.output.find("never made"), std::string::npos) << back.output;  // no event lost its ad
}

// The settings that change play go with the game: a faster aim on the keys, fire on F rather than
// Space, reduced motion. Played back where the player has since chosen a slow aim and the default
// keys, headless or from the replays list, the game ends where it did.
TEST(ReplayProgram, TheRecordedGamesAimSpeedKeysAndMotionPlayBackWhateverThePlayerHasNow) {
    TestFolder folder("rowfall_replay_settings");
    ProgramOptions options;
    options.seed = 5;
    options.dataDir = folder / "data";
    options.scene = "Start";
    fs::create_directories(options.dataDir);
    std::ofstream(options.dataDir / "settings.json")
        << R"({"AIM_SENSITIVITY": 250, "KEY_FIRE": "F", "REDUCED_MOTION": "True"})";
    std::string script = "wait 30\n";
    for (int i = 0; i < 6; ++i)
        script += std::string(i % 2 ? "hold Left " : "hold Right ") + std::to_string(10 + 7 * i) +
                  "\nkey F\nwait 240\nkey C\nwait 120\n";
    const fs::path dump = folder / "end.json";
    const auto played = runProgram(folder / "game.txt", script + "dump " + dump.string() + "\nquit\n", options);
    ASSERT_EQ(played.status, 0) << played.output.substr(played.output.size() > 3000 ? played.output.size() - 3000 : 0);
    const auto end = nlohmann::json::parse(readText(dump));
    ASSERT_GE(end["game"]["currentLevel"].get<int>(), 6) << "the fire key did not fire";
    const fs::path replay = newestReplay(options.dataDir);
    ASSERT_FALSE(replay.empty());

    // The player's own settings now: the slowest aim, the default keys, motion on.
    std::ofstream(options.dataDir / "settings.json", std::ios::trunc) << R"({"AIM_SENSITIVITY": 25})";
    const auto back = runShell(program() + " --replay '" + replay.string() + "' --headless");
    ASSERT_EQ(back.status, 0) << back.output;
    const std::string hash = rowfall::hashText(rowfall::stateHash(readText(dump)));
    EXPECT_NE(back.output.find("hash " + hash), std::string::npos) << back.output << "\nexpected " << hash;

    ProgramOptions home = options;
    home.scene.clear();
    const auto watched =
        runProgram(folder / "watch.txt",
                   "wait 150\nclick ReplaysButton\nwait 40\nkey Enter\nwait 5\nclick Playback8x\n"
                   "until 60 playback.ended == true\n"
                   "expect game.currentLevel == " +
                       std::to_string(end["game"]["currentLevel"].get<int>()) +
                       "\nexpect game.score == " + std::to_string(end["game"]["score"].get<int>()) + "\nquit\n",
                   home);
    EXPECT_EQ(watched.status, 0) << watched.output.substr(watched.output.size() > 3000 ? watched.output.size() - 3000
                                                                                       : 0);
    EXPECT_EQ(readText(options.dataDir / "settings.json"), R"({"AIM_SENSITIVITY": 25})")
        << "watching changed the player's settings";
}

// Window sizes: the game was played in a window resized half-way (a recorded size change the game
// fits itself to again), and the window it is watched in is resized too. The watched game keeps
// the recorded sizes and ends in the recorded state; the bar follows the window it is drawn in,
// its buttons where the resized window shows them.
TEST(ReplayProgram, ResizingTheWatchingWindowChangesNothingInTheGameAndTheBarFollowsIt) {
    TestFolder folder("rowfall_replay_resize");
    ProgramOptions options;
    options.seed = 11;
    options.dataDir = folder / "data";
    options.scene = "Start";
    const fs::path dump = folder / "end.json";
    const auto played = runProgram(folder / "game.txt",
                                   "wait 30\n" + shots(2, 300, 270, 650, 200) + "resize 720 1100\nwait 30\n" +
                                       shots(2, 300, 360, 760, 250) + "dump " + dump.string() + "\nquit\n",
                                   options);
    ASSERT_EQ(played.status, 0) << played.output.substr(played.output.size() > 3000 ? played.output.size() - 3000 : 0);
    auto recorded = nlohmann::json::parse(readText(dump));
    const fs::path replay = newestReplay(options.dataDir);
    ASSERT_FALSE(replay.empty());

    // Watched headless with a script: the window shrinks before the recorded resize and grows after.
    const fs::path watchedDump = folder / "watched.json";
    const std::string script =
        "resize 400 700\nwait 2\nclick Playback8x\nwait 60\n"
        "expect playback.speed == 8\n"
        "resize 900 1300\nwait 2\nclick Playback4x\nwait 2\n"
        "expect playback.speed == 4\n"
        "click Playback8x\nuntil 60 playback.ended == true\n"
        "dump " +
        watchedDump.string() + "\nquit\n";
    std::ofstream(folder / "watch.txt") << script;
    const auto watched = runShell(program() + " --replay '" + replay.string() + "' --headless --script '" +
                                  (folder / "watch.txt").string() + "'");
    ASSERT_EQ(watched.status, 0) << watched.output.substr(watched.output.size() > 3000 ? watched.output.size() - 3000
                                                                                       : 0);
    auto seen = nlohmann::json::parse(readText(watchedDump));
    seen.erase("playback");
    EXPECT_EQ(seen, recorded) << "the watched game ended elsewhere";
    // The recorded game did change size: its replay holds the change.
    const auto read = rowfall::loadReplayFile(replay);
    ASSERT_TRUE(std::holds_alternative<rowfall::Replay>(read));
    const auto& events = std::get<rowfall::Replay>(read).frames.events;
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const rowfall::FrameEvent& e) {
        return e.input.kind == rf::InputEvent::Kind::ScreenSize && e.input.at.x == 720.0f;
    }));
}

// ---------------------------------------------------------------------------------------------
// The reader

rowfall::Replay smallReplay() {
    rowfall::Replay r;
    r.info.version = rowfall::versionString();
    r.info.mode = "normal";
    r.start.random = rf::Random().state();
    r.start.input.screen = {540, 960};
    r.start.adStates = {"Loaded", "Loading", "Loading", "Loading"};
    using K = rf::InputEvent::Kind;
    const auto input = [](K kind, rf::Vec2 at = {}, rf::Key key = rf::Key::Other) {
        return rowfall::FrameEvent{rowfall::FrameEvent::Kind::Input, {kind, at, key}};
    };
    r.frames.add(1.0f / 60, {input(K::BeginFrame), input(K::PointerDown, {270, 310})});
    r.frames.add(1.0f / 60, {input(K::BeginFrame), input(K::PointerMove, {300.5f, 500.25f})});
    r.frames.add(0.021f, {input(K::BeginFrame), input(K::KeyDown, {}, rf::Key::Left)});
    for (int i = 0; i < 100; ++i) r.frames.add(0.021f, {});
    r.adEvents.push_back({2, 0, rf::ads::AdEventRecord::Kind::FailedToLoad, "No fill", {}});
    // Named by slot: the free-stars slot's first new ad, then its load.
    r.adEvents.push_back({40, 1, rf::ads::AdEventRecord::Kind::Created, "", {}, 1});
    r.adEvents.push_back({90, 1, rf::ads::AdEventRecord::Kind::Loaded, "", {}, 1});
    return r;
}

/// The file with its info JSON changed by `edit`.
std::string withInfo(const std::string& bytes, const std::function<void(nlohmann::json&)>& edit) {
    const std::size_t at = 8 + 4;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    nlohmann::json info = nlohmann::json::parse(bytes.substr(at + 4, length));
    edit(info);
    const std::string text = info.dump();
    std::string out = bytes.substr(0, at);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((text.size() >> (8 * i)) & 0xff);
    return out + text + bytes.substr(at + 4 + length);
}

TEST(ReplayFile, AWholeReplayReadsBackAsWritten) {
    const rowfall::Replay r = smallReplay();
    const auto read = rowfall::decodeReplay(rowfall::encodeReplay(r));
    ASSERT_TRUE(std::holds_alternative<rowfall::Replay>(read)) << std::get<std::string>(read);
    const rowfall::Replay& back = std::get<rowfall::Replay>(read);
    EXPECT_EQ(back.frames.delta, r.frames.delta);
    EXPECT_EQ(back.frames.firstEvent, r.frames.firstEvent);
    EXPECT_EQ(back.frames.events, r.frames.events);
    ASSERT_EQ(back.adEvents.size(), 3u);
    EXPECT_EQ(back.adEvents[0].message, "No fill");
    EXPECT_EQ(back.adEvents[0].slot, -1);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(back.adEvents[i].slot, 1);
        EXPECT_EQ(back.adEvents[i].adKey, 1u);
        EXPECT_EQ(back.adEvents[i].frame, r.adEvents[i].frame);
        EXPECT_EQ(back.adEvents[i].kind, r.adEvents[i].kind);
    }
    EXPECT_EQ(back.info.frames, 103u);
    EXPECT_EQ(back.start.adStates, r.start.adStates);
}

TEST(ReplayFile, AGameEncodedRoundByRoundReadsBackAsTheGameSoFarEachTime) {
    // Rounds of frames as a game records them: runs of empty frames, drags in whole and in
    // fractional pixels, keys, a pause, a time step that changes; the start changes after the
    // first round, as the recorder's does when a game begins inside a frame.
    using K = rf::InputEvent::Kind;
    const auto input = [](K kind, rf::Vec2 at = {}, rf::Key key = rf::Key::Other) {
        return rowfall::FrameEvent{rowfall::FrameEvent::Kind::Input, {kind, at, key}};
    };
    rowfall::Replay game = smallReplay();
    rowfall::ReplayEncoder encoder;
    rf::Random random(11);
    const auto readsAsTheGame = [&](const std::string& bytes) {
        const auto read = rowfall::decodeReplay(bytes);
        ASSERT_TRUE(std::holds_alternative<rowfall::Replay>(read)) << std::get<std::string>(read);
        const rowfall::Replay& back = std::get<rowfall::Replay>(read);
        EXPECT_EQ(back.frames.delta, game.frames.delta);
        EXPECT_EQ(back.frames.firstEvent, game.frames.firstEvent);
        EXPECT_EQ(back.frames.events, game.frames.events);
        EXPECT_EQ(back.adEvents.size(), game.adEvents.size());
        EXPECT_EQ(back.start.clock.frame, game.start.clock.frame);
        EXPECT_EQ(back.info.frames, game.frames.size());
    };
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const float dt = round % 9 == 8 ? 0.021f : 1.0f / 60;
        for (int f = random.range(1, 400); f > 0; --f) game.frames.add(dt, {});
        const rf::Vec2 from{270, 650};
        game.frames.add(dt, {input(K::BeginFrame), input(K::PointerDown, from)});
        for (int m = 0; m < 12; ++m)
            game.frames.add(dt, {input(K::PointerMove, {from.x + random.range(-200.0f, 200.0f), 600.0f + m})});
        game.frames.add(dt, {input(K::PointerUp, {40, 600})});
        if (round % 4 == 1)
            game.frames.add(dt, {input(K::KeyDown, {}, rf::Key::Left), {rowfall::FrameEvent::Kind::Pause, {}}});
        if (round == 1) game.start.clock.frame = 42;
        readsAsTheGame(encoder.encode(game));
    }
    const std::string last = encoder.encode(game);
    const std::string whole = rowfall::encodeReplay(game);
    EXPECT_LE(last.size(), whole.size() + whole.size() / 20) << "rounds packed apart must pack as small";

    // The frame that left the game is cut from it: the shorter game is packed again.
    game.cut(game.frames.size() - 1);
    readsAsTheGame(encoder.encode(game));
}

TEST(ReplayFile, DamagedForeignOrHostileFilesAreRefusedWithTheFault) {
    const std::string good = rowfall::encodeReplay(smallReplay());
    const auto frames = [](std::function<void(rowfall::Replay&)> edit) {
        rowfall::Replay r = smallReplay();
        edit(r);
        return rowfall::encodeReplay(r);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"not a replay", "hello, world", "not a Rowfall replay"},
        {"cut short", good.substr(0, good.size() - 9), "cannot be unpacked"},
        {"only its info", good.substr(0, 40), "ends early"},
        {"another version", withInfo(good, [](nlohmann::json& j) { j["version"] = "9.9"; }),
         "recorded by Rowfall 9.9; this is Rowfall"},
        {"a frame count that does not match", withInfo(good, [](nlohmann::json& j) { j["frames"] = 5000; }),
         "holds 103 frames but says 5000"},
        {"a key that does not exist",
         frames([](rowfall::Replay& r) { r.frames.events[5].input.key = static_cast<rf::Key>(77); }),
         "frame 3: a key that does not exist (code 77)"},
        {"a negative time step", frames([](rowfall::Replay& r) { r.frames.delta[1] = -0.5f; }),
         "frame 2: a time step of -0.5 s"},
        {"a NaN time step",
         frames([](rowfall::Replay& r) { r.frames.delta[1] = std::numeric_limits<float>::quiet_NaN(); }),
         "frame 2: a time step of NaN s"},
        {"a time step above a second", frames([](rowfall::Replay& r) { r.frames.delta[60] = 1.5f; }),
         "frame 61: a time step of 1.5 s"},
        {"a starting file that names a path",
         frames([](rowfall::Replay& r) { r.start.files["../../etc/passwd"] = "x"; }), "a starting file named"},
        {"a video event after the last frame", frames([](rowfall::Replay& r) { r.adEvents[0].frame = 100000; }),
         "a video event after the last frame"},
        {"a video slot that does not exist", frames([](rowfall::Replay& r) { r.adEvents[2].slot = 200; }),
         "a video event for slot 200"},
        {"a renewal named by the order made", frames([](rowfall::Replay& r) { r.adEvents[1].slot = -1; }),
         "a video event of unknown kind 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = rowfall::decodeReplay(c.bytes);
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_NE(std::get<std::string>(read).find(c.says), std::string::npos) << std::get<std::string>(read);
    }
}

TEST(ReplayProgram, ARefusedFileIsOneLineAndStatusOne) {
    TestFolder folder("rowfall_replay_refused");
    const fs::path other = folder / "other.rowfall-replay";
    std::ofstream(other, std::ios::binary)
        << withInfo(rowfall::encodeReplay(smallReplay()), [](nlohmann::json& j) { j["version"] = "0.0-old"; });
    const auto run = runShell(program() + " --replay '" + other.string() + "' --headless");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "rowfall: replay " + other.string() + ": recorded by Rowfall 0.0-old; this is Rowfall " +
                              rowfall::versionString() + ", which plays only its own replays\n");

    // A huge file is refused before a byte of it is read.
    const fs::path huge = folder / "huge.rowfall-replay";
    std::ofstream(huge, std::ios::binary) << "RFREPLAY";
    fs::resize_file(huge, rowfall::kMaxReplayFileBytes + 1);
    const auto big = runShell(program() + " --replay '" + huge.string() + "' --headless");
    EXPECT_EQ(big.status, 1);
    EXPECT_NE(big.output.find("too big"), std::string::npos) << big.output;
}

}  // namespace

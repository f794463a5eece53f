// The real program, killed (SIGKILL, as a crash or a power cut would stop it) at fifty moments
// spread over a save-heavy game: after every kill each data file is absent or whole and valid,
// nothing is set aside as damaged, the next start leaves no temp file behind, and it resumes the
// board of the last finished round.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/replay_file.h"
#include "common/program_runner.h"
#include "foundation/board_records.h"
#include "foundation/utility.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using rowfall::GameCheckpoint;
using rowfall::GameSave;
using rowfall::Utility;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Starts the program headless with its output thrown away; returns its process id.
pid_t start(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = ROWFALL_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

class KillTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/rowfall-kill-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        data = dir / "data";
        fs::create_directories(data);
        // Shots at changing angles with short waits: a round ends (and the board is saved) every
        // few hundred frames, stars and best values are saved as they come, games end and start.
        std::ofstream play(dir / "play.txt");
        play << "wait 2\n";
        const int xs[] = {150, 390, 220, 330, 100, 440, 270};
        for (int i = 0; i < 400; ++i) play << "drag 270 700 " << xs[i % 7] << " 420 4\nwait 150\n";
        std::ofstream(dir / "verify.txt") << "wait 1\ndump " << (dir / "state.json").string() << "\nquit\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::vector<std::string> args(const char* script, int seed) const {
        return {"--headless", "--seed", std::to_string(seed), "--data-dir",           data.string(),
                "--scene",    "Start",  "--script",           (dir / script).string()};
    }

    /// Returns once the board file has been replaced `writes` times (each save renames a new file
    /// into place, so its inode changes) or two seconds have passed; false if the program ended
    /// first (it is then reaped already).
    bool waitForBoardWrites(pid_t pid, int writes) const {
        const std::string board = (data / AG_GameSave).string();
        ino_t last = 0;
        struct stat st {};
        if (::stat(board.c_str(), &st) == 0) last = st.st_ino;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (writes > 0 && std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
            if (::stat(board.c_str(), &st) == 0 && st.st_ino != last) {
                last = st.st_ino;
                --writes;
                continue;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    /// Returns once a write has created its temp file in the data folder, or after two seconds.
    void waitForTempFile(pid_t pid) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(data, ec))
                if (entry.path().filename().string().starts_with(".write-")) return;
            if (::kill(pid, 0) != 0) return;
        }
    }

    /// Every file of the data folder is one the game writes, whole and valid; returns how many
    /// temp files a killed write left.
    int checkFiles(int kill) const {
        int temps = 0;
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE("kill " + std::to_string(kill) + ": " + name);
            if (name.starts_with(".write-")) {
                ++temps;
                continue;
            }
            if (name == "replays" && entry.is_directory()) {
                // The killed game's replay (the newest) is whole too: it plays to the last round it saw end.
                std::vector<fs::path> replays;
                for (const auto& replay : fs::directory_iterator(entry.path())) {
                    if (replay.path().filename().string().starts_with(".write-"))
                        ++temps;
                    else if (!replay.path().filename().string().starts_with("best-"))
                        replays.push_back(replay.path());
                }
                EXPECT_FALSE(replays.empty()) << "no replay of the killed game";
                if (replays.empty()) continue;
                const fs::path newest = *std::max_element(replays.begin(), replays.end());
                const auto read = rowfall::decodeReplay(readAll(newest));
                const auto* why = std::get_if<std::string>(&read);
                EXPECT_EQ(why, nullptr) << newest.filename().string() << ": " << (why ? *why : "");
                if (const auto* replay = std::get_if<rowfall::Replay>(&read); replay && kill % 10 == 0) {
                    // Played back, it ends where the recording last saw a round end.
                    const auto back = rowfall::test::runShell(std::string(ROWFALL_BINARY) + " --replay '" +
                                                              newest.string() + "' --headless");
                    EXPECT_EQ(back.status, 0) << back.output;
                    EXPECT_NE(back.output.find("level " + std::to_string(replay->info.level) + ", score " +
                                               std::to_string(replay->info.score)),
                              std::string::npos)
                        << back.output;
                }
                continue;
            }
            const std::string text = readAll(entry.path());
            if (name == "settings.json") {
                const auto j = nlohmann::json::parse(text, nullptr, false);
                EXPECT_TRUE(!j.is_discarded() && j.is_object()) << text;
            } else if (name == AG_GameSave) {
                std::string why;
                EXPECT_TRUE(Utility::FromJson<GameSave>(text, &why)) << why << ": " << text;
            } else if (name == AG_Checkpoint) {
                const auto c = Utility::FromJson<GameCheckpoint>(text);
                EXPECT_TRUE(c && !c->repairedOnRead) << text;
            } else {
                ADD_FAILURE() << "a file the game does not write, or one set aside as damaged";
            }
        }
        return temps;
    }

    static constexpr const char* AG_GameSave = "GameSave";
    static constexpr const char* AG_Checkpoint = "Checkpoint";
    fs::path dir;
    fs::path data;
};

TEST_F(KillTest, FiftyKillsNeverLeaveADamagedFileAndTheNextStartResumesTheLastRound) {
    constexpr int kKills = 50;
    int leftTemps = 0;
    int resumedBoards = 0;
    int progressKept = 0;  // kills after which the board on disk is further on than where the run began
    int startLevel = 1;
    for (int kill = 0; kill < kKills; ++kill) {
        // Kill moments follow the game's own saves, not the clock (a headless game can reach its
        // game over in a fraction of a second on a fast machine): after the 2nd to 9th board
        // written since the start, plus 0 to ~2 ms more, so some kills land in the next write.
        const pid_t pid = start(args("play.txt", kill));
        ASSERT_GT(pid, 0);
        if (waitForBoardWrites(pid, 2 + kill % 8)) {
            // Every third kill waits for the next write to begin, so it lands between a temp
            // file's creation and its rename.
            if (kill % 3 == 0)
                waitForTempFile(pid);
            else
                std::this_thread::sleep_for(std::chrono::microseconds((kill * 37 % kKills) * 40));
            ::kill(pid, SIGKILL);
            waitFor(pid);
        }

        leftTemps += checkFiles(kill);
        // What the next start must come back to: the board of the last finished round, or (with
        // none kept, after a game over) a new game from the highest checkpoint.
        const std::optional<GameSave> board =
            fs::exists(data / AG_GameSave) ? Utility::FromJson<GameSave>(readAll(data / AG_GameSave)) : std::nullopt;
        std::optional<GameCheckpoint> checkpoints;
        if (fs::exists(data / AG_Checkpoint))
            checkpoints = Utility::FromJson<GameCheckpoint>(readAll(data / AG_Checkpoint));
        const int expectedLevel =
            board ? board->level : std::max(1, checkpoints ? checkpoints->getLastCheckpoint() : 0);
        if (board && board->level > startLevel) ++progressKept;

        fs::remove(dir / "state.json");
        const int status = waitFor(start(args("verify.txt", 1000 + kill)));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "kill " << kill;
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".write-"))
                << "kill " << kill << ": a temp file outlived the next start";
        const auto state = nlohmann::json::parse(readAll(dir / "state.json"), nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << "kill " << kill;
        EXPECT_EQ(state["game"]["currentLevel"], expectedLevel) << "kill " << kill;
        startLevel = state["game"]["currentLevel"].get<int>();
        if (board) {
            ++resumedBoards;
            EXPECT_EQ(state["game"]["balls"].get<int>() + state["game"]["newBalls"].get<int>(), board->ballCount)
                << "kill " << kill;
        }
    }
    // The kills must have hit games in progress, not only starts.
    EXPECT_GT(resumedBoards, kKills / 2);
    // A killed game keeps the rounds it finished, not only what an orderly quit would have saved.
    EXPECT_GT(progressKept, kKills / 4);
    RecordProperty("temp_files_left_by_kills", leftTemps);
    RecordProperty("boards_resumed", resumedBoards);
    RecordProperty("kills_that_kept_progress", progressKept);
}

}  // namespace

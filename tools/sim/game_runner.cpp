/*
 * Keeps a limited number of child game processes busy and turns each one's exit into a table row.
 * runGames hands each index to start, which builds the command line, lays any saved board or day
 * file in the game's data folder and spawns the program. The map from pid to Game then ties a
 * reaped child back to its files. The child's result travels only through its report file, which
 * has to be parsed before the clean-up deletes it.
 */
#include "sim/game_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace rowfall::sim {

namespace fs = std::filesystem;

namespace {

// Length and digits are checked first, so the stoi calls below cannot throw, and the month is
// checked before it indexes the table. February holds 29 there and is cut to 28 outside leap
// years: 29022024 passes, 29022023 does not.
bool isDayKey(const std::string& s) {
    if (s.size() != 8 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const int d = std::stoi(s.substr(0, 2)), m = std::stoi(s.substr(2, 2)), y = std::stoi(s.substr(4));
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || y < 1) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= (m == 2 && !leap ? 28 : days[m - 1]);
}

// Turns ddMMyyyy into a number that sorts by date: 31122024 gives 20241231 and 01012025 gives
// 20250101, while comparing the names as text would put the January day first.
int dayOrder(const std::string& key) {
    return std::stoi(key.substr(4)) * 10000 + std::stoi(key.substr(2, 2)) * 100 + std::stoi(key.substr(0, 2));
}

struct Game {
    int index = 0;
    fs::path dataDir;
    fs::path report;
};

/// Starts one game; its process leads a group of its own (its trial copies join it), so a
/// Ctrl+C at the terminal reaches only this tool, which then ends the games itself.
pid_t start(const RunConfig& c, const Game& g) {
    std::vector<std::string> args = {c.program.string(), "--headless",
                                     "--autoplay",       c.strategy,
                                     "--seed",           std::to_string(c.firstSeed + std::uint64_t(g.index)),
                                     "--data-dir",       g.dataDir.string(),
                                     "--report",         g.report.string()};
    if (c.maxLevel > 0) args.insert(args.end(), {"--max-level", std::to_string(c.maxLevel)});
    if (c.aims > 0) args.insert(args.end(), {"--aims", std::to_string(c.aims)});
    if (c.boosters) args.emplace_back("--boosters");
    if (c.continueWith != "none") args.insert(args.end(), {"--continue", c.continueWith});
    if (!c.startBoard.empty()) {
        std::error_code ec;
        fs::copy_file(c.startBoard, g.dataDir / "GameSave", fs::copy_options::overwrite_existing, ec);
    }
    // Days are dealt out in turn: with three days, game 7 plays days[1]. The test for an empty
    // list also keeps the remainder from dividing by zero.
    if (c.mode == "daily" && !c.days.empty()) {
        const std::string& day = c.days[static_cast<std::size_t>(g.index) % c.days.size()];
        std::error_code ec;
        fs::copy_file(c.levelsDir / day, g.dataDir / day, fs::copy_options::overwrite_existing, ec);
        args.insert(args.end(), {"--daily", day});
    }
    // These pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Group 0 makes the child's pid its group id, which the kill(-pid) calls in runGames rely on.
    // The empty mask and default handlers keep it from inheriting signals that this process blocks
    // or ignores, so SIGTERM can end it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

fs::path makeWorkDir(const fs::path& fallback) {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0) {
        std::string folder = "/dev/shm/rowfall-sim-XXXXXX";
        if (::mkdtemp(folder.data()) != nullptr) return folder;
    }
    return fallback;
}

std::vector<std::string> dayFiles(const fs::path& folder) {
    std::vector<std::string> days;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file(ec) && isDayKey(name)) days.push_back(name);
    }
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return dayOrder(a) < dayOrder(b); });
    return days;
}

RunCounts runGames(const RunConfig& config, const std::atomic<bool>& stop,
                   const std::function<void(const GameRow&)>& onGame,
                   const std::function<void(const RunCounts&)>& onProgress) {
    RunCounts counts;
    std::map<pid_t, Game> running;
    int next = 0;
    std::error_code ec;
    fs::create_directories(config.workDir, ec);
    while ((next < config.games || !running.empty()) && !stop.load()) {
        while (static_cast<int>(running.size()) < std::max(1, config.jobs) && next < config.games && !stop.load()) {
            Game g;
            g.index = next++;
            g.dataDir = config.workDir / ("game-" + std::to_string(g.index));
            g.report = config.workDir / ("game-" + std::to_string(g.index) + ".json");
            fs::create_directories(g.dataDir, ec);
            const pid_t pid = start(config, g);
            if (pid < 0) {
                ++counts.failed;
                continue;
            }
            running.emplace(pid, std::move(g));
        }
        // Reached with nothing running when the last starts failed or stop was set; waiting then
        // would find no game to reap.
        if (running.empty()) break;
        int status = 0;
        // Reaps whichever child ends first, which may be one this function did not start; the
        // lookup below drops those.
        const pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) continue;  // a signal: look at `stop` again
        const auto it = running.find(pid);
        if (it == running.end()) continue;
        const Game g = it->second;
        running.erase(it);
        // The game's own trial copies may outlive it by a moment: end its whole group.
        ::kill(-pid, SIGKILL);
        const auto row =
            WIFEXITED(status) && WEXITSTATUS(status) == 0 ? gameFromReport(readFile(g.report)) : std::nullopt;
        fs::remove_all(g.dataDir, ec);
        fs::remove(g.report, ec);
        if (!row) {
            ++counts.failed;
            continue;
        }
        ++counts.done;
        onGame(*row);
        onProgress(counts);
    }
    if (stop.load()) {
        counts.stopped = true;
        // All groups get SIGTERM before the first wait, so the games shut down side by side;
        // SIGKILL after each wait catches what is left of that group.
        for (const auto& [pid, g] : running) ::kill(-pid, SIGTERM);
        for (const auto& [pid, g] : running) {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            ::kill(-pid, SIGKILL);
            fs::remove_all(g.dataDir, ec);
            fs::remove(g.report, ec);
        }
    }
    // Removes the whole folder with whatever is in it, so workDir must belong to this run alone.
    fs::remove_all(config.workDir, ec);
    return counts;
}

}  // namespace rowfall::sim

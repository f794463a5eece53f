// rowfall-sim: thousands of games of the real game played by its bot, as tables and pictures.
//
//   rowfall-sim run --games N --strategy S[,S...] [--seed FIRST] [--jobs J] [--mode normal|daily --levels DIR]
//                   [--max-level L] [--aims K] [--boosters] [--continue stars|video|none] [--rowfall PATH] --out DIR
//   rowfall-sim compare A B [--out DIR]
//   rowfall-sim plot RUN... --out DIR
//
// Every game is a `rowfall --headless --autoplay` process, so every number is what the game does.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sim/game_runner.h"
#include "sim/game_table.h"
#include "sim/plots.h"
#include "sim/statistics.h"

using namespace rowfall::sim;
namespace fs = std::filesystem;

namespace {

// Set by the handler and handed to runGames by reference, which is how a signal reaches the loop
// over the games.
std::atomic<bool> g_stop{false};
extern "C" void onStop(int) { g_stop.store(true); }

/// Ctrl+C and SIGTERM stop the run: no SA_RESTART, so the wait for a game wakes up at once.
void catchStop() {
    struct sigaction sa {};
    sa.sa_handler = onStop;
    // No further signals are held back while the handler runs; it only stores a flag, so being
    // interrupted does no harm.
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

fs::path defaultProgram() {
    std::error_code ec;
    // Resolves to the real path of this tool, so the game is found beside it whatever the current
    // folder is and however the tool was started.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / "rowfall";
        if (fs::exists(beside, ec)) return beside;
    }
    return "rowfall";  // from PATH
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    // Empty items are dropped, so "greedy,,human," gives greedy and human. Spaces are kept:
    // "greedy, human" yields " human", which the check in main refuses.
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

std::string clock(double seconds) {
    // Progress passes NAN while no game has finished, and that shows as "?" instead of a made-up
    // time.
    if (!std::isfinite(seconds) || seconds < 0) return "?";
    // Rounding comes before the split into fields, so 59.6 becomes 60 and prints as 1:00, never as
    // 0:60.
    const long s = std::lround(seconds);
    char text[32];
    if (s >= 3600) {
        // 3725 seconds gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, printed as 1:02:05.
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    }
    return text;
}

/// Progress on a terminal: one line redrawn in place; elsewhere: a plain line every tenth.
class Progress {
  public:
    // The terminal test is on stderr because that is where progress goes; stdout carries the
    // tables and can be redirected without changing this. Timing starts at construction, so build
    // the object right before the work.
    Progress(int total, std::string what) : total_(total), what_(std::move(what)), tty_(::isatty(STDERR_FILENO)) {}
    void update(int done) {
        const double elapsed = seconds();
        // An average since the start, not a recent speed: 25 of 100 games in 10 s is 2.5 games/s,
        // leaving 75 / 2.5 = 30 s. With nothing done the rate is 0, and the guard below avoids
        // dividing by it.
        const double rate = elapsed > 0 ? done / elapsed : 0.0;
        const double left = rate > 0 ? (total_ - done) / rate : NAN;
        if (tty_) {
            // Redraws at most ten times a second, so fast games do not flood the terminal. The
            // last update skips this limit, otherwise the bar could stop short of full.
            if (done < total_ && elapsed - lastDraw_ < 0.1) return;
            lastDraw_ = elapsed;
            constexpr int kWidth = 30;
            // Whole-number division rounds down: 50 of 200 fills 50 * 30 / 200 = 7 marks, and only
            // the last game fills all 30. The product fits an int, as main allows at most
            // 10,000,000 games. done must not exceed total_, or the count of dots would go
            // negative.
            const int filled = total_ > 0 ? done * kWidth / total_ : kWidth;
            std::fprintf(stderr, "\r%s [%s%s] %d/%d games  %.2f games/s  %s left ", what_.c_str(),
                         std::string(static_cast<std::size_t>(filled), '#').c_str(),
                         std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), done, total_, rate,
                         clock(left).c_str());
            // Until now the cursor has stayed on the redrawn line; this moves later output to a
            // fresh one.
            if (done >= total_) std::fprintf(stderr, "\n");
        } else {
            // For 250 games the step is 25. Under 10 games the division gives 0, and the lower
            // bound of 1 prevents a modulo by zero. A last game that is not on a step still gets
            // its line.
            const int step = std::max(1, total_ / 10);
            if (done % step != 0 && done != total_) return;
            std::fprintf(stderr, "rowfall-sim: %s %d/%d games, %.2f games/s, %s left\n", what_.c_str(), done, total_,
                         rate, clock(left).c_str());
        }
        std::fflush(stderr);
    }
    // For a run that was stopped: update ends the line only when every game is done, so the next
    // message would otherwise land on the bar.
    void endLine() const {
        if (tty_) std::fprintf(stderr, "\n");
    }
    // Also read by run after the last game, as the time a strategy took for the games/s column.
    // The steady clock is not moved by changes to the system time.
    [[nodiscard]] double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    int total_;
    std::string what_;
    bool tty_;
    // Below zero so that the first update is drawn even at 0 s elapsed: 0 - (-1) is well over the
    // 0.1 s limit.
    double lastDraw_ = -1.0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::vector<double> finalLevels(const std::vector<GameRow>& games) {
    std::vector<double> v;
    for (const GameRow& g : games) v.push_back(g.finalLevel);
    return v;
}

void printSummary(const std::map<std::string, std::vector<GameRow>>& groups,
                  const std::map<std::string, double>& seconds) {
    // Daily games end won or lost: their table says how many were won.
    bool daily = false;
    for (const auto& [strategy, games] : groups)
        daily = daily || std::any_of(games.begin(), games.end(), [](const GameRow& g) { return g.mode == "daily"; });
    std::printf("%-10s %7s %8s %7s %7s %11s %9s%s\n", "strategy", "games", "median", "p10", "p90", "mean score",
                "games/s", daily ? "      won" : "");
    // The map keeps its keys sorted, so rows come out in alphabetical order of strategy, not in
    // the order given on the command line.
    for (const auto& [strategy, games] : groups) {
        const auto levels = finalLevels(games);
        double score = 0;
        for (const GameRow& g : games) score += g.score;
        const auto it = seconds.find(strategy);
        // A strategy without a recorded time, or with a time of 0, shows 0.00. The time is
        // wall-clock time for all jobs together, so the rate grows with --jobs.
        const double rate = it != seconds.end() && it->second > 0 ? games.size() / it->second : 0.0;
        std::printf("%-10s %7zu %8.1f %7.1f %7.1f %11.1f %9.2f", strategy.c_str(), games.size(), median(levels),
                    percentile(levels, 10), percentile(levels, 90),
                    games.empty() ? 0.0 : score / static_cast<double>(games.size()), rate);
        if (daily)
            std::printf(" %8ld", static_cast<long>(std::count_if(games.begin(), games.end(),
                                                                 [](const GameRow& g) { return g.cause == "won"; })));
        std::printf("\n");
    }
}

// Zero or empty stands for "not given" in several fields. The ranges in main start at 1 for jobs
// and 2 for aims, so a 0 there can only come from leaving the option out.
struct RunArgs {
    int games = 0;
    std::string strategies;
    std::uint64_t seed = 1;
    int jobs = 0;
    std::string mode = "normal";
    std::string levels;
    int maxLevel = 0;
    int aims = 0;
    bool boosters = false;
    std::string continueWith = "none";
    std::string program;
    std::string startBoard;
    std::string out;
};

int run(const RunArgs& a) {
    RunConfig config;
    config.program = a.program.empty() ? defaultProgram() : fs::path(a.program);
    config.games = a.games;
    config.firstSeed = a.seed;
    // hardware_concurrency may return 0 when the count is unknown; the lower bound of 1 makes sure
    // there is at least one job.
    config.jobs = a.jobs > 0 ? a.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    config.mode = a.mode;
    config.maxLevel = a.maxLevel;
    config.aims = a.aims;
    config.boosters = a.boosters;
    config.continueWith = a.continueWith;
    config.startBoard = a.startBoard;
    const fs::path out = a.out;
    config.workDir = makeWorkDir(out / ".games");
    if (a.mode == "daily") {
        if (a.levels.empty()) {
            std::fprintf(stderr, "rowfall-sim: --mode daily needs --levels DIR\n");
            // Code 2 marks arguments that do not fit together or a folder without day files; code
            // 1 is for output that could not be written and for failed games.
            return 2;
        }
        config.levelsDir = a.levels;
        config.days = dayFiles(a.levels);
        if (config.days.empty()) {
            std::fprintf(stderr, "rowfall-sim: no day files (ddMMyyyy) in '%s'\n", a.levels.c_str());
            return 2;
        }
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    // An earlier run's table in the same folder is replaced, so each run to be kept needs its own
    // --out.
    std::ofstream table(out / "games.csv", std::ios::trunc);
    if (!table) {
        std::fprintf(stderr, "rowfall-sim: cannot write '%s'\n", (out / "games.csv").c_str());
        return 1;
    }
    writeGameHeader(table);
    // Puts the header on disk at once, so a run that dies before its first game still leaves a
    // table with its column names.
    table.flush();

    // Installed only now, when there is a table to keep; up to here Ctrl+C ends the tool at once.
    // The compare and plot commands never install it.
    catchStop();
    std::vector<GameRow> all;
    std::map<std::string, double> seconds;
    int failed = 0;
    bool stopped = false;
    // Strategies run one after another, and firstSeed is not moved on between them, so each
    // strategy starts from the same seed and their results can be compared.
    for (const std::string& strategy : splitList(a.strategies)) {
        config.strategy = strategy;
        Progress progress(config.games, strategy);
        // Both callbacks change shared state (the table, all, the progress line) without a lock,
        // so runGames must call them one at a time.
        const RunCounts counts = runGames(
            config, g_stop,
            [&](const GameRow& row) {
                writeGameRow(table, row);
                table.flush();  // a row written is a row kept, whatever stops the run
                all.push_back(row);
            },
            [&](const RunCounts& c) { progress.update(c.done); });
        seconds[strategy] = progress.seconds();
        failed += counts.failed;
        // A stop ends the whole run, not just this strategy: the ones still waiting are skipped,
        // and what was collected is written and summed up below.
        if (counts.stopped) {
            progress.endLine();
            stopped = true;
            break;
        }
    }
    // Built from the rows in memory after the loop, on a stopped run as well, so levels.csv covers
    // the same games as games.csv.
    std::ofstream levels(out / "levels.csv", std::ios::trunc);
    writeLevels(levels, levelRows(all));
    levels.flush();
    if (failed > 0) std::fprintf(stderr, "rowfall-sim: %d game(s) ended without a result\n", failed);
    if (stopped) {
        std::fprintf(stderr, "rowfall-sim: stopped; kept %zu games in %s\n", all.size(), (out / "games.csv").c_str());
        printSummary(byStrategy(all), seconds);
        // 130 is the shell's convention for a program ended by Ctrl+C: 128 plus signal number 2. A
        // stop by SIGTERM returns it too. The pictures are left out in this case.
        return 130;
    }
    printSummary(byStrategy(all), seconds);
    std::vector<PlotRun> runs;
    const auto levelTable = levelRows(all);
    for (const auto& [strategy, games] : byStrategy(all)) {
        // The rows are copied, as the grouped map is a temporary that ends with the loop. Level
        // rows come in one list for all strategies and are picked out by name.
        PlotRun r{strategy, games, {}};
        for (const LevelRow& l : levelTable)
            if (l.strategy == strategy) r.levels.push_back(l);
        runs.push_back(std::move(r));
    }
    std::string error;
    const auto pictures = drawPictures(runs, out, error);
    // An empty list is the sign of failure, and error then holds the reason. The two tables are
    // already on disk by now and stay.
    if (pictures.empty()) {
        std::fprintf(stderr, "rowfall-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("rowfall-sim: %zu games in %s (games.csv, levels.csv, %zu pictures)\n", all.size(), out.c_str(),
                pictures.size());
    // Failed games make the exit code 1 even though tables and pictures were written, so a script
    // notices an incomplete run.
    return failed > 0 ? 1 : 0;
}

/// A run folder read back: its games and level rows, split by strategy and labelled.
bool readRun(const fs::path& dir, const std::string& prefix, std::vector<PlotRun>& runs,
             std::map<std::string, std::vector<GameRow>>* games) {
    std::string error;
    // Both tables must be readable before anything is added to runs, so a folder with only one of
    // them contributes nothing.
    const auto table = readGames(dir / "games.csv", error);
    if (!table) {
        std::fprintf(stderr, "rowfall-sim: %s\n", error.c_str());
        return false;
    }
    const auto levels = readLevels(dir / "levels.csv", error);
    if (!levels) {
        std::fprintf(stderr, "rowfall-sim: %s\n", error.c_str());
        return false;
    }
    for (const auto& [strategy, rows] : byStrategy(*table)) {
        // The prefix goes into the label alone: compare's two runs become "A greedy" and "B
        // greedy" in the pictures, while the level rows are still matched by the plain name.
        PlotRun r{prefix + strategy, rows, {}};
        for (const LevelRow& l : *levels)
            if (l.strategy == strategy) r.levels.push_back(l);
        runs.push_back(std::move(r));
    }
    // The keys here carry no prefix, which is what lets compare look up a strategy of one run in
    // the other.
    if (games) *games = byStrategy(*table);
    return true;
}

int compare(const std::string& a, const std::string& b, const std::string& out) {
    std::vector<PlotRun> runs;
    std::map<std::string, std::vector<GameRow>> ga, gb;
    // Stops at the first folder that cannot be read; readRun has already said why. The call also
    // fills runs, used only if pictures are asked for.
    if (!readRun(a, "A ", runs, &ga) || !readRun(b, "B ", runs, &gb)) return 1;
    std::printf("%-10s %7s %7s %9s %9s %11s %19s  %s\n", "strategy", "games A", "games B", "median A", "median B",
                "difference", "95% interval", "verdict");
    int shown = 0;
    for (const auto& [strategy, rowsA] : ga) {
        const auto it = gb.find(strategy);
        // A strategy found in only one run gets no row in the table, though it still appears in
        // the pictures, which are drawn from runs.
        if (it == gb.end()) continue;
        const auto la = finalLevels(rowsA), lb = finalLevels(it->second);
        const Interval interval = bootstrapMedianDifference(la, lb);
        char range[48];
        std::snprintf(range, sizeof range, "[%+.1f, %+.1f]", interval.low, interval.high);
        // The difference is B minus A: medians of 12 and 15 print as +3.0, meaning that B got
        // further. The verdict follows from the interval, not from the size of the difference, so
        // a large one from few games can still be noise.
        std::printf("%-10s %7zu %7zu %9.1f %9.1f %+11.1f %19s  %s\n", strategy.c_str(), la.size(), lb.size(),
                    median(la), median(lb), median(lb) - median(la), range,
                    interval.excludesZero() ? "larger than the noise" : "within the noise");
        ++shown;
    }
    // Nothing to compare counts as a failure, and it is decided before any pictures are drawn.
    if (shown == 0) {
        std::fprintf(stderr, "rowfall-sim: the two runs have no strategy in common\n");
        return 1;
    }
    if (!out.empty()) {
        std::string error;
        if (drawPictures(runs, out, error).empty()) {
            std::fprintf(stderr, "rowfall-sim: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

int plot(const std::vector<std::string>& dirs, const std::string& out) {
    std::vector<PlotRun> runs;
    // One unreadable folder ends the command before anything is drawn, rather than giving pictures
    // with a run left out. The games are not asked for separately, as the pictures need only runs.
    for (const std::string& d : dirs)
        if (!readRun(d, dirs.size() > 1 ? "" : "", runs, nullptr)) return 1;
    std::string error;
    const auto pictures = drawPictures(runs, out, error);
    if (pictures.empty()) {
        std::fprintf(stderr, "rowfall-sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("rowfall-sim: %zu pictures in %s\n", pictures.size(), out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Plays many games of Rowfall with its bot and reports how hard the game is.", "rowfall-sim"};
    app.require_subcommand(1);

    RunArgs r;
    CLI::App* runCmd = app.add_subcommand("run", "Play games and write games.csv, levels.csv and the pictures");
    runCmd->add_option("--games", r.games, "Games per strategy")->required()->check(CLI::Range(1, 10'000'000));
    runCmd->add_option("--strategy", r.strategies, "random, greedy, careful or human; a comma list runs each")
        ->required()
        ->check([](const std::string& s) -> std::string {
            // The validator returns an empty string for a good value and the error text otherwise,
            // as CLI11 expects. It splits with the same function as run, so whatever passes here
            // is exactly what will be played.
            const auto list = splitList(s);
            if (list.empty()) return "expected a strategy";
            // Matching is exact and case-sensitive. The first unknown name is reported, cut to 40
            // characters so that a long argument cannot swamp the message.
            for (const std::string& one : list)
                if (one != "random" && one != "greedy" && one != "careful" && one != "human")
                    return "unknown strategy '" + one.substr(0, 40) + "'";
            return {};
        });
    runCmd->add_option("--seed", r.seed, "Seed of the first game; game i plays seed FIRST + i")->type_name("FIRST");
    runCmd->add_option("--jobs", r.jobs, "Games at once (default: every core)")->check(CLI::Range(1, 4096));
    // That daily mode also needs --levels is not expressed here; run tests it, once both values
    // are known.
    runCmd->add_option("--mode", r.mode, "normal or daily")->check(CLI::IsMember({"normal", "daily"}));
    runCmd->add_option("--levels", r.levels, "Daily mode: the folder of day files (rowfall-levels generate)")
        ->type_name("DIR");
    runCmd->add_option("--max-level", r.maxLevel, "End each game on reaching this level")
        ->check(CLI::Range(0, 1000000));
    runCmd->add_option("--aims", r.aims, "Aims the greedy strategies try (the game's default: 24)")
        ->check(CLI::Range(2, 360));
    runCmd->add_flag("--boosters", r.boosters, "The bot may buy boosters");
    runCmd->add_option("--continue", r.continueWith, "stars, video or none")
        ->check(CLI::IsMember({"stars", "video", "none"}));
    runCmd
        ->add_option("--start-board", r.startBoard,
                     "Normal mode: every game goes on from this saved board (a GameSave file)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    runCmd->add_option("--rowfall", r.program, "The game program (default: the one beside this tool, else PATH)");
    runCmd->add_option("--out", r.out, "Folder for the tables and pictures")->required()->type_name("DIR");

    std::string a, b, compareOut;
    CLI::App* compareCmd = app.add_subcommand("compare", "Two runs side by side: median levels and their difference");
    compareCmd->add_option("A", a, "The first run's folder")->required();
    compareCmd->add_option("B", b, "The second run's folder")->required();
    compareCmd->add_option("--out", compareOut, "Also draw both runs' pictures into this folder")->type_name("DIR");

    std::vector<std::string> plotDirs;
    std::string plotOut;
    CLI::App* plotCmd = app.add_subcommand("plot", "Draw the pictures of one or more runs together");
    plotCmd->add_option("RUN", plotDirs, "Run folders")->required();
    plotCmd->add_option("--out", plotOut, "Folder for the pictures")->required()->type_name("DIR");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    try {
        // A subcommand converts to true when it was the one parsed. Since one is required, plot is
        // what remains.
        if (*runCmd) return run(r);
        if (*compareCmd) return compare(a, b, compareOut);
        return plot(plotDirs, plotOut);
    } catch (const std::exception& e) {
        // Catches what the commands do not handle themselves, such as a filesystem call without an
        // error code, and turns it into a message and code 1 instead of an abort.
        std::fprintf(stderr, "rowfall-sim: stopped by an unexpected error: %s\n", e.what());
        return 1;
    }
}

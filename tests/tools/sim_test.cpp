// rowfall-sim through the real programs: it plays real games of `rowfall` and writes its tables
// and pictures into a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "common/program_runner.h"
#include "sim/game_table.h"
#include "sim/statistics.h"

namespace rowfall::sim {
namespace {

using test::TestFolder;
namespace fs = std::filesystem;

// The arguments pass through a shell, so a caller must put quotes round any path that may hold
// spaces. The game program's path goes last, after whatever the caller gives.
test::ProgramRun runSim(const std::string& args) {
    return test::runShell(std::string(ROWFALL_SIM_BINARY) + " " + args + " --rowfall " + ROWFALL_BINARY);
}

// A file that cannot be opened gives an empty string, not an error, so a caller notices it only by
// the text it fails to find.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The backquoted names the README gives after `marker` on one line.
std::vector<std::string> readmeColumns(const std::string& marker) {
    const std::string readme = readText(fs::path(ROWFALL_SOURCE_DIR) / "README.md");
    const auto at = readme.find(marker);
    if (at == std::string::npos) return {};
    // The length is counted from the end of the marker to the line's end: marker at 100, 22
    // characters long, newline at 180 gives 58 characters from 122. With no newline after it, the
    // count becomes huge and substr stops at the end of the text.
    const std::string line = readme.substr(at + marker.size(), readme.find('\n', at) - at - marker.size());
    std::vector<std::string> names;
    // Only lower-case letters and underscores match, so a column name with a digit or a capital
    // would be left out of the list. Both `line` and `quoted` need names of their own, because the
    // iterators keep referring to them.
    const std::regex quoted("`([a-z_]+)`");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

TEST(SimRun, WritesTheTablesTheReadmeListsAndThePictures) {
    TestFolder out("sim_run");
    const auto run =
        runSim("run --games 6 --strategy random --seed 4 --max-level 6 --jobs 3 --out '" + out.path().string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("median"), std::string::npos) << run.output;  // the summary table

    // Lists compare item by item, so the README must give the columns in the program's order as
    // well as by the same names.
    EXPECT_EQ(readmeColumns("`games.csv` columns:"), gameColumns());
    EXPECT_EQ(readmeColumns("`levels.csv` columns:"), levelColumns());
    std::string error;
    const auto games = readGames(out / "games.csv", error);
    ASSERT_TRUE(games) << error;
    ASSERT_EQ(games->size(), 6u);
    // A set makes the check independent of the order in which the three jobs finish. Together with
    // the count of six rows it also rules out a seed played twice: --seed 4 and six games must
    // give 4 to 9.
    std::set<std::uint64_t> seeds;
    for (const GameRow& g : *games) {
        seeds.insert(g.seed);
        EXPECT_EQ(g.strategy, "random");
        EXPECT_EQ(g.mode, "normal");
        EXPECT_GE(g.finalLevel, 1);
        EXPECT_LE(g.finalLevel, 6);
        EXPECT_TRUE(g.cause == "max-level" || g.cause == "bottom") << g.cause;
        EXPECT_GT(g.frames, 0);
    }
    EXPECT_EQ(seeds, (std::set<std::uint64_t>{4, 5, 6, 7, 8, 9}));
    const auto levels = readLevels(out / "levels.csv", error);
    ASSERT_TRUE(levels) << error;
    ASSERT_FALSE(levels->empty());
    EXPECT_EQ(levels->front().level, 1);
    EXPECT_EQ(levels->front().gamesAlive, 6);
    EXPECT_DOUBLE_EQ(levels->front().meanBalls, 1.0);  // a first game starts with one ball
    for (const char* name : {"final_levels", "survival", "difficulty"}) {
        // A PNG file starts with one non-text byte and then the letters PNG, hence the three
        // characters from index 1.
        EXPECT_EQ(readText(out / (std::string(name) + ".png")).substr(1, 3), "PNG") << name;
        EXPECT_NE(readText(out / (std::string(name) + ".svg")).find("<svg"), std::string::npos) << name;
    }
    EXPECT_FALSE(fs::exists(out / ".games"));  // the games' scratch folders are gone
}

/// A board a few rounds from its end at level 10 with 10 balls: where aiming well matters at once.
fs::path writeTightBoard(const TestFolder& folder) {
    // A fixed seed gives the same board on every run with one standard library. Another library
    // may shuffle differently, so the margin tested with this board must not hang on one exact
    // layout.
    std::mt19937 random(4);
    nlohmann::json cells = nlohmann::json::array();
    for (int row = 3; row <= 8; ++row) {
        // Taking the first three of a shuffled list gives three different columns, so no two
        // bricks share a cell. Six rows of three make 18 bricks, each worth 5 to 15 points.
        std::vector<int> columns = {0, 1, 2, 3, 4, 5, 6, 7};
        std::shuffle(columns.begin(), columns.end(), random);
        for (int i = 0; i < 3; ++i)
            cells.push_back({{"entity", "Target"},
                             {"type", "Square"},
                             {"score", 5 + int(random() % 11)},
                             {"row", row},
                             {"column", columns[std::size_t(i)]}});
    }
    const fs::path file = folder / "tight.json";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is handed to the program.
    std::ofstream(file) << nlohmann::json{
        {"ballCount", 10},
        {"level", 10},
        {"initialSpawnRowCount", 0},
        {"totalRowCount", 0},
        {"cells", cells}}.dump();
    return file;
}

// Final levels are capped at 17, so the last check can hold only if the median random game ends at
// 14 or lower. Changing the cap, the board or the number of aims moves that margin.
TEST(SimRun, GreedyOutlastsRandomOnTheSameSeeds) {
    TestFolder out("sim_greedy");
    const fs::path board = writeTightBoard(out);
    // A level cap keeps the greedy games short; random games mostly end below it. Three aims a
    // shot are enough for the margin, and each aim fewer is a fifth fewer rounds played.
    const auto run = runSim("run --games 50 --strategy random,greedy --aims 3 --max-level 17 --start-board '" +
                            board.string() + "' --out '" + (out / "run").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::string error;
    const auto games = readGames(out / "run" / "games.csv", error);
    ASSERT_TRUE(games) << error;
    std::map<std::string, std::vector<double>> levels;
    for (const GameRow& g : *games) levels[g.strategy].push_back(g.finalLevel);
    // The counts come first because the median of an empty list is 0: without them, a run with no
    // random games would make the comparison below far too easy. A strategy missing from the file
    // shows up here as a size of 0.
    ASSERT_EQ(levels["random"].size(), 50u);
    ASSERT_EQ(levels["greedy"].size(), 50u);
    // Nine greedy games in ten go further than the median random game, by three levels or more.
    EXPECT_GE(percentile(levels["greedy"], 10), median(levels["random"]) + 3) << run.output;
}

TEST(SimRun, ADailyRunCountsTheDaysWonAndDrawsTheirRate) {
    // Two days: one brick of one point (the bot's first good aim wins it) and bricks no single ball
    // breaks on the lowest rows (lost in the first round).
    TestFolder out("sim_daily");
    const fs::path days = out / "days";
    fs::create_directories(days);
    const auto brick = [](int score, int row, int column) {
        // Each inner pair starts with a string, which is what makes the JSON library build an
        // object from these braces instead of an array.
        return nlohmann::json{
            {"entity", "Target"}, {"type", "Square"}, {"score", score}, {"row", row}, {"column", column}};
    };
    // One number fills both row counts, so the level declares no more rows in total than it starts
    // with. The single ball is what puts a 900 point brick out of reach.
    const auto level = [](int rows, nlohmann::json cells) {
        return nlohmann::json{{"ballCount", 1},
                              {"level", 0},
                              {"initialSpawnRowCount", rows},
                              {"totalRowCount", rows},
                              {"cells", std::move(cells)}}
            .dump();
    };
    // A lone json in braces is an array to g++ but a copy of that json to clang: spelled out.
    std::ofstream(days / "01012027") << level(1, nlohmann::json::array({brick(1, 8, 1)}));
    std::ofstream(days / "02012027") << level(2, {brick(900, 0, 2), brick(900, 0, 7), brick(900, 1, 4)});
    std::ofstream(days / "notes.txt") << "not a day";  // ignored
    const auto run = runSim("run --games 2 --strategy greedy --aims 6 --mode daily --levels '" + days.string() +
                            "' --out '" + (out / "run").string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("won"), std::string::npos) << run.output;
    std::string error;
    const auto games = readGames(out / "run" / "games.csv", error);
    ASSERT_TRUE(games) << error;
    // Keyed by day, so a second game on the same day would replace the first one's cause.
    // Comparing the whole map also shows that notes.txt did not become a day.
    std::map<std::string, std::string> causes;
    for (const GameRow& g : *games) {
        EXPECT_EQ(g.mode, "daily");
        causes[g.day] = g.cause;
    }
    EXPECT_EQ(causes, (std::map<std::string, std::string>{{"01012027", "won"}, {"02012027", "bottom"}}));
    EXPECT_EQ(readText(out / "run" / "daily_win_rate.png").substr(1, 3), "PNG");
    EXPECT_NE(readText(out / "run" / "daily_win_rate.svg").find("<svg"), std::string::npos);
}

TEST(SimRun, CtrlCKeepsTheRowsWrittenAndSaysHowMany) {
    TestFolder out("sim_stop");
    const fs::path err = out / "stderr.txt";
    // The test forks by itself because it needs the process id of the simulator, not of a shell,
    // to send the signal to.
    const pid_t pid = ::fork();
    // The redirections come before execl because open descriptors carry over into the new program.
    // execl returns only if it fails; _exit then ends the child before it can run the rest of the
    // test as a second copy, and 127 fails the exit status check.
    if (pid == 0) {
        std::freopen(err.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        ::execl(ROWFALL_SIM_BINARY, ROWFALL_SIM_BINARY, "run", "--games", "100000", "--strategy", "random",
                "--max-level", "3", "--jobs", "2", "--rowfall", ROWFALL_BINARY, "--out", (out / "run").c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // Wait (bounded) for a few rows, then stop it the way Ctrl+C does.
    const auto rows = [&] {
        std::ifstream in(out / "run" / "games.csv");
        // Starting at -1 leaves out the header line: a header and three games count as 3. A file
        // not yet there counts as -1, so the wait simply goes on.
        int n = -1;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    };
    // Running out of time is not a failure here: the signal is sent anyway, and the check for at
    // least three games below reports it. The 100000 games asked for keep the program busy until
    // the signal comes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (rows() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGINT);
    // Waiting for the exit must come before any file is read, since the program still finishes its
    // tables after the signal. It has to exit by itself with 130, which is 128 plus SIGINT's
    // number 2; being killed by the signal would fail WIFEXITED.
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);

    std::string error;
    const auto games = readGames(out / "run" / "games.csv", error);
    ASSERT_TRUE(games) << error;
    // More games may end between the last count and the signal, so the exact number is unknown.
    // The message is therefore compared with the rows really found in the file.
    EXPECT_GE(games->size(), 3u);
    const std::string said = readText(err);
    EXPECT_NE(said.find("stopped; kept " + std::to_string(games->size()) + " games"), std::string::npos) << said;
    EXPECT_TRUE(readLevels(out / "run" / "levels.csv", error)) << error;
    EXPECT_FALSE(fs::exists(out / "run" / ".games"));
}

/// A games.csv of `levels` final levels, strategy greedy.
void writeRun(const fs::path& dir, const std::vector<int>& levels) {
    fs::create_directories(dir);
    std::ofstream games(dir / "games.csv");
    writeGameHeader(games);
    std::uint64_t seed = 1;
    for (int level : levels) {
        GameRow g;
        g.seed = seed++;
        g.strategy = "greedy";
        g.finalLevel = level;
        g.cause = "bottom";
        g.levels.push_back({1, 1, 2, 1});
        writeGameRow(games, g);
    }
    // This header is spelled out by hand, unlike the one for games.csv, so a change to the level
    // columns must be made here too. The figures repeat the one level record given to every game
    // above.
    std::ofstream(dir / "levels.csv") << "strategy,level,games_alive,mean_balls,mean_brick_points,mean_rows\n"
                                      << "greedy,1," << levels.size() << ",1,2,1\n";
}

TEST(SimCompare, SaysWhetherTheDifferenceOfMediansIsLargerThanTheNoise) {
    TestFolder dir("sim_compare");
    std::vector<int> base, same, better;
    for (int i = 0; i < 60; ++i) {
        // Sixty games go four times through 15 levels: 20 to 34 with median 27 for the base, 30 to
        // 44 with median 37 for the better run, hence +10.0. As 7 and 15 share no factor, i * 7 %
        // 15 also meets each remainder four times, so the median stays 27 and the difference +0.0.
        base.push_back(20 + i % 15);
        same.push_back(20 + (i * 7) % 15);  // the same levels in another order
        better.push_back(30 + i % 15);
    }
    writeRun(dir / "a", base);
    writeRun(dir / "b", same);
    writeRun(dir / "c", better);
    struct Case {
        const char* other;
        const char* verdict;
        const char* difference;
    };
    for (const Case& c : {Case{"b", "within the noise", "+0.0"}, Case{"c", "larger than the noise", "+10.0"}}) {
        const auto run = test::runShell(std::string(ROWFALL_SIM_BINARY) + " compare '" + (dir / "a").string() + "' '" +
                                        (dir / c.other).string() + "' --out '" + (dir / "pictures").string() + "'");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.verdict), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.difference), std::string::npos) << run.output;
    }
    EXPECT_TRUE(fs::exists(dir / "pictures" / "survival.svg"));
    // A folder that holds no run is one line and a failure.
    const auto bad = test::runShell(std::string(ROWFALL_SIM_BINARY) + " compare '" + (dir / "a").string() + "' '" +
                                    (dir / "none").string() + "'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("cannot read"), std::string::npos) << bad.output;
}

TEST(SimStatistics, PercentilesAndTheBootstrapInterval) {
    EXPECT_DOUBLE_EQ(median({}), 0.0);
    EXPECT_DOUBLE_EQ(median({3, 1, 2}), 2.0);
    // With an even count the median is the mean of the two middle values after sorting, here 2 and
    // 3.
    EXPECT_DOUBLE_EQ(median({4, 1, 3, 2}), 2.5);
    // Percentiles interpolate between neighbours: 10% of the way along five values is position
    // 0.4, so 10 + 0.4 * (20 - 10) = 14. At 100 the position is exactly the last value, with no
    // neighbour above it.
    EXPECT_DOUBLE_EQ(percentile({10, 20, 30, 40, 50}, 10), 14.0);
    EXPECT_DOUBLE_EQ(percentile({10, 20, 30, 40, 50}, 100), 50.0);
    std::vector<double> a, b;
    for (int i = 0; i < 100; ++i) {
        a.push_back(i % 10);
        b.push_back(i % 10 + 5);
    }
    // The medians are 4.5 and 9.5, and the difference is the second list minus the first, so the
    // interval must hold +5 and stay clear of zero. Swapping the arguments would turn the sign.
    const Interval shifted = bootstrapMedianDifference(a, b);
    EXPECT_LE(shifted.low, 5.0);
    EXPECT_GE(shifted.high, 5.0);
    EXPECT_TRUE(shifted.excludesZero());
    EXPECT_FALSE(bootstrapMedianDifference(a, a).excludesZero());
}

TEST(SimTables, AReportThatIsNotOneIsRefused) {
    // Three ways to be wrong: text that does not parse, an object with only a seed, and valid JSON
    // that is not an object. Each must come back as an empty result, since an exception would fail
    // the test.
    EXPECT_FALSE(gameFromReport("not json"));
    EXPECT_FALSE(gameFromReport("{\"seed\": 1}"));
    EXPECT_FALSE(gameFromReport("[1,2]"));
}

}  // namespace
}  // namespace rowfall::sim

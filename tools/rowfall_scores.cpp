// rowfall-scores: the daily leaderboard that checks every result by playing its replay.
//
//   rowfall-scores serve --db URL --levels DIR [--port 8766] [--bind 127.0.0.1] [...]
//   rowfall-scores verify-one --day D --level FILE [--max-frames N] REPLAY    (run by serve)
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/log/log.h"
#include "scores/replay_check.h"
#include "scores/score_server.h"
#include "scores/score_store.h"

using namespace rowfall::scores;

namespace {

// Written by the signal handler and polled by serve. The handler does nothing but this store,
// since locking, allocating or printing is not allowed in a signal handler.
std::atomic<bool> g_stop{false};
extern "C" void onStopSignal(int) { g_stop.store(true); }

// Keeps a line and its flush together when several threads log, as the server is given logLine as
// its log function.
std::mutex g_logMutex;
void logLine(const std::string& line) {
    std::lock_guard lock(g_logMutex);
    std::fprintf(stdout, "%s\n", line.c_str());
    // Standard output is buffered in blocks when it is a pipe or a file; without the flush, lines
    // would show up late or be lost in a crash.
    std::fflush(stdout);
}

std::optional<std::string> readFile(const std::string& path, std::size_t max) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    std::array<char, 65536> buf{};
    // The last, shorter read sets the fail state though it did deliver bytes, so gcount is asked
    // as well. A file of 70,000 bytes gives 65,536, then 4,464 with the stream failed, then 0,
    // which ends the loop.
    while (in.read(buf.data(), buf.size()) || in.gcount() > 0) {
        bytes.append(buf.data(), std::size_t(in.gcount()));
        // Exactly max bytes are accepted. Testing after each piece means a huge file is given up
        // at most one 64 KiB piece past the limit.
        if (bytes.size() > max) return std::nullopt;
    }
    return bytes;
}

int serve(const std::string& db, ScoreServerOptions options, Budget budget) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.levels, ec)) {
        std::fprintf(stderr, "rowfall-scores: '%s' is not a folder of levels\n", options.levels.c_str());
        return 2;
    }
    std::unique_ptr<ScoreStore> store;
    // main has no catch of its own, so a database that cannot be opened must be handled here to
    // end in a message and code 1.
    try {
        store = openScoreStore(db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rowfall-scores: %s\n", e.what());
        return 1;
    }
    // The link leads to this very program, which the verifier needs to start verify-one as a
    // separate process. /proc makes this specific to Linux.
    const ProcessVerifier verifier(std::filesystem::read_symlink("/proc/self/exe", ec), budget);
    // Declared after store and verifier, so it is destroyed before them; keep that order, since it
    // is given both.
    ScoreServer server(*store, verifier, options, logLine);
    const auto port = server.start();
    if (!port) {
        std::fprintf(stderr, "rowfall-scores: cannot listen on %s:%d (is the port taken by another program?)\n",
                     options.bind.c_str(), options.port);
        return 1;
    }
    // With SIGPIPE ignored, writing to a connection the client has closed returns an error instead
    // of ending the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    logLine("rowfall-scores: serving http://" + options.bind + ":" + std::to_string(*port) + "/ on " + redactedUrl(db) +
            " (schema " + std::to_string(store->schemaVersion()) + ")");
    while (!g_stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Reached within about 100 ms of the signal, the length of one sleep of the polling loop.
    server.stop();
    logLine("rowfall-scores: stopped");
    return 0;
}

int verifyOne(const std::string& day, const std::string& levelFile, std::uint64_t maxFrames, const std::string& file) {
    // The limits are 1 MiB for the level and 64 MiB for the replay; a larger file is reported just
    // like an unreadable one.
    const auto level = readFile(levelFile, std::size_t{1} << 20);
    const auto replay = readFile(file, std::size_t{64} << 20);
    if (!level || !replay) {
        std::printf("{\"ok\":false,\"reason\":\"cannot read the replay or the level\"}\n");
        return 1;
    }
    // The exit code is 0 whatever checkReplay found: the verdict is in the printed line, and code
    // 1 is kept for files that could not be read.
    std::printf("%s\n", checkReplay(*replay, day, *level, maxFrames).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    rf::log::setEnabled(false);
    CLI::App app{"The daily leaderboard of Rowfall: every result is checked by playing its replay.", "rowfall-scores"};
    app.require_subcommand(1);

    std::string db;
    ScoreServerOptions options;
    Budget budget;
    std::string levels;
    auto* serveCommand = app.add_subcommand("serve", "Serve the leaderboard over HTTP");
    serveCommand->add_option("--db", db, "Database: sqlite:FILE (or a file path) or postgresql://...")
        ->required()
        ->type_name("URL");
    serveCommand->add_option("--levels", levels, "Folder of the daily level files the level host serves")
        ->required()
        ->type_name("DIR");
    // Unlike default_str, default_val also stores the value in the variable, so the numbers given
    // here win over the initial values in ScoreServerOptions and Budget.
    serveCommand->add_option("--port", options.port, "Port (0: any free port)")
        ->default_val(8766)
        ->check(CLI::Range(0, 65535));
    serveCommand->add_option("--bind", options.bind, "IPv4 address to listen on")->default_val("127.0.0.1");
    serveCommand->add_option("--workers", options.workers, "Results checked at once")
        ->default_val(2)
        ->check(CLI::Range(1, 256));
    serveCommand->add_option("--queue", options.queue, "Results waiting to be checked, at most")
        ->default_val(8)
        ->check(CLI::Range(1, 10000));
    serveCommand->add_option("--threads", options.threads, "Event threads")->default_val(2)->check(CLI::Range(1, 64));
    serveCommand->add_option("--max-connections", options.maxConnections, "Open connections, at most")
        ->default_val(1024)
        ->check(CLI::Range(1, 100000));
    serveCommand->add_option("--cpu-seconds", budget.cpuSeconds, "CPU time one check may take")
        ->default_val(20)
        ->check(CLI::Range(1, 3600));
    // Passing the field's own value keeps the default defined in Budget and shows it in the help.
    // The upper bound is 2^32, or 4,294,967,296 frames.
    serveCommand->add_option("--max-frames", budget.maxFrames, "Frames one replay may play")
        ->default_val(budget.maxFrames)
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 32));
    serveCommand->add_option("--rate", options.submissionsPerMinute, "Submissions a minute per address and per player")
        ->default_val(10)
        ->check(CLI::Range(1, 100000));

    std::string day, levelFile, replayFile;
    // A separate variable from serve's budget, copied before parsing so that both commands start
    // from the same default.
    std::uint64_t maxFrames = budget.maxFrames;
    auto* verifyCommand =
        app.add_subcommand("verify-one", "Play one replay and print what it reached (the server runs this)");
    verifyCommand->add_option("--day", day, "Day key ddMMyyyy")->required();
    verifyCommand->add_option("--level", levelFile, "The day's level file")->required();
    verifyCommand->add_option("--max-frames", maxFrames, "Frames the replay may play")->default_val(maxFrames);
    verifyCommand->add_option("replay", replayFile, "The replay file")->required();

    // The macro returns from main with the proper exit code on a parse error or a request for
    // help.
    CLI11_PARSE(app, argc, argv);
    if (*serveCommand) {
        options.levels = levels;
        return serve(db, options, budget);
    }
    return verifyOne(day, levelFile, maxFrames, replayFile);
}

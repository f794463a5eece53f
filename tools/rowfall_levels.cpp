// rowfall-levels: the daily level files of the game, generated and served.
//
//   rowfall-levels serve --root DIR [--port 8765] [--bind 127.0.0.1] [--threads N]
//                        [--max-connections N] [--max-per-address N] [--access-log FILE|-]
//   rowfall-levels generate --year YYYY --out DIR
//   rowfall-levels check DIR|FILE...
//
// The served files are static: any web server or object store can publish the same folder
// under ".../dailychallenge/<ddMMyyyy>" (the README shows an nginx snippet and a bucket layout).
#include <pthread.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "daily/daily_challenge_generator.h"
#include "daily/daily_level_check.h"
#include "level_server.h"
#include "platform/core/date.h"
#include "platform/core/random.h"
#include "platform/log/log.h"
#include "platform/store/files.h"

using namespace rowfall;

namespace {

namespace fs = std::filesystem;

/// The level files of a folder: its regular files named like a day (what the host serves), sorted.
std::vector<fs::path> dayFilesIn(const fs::path& folder, std::size_t& others) {
    // The count in others is only added to, never reset, so the caller must start it at zero.
    // Subfolders count there too, as does a file whose name is not eight digits.
    std::vector<fs::path> files;
    std::error_code ec;
    // A folder that cannot be opened gives an end iterator here, so the result is an empty list
    // and no error. A failure while stepping from one entry to the next does throw, and main turns
    // that into exit code 1.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Only the shape of the name is tested, not the calendar: 99999999 passes. The lambda
        // takes unsigned char because std::isdigit is undefined for negative values, which a plain
        // char can hold for bytes above 127.
        const bool dayName =
            name.size() == 8 && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
        std::error_code typeEc;
        // The test follows symbolic links, so a link to a regular file is kept, while a dangling
        // link or a folder with an eight-digit name goes to others. With an error code passed in,
        // a failed lookup reads as false instead of throwing.
        if (dayName && entry.is_regular_file(typeEc))
            files.push_back(entry.path());
        else
            ++others;
    }
    // Directory order is unspecified, so sorting makes reports repeatable. It is an order of
    // names, not of dates: 01022025 (1 February) comes before 02012025 (2 January).
    std::sort(files.begin(), files.end());
    return files;
}

/// Reads a file to check, at most one byte beyond what the game would take (so it shows as too big).
std::optional<std::string> readLevelFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The size is fixed before reading, so a huge file costs no more memory than one just over the
    // limit.
    std::string text(kMaxDailyLevelBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case here. Only
    // badbit means that reading itself broke, so in.fail() would be the wrong test.
    if (in.bad()) return std::nullopt;
    // Cuts the zero padding down to what was really read. An empty file gives an empty string, not
    // nullopt, and so goes on to be judged by CheckDailyLevel.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

DailyLevelCheck checkFile(const fs::path& path) {
    // The reader's own warning lines say what the report says; only the report is printed.
    struct QuietReader {
        // Tying the capture to an object's lifetime ends it on each way out of checkFile, the
        // early return and an exception included.
        QuietReader() {
            // Errors still reach stderr; lower levels are dropped. The length is passed to fprintf
            // because a string_view need not end in a zero byte.
            rf::log::setCapture([](rf::log::Level level, std::string_view text) {
                if (level == rf::log::Level::Error) std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
            });
        }
        // This sets an empty capture rather than putting back an earlier one, so checkFile must
        // not be called while another capture is meant to stay in force.
        ~QuietReader() { rf::log::setCapture({}); }
    } quiet;
    if (std::optional<std::string> text = readLevelFile(path)) return CheckDailyLevel(*text);
    // A read failure is put into the same result type as a refused level, so callers need no
    // separate path for it.
    DailyLevelCheck unreadable;
    unreadable.report.refused = "cannot be read";
    return unreadable;
}

int check(const std::vector<std::string>& paths) {
    std::size_t checked = 0, fine = 0;
    bool missing = false;
    for (const std::string& arg : paths) {
        std::error_code ec;
        std::vector<fs::path> files;
        std::size_t others = 0;
        // With an error code a failed lookup counts as "not a folder" and falls through to the
        // exists test, so a bad path ends as a message rather than an exception.
        if (fs::is_directory(arg, ec)) {
            files = dayFilesIn(arg, others);
            if (others > 0)
                std::printf("%s: %zu entr%s not named like a day (ddMMyyyy) left out\n", arg.c_str(), others,
                            others == 1 ? "y" : "ies");
        } else if (fs::exists(arg, ec)) {
            // A file named directly is checked whatever it is called; the eight-digit rule applies
            // only to what is found inside a folder.
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "rowfall-levels: '%s': no such file or folder\n", arg.c_str());
            // The remaining arguments are still checked, but the exit code will be 1 even if all
            // of those are fine.
            missing = true;
            continue;
        }
        for (const fs::path& file : files) {
            const DailyLevelCheck result = checkFile(file);
            ++checked;
            fine += result.fine() ? 1 : 0;
            // No line end is added after describe(), so its text has to bring its own.
            std::printf("%s: %s", file.string().c_str(), result.describe().c_str());
        }
    }
    std::printf("rowfall-levels: %zu level%s checked, %zu fine, %zu not\n", checked, checked == 1 ? "" : "s", fine,
                checked - fine);
    // Scripts can rely on this code: 3 checked with 2 fine gives 1. An empty folder gives 0 of 0,
    // which counts as success.
    return missing || fine != checked ? 1 : 0;
}

/// The host serves every file as it is (the game decides), but says at start-up which the game
/// would refuse or mend.
void warnAboutBadLevels(const fs::path& root) {
    // dayFilesIn needs the others count, but it is not reported here: a server's folder may hold
    // other things without a word about them.
    std::size_t others = 0, bad = 0;
    const std::vector<fs::path> files = dayFilesIn(root, others);
    for (const fs::path& file : files) {
        // Each file is read and checked in full before serve binds the port, so start-up takes
        // longer as the folder grows.
        const DailyLevelCheck result = checkFile(file);
        if (result.fine()) continue;
        ++bad;
        std::fprintf(stderr, "rowfall-levels: warning: %s: %s\n", file.string().c_str(), result.firstProblem().c_str());
    }
    std::fprintf(stderr, "rowfall-levels: %zu level file%s, %zu fine\n", files.size(), files.size() == 1 ? "" : "s",
                 files.size() - bad);
}

// These initial values are what applies when an option is left out. The default_str calls in main
// only feed the help text, so a default has to be changed in both places.
struct ServeFlags {
    std::string root;
    std::string host = "127.0.0.1";
    int port = rowfall::LevelServer::kDefaultPort;
    unsigned threads = 0;
    unsigned maxConnections = 4096;
    unsigned maxPerAddress = 0;
    std::string accessLog = "-";
};

/// Room for as many sockets as the host allows: each open connection is one.
void raiseOpenFileLimit() {
    rlimit limit{};
    // A process may raise its soft limit up to the hard one without privileges: soft 1024 and hard
    // 4096 becomes 4096. If either call fails the server simply runs with the old limit.
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int serve(const ServeFlags& flags) {
    std::error_code ec;
    if (!std::filesystem::is_directory(flags.root, ec)) {
        std::fprintf(stderr, "rowfall-levels: '%s' is not a folder\n", flags.root.c_str());
        // Code 2 stands for a bad argument (folder or log file), 1 for an address that cannot be
        // had.
        return 2;
    }
    std::FILE* log = nullptr;
    if (flags.accessLog == "-") {
        log = stdout;
    } else if (!flags.accessLog.empty()) {
        // Append mode keeps the lines of earlier runs across a restart.
        log = std::fopen(flags.accessLog.c_str(), "a");
        if (log == nullptr) {
            std::fprintf(stderr, "rowfall-levels: cannot open the access log '%s'\n", flags.accessLog.c_str());
            return 2;
        }
    }
    warnAboutBadLevels(flags.root);
    raiseOpenFileLimit();
    // SIGINT and SIGTERM are taken by this thread alone (sigwait below): every worker thread starts
    // with them blocked, and stopping runs as plain code rather than in a signal handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit the mask of the thread that makes them, so this must come before the
    // server is created. A signal sent from here on stays pending until sigwait takes it, so one
    // that arrives during start-up is not lost.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    rowfall::LevelServer::Options options;
    options.threads = flags.threads;
    options.maxConnections = flags.maxConnections;
    options.maxPerAddress = flags.maxPerAddress;
    options.accessLog = log;
    rowfall::LevelServer server(flags.root, options);
    const std::optional<int> bound = server.bind(flags.host, flags.port);
    if (!bound) {
        std::fprintf(stderr, "rowfall-levels: cannot listen on %s:%d (is the port taken by another program?)\n",
                     flags.host.c_str(), flags.port);
        return 1;
    }
    server.listenInBackground();
    // Prints the bound port, not the flag: with --port 0 the system picks one, and this line is
    // where the user learns it.
    std::fprintf(stderr, "rowfall-levels: serving %s on http://%s:%d/dailychallenge/\n", flags.root.c_str(),
                 flags.host.c_str(), *bound);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "rowfall-levels: %s: finishing the requests under way\n",
                 signal == SIGINT ? "SIGINT" : "SIGTERM");
    server.stop();
    std::fprintf(stderr, "rowfall-levels: stopped after %zu requests\n", server.requestsAnswered());
    if (log != nullptr && log != stdout) std::fclose(log);
    return 0;
}

int generate(int year, const std::string& out) {
    rf::rng().seed(rf::Random::entropySeed());
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // The outcome of create_directories is ignored and the folder itself is tested instead. That
    // covers a folder that was there already, a failed creation and a path that is a plain file.
    if (!std::filesystem::is_directory(out, ec)) {
        std::fprintf(stderr, "rowfall-levels: cannot create the folder '%s'\n", out.c_str());
        return 1;
    }
    // The output folder reaches the generator only through this root, so it has to be set before
    // GenerateYear.
    rf::files::setRoot(out);
    DailyChallengeGenerator generator;
    if (!generator.GenerateYear(year, "")) {
        std::fprintf(stderr, "rowfall-levels: could not write every level into '%s'\n", out.c_str());
        return 1;
    }
    // The number is worked out from the calendar, not counted while writing: 366 for 2024, 365 for
    // 2025. It holds because this point is reached only when GenerateYear reported success.
    const int days = rf::Date::isLeapYear(year) ? 366 : 365;
    std::printf("rowfall-levels: wrote %d levels of %d into %s\n", days, year, out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The game's diagnostic lines are for developers of the game, not for this tool's users.
    rf::log::setEnabled(false);
    CLI::App app{"Daily level files of Rowfall: generate a year, check them, or serve a folder of them.",
                 "rowfall-levels"};
    // Parsing fails without a subcommand, which is why the dispatch at the end can fall through to
    // generate without testing for it.
    app.require_subcommand(1);

    // The options keep references to these variables and write to them during parse, so they must
    // live in main and not in a narrower scope.
    ServeFlags flags;
    CLI::App* serveCmd = app.add_subcommand("serve", "Serve GET /dailychallenge/<ddMMyyyy> from a folder");
    serveCmd->add_option("--root", flags.root, "Folder of level files")->required()->type_name("DIR");
    serveCmd->add_option("--port", flags.port, "Port (0: any free port)")
        ->check(CLI::Range(0, 65535))
        ->type_name("N")
        ->default_str("8765");
    serveCmd->add_option("--bind", flags.host, "Address to listen on")->type_name("ADDR")->default_str("127.0.0.1");
    serveCmd->add_option("--threads", flags.threads, "Worker threads, each an event loop (0: one per core, at most 8)")
        ->check(CLI::Range(0, 256))
        ->type_name("N")
        ->default_str("0");
    serveCmd->add_option("--max-connections", flags.maxConnections, "Open connections at most")
        ->check(CLI::Range(1, 1'000'000))
        ->type_name("N")
        ->default_str("4096");
    serveCmd
        ->add_option("--max-per-address", flags.maxPerAddress,
                     "Open connections from one address at most (0: no limit)")
        ->check(CLI::Range(0, 1'000'000))
        ->type_name("N")
        ->default_str("0");
    serveCmd
        ->add_option("--access-log", flags.accessLog,
                     "Access log in the combined format (-: standard output; empty: none)")
        ->type_name("FILE")
        ->default_str("-");

    int year = 0;
    std::string out;
    CLI::App* generateCmd = app.add_subcommand("generate", "Write one level per day of a year");
    generateCmd->add_option("--year", year, "The year")->required()->check(CLI::Range(1, 9999))->type_name("YYYY");
    generateCmd->add_option("--out", out, "Output folder (created if missing)")->required()->type_name("DIR");

    std::vector<std::string> checkPaths;
    CLI::App* checkCmd = app.add_subcommand(
        "check", "Read level files with the game's rules; report what it would refuse, drop or change");
    checkCmd->add_option("paths", checkPaths, "Level files, or folders of them (files named ddMMyyyy)")
        ->required()
        ->type_name("DIR|FILE");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives as a ParseError; exit prints the right text and returns
        // 0 for it, and a nonzero code for real mistakes.
        return app.exit(e);
    }
    try {
        if (*serveCmd) return serve(flags);
        if (*checkCmd) return check(checkPaths);
        return generate(year, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rowfall-levels: stopped by an unexpected error: %s\n", e.what());
        return 1;
    }
}

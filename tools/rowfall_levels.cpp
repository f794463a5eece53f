// rowfall-levels: the daily level files of the game, generated and served.
//
//   rowfall-levels serve --root DIR [--port 8765] [--bind 127.0.0.1]
//   rowfall-levels generate --year YYYY --out DIR
//
// The served files are static: any web server or object store can publish the same folder
// under ".../dailychallenge/<ddMMyyyy>"; this one is for local play and tests.
#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "daily/daily_challenge_generator.h"
#include "level_server.h"
#include "platform/core/date.h"
#include "platform/core/random.h"
#include "platform/log/log.h"
#include "platform/store/files.h"

using namespace rowfall;

namespace {

std::atomic<bool> g_stop{false};
extern "C" void onStopSignal(int) { g_stop.store(true); }

int serve(const std::string& root, const std::string& host, int port) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        std::fprintf(stderr, "rowfall-levels: '%s' is not a folder\n", root.c_str());
        return 2;
    }
    rowfall::LevelServer server(root);
    const std::optional<int> bound = server.bind(host, port);
    if (!bound) {
        std::fprintf(stderr, "rowfall-levels: cannot listen on %s:%d (is the port taken by another program?)\n",
                     host.c_str(), port);
        return 1;
    }
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    server.listenInBackground();
    std::printf("rowfall-levels: serving %s on http://%s:%d/dailychallenge/\n", root.c_str(), host.c_str(), *bound);
    std::fflush(stdout);
    while (!g_stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}

int generate(int year, const std::string& out) {
    rf::rng().seed(rf::Random::entropySeed());
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (!std::filesystem::is_directory(out, ec)) {
        std::fprintf(stderr, "rowfall-levels: cannot create the folder '%s'\n", out.c_str());
        return 1;
    }
    rf::files::setRoot(out);
    DailyChallengeGenerator generator;
    if (!generator.GenerateYear(year, "")) {
        std::fprintf(stderr, "rowfall-levels: could not write every level into '%s'\n", out.c_str());
        return 1;
    }
    const int days = rf::Date::isLeapYear(year) ? 366 : 365;
    std::printf("rowfall-levels: wrote %d levels of %d into %s\n", days, year, out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The game's diagnostic lines are for developers of the game, not for this tool's users.
    rf::log::setEnabled(false);
    CLI::App app{"Daily level files of Rowfall: generate a year, or serve a folder of them.", "rowfall-levels"};
    app.require_subcommand(1);

    std::string root;
    std::string host = "127.0.0.1";
    int port = rowfall::LevelServer::kDefaultPort;
    CLI::App* serveCmd = app.add_subcommand("serve", "Serve GET /dailychallenge/<ddMMyyyy> from a folder");
    serveCmd->add_option("--root", root, "Folder of level files")->required()->type_name("DIR");
    serveCmd->add_option("--port", port, "Port (0: any free port)")
        ->check(CLI::Range(0, 65535))
        ->type_name("N")
        ->default_str("8765");
    serveCmd->add_option("--bind", host, "Address to listen on")->type_name("ADDR")->default_str("127.0.0.1");

    int year = 0;
    std::string out;
    CLI::App* generateCmd = app.add_subcommand("generate", "Write one level per day of a year");
    generateCmd->add_option("--year", year, "The year")->required()->check(CLI::Range(1, 9999))->type_name("YYYY");
    generateCmd->add_option("--out", out, "Output folder (created if missing)")->required()->type_name("DIR");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    try {
        if (*serveCmd) return serve(root, host, port);
        return generate(year, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rowfall-levels: stopped by an unexpected error: %s\n", e.what());
        return 1;
    }
}

#pragma once
// rowfall-scores' HTTP side: the daily leaderboard.
//
//   POST /dailychallenge/<day>/results      multipart: replay, player, secret, name, claim
//   GET  /dailychallenge/<day>/leaderboard?limit=N&around=<player id>
//   GET  /replays/<entry id>
//
// Event-driven on libmicrohttpd (epoll), like the level host: slow or idle clients hold a
// connection slot, not a thread. A submission is parsed on the event thread, then its connection is
// suspended while a worker checks the secret, plays the replay in a child process and stores what
// the playback reached; the connection resumes with the answer. A full queue answers 429 at once.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "verification.h"

namespace rowfall::scores {

class ScoreStore;

struct ScoreServerOptions {
    std::string bind = "127.0.0.1";
    int port = 8766;               // 0: any free port
    std::filesystem::path levels;  // the folder of level files the level host serves
    int threads = 2;               // event threads
    int workers = 2;               // checks at once
    std::size_t queue = 8;         // checks waiting at most
    unsigned maxConnections = 1024;
    unsigned maxPerAddress = 64;
    unsigned idleTimeoutSeconds = 15;
    int submissionsPerMinute = 10;  // per address and per player
};

class ScoreServer {
  public:
    /// Lines of the request log (one per request) and of errors go to `log`.
    using Check = std::function<Verified(const VerifyJob&)>;
    ScoreServer(ScoreStore& store, Check check, ScoreServerOptions options,
                std::function<void(const std::string&)> log);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    /// Starts serving; the port it listens on, or nothing (the reason is logged).
    [[nodiscard]] std::optional<int> start();
    /// Stops taking connections, lets the checks in flight answer, then stops.
    void stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rowfall::scores

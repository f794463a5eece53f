#pragma once
// LevelServer: serves a folder of daily level files over HTTP, for local play, tests and small
// production hosts.
//
//   GET|HEAD /dailychallenge/<8 digits>   the file of that name in the root, as application/json
//   anything else                         404 (other methods on a day: 405)
//
// Only eight-digit names are looked up, so no request can name another file; a name that is a
// symbolic link leading out of the root, or is not a regular file, or is bigger than a level can
// be, is answered 404 as well. No listing. Loopback unless told otherwise.
//
// Event-driven (libmicrohttpd, one epoll loop per worker thread), so a connection that sends
// nothing or a byte at a time costs a socket, never a thread. Every connection must deliver a
// complete request head within the header deadline of connecting or of its previous answer, however
// it drips; a stalled reader is dropped after the same time without progress. Answers carry ETag and
// Last-Modified (304 to a matching If-None-Match / If-Modified-Since), Cache-Control (a day over
// everywhere on Earth is immutable, later days are kept briefly), gzip when the client asks, and one
// access-log line each in the combined format. stop() lets requests already under way finish.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace rowfall {

class LevelServer {
  public:
    /// Files above this are never served (a day's level is about 20 KB).
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    static constexpr int kDefaultPort = 8765;

    struct Options {
        /// Worker threads, each with its own event loop (0: one per core, at most 8).
        unsigned threads = 0;
        /// Open connections at most, all workers together; more are accepted and closed at once.
        unsigned maxConnections = 4096;
        /// Open connections from one address at most (0: no limit; behind a CDN or a NAT many
        /// players share an address).
        unsigned maxPerAddress = 0;
        /// A request head must be complete this long after the connection opened or the previous
        /// answer went out; a connection that sends nothing at all is dropped after it too.
        std::chrono::milliseconds headerDeadline{10'000};
        /// Where the access log goes (one combined-format line per request); nullptr: nowhere.
        /// Not owned; it must outlive the server.
        std::FILE* accessLog = nullptr;
    };

    explicit LevelServer(std::filesystem::path root);
    LevelServer(std::filesystem::path root, Options options);
    ~LevelServer();
    LevelServer(const LevelServer&) = delete;
    LevelServer& operator=(const LevelServer&) = delete;

    /// Binds to `host`:`port` (port 0: any free port) and listens; requests wait in the queue until
    /// a listen call. The bound port, or nullopt if the address cannot be had (port taken, bad address).
    [[nodiscard]] std::optional<int> bind(const std::string& host, int port);
    /// Serves on the calling thread until stop() is called from another thread.
    void listen();
    /// Serves on worker threads of its own until stop() or destruction.
    void listenInBackground();
    /// Stops taking connections, lets every request whose head has begun to arrive finish (for at
    /// most the header deadline and a little more), then closes what is left. Safe from any thread,
    /// and more than once; not from a signal handler.
    void stop();

    /// The file that answers `key`, or nullopt: not eight digits, missing, not a regular file,
    /// outside the root once links are followed, or too big.
    [[nodiscard]] std::optional<std::string> levelText(const std::string& key) const;

    /// Requests answered so far (any status).
    [[nodiscard]] std::size_t requestsAnswered() const;

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rowfall

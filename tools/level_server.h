#pragma once
// LevelServer: serves a folder of daily level files over HTTP for local play and tests.
//
//   GET /dailychallenge/<8 digits>   the file of that name in the root, as application/json
//   anything else                    404
//
// Only eight-digit names are looked up, so no request can name another file; a name that is a
// symbolic link leading out of the root, or is not a regular file, or is bigger than a level can
// be, is answered 404 as well. No listing. Loopback unless told otherwise.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace rowfall {

class LevelServer {
  public:
    /// Files above this are never served (a day's level is about 20 KB).
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    static constexpr int kDefaultPort = 8765;

    explicit LevelServer(std::filesystem::path root);
    ~LevelServer();
    LevelServer(const LevelServer&) = delete;
    LevelServer& operator=(const LevelServer&) = delete;

    /// Binds to `host`:`port` (port 0: any free port). The bound port, or nullopt if the address
    /// cannot be had (port taken, bad address).
    [[nodiscard]] std::optional<int> bind(const std::string& host, int port);
    /// Serves on the calling thread until stop().
    void listen();
    /// Serves on a thread of its own until stop() or destruction.
    void listenInBackground();
    /// Stops serving; safe from any thread, and more than once.
    void stop();

    /// The file that answers `key`, or nullopt: not eight digits, missing, not a regular file,
    /// outside the root once links are followed, or too big.
    [[nodiscard]] std::optional<std::string> levelText(const std::string& key) const;

  private:
    std::filesystem::path root_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

}  // namespace rowfall

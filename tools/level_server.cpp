#include "level_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

namespace rowfall {

namespace fs = std::filesystem;

namespace {

bool isDayKey(const std::string& key) {
    return key.size() == 8 && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); });
}

/// True if `path` is `root` or lies below it (both canonical).
bool isInside(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p) return false;
    return true;
}

}  // namespace

LevelServer::LevelServer(fs::path root) : root_(std::move(root)), server_(std::make_unique<httplib::Server>()) {
    server_->Get(R"(/dailychallenge/([0-9]{8}))", [this](const httplib::Request& req, httplib::Response& res) {
        if (std::optional<std::string> text = levelText(req.matches[1].str())) {
            res.set_content(*text, "application/json");
        } else {
            res.status = 404;
        }
    });
    server_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::to_string(res.status) + "\n", "text/plain");
    });
    // A slow client must not hold a worker for long.
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    server_->set_payload_max_length(1024);
    // SO_REUSEADDR only: the library's default also sets SO_REUSEPORT, which would let a second
    // server share a port that another program holds instead of reporting it taken.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

LevelServer::~LevelServer() { stop(); }

std::optional<int> LevelServer::bind(const std::string& host, int port) {
    const int bound = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) return std::nullopt;
    return bound;
}

void LevelServer::listen() { server_->listen_after_bind(); }

void LevelServer::listenInBackground() {
    // The socket listens from bind() on: a client that connects before the thread runs waits in the queue.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

void LevelServer::stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::optional<std::string> LevelServer::levelText(const std::string& key) const {
    if (!isDayKey(key)) return std::nullopt;
    std::error_code ec;
    const fs::path root = fs::canonical(root_, ec);
    if (ec) return std::nullopt;
    const fs::path file = fs::canonical(root / key, ec);
    if (ec || !isInside(root, file)) return std::nullopt;
    if (!fs::is_regular_file(file, ec) || ec) return std::nullopt;
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxFileBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return std::nullopt;
    std::string out = text.str();
    if (out.size() > kMaxFileBytes) return std::nullopt;
    return out;
}

}  // namespace rowfall

#pragma once
// A real HTTP server on 127.0.0.1 at a free port, with handlers chosen by the test, on a thread of
// its own. Requests are counted, so a test can tell that none was made.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/net/http.h"

namespace rf::test {

class HttpTestServer {
  public:
    HttpTestServer() {
        server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            requests_.fetch_add(1);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    ~HttpTestServer() { stop(); }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    httplib::Server& server() { return server_; }

    /// Binds to a free port and serves in the background; returns the port.
    int start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        return port_;
    }
    void stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    [[nodiscard]] int requests() const { return requests_.load(); }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
};

/// A port on 127.0.0.1 where nothing listens (bound, then released).
inline int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

/// Waits for a request on the test's thread (the game polls between frames instead).
inline rf::net::HttpResult await(const std::shared_ptr<rf::net::HttpRequest>& request) {
    while (!request->done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return request->result();
}

}  // namespace rf::test

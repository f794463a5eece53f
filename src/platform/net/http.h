#pragma once
// HTTP GET of a text document (or a POST of a form), off the main thread.
//
//   auto request = rf::net::HttpRequest::get(url);
//   while (!request->done()) co_await rf::nextFrame();   // the frame loop goes on meanwhile
//   const rf::net::HttpResult& r = request->result();
//
// Each request runs on a worker thread of its own; the caller polls done() between frames, so the
// game logic never runs on another thread. Dropping the last reference cancels a running request
// and waits for its worker (a fraction of a second at most).
//
// Limits, because the other end is outside our control: a connect timeout and a whole-request
// timeout (a stalled server must not keep the player waiting forever), a cap on the body, only
// http and https, redirects only to the scheme the request started with, and HTTPS peers verified
// against the system's certificate store (never switched off).
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace rf::net {

struct HttpOptions {
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 30'000;
    /// Bodies above this are refused; a day's level is about 20 KB.
    std::size_t maxBodyBytes = std::size_t{1} << 20;
    long maxRedirects = 5;
    /// PEM certificates to verify HTTPS peers against instead of the system's store (a level
    /// host with an authority of its own); empty: the system's store. Never "no verification".
    std::string trustedCertificatesPem;
};

struct HttpResult {
    /// The transfer finished and the server answered with a 2xx status.
    bool ok = false;
    /// The failure was the network's: no connection, name lookup, refused, timeout, a transfer cut
    /// short. False for an answer with an error status and for refusals of our own (body too big).
    bool networkError = false;
    /// The HTTP status, 0 when no answer arrived.
    long status = 0;
    /// The answer's body; for an error status too (a server's own reason), within the same cap.
    std::string body;
    /// Empty when ok. For an error status the status line ("HTTP/1.1 404 Not Found"), otherwise
    /// the transport's description.
    std::string error;
};

class HttpRequest {
  public:
    /// Starts a GET of `url` at once.
    [[nodiscard]] static std::shared_ptr<HttpRequest> get(std::string url, HttpOptions options = {});
    /// Starts a POST of `body` with that Content-Type at once. A POST follows no redirect: the
    /// answer of the address asked is the answer.
    [[nodiscard]] static std::shared_ptr<HttpRequest> post(std::string url, std::string body, std::string contentType,
                                                           HttpOptions options = {});

    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    [[nodiscard]] const std::string& url() const { return url_; }
    /// True once the worker has finished; result() is then final.
    [[nodiscard]] bool done() const { return done_.load(std::memory_order_acquire); }
    /// The outcome; read it only after done() returned true.
    [[nodiscard]] const HttpResult& result() const { return result_; }
    /// Asks the worker to stop; it then finishes with a network error "cancelled".
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }

  private:
    HttpRequest(std::string url, HttpOptions options);
    void run();

    std::string url_;
    bool post_ = false;
    std::string postBody_, contentType_;
    HttpOptions options_;
    HttpResult result_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancelled_{false};
    std::thread worker_;
};

}  // namespace rf::net

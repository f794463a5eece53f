#include "level_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/date.h"

namespace rowfall {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::string_view kPrefix = "/dailychallenge/";
// Longest raw request target kept for the access log.
constexpr std::size_t kMaxLoggedUri = 512;

bool isDayKey(std::string_view key) {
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

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

/// Calls `f` with every trimmed element of a comma-separated header value.
template <class F>
void forEachListItem(std::string_view value, F&& f) {
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        f(trim(value.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

/// Accept-Encoding names gzip (or *) without q=0.
bool acceptsGzip(const char* header) {
    if (header == nullptr) return false;
    bool yes = false;
    forEachListItem(header, [&](std::string_view item) {
        const std::size_t semi = item.find(';');
        const std::string coding = lower(trim(item.substr(0, semi)));
        if (coding != "gzip" && coding != "x-gzip" && coding != "*") return;
        bool zero = false;
        if (semi != std::string_view::npos) {
            const std::string params = lower(item.substr(semi + 1));
            const std::size_t q = params.find("q=");
            if (q != std::string::npos) zero = std::strtod(params.c_str() + q + 2, nullptr) <= 0.0;
        }
        if (!zero) yes = true;
    });
    return yes;
}

bool etagMatches(const char* header, const std::string& etag) {
    if (header == nullptr) return false;
    bool match = false;
    forEachListItem(header, [&](std::string_view item) {
        if (item.starts_with("W/")) item.remove_prefix(2);
        if (item == "*" || item == etag) match = true;
    });
    return match;
}

constexpr const char* kHttpDate = "%a, %d %b %Y %H:%M:%S GMT";  // as headers write dates
constexpr const char* kLogDate = "%d/%b/%Y:%H:%M:%S +0000";     // as the combined log format does

/// A moment in UTC, written in `format` (strftime's, in the C locale the program runs in).
std::string utcText(std::time_t t, const char* format) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

std::optional<std::time_t> parseHttpDate(const char* text) {
    if (text == nullptr) return std::nullopt;
    std::tm tm{};
    const char* end = strptime(text, kHttpDate, &tm);
    if (end == nullptr || *end != '\0') return std::nullopt;
    return timegm(&tm);
}

/// A value as it may stand between quotes in a log line: quotes, backslashes and control
/// characters escaped, so a request can never forge a line of its own.
std::string logSafe(const char* text) {
    if (text == nullptr || *text == '\0') return "-";
    std::string out;
    for (const char* p = text; *p != '\0' && out.size() < kMaxLoggedUri; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string gzipped(const std::string& text) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string{};
}

/// A day's file as served: read once per version of the file on disk.
struct CachedFile {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    std::string text;
    std::string gzip;  // empty when compressing would not make it smaller
    std::string etag;
    std::string lastModified;
    std::time_t mtime = 0;
};

/// Cache-Control of a day: a day that is over in every time zone (it ends last at UTC-12) will not
/// change any more; today and later days may still be mended by the publisher.
std::string cacheControl(std::string_view key) {
    const std::optional<rf::Date> day = rf::Date::parse(key);
    if (day) {
        const std::int64_t overAt = (day->dayNumber() + 1) * 86'400 + 12 * 3'600;
        if (std::time(nullptr) >= overAt) return "public, max-age=31536000, immutable";
    }
    return "public, max-age=300";
}

}  // namespace

/// What the server knows of one open connection. Written by its worker; the deadline fields are
/// read by the watchdog.
struct Connection {
    int fd = -1;
    std::string peer;
    std::string rawUri;
    std::atomic<bool> awaitingHead{true};
    std::atomic<bool> requestOpen{false};
    std::atomic<bool> cut{false};
    std::atomic<std::int64_t> phaseStartMs{0};
};

class LevelServer::Impl {
  public:
    Impl(fs::path root, Options options) : root_(std::move(root)), options_(options) {
        std::error_code ec;
        canonicalRoot_ = fs::canonical(root_, ec);
        if (!ec) rootFd_ = ::open(canonicalRoot_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (options_.threads == 0) options_.threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    }

    ~Impl() {
        stop();
        if (listenFd_ >= 0) ::close(listenFd_);
        if (rootFd_ >= 0) ::close(rootFd_);
    }

    std::optional<int> bind(const std::string& host, int port) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(port);
        if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) return std::nullopt;
        const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
        if (fd < 0) {
            ::freeaddrinfo(found);
            return std::nullopt;
        }
        // SO_REUSEADDR only: SO_REUSEPORT would let a second server share a port that another
        // program holds instead of reporting it taken.
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        const bool ok = ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 4096) == 0;
        ::freeaddrinfo(found);
        sockaddr_storage bound{};
        socklen_t len = sizeof bound;
        if (!ok || ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (listenFd_ >= 0) ::close(listenFd_);
        listenFd_ = fd;
        const auto portOf = [&]() -> int {
            if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
            return ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        };
        return portOf();
    }

    bool start() {
        std::lock_guard lock(stateMutex_);
        if (daemon_ != nullptr || listenFd_ < 0) return daemon_ != nullptr;
        const unsigned timeoutS = static_cast<unsigned>(std::max<std::int64_t>(
            1, (std::chrono::duration_cast<std::chrono::milliseconds>(options_.headerDeadline).count() + 999) / 1000));
        unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC | MHD_USE_TURBO | MHD_USE_ERROR_LOG;
        daemon_ = MHD_start_daemon(
            flags, 0, nullptr, nullptr, &Impl::onRequest, this, MHD_OPTION_EXTERNAL_LOGGER, &Impl::onLibraryMessage,
            this, MHD_OPTION_LISTEN_SOCKET, listenFd_, MHD_OPTION_THREAD_POOL_SIZE,
            options_.threads > 1 ? options_.threads : 0u, MHD_OPTION_CONNECTION_LIMIT, options_.maxConnections,
            MHD_OPTION_PER_IP_CONNECTION_LIMIT, options_.maxPerAddress, MHD_OPTION_CONNECTION_TIMEOUT, timeoutS,
            MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, this, MHD_OPTION_URI_LOG_CALLBACK, &Impl::onRequestLine,
            this, MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, this, MHD_OPTION_END);
        if (daemon_ == nullptr) return false;
        listenFd_ = -1;  // the daemon owns it now, until quiesce hands it back
        stopping_ = false;
        draining_ = false;
        watchdog_ = std::thread([this] { watch(); });
        return true;
    }

    void waitUntilStopped() {
        std::unique_lock lock(stateMutex_);
        stoppedCv_.wait(lock, [this] { return daemon_ == nullptr; });
    }

    void stop() {
        std::lock_guard stopLock(stopMutex_);
        MHD_Daemon* daemon = nullptr;
        {
            std::lock_guard lock(stateMutex_);
            daemon = daemon_;
        }
        if (daemon == nullptr) return;
        draining_ = true;
        const MHD_socket listenFd = MHD_quiesce_daemon(daemon);
        if (listenFd != MHD_INVALID_SOCKET) ::close(listenFd);
        {
            // Requests under way finish; one that has only begun gets the header deadline to end.
            std::unique_lock lock(registryMutex_);
            const auto until = Clock::now() + options_.headerDeadline + std::chrono::seconds(2);
            registryCv_.wait_until(lock, until, [this] {
                return std::none_of(open_.begin(), open_.end(),
                                    [](const Connection* c) { return c->requestOpen.load(); });
            });
        }
        MHD_stop_daemon(daemon);
        {
            std::lock_guard lock(registryMutex_);
            stopping_ = true;
        }
        registryCv_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
        flushLog();
        {
            std::lock_guard lock(stateMutex_);
            daemon_ = nullptr;
        }
        stoppedCv_.notify_all();
    }

    std::optional<std::string> levelText(const std::string& key) const {
        std::shared_ptr<const CachedFile> file = lookUp(key);
        if (!file) return std::nullopt;
        return file->text;
    }

    std::size_t answered() const { return answered_.load(); }

  private:
    /// The day's file opened for reading, or -1: missing, or outside the root once links are
    /// followed. The kernel resolves the name beneath the root in one call (openat2); a link
    /// written as an absolute path, or an older kernel, takes the slower way through the path.
    int openDay(std::string_view key) const {
        const std::string name(key);
        open_how how{};
        how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // a pipe named like a day must not block
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, rootFd_, name.c_str(), &how, sizeof how);
        if (fd >= 0 || (errno != EXDEV && errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
        std::error_code ec;
        const fs::path file = fs::canonical(canonicalRoot_ / key, ec);
        if (ec || !isInside(canonicalRoot_, file)) return -1;
        return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }

    std::shared_ptr<const CachedFile> lookUp(std::string_view key) const {
        if (!isDayKey(key) || rootFd_ < 0) return nullptr;
        const int fd = openDay(key);
        if (fd < 0) return nullptr;
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
        if (static_cast<std::size_t>(st.st_size) > kMaxFileBytes) return nullptr;
        const std::int64_t mtimeNs = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
        const std::string cacheKey(key);
        {
            std::shared_lock lock(cacheMutex_);
            auto it = cache_.find(cacheKey);
            if (it != cache_.end() && it->second->dev == st.st_dev && it->second->ino == st.st_ino &&
                it->second->size == st.st_size && it->second->mtimeNs == mtimeNs)
                return it->second;
        }
        auto fresh = std::make_shared<CachedFile>();
        fresh->text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < fresh->text.size()) {
            const ssize_t n = ::pread(fd, fresh->text.data() + got, fresh->text.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return nullptr;  // an error, or the file shrank while being read
            got += static_cast<std::size_t>(n);
        }
        fresh->dev = st.st_dev;
        fresh->ino = st.st_ino;
        fresh->size = st.st_size;
        fresh->mtimeNs = mtimeNs;
        fresh->mtime = st.st_mtim.tv_sec;
        fresh->lastModified = utcText(fresh->mtime, kHttpDate);
        // The tag names the content, so every host serving the same file gives the same one.
        std::uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : fresh->text) hash = (hash ^ c) * 1099511628211ull;
        char tag[32];
        std::snprintf(tag, sizeof tag, "\"%016llx\"", static_cast<unsigned long long>(hash));
        fresh->etag = tag;
        std::string packed = gzipped(fresh->text);
        if (!packed.empty() && packed.size() < fresh->text.size()) fresh->gzip = std::move(packed);
        std::unique_lock lock(cacheMutex_);
        if (cache_.size() > 4096) cache_.clear();  // a year of days is 366; never let it grow unbounded
        cache_[cacheKey] = fresh;
        return fresh;
    }

    static Connection* connectionOf(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
    }

    static void onConnection(void* cls, MHD_Connection* connection, void** socketContext,
                             MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* c = new Connection();
            if (const MHD_ConnectionInfo* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
                c->fd = fd->connect_fd;
            if (const MHD_ConnectionInfo* a = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
                char text[INET6_ADDRSTRLEN] = "-";
                if (a->client_addr->sa_family == AF_INET)
                    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->client_addr)->sin_addr, text,
                                sizeof text);
                else if (a->client_addr->sa_family == AF_INET6)
                    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a->client_addr)->sin6_addr, text,
                                sizeof text);
                c->peer = text;
            }
            // One write per answer: the head and a small body leave together, and nothing waits
            // for the peer's delayed acknowledgement.
            int yes = 1;
            ::setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            c->phaseStartMs = steadyMs();
            *socketContext = c;
            std::lock_guard lock(self->registryMutex_);
            self->open_.insert(c);
        } else {
            auto* c = static_cast<Connection*>(*socketContext);
            if (c == nullptr) return;
            {
                std::lock_guard lock(self->registryMutex_);
                self->open_.erase(c);
            }
            if (self->draining_) self->registryCv_.notify_all();
            delete c;
            *socketContext = nullptr;
        }
    }

    static void* onRequestLine(void*, const char* uri, MHD_Connection* connection) {
        Connection* c = connectionOf(connection);
        if (c == nullptr) return nullptr;
        c->rawUri.assign(uri, std::min(std::strlen(uri), kMaxLoggedUri));
        c->requestOpen = true;
        return c;
    }

    static void onCompleted(void* cls, MHD_Connection*, void** requestContext, MHD_RequestTerminationCode) {
        auto* self = static_cast<Impl*>(cls);
        auto* c = static_cast<Connection*>(*requestContext);
        if (c == nullptr) return;
        c->phaseStartMs = steadyMs();
        c->awaitingHead = true;
        c->requestOpen = false;
        // Waking the watchdog on every answer costs more than the answer; only a stop waits for it
        // (taking the lock first, so the stop cannot miss this between its check and its wait).
        if (self->draining_) {
            { std::lock_guard lock(self->registryMutex_); }
            self->registryCv_.notify_all();
        }
    }

    /// The library's own notes (a client gone mid-request, the connection limit reached) go to
    /// standard error, at most a few every ten seconds: a thousand clients going away at once
    /// must not bury the rest.
    static void onLibraryMessage(void* cls, const char* format, va_list args) {
        auto* self = static_cast<Impl*>(cls);
        const std::int64_t now = steadyMs();
        std::lock_guard lock(self->noteMutex_);
        if (now - self->noteWindowMs_ >= 10'000) {
            if (self->notesHeld_ > 0)
                std::fprintf(stderr, "rowfall-levels: http: %zu more notes like these\n", self->notesHeld_);
            self->noteWindowMs_ = now;
            self->notesInWindow_ = 0;
            self->notesHeld_ = 0;
        }
        if (++self->notesInWindow_ > 5) {
            ++self->notesHeld_;
            return;
        }
        std::fputs("rowfall-levels: http: ", stderr);
        std::vfprintf(stderr, format, args);
    }

    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char*, std::size_t* uploadSize, void** requestContext) {
        auto* self = static_cast<Impl*>(cls);
        auto* c = static_cast<Connection*>(*requestContext);
        // The first call only says the head is complete; answering then would make the library
        // close the connection after the answer, since a body might still follow.
        if (c != nullptr && c->awaitingHead.exchange(false)) return MHD_YES;
        if (*uploadSize != 0) {
            *uploadSize = 0;  // a body nobody asked for: read and forgotten
            return MHD_YES;
        }
        return self->answer(connection, c, url, method, version) ? MHD_YES : MHD_NO;
    }

    bool answer(MHD_Connection* connection, Connection* c, std::string_view url, std::string_view method,
                const char* version) {
        const bool isGet = method == MHD_HTTP_METHOD_GET;
        const bool isHead = method == MHD_HTTP_METHOD_HEAD;
        std::string_view key;
        if (url.starts_with(kPrefix)) key = url.substr(kPrefix.size());
        std::shared_ptr<const CachedFile> file = isDayKey(key) ? lookUp(key) : nullptr;

        unsigned status = 404;
        MHD_Response* response = nullptr;
        std::size_t bytes = 0;
        if (file && !isGet && !isHead) {
            status = 405;
            static const char kBody[] = "405\n";
            response =
                MHD_create_response_from_buffer(sizeof kBody - 1, const_cast<char*>(kBody), MHD_RESPMEM_PERSISTENT);
            MHD_add_response_header(response, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
            bytes = sizeof kBody - 1;
        } else if (file) {
            const char* inm = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH);
            bool notModified = etagMatches(inm, file->etag);
            if (inm == nullptr) {
                const std::optional<std::time_t> since = parseHttpDate(
                    MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_MODIFIED_SINCE));
                notModified = since && file->mtime <= *since;
            }
            const bool gzip = !file->gzip.empty() && acceptsGzip(MHD_lookup_connection_value(
                                                         connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_ACCEPT_ENCODING));
            if (notModified) {
                status = 304;
                response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
            } else {
                status = 200;
                const std::string& body = gzip ? file->gzip : file->text;
                // The answer keeps its version of the file alive however the cache changes meanwhile.
                auto* hold = new std::shared_ptr<const CachedFile>(file);
                response = MHD_create_response_from_buffer_with_free_callback_cls(
                    body.size(), const_cast<char*>(body.data()),
                    [](void* p) { delete static_cast<std::shared_ptr<const CachedFile>*>(p); }, hold);
                if (response == nullptr) delete hold;
                if (response != nullptr) {
                    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json");
                    if (gzip) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_ENCODING, "gzip");
                }
                bytes = isHead ? 0 : body.size();
            }
            if (response != nullptr) {
                MHD_add_response_header(response, MHD_HTTP_HEADER_ETAG, file->etag.c_str());
                MHD_add_response_header(response, MHD_HTTP_HEADER_LAST_MODIFIED, file->lastModified.c_str());
                MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, cacheControl(key).c_str());
                MHD_add_response_header(response, MHD_HTTP_HEADER_VARY, MHD_HTTP_HEADER_ACCEPT_ENCODING);
            }
        } else {
            static const char kBody[] = "404\n";
            response =
                MHD_create_response_from_buffer(sizeof kBody - 1, const_cast<char*>(kBody), MHD_RESPMEM_PERSISTENT);
            if (response != nullptr) {
                MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
                // A day not published yet must not stay missing in a cache once it is.
                MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
            }
            bytes = isHead ? 0 : sizeof kBody - 1;
        }
        if (response == nullptr) return false;
        const MHD_Result queued = MHD_queue_response(connection, status, response);
        MHD_destroy_response(response);
        answered_.fetch_add(1);
        logLine(connection, c, method, version, status, bytes);
        return queued == MHD_YES;
    }

    void logLine(MHD_Connection* connection, const Connection* c, std::string_view method, const char* version,
                 unsigned status, std::size_t bytes) {
        if (options_.accessLog == nullptr) return;
        const std::string referer =
            logSafe(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_REFERER));
        const std::string agent =
            logSafe(MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_USER_AGENT));
        const std::string target = c != nullptr ? logSafe(c->rawUri.c_str()) : "-";
        const std::string line =
            fmtLine(c != nullptr && !c->peer.empty() ? c->peer : "-", utcText(std::time(nullptr), kLogDate),
                    logSafe(std::string(method).c_str()), target, logSafe(version), status, bytes, referer, agent);
        // One fwrite per line: stdio locks the stream for the call, so lines never interleave.
        std::fwrite(line.data(), 1, line.size(), options_.accessLog);
    }

    static std::string fmtLine(const std::string& peer, const std::string& when, const std::string& method,
                               const std::string& target, const std::string& version, unsigned status,
                               std::size_t bytes, const std::string& referer, const std::string& agent) {
        std::string line;
        line.reserve(160 + target.size() + referer.size() + agent.size());
        line += peer;
        line += " - - [";
        line += when;
        line += "] \"";
        line += method;
        line += ' ';
        line += target;
        line += ' ';
        line += version;
        line += "\" ";
        line += std::to_string(status);
        line += ' ';
        line += bytes == 0 ? std::string("-") : std::to_string(bytes);
        line += " \"";
        line += referer;
        line += "\" \"";
        line += agent;
        line += "\"\n";
        return line;
    }

    void flushLog() {
        if (options_.accessLog != nullptr) std::fflush(options_.accessLog);
    }

    /// Drops connections whose request head is overdue, however slowly they keep sending, and
    /// flushes the access log now and then.
    void watch() {
        const std::int64_t deadlineMs = options_.headerDeadline.count();
        std::unique_lock lock(registryMutex_);
        while (!stopping_) {
            registryCv_.wait_for(lock, std::chrono::milliseconds(100));
            const std::int64_t now = steadyMs();
            for (Connection* c : open_) {
                if (c->awaitingHead && !c->cut && now - c->phaseStartMs > deadlineMs) {
                    // The library notices the dead socket in its own loop and closes it; the fd
                    // stays valid meanwhile because a connection leaves open_ before it is closed.
                    ::shutdown(c->fd, SHUT_RDWR);
                    c->cut = true;
                }
            }
            lock.unlock();
            flushLog();
            lock.lock();
        }
    }

    fs::path root_;
    fs::path canonicalRoot_;
    int rootFd_ = -1;
    Options options_;
    int listenFd_ = -1;

    std::mutex stopMutex_;
    std::mutex stateMutex_;
    std::condition_variable stoppedCv_;
    MHD_Daemon* daemon_ = nullptr;

    std::mutex registryMutex_;
    std::condition_variable registryCv_;
    std::unordered_set<Connection*> open_;
    bool stopping_ = false;
    std::atomic<bool> draining_{false};
    std::thread watchdog_;

    mutable std::shared_mutex cacheMutex_;
    mutable std::unordered_map<std::string, std::shared_ptr<const CachedFile>> cache_;

    std::mutex noteMutex_;
    std::int64_t noteWindowMs_ = std::numeric_limits<std::int64_t>::min() / 2;
    std::size_t notesInWindow_ = 0;
    std::size_t notesHeld_ = 0;
    std::atomic<std::size_t> answered_{0};
};

LevelServer::LevelServer(fs::path root) : LevelServer(std::move(root), Options{}) {}
LevelServer::LevelServer(fs::path root, Options options) : impl_(std::make_unique<Impl>(std::move(root), options)) {}
LevelServer::~LevelServer() = default;

std::optional<int> LevelServer::bind(const std::string& host, int port) { return impl_->bind(host, port); }

void LevelServer::listen() {
    if (impl_->start()) impl_->waitUntilStopped();
}

void LevelServer::listenInBackground() { impl_->start(); }

void LevelServer::stop() { impl_->stop(); }

std::optional<std::string> LevelServer::levelText(const std::string& key) const { return impl_->levelText(key); }

std::size_t LevelServer::requestsAnswered() const { return impl_->answered(); }

}  // namespace rowfall

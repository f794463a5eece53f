// Sections: answers (JSON bodies); the request context; the daemon and its handler; submissions.
#include "score_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "daily/display_name.h"
#include "daily/result_request.h"
#include "identity.h"
#include "platform/core/date.h"
#include "rate_limiter.h"
#include "score_store.h"

namespace rowfall::scores {

namespace {

using Clock = std::chrono::steady_clock;
// 1,048,576 bytes; readLevel checks the size against this before it allocates.
constexpr std::size_t kMaxLevelBytes = std::size_t{1} << 20;

// Tests the shape only: 20259999 passes, so callers also ask Date::parse. The lambda takes
// unsigned char because std::isdigit is undefined for negative values.
bool isDayKey(std::string_view key) {
    return key.size() == 8 && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); });
}

/// Whole characters of outside text safe to put in one log line.
std::string loggable(std::string_view s, std::size_t max = 120) {
    std::string out;
    // Control bytes, newlines among them, become '?', so a URL from a client cannot start a second
    // log line.
    for (const char c : s.substr(0, max)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    return out;
}

nlohmann::json entryJson(const RankedEntry& r) {
    const Outcome& o = r.entry.outcome;
    return {{"rank", r.rank},
            {"entry", r.entry.id},
            {"name", r.entry.name},
            {"won", o.won},
            {"shots", o.shots},
            {"millis", o.millis},
            {"remainingRows", o.remainingRows},
            {"level", o.level},
            {"score", o.score},
            {"player", r.entry.player}};
}

// All that send() needs for a response, plus the note, which goes to the log and not to the
// client. A successful answer leaves the status at 200.
struct Answer {
    unsigned status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string note;  // for the log line: why it was refused
};

// The message serves as both the JSON body and the log note. Callers add headers such as Allow or
// Retry-After to the returned answer.
Answer error(unsigned status, const std::string& message) {
    Answer a;
    a.status = status;
    a.body = nlohmann::json{{"error", message}}.dump() + "\n";
    a.note = message;
    a.headers.emplace_back("Cache-Control", "no-store");
    return a;
}

/// The exact bytes of a day's level file, if the folder has a regular one of at most 1 MiB.
std::optional<std::string> readLevel(const std::filesystem::path& folder, const std::string& day) {
    // The day becomes part of a path, so it must already have passed isDayKey; submission() checks
    // it before a worker gets here.
    const std::string path = (folder / day).string();
    // O_NOFOLLOW makes the open fail if the file itself is a symbolic link, and O_CLOEXEC keeps
    // the descriptor out of programs the process executes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    // Type and size are taken from the open descriptor, so they describe the same file that is
    // read below even if the path is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= kMaxLevelBytes) {
        std::string bytes(std::size_t(st.st_size), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            // One read may return less than was asked for, hence the loop. An error or an early
            // end of file leaves done short, and the level then counts as absent instead of being
            // used cut off.
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        if (done == bytes.size()) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

}  // namespace

// ---- the request context
struct Request {
    // One Request lives from the first onRequest call to onCompleted, which logs and deletes it.
    // libmicrohttpd carries the pointer between calls in its per-request context.
    Clock::time_point started = Clock::now();
    std::string method, url, address;
    std::string body;
    bool tooBig = false;
    // Set once the request is handed to the workers and not cleared on resume; it tells onRequest
    // that a later call is waiting for the worker's answer.
    bool suspended = false;
    // A worker writes answer first and sets this flag second. The daemon thread reads the flag
    // before the answer, so the atomic is what makes the plain answer field visible across
    // threads.
    std::atomic<bool> answered{false};
    Answer answer;
    std::size_t sentBytes = 0;
};

// ---- the daemon
struct ScoreServer::Impl {
    // Held by reference, so the store must outlive the server. Daemon threads and workers both use
    // it.
    ScoreStore& store;
    Check check;
    ScoreServerOptions options;
    // Called from daemon threads and from workers, so it must cope with concurrent calls.
    std::function<void(const std::string&)> log;
    // The limiters must stay declared after options: members are initialized in declaration order,
    // and both read submissionsPerMinute from the options member.
    RateLimiter byAddress, byPlayer;
    std::unique_ptr<WorkerPool> pool;
    MHD_Daemon* daemon = nullptr;

    Impl(ScoreStore& s, Check c, ScoreServerOptions o, std::function<void(const std::string&)> l)
        : store(s),
          check(std::move(c)),
          options(std::move(o)),
          log(std::move(l)),
          byAddress(options.submissionsPerMinute, std::chrono::seconds(60)),
          byPlayer(options.submissionsPerMinute, std::chrono::seconds(60)) {}

    static void onLibraryMessage(void* cls, const char* format, va_list ap) {
        char line[512];
        // Messages longer than 511 characters are cut to fit the buffer.
        std::vsnprintf(line, sizeof line, format, ap);
        std::string text = line;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        static_cast<Impl*>(cls)->log("rowfall-scores: " + text);
    }

    // libmicrohttpd calls this when a request ends, whether it was answered or broken off. It is
    // the one place that writes the request's log line and frees the Request.
    static void onCompleted(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode code) {
        auto* self = static_cast<Impl*>(cls);
        auto* r = static_cast<Request*>(*context);
        if (r == nullptr) return;
        const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - r->started).count();
        char timing[32];
        std::snprintf(timing, sizeof timing, "%.1f", ms);
        // The size is that of the body that was built, so a HEAD request logs the full length
        // although no body is sent.
        std::string line = r->address + " \"" + r->method + " " + loggable(r->url) + "\" " +
                           std::to_string(r->answer.status) + " " + std::to_string(r->answer.body.size()) + " " +
                           timing + "ms";
        if (!r->answer.note.empty()) line += " " + loggable(r->answer.note, 200);
        if (code != MHD_REQUEST_TERMINATED_COMPLETED_OK) line += " (connection ended early)";
        self->log(line);
        delete r;
        *context = nullptr;
    }

    // libmicrohttpd calls this several times for one request: first with the headers alone, then
    // once per piece of upload, then with an upload size of zero when the body is complete. A
    // suspended request is called again after it is resumed. Returning MHD_YES without queueing a
    // response means carry on; MHD_NO closes the connection.
    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                                const char* upload, std::size_t* uploadSize, void** context) {
        auto* self = static_cast<Impl*>(cls);
        auto* r = static_cast<Request*>(*context);
        if (r == nullptr) {
            r = new Request;
            *context = r;
            r->method = method;
            r->url = url;
            r->address = addressOf(connection);
            // An upload can be refused here from its headers, before its body is read.
            if (r->method == MHD_HTTP_METHOD_POST) return self->startUpload(connection, *r);
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // A chunked upload has no Content-Length for startUpload to check, so the running
            // total is checked before each append.
            if (r->body.size() + *uploadSize > kMaxResultBodyBytes) return MHD_NO;  // undeclared and too big
            // The upload buffer is valid only during this call, so the bytes are copied. Setting
            // the size to zero afterwards reports them as consumed; otherwise they would be
            // offered again.
            r->body.append(upload, *uploadSize);
            *uploadSize = 0;
            return MHD_YES;
        }
        if (r->suspended) {
            if (!r->answered.load()) return MHD_YES;
            return self->send(connection, *r);
        }
        if (r->answered.load()) return self->send(connection, *r);
        // HEAD takes the same path as GET; libmicrohttpd sends the headers and leaves out the
        // body.
        if (r->method == MHD_HTTP_METHOD_GET || r->method == MHD_HTTP_METHOD_HEAD) {
            r->answer = self->get(connection, r->url);
            return self->send(connection, *r);
        }
        if (r->method == MHD_HTTP_METHOD_POST) return self->submission(connection, *r);
        r->answer = error(405, "method not allowed");
        r->answer.headers.emplace_back("Allow", "GET, HEAD, POST");
        return self->send(connection, *r);
    }

    // The numeric address without the port, so that all connections of a client share one rate
    // limit key. Where no address can be told the key is "-", shared by all such clients.
    static std::string addressOf(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        if (info == nullptr || info->client_addr == nullptr) return "-";
        char text[INET6_ADDRSTRLEN] = "-";
        const sockaddr* a = info->client_addr;
        if (a->sa_family == AF_INET)
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
        else if (a->sa_family == AF_INET6)
            ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
        return text;
    }

    MHD_Result send(MHD_Connection* connection, Request& r) {
        // MUST_COPY gives the response its own copy of the body, so it does not depend on the
        // lifetime of the Request.
        MHD_Response* response =
            MHD_create_response_from_buffer(r.answer.body.size(), r.answer.body.data(), MHD_RESPMEM_MUST_COPY);
        if (response == nullptr) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.answer.contentType.c_str());
        for (const auto& [name, value] : r.answer.headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
        const MHD_Result queued = MHD_queue_response(connection, r.answer.status, response);
        // Drops only this function's reference; a queued response holds its own until it has been
        // sent.
        MHD_destroy_response(response);
        return queued;
    }

    // ---- reading: leaderboards and replays
    Answer get(MHD_Connection* connection, const std::string& url) {
        static constexpr std::string_view kDaily = "/dailychallenge/";
        static constexpr std::string_view kBoard = "/leaderboard";
        static constexpr std::string_view kReplays = "/replays/";
        // Exceptions must not pass through libmicrohttpd's C code, so a failing store becomes a
        // 503 here, with the details only in the log.
        try {
            // The exact length, 16 + 8 + 12 = 36 characters, leaves exactly eight for the day at
            // offset 16 and allows nothing after the suffix. The query string is not part of url.
            if (url.rfind(kDaily, 0) == 0 && url.size() == kDaily.size() + 8 + kBoard.size() &&
                url.compare(kDaily.size() + 8, kBoard.size(), kBoard) == 0) {
                const std::string day = url.substr(kDaily.size(), 8);
                if (!isDayKey(day) || !rf::Date::parse(day)) return error(404, "no such day");
                return leaderboard(connection, day);
            }
            if (url.rfind(kReplays, 0) == 0) {
                const std::string_view id = std::string_view(url).substr(kReplays.size());
                std::int64_t entry = 0;
                const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), entry);
                // At most 18 digits always fit in 64 bits. The end test refuses "12x", which
                // from_chars would read as 12, and the last test refuses zero and negative ids.
                if (id.empty() || id.size() > 18 || ec != std::errc{} || end != id.data() + id.size() || entry <= 0)
                    return error(404, "no such replay");
                const auto bytes = store.replay(entry);
                if (!bytes) return error(404, "no such replay");
                Answer a;
                a.body = *bytes;
                a.contentType = "application/x-rowfall-replay";
                a.headers.emplace_back("Cache-Control", "public, max-age=60");
                a.headers.emplace_back("Content-Disposition", "attachment; filename=\"rowfall-entry-" +
                                                                  std::to_string(entry) + ".rowfall-replay\"");
                return a;
            }
        } catch (const std::exception& e) {
            log(std::string("rowfall-scores: the database failed: ") + e.what());
            return error(503, "the leaderboard is not available");
        }
        return error(404, "not found");
    }

    Answer leaderboard(MHD_Connection* connection, const std::string& day) {
        int limit = 10;
        if (const char* l = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "limit")) {
            const std::string_view text(l);
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
            // "abc", "5x" and "0" are answered with 400, while "500" is lowered to 100 below.
            // Without the argument the limit stays 10.
            if (ec != std::errc{} || end != text.data() + text.size() || limit < 1) return error(400, "bad limit");
            limit = std::min(limit, 100);
        }
        nlohmann::json body{{"day", day}, {"count", store.count(day)}, {"top", nlohmann::json::array()}};
        for (const auto& r : store.top(day, limit)) body["top"].push_back(entryJson(r));
        if (const char* p = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "around")) {
            if (!isPlayerId(p)) return error(400, "bad player id");
            // Present only when asked for, and made an array up front so that a player without
            // rows gets [] and not null.
            body["around"] = nlohmann::json::array();
            for (const auto& r : store.around(day, p, 5)) body["around"].push_back(entryJson(r));
        }
        Answer a;
        a.body = body.dump() + "\n";
        a.headers.emplace_back("Cache-Control", "public, max-age=5");
        return a;
    }

    // ---- submissions
    MHD_Result startUpload(MHD_Connection* connection, Request& r) {
        // Runs on the headers alone. A declared length that is too large, or that does not fit in
        // 64 bits, is answered with 413 and does not count against the address.
        if (const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length")) {
            std::uint64_t declared = 0;
            const std::string_view text(length);
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), declared);
            if (ec != std::errc{} || declared > kMaxResultBodyBytes) {
                r.answer = error(413, "the body is larger than 1 MiB");
                r.answered = true;
                return send(connection, r);
            }
        }
        int retry = 0;
        // Every other POST counts here, even one later refused for its URL or content. Attempts
        // over the limit are not recorded, so they do not lengthen the wait.
        if (!byAddress.allow(r.address, retry)) {
            r.answer = error(429, "too many submissions from this address");
            r.answer.headers.emplace_back("Retry-After", std::to_string(retry));
            r.answered = true;
            return send(connection, r);
        }
        return MHD_YES;
    }

    MHD_Result submission(MHD_Connection* connection, Request& r) {
        static constexpr std::string_view kDaily = "/dailychallenge/";
        static constexpr std::string_view kResults = "/results";
        // The same scheme as for leaderboards: 16 + 8 + 8 = 32 characters, with the day at offset
        // 16.
        if (r.url.rfind(kDaily, 0) != 0 || r.url.size() != kDaily.size() + 8 + kResults.size() ||
            r.url.compare(kDaily.size() + 8, kResults.size(), kResults) != 0) {
            r.answer = error(404, "not found");
            return send(connection, r);
        }
        const std::string day = r.url.substr(kDaily.size(), 8);
        const auto date = isDayKey(day) ? rf::Date::parse(day) : std::nullopt;
        // A day's level opens at midnight where the player is: a day ahead of here is allowed.
        if (!date || *date > rf::Date::now().startOfDay().addDays(1)) {
            r.answer = error(422, "not a day that can be played yet");
            return send(connection, r);
        }
        const char* type = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Type");
        auto parsed = parseResultRequest(type ? type : "", r.body);
        if (auto* why = std::get_if<std::string>(&parsed)) {
            r.answer = error(400, *why);
            return send(connection, r);
        }
        ResultRequest request = std::move(std::get<ResultRequest>(parsed));
        // Gives back the raw upload's memory before the wait, since many connections may be queued
        // at once.
        r.body.clear();
        r.body.shrink_to_fit();
        // Must come before the player limit and the store, so that both see only 32-digit
        // lowercase hex ids as keys.
        if (!isPlayerId(request.player) || !isSecret(request.secret)) {
            r.answer = error(400, "the player id or secret is malformed");
            return send(connection, r);
        }
        const auto name = displayName(request.name);
        if (!name) {
            r.answer = error(400, "a display name is 1 to 16 printable characters");
            return send(connection, r);
        }
        request.name = *name;
        int retry = 0;
        // Separate from the address limit, so changing addresses does not give a player more
        // submissions. The attempt has already counted against the address.
        if (!byPlayer.allow(request.player, retry)) {
            r.answer = error(429, "too many submissions from this player");
            r.answer.headers.emplace_back("Retry-After", std::to_string(retry));
            return send(connection, r);
        }
        // The connection waits, without a thread, while a worker checks the result.
        r.suspended = true;
        // Must come before submit: a worker may finish and resume the connection before submit
        // even returns, and a resume that comes before the suspend would be lost.
        MHD_suspend_connection(connection);
        // r is captured by reference and stays valid because a suspended request is not completed,
        // so onCompleted cannot free it yet. After the resume it may be gone, so the job must not
        // touch it again. The day is copied and the request moved in.
        const bool queued = pool->submit([this, connection, &r, day, request = std::move(request)]() mutable {
            r.answer = decide(day, std::move(request));
            r.answered = true;
            MHD_resume_connection(connection);
        });
        // A refused job never runs, so this thread must do the worker's part: fill the answer, set
        // the flag and resume. The response then goes out through the next onRequest call.
        if (!queued) {
            r.answer = error(429, "the server is busy checking other results");
            r.answer.headers.emplace_back("Retry-After", "5");
            r.answered = true;
            MHD_resume_connection(connection);
        }
        return MHD_YES;
    }

    /// Runs on a worker: who is it, what did the replay reach, keep it.
    Answer decide(const std::string& day, ResultRequest request) {
        // An exception that left this function would skip the resume in the worker's job and leave
        // the connection suspended, so failures become a 503.
        try {
            std::optional<std::string> hash = store.secretHash(request.player);
            // A first submission registers the player, even if its replay is refused later. The
            // secret is compared with the hash addPlayer returns, not with the one just computed,
            // so the store decides which hash counts.
            if (!hash) hash = store.addPlayer(request.player, hashSecret(request.secret));
            if (!secretMatches(request.secret, *hash)) return error(403, "the secret does not match this player");

            const auto level = readLevel(options.levels, day);
            if (!level) return error(404, "no level for that day");
            // The replay is moved into the job, so the code below takes it from there and not from
            // request. The costly check comes after the secret and the level are settled.
            VerifyJob job{std::move(request.replay), day, *level};
            const Verified v = check(job);
            if (!v.ok) return error(422, "the replay was refused: " + v.reason);

            const Claim& c = request.claim;
            const Outcome& o = v.reached;
            // The claim must match the playback field by field; millis is compared only if the
            // client sent it. A claim of 12 shots against 13 played gives a 422 that names both.
            if (c.won != o.won || c.shots != o.shots || c.remainingRows != o.remainingRows || c.score != o.score ||
                (c.millis && *c.millis != o.millis)) {
                return error(422, "the claim differs from the playback: claimed won=" + std::string(c.won ? "1" : "0") +
                                      " shots=" + std::to_string(c.shots) + " rows=" + std::to_string(c.remainingRows) +
                                      " score=" + std::to_string(c.score) + ", played won=" + (o.won ? "1" : "0") +
                                      " shots=" + std::to_string(o.shots) + " rows=" + std::to_string(o.remainingRows) +
                                      " score=" + std::to_string(o.score));
            }
            Entry e;
            e.day = day;
            e.player = request.player;
            e.name = request.name;
            // The stored outcome comes from the playback, not from the claim.
            e.outcome = o;
            e.submittedAt = std::int64_t(std::time(nullptr));
            const Submission kept = store.submit(e, job.replay);
            // Read back after submit so that the rank takes the new result into account. The body
            // reports rank 0 if the entry is not found.
            const auto ranked = store.entry(kept.entryId);
            Answer a;
            a.body = nlohmann::json{{"entry", kept.entryId},
                                    {"improved", kept.improved},
                                    {"rank", ranked ? ranked->rank : 0},
                                    {"count", store.count(day)},
                                    {"won", o.won},
                                    {"shots", o.shots},
                                    {"remainingRows", o.remainingRows},
                                    {"score", o.score}}
                         .dump() +
                     "\n";
            a.headers.emplace_back("Cache-Control", "no-store");
            // Only the player id goes into the log, never the secret.
            a.note = "player " + request.player + (kept.improved ? " entry " : " kept entry ") +
                     std::to_string(kept.entryId);
            return a;
        } catch (const std::exception& e) {
            log(std::string("rowfall-scores: a submission failed: ") + e.what());
            return error(503, "the leaderboard is not available");
        }
    }
};

// Only stores its arguments; threads and the socket come with start().
ScoreServer::ScoreServer(ScoreStore& store, Check check, ScoreServerOptions options,
                         std::function<void(const std::string&)> log)
    : impl_(std::make_unique<Impl>(store, std::move(check), std::move(options), std::move(log))) {}

// Daemon callbacks and queued jobs point into Impl, so both must have ended before it is
// destroyed.
ScoreServer::~ScoreServer() { stop(); }

// Returns the port in use, or nothing if the address is not IPv4 or the daemon cannot start. In
// the second case the worker pool is torn down again.
std::optional<int> ScoreServer::start() {
    Impl& i = *impl_;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(i.options.port));
    if (::inet_pton(AF_INET, i.options.bind.c_str(), &address.sin_addr) != 1) {
        i.log("rowfall-scores: '" + loggable(i.options.bind) + "' is not an IPv4 address");
        return std::nullopt;
    }
    // Created before the daemon, because a request can arrive as soon as the daemon listens and
    // submission() uses the pool without a null check.
    i.pool = std::make_unique<WorkerPool>(i.options.workers, i.options.queue);
    // MHD_ALLOW_SUSPEND_RESUME is required for the suspend and resume calls that submissions rely
    // on.
    const unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    // The port argument is 0 because MHD_OPTION_SOCK_ADDR supplies address and port. The options
    // are C varargs, so nothing converts them: each value must already have the type libmicrohttpd
    // reads, hence the unsigned and size_t casts.
    i.daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Impl::onRequest, &i, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_THREAD_POOL_SIZE,
        unsigned(std::max(1, i.options.threads)), MHD_OPTION_CONNECTION_LIMIT, i.options.maxConnections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, i.options.maxPerAddress, MHD_OPTION_CONNECTION_TIMEOUT,
        i.options.idleTimeoutSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT, std::size_t{64 * 1024},
        MHD_OPTION_EXTERNAL_LOGGER, &Impl::onLibraryMessage, &i, MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, &i,
        MHD_OPTION_END);
    if (i.daemon == nullptr) {
        i.pool.reset();
        return std::nullopt;
    }
    // With port 0 in the options the system picks a free port, and only the daemon knows which
    // one.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(i.daemon, MHD_DAEMON_INFO_BIND_PORT);
    return info ? int(info->port) : i.options.port;
}

// The order matters: stop accepting, finish the checks, let the answers go out, stop the daemon,
// then drop the pool. A second call finds no daemon and returns at once.
void ScoreServer::stop() {
    Impl& i = *impl_;
    if (i.daemon == nullptr) return;
    // Quiescing ends new connections while open ones are still served. It hands the listening
    // socket to the caller, who must close it once the daemon has stopped.
    const MHD_socket listening = MHD_quiesce_daemon(i.daemon);
    // Every check in flight answers its connection before the daemon goes.
    i.pool->drain();
    // A resumed connection still has to send its answer, so this looks every 10 ms for open
    // connections to end. The two-second limit keeps an idle client from holding up the shutdown.
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < until) {
        const MHD_DaemonInfo* info = MHD_get_daemon_info(i.daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
        if (info == nullptr || info->num_connections == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    MHD_stop_daemon(i.daemon);
    if (listening != MHD_INVALID_SOCKET) ::close(listening);
    i.daemon = nullptr;
    // Freed last, since a handler could still call submit on it until MHD_stop_daemon returned.
    i.pool.reset();
}

}  // namespace rowfall::scores

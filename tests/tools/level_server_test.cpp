// The level server over real HTTP on 127.0.0.1: the day files, and 404 for every other path, for
// names that try to leave the folder and for links that do; the cache and compression headers;
// slow and idle clients that must not hold anyone up; the access log; a clean stop on SIGTERM.
#include "level_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "common/platform_test_support.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(LevelServer, ServesDayFilesAndAnswers404ToEverythingElse) {
    rf::test::TempDataFolder folder;
    const fs::path root = folder.root() / "levels";
    write(root / "01032020", R"({"ballCount":100})");
    write(root / "sub" / "02032020", "nested");
    write(folder.outside() / "secret", "outside");
    write(root / "12345678" / "x", "a folder named like a day");
    fs::create_symlink(folder.outside() / "secret", root / "03032020");
    write(root / "inner", "inside");
    fs::create_symlink(root / "inner", root / "04032020");  // a link that stays inside is fine
    write(root / "05032020", std::string(rowfall::LevelServer::kMaxFileBytes + 1, 'x'));
    // Links out of the folder that a loose "inside" check would let through: into a sibling
    // whose name starts like the root's, and to files as deep as the root or deeper.
    write(folder.root() / "levels-old" / "secret", "outside, next door");
    fs::create_symlink(folder.root() / "levels-old" / "secret", root / "06032020");
    write(folder.root() / "levelsx", "outside, as deep as the root");
    fs::create_symlink(folder.root() / "levelsx", root / "07032020");
    write(folder.root() / "other" / "deeper" / "file", "outside, deeper than the root");
    fs::create_symlink(folder.root() / "other" / "deeper" / "file", root / "08032020");
    // A level of exactly the size allowed is served.
    const std::string largest = std::string(rowfall::LevelServer::kMaxFileBytes, ' ');
    write(root / "10032020", largest);

    rowfall::LevelServer server(root);
    const std::optional<int> port = server.bind("127.0.0.1", 0);
    ASSERT_TRUE(port);
    server.listenInBackground();
    httplib::Client client("127.0.0.1", *port);

    auto day = client.Get("/dailychallenge/01032020");
    ASSERT_TRUE(day);
    EXPECT_EQ(day->status, 200);
    EXPECT_EQ(day->body, R"({"ballCount":100})");
    EXPECT_EQ(day->get_header_value("Content-Type"), "application/json");
    auto inner = client.Get("/dailychallenge/04032020");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->body, "inside");
    auto full = client.Get("/dailychallenge/10032020");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 200);
    EXPECT_EQ(full->body.size(), largest.size());

    const char* refused[] = {
        "/dailychallenge/03032020",         // a link out of the folder
        "/dailychallenge/06032020",         // a link into a sibling folder named like the root
        "/dailychallenge/07032020",         // a link to a file beside the root
        "/dailychallenge/08032020",         // a link to a file deeper than the root, elsewhere
        "/dailychallenge/05032020",         // too big to be a level
        "/dailychallenge/12345678",         // a folder
        "/dailychallenge/09092020",         // missing
        "/dailychallenge/0103202",          // seven digits
        "/dailychallenge/010320200",        // nine digits
        "/dailychallenge/../secret",        // traversal
        "/dailychallenge/..%2Fsecret",      // traversal, encoded
        "/dailychallenge/%2e%2e/secret",    // traversal, encoded dots
        "/dailychallenge/sub/02032020",     // a sub-folder
        "/dailychallenge/",                 // listing
        "/dailychallenge",                  // listing
        "/",                                // listing
        "/01032020",                        // not under dailychallenge
        "/dailychallenge/01032020/",        // trailing slash
        "/dailychallenge/01032020?x=/../",  // query tricks still name the day only
    };
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        auto r = client.Get(path);
        ASSERT_TRUE(r);
        if (std::string(path).find('?') != std::string::npos) {
            EXPECT_EQ(r->status, 200);  // the query is not part of the path
            continue;
        }
        EXPECT_EQ(r->status, 404);
        EXPECT_EQ(r->body.find("outside"), std::string::npos);
    }
    auto post = client.Post("/dailychallenge/01032020", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    auto head = client.Head("/dailychallenge/01032020");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->body, "");
    EXPECT_EQ(head->get_header_value("Content-Length"), "17");
    server.stop();
}

TEST(LevelServer, ATakenPortIsReportedNotServed) {
    rf::test::TempDataFolder folder;
    rowfall::LevelServer first(folder.root());
    const std::optional<int> port = first.bind("127.0.0.1", 0);
    ASSERT_TRUE(port);
    rowfall::LevelServer second(folder.root());
    EXPECT_FALSE(second.bind("127.0.0.1", *port));
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// A plain TCP connection to 127.0.0.1, for what an HTTP client library will not do: drip a request
/// a byte at a time, leave it half sent, or say nothing at all.
class RawConnection {
  public:
    explicit RawConnection(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    [[nodiscard]] bool ok() const { return fd_ >= 0; }
    bool send(std::string_view text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    /// True once the server has closed its side (reads give end of file or an error).
    [[nodiscard]] bool closedByServer() {
        char byte = 0;
        const ssize_t n = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    /// Reads until the server closes or `limit` passes.
    std::string readAll(std::chrono::milliseconds limit) {
        timeval tv{static_cast<time_t>(limit.count() / 1000), static_cast<suseconds_t>(limit.count() % 1000 * 1000)};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string out;
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd_, buf, sizeof buf, 0)) > 0;) out.append(buf, std::size_t(n));
        return out;
    }

  private:
    int fd_ = -1;
};

/// Room for a thousand client sockets and the server's thousand in one process.
void raiseOpenFileLimit(rlim_t wanted) {
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    ASSERT_GE(limit.rlim_cur, wanted) << "the host allows too few open files for this test";
}

std::string gunzip(const std::string& packed) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK) return {};
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : "<not gzip>";
}

std::string levelOfManyCells() {
    std::string text = R"({"ballCount":12,"level":0,"initialSpawnRowCount":2,"totalRowCount":9,"cells":[)";
    for (int i = 0; i < 60; ++i)
        text += std::string(i ? "," : "") + R"({"entity":"Target","type":"Square","score":7,"row":)" +
                std::to_string(6 + i / 10) + R"(,"column":)" + std::to_string(i % 10) + "}";
    return text + "]}";
}

TEST(LevelServer, AnswersWhatCachesAndBrowsersExpect) {
    rf::test::TempDataFolder folder;
    const std::string level = levelOfManyCells();
    write(folder.root() / "01012020", level);  // long over: never changes again
    write(folder.root() / "01019999", level);  // far ahead: may still be mended
    rowfall::LevelServer server(folder.root());
    const std::optional<int> port = server.bind("127.0.0.1", 0);
    ASSERT_TRUE(port);
    server.listenInBackground();
    httplib::Client client("127.0.0.1", *port);
    client.set_decompress(false);  // ask for gzip only where a case says so, and see the bytes sent

    auto past = client.Get("/dailychallenge/01012020");
    ASSERT_TRUE(past);
    ASSERT_EQ(past->status, 200);
    EXPECT_EQ(past->body, level);
    EXPECT_EQ(past->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(past->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    const std::string etag = past->get_header_value("ETag");
    const std::string lastModified = past->get_header_value("Last-Modified");
    ASSERT_EQ(etag.size(), 18u);
    EXPECT_TRUE(lastModified.ends_with(" GMT")) << lastModified;
    auto future = client.Get("/dailychallenge/01019999");
    ASSERT_TRUE(future);
    EXPECT_EQ(future->get_header_value("Cache-Control"), "public, max-age=300");
    EXPECT_EQ(future->get_header_value("ETag"), etag) << "the tag names the content, not the file";

    struct Case {
        const char* what;
        httplib::Headers headers;
        int status;
        const char* encoding;
    };
    const Case cases[] = {
        {"same tag", {{"If-None-Match", etag}}, 304, ""},
        {"tag among others, weak", {{"If-None-Match", "\"0000000000000000\", W/" + etag}}, 304, ""},
        {"another tag", {{"If-None-Match", "\"0000000000000000\""}}, 200, ""},
        {"the tag wins over the date", {{"If-None-Match", "\"1\""}, {"If-Modified-Since", lastModified}}, 200, ""},
        {"not changed since", {{"If-Modified-Since", lastModified}}, 304, ""},
        {"changed since", {{"If-Modified-Since", "Sat, 01 Jan 2000 00:00:00 GMT"}}, 200, ""},
        {"a date that is no date", {{"If-Modified-Since", "yesterday"}}, 200, ""},
        {"gzip asked", {{"Accept-Encoding", "br, gzip"}}, 200, "gzip"},
        {"gzip refused", {{"Accept-Encoding", "gzip;q=0, identity"}}, 200, ""},
        {"no gzip asked", {{"Accept-Encoding", "identity"}}, 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = client.Get("/dailychallenge/01012020", c.headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->get_header_value("Content-Encoding"), c.encoding);
        EXPECT_EQ(r->get_header_value("ETag"), etag);
        const bool packed = std::string(c.encoding) == "gzip";
        EXPECT_EQ(packed ? gunzip(r->body) : r->body, c.status == 304 ? "" : level);
        if (packed) {
            EXPECT_LT(r->body.size(), level.size() / 3);
        }
    }
    // A changed file is a new version at once, with a new tag.
    write(folder.root() / "01012020", level + " ");
    auto changed = client.Get("/dailychallenge/01012020", {{"If-None-Match", etag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, level + " ");
    EXPECT_NE(changed->get_header_value("ETag"), etag);
    auto missing = client.Get("/dailychallenge/02012020");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->get_header_value("Cache-Control"), "no-store");
    server.stop();
}

TEST(LevelServer, AThousandSlowOrSilentClientsHoldNobodyUpAndAreDropped) {
    raiseOpenFileLimit(4096);
    rf::test::TempDataFolder folder;
    write(folder.root() / "01012020", R"({"ballCount":3})");
    rowfall::LevelServer::Options options;
    options.threads = 2;
    options.headerDeadline = 1500ms;
    rowfall::LevelServer server(folder.root(), options);
    const std::optional<int> port = server.bind("127.0.0.1", 0);
    ASSERT_TRUE(port);
    server.listenInBackground();

    // Half say nothing; half send a request head a byte every 100 ms, never finishing it in time.
    constexpr int kSlow = 1000;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawConnection>(*port));
        ASSERT_TRUE(slow.back()->ok()) << i;
    }
    std::atomic<bool> dripping{true};
    std::thread dripper([&] {
        const std::string head = "GET /dailychallenge/01012020 HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(200, 'a');
        for (std::size_t at = 0; dripping && at < head.size(); ++at) {
            for (int i = 1; i < kSlow; i += 2) slow[std::size_t(i)]->send(head.substr(at, 1));
            std::this_thread::sleep_for(100ms);
        }
    });

    // Meanwhile ordinary requests are answered at once (generous limit; figures are the bench's).
    httplib::Client client("127.0.0.1", *port);
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(2, 0);
    for (int i = 0; i < 20; ++i) {
        const auto before = std::chrono::steady_clock::now();
        auto r = client.Get("/dailychallenge/01012020");
        ASSERT_TRUE(r) << "request " << i;
        EXPECT_EQ(r->status, 200);
        EXPECT_LT(std::chrono::steady_clock::now() - before, 1s) << "request " << i;
        std::this_thread::sleep_for(20ms);
    }

    // Dripping keeps a connection busy but never past the deadline for the whole head.
    const auto until = std::chrono::steady_clock::now() + 8s;
    int open = kSlow;
    while (open > 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(200ms);
        open = 0;
        for (auto& c : slow) open += c->closedByServer() ? 0 : 1;
    }
    dripping = false;
    dripper.join();
    EXPECT_EQ(open, 0) << "connections still open well after the header deadline";
    auto after = client.Get("/dailychallenge/01012020");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    server.stop();
}

TEST(LevelServer, KeepsConnectionsPerAddressWithinTheLimit) {
    rf::test::TempDataFolder folder;
    rowfall::LevelServer::Options options;
    options.maxPerAddress = 2;
    rowfall::LevelServer server(folder.root(), options);
    const std::optional<int> port = server.bind("127.0.0.1", 0);
    ASSERT_TRUE(port);
    server.listenInBackground();
    RawConnection first(*port), second(*port), third(*port);
    // One of the three is closed as soon as the server takes it: which one depends on the order the
    // worker threads accept them in. The limit here is generous for slow builds.
    const auto closedCount = [&] {
        return int(first.closedByServer()) + int(second.closedByServer()) + int(third.closedByServer());
    };
    for (int i = 0; i < 100 && closedCount() == 0; ++i) std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(closedCount(), 1);
    server.stop();
}

TEST(LevelServer, WritesOneCombinedFormatLinePerRequest) {
    rf::test::TempDataFolder folder;
    write(folder.root() / "01012020", R"({"ballCount":3})");
    const fs::path logPath = folder.outside() / "access.log";
    std::FILE* log = std::fopen(logPath.c_str(), "w");
    ASSERT_NE(log, nullptr);
    {
        rowfall::LevelServer::Options options;
        options.accessLog = log;
        rowfall::LevelServer server(folder.root(), options);
        const std::optional<int> port = server.bind("127.0.0.1", 0);
        ASSERT_TRUE(port);
        server.listenInBackground();
        httplib::Client client("127.0.0.1", *port);
        ASSERT_TRUE(client.Get("/dailychallenge/01012020?from=test", {{"User-Agent", "tester/1"}, {"Referer", "r"}}));
        // A quote in a header must not break the line open.
        ASSERT_TRUE(client.Get("/nothing", {{"User-Agent", "say \"hi\""}}));
        server.stop();
    }
    std::fclose(log);
    std::ifstream in(logPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    const std::size_t open = lines[0].find(" - - [");
    ASSERT_NE(open, std::string::npos);
    EXPECT_EQ(lines[0].substr(0, open), "127.0.0.1");
    const std::size_t close = lines[0].find("] ");
    EXPECT_TRUE(rf::test::fitsShape(lines[0].substr(open + 6, close - open - 6).substr(2, 1), "/")) << lines[0];
    EXPECT_TRUE(lines[0].substr(close).starts_with(
        R"(] "GET /dailychallenge/01012020?from=test HTTP/1.1" 200 15 "r" "tester/1")"))
        << lines[0];
    EXPECT_TRUE(lines[1].ends_with(R"("GET /nothing HTTP/1.1" 404 4 "-" "say \x22hi\x22")")) << lines[1];
}

TEST(LevelServer, WarnsOfBadLevelsAtStartAndLetsARequestUnderWayFinishOnSigterm) {
    rf::test::TempDataFolder folder;
    write(folder.root() / "01012020", R"({"ballCount":3})");  // not a whole level: the game refuses it
    write(folder.root() / "02012020",
          R"({"ballCount":3,"level":0,"initialSpawnRowCount":1,"totalRowCount":1,"cells":[]})");
    const fs::path errPath = folder.outside() / "server.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string root = folder.root().string();
    std::vector<std::string> args = {ROWFALL_LEVELS_BINARY, "serve", "--root", root, "--port", "0"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, ROWFALL_LEVELS_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const auto readErr = [&] {
        std::ifstream in(errPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const auto waitFor = [&](const std::string& what) {
        for (int i = 0; i < 100; ++i) {
            if (readErr().find(what) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    ASSERT_TRUE(waitFor("/dailychallenge/\n")) << readErr();
    const std::string err = readErr();
    // It says which file the game would refuse, and serves it all the same: the game decides.
    EXPECT_NE(err.find("warning: " + (folder.root() / "01012020").string() + ": Refused: not a board record"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("02012020"), std::string::npos) << err;
    EXPECT_NE(err.find("2 level files, 1 fine"), std::string::npos) << err;
    const std::size_t colon = err.rfind(':', err.find("/dailychallenge/"));
    const int port = std::stoi(err.substr(colon + 1));

    RawConnection inFlight(port);
    ASSERT_TRUE(inFlight.ok());
    ASSERT_TRUE(inFlight.send("GET /dailychallenge/01012020 HTTP/1.1\r\nHost: x\r\n"));
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_TRUE(waitFor("finishing the requests under way")) << readErr();
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(RawConnection(port).ok()) << "no new connections once stopping";
    ASSERT_TRUE(inFlight.send("Connection: close\r\n\r\n"));
    const std::string answer = inFlight.readAll(5s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_TRUE(answer.ends_with("\r\n\r\n{\"ballCount\":3}")) << answer;
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readErr();
    EXPECT_NE(readErr().find("stopped after 1 requests"), std::string::npos) << readErr();
}

}  // namespace

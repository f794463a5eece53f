// The leaderboard over real HTTP on 127.0.0.1, on a SQLite file. The checks here stand in for the
// playback (a table of what each replay "reaches"), so these tests are about the server's rules:
// who may submit, what is refused, limits, and that slow checks never hold up readers. The real
// playback of real replays is in scores_program_test.cpp.
#include "scores/score_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "daily/result_request.h"
#include "scores/identity.h"
#include "scores/score_store.h"
#include "scores_test_support.h"

namespace {

using namespace rowfall::scores;
using namespace std::chrono_literals;

constexpr const char* kDay = "01122026";

struct Player {
    std::string id = randomHex(kPlayerIdChars);
    std::string secret = randomHex(kSecretChars);
};

class ScoreServerTest : public ::testing::Test {
  protected:
    void start(ScoreServerOptions options = {}) {
        // The test's HTTP client writes to sockets the server may close first (the 413 case).
        std::signal(SIGPIPE, SIG_IGN);
        std::filesystem::create_directories(db.folder() / "levels");
        std::ofstream(db.folder() / "levels" / kDay) << "{\"level\":\"of the first of December\"}";
        options.port = 0;
        options.levels = db.folder() / "levels";
        store = openScoreStore(db.url());
        server = std::make_unique<ScoreServer>(
            *store,
            [this](const VerifyJob& job) {
                ++checks;
                EXPECT_EQ(job.level, "{\"level\":\"of the first of December\"}");
                Verified v;
                if (job.replay == "refused") {
                    v.reason = "recorded by Rowfall 0.0; this is Rowfall 0.1";
                    return v;
                }
                if (job.replay == "slow") {
                    std::unique_lock lock(gateMutex);
                    gate.wait(lock, [&] { return opened; });
                }
                v.ok = true;
                v.reached = reached;
                return v;
            },
            options,
            [this](const std::string& line) {
                std::lock_guard lock(logMutex);
                log += line + "\n";
            });
        const auto port = server->start();
        ASSERT_TRUE(port);
        port_ = *port;
        client = std::make_unique<httplib::Client>("127.0.0.1", *port);
        client->set_read_timeout(30, 0);
    }

    httplib::Result post(const Player& p, std::string replay, Claim claim, std::string name = "Ada",
                         const std::string& day = kDay) {
        ResultRequest r;
        r.replay = std::move(replay);
        r.player = p.id;
        r.secret = p.secret;
        r.name = std::move(name);
        r.claim = claim;
        std::string body;
        const std::string type = encodeResultRequest(r, body);
        return client->Post(("/dailychallenge/" + day + "/results").c_str(), body, type.c_str());
    }
    /// Sends bytes on a fresh connection and reads what comes back until the server closes or 5 s pass.
    std::string rawExchange(const std::string& request) const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string got;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            timeval timeout{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            char buf[4096];
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, std::size_t(n));
        }
        ::close(fd);
        return got;
    }
    void TearDown() override {
        // The server goes first: its last log lines and checks must find the fixture whole.
        {
            std::lock_guard lock(gateMutex);
            opened = true;
        }
        gate.notify_all();
        if (server) server->stop();
    }
    static Claim honest(const Outcome& o) { return {o.won, o.shots, o.remainingRows, o.score, o.millis}; }

    rowfall::test::ScoreDatabase db{"sqlite"};
    std::unique_ptr<ScoreStore> store;
    std::unique_ptr<ScoreServer> server;
    std::unique_ptr<httplib::Client> client;
    Outcome reached{true, 12, 61000, 0, 13, 480};
    std::atomic<int> checks{0};
    int port_ = 0;
    // A "slow" check waits until the test opens the gate.
    std::mutex gateMutex;
    std::condition_variable gate;
    bool opened = false;
    std::mutex logMutex;
    std::string log;
};

TEST_F(ScoreServerTest, AResultIsStoredAsThePlaybackReachedItAndRanked) {
    start();
    const Player ada, bob;
    auto res = post(ada, "replay of ada", honest(reached));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    auto answer = nlohmann::json::parse(res->body);
    EXPECT_EQ(answer["rank"], 1);
    EXPECT_EQ(answer["count"], 1);
    const std::int64_t adaEntry = answer["entry"];

    reached = {true, 9, 70000, 0, 10, 400};  // fewer volleys: ranks first
    res = post(bob, "replay of bob", honest(reached), "  Bob  ");
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(nlohmann::json::parse(res->body)["rank"], 1);

    res = client->Get((std::string("/dailychallenge/") + kDay + "/leaderboard?limit=5&around=" + ada.id).c_str());
    ASSERT_EQ(res->status, 200);
    EXPECT_NE(res->get_header_value("Cache-Control").find("max-age="), std::string::npos);
    const auto board = nlohmann::json::parse(res->body);
    EXPECT_EQ(board["count"], 2);
    ASSERT_EQ(board["top"].size(), 2u);
    EXPECT_EQ(board["top"][0]["name"], "Bob");
    EXPECT_EQ(board["top"][1]["name"], "Ada");
    EXPECT_EQ(board["top"][1]["shots"], 12);
    ASSERT_EQ(board["around"].size(), 2u);
    EXPECT_EQ(board["around"][1]["rank"], 2);

    res = client->Get(("/replays/" + std::to_string(adaEntry)).c_str());
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "replay of ada");
    EXPECT_EQ(client->Get("/replays/999")->status, 404);
    EXPECT_NE(log.find("\"POST /dailychallenge/01122026/results\" 200"), std::string::npos) << log;
    EXPECT_EQ(log.find(ada.secret), std::string::npos) << "a secret reached the log";
}

TEST_F(ScoreServerTest, RefusedSubmissionsChangeNothing) {
    ScoreServerOptions options;
    options.submissionsPerMinute = 100;
    start(options);
    const Player ada;
    ASSERT_EQ(post(ada, "first", honest(reached))->status, 200);
    Player impostor;
    impostor.id = ada.id;
    Claim higher = honest(reached);
    higher.score += 1;
    Claim aWinThatWasALoss = honest(reached);
    reached.won = false;
    reached.remainingRows = 4;
    const Player fresh;
    struct Case {
        const char* what;
        httplib::Result result;
        int status;
    };
    std::vector<Case> cases;
    cases.push_back({"wrong secret", post(impostor, "x", honest(reached)), 403});
    cases.push_back({"a higher score than played", post(fresh, "x", higher), 422});
    cases.push_back({"a win that was a loss", post(fresh, "x", aWinThatWasALoss), 422});
    cases.push_back({"a replay the check refuses", post(fresh, "refused", honest(reached)), 422});
    cases.push_back({"a day ahead", post(fresh, "x", honest(reached), "Ada", "01012100"), 422});
    cases.push_back({"not a day", post(fresh, "x", honest(reached), "Ada", "31022026"), 422});
    cases.push_back({"a day with no level", post(fresh, "x", honest(reached), "Ada", "02122026"), 404});
    cases.push_back({"a name with a control character", post(fresh, "x", honest(reached), "A\x1b[2Jda"), 400});
    cases.push_back({"a name too long", post(fresh, "x", honest(reached), std::string(17, 'n')), 400});
    cases.push_back({"SQL in the name", post(fresh, "x", honest(reached), "'); DROP TABLE entries;--"), 400});
    cases.push_back({"not multipart", client->Post("/dailychallenge/01122026/results", "{}", "application/json"), 400});
    cases.push_back(
        {"truncated multipart",
         client->Post("/dailychallenge/01122026/results", "--b\r\nContent-Disposition: form-data; name=\"re",
                      "multipart/form-data; boundary=b"),
         400});
    cases.push_back({"SQL in the path", client->Post("/dailychallenge/0112'2026/results", "x", "text/plain"), 404});
    cases.push_back(
        {"SQL in the player id", client->Get("/dailychallenge/01122026/leaderboard?around=x'%20OR%201=1"), 400});
    cases.push_back({"another path", client->Get("/dailychallenge/01122026"), 404});
    for (auto& c : cases) {
        ASSERT_TRUE(c.result) << c.what;
        EXPECT_EQ(c.result->status, c.status) << c.what << ": " << c.result->body;
    }
    // A body declared over 1 MiB is refused from its headers, before any of it is read.
    const std::string answer = rawExchange(
        "POST /dailychallenge/01122026/results HTTP/1.1\r\nHost: x\r\n"
        "Content-Type: multipart/form-data; boundary=b\r\n"
        "Content-Length: 2097152\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
    EXPECT_EQ(store->count(kDay), 1);
    EXPECT_EQ(store->top(kDay, 10).at(0).entry.outcome.score, 480);
    EXPECT_NE(log.find("the claim differs from the playback"), std::string::npos) << log;
}

TEST_F(ScoreServerTest, SubmissionsPerPlayerAndAddressAreLimited) {
    ScoreServerOptions options;
    options.submissionsPerMinute = 3;
    start(options);
    const Player ada, bob;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(post(ada, "r", honest(reached))->status, 200);
    const auto refused = post(bob, "r", honest(reached));  // the same address
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_GE(std::stoi(refused->get_header_value("Retry-After")), 1);
    EXPECT_EQ(checks.load(), 3);
}

TEST_F(ScoreServerTest, AFullQueueAnswersAtOnceAndSlowChecksDoNotHoldUpReaders) {
    ScoreServerOptions options;
    options.workers = 1;
    options.queue = 1;
    start(options);
    std::atomic<int> ok{0}, busy{0};
    const auto submit = [&](int i) {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(60, 0);
        Player p;
        ResultRequest r{"slow", p.id, p.secret, "Slow " + std::to_string(i), honest(reached)};
        std::string body;
        const std::string type = encodeResultRequest(r, body);
        const auto res = c.Post("/dailychallenge/01122026/results", body, type.c_str());
        if (res && res->status == 200) ++ok;
        if (res && res->status == 429 && !res->get_header_value("Retry-After").empty()) ++busy;
    };
    std::vector<std::thread> clients;
    clients.emplace_back(submit, 0);
    while (checks.load() == 0) std::this_thread::sleep_for(5ms);  // the one worker is busy
    clients.emplace_back(submit, 1);  // of these two, one waits in the queue and one is turned away
    clients.emplace_back(submit, 2);
    while (busy.load() == 0) std::this_thread::sleep_for(5ms);

    const auto read = client->Get("/dailychallenge/01122026/leaderboard");  // no check holds a reader up
    ASSERT_TRUE(read);
    EXPECT_EQ(read->status, 200);
    {
        std::lock_guard lock(gateMutex);
        opened = true;
    }
    gate.notify_all();
    for (auto& t : clients) t.join();
    EXPECT_EQ(ok.load(), 2);
    EXPECT_EQ(busy.load(), 1);
    EXPECT_EQ(store->count(kDay), 2);
}

}  // namespace

// The HTTP client against a real server on 127.0.0.1: answers, error statuses, network failures,
// and the limits that protect the game from a bad server.
#include "platform/net/http.h"

#include <gtest/gtest.h>

#include "common/http_test_server.h"
#include "common/https_test_server.h"

namespace {

using rf::test::await;

// Runs GET and POST requests against local servers and checks how each outcome shows in the
// result. Handlers are registered first, then the server is started, and await turns a request
// into its finished HttpResult. An error status and a failed connection both clear ok, but only
// the failed connection sets networkError. Later tests cover the time and size limits, which
// redirects are followed, certificate checks and what a POST sends and keeps.
TEST(HttpRequest, SuccessErrorStatusesAndNetworkFailures) {
    rf::test::HttpTestServer server;
    server.server().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"a":1})", "application/json");
    });
    server.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    server.start();

    const rf::net::HttpResult ok = await(rf::net::HttpRequest::get(server.url("/ok")));
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, R"({"a":1})");
    EXPECT_TRUE(ok.error.empty());

    struct Case {
        std::string url;
        long status;
        std::string error;
    };
    // No handler is registered for /missing, so the server answers 404 by itself. For an error
    // status the result's error text is the response's status line.
    const Case statuses[] = {{server.url("/missing"), 404, "HTTP/1.1 404 Not Found"},
                             {server.url("/broken"), 500, "HTTP/1.1 500 Internal Server Error"}};
    for (const Case& c : statuses) {
        SCOPED_TRACE(c.url);
        auto request = rf::net::HttpRequest::get(c.url);
        const rf::net::HttpResult r = await(request);
        EXPECT_FALSE(r.ok);
        // The server was reached and did answer, so an error status must not look like a lost
        // connection.
        EXPECT_FALSE(r.networkError);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
    }

    const rf::net::HttpResult refused =
        await(rf::net::HttpRequest::get("http://127.0.0.1:" + std::to_string(rf::test::closedPort()) + "/x"));
    EXPECT_FALSE(refused.ok);
    // With no response there is no status line to quote, so the test asks only for some error text
    // and leaves its wording open.
    EXPECT_TRUE(refused.networkError);
    EXPECT_FALSE(refused.error.empty());
}

// Each handler misbehaves in one way, and each limit is set through HttpOptions on the single
// request that needs it. /exact sits right on the size limit to show that the limit itself is
// still allowed.
TEST(HttpRequest, StalledTruncatedAndOversizedResponsesFail) {
    rf::test::HttpTestServer server;
    server.server().Get("/stall", [](const httplib::Request&, httplib::Response& res) {
        // Longer than the 200 ms total timeout used below, so the client has to give up before the
        // answer is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        res.set_content("late", "text/plain");
    });
    server.server().Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
        // Promises 1000 bytes, sends 10, then drops the connection.
        res.set_content_provider(1000, "application/json", [](size_t offset, size_t, httplib::DataSink& sink) {
            // The first call, at offset 0, writes the 10 bytes and returns false, which makes the
            // server abandon the response. The guard keeps a call at a later offset from writing
            // them again.
            if (offset > 0) return false;
            sink.write("{\"cells\":[", 10);
            return false;
        });
    });
    server.server().Get("/huge", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(4096, 'x'), "application/json");
    });
    server.server().Get("/exact", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1024, 'x'), "application/json");
    });
    server.server().Get("/huge-chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [](size_t offset, httplib::DataSink& sink) {
            // Sends 16 pieces of 512 bytes, 8192 in all. A chunked response declares no length up
            // front, so the client can only find the excess by counting what arrives: two pieces
            // make exactly 1024, and the third goes over.
            if (offset >= 8192) {
                sink.done();
                return true;
            }
            sink.write(std::string(512, 'y').data(), 512);
            return true;
        });
    });
    server.start();

    rf::net::HttpOptions shortWait;
    shortWait.totalTimeoutMs = 200;
    const rf::net::HttpResult stalled = await(rf::net::HttpRequest::get(server.url("/stall"), shortWait));
    EXPECT_FALSE(stalled.ok);
    EXPECT_TRUE(stalled.networkError);

    const rf::net::HttpResult cut = await(rf::net::HttpRequest::get(server.url("/truncated")));
    EXPECT_FALSE(cut.ok);
    EXPECT_TRUE(cut.networkError);
    // The 10 bytes that did arrive are dropped, so a caller cannot mistake half a document for a
    // whole one.
    EXPECT_TRUE(cut.body.empty());

    rf::net::HttpOptions small;
    small.maxBodyBytes = 1024;
    const rf::net::HttpResult exact = await(rf::net::HttpRequest::get(server.url("/exact"), small));
    EXPECT_TRUE(exact.ok) << "a body of exactly the cap is allowed: " << exact.error;
    EXPECT_EQ(exact.body.size(), 1024u);
    // The first path declares its 4096 bytes in advance and the second does not; both must end
    // with the same error and no partial body.
    for (const char* path : {"/huge", "/huge-chunked"}) {
        SCOPED_TRACE(path);
        auto request = rf::net::HttpRequest::get(server.url(path), small);
        const rf::net::HttpResult big = await(request);
        EXPECT_FALSE(big.ok);
        // The connection worked and the client itself refused the body, so this is not reported as
        // a network failure.
        EXPECT_FALSE(big.networkError);
        EXPECT_TRUE(big.body.empty());
        EXPECT_EQ(big.error, "the response is bigger than 1024 bytes");
    }
}

TEST(HttpRequest, RedirectsStayOnTheirSchemeAndOtherSchemesAreRefused) {
    rf::test::HttpTestServer server;
    server.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    server.server().Get("/ok",
                        [](const httplib::Request&, httplib::Response& res) { res.set_content("here", "text/plain"); });
    server.server().Get(
        "/to-ftp", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/level"); });
    server.server().Get("/to-https", [&server](const httplib::Request&, httplib::Response& res) {
        // The target is this server's own port, which speaks plain HTTP, so this case shows only
        // that the request fails and that the body of /ok does not come back.
        res.set_redirect("https://127.0.0.1:" + std::to_string(server.port()) + "/ok");
    });
    server.start();

    const rf::net::HttpResult moved = await(rf::net::HttpRequest::get(server.url("/moved")));
    EXPECT_TRUE(moved.ok);
    EXPECT_EQ(moved.body, "here");

    for (const char* path : {"/to-ftp", "/to-https"}) {
        SCOPED_TRACE(path);
        auto request = rf::net::HttpRequest::get(server.url(path));
        const rf::net::HttpResult r = await(request);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.body, "here");
    }
    // A file URL names something on the local disk instead of a server, so the request has to fail
    // rather than read it.
    EXPECT_FALSE(await(rf::net::HttpRequest::get("file:///etc/passwd")).ok);
}

// Against a real HTTPS server the client trusts, so a refused redirect cannot hide behind a failed
// handshake: the request reaches the first server and never the second.
TEST(HttpRequest, ARedirectNeverCrossesBetweenHttpsAndHttp) {
    rf::test::HttpTestServer plain;
    rf::test::HttpsTestServer secure;
    plain.server().Get("/ok",
                       [](const httplib::Request&, httplib::Response& res) { res.set_content("plain", "text/plain"); });
    secure.server().Get(
        "/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    secure.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    secure.server().Get(
        "/to-http", [&plain](const httplib::Request&, httplib::Response& res) { res.set_redirect(plain.url("/ok")); });
    plain.server().Get("/to-https", [&secure](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(secure.url("/ok"));
    });
    plain.start();
    secure.start();
    rf::net::HttpOptions trusting;
    // Trust is given per request through these options; the request below that omits them fails
    // against the same server.
    trusting.trustedCertificatesPem = secure.certificatePem();

    // The handshake works, and so does a redirect that stays on https.
    for (const char* path : {"/ok", "/moved"}) {
        SCOPED_TRACE(path);
        const rf::net::HttpResult r = await(rf::net::HttpRequest::get(secure.url(path), trusting));
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.body, "secure");
    }
    // Without the certificate the same server is refused: the peer is verified.
    EXPECT_FALSE(await(rf::net::HttpRequest::get(secure.url("/ok"))).ok);

    // The requests above have already raised the counter, so the later checks compare against this
    // value: one more means /to-http was reached and nothing else was asked of the secure server.
    const int secureBefore = secure.requests();
    const rf::net::HttpResult down = await(rf::net::HttpRequest::get(secure.url("/to-http"), trusting));
    EXPECT_FALSE(down.ok);
    EXPECT_NE(down.body, "plain");
    // Nothing has contacted the plain server yet, so a single request here could only come from
    // following the redirect.
    EXPECT_EQ(plain.requests(), 0) << "an https request was sent on over plain http";
    EXPECT_EQ(secure.requests(), secureBefore + 1);

    const rf::net::HttpResult up = await(rf::net::HttpRequest::get(plain.url("/to-https"), trusting));
    EXPECT_FALSE(up.ok);
    // The one request is /to-https itself; a count of two would mean the client came back for
    // more.
    EXPECT_EQ(plain.requests(), 1);
    EXPECT_EQ(secure.requests(), secureBefore + 1) << "an http request was sent on over https";
}

TEST(HttpRequest, PostSendsItsBodyKeepsAnErrorsReasonAndFollowsNoRedirect) {
    rf::test::HttpTestServer server;
    // The handler fills these before its response goes out, so they hold the request's values once
    // await has returned that response.
    std::string seenType, seenBody;
    server.server().Post("/results", [&](const httplib::Request& req, httplib::Response& res) {
        seenType = req.get_header_value("Content-Type");
        seenBody = req.body;
        // One handler plays both outcomes: the body "cheat" is turned down with 422 and a JSON
        // reason, and other bodies are accepted.
        if (req.body == "cheat")
            res.status = 422, res.set_content("{\"error\":\"the claim differs\"}", "application/json");
        else
            res.set_content("{\"rank\":1}", "application/json");
    });
    server.server().Post("/moved",
                         [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/results"); });
    server.start();

    // The explicit length counts 4 + 1 + 11 = 16 bytes. Without it the string would end at the
    // zero and hold just "form", and the test could not show that a binary body arrives whole.
    const std::string bytes("form\0with a zero", 16);
    const rf::net::HttpResult ok =
        await(rf::net::HttpRequest::post(server.url("/results"), bytes, "application/x-rowfall-form"));
    EXPECT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.body, "{\"rank\":1}");
    EXPECT_EQ(seenType, "application/x-rowfall-form");
    EXPECT_EQ(seenBody, bytes);

    const rf::net::HttpResult refused =
        await(rf::net::HttpRequest::post(server.url("/results"), "cheat", "text/plain"));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.networkError);
    EXPECT_EQ(refused.status, 422);
    // Unlike a truncated or oversized response, an error status keeps its body, so the caller can
    // show the server's reason.
    EXPECT_EQ(refused.body, "{\"error\":\"the claim differs\"}");

    // The previous request left "cheat" here; clearing it lets the last check tell whether
    // /results was called again.
    seenBody.clear();
    const rf::net::HttpResult moved = await(rf::net::HttpRequest::post(server.url("/moved"), "again", "text/plain"));
    EXPECT_FALSE(moved.ok);
    // The redirect itself is the final answer: its 302 is reported as a failure, whereas the GET
    // of /moved earlier was followed to its target.
    EXPECT_EQ(moved.status, 302);
    EXPECT_EQ(seenBody, "");  // never sent on to where the redirect pointed
}

}  // namespace

// The submission body: what the game sends reads back, and every malformed body is refused with a
// reason instead of a crash or a half-read request.
#include "daily/result_request.h"

#include <gtest/gtest.h>

namespace {

using namespace rowfall::scores;

// Encodes one complete sample request, then checks that the parser returns it field by field, and
// that each spoiled body or content type yields a reason. The parser's result is a variant holding
// either the request or that text. The encoder returns the content type with the boundary in it,
// so body and type belong together.
ResultRequest sample() {
    ResultRequest r;
    // The explicit length is needed because of the zero byte after RFREPLAY, where a plain literal
    // would end. It counts 29 written characters plus the literal's closing zero.
    r.replay = std::string("RFREPLAY\0\r\n--rowfall-result\r\n", 30) + std::string(5000, '\x7f');
    r.player = std::string(32, 'a');
    r.secret = std::string(64, 'b');
    r.name = "Ada";
    r.claim = {true, 17, 0, 1234, 98765};
    return r;
}

TEST(ResultRequest, WhatTheGameSendsReadsBack) {
    std::string body;
    const std::string type = encodeResultRequest(sample(), body);
    const auto parsed = parseResultRequest(type, body);
    ASSERT_TRUE(std::holds_alternative<ResultRequest>(parsed)) << std::get<std::string>(parsed);
    const auto& r = std::get<ResultRequest>(parsed);
    EXPECT_EQ(r.replay, sample().replay);  // the replay held the default boundary: another was chosen
    EXPECT_EQ(r.player, sample().player);
    EXPECT_EQ(r.secret, sample().secret);
    EXPECT_EQ(r.name, "Ada");
    EXPECT_TRUE(r.claim.won);
    EXPECT_EQ(r.claim.shots, 17);
    EXPECT_EQ(r.claim.score, 1234);
    EXPECT_EQ(r.claim.millis, 98765);
}

TEST(ResultRequest, MalformedBodiesAreRefusedWithAReason) {
    std::string good;
    const std::string type = encodeResultRequest(sample(), good);
    // Replaces the first match only. If the pattern is not in the body, the good body comes back
    // unchanged, parses, and fails the case's assertion, so an outdated pattern does not go
    // unnoticed.
    const auto with = [&](std::string from, std::string to) {
        std::string body = good;
        const std::size_t at = body.find(from);
        if (at != std::string::npos) body.replace(at, from.size(), to);
        return body;
    };
    struct Case {
        std::string type, body, reason;
    };
    const std::string boundary = type.substr(type.find('=') + 1);
    // Each case spoils one thing. Renaming 'shots' to 'score' gives two 'score' fields, 71
    // characters is one over the multipart boundary limit of 70, and the twenty nines exceed even
    // 64 bits.
    const Case cases[] = {
        {"application/json", good, "not multipart"},
        {"multipart/form-data", good, "boundary"},
        {"multipart/form-data; boundary=" + std::string(71, 'x'), good, "boundary"},
        {type, good.substr(0, good.size() / 2), "cut short"},
        {type, good.substr(0, good.size() - 4), "boundary is not followed"},
        {type, "", "no part"},
        {type, with("name=\"shots\"", "name=\"bonus\""), "unknown field 'bonus'"},
        {type, with("name=\"shots\"", "name=\"score\""), "sent twice"},
        {type, with("name=\"secret\"", "filename=\"x\""), "no name"},
        {type, with("\r\n\r\n17\r\n", "\r\n\r\n-3\r\n"), "'shots' is not a count"},
        {type, with("\r\n\r\n17\r\n", "\r\n\r\n99999999999999999999\r\n"), "'shots' is not a count"},
        {type, with("\r\n\r\ntrue\r\n", "\r\n\r\nyes\r\n"), "neither true nor false"},
        {type, with("\r\n\r\nAda\r\n", "\r\n\r\n" + std::string(300, 'A') + "\r\n"), "'name' is too long"},
        {type, with("Content-Disposition", std::string(2000, 'H')), "headers"},
        {type, std::string(kMaxResultBodyBytes + 1, 'x'), "larger than 1 MiB"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseResultRequest(c.type, c.body);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.reason;
        EXPECT_NE(std::get<std::string>(parsed).find(c.reason), std::string::npos)
            << "wanted '" << c.reason << "', got '" << std::get<std::string>(parsed) << "'";
    }
    // A missing field is named.
    std::string body;
    // The content type is dropped here because the same sample must get the same boundary again;
    // the assertion on the search below stops the test if it does not.
    ResultRequest r = sample();
    (void)encodeResultRequest(r, body);
    const std::size_t part = body.find("--" + boundary + "\r\nContent-Disposition: form-data; name=\"remainingRows\"");
    ASSERT_NE(part, std::string::npos);
    // Searching from part + 2 skips the delimiter at part itself and finds the next one, so one
    // whole part goes and the rest stays well formed.
    body.erase(part, body.find("--" + boundary, part + 2) - part);
    const auto parsed = parseResultRequest(type, body);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), "field 'remainingRows' is missing");
}

}  // namespace

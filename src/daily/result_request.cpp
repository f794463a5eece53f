/*
 * Reads a multipart/form-data body into a ResultRequest and writes such a body from one. Parsing
 * takes the boundary from the Content-Type, walks the parts from delimiter to delimiter into a map
 * of named fields, and converts the texts to their types once the required ones are known to be
 * there. The first thing found wrong ends the parse with a one-line reason, so a caller gets
 * either a complete request or a refusal.
 */
#include "daily/result_request.h"

#include <array>
#include <cctype>
#include <charconv>
#include <map>

namespace rowfall::scores {
namespace {

constexpr std::size_t kMaxParts = 12;
constexpr std::size_t kMaxPartHeaderBytes = 1024;
// Holds for each field but the replay, which is bounded just by the limit on the whole body.
constexpr std::size_t kMaxFieldBytes = 256;
// A part with a name not listed here is refused, so a new field must be added here before a sender
// uses it. All but millis are required.
constexpr std::array<std::string_view, 9> kFields = {"replay", "player",        "secret", "name",  "won",
                                                     "shots",  "remainingRows", "score",  "millis"};

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower() is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

/// The value of `key=` in a header's parameters ("; name=\"replay\""), unquoted.
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
    std::size_t at = 0;
    while ((at = header.find(';', at)) != std::string_view::npos) {
        // Stepping past the semicolon makes each continue below move on to the next parameter. The
        // key has to follow the semicolon directly, spaces aside, so looking for name does not
        // match inside filename. It must be given in lower case, as the header's side is lowered
        // before comparing.
        ++at;
        std::string_view rest = trim(header.substr(at));
        if (lower(rest.substr(0, key.size())) != key || rest.size() <= key.size() || rest[key.size()] != '=') continue;
        rest.remove_prefix(key.size() + 1);
        if (!rest.empty() && rest.front() == '"') {
            const std::size_t end = rest.find('"', 1);
            if (end == std::string_view::npos) return std::nullopt;
            return std::string(rest.substr(1, end - 1));
        }
        return std::string(trim(rest.substr(0, rest.find(';'))));
    }
    return std::nullopt;
}

template <typename T>
bool wholeNumber(std::string_view text, T& out, T low, T high) {
    // Accepts the text only if all of it is one number in range, and leaves out untouched
    // otherwise: "12a" fails because parsing stops early, "-5" by the lower bound, and a value too
    // big for T by the error code.
    if (text.empty() || text.size() > 19) return false;
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace

std::variant<ResultRequest, std::string> parseResultRequest(std::string_view contentType, std::string_view body) {
    // The message spells out the limit, so it has to change together with kMaxResultBodyBytes.
    if (body.size() > kMaxResultBodyBytes) return "the body is larger than 1 MiB";
    if (lower(trim(contentType.substr(0, contentType.find(';')))) != "multipart/form-data")
        return "the body is not multipart/form-data";
    const auto boundary = parameter(contentType, "boundary");
    // The multipart standard allows a boundary of at most 70 characters.
    if (!boundary || boundary->empty() || boundary->size() > 70) return "the Content-Type names no usable boundary";
    const std::string delimiter = "--" + *boundary;

    std::map<std::string, std::string, std::less<>> fields;
    std::size_t at = body.find(delimiter);
    if (at == std::string_view::npos) return "the body holds no part";
    at += delimiter.size();
    // At the top of each round, at stands just behind a delimiter. What follows is either two
    // dashes, which end the body, or a line break, which opens another part; a body that stops
    // right there fails both tests and is refused.
    for (;;) {
        if (body.substr(at, 2) == "--") break;  // the closing delimiter
        if (body.substr(at, 2) != "\r\n") return "a part boundary is not followed by a line break";
        at += 2;
        if (fields.size() >= kMaxParts) return "the body has too many parts";
        const std::size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string_view::npos || headersEnd - at > kMaxPartHeaderBytes)
            return "a part's headers are cut short or too long";
        std::optional<std::string> name;
        for (std::string_view headers = body.substr(at, headersEnd - at); !headers.empty();) {
            const std::size_t eol = headers.find("\r\n");
            const std::string_view line = headers.substr(0, eol);
            headers = eol == std::string_view::npos ? std::string_view{} : headers.substr(eol + 2);
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) return "a part has a malformed header";
            if (lower(trim(line.substr(0, colon))) != "content-disposition") continue;
            const std::string_view value = trim(line.substr(colon + 1));
            if (lower(value.substr(0, 9)) != "form-data") return "a part is not form-data";
            name = parameter(value, "name");
        }
        if (!name) return "a part has no name";
        const std::size_t dataStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, not to the data, so a replay
        // keeps its own trailing bytes exactly. For an empty value the match is at dataStart
        // itself and the data has length 0.
        const std::size_t dataEnd = body.find("\r\n" + delimiter, dataStart);
        if (dataEnd == std::string_view::npos) return "the body is cut short";
        bool known = false;
        for (const auto field : kFields) known = known || field == *name;
        if (!known) return "unknown field '" + name->substr(0, 32) + "'";
        if (fields.count(*name)) return "field '" + *name + "' is sent twice";
        const std::string_view data = body.substr(dataStart, dataEnd - dataStart);
        if (*name != "replay" && data.size() > kMaxFieldBytes) return "field '" + *name + "' is too long";
        fields.emplace(*name, std::string(data));
        // Skips the line break and the delimiter, which puts at behind a delimiter again for the
        // next round.
        at = dataEnd + 2 + delimiter.size();
    }

    // After this loop the lookups by [] below find an existing entry; millis may be absent and is
    // looked up with find() instead.
    for (const auto field : kFields)
        if (field != "millis" && !fields.count(field)) return "field '" + std::string(field) + "' is missing";
    ResultRequest r;
    r.replay = fields["replay"];
    r.player = fields["player"];
    r.secret = fields["secret"];
    r.name = fields["name"];
    if (r.replay.empty()) return "the replay is empty";
    const std::string& won = fields["won"];
    if (won != "true" && won != "false") return "field 'won' is neither true nor false";
    r.claim.won = won == "true";
    if (!wholeNumber(fields["shots"], r.claim.shots, 0, 10'000'000)) return "field 'shots' is not a count";
    if (!wholeNumber(fields["remainingRows"], r.claim.remainingRows, 0, 1'000'000))
        return "field 'remainingRows' is not a count";
    if (!wholeNumber(fields["score"], r.claim.score, 0, 2'147'483'647)) return "field 'score' is not a count";
    if (const auto m = fields.find("millis"); m != fields.end()) {
        std::int64_t millis = 0;
        // The type is named because the plain 0 is an int and would clash with the 64-bit upper
        // bound when T is deduced.
        if (!wholeNumber<std::int64_t>(m->second, millis, 0, std::int64_t{1} << 40))
            return "field 'millis' is not a time";
        r.claim.millis = millis;
    }
    return r;
}

std::string encodeResultRequest(const ResultRequest& r, std::string& body) {
    // A boundary that cannot occur in the replay is found by trying.
    std::string boundary = "rowfall-result";
    while (r.replay.find(boundary) != std::string::npos) boundary += "-x";
    body.clear();
    // Writes the layout the parser expects: delimiter, headers, an empty line, the value, and a
    // line break that the parser counts as part of the next delimiter.
    const auto part = [&](std::string_view name, std::string_view value, bool file) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + std::string(name) + "\"";
        if (file) body += "; filename=\"game.rowfall-replay\"\r\nContent-Type: application/octet-stream";
        body += "\r\n\r\n";
        body += value;
        body += "\r\n";
    };
    part("replay", r.replay, true);
    part("player", r.player, false);
    part("secret", r.secret, false);
    part("name", r.name, false);
    part("won", r.claim.won ? "true" : "false", false);
    part("shots", std::to_string(r.claim.shots), false);
    part("remainingRows", std::to_string(r.claim.remainingRows), false);
    part("score", std::to_string(r.claim.score), false);
    // An unknown time is left out rather than sent as 0, so it reads back as absent.
    if (r.claim.millis) part("millis", std::to_string(*r.claim.millis), false);
    body += "--" + boundary + "--\r\n";
    // The body can be split only with this same boundary, so the returned text must go out as its
    // Content-Type.
    return "multipart/form-data; boundary=" + boundary;
}

}  // namespace rowfall::scores

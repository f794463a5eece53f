/*
 * Builds the requests that send a daily result and fetch a day's table, reads their answers, and
 * keeps the player's identity and the unsent results in two data files. Requests and answers are
 * separate steps: submit and fetchTable hand back a request object, and its finished result goes
 * to readSubmitAnswer or readTable, which turn the JSON into plain structs. The to_json and
 * from_json pairs define the file formats, and reading checks the contents again instead of
 * relying on what was once written. No state is kept in memory between calls, so callers hold the
 * identity and the pending list themselves.
 */
#include "daily/leaderboard_client.h"

#include <cstdlib>
#include <random>

#include "daily/display_name.h"
#include "foundation/utility.h"
#include "platform/log/log.h"
#include "platform/store/files.h"

#ifndef ROWFALL_SCORES_BASE_URL
#define ROWFALL_SCORES_BASE_URL "http://127.0.0.1:8766"
#endif

namespace rowfall {

namespace {

constexpr const char* kIdentityFile = "ScoreIdentity";
constexpr const char* kPendingFile = "PendingResults";
// The cap holds in both directions: reading stops once 32 entries are kept, and savePending writes
// only the first 32 of its list.
constexpr std::size_t kMaxPending = 32;

// Wants the exact length and lower case only, so "AB" fails where "ab" passes. Text that passes
// can go into a URL without escaping, which fetchTable relies on.
bool lowerHex(const std::string& s, std::size_t chars) {
    if (s.size() != chars) return false;
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Checks the shape only, eight ASCII digits, and not whether the calendar has such a day:
// "99999999" passes.
bool isDayKey(const std::string& s) {
    if (s.size() != 8) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

/// Random hex from the system's generator: the identity must not come from, or move, the game's
/// seeded generator (a seeded run plays the same whoever plays it).
std::string randomHex(std::size_t chars) {
    std::random_device device;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    while (out.size() < chars) {
        // One draw serves up to eight digits, lowest four bits first: a value of 0x1A3 starts with
        // '3', 'a', '1' and then zeros. An id of 32 digits takes four draws and a secret of 64
        // takes eight.
        unsigned value = device();
        for (int i = 0; i < 8 && out.size() < chars; ++i, value >>= 4) out += kDigits[value & 0xF];
    }
    return out;
}

// The flag tells that reading left entries out, so the list in memory differs from the file. It is
// not written by to_json.
struct PendingFile {
    std::vector<PendingResult> results;
    bool repairedOnRead = false;
};

void to_json(nlohmann::ordered_json& j, const PendingFile& p) {
    // The array is made before the loop, so an empty list is still written as a list and passes
    // the is_array check on reading.
    j = {{"results", nlohmann::ordered_json::array()}};
    for (const auto& r : p.results) {
        nlohmann::ordered_json e = {{"day", r.day},
                                    {"replay", r.replayFile},
                                    {"won", r.claim.won},
                                    {"shots", r.claim.shots},
                                    {"remainingRows", r.claim.remainingRows},
                                    {"score", r.claim.score}};
        // A claim without a time leaves the key out altogether; from_json treats a missing key the
        // same way, so the optional survives a round trip.
        if (r.claim.millis) e["millis"] = *r.claim.millis;
        j["results"].push_back(e);
    }
}
void from_json(const nlohmann::ordered_json& j, PendingFile& p) {
    const auto& list = record_json::member(j, "results");
    // Without a list nothing can be rescued, so the whole file is refused here, while a bad entry
    // further down costs only itself.
    if (!list.is_array()) throw RecordError("'results' is not a list");
    for (const auto& e : list) {
        // Counts the entries kept so far, not those read, so entries dropped earlier do not use up
        // room.
        if (p.results.size() >= kMaxPending) {
            p.repairedOnRead = true;
            break;
        }
        // The try block sits inside the loop so that a missing key, a wrong type or a failed rule
        // drops this one entry and the loop goes on with the next.
        try {
            PendingResult r;
            r.day = record_json::member(e, "day").get<std::string>();
            r.replayFile = record_json::member(e, "replay").get<std::string>();
            r.claim.won = record_json::member(e, "won").get<bool>();
            r.claim.shots = record_json::asInt(record_json::member(e, "shots"), "shots");
            r.claim.remainingRows = record_json::asInt(record_json::member(e, "remainingRows"), "remainingRows");
            r.claim.score = record_json::asInt(record_json::member(e, "score"), "score");
            if (e.contains("millis")) r.claim.millis = e["millis"].get<std::int64_t>();
            // The file may have been changed since it was written, so the day, the replay's file
            // name and the figures are checked before the entry joins the list. Zero is allowed
            // for the three figures, negative values are not.
            if (!isDayKey(r.day) || !rf::files::isValidName(r.replayFile) || r.claim.shots < 0 || r.claim.score < 0 ||
                r.claim.remainingRows < 0)
                throw RecordError("a pending result that no game makes");
            p.results.push_back(std::move(r));
        } catch (const std::exception& ex) {
            rf::log::warn("PendingResults: dropped an entry: {}", ex.what());
            p.repairedOnRead = true;
        }
    }
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const ScoreIdentity& id) {
    j = {{"player", id.player}, {"secret", id.secret}, {"name", id.name}};
}
void from_json(const nlohmann::ordered_json& j, ScoreIdentity& id) {
    id.player = record_json::member(j, "player").get<std::string>();
    id.secret = record_json::member(j, "secret").get<std::string>();
    id.name = record_json::member(j, "name").get<std::string>();
    // The fields are already filled when these checks throw, so an identity whose reading failed
    // must not be used.
    if (!lowerHex(id.player, 32) || !lowerHex(id.secret, 64)) throw RecordError("not a player id and secret");
    // Only tests the name and leaves it as stored; makeIdentity saved the trimmed form.
    if (!scores::displayName(id.name)) throw RecordError("not a display name");
}

namespace leaderboard {

std::string baseUrl() {
    std::string url = ROWFALL_SCORES_BASE_URL;
    // An environment variable that is set but empty counts as not set. Trailing slashes are cut
    // afterwards, whichever source won, because the callers append paths that begin with a slash.
    if (const char* env = std::getenv("ROWFALL_SCORES_BASE_URL"); env && *env) url = env;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::optional<ScoreIdentity> loadIdentity() { return Utility::LoadFile<ScoreIdentity>(kIdentityFile); }

// Does not look for an existing identity: a second call draws a new id and secret and saves them
// under the same file name, so call loadIdentity first. An unfit name and a failed save both give
// none, and an identity is returned only after it was saved.
std::optional<ScoreIdentity> makeIdentity(const std::string& name) {
    const auto checked = scores::displayName(name);
    if (!checked) return std::nullopt;
    ScoreIdentity id{randomHex(32), randomHex(64), *checked};
    if (!Utility::SaveFile(id, kIdentityFile)) return std::nullopt;
    return id;
}

std::optional<std::string> checkedName(const std::string& raw) { return scores::displayName(raw); }

std::shared_ptr<rf::net::HttpRequest> submit(const ScoreIdentity& who, const std::string& day,
                                             const std::string& replay, const scores::Claim& claim) {
    scores::ResultRequest r{replay, who.player, who.secret, who.name, claim};
    std::string body;
    // Fills the body and returns the matching content type, so it has to run before the body is
    // moved into the request.
    const std::string type = scores::encodeResultRequest(r, body);
    rf::net::HttpOptions options;
    options.maxBodyBytes = 64 * 1024;
    // The server plays the whole replay before it answers.
    options.totalTimeoutMs = 120'000;
    return rf::net::HttpRequest::post(baseUrl() + "/dailychallenge/" + day + "/results", std::move(body), type,
                                      options);
}

SubmitAnswer readSubmitAnswer(const rf::net::HttpResult& result) {
    SubmitAnswer a;
    // With exceptions turned off, text that is not JSON gives a discarded value. That is not an
    // object, so it falls through to the failure branch below.
    const nlohmann::json body = nlohmann::json::parse(result.body, nullptr, false);
    // Success needs a rank above zero as well as a good status, so a page that merely loads, or an
    // object without a rank, is not taken for an accepted result.
    if (result.ok && body.is_object() && body.value("rank", 0) > 0) {
        a.accepted = true;
        a.rank = body.value("rank", 0);
        a.count = body.value("count", 0);
        return a;
    }
    // Decides whether the result is worth keeping: 429 and 503 give true, while 400 or 404 is a
    // final refusal. Status 0 means that no HTTP answer came.
    a.tryAgain = result.networkError || result.status == 429 || result.status >= 500 || result.status == 0;
    // The server's own words come first, then a fixed sentence for a network failure, then the
    // request's error text. Texts from outside are cut to 160 bytes.
    if (body.is_object() && body.contains("error") && body["error"].is_string())
        a.reason = body["error"].get<std::string>().substr(0, 160);
    else if (result.networkError)
        a.reason = "the leaderboard cannot be reached";
    else
        a.reason = result.error.empty() ? "the leaderboard gave no answer" : result.error.substr(0, 160);
    return a;
}

std::shared_ptr<rf::net::HttpRequest> fetchTable(const std::string& day, const std::string& player) {
    std::string url = baseUrl() + "/dailychallenge/" + day + "/leaderboard?limit=10";
    // A player without an identity has no well-formed id, and then the plain table is asked for.
    if (lowerHex(player, 32)) url += "&around=" + player;
    rf::net::HttpOptions options;
    options.connectTimeoutMs = 3000;
    options.totalTimeoutMs = 8000;
    options.maxBodyBytes = 256 * 1024;
    return rf::net::HttpRequest::get(url, options);
}

std::optional<LeaderboardPage> readTable(const rf::net::HttpResult& result, const std::string& player) {
    if (!result.ok) return std::nullopt;
    const nlohmann::json j = nlohmann::json::parse(result.body, nullptr, false);
    if (!j.is_object() || !j.contains("top") || !j["top"].is_array()) return std::nullopt;
    // A missing key gives the default, but a value of the wrong type can throw, so this must be
    // called only inside the try block below.
    const auto entryOf = [](const nlohmann::json& e) {
        LeaderboardEntry out;
        out.rank = e.value("rank", 0);
        out.entry = e.value("entry", std::int64_t{0});
        out.name = e.value("name", std::string()).substr(0, 64);
        out.player = e.value("player", std::string()).substr(0, 64);
        out.won = e.value("won", false);
        out.shots = e.value("shots", 0);
        out.millis = e.value("millis", std::int64_t{0});
        out.remainingRows = e.value("remainingRows", 0);
        out.score = e.value("score", 0);
        return out;
    };
    LeaderboardPage page;
    try {
        page.day = j.value("day", std::string()).substr(0, 8);
        page.count = j.value("count", 0);
        for (const auto& e : j["top"]) {
            // The first element that is not an object ends the list, and so does reaching 100
            // entries, whatever number the request asked for.
            if (!e.is_object() || page.top.size() >= 100) break;
            page.top.push_back(entryOf(e));
        }
        // This list can hold other players too, so only the entry with the player's own id is
        // taken; without one, "mine" stays empty.
        if (j.contains("around") && j["around"].is_array())
            for (const auto& e : j["around"])
                if (e.is_object() && e.value("player", std::string()) == player) page.mine = entryOf(e);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a value of the wrong type: not a table this game reads
    }
    return page;
}

std::string replayUrl(std::int64_t entry) { return baseUrl() + "/replays/" + std::to_string(entry); }

std::vector<PendingResult> loadPending() {
    auto file = Utility::LoadFile<PendingFile>(kPendingFile);
    return file ? file->results : std::vector<PendingResult>{};
}

// Replaces the whole stored list, so pass everything that should remain, not just a new result. An
// empty list removes the file, which loadPending reads back as no results.
bool savePending(const std::vector<PendingResult>& pending) {
    if (pending.empty()) {
        Utility::RemoveFile(kPendingFile);
        return true;
    }
    PendingFile file;
    file.results.assign(pending.begin(), pending.begin() + std::min(pending.size(), kMaxPending));
    return Utility::SaveFile(file, kPendingFile);
}

}  // namespace leaderboard

}  // namespace rowfall

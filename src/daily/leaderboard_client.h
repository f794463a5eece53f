#pragma once
// The game's side of the daily leaderboard (the server is rowfall-scores): who the player is to it,
// sending a finished daily game with its replay, and reading a day's table.
//
//   the identity   a random player id and secret made on the first submission, kept with the
//                  display name in the data folder file "ScoreIdentity"; nothing else identifies
//                  the player, and nothing is sent until the player chooses to
//   pending        results that could not be sent, kept in "PendingResults" and offered again
//
// The base address is a build setting (ROWFALL_SCORES_BASE_URL, loopback unless set), and the
// environment variable of the same name overrides it for a run, as for the daily levels.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "daily/result_request.h"
#include "platform/net/http.h"

namespace rowfall {

struct ScoreIdentity {
    std::string player;
    std::string secret;
    std::string name;
};

struct LeaderboardEntry {
    int rank = 0;
    std::int64_t entry = 0;  // GET /replays/<entry> is its replay
    std::string name;
    std::string player;
    bool won = false;
    int shots = 0;
    std::int64_t millis = 0;
    int remainingRows = 0;
    int score = 0;
};

struct LeaderboardPage {
    std::string day;
    int count = 0;
    std::vector<LeaderboardEntry> top;
    std::optional<LeaderboardEntry> mine;  // the player's own entry, when they have one that day
};

/// What the server said of a submission.
struct SubmitAnswer {
    bool accepted = false;
    int rank = 0;
    int count = 0;
    std::string reason;     // when not accepted: the server's words, or the network's
    bool tryAgain = false;  // the network failed or the server was busy: keep it and offer again
};

/// A result that could not be sent yet.
struct PendingResult {
    std::string day;
    std::string replayFile;  // under replays/ in the data folder
    scores::Claim claim;
};

namespace leaderboard {

[[nodiscard]] std::string baseUrl();

/// The identity kept in the data folder; none before the first submission (or if the file is
/// damaged, which is set aside).
[[nodiscard]] std::optional<ScoreIdentity> loadIdentity();
/// A new random identity with this name (already checked by displayName rules), saved; or none if
/// it could not be saved.
[[nodiscard]] std::optional<ScoreIdentity> makeIdentity(const std::string& name);
/// The display name trimmed and checked (1 to 16 printable characters), or none.
[[nodiscard]] std::optional<std::string> checkedName(const std::string& raw);

[[nodiscard]] std::shared_ptr<rf::net::HttpRequest> submit(const ScoreIdentity& who, const std::string& day,
                                                           const std::string& replay, const scores::Claim& claim);
[[nodiscard]] SubmitAnswer readSubmitAnswer(const rf::net::HttpResult& result);

[[nodiscard]] std::shared_ptr<rf::net::HttpRequest> fetchTable(const std::string& day, const std::string& player);
/// The table in an answer, or none (offline, or an answer that is not a table).
[[nodiscard]] std::optional<LeaderboardPage> readTable(const rf::net::HttpResult& result, const std::string& player);

[[nodiscard]] std::string replayUrl(std::int64_t entry);

[[nodiscard]] std::vector<PendingResult> loadPending();
[[nodiscard]] bool savePending(const std::vector<PendingResult>& pending);

}  // namespace leaderboard

}  // namespace rowfall

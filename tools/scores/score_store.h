#pragma once
// Where the leaderboard lives: one schema, kept by the program itself (a version table and the
// migrations in score_store.cpp), in SQLite on one machine or PostgreSQL for several servers.
// Every value from outside travels as a bound parameter, never inside the SQL text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ranking.h"

namespace rowfall::scores {

struct Entry {
    std::int64_t id = 0;
    std::string day;     // ddMMyyyy
    std::string player;  // the random id the game made
    std::string name;    // display name, checked before it gets here
    Outcome outcome;
    std::int64_t submittedAt = 0;  // seconds since the epoch
};

struct RankedEntry {
    int rank = 0;
    Entry entry;
};

struct Submission {
    std::int64_t entryId = 0;  // the player's entry of the day after this submission
    bool improved = false;     // the submission became that entry (a first one, or better)
};

class ScoreStore {
  public:
    virtual ~ScoreStore() = default;

    /// The salted hash kept for a player, if the player is known.
    [[nodiscard]] virtual std::optional<std::string> secretHash(const std::string& player) = 0;
    /// Makes the player known with this hash unless another request made it first; the hash the
    /// store then holds is returned, so a race between two first submissions stays safe.
    [[nodiscard]] virtual std::string addPlayer(const std::string& player, const std::string& hash) = 0;
    /// Keeps an entry as the player's entry of its day if it is the player's first or ranks better.
    [[nodiscard]] virtual Submission submit(const Entry& entry, const std::string& replay) = 0;
    [[nodiscard]] virtual std::optional<RankedEntry> entry(std::int64_t id) = 0;
    [[nodiscard]] virtual int count(const std::string& day) = 0;
    [[nodiscard]] virtual std::vector<RankedEntry> top(const std::string& day, int limit) = 0;
    /// The player's entry of the day with up to `around` entries on each side.
    [[nodiscard]] virtual std::vector<RankedEntry> around(const std::string& day, const std::string& player,
                                                          int around) = 0;
    [[nodiscard]] virtual std::optional<std::string> replay(std::int64_t id) = 0;
    /// The schema version the store is at.
    [[nodiscard]] virtual int schemaVersion() = 0;
};

/// Opens (and creates or migrates) the store a URL names: "sqlite:PATH" or a plain file path for
/// SQLite, "postgresql://..." or "postgres://..." for PostgreSQL. Throws std::runtime_error with a
/// line that says what went wrong (never the password).
[[nodiscard]] std::unique_ptr<ScoreStore> openScoreStore(const std::string& url);

/// The URL with any password replaced by "***", for log lines.
[[nodiscard]] std::string redactedUrl(const std::string& url);

}  // namespace rowfall::scores

// The leaderboard's tables and queries, the same for SQLite and PostgreSQL.
//
// Sections: the schema and its migrations; the store.
#include "score_store.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "sql_connection.h"

namespace rowfall::scores {
namespace {

// ---- schema: each migration takes the schema one version up; a released one never changes.
// {ID} and {BLOB} are the two words the databases spell differently.
const std::vector<std::vector<std::string>>& migrations() {
    static const std::vector<std::vector<std::string>> list = {
        {
            "CREATE TABLE players (id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, created_at BIGINT NOT NULL)",
            "CREATE TABLE entries (id {ID}, day TEXT NOT NULL, player TEXT NOT NULL REFERENCES players(id), "
            "name TEXT NOT NULL, won INTEGER NOT NULL, shots INTEGER NOT NULL, millis BIGINT NOT NULL, "
            "remaining_rows INTEGER NOT NULL, level INTEGER NOT NULL, score INTEGER NOT NULL, "
            "k1 BIGINT NOT NULL, k2 BIGINT NOT NULL, k3 BIGINT NOT NULL, submitted_at BIGINT NOT NULL, "
            "replay {BLOB} NOT NULL, UNIQUE (day, player))",
            "CREATE INDEX entries_by_rank ON entries (day, k1, k2, k3, id)",
        },
    };
    return list;
}

std::string spelled(std::string sql, const SqlConnection& db) {
    for (const auto& [word, with] :
         {std::pair<std::string_view, std::string_view>{"{ID}", db.idColumn()}, {"{BLOB}", db.blobType()}})
        for (std::size_t at; (at = sql.find(word)) != std::string::npos;) sql.replace(at, word.size(), with);
    return sql;
}

void migrate(SqlConnection& db) {
    db.beginExclusive();
    try {
        db.query("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", {});
        auto rows = db.query("SELECT version FROM schema_version", {});
        if (rows.empty()) {
            db.query("INSERT INTO schema_version (version) VALUES (0)", {});
            rows = db.query("SELECT version FROM schema_version", {});
        }
        const int version = std::stoi(rows.at(0).at(0).value_or("0"));
        const int known = int(migrations().size());
        if (version > known)
            throw std::runtime_error("the database is at schema version " + std::to_string(version) +
                                     ", newer than this program's " + std::to_string(known));
        for (int v = version; v < known; ++v) {
            for (const auto& statement : migrations()[std::size_t(v)]) db.query(spelled(statement, db), {});
            db.query("UPDATE schema_version SET version = $1", {std::int64_t{v + 1}});
        }
        db.query("COMMIT", {});
    } catch (...) {
        try {
            db.query("ROLLBACK", {});
        } catch (...) {
        }
        throw;
    }
}

// ---- the store
constexpr const char* kColumns =
    "id, day, player, name, won, shots, millis, remaining_rows, level, score, submitted_at";

std::int64_t number(const std::optional<std::string>& v) { return v ? std::stoll(*v) : 0; }

Entry entryOf(const SqlRow& row) {
    Entry e;
    e.id = number(row.at(0));
    e.day = row.at(1).value_or("");
    e.player = row.at(2).value_or("");
    e.name = row.at(3).value_or("");
    e.outcome.won = number(row.at(4)) != 0;
    e.outcome.shots = int(number(row.at(5)));
    e.outcome.millis = number(row.at(6));
    e.outcome.remainingRows = int(number(row.at(7)));
    e.outcome.level = int(number(row.at(8)));
    e.outcome.score = int(number(row.at(9)));
    e.submittedAt = number(row.at(10));
    return e;
}

class SqlScoreStore final : public ScoreStore {
  public:
    explicit SqlScoreStore(std::unique_ptr<SqlConnection> db) : db_(std::move(db)) { migrate(*db_); }

    std::optional<std::string> secretHash(const std::string& player) override {
        std::lock_guard lock(mutex_);
        const auto rows = db_->query("SELECT secret_hash FROM players WHERE id = $1", {player});
        if (rows.empty()) return std::nullopt;
        return rows[0].at(0);
    }
    std::string addPlayer(const std::string& player, const std::string& hash) override {
        std::lock_guard lock(mutex_);
        db_->query("INSERT INTO players (id, secret_hash, created_at) VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING",
                   {player, hash, std::int64_t(std::time(nullptr))});
        return db_->query("SELECT secret_hash FROM players WHERE id = $1", {player}).at(0).at(0).value_or("");
    }
    Submission submit(const Entry& e, const std::string& replay) override {
        std::lock_guard lock(mutex_);
        const RankKey key = rankKey(e.outcome);
        const auto inserted = db_->query(
            "INSERT INTO entries (day, player, name, won, shots, millis, remaining_rows, level, score, k1, k2, k3, "
            "submitted_at, replay) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14) "
            "ON CONFLICT (day, player) DO UPDATE SET name = excluded.name, won = excluded.won, "
            "shots = excluded.shots, millis = excluded.millis, remaining_rows = excluded.remaining_rows, "
            "level = excluded.level, score = excluded.score, k1 = excluded.k1, k2 = excluded.k2, "
            "k3 = excluded.k3, submitted_at = excluded.submitted_at, replay = excluded.replay "
            "WHERE (excluded.k1, excluded.k2, excluded.k3) < (entries.k1, entries.k2, entries.k3) RETURNING id",
            {e.day, e.player, e.name, std::int64_t{e.outcome.won ? 1 : 0}, std::int64_t{e.outcome.shots},
             e.outcome.millis, std::int64_t{e.outcome.remainingRows}, std::int64_t{e.outcome.level},
             std::int64_t{e.outcome.score}, key.k1, key.k2, key.k3, e.submittedAt, Bytes{replay}});
        if (!inserted.empty()) return {number(inserted[0].at(0)), true};
        const auto kept = db_->query("SELECT id FROM entries WHERE day = $1 AND player = $2", {e.day, e.player});
        return {number(kept.at(0).at(0)), false};
    }
    std::optional<RankedEntry> entry(std::int64_t id) override {
        std::lock_guard lock(mutex_);
        const auto rows = db_->query(std::string("SELECT ") + kColumns + " FROM entries WHERE id = $1", {id});
        if (rows.empty()) return std::nullopt;
        Entry e = entryOf(rows[0]);
        return RankedEntry{rankOf(e), e};
    }
    int count(const std::string& day) override {
        std::lock_guard lock(mutex_);
        return int(number(db_->query("SELECT COUNT(*) FROM entries WHERE day = $1", {day}).at(0).at(0)));
    }
    std::vector<RankedEntry> top(const std::string& day, int limit) override {
        std::lock_guard lock(mutex_);
        return page(day, 0, limit);
    }
    std::vector<RankedEntry> around(const std::string& day, const std::string& player, int span) override {
        std::lock_guard lock(mutex_);
        const auto rows = db_->query(std::string("SELECT ") + kColumns + " FROM entries WHERE day = $1 AND player = $2",
                                     {day, player});
        if (rows.empty()) return {};
        const int rank = rankOf(entryOf(rows[0]));
        const int first = std::max(0, rank - 1 - span);
        return page(day, first, rank - first + span);
    }
    std::optional<std::string> replay(std::int64_t id) override {
        std::lock_guard lock(mutex_);
        const auto rows = db_->query("SELECT replay FROM entries WHERE id = $1", {id}, true);
        if (rows.empty()) return std::nullopt;
        return rows[0].at(0);
    }
    int schemaVersion() override {
        std::lock_guard lock(mutex_);
        return int(number(db_->query("SELECT version FROM schema_version", {}).at(0).at(0)));
    }

  private:
    int rankOf(const Entry& e) {
        const RankKey key = rankKey(e.outcome);
        const auto rows =
            db_->query("SELECT COUNT(*) FROM entries WHERE day = $1 AND (k1, k2, k3, id) < ($2, $3, $4, $5)",
                       {e.day, key.k1, key.k2, key.k3, e.id});
        return int(number(rows.at(0).at(0))) + 1;
    }
    std::vector<RankedEntry> page(const std::string& day, int offset, int limit) {
        const auto rows = db_->query(std::string("SELECT ") + kColumns +
                                         " FROM entries WHERE day = $1 ORDER BY k1, k2, k3, id LIMIT $2 OFFSET $3",
                                     {day, std::int64_t{limit}, std::int64_t{offset}});
        std::vector<RankedEntry> out;
        for (const auto& row : rows) out.push_back({offset + int(out.size()) + 1, entryOf(row)});
        return out;
    }

    std::mutex mutex_;
    std::unique_ptr<SqlConnection> db_;
};

}  // namespace

std::unique_ptr<ScoreStore> openScoreStore(const std::string& url) {
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<SqlScoreStore>(openPostgres(url));
    const std::string path = url.rfind("sqlite:", 0) == 0 ? url.substr(7) : url;
    if (path.empty()) throw std::runtime_error("the database URL names no file");
    return std::make_unique<SqlScoreStore>(openSqlite(path));
}

std::string redactedUrl(const std::string& url) {
    // postgresql://user:password@host/... and ...?password=...
    std::string out = url;
    const std::size_t scheme = out.find("://");
    const std::size_t at = out.find('@');
    if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
        const std::size_t colon = out.find(':', scheme + 3);
        if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    for (std::size_t p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        const std::size_t end = out.find_first_of("&; ", p);
        out.replace(p + 9, (end == std::string::npos ? out.size() : end) - p - 9, "***");
    }
    return out;
}

}  // namespace rowfall::scores

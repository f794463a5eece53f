// SQLite (Debian's libsqlite3): one file, write-ahead logging so readers never wait for the writer,
// a busy timeout for the moments two statements meet.
#include <sqlite3.h>

#include <stdexcept>

#include "sql_connection.h"

namespace rowfall::scores {
namespace {

class SqliteConnection final : public SqlConnection {
  public:
    explicit SqliteConnection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error("cannot open the SQLite database '" + path + "': " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_extended_result_codes(db_, 1);
        query("PRAGMA journal_mode=WAL", {});
        query("PRAGMA synchronous=NORMAL", {});
        query("PRAGMA foreign_keys=ON", {});
    }
    ~SqliteConnection() override { sqlite3_close(db_); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    std::vector<SqlRow> run(std::string_view sql, const std::vector<SqlParam>& params, bool binary) override {
        // $N placeholders are SQLite's ?N.
        std::string text(sql);
        for (char& c : text)
            if (c == '$') c = '?';
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, text.c_str(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
        struct Finalize {
            sqlite3_stmt* s;
            ~Finalize() { sqlite3_finalize(s); }
        } finalize{stmt};
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int at = int(i) + 1;
            int rc = SQLITE_OK;
            if (const auto* n = std::get_if<std::int64_t>(&params[i])) rc = sqlite3_bind_int64(stmt, at, *n);
            if (const auto* s = std::get_if<std::string>(&params[i]))
                rc = sqlite3_bind_text64(stmt, at, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            if (const auto* b = std::get_if<Bytes>(&params[i]))
                rc = sqlite3_bind_blob64(stmt, at, b->data.data(), b->data.size(), SQLITE_TRANSIENT);
            if (rc != SQLITE_OK) throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
        }
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) throw std::runtime_error(std::string("SQLite: ") + sqlite3_errmsg(db_));
            SqlRow row;
            const int columns = sqlite3_column_count(stmt);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                    row.emplace_back();
                    continue;
                }
                if (binary) {
                    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                    row.emplace_back(std::string(data ? data : "", std::size_t(sqlite3_column_bytes(stmt, c))));
                } else {
                    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.emplace_back(std::string(data ? data : "", std::size_t(sqlite3_column_bytes(stmt, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }
    [[nodiscard]] std::string_view idColumn() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
    [[nodiscard]] std::string_view blobType() const override { return "BLOB"; }
    void beginExclusive() override { query("BEGIN IMMEDIATE", {}); }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> openSqlite(const std::string& path) { return std::make_unique<SqliteConnection>(path); }

}  // namespace rowfall::scores

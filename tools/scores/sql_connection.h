#pragma once
// The little the score store asks of a database: run one statement with bound parameters and get
// its rows as text. SQLite and PostgreSQL each implement it in a file of their own, so their C
// headers stay there.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rowfall::scores {

/// Raw bytes, bound as a BLOB (SQLite) or bytea (PostgreSQL).
struct Bytes {
    std::string data;
};
using SqlParam = std::variant<std::int64_t, std::string, Bytes>;
using SqlRow = std::vector<std::optional<std::string>>;

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    /// Runs one statement written with $1, $2, ... placeholders. With `binary`, the columns come as
    /// their raw bytes (used for the replay, the one binary column). Throws std::runtime_error.
    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlParam>& params = {}, bool binary = false) {
        return run(sql, params, binary);
    }
    /// The words this database spells differently: the id column and the binary column's type.
    [[nodiscard]] virtual std::string_view idColumn() const = 0;
    [[nodiscard]] virtual std::string_view blobType() const = 0;
    /// Begins a transaction no other connection runs beside (schema migrations).
    virtual void beginExclusive() = 0;

  protected:
    virtual std::vector<SqlRow> run(std::string_view sql, const std::vector<SqlParam>& params, bool binary) = 0;
};

[[nodiscard]] std::unique_ptr<SqlConnection> openSqlite(const std::string& path);
[[nodiscard]] std::unique_ptr<SqlConnection> openPostgres(const std::string& url);

}  // namespace rowfall::scores

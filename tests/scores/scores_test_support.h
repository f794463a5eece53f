#pragma once
// The two databases the leaderboard runs on, for tests: a SQLite file in a folder of the test's
// own, and a fresh database on the PostgreSQL cluster ctest starts for the run
// (scripts/test-postgres; its URL file is named by ROWFALL_TEST_POSTGRES).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

#include "common/program_runner.h"
#include "scores/sql_connection.h"

namespace rowfall::test {

/// The URL of the run's PostgreSQL cluster; fails the test if ctest did not start one.
inline std::string postgresServerUrl() {
    const char* file = std::getenv("ROWFALL_TEST_POSTGRES");
    std::string url;
    if (file) std::getline(std::ifstream(file), url);
    EXPECT_FALSE(url.empty()) << "no PostgreSQL for the tests: run them through ctest (scripts/test-postgres)";
    return url;
}

/// A database URL of each kind, fresh for each call.
class ScoreDatabase {
  public:
    explicit ScoreDatabase(const std::string& kind) : folder_("rowfall_scores_db") {
        if (kind == "sqlite") {
            url_ = "sqlite:" + (folder_ / "scores.db").string();
            return;
        }
        const std::string server = postgresServerUrl();
        if (server.empty()) return;
        static std::atomic<int> counter{0};
        const std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
        scores::openPostgres(server)->query("CREATE DATABASE " + name);
        url_ = server.substr(0, server.rfind('/') + 1) + name;
    }
    [[nodiscard]] const std::string& url() const { return url_; }
    [[nodiscard]] const TestFolder& folder() const { return folder_; }

  private:
    TestFolder folder_;
    std::string url_;
};

}  // namespace rowfall::test

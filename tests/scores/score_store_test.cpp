// The leaderboard's store on both databases: the ranking rules, one best entry per player and day,
// the neighbourhood of a player, replays kept byte for byte, and what a restart keeps.
#include "scores/score_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scores_test_support.h"

namespace {

using namespace rowfall::scores;

class ScoreStoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    rowfall::test::ScoreDatabase db{GetParam()};
    std::unique_ptr<ScoreStore> store = openScoreStore(db.url());

    std::int64_t put(const std::string& player, Outcome o, const std::string& day = "01122026",
                     const std::string& replay = "replay") {
        (void)store->addPlayer(player, "hash-" + player);
        Entry e;
        e.day = day;
        e.player = player;
        e.name = "name " + player;
        e.outcome = o;
        e.submittedAt = 1;
        return store->submit(e, replay).entryId;
    }
    std::vector<std::string> order(const std::string& day = "01122026") {
        std::vector<std::string> players;
        for (const auto& r : store->top(day, 100)) players.push_back(r.entry.player);
        return players;
    }
};

TEST_P(ScoreStoreTest, RanksWinsByVolleysThenTimeThenLossesByRowsLeftThenVolleysSurvived) {
    // won, shots, millis, remaining rows
    put("lost-3rows-20", {false, 20, 9000, 3});
    put("won-12-slow", {true, 12, 90000, 0});
    put("lost-1row-5", {false, 5, 1000, 1});
    put("won-10", {true, 10, 99000, 0});
    put("lost-1row-9", {false, 9, 2000, 1});
    put("won-12-fast", {true, 12, 30000, 0});
    EXPECT_EQ(order(), (std::vector<std::string>{"won-10", "won-12-fast", "won-12-slow", "lost-1row-9", "lost-1row-5",
                                                 "lost-3rows-20"}));
    const auto top = store->top("01122026", 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[2].rank, 3);
    EXPECT_EQ(store->count("01122026"), 6);
    EXPECT_EQ(store->count("02122026"), 0);
}

TEST_P(ScoreStoreTest, KeepsOnlyAPlayersBestEntryOfADay) {
    const std::int64_t first = put("p", {false, 8, 1000, 4}, "01122026", "first");
    EXPECT_EQ(put("p", {false, 3, 1000, 9}, "01122026", "worse"), first);  // more rows left: worse
    EXPECT_EQ(store->replay(first).value_or(""), "first");
    EXPECT_EQ(put("p", {true, 30, 5000, 0}, "01122026", "better"), first);
    EXPECT_EQ(store->replay(first).value_or(""), "better");
    EXPECT_EQ(store->count("01122026"), 1);
    EXPECT_TRUE(store->entry(first)->entry.outcome.won);
    EXPECT_NE(put("p", {false, 1, 1, 1}, "02122026"), first);  // another day is another entry
}

TEST_P(ScoreStoreTest, AroundAPlayerIsTheirRankWithNeighbours) {
    for (int i = 0; i < 20; ++i) put("p" + std::to_string(i), {true, 10 + i, 0, 0});
    const auto around = store->around("01122026", "p12", 5);
    ASSERT_EQ(around.size(), 11u);
    EXPECT_EQ(around.front().rank, 8);
    EXPECT_EQ(around[5].entry.player, "p12");
    EXPECT_EQ(around[5].rank, 13);
    EXPECT_EQ(store->around("01122026", "p0", 5).size(), 6u);
    EXPECT_TRUE(store->around("01122026", "nobody", 5).empty());
}

TEST_P(ScoreStoreTest, TextFromOutsideIsStoredAsItIsNeverRunAsSql) {
    const std::string hostile = "x'); DROP TABLE entries; --";
    std::string bytes = "\0\x01RFREPLAY\xff'\"\\";
    bytes += std::string(1, '\0') + "$1 ?1";
    (void)store->addPlayer(hostile, "h");
    Entry e;
    e.day = "01122026";
    e.player = hostile;
    e.name = "Robert'); --";
    e.outcome = {true, 1, 1, 0};
    const std::int64_t id = store->submit(e, bytes).entryId;
    EXPECT_EQ(store->replay(id).value_or(""), bytes);
    EXPECT_EQ(store->entry(id)->entry.name, "Robert'); --");
    EXPECT_EQ(store->secretHash(hostile).value_or(""), "h");
    EXPECT_EQ(store->count("01122026"), 1);
}

TEST_P(ScoreStoreTest, AFirstPlayerKeepsTheirHashAndARestartKeepsEverything) {
    EXPECT_EQ(store->addPlayer("p", "first"), "first");
    EXPECT_EQ(store->addPlayer("p", "second"), "first");  // the later first submission loses the race
    const std::int64_t id = put("q", {true, 4, 400, 0});
    EXPECT_EQ(store->schemaVersion(), 1);
    store.reset();
    store = openScoreStore(db.url());  // the server restarted
    EXPECT_EQ(store->schemaVersion(), 1);
    EXPECT_EQ(store->secretHash("p").value_or(""), "first");
    ASSERT_TRUE(store->entry(id));
    EXPECT_EQ(store->entry(id)->entry.outcome.shots, 4);
    EXPECT_EQ(store->replay(id).value_or(""), "replay");
}

INSTANTIATE_TEST_SUITE_P(Databases, ScoreStoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(ScoreStoreUrls, PasswordsNeverReachALogLine) {
    EXPECT_EQ(redactedUrl("postgresql://rowfall:s3cret@db.example:5432/scores"),
              "postgresql://rowfall:***@db.example:5432/scores");
    EXPECT_EQ(redactedUrl("postgresql://db/scores?user=a&password=s3cret&sslmode=require"),
              "postgresql://db/scores?user=a&password=***&sslmode=require");
    EXPECT_EQ(redactedUrl("sqlite:/var/lib/rowfall/scores.db"), "sqlite:/var/lib/rowfall/scores.db");
    EXPECT_THROW((void)openScoreStore("sqlite:"), std::runtime_error);
    try {
        (void)openScoreStore("postgresql://rowfall:s3cret@127.0.0.1:1/none");
        FAIL() << "connected to nothing";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
    }
}

}  // namespace

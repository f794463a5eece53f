// The daily history: lookups, updates, the file's exact form, and damaged or doubled files.
#include "daily/daily_challenge_observer.h"

#include <gtest/gtest.h>

#include "common/platform_test_support.h"

using namespace rowfall;

namespace {

using Status = AG::DAILY_CHALLENGE_STATUS;

std::string historyText() { return rf::files::readAllText(DailyChallengeObserver::kFileName).value_or("<none>"); }

// A file set aside is known by its prefix alone. What follows "bad-" is left open, so the tests do
// not depend on how that part is made.
bool anySetAside(const rf::test::TempDataFolder& folder) {
    for (const std::string& name : folder.list())
        if (name.rfind("DailyChallengeHistory.bad-", 0) == 0) return true;
    return false;
}

TEST(DailyChallengeObserver, MissingFileThenUpdatesWriteOneRecordPerDayInFirstOrder) {
    rf::test::TempDataFolder folder;
    DailyChallengeObserver observer;
    EXPECT_EQ(observer.GetDailyChallengeStatus("01032020"), Status::CHALLENGE_NOT_AVAILABLE);
    // A lookup only reads: asking for an unknown day must not create the history file.
    EXPECT_FALSE(rf::files::exists(DailyChallengeObserver::kFileName));

    observer.UpdateDailyChallengeStatus("01032020", Status::CHALLANGE_NOTACCEPTED_YET);
    // The whole text is compared, so member order, spacing and the numeric status are all fixed.
    // The numbers seen in these tests are 1 for not accepted yet, 2 for failed and 3 for won.
    EXPECT_EQ(historyText(), R"({"days":[{"day":"01032020","status":1}]})");

    observer.UpdateDailyChallengeStatus("02032020", Status::CHALLANGE_FAILED);
    // The day already has a record, so that record is changed in place. It stays ahead of 02032020
    // although it was updated last.
    observer.UpdateDailyChallengeStatus("01032020", Status::CHALLANGE_SUCCESSED);
    EXPECT_EQ(historyText(), R"({"days":[{"day":"01032020","status":3},{"day":"02032020","status":2}]})");
    EXPECT_EQ(observer.GetDailyChallengeStatus("02032020"), Status::CHALLANGE_FAILED);

    // A failure is replaced by a later download or a win.
    observer.UpdateDailyChallengeStatus("02032020", Status::CHALLANGE_NOTACCEPTED_YET);
    EXPECT_EQ(observer.GetDailyChallengeStatus("02032020"), Status::CHALLANGE_NOTACCEPTED_YET);
}

TEST(DailyChallengeObserver, AWonDayStaysWonWhenPlayedAgainAndLostOrDownloadedAgain) {
    // Both lower statuses are tried against a win, each in a folder of its own. The failure
    // recorded before the win shows that 2 may become 3, while 3 gives way to neither 2 nor 1.
    for (const Status later : {Status::CHALLANGE_FAILED, Status::CHALLANGE_NOTACCEPTED_YET}) {
        SCOPED_TRACE(static_cast<int>(later));
        rf::test::TempDataFolder folder;
        DailyChallengeObserver observer;
        observer.UpdateDailyChallengeStatus("01032020", Status::CHALLANGE_FAILED);
        observer.UpdateDailyChallengeStatus("01032020", Status::CHALLANGE_SUCCESSED);
        observer.UpdateDailyChallengeStatus("01032020", later);
        EXPECT_EQ(observer.GetDailyChallengeStatus("01032020"), Status::CHALLANGE_SUCCESSED);
        EXPECT_EQ(historyText(), R"({"days":[{"day":"01032020","status":3}]})");
        // A new observer loads the file again, so this checks what was saved and not only what the
        // first observer holds in memory.
        EXPECT_EQ(DailyChallengeObserver().GetDailyChallengeStatus("01032020"), Status::CHALLANGE_SUCCESSED);
    }
}

TEST(DailyChallengeObserver, EachObserverIsASnapshotAndKeysAreExact) {
    rf::test::TempDataFolder folder;
    // Both observers are made before the update, so both load an empty history. The calendar's one
    // keeps answering from that load after the other has written; only an observer made later sees
    // the new record.
    DailyChallengeObserver calendar;
    DailyChallengeObserver game;
    game.UpdateDailyChallengeStatus("05032020", Status::CHALLANGE_FAILED);
    EXPECT_EQ(game.GetDailyChallengeStatus("05032020"), Status::CHALLANGE_FAILED);
    EXPECT_EQ(calendar.GetDailyChallengeStatus("05032020"), Status::CHALLENGE_NOT_AVAILABLE);
    DailyChallengeObserver later;
    EXPECT_EQ(later.GetDailyChallengeStatus("05032020"), Status::CHALLANGE_FAILED);
    // Without the leading zeros it is another day.
    EXPECT_EQ(later.GetDailyChallengeStatus("5032020"), Status::CHALLENGE_NOT_AVAILABLE);
    // Keys are matched as text and not read as dates, so dropping a zero from the month also gives
    // an unknown day.
    EXPECT_EQ(later.GetDailyChallengeStatus("0532020"), Status::CHALLENGE_NOT_AVAILABLE);
}

TEST(DailyChallengeObserver, DamagedFilesAreSetAsideAndTheHistoryStartsEmpty) {
    const char* cases[] = {
        "",                                                            // empty
        "{\"days\":[{\"day\":\"01",                                    // cut short
        "[1,2,3]",                                                     // not an object
        "{\"days\":[{\"day\":1,\"status\":2}]}",                       // wrong member type
        "{\"days\":[{\"day\":\"01032020\",\"status\":99999999999}]}",  // out of int range
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // A fresh folder for each case, so a file set aside in one case cannot satisfy the check
        // of the next.
        rf::test::TempDataFolder folder;
        ASSERT_TRUE(rf::files::writeAllText(DailyChallengeObserver::kFileName, text));
        DailyChallengeObserver observer;
        // Constructing the observer is enough to load the file, find the damage and move it away;
        // no lookup or update has run yet.
        EXPECT_TRUE(observer.history.days.empty());
        EXPECT_TRUE(anySetAside(folder));
        // After the damage the observer must still be able to write: the new file holds just this
        // record and nothing of the old text.
        observer.UpdateDailyChallengeStatus("01032020", Status::CHALLANGE_FAILED);
        EXPECT_EQ(historyText(), R"({"days":[{"day":"01032020","status":2}]})");
    }
}

TEST(DailyChallengeObserver, ADayRecordedTwiceKeepsItsFirstRecordAndTheFileIsRepaired) {
    rf::test::TempDataFolder folder;
    ASSERT_TRUE(rf::files::writeAllText(
        DailyChallengeObserver::kFileName,
        R"({"days":[{"day":"01032020","status":3},{"day":"02032020","status":1},{"day":"01032020","status":2}]})"));
    // The first day stands in the file with status 3 and again with status 2. The first record
    // counts, so the win is kept and two of the three records remain.
    DailyChallengeObserver observer;
    EXPECT_EQ(observer.GetDailyChallengeStatus("01032020"), Status::CHALLANGE_SUCCESSED);
    EXPECT_EQ(observer.history.days.size(), 2u);
    EXPECT_TRUE(anySetAside(folder));
    // No update was made, so the shortened file was written by the constructor itself, next to the
    // copy set aside.
    EXPECT_EQ(historyText(), R"({"days":[{"day":"01032020","status":3},{"day":"02032020","status":1}]})");
    DailyChallengeObserver later;
    EXPECT_EQ(later.GetDailyChallengeStatus("02032020"), Status::CHALLANGE_NOTACCEPTED_YET);
}

}  // namespace

namespace {

// Each case puts one good record in front of one bad record. Only the bad one may go: the damage
// is judged per record here, unlike text that cannot be read at all, which empties the whole
// history.
TEST(DailyChallengeObserver, RecordsNoGameWritesAreDroppedAndTheFileIsSetAside) {
    struct Case {
        const char* record;
        const char* why;
    };
    const Case cases[] = {
        {R"({"day":"02032020","status":99})", "a status beyond the four"},
        {R"({"day":"02032020","status":-1})", "a negative status"},
        {R"({"day":"../../etc/passwd","status":3})", "a path for a day"},
        {R"({"day":"32132020","status":3})", "a date that does not exist"},
        {R"({"day":"2032020","status":3})", "a key without its leading zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rf::test::TempDataFolder folder;
        ASSERT_TRUE(
            rf::files::writeAllText(DailyChallengeObserver::kFileName,
                                    std::string(R"({"days":[{"day":"01032020","status":3},)") + c.record + "]}"));
        DailyChallengeObserver observer;
        EXPECT_EQ(observer.history.days.size(), 1u);
        EXPECT_EQ(observer.GetDailyChallengeStatus("01032020"), Status::CHALLANGE_SUCCESSED);
        // The first two cases use this valid day with an impossible status. The record is dropped
        // whole, so the day reads as not available instead of getting some nearby status.
        EXPECT_EQ(observer.GetDailyChallengeStatus("02032020"), Status::CHALLENGE_NOT_AVAILABLE);
        EXPECT_TRUE(anySetAside(folder));
        EXPECT_EQ(historyText(), R"({"days":[{"day":"01032020","status":3}]})");
    }
}

TEST(DailyChallengeObserver, MembersOfANewerVersionSurviveEveryRewrite) {
    rf::test::TempDataFolder folder;
    ASSERT_TRUE(rf::files::writeAllText(
        DailyChallengeObserver::kFileName,
        R"({"days":[{"day":"01032020","status":2,"best":{"score":40}},{"day":"02032020","status":1}],"version":7})"));
    DailyChallengeObserver observer;
    EXPECT_FALSE(anySetAside(folder));  // nothing was wrong with it
    // One update changes a known record and the next adds a new one, so both ways of rewriting are
    // tried on a file with unknown members.
    observer.UpdateDailyChallengeStatus("01032020", Status::CHALLANGE_SUCCESSED);
    observer.UpdateDailyChallengeStatus("03032020", Status::CHALLANGE_NOTACCEPTED_YET);
    // "best" stays with its own day and "version" stays at the top level after the list. Only the
    // status changes from 2 to 3, and the new day joins the end of the list.
    EXPECT_EQ(historyText(), R"({"days":[{"day":"01032020","status":3,"best":{"score":40}},)"
                             R"({"day":"02032020","status":1},{"day":"03032020","status":1}],"version":7})");
}

}  // namespace

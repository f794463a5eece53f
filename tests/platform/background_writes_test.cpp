// Writes on the store's writer thread, against real files in a temporary data folder: every file
// ends with its last text, one file is never written twice at once, a write waiting behind one in
// flight takes the newer text (made on the writer, only for the newest), finishWrites waits for the
// write in flight, a failure is noted, and a run that discards its writes leaves the folder alone.
#include "platform/store/background_writes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/platform_test_support.h"
#include "platform/store/files.h"

namespace {

namespace files = rf::files;
using rf::test::TempDataFolder;

TEST(BackgroundWrites, EveryFileEndsWithItsLastTextAndNoTempIsLeft) {
    TempDataFolder folder;
    std::atomic<int> inRename{0}, mostAtOnce{0};
    rf::test::setBeforeRename([&](const std::filesystem::path&) {
        const int now = ++inRename;
        int seen = mostAtOnce.load();
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::yield();
        --inRename;
        return true;
    });
    for (int round = 0; round < 50; ++round)
        for (const char* name : {"GameSave", "Checkpoint", "days/BallStock"})
            files::writeAllTextLater(name, std::string(name) + " round " + std::to_string(round));
    files::finishWrites();
    EXPECT_EQ(files::unfinishedWrites(), 0u);
    for (const char* name : {"GameSave", "Checkpoint", "days/BallStock"})
        EXPECT_EQ(files::readAllText(name), std::string(name) + " round 49");
    EXPECT_EQ(mostAtOnce.load(), 1) << "one write at a time";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.root()))
        EXPECT_EQ(entry.path().filename().string().find(".write-"), std::string::npos) << entry.path();
}

// The worker is held just before its first rename: later writes of that file wait behind it and
// collapse into the newest, finishWrites (and so every read through rf::files) does not return
// before the held write is let go, and the file only ever holds whole versions, in order.
TEST(BackgroundWrites, AWriteInFlightIsWaitedForAndTheOnesBehindItCollapse) {
    TempDataFolder folder;
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::vector<std::string> renamed;
    rf::test::setBeforeRename([&](const std::filesystem::path& temp) {
        std::unique_lock lock(m);
        renamed.push_back(files::readAllText(std::filesystem::relative(temp, folder.root()).string()).value_or("?"));
        if (renamed.size() == 1) {
            held = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        }
        return true;
    });
    files::writeAllTextLater("GameSave", "first");
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return held; });
    }
    files::writeAllTextLater("GameSave", "second");
    files::writeAllTextLater("GameSave", "third");
    EXPECT_EQ(files::unfinishedWrites(), 2u) << "one in flight, one waiting with the newest text";

    auto finished = std::async(std::launch::async, [] { files::finishWrites(); });
    EXPECT_EQ(finished.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "GameSave")) << "nothing renamed while the write is held";
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    finished.get();
    EXPECT_EQ(renamed, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(files::readAllText("GameSave"), "third");
}

// Text that is costly to make is made on the writer thread, only for the newest version waiting,
// and written with the durability asked for (a replay is not synced).
TEST(BackgroundWrites, MadeTextIsMadeOnTheWriterOnlyForTheNewestVersion) {
    TempDataFolder folder;
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    rf::test::setBeforeRename([&](const std::filesystem::path&) {
        std::unique_lock lock(m);
        if (!held) {
            held = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        }
        return true;
    });
    std::atomic<int> syncs{0};
    rf::test::setAfterSync([&](const std::filesystem::path&) { ++syncs; });
    std::vector<std::string> made;
    std::vector<std::thread::id> madeOn;
    const auto maker = [&](std::string text) {
        return [&, text] {
            std::lock_guard lock(m);
            made.push_back(text);
            madeOn.push_back(std::this_thread::get_id());
            return text;
        };
    };
    files::writeAllTextLater("replays/game", maker("v1"), files::Durability::Batch);
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return held; });
    }
    files::writeAllTextLater("replays/game", maker("v2"), files::Durability::Batch);
    files::writeAllTextLater("replays/game", maker("v3"), files::Durability::Batch);
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    files::finishWrites();
    EXPECT_EQ(made, (std::vector<std::string>{"v1", "v3"})) << "the replaced version is never made";
    for (const std::thread::id id : madeOn) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(files::readAllText("replays/game"), "v3");
    EXPECT_EQ(syncs.load(), 0) << "written as a batch write, without waiting for the disk";
    rf::test::setAfterSync({});
}

TEST(BackgroundWrites, DiscardedWritesTouchNothingButScriptOutputIsStillWritten) {
    TempDataFolder folder;
    ASSERT_TRUE(files::writeAllText("GameSave", "kept"));
    files::setWritesDiscarded(true);
    EXPECT_TRUE(files::writeAllText("GameSave", "dropped"));
    EXPECT_TRUE(files::writeAllText("Checkpoint", "dropped"));
    files::writeAllTextLater("GameSave", "dropped later");
    files::writeAllTextLater(
        "replays/game", [] { return std::string("dropped"); }, files::Durability::Batch);
    std::string error;
    EXPECT_TRUE(files::writeFileAtomically(folder.root() / "dump.json", "{}", error)) << error;
    files::finishWrites();
    files::setWritesDiscarded(false);
    EXPECT_EQ(files::readAllText("GameSave"), "kept");
    EXPECT_FALSE(files::exists("Checkpoint"));
    EXPECT_FALSE(files::exists("replays/game"));
    EXPECT_TRUE(std::filesystem::exists(folder.root() / "dump.json"));
}

TEST(BackgroundWrites, AFailedWriteKeepsTheOldFileAndIsNoted) {
    TempDataFolder folder;
    ASSERT_TRUE(files::writeAllText("GameSave", "kept"));
    (void)files::takeWriteFailure();
    rf::test::setBeforeRename([](const std::filesystem::path&) { return false; });
    files::writeAllTextLater("GameSave", "lost");
    files::finishWrites();
    EXPECT_EQ(files::readAllText("GameSave"), "kept");
    EXPECT_TRUE(files::takeWriteFailure().has_value());
}

}  // namespace

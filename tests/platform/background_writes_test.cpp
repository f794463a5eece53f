// Writes on the store's writer thread, against real files in a temporary data folder: every file
// ends with its last text, one file is never written twice at once, a write waiting behind one in
// flight takes the newer text, finishWrites waits for the write in flight, and a failure is noted.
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

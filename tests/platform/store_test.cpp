// Data-folder files: name checks, round trips, size caps, atomic replacement under crashes and
// failed writes, setting bad files aside, and choosing the default root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "common/platform_test_support.h"
#include "platform/store/files.h"

namespace {

namespace fs = std::filesystem;
namespace files = rf::files;
using rf::test::TempDataFolder;

using rf::test::readRaw;
using rf::test::writeRaw;

std::string pattern(std::size_t size, char seed) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + static_cast<char>(i % 61));
    return s;
}

// ---- names

TEST(FilesNameTest, RefusesNamesThatLeaveTheRoot) {
    TempDataFolder folder;
    const std::string cases[] = {
        "",     "/etc/passwd", "//x",          "..",          "../escaped", "a/../../escaped",
        "a/..", "./..",        "a\\b",         "..\\escaped", "C:escaped",  std::string("x\0y", 3),
        ".",    "./",          "a/../b/../..", "/",           "sub/../l",
    };
    for (const std::string& name : cases) {
        SCOPED_TRACE("name '" + name + "'");
        rf::test::LogCapture log;
        EXPECT_FALSE(files::isValidName(name));
        EXPECT_FALSE(files::resolve(name).has_value());
        EXPECT_FALSE(files::writeAllText(name, "x"));
        EXPECT_FALSE(files::readAllText(name).has_value());
        EXPECT_FALSE(files::exists(name));
        EXPECT_FALSE(files::remove(name));
        EXPECT_FALSE(files::createFolder(name));
        EXPECT_FALSE(files::setAside(name).has_value());
        EXPECT_TRUE(log.any(rf::log::Level::Error));
    }
    EXPECT_TRUE(folder.list().empty());
    // Only the data root itself may be in the folder around it.
    std::vector<std::string> around;
    for (const auto& e : fs::directory_iterator(folder.outside())) around.push_back(e.path().filename().string());
    EXPECT_EQ(around, std::vector<std::string>{"data"});
}

TEST(FilesNameTest, AcceptsRelativeNamesInsideTheRoot) {
    TempDataFolder folder;
    const struct {
        const char* name;
        const char* onDisk;  // where the file must land, relative to the root
    } cases[] = {{"a", "a"},
                 {"days/01012027", "days/01012027"},
                 {"./b", "b"},
                 {"c/./d", "c/d"},
                 {"e..f", "e..f"},
                 {"..g", "..g"},
                 {"h/i/j/k", "h/i/j/k"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(files::isValidName(c.name));
        ASSERT_TRUE(files::writeAllText(c.name, c.name));
        EXPECT_EQ(readRaw(folder.root() / c.onDisk), c.name);
        EXPECT_TRUE(files::exists(c.name));
    }
}

TEST(FilesNameTest, JoinsWithOneSlash) {
    const struct {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {
        {"days", "01012027", "days/01012027"},
        {"days/", "01012027", "days/01012027"},
        {"days", "/01012027", "days/01012027"},
        {"days//", "//x", "days/x"},
        {"", "x", "x"},
        {"x", "", "x"},
        {"a/b", "c/d", "a/b/c/d"},
    };
    for (const auto& c : cases) EXPECT_EQ(files::join(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

// ---- reading and writing

TEST(FilesTest, RoundTripsAnyBytesAndReplacesOldContent) {
    TempDataFolder folder;
    const std::string contents[] = {"", "hello", std::string("nul\0inside\xff\xfe", 13), pattern(300000, 'a')};
    for (const std::string& text : contents) {
        ASSERT_TRUE(files::writeAllText("blob", text));
        const auto back = files::readAllText("blob");
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, text);
    }
    EXPECT_EQ(folder.list(), std::vector<std::string>{"blob"}) << "no temp files left behind";
}

TEST(FilesTest, WritingCreatesTheRootAndSubfolders) {
    TempDataFolder folder;
    files::setRoot(folder.root() / "not" / "there" / "yet");
    ASSERT_TRUE(files::writeAllText("days/01012027", "{}"));
    EXPECT_EQ(readRaw(folder.root() / "not/there/yet/days/01012027"), "{}");
}

TEST(FilesTest, MissingAndNonRegularFilesReadAsNothing) {
    TempDataFolder folder;
    fs::create_directories(folder.root() / "folder");
    ASSERT_EQ(::mkfifo((folder.root() / "pipe").c_str(), 0600), 0);  // opening it for reading would block
    for (const char* name : {"missing", "folder", "pipe", "missing/deeper"}) {
        SCOPED_TRACE(name);
        rf::test::LogCapture log;
        EXPECT_FALSE(files::readAllText(name).has_value());
        EXPECT_FALSE(log.lines().empty());
    }
}

TEST(FilesTest, RefusesFilesOverTheCap) {
    TempDataFolder folder;
    writeRaw(folder.root() / "small", pattern(1000, 'a'));
    EXPECT_TRUE(files::readAllText("small", 1000).has_value());
    {
        rf::test::LogCapture log;
        EXPECT_FALSE(files::readAllText("small", 999).has_value());
        EXPECT_TRUE(log.any(rf::log::Level::Error));
    }

    writeRaw(folder.root() / "huge", pattern(files::kDefaultMaxReadBytes + 1, 'b'));
    writeRaw(folder.root() / "limit", pattern(files::kDefaultMaxReadBytes, 'c'));
    EXPECT_FALSE(files::readAllText("huge").has_value());
    const auto atLimit = files::readAllText("limit");
    ASSERT_TRUE(atLimit.has_value());
    EXPECT_EQ(atLimit->size(), files::kDefaultMaxReadBytes);
}

TEST(FilesTest, WriteFailsWhereTheNameIsTakenByAFolderOrFile) {
    TempDataFolder folder;
    fs::create_directories(folder.root() / "taken" / "inner");
    writeRaw(folder.root() / "plain", "keep");
    EXPECT_FALSE(files::writeAllText("taken", "x"));
    EXPECT_TRUE(fs::is_directory(folder.root() / "taken" / "inner"));
    EXPECT_FALSE(files::writeAllText("plain/child", "x"));
    EXPECT_EQ(readRaw(folder.root() / "plain"), "keep");
    EXPECT_EQ(folder.list(), (std::vector<std::string>{"plain", "taken"}));
}

TEST(FilesTest, RemoveAndCreateFolder) {
    TempDataFolder folder;
    ASSERT_TRUE(files::writeAllText("gone", "x"));
    EXPECT_TRUE(files::remove("gone"));
    EXPECT_FALSE(fs::exists(folder.root() / "gone"));
    EXPECT_FALSE(files::remove("gone")) << "nothing left to remove";

    EXPECT_TRUE(files::createFolder("a/b/c"));
    EXPECT_TRUE(fs::is_directory(folder.root() / "a/b/c"));
    EXPECT_TRUE(files::createFolder("a/b/c")) << "already there counts as success";
    ASSERT_TRUE(files::writeAllText("a/file", "x"));
    EXPECT_FALSE(files::createFolder("a/file"));
    EXPECT_FALSE(files::remove("a/b")) << "a folder with something in it stays";
    EXPECT_TRUE(fs::is_directory(folder.root() / "a/b/c"));
}

// ---- atomic replacement

TEST(FilesAtomicTest, FailureBeforeRenameKeepsTheOldFileAndCleansUp) {
    TempDataFolder folder;
    const std::string oldText = pattern(5000, 'o');
    ASSERT_TRUE(files::writeAllText("GameSave", oldText));

    fs::path seenTemp;
    std::string tempContent;
    rf::test::setBeforeRename([&](const fs::path& temp) {
        seenTemp = temp;
        tempContent = readRaw(temp);
        return false;
    });
    const std::string newText = pattern(7000, 'n');
    EXPECT_FALSE(files::writeAllText("GameSave", newText));
    rf::test::setBeforeRename({});

    EXPECT_EQ(tempContent, newText) << "the temp file was complete when the rename would have happened";
    EXPECT_EQ(seenTemp.parent_path(), folder.root()) << "temp file lives beside the target";
    EXPECT_EQ(readRaw(folder.root() / "GameSave"), oldText);
    EXPECT_EQ(folder.list(), std::vector<std::string>{"GameSave"});
}

// Process ids repeat (containers, restarts); temp names that a dead process of the same id left
// must not block a write.
TEST(FilesTempTest, TempNamesAreRandomAndLeftoverNamesDoNotBlockAWrite) {
    TempDataFolder folder;
    for (int i = 0; i < 64; ++i)
        writeRaw(folder.root() / (".write-" + std::to_string(::getpid()) + "-" + std::to_string(i) + ".tmp"), "x");
    std::vector<std::string> seen;
    rf::test::setBeforeRename([&](const fs::path& temp) {
        seen.push_back(temp.filename().string());
        return true;
    });
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(files::writeAllText("GameSave", "v" + std::to_string(i)));
    rf::test::setBeforeRename({});
    EXPECT_EQ(*files::readAllText("GameSave"), "v4");
    ASSERT_EQ(seen.size(), 5u);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "every write has its own temp name";
    for (const std::string& name : seen) {
        EXPECT_TRUE(name.starts_with(".write-") && name.ends_with(".tmp")) << name;
        EXPECT_EQ(name.find(std::to_string(::getpid())), std::string::npos) << name;
    }
}

TEST(FilesTempTest, StaleTempFilesGoAtStartButALiveWritersStays) {
    TempDataFolder folder;
    writeRaw(folder.root() / ".write-0123456789abcdef.tmp", "half a save");
    writeRaw(folder.root() / ".write-77-0.tmp", "an old-style name");
    writeRaw(folder.root() / "days" / ".write-feedfacecafebeef.tmp", "half a level");
    writeRaw(folder.root() / "GameSave", "kept");
    writeRaw(folder.root() / "notes.tmp", "not ours");
    // A temp file some live process is writing right now: it holds the lock.
    const fs::path live = folder.root() / ".write-1111222233334444.tmp";
    writeRaw(live, "being written");
    const int fd = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    EXPECT_EQ(files::removeStaleTemps(), 3);
    EXPECT_EQ(folder.list(),
              (std::vector<std::string>{".write-1111222233334444.tmp", "GameSave", "days", "notes.tmp"}));
    EXPECT_TRUE(folder.list("days").empty());
    ::close(fd);
    EXPECT_EQ(files::removeStaleTemps(), 1);
    EXPECT_EQ(files::removeStaleTemps(), 0);
}

// Our own write in flight holds its temp file locked: the start-up clean-up, run at the worst
// moment (just before the rename), must leave it alone, and the write still lands.
TEST(FilesTempTest, TheCleanUpNeverTakesAWriteInFlight) {
    TempDataFolder folder;
    int removed = -1;
    bool tempThere = false;
    rf::test::setBeforeRename([&](const fs::path& temp) {
        removed = files::removeStaleTemps();
        tempThere = fs::exists(temp);
        return true;
    });
    const bool written = files::writeAllText("GameSave", "the new board");
    rf::test::setBeforeRename({});
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(tempThere);
    EXPECT_TRUE(written);
    EXPECT_EQ(*files::readAllText("GameSave"), "the new board");
}

// A save that looked written must survive a power cut: its data is synced before the rename puts
// it in place, and the folder after it. Bulk output skips both.
TEST(FilesAtomicTest, TheBytesTheFileHoldsFromTheLastWriteAreNotWrittenAgain) {
    TempDataFolder folder;
    const fs::path file = folder.root() / "GameSave";
    int writes = 0;  // writes that got as far as their rename
    bool failNext = false;
    rf::test::setBeforeRename([&](const fs::path&) {
        ++writes;
        return !std::exchange(failNext, false);
    });
    struct Step {
        const char* what;
        std::function<void()> before;
        const char* text;
        files::Durability durability;
        bool written;
    };
    const auto none = [] {};
    const Step steps[] = {
        {"the first write", none, "A", files::Durability::Synced, true},
        {"the same bytes again", none, "A", files::Durability::Synced, false},
        {"the same bytes, less durably", none, "A", files::Durability::Batch, false},
        {"the file changed by someone else", [&] { writeRaw(file, "Z"); }, "A", files::Durability::Synced, true},
        {"the file removed", [&] { (void)files::remove("GameSave"); }, "A", files::Durability::Synced, true},
        {"other bytes", none, "B", files::Durability::Batch, true},
        {"the same bytes, more durably than they were", none, "B", files::Durability::Synced, true},
        {"a write that fails", [&] { failNext = true; }, "C", files::Durability::Synced, true},
        {"the failed write's bytes again", none, "C", files::Durability::Synced, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.before();
        const bool failing = failNext;
        writes = 0;
        EXPECT_EQ(files::writeAllText("GameSave", s.text, s.durability), !failing);
        EXPECT_EQ(writes, s.written ? 1 : 0);
        EXPECT_EQ(readRaw(file), failing ? "B" : s.text);
    }
    rf::test::setBeforeRename({});
}

TEST(FilesAtomicTest, ASyncedWriteSyncsTheFileBeforeTheRenameAndTheFolderAfter) {
    TempDataFolder folder;
    struct Case {
        files::Durability durability;
        std::vector<std::string> syncs;  // "temp" (before the rename) or "folder" (after it)
    };
    const Case cases[] = {
        {files::Durability::Synced, {"temp", "rename", "folder"}},
        {files::Durability::Batch, {"rename"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.durability == files::Durability::Synced ? "synced" : "batch");
        std::vector<std::string> events;
        rf::test::setAfterSync([&](const fs::path& synced) {
            events.push_back(synced == folder.root() ? "folder"
                             : synced.parent_path() == folder.root() && synced.filename().string().ends_with(".tmp")
                                 ? "temp"
                                 : "other:" + synced.string());
        });
        rf::test::setBeforeRename([&](const fs::path&) {
            events.push_back("rename");
            return true;
        });
        // Bytes of its own for each case: the very bytes the file holds are not written again.
        ASSERT_TRUE(files::writeAllText("GameSave", c.durability == files::Durability::Synced ? "board" : "board 2",
                                        c.durability));
        rf::test::setBeforeRename({});
        rf::test::setAfterSync({});
        EXPECT_EQ(events, c.syncs);
    }
}

// A crash (SIGKILL) after the new data is on disk but before the rename: the old file is whole.
TEST(FilesAtomicTest, CrashBeforeRenameKeepsTheOldFile) {
    TempDataFolder folder;
    const std::string oldText = pattern(100000, 'o');
    const std::string newText = pattern(300000, 'n');
    ASSERT_TRUE(files::writeAllText("GameSave", oldText));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rf::test::setBeforeRename([](const fs::path&) {
            ::raise(SIGKILL);
            return true;
        });
        (void)files::writeAllText("GameSave", newText);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    EXPECT_EQ(readRaw(folder.root() / "GameSave"), oldText);
    // The crash leaves the finished temp file; it never takes the target's name.
    const auto names = folder.list();
    ASSERT_EQ(names.size(), 2u);
    const std::string temp = names[0] == "GameSave" ? names[1] : names[0];
    EXPECT_EQ(readRaw(folder.root() / temp), newText);
    // A later write still works and replaces the old file.
    ASSERT_TRUE(files::writeAllText("GameSave", "after"));
    EXPECT_EQ(*files::readAllText("GameSave"), "after");
}

// A real kill in the middle of writing a large file, no hooks: the target is always old or new, never mixed.
TEST(FilesAtomicTest, KillDuringLargeWriteNeverLeavesHalfAFile) {
    TempDataFolder folder;
    const std::string oldText = pattern(1 << 20, 'o');
    const std::string newText = pattern(std::size_t{96} << 20, 'n');
    ASSERT_TRUE(files::writeAllText("GameSave", oldText));

    int killedMidWrite = 0;
    for (int attempt = 0; attempt < 5 && killedMidWrite == 0; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)files::writeAllText("GameSave", newText);
            ::_exit(0);
        }
        // Wait until the temp file is partly written, then kill.
        bool killed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!killed && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) break;  // finished before we caught it
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(folder.root(), ec)) {
                if (entry.path().filename() == "GameSave") continue;
                const auto size = fs::file_size(entry.path(), ec);
                if (!ec && size > 0 && size < newText.size()) {
                    ::kill(child, SIGKILL);
                    killed = true;
                    break;
                }
            }
        }
        if (killed) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (WIFSIGNALED(status)) ++killedMidWrite;
        }
        const std::string now = readRaw(folder.root() / "GameSave");
        EXPECT_TRUE(now == oldText || now == newText) << "target has " << now.size() << " bytes";
        // Leftover partial temp files are not the target; clear them for the next attempt.
        for (const auto& name : folder.list()) {
            if (name != "GameSave") fs::remove(folder.root() / name);
        }
        if (now == newText) {
            ASSERT_TRUE(files::writeAllText("GameSave", oldText));
        }
    }
    EXPECT_GT(killedMidWrite, 0) << "never managed to kill the writer mid-write";
    EXPECT_EQ(readRaw(folder.root() / "GameSave"), oldText);
}

// The file system refuses the write part-way (here: a file size limit, like a full disk).
TEST(FilesAtomicTest, FailedWriteKeepsTheOldFileAndLeavesNoTemp) {
    TempDataFolder folder;
    const std::string oldText = pattern(1000, 'o');
    ASSERT_TRUE(files::writeAllText("GameSave", oldText));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // get EFBIG from write() instead of dying
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 64 * 1024;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        const bool wrote = files::writeAllText("GameSave", pattern(1 << 20, 'n'));
        ::_exit(wrote ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "writeAllText must report the failure";
    EXPECT_EQ(readRaw(folder.root() / "GameSave"), oldText);
    EXPECT_EQ(folder.list(), std::vector<std::string>{"GameSave"});
}

// A dump or a screenshot sent to a pipe (or /dev/null, /dev/stdout) goes into it: a temp file
// renamed over it would put a plain file in its place (as root, even over /dev/null).
TEST(FilesAtomicTest, APipeIsWrittenIntoAndStaysAPipe) {
    TempDataFolder folder;
    const fs::path fifo = folder.root() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reading end is open first, so the write neither waits nor is lost in the pipe's buffer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_TRUE(files::writeFileAtomically(fifo, "state dump\n", error)) << error;
    char buf[64] = {};
    const ssize_t n = ::read(reader, buf, sizeof buf);
    ::close(reader);
    EXPECT_EQ(std::string(buf, n > 0 ? std::size_t(n) : 0), "state dump\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(folder.list(), std::vector<std::string>{"pipe"});  // no temp file beside it
}

// ---- setting bad files aside

TEST(FilesSetAsideTest, KeepsTheBadFileUnderADatedName) {
    TempDataFolder folder;
    rf::test::ScopedEnv today("ROWFALL_TODAY", "23122026");
    writeRaw(folder.root() / "GameSave", "broken one");
    const auto first = files::setAside("GameSave");
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(rf::test::fitsShape(*first, "GameSave.bad-20261223-######")) << *first;
    EXPECT_FALSE(fs::exists(folder.root() / "GameSave"));
    EXPECT_EQ(readRaw(folder.root() / *first), "broken one");

    // A second bad file in the same second must not overwrite the first.
    writeRaw(folder.root() / "GameSave", "broken two");
    const auto second = files::setAside("GameSave");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*first, *second);
    EXPECT_EQ(readRaw(folder.root() / *first), "broken one");
    EXPECT_EQ(readRaw(folder.root() / *second), "broken two");

    writeRaw(folder.root() / "days/01012027", "bad day");
    const auto nested = files::setAside("days/01012027");
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(nested->rfind("days/01012027.bad-", 0), 0u) << *nested;
    EXPECT_EQ(*files::readAllText(*nested), "bad day");

    EXPECT_FALSE(files::setAside("missing").has_value());
}

// ---- the default root

TEST(FilesRootTest, DefaultRootPrefersTheEnvironmentThenThePreferenceFolder) {
    TempDataFolder folder;
    {
        rf::test::ScopedEnv dir("ROWFALL_DATA_DIR", (folder.outside() / "from-env").string());
        EXPECT_EQ(files::defaultRoot(), folder.outside() / "from-env");
    }
    // Without the variable the per-user preference folder is used; point it into the temp folder.
    rf::test::ScopedEnv dir("ROWFALL_DATA_DIR", std::nullopt);
    rf::test::ScopedEnv home("HOME", folder.outside().string());
    rf::test::ScopedEnv xdg("XDG_DATA_HOME", (folder.outside() / "xdg").string());
    const fs::path chosen = files::defaultRoot();
    const std::string text = chosen.string();
    EXPECT_EQ(text.rfind(folder.outside().string(), 0), 0u) << text;
    EXPECT_NE(text.find("Rowfall"), std::string::npos) << text;
}

TEST(FilesRootTest, SetRootRedirectsEveryOperation) {
    TempDataFolder folder;
    ASSERT_TRUE(files::writeAllText("k", "first"));
    files::setRoot(folder.outside() / "other");
    EXPECT_EQ(files::root(), folder.outside() / "other");
    EXPECT_FALSE(files::exists("k"));
    ASSERT_TRUE(files::writeAllText("k", "second"));
    files::setRoot(folder.root());
    EXPECT_EQ(*files::readAllText("k"), "first");
}

}  // namespace

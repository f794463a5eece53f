#include "platform/store/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <system_error>

#include "platform/core/date.h"
#include "platform/core/run.h"
#include "platform/log/log.h"
#include "platform/store/background_writes.h"
#include "platform/store/write_steps.h"

namespace rf::files {

namespace fs = std::filesystem;

namespace {

// The data folder of a run (rf::Run); a run that set none uses the process's.
struct Root {
    std::mutex mutex;
    std::optional<fs::path> path;
};

Root& runRoot() { return Run::current().get<Root>(); }
Root& processRoot() { return Run::process().get<Root>(); }

std::optional<fs::path> rootOf(Root& r) {
    std::lock_guard lock(r.mutex);
    return r.path;
}

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

std::atomic<int>& lastWriteFailure() {
    static std::atomic<int> err{0};
    return err;
}

// Remembered for the player's notice (takeWriteFailure); EIO stands in for a reason-less failure.
void noteWriteFailure(int err) { lastWriteFailure().store(err != 0 ? err : EIO); }

// Writes all of text to fd, riding out short writes and signals. Chunked so a kill can land between chunks.
bool writeFully(int fd, std::string_view text) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t want = std::min(kChunk, text.size() - done);
        const ssize_t n = ::write(fd, text.data() + done, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename is only durable once the folder entry itself reaches the disk; best effort.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) == 0) write_steps::afterSync(folder);
    ::close(fd);
}

constexpr std::string_view kTempPrefix = ".write-";
constexpr std::string_view kTempSuffix = ".tmp";

bool isTempName(const std::string& name) {
    return name.size() > kTempPrefix.size() + kTempSuffix.size() && name.starts_with(kTempPrefix) &&
           name.ends_with(kTempSuffix);
}

// A temp name no other process picks: process ids repeat across containers and restarts, so the
// name carries 64 random bits instead, and the create is exclusive.
std::string randomTempName() {
    static std::mutex mutex;
    static std::mt19937_64 generator{[] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device() ^ static_cast<std::uint64_t>(::getpid());
    }()};
    std::uint64_t bits = 0;
    {
        std::lock_guard lock(mutex);
        bits = generator();
    }
    char hex[17];
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 15; i >= 0; --i, bits >>= 4) hex[i] = kDigits[bits & 15];
    hex[16] = '\0';
    return std::string(kTempPrefix) + hex + std::string(kTempSuffix);
}

std::string printable(std::string_view name) {
    // Names are outside input: keep control bytes out of the log.
    std::string out;
    out.reserve(std::min<std::size_t>(name.size(), 200));
    for (char c : name.substr(0, 200)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (name.size() > 200) out += "...";
    return out;
}

// Replaces `target` with `text`: a temp file in the same folder (so the rename stays on one file
// system, and with a short name a long target name cannot push past the name length limit),
// every write checked, flushed to the disk, then renamed over the old file. The temp file is held
// locked while it is written, so the clean-up at start can tell a live writer's temp file from
// one a killed process left. On failure `error` says what failed and the old file is untouched.
// A Batch write skips the fsync calls. A failed write of the player's data is remembered for
// the notice the screens show (takeWriteFailure).
bool replaceAtomically(const fs::path& target, std::string_view text, Durability durability, bool playerData,
                       std::string& error) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = folder / randomTempName();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int err = errno;
        error = "cannot create a temp file: " + errnoText(err);
        if (playerData) noteWriteFailure(err);
        return false;
    }
    (void)::flock(fd, LOCK_EX);
    auto fail = [&](std::string_view what, int err) {
        error = std::string(what) + ": " + errnoText(err);
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        if (playerData) noteWriteFailure(err);
        return false;
    };
    if (!writeFully(fd, text)) return fail("write", errno);
    if (durability == Durability::Synced) {
        if (::fsync(fd) != 0) return fail("fsync", errno);
        write_steps::afterSync(temp);
    }
    if (!write_steps::beforeRename(temp)) return fail("interrupted before rename", EIO);

    // Without an fsync, the close is the last place a write error can show: check it first.
    if (durability == Durability::Batch) {
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) return fail("close", errno);
    }
    // A synced file is renamed while still open and locked; closing afterwards releases the lock.
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail("rename", errno);
    if (fd >= 0 && ::close(fd) != 0) {
        // The data reached the disk (fsync above); a late close error changes nothing in the file.
        log::warn("closing '{}' after writing it reported: {}", printable(target.string()), errnoText(errno));
    }
    if (durability == Durability::Synced) syncFolder(folder);
    return true;
}

}  // namespace

void setRoot(fs::path newRoot) {
    finishWrites();  // what was queued belongs under the old root
    Root& r = runRoot();
    std::lock_guard lock(r.mutex);
    r.path = std::move(newRoot);
    // A failure under the old root is no news about the new one.
    lastWriteFailure().store(0);
}

bool checkRootUsable(std::string& why) {
    const fs::path top = root();
    std::error_code ec;
    fs::create_directories(top, ec);
    std::error_code statError;
    const fs::file_status status = fs::status(top, statError);
    if (fs::exists(status) && !fs::is_directory(status)) {
        why = "it is not a folder";
        return false;
    }
    if (ec || !fs::is_directory(status)) {
        why = "cannot create it (" + (ec ? ec.message() : statError.message()) + ")";
        return false;
    }
    // Being able to make a file there is what every save needs first.
    const fs::path probe = top / randomTempName();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot write in it (" + errnoText(errno) + ")";
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

fs::path root() {
    if (std::optional<fs::path> own = rootOf(runRoot())) return *own;
    Root& process = processRoot();
    if (std::optional<fs::path> shared = rootOf(process)) return *shared;
    fs::path chosen = defaultRoot();
    std::lock_guard lock(process.mutex);
    if (!process.path) process.path = std::move(chosen);
    return *process.path;
}

fs::path defaultRoot() {
    if (const char* env = std::getenv("ROWFALL_DATA_DIR"); env != nullptr && *env != '\0') return fs::path(env);
    if (char* pref = SDL_GetPrefPath("Rowfall", "Rowfall"); pref != nullptr) {
        fs::path p(pref);
        SDL_free(pref);
        return p;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / "rowfall";
    }
    log::warn("no data folder found (no ROWFALL_DATA_DIR, preference folder or HOME); using ./rowfall-data");
    return fs::path("rowfall-data");
}

bool isValidName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    bool anyPart = false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, slash - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") anyPart = true;
        start = slash + 1;
    }
    for (char c : name) {
        // A backslash separates folders on some desktops; a colon starts a drive name there.
        if (c == '\0' || c == '\\' || c == ':') return false;
    }
    return anyPart;
}

std::optional<fs::path> resolve(std::string_view name) {
    if (!isValidName(name)) {
        log::error("refused data file name '{}' (must be a relative name inside the data folder)", printable(name));
        return std::nullopt;
    }
    return root() / fs::path(std::string(name)).lexically_normal();
}

bool exists(std::string_view name) {
    finishWrites();  // what the writer thread still holds comes first
    const auto path = resolve(name);
    if (!path) return false;
    std::error_code ec;
    return fs::exists(*path, ec);
}

std::optional<std::string> readAllText(std::string_view name, std::size_t maxBytes) {
    finishWrites();  // what the writer thread still holds comes first
    const auto path = resolve(name);
    if (!path) return std::nullopt;
    std::error_code ec;
    const fs::file_status status = fs::status(*path, ec);
    if (ec || !fs::exists(status)) {
        log::info("data file '{}' not found", printable(name));
        return std::nullopt;
    }
    // Opening a pipe or a device could block or never end.
    if (!fs::is_regular_file(status)) {
        log::error("data file '{}' is not a regular file", printable(name));
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(*path, ec);
    if (!ec && size > maxBytes) {
        log::error("data file '{}' is {} bytes, over the {} byte limit; not read", printable(name), size, maxBytes);
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        log::error("cannot open data file '{}': {}", printable(name), errnoText(errno));
        return std::nullopt;
    }
    // Count while reading too: the file may have grown since the size check.
    std::string text;
    if (!ec) text.reserve(static_cast<std::size_t>(size));
    char buffer[64 * 1024];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxBytes) {
            log::error("data file '{}' is over the {} byte limit; not read", printable(name), maxBytes);
            return std::nullopt;
        }
    }
    if (in.bad()) {
        log::error("error reading data file '{}'", printable(name));
        return std::nullopt;
    }
    return text;
}

namespace {
std::atomic<bool> g_batchOnly{false};
std::atomic<bool> g_discard{false};
}  // namespace

void setBatchWritesOnly(bool on) { g_batchOnly.store(on); }
void setWritesDiscarded(bool on) { g_discard.store(on); }
bool writesDiscarded() { return g_discard.load(); }

bool writeAllText(std::string_view name, std::string_view text, Durability durability) {
    finishWrites();  // what the writer thread still holds comes first
    const auto target = resolve(name);
    if (!target) return false;
    return writeResolved(*target, name, text, durability);
}

namespace {

/// What this process's last write of a data file left on disk. Writing the very same bytes there
/// again changes nothing and is skipped: a quit saves the board and the settings twice (its hook,
/// then the scene's end), and each synced write waits for the disk three times. The file must still
/// be the one written (the same inode) and still hold those bytes (read back: a few microseconds
/// against milliseconds), and a write that asks for more durability than the last one is made.
struct LastWrite {
    std::string text;
    Durability durability = Durability::Synced;
    dev_t device = 0;
    ino_t inode = 0;
};
constexpr std::size_t kRememberedWriteBytes = 64 * 1024;
constexpr std::size_t kRememberedWrites = 64;

std::mutex& lastWritesMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, LastWrite>& lastWrites() {
    static std::map<std::string, LastWrite> m;
    return m;
}

/// The file at `path` is that inode and holds exactly `text`.
bool holds(const fs::path& path, const LastWrite& w) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && st.st_dev == w.device && st.st_ino == w.inode &&
                static_cast<std::size_t>(st.st_size) == w.text.size();
    if (same) {
        std::string now(w.text.size(), '\0');
        std::size_t got = 0;
        while (got < now.size()) {
            const ssize_t n = ::read(fd, now.data() + got, now.size() - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        same = got == now.size() && now == w.text;
    }
    ::close(fd);
    return same;
}

// A forked child may have copied the record, and its lock, from the middle of a parent thread's
// use: it never touches them.
std::atomic<bool> g_noLastWrites{false};

bool alreadyWritten(const fs::path& target, std::string_view text, Durability durability) {
    if (g_noLastWrites.load()) return false;
    std::lock_guard lock(lastWritesMutex());
    const auto it = lastWrites().find(target.string());
    if (it == lastWrites().end() || it->second.text != text) return false;
    if (it->second.durability == Durability::Batch && durability == Durability::Synced) return false;
    return holds(target, it->second);
}

void noteWritten(const fs::path& target, std::string_view text, Durability durability, bool ok) {
    if (g_noLastWrites.load()) return;
    std::lock_guard lock(lastWritesMutex());
    auto& all = lastWrites();
    struct stat left {};
    if (!ok || text.size() > kRememberedWriteBytes || ::stat(target.c_str(), &left) != 0) {
        all.erase(target.string());
        return;
    }
    if (all.size() >= kRememberedWrites && !all.contains(target.string())) all.clear();
    all[target.string()] = {std::string(text), durability, left.st_dev, left.st_ino};
}

}  // namespace

void stopSkippingRewrites() { g_noLastWrites.store(true); }

bool writeResolved(const fs::path& target, std::string_view name, std::string_view text, Durability durability) {
    if (g_discard.load()) return true;
    if (g_batchOnly.load()) durability = Durability::Batch;
    if (alreadyWritten(target, text, durability)) return true;
    const fs::path folder = target.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        log::error("cannot create folder for data file '{}': {}", printable(name), ec.message());
        noteWriteFailure(ec.value());
        return false;
    }
    if (fs::is_directory(target, ec)) {
        log::error("cannot write data file '{}': a folder has that name", printable(name));
        noteWriteFailure(EISDIR);
        return false;
    }

    std::string error;
    const bool ok = replaceAtomically(target, text, durability, /*playerData=*/true, error);
    noteWritten(target, text, durability, ok);
    if (!ok) {
        log::error("cannot write data file '{}': {}; old file kept", printable(name), error);
        return false;
    }
    return true;
}

namespace {

/// Writes into a path that is not a file on disk (a terminal, a pipe, /dev/null) as it stands:
/// renaming a temp file over it would put a plain file in the device's or the pipe's place.
bool writeIntoSpecialFile(const fs::path& path, std::string_view data, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open it: " + errnoText(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "write: " + errnoText(n < 0 ? errno : EIO);
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

}  // namespace

bool writeFileAtomically(const fs::path& path, std::string_view data, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);  // through links: /dev/stdout names a pipe or a tty
    if (fs::is_directory(status)) {
        error = "a folder has that name";
        return false;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) return writeIntoSpecialFile(path, data, error);
    return replaceAtomically(path, data, Durability::Synced, /*playerData=*/false, error);
}

int removeStaleTemps() {
    const fs::path top = root();
    std::error_code ec;
    if (!fs::is_directory(top, ec)) return 0;
    int removed = 0;
    // The root and the folders directly in it: every data file lives there.
    std::vector<fs::path> folders{top};
    for (const auto& entry : fs::directory_iterator(top, ec)) {
        std::error_code typeError;
        if (entry.is_directory(typeError) && !entry.is_symlink(typeError)) folders.push_back(entry.path());
    }
    for (const fs::path& folder : folders) {
        std::error_code listError;
        for (const auto& entry : fs::directory_iterator(folder, listError)) {
            const std::string fileName = entry.path().filename().string();
            std::error_code typeError;
            if (!isTempName(fileName) || !entry.is_regular_file(typeError) || entry.is_symlink(typeError)) continue;
            const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) continue;
            // A live writer holds its temp file locked; a killed one's lock went with it.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                if (::unlink(entry.path().c_str()) == 0) {
                    ++removed;
                    log::info("removed the temp file '{}' of an interrupted write", printable(fileName));
                }
            }
            ::close(fd);
        }
    }
    return removed;
}

bool remove(std::string_view name) {
    finishWrites();  // what the writer thread still holds comes first
    const auto path = resolve(name);
    if (!path) return false;
    std::error_code ec;
    const bool removed = fs::remove(*path, ec);
    if (ec) {
        log::error("cannot remove data file '{}': {}", printable(name), ec.message());
        return false;
    }
    return removed;
}

bool createFolder(std::string_view name) {
    const auto path = resolve(name);
    if (!path) return false;
    std::error_code ec;
    fs::create_directories(*path, ec);
    if (fs::is_directory(*path)) return true;
    log::error("cannot create data folder '{}': {}", printable(name), ec ? ec.message() : "a file has that name");
    return false;
}

fs::path scratchBase() {
    static const fs::path base = [] {
        std::error_code ec;
        if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0) return fs::path("/dev/shm");
        const fs::path temp = fs::temp_directory_path(ec);
        return ec ? fs::path("/tmp") : temp;
    }();
    return base;
}

std::string join(std::string_view a, std::string_view b) {
    while (!a.empty() && a.back() == '/') a.remove_suffix(1);
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    std::string out;
    out.reserve(a.size() + 1 + b.size());
    out.append(a).append("/").append(b);
    return out;
}

std::optional<std::string> setAside(std::string_view name) {
    finishWrites();  // what the writer thread still holds comes first
    const auto path = resolve(name);
    if (!path) return std::nullopt;
    std::error_code ec;
    if (!fs::exists(*path, ec)) return std::nullopt;

    std::string base(name);
    while (!base.empty() && base.back() == '/') base.pop_back();
    const std::string stamp = Date::now().format("yyyyMMdd-HHmmss");
    for (int attempt = 1; attempt <= 100; ++attempt) {
        std::string candidate = base + ".bad-" + stamp;
        if (attempt > 1) candidate += "-" + std::to_string(attempt);
        const fs::path dest = root() / fs::path(candidate).lexically_normal();
        if (fs::exists(dest, ec)) continue;
        if (::rename(path->c_str(), dest.c_str()) != 0) {
            log::error("cannot set aside data file '{}': {}", printable(name), errnoText(errno));
            return std::nullopt;
        }
        log::warn("data file '{}' set aside as '{}'", printable(name), printable(candidate));
        return candidate;
    }
    log::error("cannot set aside data file '{}': too many earlier copies", printable(name));
    return std::nullopt;
}

std::optional<int> takeWriteFailure() {
    const int err = lastWriteFailure().exchange(0);
    if (err == 0) return std::nullopt;
    return err;
}

std::string saveFailureText(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return "Could not save your progress: disk full";
        case EACCES:
        case EPERM:
            return "Could not save your progress: no permission";
        case EROFS:
            return "Could not save your progress: read-only disk";
        default:
            return "Could not save your progress: " + errnoText(err);
    }
}

}  // namespace rf::files

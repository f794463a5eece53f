#pragma once
// Files in the game's private data folder. Every operation takes a name relative to the root
// ("settings.json", "days/01012027"). Names are outside input: an empty name, an absolute path,
// a ".." component, a backslash, a colon or a NUL byte is refused (logged, the call fails), so
// nothing escapes the root. Writes are atomic: a crash or a full disk leaves either the old file
// or the new one, never half of one.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rf::files {

/// Files bigger than this are refused by readAllText unless the caller passes its own cap.
inline constexpr std::size_t kDefaultMaxReadBytes = std::size_t{8} * 1024 * 1024;

/// Root used by every operation of the current run (rf::Run) from now on. It need not exist yet;
/// writes create it. Set on the process's own run, it is the root of every run that sets none.
void setRoot(std::filesystem::path root);
/// The current run's root, else the process's; defaultRoot() until setRoot is called.
[[nodiscard]] std::filesystem::path root();
/// Env ROWFALL_DATA_DIR, else SDL's per-user preference folder, else $HOME/.local/share/rowfall.
[[nodiscard]] std::filesystem::path defaultRoot();

/// Creates the root if needed and checks that files can be made in it. False with `why` set ("it is
/// not a folder", "cannot write in it (Permission denied)") when the game could save nothing there.
[[nodiscard]] bool checkRootUsable(std::string& why);

/// True if the name is acceptable as a file or folder name under the root.
[[nodiscard]] bool isValidName(std::string_view name);
/// The full path of a valid name under the root; nullopt (and a log line) for a refused name.
[[nodiscard]] std::optional<std::filesystem::path> resolve(std::string_view name);

[[nodiscard]] bool exists(std::string_view name);
/// The whole file; nullopt with a log line if it is missing, unreadable, not a regular file or over the cap.
[[nodiscard]] std::optional<std::string> readAllText(std::string_view name,
                                                     std::size_t maxBytes = kDefaultMaxReadBytes);
/// How hard a write insists on reaching the disk before it returns.
enum class Durability {
    Synced,  // fsync the file and its folder: the player's data survives a power cut
    Batch,   // rename without fsync: still never half a file, for regenerable bulk output
};
/// Replaces the file atomically (temp file in the same folder, flush, fsync, rename), creating parent
/// folders as needed. On any failure the old file is untouched and false is returned. The very
/// bytes this process last wrote there, with the file still as written, are not written again.
[[nodiscard]] bool writeAllText(std::string_view name, std::string_view text,
                                Durability durability = Durability::Synced);
/// For a forked child process (writeOnThisThreadForChildProcess): no write is skipped from now on
/// for holding the very bytes this process last wrote there, and the record of those writes, which
/// the fork may have copied from the middle of another thread's use, is never touched again.
void stopSkippingRewrites();
/// The same for a name already resolved to `target` (the writer thread's queued writes); waits for
/// nothing queued. Bytes equal to what this process's last write left in that file, which is still
/// the one written then, are not written again.
[[nodiscard]] bool writeResolved(const std::filesystem::path& target, std::string_view name, std::string_view text,
                                 Durability durability = Durability::Synced);
/// Every writeAllText of this process as Batch: for a process whose data folder is scratch (a
/// bot's game, its trial copies), where waiting for the disk buys nothing.
void setBatchWritesOnly(bool on);
/// Every writeAllText of this process (queued ones too) succeeds without writing anything: for a run
/// that keeps nothing (rowfall --no-save, the baseline that times play without the disk). Reads,
/// removals and writeFileAtomically (screenshots, dumps) work as before.
void setWritesDiscarded(bool on);
[[nodiscard]] bool writesDiscarded();
/// The same atomic replacement for any path (screenshots, state dumps, exported files): every write
/// checked, flushed, renamed over the old file. False with `error` set ("write: No space left on
/// device") on failure; the old file is then untouched and no temp file is left. A path that is a
/// device or a pipe (/dev/null, /dev/stdout, a FIFO) is written into as it is, never replaced.
[[nodiscard]] bool writeFileAtomically(const std::filesystem::path& path, std::string_view data, std::string& error);
/// Removes a file or an empty folder. True if something was removed; false if nothing was there or it failed.
bool remove(std::string_view name);
/// Creates the folder and its parents. True if the folder exists afterwards.
bool createFolder(std::string_view name);
/// Where scratch folders go: /dev/shm when it is a folder this process may write in (memory: making
/// and removing a folder there waits for no disk, which a shared disk makes slow), else the
/// system's temp folder.
[[nodiscard]] std::filesystem::path scratchBase();
/// "a" + "b" -> "a/b", without doubling a slash.
[[nodiscard]] std::string join(std::string_view a, std::string_view b);
/// Renames a bad file out of the way so it is kept for inspection ("GameSave" -> "GameSave.bad-20261223-021500",
/// with "-2", "-3"... if that is taken). Returns the new name, or nullopt if there was nothing to move or it failed.
std::optional<std::string> setAside(std::string_view name);

/// Removes the temp files that writes killed between create and rename left behind, in the root
/// and the folders directly in it. A temp file another live process is writing is kept. Call once
/// at start. Returns how many were removed.
int removeStaleTemps();

/// The error (errno) of the latest failed write since the last call, once; nullopt if none failed.
/// Lets the screens tell the player, from the main thread, that progress was not saved.
[[nodiscard]] std::optional<int> takeWriteFailure();
/// A short notice for the player: "Could not save your progress: disk full".
[[nodiscard]] std::string saveFailureText(int err);

}  // namespace rf::files

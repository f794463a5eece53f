#pragma once
// The two moments inside an atomic write (rf::files) at which a crash, a full disk or a pulled
// cable would leave its mark: just before the temp file is renamed over the old one, and after each
// fsync. The game's own definitions (write_steps.cpp) let every write go on. They sit in a file of
// their own, outside the unity batches, so a program that links the engine can define these two
// functions itself and the linker takes its definitions instead: the tests do, to fail a write
// between its steps and to see what reached the disk.
#include <filesystem>

namespace rf::files::write_steps {

/// The temp file is complete (and synced, unless the write is a Batch one). False makes the write
/// fail here, as an I/O error would: the old file stays, the temp file goes.
[[nodiscard]] bool beforeRename(const std::filesystem::path& tempFile);
/// An fsync succeeded: the temp file's (before the rename) or its folder's (after it).
void afterSync(const std::filesystem::path& synced);

}  // namespace rf::files::write_steps

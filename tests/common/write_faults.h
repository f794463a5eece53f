#pragma once
// Faults between the steps of an atomic write. The test programs define the engine's write steps
// (platform/store/write_steps.h) themselves, in write_steps_double.cpp: by default every write goes
// on as in the game; a test sets a hook to fail one just before its rename (as a full disk or a
// crash would) or to see each fsync. Every hook is removed again with an empty one.
#include <filesystem>
#include <functional>

namespace rf::test {

/// Called after the temp file is complete, just before the rename; false fails the write there.
using BeforeRename = std::function<bool(const std::filesystem::path& tempFile)>;
void setBeforeRename(BeforeRename hook);
/// Called after each fsync an atomic write made succeed, with the path that was synced.
using AfterSync = std::function<void(const std::filesystem::path& synced)>;
void setAfterSync(AfterSync hook);

}  // namespace rf::test

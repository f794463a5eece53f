#pragma once
// Writes of the private data folder taken off the frame: one worker thread runs writeAllText (temp
// file, flush, fsync, rename) for each queued write, one at a time and in the order queued, so one
// file is never written twice at once and a later version never lands before an earlier one. A
// kill therefore leaves the last write that finished, or the one before, never half a file.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/store/files.h"

namespace rf::files {

/// Queues an atomic, synced write of `text` to `name` and returns at once. A write of the same name
/// still waiting (not started) takes the new text instead of writing twice. A failure is logged
/// and noted for takeWriteFailure(), as writeAllText does.
void writeAllTextLater(std::string name, std::string text);

/// The same for text that is costly to make (a long replay, encoded and compressed): `make` runs on
/// the writer thread just before the write, so it must own everything it reads. A write of the same
/// name still waiting takes the newer maker. `durability` as writeAllText's.
void writeAllTextLater(std::string name, std::function<std::string()> make, Durability durability);

/// Returns once every write queued so far has finished (written or failed). Every read, removal
/// and direct write of rf::files calls it first, so what was queued is what they see; a quit and a
/// scene change call it too.
void finishWrites();

/// Writes queued or running right now.
[[nodiscard]] std::size_t unfinishedWrites();

/// For a forked child process, which has no copy of the writer thread: from now on every write is
/// made at once on the calling thread and nothing waits for the writer (whose queue, copied from
/// the parent, is left alone).
void writeOnThisThreadForChildProcess();

}  // namespace rf::files

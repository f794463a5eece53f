// The test programs' own write steps, in place of the engine's (see write_faults.h).
#include <mutex>

#include "common/write_faults.h"
#include "platform/store/write_steps.h"

namespace rf::test {

namespace {

struct Hooks {
    std::mutex mutex;
    BeforeRename beforeRename;
    AfterSync afterSync;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

}  // namespace

void setBeforeRename(BeforeRename hook) {
    std::lock_guard lock(hooks().mutex);
    hooks().beforeRename = std::move(hook);
}

void setAfterSync(AfterSync hook) {
    std::lock_guard lock(hooks().mutex);
    hooks().afterSync = std::move(hook);
}

}  // namespace rf::test

namespace rf::files::write_steps {

// Writes run on the writer thread too: the hook is copied under the lock and called outside it.
bool beforeRename(const std::filesystem::path& tempFile) {
    rf::test::BeforeRename hook;
    {
        std::lock_guard lock(rf::test::hooks().mutex);
        hook = rf::test::hooks().beforeRename;
    }
    return !hook || hook(tempFile);
}

void afterSync(const std::filesystem::path& synced) {
    rf::test::AfterSync hook;
    {
        std::lock_guard lock(rf::test::hooks().mutex);
        hook = rf::test::hooks().afterSync;
    }
    if (hook) hook(synced);
}

}  // namespace rf::files::write_steps

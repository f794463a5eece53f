/*
 * Neither hook interferes: beforeRename() always returns true and afterSync() does nothing.
 */
#include "platform/store/write_steps.h"

namespace rf::files::write_steps {

bool beforeRename(const std::filesystem::path&) { return true; }

void afterSync(const std::filesystem::path&) {}

}  // namespace rf::files::write_steps

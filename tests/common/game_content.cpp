// The test programs start as the game does: its content (ball skins' pictures, sound recipes)
// registered with the engine before any test runs.
#include "content/content.h"

namespace {
[[maybe_unused]] const bool kContentRegistered = (rowfall::registerContent(), true);
}  // namespace

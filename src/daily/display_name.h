#pragma once
// The names a daily leaderboard shows: the game checks a name before it sends it and the server
// checks it again, by these same rules.
#include <optional>
#include <string>
#include <string_view>

namespace rowfall::scores {

/// A display name as it is kept: trimmed, 1 to 16 characters of printable text (UTF-8, no control,
/// format or invisible characters); nothing when the name cannot be one.
[[nodiscard]] std::optional<std::string> displayName(std::string_view raw);

}  // namespace rowfall::scores

#pragma once
// Players without accounts: the game makes a random id and a random secret on its first
// submission and keeps them; the server keeps only a salted Argon2id hash of the secret
// (libsodium), so a copy of the database does not let anyone submit as the player.
#include <optional>
#include <string>
#include <string_view>

namespace rowfall::scores {

inline constexpr std::size_t kPlayerIdChars = 32;  // 128 random bits, lowercase hex
inline constexpr std::size_t kSecretChars = 64;    // 256 random bits, lowercase hex

[[nodiscard]] bool isPlayerId(std::string_view id);
[[nodiscard]] bool isSecret(std::string_view secret);
/// A new random id or secret of that many hex digits.
[[nodiscard]] std::string randomHex(std::size_t chars);
/// The salted hash to keep. Throws std::runtime_error if the library cannot hash (out of memory).
[[nodiscard]] std::string hashSecret(std::string_view secret);
[[nodiscard]] bool secretMatches(std::string_view secret, const std::string& hash);

/// A display name as it is kept: trimmed, 1 to 16 characters of printable text (UTF-8, no control,
/// format or invisible characters); nothing when the name cannot be one.
[[nodiscard]] std::optional<std::string> displayName(std::string_view raw);

}  // namespace rowfall::scores

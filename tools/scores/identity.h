#pragma once
// Players without accounts: the game makes a random id and a random secret on its first
// submission and keeps them; the server keeps only a salted Argon2id hash of the secret
// (libsodium), so a copy of the database does not let anyone submit as the player.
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

}  // namespace rowfall::scores

#pragma once
// The body of a daily result sent to the leaderboard: multipart/form-data with the replay file, the player's id and
// secret, the display name and what the game says it reached. Outside input: every part is checked
// here, and anything malformed is refused with one line saying what.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rowfall::scores {

inline constexpr std::size_t kMaxResultBodyBytes = std::size_t{1} << 20;

/// What the game claims its game reached; the server stores what the playback reaches instead and
/// refuses a claim that differs.
struct Claim {
    bool won = false;
    int shots = 0;
    int remainingRows = 0;
    int score = 0;
    std::optional<std::int64_t> millis;  // game time, if the game sent it
};

struct ResultRequest {
    std::string replay;
    std::string player;
    std::string secret;
    std::string name;  // as sent; identity.h's displayName() checks it
    Claim claim;
};

/// Parses a body sent with this Content-Type, or says why it cannot.
[[nodiscard]] std::variant<ResultRequest, std::string> parseResultRequest(std::string_view contentType,
                                                                          std::string_view body);

/// Writes a body parseResultRequest reads (for the game and the tests); returns the Content-Type.
[[nodiscard]] std::string encodeResultRequest(const ResultRequest& request, std::string& body);

}  // namespace rowfall::scores

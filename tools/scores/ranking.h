#pragma once
// How the entries of one day rank. Won games come first, the fewest volleys to the win first, then
// the shortest game; then failed games, the fewest rows left first, then the most volleys survived.
// Ties go to the earlier entry. Every store orders by the same three numbers, so the database can
// rank with an index instead of loading a day's entries.
#include <cstdint>
#include <string>
#include <tuple>

namespace rowfall::scores {

/// What the playback of a result reached; the only numbers a stored entry ever holds.
struct Outcome {
    bool won = false;
    int shots = 0;            // volleys fired
    std::int64_t millis = 0;  // game time, in milliseconds
    int remainingRows = 0;    // rows still to come in when the game ended
    int level = 0;
    int score = 0;
    bool operator==(const Outcome&) const = default;
};

/// The three numbers an entry sorts by, ascending.
struct RankKey {
    std::int64_t k1 = 0, k2 = 0, k3 = 0;
    auto operator<=>(const RankKey&) const = default;
};

[[nodiscard]] inline RankKey rankKey(const Outcome& o) {
    if (o.won) return {0, o.shots, o.millis};
    return {1, o.remainingRows, -std::int64_t{o.shots}};
}

}  // namespace rowfall::scores

#pragma once
// What `rowfall-scores verify-one` does in its child process: reads a replay, makes sure it is a
// daily game of the given day played on exactly the given level by this version of the game, plays
// it to its end within a frame budget and prints one JSON line of what it reached.
#include <cstdint>
#include <string>

namespace rowfall::scores {

/// The JSON line for a replay file, given the day and the level's exact bytes.
[[nodiscard]] std::string checkReplay(const std::string& replayBytes, const std::string& day,
                                      const std::string& levelBytes, std::uint64_t maxFrames);

}  // namespace rowfall::scores

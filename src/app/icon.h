#pragma once
// The program's icon, drawn by the game's own painter: a row of bricks over a dark board, the
// dotted aim and the ball. The build writes it at the sizes a desktop asks for.
#include <string>

namespace rowfall {

/// The sizes written, in pixels (square).
inline constexpr int kIconSizes[] = {64, 128, 256};

/// Writes rowfall-64.png, rowfall-128.png and rowfall-256.png into `dir` (made if missing);
/// returns the exit status for the command line (0, or 1 with a line on stderr).
[[nodiscard]] int exportIcons(const std::string& dir);

}  // namespace rowfall

#pragma once
// Where a start goes: the moments the program passes on its way to its first frame (SDL video up,
// the window made, the renderer, the scene, the first frame run, drawn, shown), in milliseconds
// since the program began (its static initialisation, just after the dynamic loader). The first
// frame's --dev line lists them, and bench/startup_bench.cpp takes their medians.
#include <string>
#include <string_view>

namespace rf::startup {

/// Milliseconds since the program began.
[[nodiscard]] double msSinceStart();

/// Notes that the start has passed `what`, now; from any thread. Only the first mark of a name
/// counts, so a second window or scene later in the run changes nothing.
void mark(std::string_view what);

/// The marks so far in the order they were made: "video 21.3, window 24.0, renderer 25.1".
[[nodiscard]] std::string report();

}  // namespace rf::startup

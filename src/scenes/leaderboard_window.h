#pragma once
// The "Leaderboard" window and the DailyLeaderboard that runs it, as the calendar and the daily game
// scene both have them: built on a scene's modal canvas and wired to each other.
#include <functional>
#include <string>

namespace rf {
class Engine;
class SceneObject;
}  // namespace rf

namespace rowfall {

class DailyLeaderboard;

/// The window on `modals` and its DailyLeaderboard on an object of its own. `selectedDay` as the
/// leaderboard's (empty in the game scene, where SUBMIT names the day); WATCH plays an entry's replay
/// where the program keeps a replay desk and `withWatch` is set.
DailyLeaderboard& addLeaderboardWindow(rf::Engine& e, rf::SceneObject& modals, std::function<std::string()> selectedDay,
                                       bool withWatch);

}  // namespace rowfall

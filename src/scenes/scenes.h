#pragma once
// Every scene of the game, registered by name.
namespace rf {
class Engine;
}

namespace rowfall {

/// The scene the program opens when no --scene is given.
inline constexpr const char* kFirstScene = "Main";

/// Registers the scenes, and the game's content with the engine (content/content.h) if not yet done.
void registerScenes(rf::Engine& engine);

/// The title card the program opens with; goes on to the home screen.
void buildMain(rf::Engine& engine);

/// The home screen.
void buildLauncher(rf::Engine& engine);

/// The ball shop.
void buildChangeBall(rf::Engine& engine);
/// The daily challenge's calendar.
void buildDailyChallenge(rf::Engine& engine);

/// The daily level editor.
void buildLevelEditor(rf::Engine& engine);

/// The game scene, for both modes.
void buildStart(rf::Engine& engine);

/// A small scene of walls and bouncing balls that shows the engine at work.
void buildShowcase(rf::Engine& engine);

}  // namespace rowfall

/*
 * Ties each scene name to the function that builds it, once the content is registered, so that the
 * engine can open scenes by name.
 */
#include "scenes/scenes.h"

#include "content/content.h"
#include "foundation/ag.h"
#include "platform/scene/engine.h"

namespace rowfall {

void registerScenes(rf::Engine& engine) {
    registerContent();  // the scenes show the game's pictures and play its sounds
    // Has to stay equal to kFirstScene in scenes.h.
    engine.registerScene("Main", buildMain);
    engine.registerScene(AG::Scenes::Launcher, buildLauncher);
    engine.registerScene(AG::Scenes::ChangeBall, buildChangeBall);
    engine.registerScene(AG::Scenes::DailyChallenge, buildDailyChallenge);
    engine.registerScene(AG::Scenes::Start, buildStart);
    engine.registerScene(AG::Scenes::LevelEditor, buildLevelEditor);
    engine.registerScene("Showcase", buildShowcase);
}

}  // namespace rowfall

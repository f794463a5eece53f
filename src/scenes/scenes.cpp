#include "scenes/scenes.h"

#include "foundation/ag.h"
#include "platform/scene/engine.h"

namespace rowfall {

void registerScenes(rf::Engine& engine) {
    engine.registerScene(AG::Scenes::Start, buildStart);
    engine.registerScene("Showcase", buildShowcase);
}

}  // namespace rowfall

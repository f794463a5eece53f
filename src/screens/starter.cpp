/*
 * Leaves the current scene for "Main" through the engine's scene loader.
 */
#include "screens/starter.h"

#include "platform/scene/engine.h"

namespace rowfall {

void Starter::StartGame() { engine().loadScene("Main"); }

}  // namespace rowfall

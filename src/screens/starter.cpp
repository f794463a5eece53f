#include "screens/starter.h"

#include "platform/scene/engine.h"

void Starter::StartGame() { engine().loadScene("Main"); }

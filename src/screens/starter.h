#pragma once
// Starter: a scene script whose one operation loads the scene "Main".
#include "platform/scene/object.h"

namespace rowfall {

class Starter : public rf::Script<Starter> {
  public:
    void StartGame();
};

}  // namespace rowfall

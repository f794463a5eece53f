#pragma once
// Starter: a scene script whose one operation loads the scene "Main".
#include "platform/scene/object.h"

class Starter : public rf::Script<Starter> {
  public:
    void StartGame();
};

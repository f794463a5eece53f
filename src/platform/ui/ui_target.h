#pragma once
// Internal to the UI layer: an element that takes the pointer, as placed this frame; what the UI
// system's pointer routing and its focus walk both work from.
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tree.h"

namespace rf {

struct UiSystem::Target {
    SceneObject* object;
    ui_tree::Node node;
    ModalWindow* window;  // the window it was drawn in, or null
};

}  // namespace rf

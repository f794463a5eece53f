#pragma once
// The user interface layer in one include: canvases and anchored rects, layouts, images, labels,
// buttons, animations, scroll views, modal windows and the UI system that draws them and routes the pointer.
#include "platform/ui/modal_window.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_scroll_view.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_widgets.h"

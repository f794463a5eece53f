/*
 * Expands the hint for the current input and writes the label only when the resulting text differs
 * from its present one.
 */
#include "platform/ui/input_hint.h"

#include "platform/input/glyphs.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_widgets.h"

namespace rf {

void InputHint::refresh() {
    UiLabel* label = object().get<UiLabel>();
    if (!label) return;
    std::string text = expandHint(engine().input(), hint);
    if (text != label->text) label->text = std::move(text);
}

}  // namespace rf

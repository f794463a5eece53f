#include "presentation/scaler.h"

#include "foundation/engine_extensions.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"

namespace rowfall {

void Scaler::onCreate() {
    // A handle copied from a template points into the template: use our own label.
    if (!text || !isWithin(&text->object(), object())) text = object().getInChildren<rf::TextRenderer>();
    if (!text) rf::log::warn("Scaler on '{}': no label to pulse", object().name());
    setEnabled(false);
}

void Scaler::onFirstFrame() {
    if (rf::TextRenderer* label = text.get()) {
        minSize = label->size;
        maxSize = minSize * kGrowth;
    }
}

void Scaler::onFrame() {
    rf::TextRenderer* label = text.get();
    if (!label || engine().time().frame() % kFramesPerChange != 0) return;
    const bool wasChanged = isChanged;
    isChanged = !isChanged;
    label->size = wasChanged ? minSize : maxSize;
}

void Scaler::onDisabled() {
    // Only once the sizes are known (the switch-off at creation comes before that).
    if (rf::TextRenderer* label = text.get(); label && minSize > 0.0f) label->size = minSize;
    isChanged = false;
}

}  // namespace rowfall

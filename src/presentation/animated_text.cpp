/*
 * Moves a label's text into `message` and feeds it back through a coroutine, one letter per pass.
 * onFirstFrame must find the label before TypeText starts, since both work through textComp. While
 * the coroutine has letters left, typing_ is true and onFrame reports lively motion.
 */
#include "presentation/animated_text.h"

#include <cstddef>
#include <string_view>

#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_widgets.h"

namespace rowfall {

namespace {

// Bytes in the UTF-8 sequence that starts at `at`, so a letter is never cut in half; a stray byte
// counts as one letter.
std::size_t letterLength(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if ((lead & 0xE0u) == 0xC0u) {
        length = 2;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4;
    }
    // A sequence cut off by the end of the text goes out byte by byte: E2 82 at the end gives 1,
    // then 1 again.
    if (at + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0u) != 0x80u) return 1;
    return length;
}

}  // namespace

void AnimatedText::onFirstFrame() {
    textComp = object().get<rf::UiLabel>();
    rf::UiLabel* label = textComp.get();
    if (!label) {
        rf::log::error("AnimatedText on '{}': no label", object().name());
        return;
    }
    message = label->text;
    label->text.clear();
    startRoutine(TypeText());
}

void AnimatedText::onFrame() {
    if (typing_) engine().noteMotion(rf::Motion::Lively);
}

rf::Routine AnimatedText::TypeText() {
    typing_ = true;
    for (std::size_t at = 0; at < message.size();) {
        // Fetched anew on each pass, because the label may disappear during the waits; typing then
        // ends early.
        rf::UiLabel* label = textComp.get();
        if (!label) break;
        const std::size_t length = letterLength(message, at);
        label->text.append(message, at, length);
        at += length;
        co_await rf::nextFrame();
        co_await rf::waitSeconds(letterPaused);
    }
    typing_ = false;
}

}  // namespace rowfall

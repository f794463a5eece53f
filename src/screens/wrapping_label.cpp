/*
 * Breaks text greedily at spaces and draws the result in place of the label's own text. drawUi
 * wraps again only when its cached inputs differ, then lends the wrapped copy to the base class
 * for one draw. wrapText knows nothing of fonts and relies on the measure function it is given.
 */
#include "screens/wrapping_label.h"

#include "platform/render/text.h"

namespace rowfall {

std::string wrapText(std::string_view text, float width, const std::function<float(std::string_view)>& measure) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The `<=` gives empty text, or the empty part after a final line break, its own pass; for
    // "a\n" the second pass starts at 2, the size, and adds nothing.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t pos = 0;
        while (pos <= paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', pos), paragraph.size());
            const std::string_view word = paragraph.substr(pos, space - pos);
            // The first word of a line is taken unmeasured, which is how an overwide word gets in.
            // This also drops spaces at the start of a paragraph.
            if (line.empty()) {
                line = word;
            } else {
                std::string candidate = line + ' ' + std::string(word);
                // At one unit per character and width 5, "aa bb cc" keeps "aa bb" (5 is not over
                // 5), then breaks before "cc" (8 is).
                if (measure(candidate) > width) {
                    out += line;
                    out += '\n';
                    line = word;
                } else {
                    line = std::move(candidate);
                }
            }
            pos = space + 1;
        }
        out += line;
        if (end < text.size()) out += '\n';
        start = end + 1;
    }
    return out;
}

void WrappingLabel::drawUi(const rf::UiDrawContext& ctx, const rf::UiPlacement& at) {
    rf::TextSystem* fonts = rf::TextSystem::active();
    const float width = at.rect.width();
    if (!fonts || !(width > 0.0f)) {
        UiLabel::drawUi(ctx, at);
        return;
    }
    if (text != wrappedFor_ || width != width_ || fontSize != size_) {
        // Measured at the label's size in canvas units, so the breaks do not depend on the screen.
        const int px = rf::TextSystem::clampSize(fontSize);
        // Scales pixels back to canvas units: were size 30 clamped to 20, a measured 100 would
        // count as 150.
        const float toUnits = fontSize / static_cast<float>(px);
        wrapped_ =
            wrapText(text, width, [&](std::string_view line) { return fonts->measure(line, px, bold).x * toUnits; });
        wrappedFor_ = text;
        width_ = width;
        size_ = fontSize;
    }
    // The original must return after the draw, or the next frame would compare and wrap the
    // already broken text.
    const std::string original = std::move(text);
    text = wrapped_;
    UiLabel::drawUi(ctx, at);
    text = original;
}

}  // namespace rowfall

/*
 * Draws the control strip of a replay and turns the frame's keys and pointer into changes of its
 * own pause and speed state, or into a Restart or Close that the caller has to carry out. One
 * layout function places the buttons for drawing, hit testing and lookups by name, so the three
 * agree as long as they get the same screen size. Progress comes in through setProgress, which
 * also decides the ended state that makes framesPerShow return 0.
 */
#include "app/playback_bar.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/render/painter.h"
#include "platform/render/text.h"
#include "platform/ui/ui.h"

namespace rowfall {

namespace {
constexpr rf::Color kBack{0.05f, 0.06f, 0.12f, 0.88f};
constexpr rf::Color kButton{0.20f, 0.23f, 0.40f, 1.0f};
constexpr rf::Color kChosen{0.27f, 0.62f, 0.98f, 1.0f};
constexpr rf::Color kInk{1.0f, 1.0f, 1.0f, 1.0f};
constexpr rf::Color kTrack{1.0f, 1.0f, 1.0f, 0.18f};
// The position is the contract: these labels, the names in layout and the cases in handle's choose
// share one order, with 0 for pause, 1 to 4 for the speeds, 5 for restart and 6 for close.
const char* kLabels[] = {"||", "1x", "2x", "4x", "8x", "RESTART", "CLOSE"};
}  // namespace

std::array<PlaybackBar::Button, 7> PlaybackBar::layout(rf::Vec2 screen) const {
    const float y = screen.y - kHeight / 2.0f + 4.0f;
    // The row is 5 * 0.9 + 2 * 1.9 + 6 * 0.12 = 9.02 units wide, so a tenth of the screen per unit
    // leaves a margin. At 540 pixels the unit is 54 and the row about 487.
    const float unit = std::min(screen.x / 10.0f, 72.0f);
    const float small = unit * 0.9f;
    const float wide = unit * 1.9f;
    const float gap = unit * 0.12f;
    const float total = 5 * small + 2 * wide + 6 * gap;
    float x = (screen.x - total) / 2.0f;
    std::array<Button, 7> b{};
    const char* names[] = {"PlaybackPause", "Playback1x",      "Playback2x",   "Playback4x",
                           "Playback8x",    "PlaybackRestart", "PlaybackClose"};
    for (int i = 0; i < 7; ++i) {
        const float w = i < 5 ? small : wide;
        b[static_cast<std::size_t>(i)] = {names[i], {x + w / 2.0f, y}, {w, kHeight - 24.0f}};
        x += w + gap;
    }
    return b;
}

// The chosen speed and the total stay as they are; a restarted replay runs on at the same speed.
void PlaybackBar::restart() {
    paused_ = false;
    ended_ = false;
    played_ = 0;
}

PlaybackBar::Action PlaybackBar::handle(const rf::Input& input, rf::Vec2 screen) {
    const auto choose = [&](std::size_t i) {
        if (i == 0) paused_ = !paused_;
        if (i >= 1 && i <= 4) speed_ = static_cast<int>(i) - 1;
        if (i == 5) return Action::Restart;
        if (i == 6) return Action::Close;
        return Action::None;
    };
    if (input.keyPressed(rf::Key::Escape)) return Action::Close;
    if (input.keyPressed(rf::Key::Enter)) return Action::Restart;
    if (input.keyPressed(rf::Key::Space)) paused_ = !paused_;
    if (input.keyPressed(rf::Key::Left)) speed_ = std::max(0, speed_ - 1);
    if (input.keyPressed(rf::Key::Right)) speed_ = std::min(int(kSpeeds.size()) - 1, speed_ + 1);
    if (input.pointerReleased()) {
        // The pointer counts from the bottom and layout from the top, so y is flipped first: on a
        // screen 960 high, 32 becomes 928.
        const rf::Vec2 at{input.pointerPosition().x, screen.y - input.pointerPosition().y};
        const auto buttons = layout(screen);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const Button& b = buttons[i];
            if (std::abs(at.x - b.centre.x) <= b.size.x / 2 && std::abs(at.y - b.centre.y) <= b.size.y / 2)
                return choose(i);
        }
    }
    return Action::None;
}

void PlaybackBar::setProgress(std::size_t played, std::size_t total) {
    played_ = played;
    total_ = total;
    // A replay with no frames counts as ended at once, since 0 >= 0.
    ended_ = played >= total;
}

void PlaybackBar::draw(rf::Painter& painter, rf::Vec2 screen) const {
    painter.roundedRect({screen.x / 2.0f, screen.y - kHeight / 2.0f}, {screen.x, kHeight}, 0.0f, kBack);
    // How far the game has played, along the top of the bar.
    const float share = total_ ? float(played_) / float(total_) : 1.0f;
    const float top = screen.y - kHeight + 3.0f;
    painter.roundedRect({screen.x / 2.0f, top}, {screen.x - 16.0f, 4.0f}, 2.0f, kTrack);
    const float filled = (screen.x - 16.0f) * share;
    if (filled > 0.5f) painter.roundedRect({8.0f + filled / 2.0f, top}, {filled, 4.0f}, 2.0f, kChosen);
    const auto buttons = layout(screen);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        const bool chosen = (i >= 1 && i <= 4 && int(i) - 1 == speed_) || (i == 0 && paused_);
        painter.roundedRect(b.centre, b.size, 8.0f, chosen ? kChosen : kButton);
        // At the end the button shows ">" even when not paused, but its highlight follows paused_
        // alone.
        const char* label = i == 0 ? (paused_ || ended_ ? ">" : "||") : kLabels[i];
        painter.text(label, b.size.y * 0.42f, b.centre, rf::TextAlignment{}, kInk, true);
    }
}

std::optional<rf::Vec2> PlaybackBar::clickPoint(const std::string& name, rf::Vec2 screen) const {
    for (const Button& b : layout(screen))
        if (name == b.name) return b.centre;
    return std::nullopt;
}

nlohmann::json PlaybackBar::report() const {
    return {{"paused", paused_},
            {"speed", kSpeeds[static_cast<std::size_t>(speed_)]},
            {"played", played_},
            {"frames", total_},
            {"ended", ended_}};
}

}  // namespace rowfall

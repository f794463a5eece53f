/*
 * Turns the placeholders in a hint text into the name of the key or button the player would press.
 * expandHint finds the placeholders, hintGlyph picks keyboard or controller by the device used
 * last, and padGlyph words a button for the controller's family. The result reflects the input
 * state at the time of the call, so a hint must be expanded again after the device or a binding
 * changes.
 */
#include "platform/input/glyphs.h"

#include <array>
#include <string_view>
#include <utility>

namespace rf {

namespace {

// Bottom, right, left, top face buttons as each family prints them.
constexpr std::array<const char*, 4> kXboxFace{"A", "B", "X", "Y"};
constexpr std::array<const char*, 4> kPlayStationFace{"\u2715", "\u25CB", "\u25A1", "\u25B3"};
// PadButton goes by place, not by printed letter: the bottom button is PadButton::A and shows as B
// here.
constexpr std::array<const char*, 4> kNintendoFace{"B", "A", "Y", "X"};

}  // namespace

std::string keyGlyph(Key key) { return keyName(key); }

std::string padGlyph(PadButton button, PadFamily family) {
    const auto face = [&](std::size_t i) -> std::string {
        switch (family) {
            case PadFamily::PlayStation:
                return kPlayStationFace[i];
            case PadFamily::Nintendo:
                return kNintendoFace[i];
            // Any other family gets the Xbox letters.
            default:
                return kXboxFace[i];
        }
    };
    const bool ps = family == PadFamily::PlayStation;
    const bool nin = family == PadFamily::Nintendo;
    switch (button) {
        case PadButton::A:
            return face(0);
        case PadButton::B:
            return face(1);
        case PadButton::X:
            return face(2);
        case PadButton::Y:
            return face(3);
        case PadButton::Back:
            return ps ? "Share" : nin ? "-" : "Back";
        case PadButton::Guide:
            return "Home";
        case PadButton::Start:
            return ps ? "Options" : nin ? "+" : "Start";
        case PadButton::LeftStick:
            // Nintendo shares the LS and RS wording with the default family.
            return ps ? "L3" : "LS";
        case PadButton::RightStick:
            return ps ? "R3" : "RS";
        case PadButton::LeftShoulder:
            return ps ? "L1" : nin ? "L" : "LB";
        case PadButton::RightShoulder:
            return ps ? "R1" : nin ? "R" : "RB";
        case PadButton::DpadUp:
            return "D-pad Up";
        case PadButton::DpadDown:
            return "D-pad Down";
        case PadButton::DpadLeft:
            return "D-pad Left";
        case PadButton::DpadRight:
            return "D-pad Right";
        case PadButton::None:
            // None leaves the switch and ends as the question mark.
            break;
    }
    return "?";
}

std::string hintGlyph(const Input& input, HintKey hint) {
    const bool pad = input.lastDevice() == InputDevice::Pad;
    const Bindings& b = input.bindings();
    // These follow the player's own bindings, while Confirm, Back and Aim below are fixed.
    const auto action = [&](Action a) { return pad ? padGlyph(b.button(a), input.padFamily()) : keyGlyph(b.key(a)); };
    switch (hint) {
        case HintKey::Fire:
            return action(Action::Fire);
        case HintKey::Collect:
            return action(Action::Collect);
        case HintKey::Pause:
            return action(Action::Pause);
        case HintKey::BoosterOne:
            return action(Action::BoosterOne);
        case HintKey::BoosterTwo:
            return action(Action::BoosterTwo);
        case HintKey::Confirm:
            // Named by place as well, so a Nintendo pad shows B for confirm.
            return pad ? padGlyph(PadButton::A, input.padFamily()) : "Enter";
        case HintKey::Back:
            return pad ? padGlyph(PadButton::B, input.padFamily()) : "Esc";
        case HintKey::Aim:
            return pad ? "Stick" : "Left/Right";
    }
    return "?";
}

std::string expandHint(const Input& input, const std::string& text) {
    // Each name includes both braces, so none is the start of another and their order does not
    // matter.
    constexpr std::array<std::pair<std::string_view, HintKey>, 8> kNames{{
        {"{fire}", HintKey::Fire},
        {"{collect}", HintKey::Collect},
        {"{pause}", HintKey::Pause},
        {"{booster1}", HintKey::BoosterOne},
        {"{booster2}", HintKey::BoosterTwo},
        {"{confirm}", HintKey::Confirm},
        {"{back}", HintKey::Back},
        {"{aim}", HintKey::Aim},
    }};
    std::string out;
    // A first estimate; the string still grows if the glyphs are longer than their placeholders.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '{') {
            for (const auto& [name, hint] : kNames) {
                // substr stops at the end of the text, so a cut-off "{fi" simply fails to match.
                if (std::string_view(text).substr(i, name.size()) == name) {
                    out += hintGlyph(input, hint);
                    // Skips the whole placeholder in the source, so inserted glyphs are not
                    // searched again. With an Xbox pad and the default bindings, "Press {fire}"
                    // becomes "Press A".
                    i += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        // Also copies a brace that starts no known name, so "{jump}" stays as written and the loop
        // still moves on.
        if (!replaced) out += text[i++];
    }
    return out;
}

}  // namespace rf

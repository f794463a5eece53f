/*
 * Keeps one key and one button for each action in two arrays indexed by the Action value, and
 * decides which changes to them are allowed. A bind call checks the action, then the reserved
 * list, then whether another action holds the input, and writes its array once all three pass. The
 * lookups search the same arrays in the other direction.
 */
#include "platform/input/bindings.h"

#include <string>

namespace rf {

// Declared here directly, so a change to either signature has to be repeated on these lines.
const char* keyName(Key key);
const char* padButtonName(PadButton button);

namespace {
// In the order of Action, as is kActionLabels. An action added without an entry in both would
// still compile and leave a null pointer at the end.
constexpr std::array<const char*, kActionCount> kActionNames{"fire", "collect", "pause", "booster1", "booster2"};
constexpr std::array<const char*, kActionCount> kActionLabels{"FIRE", "COLLECT", "PAUSE", "CLEAN LAST ROW",
                                                              "HALF BRICKS"};
}  // namespace

const char* actionName(Action action) {
    const auto i = static_cast<std::size_t>(action);
    return i < kActionCount ? kActionNames[i] : "";
}

const char* actionLabel(Action action) {
    const auto i = static_cast<std::size_t>(action);
    return i < kActionCount ? kActionLabels[i] : "";
}

bool isReservedKey(Key key) {
    switch (key) {
        case Key::Escape:
        case Key::Enter:
        case Key::Left:
        case Key::Right:
        case Key::Up:
        case Key::Down:
        case Key::F11:
        // Other and Count name no particular key, so refusing them here keeps bindKey from storing
        // them.
        case Key::Other:
        case Key::Count:
            return true;
        default:
            return false;
    }
}

bool isReservedButton(PadButton button) {
    switch (button) {
        case PadButton::B:
        case PadButton::Guide:
        case PadButton::DpadUp:
        case PadButton::DpadDown:
        case PadButton::DpadLeft:
        case PadButton::DpadRight:
        case PadButton::None:
            return true;
        default:
            return false;
    }
}

// Start from this rather than a plain Bindings{}, whose zeroed arrays hold Escape and A for every
// action.
Bindings Bindings::defaults() {
    Bindings b;
    b.keys = {Key::Space, Key::C, Key::P, Key::Num1, Key::Num2};
    b.buttons = {PadButton::A, PadButton::X, PadButton::Start, PadButton::LeftShoulder, PadButton::RightShoulder};
    return b;
}

std::optional<Action> Bindings::actionOfKey(Key key) const {
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (keys[i] == key) return static_cast<Action>(i);
    return std::nullopt;
}

std::optional<Action> Bindings::actionOfButton(PadButton button) const {
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (buttons[i] == button) return static_cast<Action>(i);
    return std::nullopt;
}

bool Bindings::bindKey(Action action, Key key, std::string& why) {
    const auto i = static_cast<std::size_t>(action);
    if (i >= kActionCount) {
        why = "no such action";
        return false;
    }
    if (isReservedKey(key)) {
        why = std::string(keyName(key)) + " is kept for moving around";
        return false;
    }
    // Binding an action to the key it already has succeeds. With the defaults, giving C to Fire is
    // refused because Collect holds it; to swap two keys, one action must first move to a free
    // key.
    if (const auto other = actionOfKey(key); other && *other != action) {
        why = std::string(keyName(key)) + " already does " + actionLabel(*other);
        return false;
    }
    keys[i] = key;
    return true;
}

// As in bindKey, `why` is written on refusal alone; after a success it still holds whatever the
// caller had in it.
bool Bindings::bindButton(Action action, PadButton button, std::string& why) {
    const auto i = static_cast<std::size_t>(action);
    if (i >= kActionCount) {
        why = "no such action";
        return false;
    }
    if (isReservedButton(button)) {
        why = std::string(padButtonName(button)) + " is kept for moving around";
        return false;
    }
    if (const auto other = actionOfButton(button); other && *other != action) {
        why = std::string(padButtonName(button)) + " already does " + actionLabel(*other);
        return false;
    }
    buttons[i] = button;
    return true;
}

}  // namespace rf

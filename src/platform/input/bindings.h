#pragma once
// Keys, controller buttons, and which of them do the game's remappable actions. The player may
// give each action another key and another button; the navigation keys (arrows, Enter, Escape) and
// the d-pad, A and B keep their meaning everywhere so that a screen can always be left, and a key
// or button does one action only.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rf {

// Values are kept as they are: keys added later go after Other.
enum class Key {
    Escape,
    Enter,
    Space,
    Left,
    Right,
    Up,
    Down,
    C,
    Other,
    A,
    B,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Tab,
    Backspace,
    F11,
    Minus,
    Plus,
    PageUp,
    PageDown,
    Delete,
    Count
};

/// Controller buttons by their place on the pad (SDL's game-controller names).
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    None
};

/// What the player may bind to a key and a button of their choice.
enum class Action { Fire, Collect, Pause, BoosterOne, BoosterTwo, Count };
inline constexpr std::size_t kActionCount = static_cast<std::size_t>(Action::Count);

/// The settings name of an action ("fire", "collect", "pause", "booster1", "booster2").
const char* actionName(Action action);
/// What a player reads for it ("FIRE", "COLLECT", ...).
const char* actionLabel(Action action);

/// True for the keys and buttons that keep their meaning and cannot be bound.
bool isReservedKey(Key key);
bool isReservedButton(PadButton button);

struct Bindings {
    std::array<Key, kActionCount> keys{};
    std::array<PadButton, kActionCount> buttons{};

    /// Space fires, C collects, P pauses, 1 and 2 the boosters; A, X, Start, the shoulders.
    static Bindings defaults();

    [[nodiscard]] Key key(Action a) const { return keys[static_cast<std::size_t>(a)]; }
    [[nodiscard]] PadButton button(Action a) const { return buttons[static_cast<std::size_t>(a)]; }
    /// The action `key` does, if any.
    [[nodiscard]] std::optional<Action> actionOfKey(Key key) const;
    [[nodiscard]] std::optional<Action> actionOfButton(PadButton button) const;

    /// Binds `key` to `action`; refused (false, `why` says why) for a reserved key or one another
    /// action uses.
    bool bindKey(Action action, Key key, std::string& why);
    bool bindButton(Action action, PadButton button, std::string& why);

    bool operator==(const Bindings&) const = default;
};

}  // namespace rf

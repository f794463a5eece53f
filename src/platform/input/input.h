#pragma once
// The input of one frame: the primary pointer (left mouse button or a touch, which SDL delivers as
// the mouse), the keyboard and the first game controller. Positions are window pixels with the
// origin at the bottom-left and y growing upward, as the game's aiming expects.
//
// Controller buttons are named by their place on the pad, as SDL's game-controller API names them
// (A is the bottom face button on every family); what is printed on them is glyphs.h's business.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/bindings.h"

namespace rf {

/// Parses a key name as scripts write it ("Escape", "Enter", "Space", "Left", ..., "C", "F11").
Key keyFromName(std::string_view name);
const char* keyName(Key key);
/// Parses a controller button name as scripts write it ("A", "B", "Start", "LeftShoulder", "DpadUp").
PadButton padButtonFromName(std::string_view name);
const char* padButtonName(PadButton button);

/// True for a key code that names a key (every Key but Other): what a recorded game may hold.
[[nodiscard]] bool isNamedKey(int code);

/// The layout family of the controller in hand, for the glyphs on its buttons.
enum class PadFamily { Generic, Xbox, PlayStation, Nintendo };
inline constexpr int kPadFamilies = 4;

/// One change made to the input, as the window, the controller reader or the script driver made
/// it. A frame's changes, applied in order to an Input that held the same state, leave it in the
/// same state: that is what a replay records and plays back.
struct InputEvent {
    enum class Kind : std::uint8_t {
        BeginFrame,
        PointerDown,
        PointerMove,
        PointerUp,
        KeyDown,
        KeyUp,
        ScreenSize,
        PadDown,
        PadUp,
        Stick,     // `at`: the raw stick
        Triggers,  // `at`: the raw left and right triggers
        PadConnected,
        PadGone,
    };
    Kind kind = Kind::BeginFrame;
    Vec2 at{};  // the pointer position, the screen size, the stick or the triggers
    Key key = Key::Other;
    PadButton button = PadButton::None;
    PadFamily family = PadFamily::Generic;
    bool operator==(const InputEvent&) const = default;
};
inline constexpr int kInputEventKinds = 13;
/// What the player used last: the keyboard (or the mouse) or the controller.
enum class InputDevice { Keyboard, Pad };

/// A direction of focus movement: arrows, the d-pad or a flick of the left stick.
enum class NavDirection { Up, Down, Left, Right };

class Input {
  public:
    /// A stick or trigger within this of rest counts as at rest.
    static constexpr float kDeadZone = 0.25f;
    /// A stick pushed past this counts as a direction for focus movement.
    static constexpr float kFlick = 0.6f;

    [[nodiscard]] bool pointerPressed() const { return pressed_; }
    [[nodiscard]] bool pointerHeld() const { return held_; }
    [[nodiscard]] bool pointerReleased() const { return released_; }
    /// Pointer position in window pixels, origin bottom-left, y up.
    [[nodiscard]] Vec2 pointerPosition() const { return position_; }
    /// The secondary button (the right mouse button): the game ignores it, the level editor erases
    /// with it. Shares the pointer's position.
    [[nodiscard]] bool secondaryPressed() const { return secondaryPressed_; }
    [[nodiscard]] bool secondaryHeld() const { return secondaryHeld_; }
    /// Went down this frame.
    [[nodiscard]] bool keyPressed(Key k) const;
    /// Is down now (from its press until its release, the press frame included).
    [[nodiscard]] bool keyHeld(Key k) const;
    /// Window size in pixels (the screen the pointer lives on).
    [[nodiscard]] Vec2 screenSize() const { return screen_; }

    // --- the controller
    [[nodiscard]] bool padPressed(PadButton b) const;
    [[nodiscard]] bool padHeld(PadButton b) const;
    /// The left stick, each axis -1..1 with y up, zero inside the dead zone.
    [[nodiscard]] Vec2 stick() const { return stick_; }
    /// The triggers, 0 (rest) .. 1 (pulled), zero inside the dead zone.
    [[nodiscard]] float leftTrigger() const { return triggers_[0]; }
    [[nodiscard]] float rightTrigger() const { return triggers_[1]; }
    [[nodiscard]] bool padConnected() const { return padConnected_; }
    [[nodiscard]] PadFamily padFamily() const { return padFamily_; }
    [[nodiscard]] InputDevice lastDevice() const { return lastDevice_; }

    // --- what the keys and buttons mean, the same for every screen
    /// A key or a controller button went down this frame, or the stick moved: without one, every
    /// question below is false, so a handler of presses can return at once (most frames).
    [[nodiscard]] bool anyPressed() const;
    /// Enter, Space or the controller's A went down this frame: press the focused thing.
    [[nodiscard]] bool confirmPressed() const;
    /// Escape or the controller's B went down this frame: back out.
    [[nodiscard]] bool backPressed() const;
    /// An arrow key, the d-pad or a flick of the stick went that way this frame.
    [[nodiscard]] bool navPressed(NavDirection d) const;
    [[nodiscard]] bool anyNavPressed() const;
    /// The key or button bound to `action` went down this frame / is down.
    [[nodiscard]] bool actionPressed(Action action) const;
    [[nodiscard]] bool actionHeld(Action action) const;
    /// The first key and the first controller button that went down this frame (Key::Other and
    /// PadButton::None if none), for a screen that waits for one (remapping).
    [[nodiscard]] Key firstKeyPressed() const { return keys_.empty() ? Key::Other : keys_.front(); }
    [[nodiscard]] PadButton firstPadPressed() const;

    [[nodiscard]] const Bindings& bindings() const { return bindings_; }
    void setBindings(const Bindings& b) { bindings_ = b; }
    /// How fast keys, the d-pad and the stick turn the aim: 1 as made, 0.25 .. 3.
    [[nodiscard]] float aimSensitivity() const { return aimSensitivity_; }
    void setAimSensitivity(float s) { aimSensitivity_ = s; }

    // --- fed by the window, the controller reader or the script driver, once per frame
    /// Starts a new frame: clears the per-frame edges.
    void beginFrame();
    void pointerDown(Vec2 pos);
    void pointerMove(Vec2 pos);
    void pointerUp(Vec2 pos);
    void secondaryDown(Vec2 pos);
    void secondaryUp(Vec2 pos);
    void keyDown(Key k);
    void keyUp(Key k);
    void setScreenSize(Vec2 s);
    void padDown(PadButton b);
    void padUp(PadButton b);
    /// Raw stick position, each axis -1..1, y up; the dead zone is applied here.
    void setStick(Vec2 raw);
    void setTriggers(float left, float right);
    /// A controller was connected (of that family) or the last one went away (every button let go).
    void setPad(bool connected, PadFamily family);
    /// Makes the change `e` stands for, as the call it names would.
    void apply(const InputEvent& e);

    /// Every change from now on is also kept, in order, until takeJournal(); off again with false.
    void setJournaling(bool on);
    [[nodiscard]] bool journaling() const { return journaling_; }
    /// The changes kept since the last call (a screen size only when it changed).
    [[nodiscard]] std::vector<InputEvent> takeJournal();

    /// The whole state at one moment (bindings and sensitivity aside, which are settings), so a
    /// recorded game can start from where its first frame found it.
    struct State {
        bool pressed = false;
        bool held = false;
        bool released = false;
        Vec2 position{};
        Vec2 screen{};
        std::vector<Key> keys;
        std::vector<Key> heldKeys;
        std::vector<PadButton> padPressed;
        std::vector<PadButton> padHeld;
        Vec2 stick{};
        Vec2 stickBefore{};
        Vec2 triggers{};
        bool padConnected = false;
        PadFamily padFamily = PadFamily::Generic;
        InputDevice lastDevice = InputDevice::Keyboard;
    };
    [[nodiscard]] State state() const;
    void restore(const State& state);

  private:
    void note(const InputEvent& e) {
        if (journaling_) journal_.push_back(e);
    }
    static constexpr std::size_t kPadButtons = static_cast<std::size_t>(PadButton::None);
    void padUsed() { lastDevice_ = InputDevice::Pad; }

    bool pressed_ = false;
    bool held_ = false;
    bool released_ = false;
    bool secondaryPressed_ = false;
    bool secondaryHeld_ = false;
    Vec2 position_{};
    Vec2 screen_{540.0f, 960.0f};
    std::vector<Key> keys_;  // pressed this frame
    std::vector<Key> held_keys_;
    std::array<bool, kPadButtons> padPressed_{};
    bool anyPadPressed_ = false;  // one of padPressed_ is set
    std::array<bool, kPadButtons> padHeld_{};
    Vec2 stick_{};
    Vec2 stickBefore_{};  // at the start of this frame, for flicks
    std::array<float, 2> triggers_{};
    bool padConnected_ = false;
    PadFamily padFamily_ = PadFamily::Generic;
    InputDevice lastDevice_ = InputDevice::Keyboard;
    Bindings bindings_ = Bindings::defaults();
    float aimSensitivity_ = 1.0f;
    bool journaling_ = false;
    std::vector<InputEvent> journal_;
};

}  // namespace rf

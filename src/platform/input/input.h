#pragma once
// The input of one frame: the primary pointer (left mouse button or a touch, which SDL delivers as
// the mouse) and a few keys. Positions are window pixels with the origin at the bottom-left and y
// growing upward, as the game's aiming expects.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace rf {

enum class Key { Escape, Enter, Space, Left, Right, Up, Down, C, Other };

/// Parses a key name as scripts write it ("Escape", "Enter", "Space", "Left", ..., "C").
Key keyFromName(std::string_view name);
const char* keyName(Key key);
/// Keys a recorded game may name: every key but Other.
inline constexpr int kNamedKeyCount = static_cast<int>(Key::Other);

/// One change made to the input, as the window or the script driver made it. A frame's changes,
/// applied in order to an Input that held the same state, leave it in the same state: that is what
/// a replay records and plays back.
struct InputEvent {
    enum class Kind : std::uint8_t { BeginFrame, PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, ScreenSize };
    Kind kind = Kind::BeginFrame;
    Vec2 at{};  // the pointer position, or the screen size
    Key key = Key::Other;
    bool operator==(const InputEvent&) const = default;
};
inline constexpr int kInputEventKinds = 7;

class Input {
  public:
    [[nodiscard]] bool pointerPressed() const { return pressed_; }
    [[nodiscard]] bool pointerHeld() const { return held_; }
    [[nodiscard]] bool pointerReleased() const { return released_; }
    /// Pointer position in window pixels, origin bottom-left, y up.
    [[nodiscard]] Vec2 pointerPosition() const { return position_; }
    /// Went down this frame.
    [[nodiscard]] bool keyPressed(Key k) const;
    /// Is down now (from its press until its release, the press frame included).
    [[nodiscard]] bool keyHeld(Key k) const;
    /// Window size in pixels (the screen the pointer lives on).
    [[nodiscard]] Vec2 screenSize() const { return screen_; }

    // --- fed by the window or the script driver, once per frame
    /// Starts a new frame: clears the per-frame edges.
    void beginFrame();
    void pointerDown(Vec2 pos);
    void pointerMove(Vec2 pos);
    void pointerUp(Vec2 pos);
    void keyDown(Key k);
    void keyUp(Key k);
    void setScreenSize(Vec2 s);
    /// Makes the change `e` stands for, as the call it names would.
    void apply(const InputEvent& e);

    /// Every change from now on is also kept, in order, until takeJournal(); off again with false.
    void setJournaling(bool on);
    [[nodiscard]] bool journaling() const { return journaling_; }
    /// The changes kept since the last call (a screen size only when it changed).
    [[nodiscard]] std::vector<InputEvent> takeJournal();

    /// The whole state at one moment, so a recorded game can start from where its first frame found it.
    struct State {
        bool pressed = false;
        bool held = false;
        bool released = false;
        Vec2 position{};
        Vec2 screen{};
        std::vector<Key> keys;
        std::vector<Key> heldKeys;
    };
    [[nodiscard]] State state() const;
    void restore(const State& state);

  private:
    void note(InputEvent::Kind kind, Vec2 at = {}, Key key = Key::Other) {
        if (journaling_) journal_.push_back({kind, at, key});
    }

    bool pressed_ = false;
    bool held_ = false;
    bool released_ = false;
    Vec2 position_{};
    Vec2 screen_{540.0f, 960.0f};
    std::vector<Key> keys_;  // pressed this frame
    std::vector<Key> held_keys_;
    bool journaling_ = false;
    std::vector<InputEvent> journal_;
};

}  // namespace rf

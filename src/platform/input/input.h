#pragma once
// The input of one frame: the primary pointer (left mouse button or a touch, which SDL delivers as
// the mouse) and a few keys. Positions are window pixels with the origin at the bottom-left and y
// growing upward, as the game's aiming expects.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace rf {

enum class Key { Escape, Enter, Space, Left, Right, Up, Down, C, Other };

/// Parses a key name as scripts write it ("Escape", "Enter", "Space", "Left", ..., "C").
Key keyFromName(std::string_view name);
const char* keyName(Key key);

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
    void setScreenSize(Vec2 s) { screen_ = s; }

  private:
    bool pressed_ = false;
    bool held_ = false;
    bool released_ = false;
    Vec2 position_{};
    Vec2 screen_{540.0f, 960.0f};
    std::vector<Key> keys_;  // pressed this frame
    std::vector<Key> held_keys_;
};

}  // namespace rf

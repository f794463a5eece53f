#pragma once
// The controller reader: SDL's game-controller API, any controller SDL has a mapping for (the
// mapping database SDL ships, plus whatever SDL_GAMECONTROLLERCONFIG adds). The first controller
// connected drives the game; when it goes away the next one connected takes over. Plugging and
// unplugging are noticed at every poll, with or without a window.
//
// It reads the controller's state rather than its events, so a headless run and a windowed one see
// it the same way, and SDL's event queue never fills with stick motion nobody reads.
#include <memory>
#include <string>

namespace rf {

class Input;

class Gamepads {
  public:
    /// Starts SDL's controller support; available() is false (with a log line) when it cannot.
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    [[nodiscard]] bool available() const;
    /** looks for plugged and unplugged controllers and hands the driving one's buttons, stick and triggers to `input`
     */
    void poll(Input& input);
    /// The driving controller's name, empty with none.
    [[nodiscard]] std::string name() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace rf

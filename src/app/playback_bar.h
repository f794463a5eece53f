#pragma once
// PlaybackBar: the strip along the bottom of a replay being watched: pause, the speeds 1x, 2x, 4x
// and 8x, restart and close, and how far the game has played. It lives outside the engine: the
// window's pointer and keys come here, never to the played game, which only gets its recorded
// input. Keys: Space pauses, Left and Right pick a slower or faster speed, Enter restarts, Escape
// closes. Buttons for scripts: PlaybackPause, Playback1x, Playback2x, Playback4x, Playback8x,
// PlaybackRestart, PlaybackClose.
#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/core/math.h"

namespace rf {
class Input;
class Painter;
}  // namespace rf

namespace rowfall {

class PlaybackBar {
  public:
    enum class Action { None, Restart, Close };
    static constexpr std::array<int, 4> kSpeeds = {1, 2, 4, 8};
    static constexpr float kHeight = 64.0f;

    /// This frame's pointer and keys (engine pixels, origin bottom-left) on a screen of `screen` pixels.
    Action handle(const rf::Input& input, rf::Vec2 screen);
    /// Recorded frames to run before the next picture: 0 while paused or at the end.
    [[nodiscard]] int framesPerShow() const { return paused_ || ended_ ? 0 : kSpeeds[speed_]; }
    void setProgress(std::size_t played, std::size_t total);
    void draw(rf::Painter& painter, rf::Vec2 screen) const;
    /// The centre of a button (window pixels, origin top-left), for scripts.
    [[nodiscard]] std::optional<rf::Vec2> clickPoint(const std::string& name, rf::Vec2 screen) const;
    [[nodiscard]] nlohmann::json report() const;
    void restart();

  private:
    struct Button {
        const char* name;
        rf::Vec2 centre;  // origin top-left
        rf::Vec2 size;
    };
    [[nodiscard]] std::array<Button, 7> layout(rf::Vec2 screen) const;

    bool paused_ = false;
    bool ended_ = false;
    int speed_ = 0;
    std::size_t played_ = 0;
    std::size_t total_ = 0;
};

}  // namespace rowfall

#pragma once
// SponsorClip: the full-screen video of the simulated network, drawn by the game itself. A short
// animated clip of one of our own made-up sponsors plays over everything on real time, with a
// progress bar and the seconds left; when it has played to its end the reward is earned and the
// close button says so. Closing earlier (the close button, or Escape) earns nothing.
//
// While it shows, it is the top window whatever opens under it, so nothing below gets the pointer
// or the keys, and game time is held (the app is covered, as on a phone).
//
// Buttons for scripts: VideoClose. Dump: "playing", "elapsed", "seconds", "watched".
#include <string>

#include "platform/ads/video_presenter.h"
#include "platform/scene/object.h"

namespace rf {
class ModalWindow;
class UiImage;
class UiLabel;
class UiRect;
}  // namespace rf

namespace rf::ads {

class SponsorClip : public Component, public VideoPresenter {
  public:
    /// The clip's scene object: kept across scenes, on a canvas above every other.
    static SponsorClip& create(Engine& engine);
    static constexpr int kCanvasOrder = 10000;

    bool present(ClipRequest clip) override;
    /// Closes the clip now; before its end that earns nothing.
    void closeClip();

    [[nodiscard]] bool playing() const { return playing_; }
    [[nodiscard]] bool watched() const { return watched_; }
    [[nodiscard]] float elapsed() const { return elapsed_; }

    /** every frame while playing: advances on real time, animates, reports the end; Escape closes */
    void onFrame() override;
    /** the clip's object is gone: game time is no longer held */
    void onDestroy() override;
    void report(StateReport& r) const override;

  private:
    void build();
    void animate();

    ClipRequest clip_;
    bool playing_ = false;
    bool watched_ = false;
    float elapsed_ = 0.0f;
    Ref<ModalWindow> window_;
    Ref<UiLabel> sponsor_;
    Ref<UiLabel> timeLeft_;
    Ref<UiImage> progress_;
    Ref<UiImage> closeIcon_;
    Ref<UiImage> closeBack_;
    Ref<UiRect> balls_[3];
    Ref<UiRect> wordmark_;
};

}  // namespace rf::ads

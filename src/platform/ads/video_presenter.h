#pragma once
// VideoPresenter: where a network shows its full-screen video. The simulated network has no video
// files; the game draws a sponsor clip of its own instead (SponsorClip). Main thread only.
#include <functional>
#include <string>

namespace rf::ads {

struct ClipRequest {
    std::string sponsor;   // whose clip it is, shown in the clip
    float seconds = 5.0f;  // real seconds the clip plays before it counts as watched
    /// The clip has played to its end (the reward is earned). Main thread.
    std::function<void()> finished;
    /// The player closed the clip, after its end or before. Main thread.
    std::function<void()> closed;
};

class VideoPresenter {
  public:
    virtual ~VideoPresenter() = default;
    /// Shows the clip over everything; false if it cannot be shown now (another one plays).
    virtual bool present(ClipRequest clip) = 0;

  protected:
    VideoPresenter() = default;
    VideoPresenter(const VideoPresenter&) = default;
    VideoPresenter& operator=(const VideoPresenter&) = default;
};

}  // namespace rf::ads

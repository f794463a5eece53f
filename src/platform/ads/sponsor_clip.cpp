/*
 * Builds a full-screen sponsor clip out of UI objects and plays one ClipRequest at a time.
 * create() builds the widgets once; present() resets them for a new clip, opens the window and
 * holds game time; onFrame() then advances elapsed_ until the clip ends or is closed. The
 * request's finished callback runs when the end is reached, and closed runs from closeClip(),
 * after the window is told to close and game time is released. playing_ guards the whole cycle,
 * and animate() derives the picture from elapsed_ and watched_.
 */
#include "platform/ads/sponsor_clip.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"

namespace rf::ads {

namespace {
// The sponsor's own look: a stand-in for a video another studio made, so it keeps its colours
// whatever the game's palette is.
namespace pal {
constexpr Color kPanel = Color::hex(0x232946);
constexpr Color kTrack = Color::hex(0x1A1F38);
constexpr Color kText = Color::hex(0xF4F5FF);
constexpr Color kTextMuted = Color::hex(0xA7AED6);
constexpr Color kInk = Color::hex(0x161A2B);
constexpr Color kGreen = Color::hex(0x6EE7A0);
constexpr Color kBlue = Color::hex(0x4FD1FF);
constexpr Color kViolet = Color::hex(0x7C8CFF);
constexpr Color kPink = Color::hex(0xFF5E7E);
constexpr Color kYellow = Color::hex(0xFFE066);
}  // namespace pal

constexpr Color kScreen = Color::hex(0x0B0D1A);
constexpr Color kBallColours[3] = {pal::kPink, pal::kYellow, pal::kBlue};

SceneObject& make(SceneObject& parent, const char* name, const UiRect& r) { return createUiObject(parent, name, r); }
}  // namespace

SponsorClip& SponsorClip::create(Engine& engine) {
    SceneObject& holder = engine.create("Sponsor Clip");
    // The clip and its pending callbacks have to survive a scene change in the middle of a video.
    holder.keepAcrossScenes();
    holder.add<UiCanvas>().sortingOrder = kCanvasOrder;
    SponsorClip& clip = holder.add<SponsorClip>();
    clip.build();
    return clip;
}

void SponsorClip::build() {
    SceneObject& root = make(object(), "Sponsor Video", UiRect::stretch());
    SceneObject& screen = make(root, "VideoScreen", UiRect::stretch());
    screen.add<UiImage>(kScreen);  // takes every press: nothing below is reachable

    SceneObject& badge = make(screen, "VideoBadge", UiRect::anchored({0, 1}, {170, -110}, {240, 80}));
    badge.add<UiImage>(pal::kYellow, 40.0f);
    make(badge, "Text", UiRect::stretch()).add<UiLabel>("SPONSOR", 36.0f, pal::kInk, true);

    // The clip: three balls juggled over a sponsor's name that swells in.
    for (int i = 0; i < 3; ++i) {
        // The centre is only a starting value: animate() sets each ball's position from the first
        // present() on.
        SceneObject& ball = make(screen, "VideoBall", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {110, 110}));
        ball.add<UiImage>(SpriteId(SpriteShape::Circle), kBallColours[i]).shadow = UiShadow{};
        balls_[i] = ball.get<UiRect>();
    }
    SceneObject& mark = make(screen, "VideoWordmark", UiRect::anchored({0.5f, 0.5f}, {0, -60}, {960, 170}));
    wordmark_ = mark.get<UiRect>();
    sponsor_ = &mark.add<UiLabel>("", 110.0f, pal::kText, true);
    sponsor_->shadow = UiShadow{{0, -8}, pal::kViolet.withAlpha(0.7f), 0};
    make(screen, "VideoTagline", UiRect::anchored({0.5f, 0.5f}, {0, -190}, {900, 70}))
        .add<UiLabel>("Made for players who never miss a bounce.", 44.0f, pal::kTextMuted);
    SceneObject& star = make(screen, "VideoStar", UiRect::anchored({0.5f, 0.5f}, {0, 420}, {200, 200}));
    star.add<UiImage>(SpriteId(SpriteShape::Star), pal::kYellow);
    // present() holds game time, so the star spins on unscaled time; on game time it would stand
    // still during the clip.
    star.add<UiAnimation>(UiAnimationKind::Spin, 0.0f, 2.4f).unscaledTime = true;

    // Progress along the bottom, with the seconds left above it.
    SceneObject& track = make(screen, "VideoProgressTrack", UiRect::horizontalBand(0.0f, 180.0f, 28.0f, 80.0f, 80.0f));
    track.add<UiImage>(pal::kTrack, 14.0f);
    progress_ = &make(track, "VideoProgress", UiRect::stretch()).add<UiImage>(pal::kYellow, 14.0f);
    // Empty at first; animate() raises it to 1 as the clip plays.
    progress_->fillAmount = 0.0f;
    timeLeft_ = &make(screen, "VideoTimeLeft", UiRect::horizontalBand(0.0f, 260.0f, 70.0f, 80.0f, 80.0f))
                     .add<UiLabel>("", 46.0f, pal::kText, true);

    SceneObject& close = make(screen, "VideoClose", UiRect::anchored({1, 1}, {-110, -110}, {120, 120}));
    closeBack_ = &close.add<UiImage>(pal::kPanel, 60.0f);
    closeIcon_ = &make(close, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {56, 56}))
                      .add<UiImage>(SpriteId(SpriteShape::Close), pal::kTextMuted);
    // The handler holds a Ref and not a bare `this`, so a press arriving after the component has
    // gone finds null and does nothing.
    close.add<UiButton>().onClick = [ref = Ref<SponsorClip>(this)] {
        if (SponsorClip* c = ref.get()) c->closeClip();
    };

    ModalWindow& window = root.add<ModalWindow>();
    window.backdropColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
    window.openSeconds = 0.12f;
    window.closeSeconds = 0.12f;
    window.priority = 1000;
    // Its own keys only: Enter must not close a clip that has not been watched to its end.
    window.focusWalk = false;
    window_ = &window;
}

bool SponsorClip::present(ClipRequest clip) {
    // Refused before clip_ is touched, so the running clip keeps its callbacks. The false return
    // makes SimulatedVideoNetwork report that the video cannot be shown.
    if (playing_) {
        rf::log::warn("SponsorClip: a clip is playing already; '{}' refused", clip.sponsor);
        return false;
    }
    clip_ = std::move(clip);
    // Keeps the length above zero, since animate() divides by it: a request for 0 s plays for 0.1
    // s.
    clip_.seconds = std::max(clip_.seconds, 0.1f);
    playing_ = true;
    watched_ = false;
    elapsed_ = 0.0f;
    if (UiLabel* l = sponsor_.get()) l->text = clip_.sponsor;
    if (UiImage* i = closeBack_.get()) i->color = pal::kPanel;
    if (UiImage* i = closeIcon_.get()) i->color = pal::kTextMuted;
    // Draws the starting state before the window opens, so the last clip's full bar and closing
    // text are not seen; a 5 s clip starts at "Reward in 5 s".
    animate();
    if (ModalWindow* w = window_.get()) w->open();
    engine().time().setHeld(true);
    rf::log::info("SponsorClip: '{}' plays for {} s", clip_.sponsor, clip_.seconds);
    return true;
}

void SponsorClip::closeClip() {
    // The button, the keys and outside callers all end up here; once the clip is closed, further
    // calls do nothing, so closed runs once per clip.
    if (!playing_) return;
    playing_ = false;
    if (ModalWindow* w = window_.get()) w->close();
    engine().time().setHeld(false);
    rf::log::info("SponsorClip: closed after {:.2f} s of {} s{}", elapsed_, clip_.seconds,
                  watched_ ? "" : " (before its end: no reward)");
    // The callback is moved out before clip_ is cleared and runs last, when playing_ is already
    // false. It may therefore call present() at once without the new request being refused or
    // wiped.
    auto closed = std::move(clip_.closed);
    clip_ = {};
    if (closed) closed();
}

void SponsorClip::onFrame() {
    if (!playing_) return;
    engine().noteMotion(Motion::Lively);  // the clip plays at the display's rate
    // Capped at the clip's length, so the comparison below is met exactly at the end: 4.99 s plus
    // a 0.02 s frame gives 5, not 5.01.
    elapsed_ = std::min(elapsed_ + engine().time().unscaledDelta(), clip_.seconds);
    if (!watched_ && elapsed_ >= clip_.seconds) {
        // elapsed_ stays at the end until the player closes the clip, so this flag is what keeps
        // finished from running again each frame.
        watched_ = true;
        if (UiImage* i = closeBack_.get()) i->color = pal::kGreen;
        if (UiImage* i = closeIcon_.get()) i->color = pal::kInk;
        if (clip_.finished) clip_.finished();
    }
    animate();
    const Input& in = engine().input();
    // Read after the end check above: a back press in the very frame the clip ends still earns the
    // reward, and finished runs before closed. Confirm works only once the clip is watched.
    if (in.backPressed() || (watched_ && in.confirmPressed())) closeClip();
}

// Computes everything from elapsed_ with nothing carried over between frames, so the picture does
// not depend on the frame rate, and resetting elapsed_ restarts it.
void SponsorClip::animate() {
    const float t = elapsed_;
    for (int i = 0; i < 3; ++i) {
        UiRect* r = balls_[i].get();
        if (!r) continue;
        // A juggling pattern: each ball on its own arc, a third of a turn apart.
        const float phase = t * 2.2f + float(i) * 2.0944f;
        // x swings 300 either side of the centre and y stays between 150 and 370. At t = 0 ball 0
        // is at (0, 370) and ball 1, with phase 2.0944, at about (260, 260).
        r->anchoredPosition = {std::sin(phase) * 300.0f, 150.0f + std::fabs(std::cos(phase)) * 220.0f};
    }
    if (UiRect* w = wordmark_.get()) {
        // Grows from 0.6 to full size in the first half second: 0.6 + 0.5 * 0.8 = 1.
        const float s = std::min(1.0f, 0.6f + t * 0.8f);
        w->object().setLocalScale({s, s, 1.0f});
    }
    if (UiImage* p = progress_.get()) p->fillAmount = std::clamp(t / clip_.seconds, 0.0f, 1.0f);
    if (UiLabel* l = timeLeft_.get()) {
        // Rounded up, so 3.2 s left reads 4 and the count does not show 0 before the reward is
        // earned.
        const int left = int(std::ceil(std::max(clip_.seconds - t, 0.0f)));
        l->text =
            watched_ ? "Reward earned! Close the video to collect it." : "Reward in " + std::to_string(left) + " s";
    }
}

void SponsorClip::onDestroy() {
    // Releases only a hold that present() took and closeClip() has not yet released.
    if (playing_) engine().time().setHeld(false);
    playing_ = false;
}

// After a close, "seconds" is back at ClipRequest's default of 5, while "elapsed" and "watched"
// keep the last clip's values until the next present().
void SponsorClip::report(StateReport& r) const {
    r.object["playing"] = playing_;
    r.object["elapsed"] = elapsed_;
    r.object["seconds"] = clip_.seconds;
    r.object["watched"] = watched_;
}

}  // namespace rf::ads

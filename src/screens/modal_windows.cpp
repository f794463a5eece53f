// The modal windows, read top to bottom like scene files. It stays one file above the usual size on
// purpose: the windows are scene data built from the one kit of shared pieces in section 1, and a
// reader compares them side by side, as in a scene file. Sections:
//   1. the shared pieces: card with its title bar, pill and round buttons, badges, text
//   2. the windows, in the order of AG::Modals
//   3. the sets of windows each scene carries
#include "screens/modal_windows.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/palette.h"
#include "foundation/ag.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "screens/how_to_play.h"
#include "screens/launcher_base.h"
#include "screens/modal_holders.h"
#include "screens/modal_keys.h"
#include "screens/modal_listener.h"
#include "screens/my_controller.h"
#include "screens/my_progress_bar.h"
#include "screens/pause_modal_controller.h"
#include "screens/settings_window.h"
#include "screens/watch_rewarded_video.h"
#include "screens/wrapping_label.h"

namespace rowfall {

namespace {

namespace pal = ui_palette;
using rf::Color;
using rf::SceneObject;
using rf::SpriteShape;
using rf::UiRect;
using rf::Vec2;

// ---------------------------------------------------------------------------------------------
// 1. Shared pieces

constexpr float kCardRadius = 56.0f;
constexpr float kTitleBarHeight = 150.0f;
constexpr float kButtonHeight = 140.0f;
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kInkOnLight = pal::kInk;
const rf::UiShadow kCardShadow{{0.0f, -18.0f}, Color{0.0f, 0.0f, 0.0f, 0.45f}, 30.0f};
const rf::UiShadow kButtonShadow{{0.0f, -9.0f}, Color{0.02f, 0.03f, 0.08f, 0.38f}, 12.0f};
const rf::UiShadow kTextShadow{{0.0f, -4.0f}, Color{0.0f, 0.0f, 0.0f, 0.35f}, 0.0f};

SceneObject& make(SceneObject& parent, const std::string& name, const UiRect& r) {
    return rf::createUiObject(parent, name, r);
}

/// A rect centred `fromTop` below the top edge of its parent, `x` right of its middle.
UiRect fromTop(float fromTop, Vec2 size, float x = 0.0f) { return UiRect::anchored({0.5f, 1.0f}, {x, -fromTop}, size); }

/// A rect centred `fromBottom` above the bottom edge of its parent.
UiRect fromBottom(float fromBottom, Vec2 size, float x = 0.0f) {
    return UiRect::anchored({0.5f, 0.0f}, {x, fromBottom}, size);
}

rf::UiLabel& text(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& value, float size,
                  Color colour, bool bold = false) {
    return make(parent, name, r).add<rf::UiLabel>(value, size, colour, bold);
}

/// A message whose length the opener decides: wrapped to its rect.
rf::UiLabel& message(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& value,
                     float size = 44.0f, Color colour = pal::kTextMuted) {
    return make(parent, name, r).add<WrappingLabel>(value, size, colour, false);
}

/// Runs a component's handler when clicked, and nothing once the component is gone.
template <class T>
std::function<void()> call(T& target, void (T::*method)()) {
    return boundMethod(target, method);
}

struct Card {
    SceneObject& root;      // the window, stretched over the canvas
    SceneObject& card;      // the panel
    SceneObject& titleBar;  // the coloured band across the panel's top
    rf::UiLabel& title;
};

/// A window root named `name` with a rounded panel and a coloured title bar; `roomForCross` keeps
/// the title clear of a close cross at the bar's right.
Card card(SceneObject& canvas, const std::string& name, Vec2 size, Color accent, const std::string& heading,
          bool roomForCross = false, float y = 40.0f) {
    SceneObject& root = make(canvas, name, UiRect::stretch());
    SceneObject& panel = make(root, "Card", UiRect::anchored({0.5f, 0.5f}, {0.0f, y}, size));
    panel.add<rf::UiImage>(pal::kPanelRaised, kCardRadius).shadow = kCardShadow;
    SceneObject& bar = make(panel, "TitleBar", UiRect::horizontalBand(1.0f, -kTitleBarHeight / 2, kTitleBarHeight));
    bar.add<rf::UiImage>(accent, kCardRadius);
    // Squares the bar's lower corners where it meets the panel.
    make(bar, "Edge", UiRect::horizontalBand(0.0f, kCardRadius / 2, kCardRadius)).add<rf::UiImage>(accent);
    const float margin = roomForCross ? 130.0f : 50.0f;
    rf::UiLabel& title = text(bar, "Title", UiRect::stretch({margin, margin, 0, 0}), heading, 64.0f, kWhite, true);
    title.shadow = kTextShadow;
    return {root, panel, bar, title};
}

/// The window kit goes on last: it hides the children built before it.
rf::ModalWindow& finish(SceneObject& root) { return root.add<rf::ModalWindow>(); }

/// A pill button: an optional icon at the left and a centred label.
SceneObject& pill(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& label,
                  std::optional<SpriteShape> icon, Color fill, Color ink, std::function<void()> click,
                  float fontSize = 54.0f) {
    SceneObject& b = make(parent, name, r);
    b.add<rf::UiImage>(fill, 999.0f).shadow = kButtonShadow;
    b.add<rf::UiButton>(std::move(click));
    const float h = r.sizeDelta.y;
    const float iconSize = h * 0.44f;
    float left = 48.0f, right = 48.0f;
    if (icon) {
        make(b, "Icon", UiRect::anchored({0.0f, 0.5f}, {h * 0.5f, 0.0f}, {iconSize, iconSize}))
            .add<rf::UiImage>(rf::SpriteId(*icon), ink);
        left = h * 0.5f + iconSize * 0.5f + 10.0f;
        right = 36.0f;
    }
    text(b, "Label", UiRect::stretch({left, right, 0, 0}), label, fontSize, ink, true);
    return b;
}

/// A round button with an icon.
SceneObject& roundButton(SceneObject& parent, const std::string& name, const UiRect& r, SpriteShape icon, Color fill,
                         Color ink, std::function<void()> click) {
    SceneObject& b = make(parent, name, r);
    b.add<rf::UiImage>(fill, 999.0f);
    b.add<rf::UiButton>(std::move(click));
    const float s = r.sizeDelta.y * 0.5f;
    make(b, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {s, s})).add<rf::UiImage>(rf::SpriteId(icon), ink);
    return b;
}

/// The close cross at the right of a title bar.
SceneObject& closeCross(Card& c, const std::string& name, std::function<void()> click) {
    return roundButton(c.titleBar, name, UiRect::anchored({1.0f, 0.5f}, {-78.0f, 0.0f}, {92.0f, 92.0f}),
                       SpriteShape::Close, Color{0.0f, 0.0f, 0.0f, 0.2f}, kWhite, std::move(click));
}

/// A disc with an icon on it (the window's picture).
SceneObject& badge(SceneObject& parent, const std::string& name, const UiRect& r, Color fill, SpriteShape icon,
                   Color ink, float iconShare = 0.56f) {
    SceneObject& b = make(parent, name, r);
    b.add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), fill).shadow =
        rf::UiShadow{{0.0f, -8.0f}, Color{0.0f, 0.0f, 0.0f, 0.3f}, 0.0f};
    const float s = r.sizeDelta.y * iconShare;
    make(b, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {s, s})).add<rf::UiImage>(rf::SpriteId(icon), ink);
    return b;
}

/// A soft halo behind a badge.
void halo(SceneObject& parent, const UiRect& r, Color colour) {
    make(parent, "Halo", r).add<rf::UiImage>(rf::SpriteId(SpriteShape::Glow), colour.withAlpha(0.55f));
}

ModalKeys& keys(SceneObject& root, SceneObject* confirm, SceneObject* cancel) {
    auto& k = root.add<ModalKeys>();
    k.confirm = confirm;
    k.cancel = cancel;
    return k;
}

// A line of the help pages: an icon tile and a sentence beside it.
void helpRow(SceneObject& page, const std::string& name, float fromTopY, SpriteShape icon, Color tile,
             const std::string& heading, const std::string& line) {
    SceneObject& row = make(page, name, fromTop(fromTopY, {900.0f, 130.0f}));
    SceneObject& t = make(row, "Tile", UiRect::anchored({0.0f, 0.5f}, {65.0f, 0.0f}, {120.0f, 120.0f}));
    t.add<rf::UiImage>(tile, 34.0f);
    make(t, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {72.0f, 72.0f}))
        .add<rf::UiImage>(rf::SpriteId(icon), kInkOnLight);
    auto& h = text(row, "Heading", UiRect::stretch({160, 0, 0, 62}), heading, 44.0f, pal::kText, true);
    h.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
    auto& l = text(row, "Line", UiRect::stretch({160, 0, 66, 0}), line, 36.0f, pal::kTextMuted);
    l.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
}

/// A brick as drawn on the board, for the help pictures.
void brick(SceneObject& parent, Vec2 at, float size, Color colour, const std::string& count,
           SpriteShape shape = SpriteShape::RoundedSquare) {
    SceneObject& b = make(parent, "Brick", UiRect::anchored({0.5f, 0.5f}, at, {size, size}));
    b.add<rf::UiImage>(rf::SpriteId(shape), colour);
    if (!count.empty()) text(b, "Count", UiRect::stretch(), count, size * 0.46f, kWhite, true);
}

void dot(SceneObject& parent, Vec2 at, float size, Color colour) {
    make(parent, "Dot", UiRect::anchored({0.5f, 0.5f}, at, {size, size}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), colour);
}

/// The dotted aim from `from` towards `to`, as the game shows it.
void aimDots(SceneObject& parent, Vec2 from, Vec2 to, int count) {
    for (int i = 1; i <= count; ++i) {
        const float t = float(i) / float(count + 1);
        dot(parent, from + (to - from) * t, 20.0f - 8.0f * t, kWhite.withAlpha(0.9f - 0.5f * t));
    }
}

/// A help page: a picture area at the top, a heading and a few lines under it.
SceneObject& helpPage(SceneObject& pages, const std::string& name, const std::string& heading,
                      const std::string& body) {
    SceneObject& page = make(pages, name, UiRect::anchored({0.5f, 0.5f}, {0, 0}, {1040.0f, 1000.0f}));
    page.add<rf::UiLayoutElement>(1040.0f, -1.0f);
    SceneObject& picture = make(page, "Picture", fromTop(310.0f, {900.0f, 580.0f}));
    picture.add<rf::UiImage>(pal::kTrack, 44.0f);
    text(page, "Heading", fromTop(680.0f, {900.0f, 90.0f}), heading, 64.0f, pal::kYellow, true).shadow = kTextShadow;
    auto& b = text(page, "Body", fromTop(920.0f, {940.0f, 360.0f}), body, 44.0f, pal::kText);
    b.alignment = {rf::HAlign::Centre, rf::VAlign::Top};
    return page;
}

SceneObject& pictureOf(SceneObject& page) { return *page.findChild("Picture"); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// 2. The windows

SceneObject& buildModalCanvas(rf::Engine& engine, int sortingOrder) {
    SceneObject& canvas = engine.create("Modals");
    canvas.add<rf::UiCanvas>().sortingOrder = sortingOrder;
    return canvas;
}

SceneObject& buildAdLoadModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::AdLoad(), {760.0f, 760.0f}, pal::kBlue, "Loading Video");
    c.title.color = kInkOnLight;
    c.title.shadow.reset();
    auto& listener = c.root.add<ModalListener>();
    // A turning arc over a faint ring; it spins on real time, over a paused game.
    SceneObject& spinner = make(c.card, "Spinner", fromTop(330.0f, {200.0f, 200.0f}));
    spinner.add<rf::UiImage>(rf::SpriteId(SpriteShape::Ring), pal::kTrack);
    SceneObject& arc = make(spinner, "Arc", UiRect::stretch());
    auto& arcImage = arc.add<rf::UiImage>(rf::SpriteId(SpriteShape::Ring), pal::kBlue);
    arcImage.fillMode = rf::UiFill::Radial;
    arcImage.fillAmount = 0.3f;
    auto& spin = arc.add<rf::UiAnimation>(rf::UiAnimationKind::Spin, 0.0f, 0.9f);
    spin.unscaledTime = true;
    make(spinner, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {84.0f, 84.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Video), pal::kTextMuted);
    message(c.card, "Message", fromTop(490.0f, {660.0f, 80.0f}), "Getting your video ready...");
    SceneObject& cancel =
        pill(c.card, "AdLoadCancel", fromBottom(110.0f, {460.0f, 124.0f}), "Cancel", SpriteShape::Close, pal::kPanel,
             pal::kText, call(listener, &ModalListener::CloseAdLoadModal), 48.0f);
    c.root.add<WatchRewardedVideo>().loadingAnimator = &spin;
    keys(c.root, &cancel, &cancel);
    finish(c.root);
    return c.root;
}

/// "WATCH REPLAY": the game just ended, played back.
SceneObject& watchReplayButton(SceneObject& card, ModalListener& listener, const UiRect& r) {
    return pill(card, "WatchReplay", r, "WATCH REPLAY", SpriteShape::Video, pal::kBlue, kInkOnLight,
                call(listener, &ModalListener::WatchReplayClicked), 46.0f);
}

SceneObject& buildChallengeSucceededModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::ChallengeSucceeded(), {860.0f, 990.0f}, pal::kGreen, "Challenge Succeeded");
    c.title.color = kInkOnLight;
    c.title.shadow.reset();
    auto& listener = c.root.add<ModalListener>();
    halo(c.card, fromTop(330.0f, {360.0f, 360.0f}), pal::kYellow);
    badge(c.card, "Badge", fromTop(330.0f, {200.0f, 200.0f}), pal::kYellow, SpriteShape::Crown, kInkOnLight);
    message(c.card, "Message", fromTop(540.0f, {760.0f, 120.0f}), "You beat today's challenge.\nWell played!", 46.0f,
            pal::kText);
    // The handler itself does nothing; the button also closes the window.
    SceneObject& ok = pill(c.card, "ChallengeSucceededOK", fromBottom(110.0f, {520.0f, kButtonHeight}), "Great!",
                           SpriteShape::Check, pal::kGreen, kInkOnLight, [l = rf::Ref<ModalListener>(listener)] {
                               if (!l) return;
                               l->ChallengeSuccessModalOKClicked();
                               l->CloseClicked();
                           });
    watchReplayButton(c.card, listener, fromBottom(260.0f, {520.0f, kButtonHeight}));
    keys(c.root, &ok, &ok);
    finish(c.root);
    return c.root;
}

SceneObject& buildChallengeFailedModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::ChallengeFailed(), {860.0f, 1010.0f}, pal::kPink, "Challenge Failed");
    auto& listener = c.root.add<ModalListener>();
    badge(c.card, "Badge", fromTop(330.0f, {200.0f, 200.0f}), pal::kPanel, SpriteShape::Calendar, pal::kPink);
    message(c.card, "Message", fromTop(540.0f, {740.0f, 140.0f}),
            "The bricks reached the bottom.\nGive this day another try!", 46.0f, pal::kText);
    auto& summary = c.root.add<RunSummaryHolder>();
    summary.LineText =
        &text(c.card, "ChallengeFailedScore", fromTop(648.0f, {600.0f, 56.0f}), "Score 0", 42.0f, pal::kYellow, true);
    SceneObject& quit = pill(c.card, "ChallengeFailedQuit", fromBottom(110.0f, {340.0f, kButtonHeight}, -195.0f),
                             "Quit", SpriteShape::ArrowLeft, pal::kPanel, pal::kText,
                             call(listener, &ModalListener::ChallengeFailedModalQuitClicked), 50.0f);
    SceneObject& restart = pill(c.card, "ChallengeFailedRestart", fromBottom(110.0f, {340.0f, kButtonHeight}, 195.0f),
                                "Retry", SpriteShape::Replay, pal::kGreen, kInkOnLight,
                                call(listener, &ModalListener::RestartDailyChallengeClicked), 50.0f);
    watchReplayButton(c.card, listener, fromBottom(260.0f, {730.0f, kButtonHeight}));
    keys(c.root, &restart, &quit);
    finish(c.root);
    return c.root;
}

/// One number of a run's summary: a caption over a big value, on a tile.
rf::UiLabel& statTile(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& caption) {
    SceneObject& tile = make(parent, name, r);
    tile.add<rf::UiImage>(pal::kPanel, 40.0f);
    // Named after the tile, so the dump tells the two numbers apart ("GameOverScoreValue").
    text(tile, name + "Caption", UiRect::horizontalBand(1.0f, -40.0f, 50.0f), caption, 34.0f, pal::kTextMuted, true);
    rf::UiLabel& value = text(tile, name + "Value", UiRect::stretch({10, 10, 62, 8}), "0", 84.0f, kWhite, true);
    value.shadow = kTextShadow;
    return value;
}

SceneObject& buildGameOverModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::GameOver(), {900.0f, 1230.0f}, pal::kPink, "Game Over");
    auto& listener = c.root.add<ModalListener>();
    // The run in two numbers; a new best score glows and wears a tag that pulses on real time (the
    // game's own time stands under this window).
    auto& summary = c.root.add<RunSummaryHolder>();
    SceneObject& stats = make(c.card, "GameOverSummary", fromTop(300.0f, {790.0f, 190.0f}));
    summary.Summary = &stats;
    summary.LevelText =
        &statTile(stats, "GameOverLevel", UiRect::anchored({0.5f, 0.5f}, {-205.0f, 0.0f}, {380.0f, 190.0f}), "LEVEL");
    SceneObject& scoreTile =
        make(stats, "GameOverScoreTile", UiRect::anchored({0.5f, 0.5f}, {205.0f, 0.0f}, {380.0f, 190.0f}));
    // Behind the tile a glow, over it the tag: two objects, so the tile sits between them.
    SceneObject& glow =
        make(scoreTile, "GameOverNewBestGlow", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {560.0f, 380.0f}));
    glow.add<rf::UiImage>(rf::SpriteId(SpriteShape::Glow), pal::kYellow.withAlpha(0.6f));
    glow.add<rf::UiAnimation>(rf::UiAnimationKind::Blink, 0.5f, 1.2f).unscaledTime = true;
    summary.ScoreText = &statTile(scoreTile, "GameOverScore", UiRect::stretch(), "SCORE");
    SceneObject& best = make(scoreTile, "GameOverNewBest", UiRect::stretch());
    SceneObject& tag = make(best, "NewBestTag", UiRect::anchored({1.0f, 1.0f}, {-100.0f, 15.0f}, {250.0f, 66.0f}));
    tag.add<rf::UiImage>(pal::kYellow, 999.0f).shadow = kButtonShadow;
    text(tag, "Label", UiRect::stretch({14, 14, 0, 0}), "NEW BEST!", 30.0f, kInkOnLight, true);
    tag.add<rf::UiAnimation>(rf::UiAnimationKind::Pulse, 0.12f, 0.7f).unscaledTime = true;
    summary.NewBest = &best;
    summary.NewBestGlow = &glow;
    best.setActive(false);
    glow.setActive(false);
    message(c.card, "Message", fromTop(455.0f, {760.0f, 80.0f}), "Keep your board and play on?", 46.0f, pal::kText);

    // Continue for stars: the price sits in a chip at the right of the button.
    SceneObject& cont =
        pill(c.card, "GameOverContinue", fromTop(600.0f, {780.0f, kButtonHeight}), "Continue", SpriteShape::Play,
             pal::kYellow, kInkOnLight, call(listener, &ModalListener::GameOverContinueClicked));
    UiRect& contLabel = *cont.findChild("Label")->get<UiRect>();  // room for the price chip
    contLabel.sizeDelta.x -= 150.0f;
    contLabel.anchoredPosition.x -= 75.0f;
    SceneObject& price = make(cont, "Price", UiRect::anchored({1.0f, 0.5f}, {-110.0f, 0.0f}, {170.0f, 92.0f}));
    price.add<rf::UiImage>(kInkOnLight.withAlpha(0.14f), 999.0f);
    make(price, "Star", UiRect::anchored({0.0f, 0.5f}, {40.0f, 0.0f}, {52.0f, 52.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), kInkOnLight);
    text(price, "Cost", UiRect::stretch({66, 12, 0, 0}), std::to_string(AG::COST::GAMEOVER_CONTINUE), 46.0f,
         kInkOnLight, true);

    pill(c.card, "GameOverFreeStars", fromTop(770.0f, {780.0f, kButtonHeight}), "Free Stars", SpriteShape::Video,
         pal::kViolet, kWhite, call(listener, &ModalListener::GameOverFreeStarsClicked));
    pill(c.card, "GameOverHome", fromTop(940.0f, {380.0f, kButtonHeight}, -200.0f), "Home", SpriteShape::Home,
         pal::kPanel, pal::kText, call(listener, &ModalListener::GameOverBackHomeClicked), 46.0f);
    pill(c.card, "GameOverTryAgain", fromTop(940.0f, {380.0f, kButtonHeight}, 200.0f), "Try Again", SpriteShape::Replay,
         pal::kGreen, kInkOnLight, call(listener, &ModalListener::GameOverTryAgainClicked), 44.0f);
    watchReplayButton(c.card, listener, fromTop(1110.0f, {780.0f, kButtonHeight}));
    // A key never throws the board away: Enter continues (or offers free stars when the stars are
    // short); leaving or starting over takes a click. Escape does nothing here.
    keys(c.root, &cont, nullptr);
    finish(c.root);
    return c.root;
}

SceneObject& buildHowToPlayModal(SceneObject& canvas) {
    // Nearly the whole screen wide: the pages are the screen's width less a margin (HowtoPlayFix).
    SceneObject& root = make(canvas, AG::Modals::HowToPlay(), UiRect::stretch());
    UiRect panelRect;
    panelRect.setAnchors({0.0f, 0.5f}, {1.0f, 0.5f});
    panelRect.sizeDelta = {-HowtoPlayFix::kMargin, 1560.0f};
    panelRect.anchoredPosition = {0.0f, 20.0f};
    SceneObject& panel = make(root, "Card", panelRect);
    panel.add<rf::UiImage>(pal::kPanelRaised, kCardRadius).shadow = kCardShadow;
    SceneObject& bar = make(panel, "TitleBar", UiRect::horizontalBand(1.0f, -kTitleBarHeight / 2, kTitleBarHeight));
    bar.add<rf::UiImage>(pal::kViolet, kCardRadius);
    make(bar, "Edge", UiRect::horizontalBand(0.0f, kCardRadius / 2, kCardRadius)).add<rf::UiImage>(pal::kViolet);
    text(bar, "Title", UiRect::stretch({120, 120, 0, 0}), "How to Play", 64.0f, kWhite, true).shadow = kTextShadow;

    SceneObject& pages = make(panel, "Pages", UiRect::stretch({0, 0, kTitleBarHeight + 20.0f, 300.0f}));
    pages.add<rf::UiLayoutElement>();  // the group's own element: HowtoPlayFix leaves the first one be
    auto& row = pages.add<rf::UiHorizontalLayout>();
    row.fillAcross = true;

    const Color blueBrick = Color::hex(0x4FD1FF), pinkBrick = Color::hex(0xFF5E7E), yellowBrick = pal::kYellow,
                violetBrick = pal::kViolet, greenBrick = pal::kGreen;
    std::vector<rf::Ref<SceneObject>> pageList;

    {  // 1. aim and fire
        SceneObject& p = helpPage(pages, "Page1", "Aim and Fire",
                                  "Drag anywhere on the board to aim:\nthe dotted line shows the path.\n"
                                  "Let go to fire. Every ball you have\nleaves in a row, one after another.");
        SceneObject& pic = pictureOf(p);
        for (int i = 0; i < 5; ++i)
            brick(pic, {-280.0f + 140.0f * float(i), 190.0f}, 110.0f,
                  std::vector<Color>{blueBrick, pinkBrick, yellowBrick, violetBrick, greenBrick}[std::size_t(i)],
                  std::to_string(std::vector<int>{3, 5, 2, 4, 1}[std::size_t(i)]));
        // Drag back from the ball, and the dotted path points the other way.
        const Vec2 ball{-40.0f, -200.0f};
        aimDots(pic, ball, {160.0f, 110.0f}, 7);
        dot(pic, ball, 44.0f, kWhite);
        const Vec2 finger{-250.0f, -110.0f};
        for (int i = 1; i <= 3; ++i)
            dot(pic, ball + (finger - ball) * (float(i) / 4.0f), 12.0f, pal::kYellow.withAlpha(0.6f));
        SceneObject& touch = make(pic, "Touch", UiRect::anchored({0.5f, 0.5f}, finger, {96.0f, 96.0f}));
        touch.add<rf::UiImage>(rf::SpriteId(SpriteShape::Ring), pal::kYellow);
        make(touch, "Press", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {40.0f, 40.0f}))
            .add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), pal::kYellow);
        text(pic, "Drag", UiRect::anchored({0.5f, 0.5f}, finger + Vec2{0.0f, -85.0f}, {200.0f, 50.0f}), "drag", 34.0f,
             pal::kYellow, true);
        text(pic, "Release", UiRect::anchored({0.5f, 0.5f}, {200.0f, -40.0f}, {240.0f, 50.0f}), "release!", 34.0f,
             pal::kTextMuted, true);
        pageList.emplace_back(p);
    }
    {  // 2. bricks count down
        SceneObject& p = helpPage(pages, "Page2", "Break the Bricks",
                                  "Each hit takes 1 off a brick's number\nand scores a point. At 0 it breaks.\n"
                                  "Then a new row comes down. Don't let\nthe bricks reach the bottom!");
        SceneObject& pic = pictureOf(p);
        // A brick counting down to its break...
        const char* counts[] = {"3", "2", "1"};
        for (int i = 0; i < 3; ++i) {
            const float x = -330.0f + 200.0f * float(i);
            brick(pic, {x, 170.0f}, 110.0f, pinkBrick, counts[i]);
            make(pic, "Arrow", UiRect::anchored({0.5f, 0.5f}, {x + 100.0f, 170.0f}, {56.0f, 56.0f}))
                .add<rf::UiImage>(rf::SpriteId(SpriteShape::ArrowRight), pal::kTextMuted);
        }
        make(pic, "Burst", UiRect::anchored({0.5f, 0.5f}, {300.0f, 170.0f}, {170.0f, 170.0f}))
            .add<rf::UiImage>(rf::SpriteId(SpriteShape::Glow), pinkBrick);
        // ...and the rows stepping down towards the bottom line.
        for (int i = 0; i < 6; ++i) {
            const Color c = std::vector<Color>{
                blueBrick, yellowBrick, violetBrick, greenBrick, blueBrick, yellowBrick}[std::size_t(i)];
            brick(pic, {-325.0f + 130.0f * float(i), -40.0f}, 96.0f, c.withAlpha(0.85f),
                  std::to_string(std::vector<int>{4, 7, 2, 5, 1, 6}[std::size_t(i)]));
        }
        for (int i = 0; i < 3; ++i)
            make(pic, "Down", UiRect::anchored({0.5f, 0.5f}, {-260.0f + 260.0f * float(i), -140.0f}, {56.0f, 56.0f}))
                .add<rf::UiImage>(rf::SpriteId(SpriteShape::ArrowDown), pal::kTextMuted.withAlpha(0.8f));
        SceneObject& line = make(pic, "Bottom", UiRect::horizontalBand(0.0f, 60.0f, 10.0f, 60.0f, 60.0f));
        line.add<rf::UiImage>(pal::kPink.withAlpha(0.85f), 5.0f);
        pageList.emplace_back(p);
    }
    {  // 3. pick-ups
        SceneObject& p = helpPage(pages, "Page3", "Pick-ups",
                                  "Send balls through them: extra balls,\nstars, lines that hit a whole row,\n"
                                  "column or both, a guard that bounces\na ball once off the bottom, and a\n"
                                  "mirror that splits a ball in two.");
        SceneObject& pic = pictureOf(p);
        struct Pick {
            SpriteShape icon;
            Color colour;
            const char* caption;
        };
        const Pick picks[] = {{SpriteShape::Ball, kWhite, "+1 Ball"},
                              {SpriteShape::Star, pal::kYellow, "+1 Star"},
                              {SpriteShape::LineHorizontal, pal::kOrange, "Row"},
                              {SpriteShape::LineVertical, pal::kOrange, "Column"},
                              {SpriteShape::Shield, pal::kBlue, "Guard"},
                              {SpriteShape::Mirror, pal::kViolet, "Mirror"}};
        for (int i = 0; i < 6; ++i) {
            const Vec2 at{-280.0f + 280.0f * float(i % 3), i < 3 ? 125.0f : -135.0f};
            SceneObject& cell = make(pic, picks[i].caption, UiRect::anchored({0.5f, 0.5f}, at, {220.0f, 200.0f}));
            make(cell, "Glow", fromTop(70.0f, {150.0f, 150.0f}))
                .add<rf::UiImage>(rf::SpriteId(SpriteShape::Glow), picks[i].colour.withAlpha(0.45f));
            make(cell, "Icon", fromTop(70.0f, {90.0f, 90.0f}))
                .add<rf::UiImage>(rf::SpriteId(picks[i].icon), picks[i].colour);
            text(cell, "Caption", fromBottom(30.0f, {220.0f, 50.0f}), picks[i].caption, 36.0f, pal::kText, true);
        }
        pageList.emplace_back(p);
    }
    {  // 4. boosters
        SceneObject& p = helpPage(pages, "Page4", "Boosters",
                                  "Stuck? Spend stars on a booster from\nthe bar under the board. Mid-volley,\n"
                                  "speed your balls up or call them back.");
        SceneObject& pic = pictureOf(p);
        helpRow(
            pic, "CleanLastRow", 95.0f, SpriteShape::LineHorizontal, pal::kOrange,
            std::string(AG::Message::CleanLastRow) + " - " + std::to_string(AG::COST::LAST_ROW_KILLER_COST) + " stars",
            "Clears the lowest row of bricks");
        helpRow(pic, "HalfBricks", 225.0f, SpriteShape::Lightning, pal::kYellow,
                std::string(AG::Message::HalfBricks) + " - " + std::to_string(AG::COST::HALF_REDUCER_COST) + " stars",
                "Halves the number of every brick");
        helpRow(pic, "SpeedUp", 355.0f, SpriteShape::FastForward, pal::kBlue, "Speed Up",
                "Balls in flight move faster");
        helpRow(pic, "CallBack", 485.0f, SpriteShape::ArrowDown, pal::kGreen, "Call Back",
                "All balls come home at once");
        pageList.emplace_back(p);
    }
    {  // 5. stars and checkpoints
        SceneObject& p = helpPage(pages, "Page5", "Stars and Checkpoints",
                                  "Stars come from pick-ups, videos and\ndaily wins. After a game over, 30 stars\n"
                                  "let you play on. Clear the whole board\nfor a checkpoint: your next game\n"
                                  "can start from there.");
        SceneObject& pic = pictureOf(p);
        halo(pic, UiRect::anchored({0.5f, 0.5f}, {-200.0f, 0.0f}, {320.0f, 320.0f}), pal::kYellow);
        make(pic, "Star", UiRect::anchored({0.5f, 0.5f}, {-200.0f, 0.0f}, {200.0f, 200.0f}))
            .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), pal::kYellow);
        SceneObject& flag = make(pic, "Checkpoint", UiRect::anchored({0.5f, 0.5f}, {200.0f, 0.0f}, {300.0f, 200.0f}));
        flag.add<rf::UiImage>(pal::kPanel, 40.0f);
        text(flag, "Caption", fromTop(55.0f, {280.0f, 60.0f}), "Checkpoint", 38.0f, pal::kTextMuted, true);
        text(flag, "Level", fromTop(130.0f, {280.0f, 90.0f}), "12", 76.0f, pal::kGreen, true);
        pageList.emplace_back(p);
    }
    {  // 6. daily challenge
        SceneObject& p = helpPage(pages, "Page6", "Daily Challenge",
                                  "A new level every day. Pick a day on\nthe calendar and clear all its rows\n"
                                  "to win 30 stars. Each day shows\nwhether you won it.");
        SceneObject& pic = pictureOf(p);
        make(pic, "Calendar", UiRect::anchored({0.5f, 0.5f}, {0.0f, 170.0f}, {120.0f, 120.0f}))
            .add<rf::UiImage>(rf::SpriteId(SpriteShape::Calendar), pal::kPink);
        SceneObject& grid = make(pic, "Days", UiRect::anchored({0.5f, 0.5f}, {0.0f, -20.0f}, {700.0f, 300.0f}));
        for (int i = 0; i < 14; ++i) {
            const Vec2 at{-300.0f + 100.0f * float(i % 7), i < 7 ? 10.0f : -100.0f};
            const Color fill = i == 9 ? pal::kYellow : (i < 9 ? (i % 3 == 1 ? pal::kPink : pal::kGreen) : pal::kPanel);
            SceneObject& day = make(grid, "Day", UiRect::anchored({0.5f, 0.5f}, at, {84.0f, 84.0f}));
            day.add<rf::UiImage>(fill.withAlpha(i < 9 ? 0.85f : 1.0f), 22.0f);
            text(day, "Number", UiRect::stretch(), std::to_string(i + 1), 36.0f, i <= 9 ? kInkOnLight : pal::kTextMuted,
                 true);
        }
        pageList.emplace_back(p);
    }

    auto& fix = root.add<HowtoPlayFix>();
    fix.images = &pages;

    // The footer: back, dots, next / done.
    SceneObject& footer = make(panel, "Footer", UiRect::horizontalBand(0.0f, 135.0f, 170.0f, 60.0f, 60.0f));
    SceneObject& dots = make(panel, "Dots", fromBottom(265.0f, {360.0f, 40.0f}));
    auto& dotRow = dots.add<rf::UiHorizontalLayout>();
    dotRow.spacing = 24.0f;
    std::vector<rf::Ref<SceneObject>> dotList;
    for (std::size_t i = 0; i < pageList.size(); ++i) {
        SceneObject& d = make(dots, "Dot" + std::to_string(i + 1), UiRect::anchored({0.5f, 0.5f}, {0, 0}, {26, 26}));
        d.add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), pal::kTrack);
        dotList.emplace_back(d);
    }
    auto& pager = root.addWith<HowToPlayPager>([&](HowToPlayPager& p) {
        p.pages = pageList;
        p.dots = dotList;
    });
    const rf::Ref<HowToPlayPager> pagerRef(pager);
    SceneObject& back =
        roundButton(footer, "HowToPlayBack", UiRect::anchored({0.0f, 0.5f}, {60.0f, 0.0f}, {120.0f, 120.0f}),
                    SpriteShape::ArrowLeft, pal::kPanel, pal::kText, [pagerRef] {
                        if (pagerRef) pagerRef->Back();
                    });
    SceneObject& next = pill(
        footer, "HowToPlayNext", UiRect::anchored({1.0f, 0.5f}, {-160.0f, 0.0f}, {320.0f, 124.0f}), "Next",
        SpriteShape::ArrowRight, pal::kGreen, kInkOnLight,
        [pagerRef] {
            if (pagerRef) pagerRef->Next();
        },
        48.0f);
    const auto closeWindow = [r = rf::Ref<SceneObject>(root)] {
        if (r)
            if (auto* w = r->get<rf::ModalWindow>()) w->close();
    };
    SceneObject& done = pill(footer, "HowToPlayDone", UiRect::anchored({1.0f, 0.5f}, {-160.0f, 0.0f}, {320.0f, 124.0f}),
                             "Got it!", SpriteShape::Check, pal::kYellow, kInkOnLight, closeWindow, 48.0f);
    SceneObject& cross =
        roundButton(bar, "HowToPlayClose", UiRect::anchored({1.0f, 0.5f}, {-78.0f, 0.0f}, {92.0f, 92.0f}),
                    SpriteShape::Close, Color{0.0f, 0.0f, 0.0f, 0.2f}, kWhite, closeWindow);
    pager.backButton = &back;
    pager.nextButton = &next;
    pager.doneButton = &done;
    pager.ShowPage(0);

    auto& k = keys(root, &done, &cross);
    k.previous = &back;
    k.next = &next;
    auto& window = finish(root);
    window.closeOnBackdrop = true;
    // The next reader starts from the first page.
    window.onClosed = [pagerRef] {
        if (pagerRef) pagerRef->ShowPage(0);
    };
    return root;
}

SceneObject& buildGetGiftModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::GetGift(), {800.0f, 960.0f}, pal::kViolet, "Your Gift");
    auto& holder = c.root.add<GetGiftModalHolder>();
    halo(c.card, fromTop(320.0f, {380.0f, 380.0f}), pal::kYellow);
    badge(c.card, "Badge", fromTop(320.0f, {210.0f, 210.0f}), pal::kYellow, SpriteShape::Gift, kInkOnLight);
    SceneObject& amount = make(c.card, "Amount", fromTop(500.0f, {300.0f, 110.0f}));
    make(amount, "Star", UiRect::anchored({0.0f, 0.5f}, {42.0f, 0.0f}, {84.0f, 84.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), pal::kYellow);
    auto& stars = text(amount, "StarText", UiRect::stretch({100, -60, 0, 0}), "+10", 92.0f, pal::kYellow, true);
    stars.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
    stars.shadow = kTextShadow;
    auto& msg = message(c.card, "MessageText", fromTop(640.0f, {700.0f, 170.0f}), "Congratulations!\nCollect Gifts!",
                        44.0f, pal::kText);
    SceneObject& collect =
        pill(c.card, "GiftCollect", fromBottom(110.0f, {520.0f, kButtonHeight}), "Collect", SpriteShape::Check,
             pal::kGreen, kInkOnLight, call(holder, &GetGiftModalHolder::CloseWindow));
    holder.StarText = &stars;
    holder.MessageText = &msg;
    // A daily win shows the run's score; a gift for a video ends no run and hides it.
    auto& summary = c.root.add<RunSummaryHolder>();
    summary.LineText = &text(c.card, "GiftScore", fromTop(752.0f, {600.0f, 50.0f}), "", 40.0f, pal::kYellow, true);
    summary.LineText->object().setActive(false);
    keys(c.root, &collect, &collect);
    finish(c.root);
    return c.root;
}

SceneObject& buildBuyConfirmModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::BuyConfirm(), {800.0f, 900.0f}, pal::kViolet, "Booster");
    auto& listener = c.root.add<ModalListener>();
    auto& holder = c.root.add<BuyConfirmHolder>();
    // The picture is tinted by its opener (opaque black for boosters): a light disc carries it.
    halo(c.card, fromTop(320.0f, {360.0f, 360.0f}), pal::kYellow);
    SceneObject& disc = make(c.card, "Disc", fromTop(320.0f, {220.0f, 220.0f}));
    disc.add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), pal::kYellow).shadow =
        rf::UiShadow{{0.0f, -8.0f}, Color{0.0f, 0.0f, 0.0f, 0.3f}, 0.0f};
    auto& picture = make(disc, "Image", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {130.0f, 130.0f}))
                        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Question), kInkOnLight);
    picture.preserveAspect = true;
    message(c.card, "Question", fromTop(500.0f, {700.0f, 70.0f}), "Use it now for", 44.0f, pal::kTextMuted);
    SceneObject& price = make(c.card, "Price", fromTop(590.0f, {260.0f, 96.0f}));
    price.add<rf::UiImage>(pal::kPanel, 999.0f);
    make(price, "Star", UiRect::anchored({0.0f, 0.5f}, {56.0f, 0.0f}, {60.0f, 60.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), pal::kYellow);
    auto& cost = text(price, "CostText", UiRect::stretch({96, 28, 0, 0}), "0", 56.0f, pal::kText, true);
    SceneObject& cancel =
        pill(c.card, "BuyConfirmCancel", fromBottom(110.0f, {330.0f, kButtonHeight}, -185.0f), "Cancel",
             SpriteShape::Close, pal::kPanel, pal::kText, call(listener, &ModalListener::CloseClicked), 48.0f);
    SceneObject& buy =
        pill(c.card, "BuyConfirmBuy", fromBottom(110.0f, {330.0f, kButtonHeight}, 185.0f), "Buy", SpriteShape::Check,
             pal::kGreen, kInkOnLight, call(listener, &ModalListener::OKClicked), 50.0f);
    holder.nameText = &c.title;
    holder.image = &picture;
    holder.costText = &cost;
    holder.buyButton = buy.get<rf::UiImage>();
    holder.buyLabel = buy.findChild("Label")->get<rf::UiLabel>();
    holder.buyIcon = buy.findChild("Icon")->get<rf::UiImage>();
    holder.affordableFill = pal::kGreen;
    holder.affordableInk = kInkOnLight;
    holder.shortFill = pal::kPanel;
    holder.shortInk = pal::kText;
    keys(c.root, &buy, &cancel);
    finish(c.root);
    return c.root;
}

SceneObject& buildFreeStarsModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::FreeStars(), {800.0f, 860.0f}, pal::kYellow, "Free Stars");
    c.title.color = kInkOnLight;
    c.title.shadow.reset();
    auto& listener = c.root.add<ModalListener>();
    auto& holder = c.root.add<FreeStarsHolder>();
    halo(c.card, fromTop(320.0f, {360.0f, 360.0f}), pal::kViolet);
    badge(c.card, "Badge", fromTop(320.0f, {210.0f, 210.0f}), pal::kViolet, SpriteShape::Video, kWhite);
    make(c.card, "Star", fromTop(255.0f, {90.0f, 90.0f}, 95.0f))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), pal::kYellow);
    auto& msg = message(c.card, "Message", fromTop(540.0f, {700.0f, 150.0f}),
                        "Watch a short video\nand earn free stars!", 44.0f, pal::kText);
    SceneObject& close =
        pill(c.card, "FreeStarsClose", fromBottom(110.0f, {330.0f, kButtonHeight}, -185.0f), "Not Now", std::nullopt,
             pal::kPanel, pal::kText, call(listener, &ModalListener::CloseClicked), 46.0f);
    SceneObject& watch =
        pill(c.card, "FreeStarsWatch", fromBottom(110.0f, {330.0f, kButtonHeight}, 185.0f), "Watch", SpriteShape::Video,
             pal::kGreen, kInkOnLight, call(listener, &ModalListener::OKClicked), 48.0f);
    holder.Title = &c.title;
    holder.Message = &msg;
    keys(c.root, &watch, &close);
    finish(c.root);
    return c.root;
}

SceneObject& buildOneMoreChanceModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::OneMoreChanceModal(), {820.0f, 1000.0f}, pal::kOrange, "One More Chance");
    c.title.color = kInkOnLight;
    c.title.shadow.reset();
    auto& listener = c.root.add<ModalListener>();
    message(c.card, "Message", fromTop(225.0f, {720.0f, 80.0f}), "Watch a video to keep playing!", 44.0f, pal::kText);

    // The count: a big number in a disc, and the bar draining under it.
    halo(c.card, fromTop(430.0f, {380.0f, 380.0f}), pal::kOrange);
    SceneObject& disc = make(c.card, "CountDisc", fromTop(430.0f, {240.0f, 240.0f}));
    disc.add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), pal::kPanel).shadow =
        rf::UiShadow{{0.0f, -8.0f}, Color{0.0f, 0.0f, 0.0f, 0.3f}, 0.0f};
    make(disc, "Rim", UiRect::stretch()).add<rf::UiImage>(rf::SpriteId(SpriteShape::Ring), pal::kOrange);
    SceneObject& count = make(disc, "Count", UiRect::stretch());
    count.add<rf::UiLabel>("5", 130.0f, kWhite, true).shadow = kTextShadow;

    SceneObject& track = make(c.card, "Track", fromTop(610.0f, {640.0f, 56.0f}));
    track.add<rf::UiImage>(pal::kTrack, 28.0f);
    SceneObject& fill = make(track, "Bar", UiRect::stretch(rf::UiMargins::all(8.0f)));
    fill.add<rf::UiImage>(pal::kOrange, 20.0f);

    SceneObject& watch =
        pill(c.card, "OneMoreChanceWatch", fromTop(760.0f, {620.0f, kButtonHeight}), "Continue", SpriteShape::Video,
             pal::kGreen, kInkOnLight, call(listener, &ModalListener::ContinueRewardedVideoClickedOnStartScene));
    auto& bar = c.root.add<MyProgressBar>();
    bar.loadingBar = &fill;
    bar.textPercent = &count;
    bar.ModalListener = &listener;
    // "No thanks" ends the count-down now, by the count-down's own ending (one ShowRestart).
    SceneObject& skip = make(c.card, "OneMoreChanceSkip", fromTop(905.0f, {360.0f, 80.0f}));
    skip.add<rf::UiImage>(Color{0.0f, 0.0f, 0.0f, 0.0f}, 40.0f);
    skip.add<rf::UiButton>([b = rf::Ref<MyProgressBar>(bar)] {
        if (b && b->isOn) b->currentPercent = 100.0f;
    });
    text(skip, "Label", UiRect::stretch(), "No thanks", 42.0f, pal::kTextMuted, true);
    keys(c.root, &watch, &skip);
    bar.ModalWindow = &finish(c.root);
    return c.root;
}

SceneObject& buildMessageModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::MessageModal(), {800.0f, 640.0f}, pal::kBlue, "Message");
    c.title.color = kInkOnLight;
    c.title.shadow.reset();
    auto& holder = c.root.add<MessageModalHolder>();
    auto& msg = message(c.card, "MessageText", fromTop(300.0f, {700.0f, 220.0f}), "", 44.0f, pal::kText);
    SceneObject& ok = pill(c.card, "MessageOK", fromBottom(110.0f, {440.0f, kButtonHeight}), "OK", SpriteShape::Check,
                           pal::kGreen, kInkOnLight, call(holder, &MessageModalHolder::CloseWindow));
    holder.TitleText = &c.title;
    holder.MessageText = &msg;
    keys(c.root, &ok, &ok);
    finish(c.root);
    return c.root;
}

SceneObject& buildRewardVideoModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::RewardVideo(), {800.0f, 820.0f}, pal::kViolet, "Watch and Earn");
    auto& listener = c.root.add<ModalListener>();
    halo(c.card, fromTop(320.0f, {360.0f, 360.0f}), pal::kYellow);
    badge(c.card, "Badge", fromTop(320.0f, {210.0f, 210.0f}), pal::kYellow, SpriteShape::Video, kInkOnLight);
    message(c.card, "Message", fromTop(520.0f, {700.0f, 120.0f}), "Watch a short video\nto earn free stars.", 44.0f,
            pal::kText);
    SceneObject& close =
        pill(c.card, "RewardVideoClose", fromBottom(110.0f, {330.0f, kButtonHeight}, -185.0f), "Not Now", std::nullopt,
             pal::kPanel, pal::kText, call(listener, &ModalListener::CloseClicked), 46.0f);
    SceneObject& watch = pill(
        c.card, "RewardVideoWatch", fromBottom(110.0f, {330.0f, kButtonHeight}, 185.0f), "Watch", SpriteShape::Video,
        pal::kGreen, kInkOnLight,
        [l = rf::Ref<ModalListener>(listener)] {
            if (!l) return;
            l->OKClicked();
            l->RewardedVideoClicked();
        },
        48.0f);
    keys(c.root, &watch, &close);
    finish(c.root);
    return c.root;
}

SceneObject& buildGrowlModal(SceneObject& canvas) {
    // A banner high on the screen over a light shade; it closes itself, and a tap dismisses it.
    SceneObject& root = make(canvas, AG::Modals::GrowlModal(), UiRect::stretch());
    auto& holder = root.add<GrowlModalHolder>();
    SceneObject& banner = make(root, "Banner", UiRect::anchored({0.5f, 1.0f}, {0.0f, -350.0f}, {960.0f, 170.0f}));
    banner.add<rf::UiImage>(pal::kPanelRaised, 999.0f).shadow = kCardShadow;
    SceneObject& icon = make(banner, "Badge", UiRect::anchored({0.0f, 0.5f}, {95.0f, 0.0f}, {124.0f, 124.0f}));
    icon.add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), pal::kYellow);
    make(icon, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {72.0f, 72.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), kInkOnLight);
    auto& msg = message(banner, "MessageText", UiRect::stretch({176, 44, 0, 0}), "", 42.0f, pal::kText);
    msg.bold = true;
    holder.MessageText = &msg;
    auto& window = finish(root);
    window.backdropColor = Color{0.02f, 0.03f, 0.08f, 0.25f};
    window.closeOnBackdrop = true;
    return root;
}

SceneObject& buildPauseModal(SceneObject& canvas, LauncherBase* launcher) {
    Card c = card(canvas, AG::Modals::PauseModal(), {820.0f, 880.0f}, pal::kViolet, "Paused", true);
    auto& listener = c.root.add<ModalListener>();
    auto& controller = c.root.add<MyController>();
    controller.launcher = launcher;
    controller.onColor = pal::kViolet;
    controller.offColor = pal::kTrack;
    SceneObject& cross = closeCross(c, "PauseClose", call(listener, &ModalListener::CloseClicked));
    // The gear at the bar's left opens the settings over the pause window.
    roundButton(c.titleBar, "PauseSettings", UiRect::anchored({0.0f, 0.5f}, {78.0f, 0.0f}, {92.0f, 92.0f}),
                SpriteShape::Gear, Color{0.0f, 0.0f, 0.0f, 0.2f}, kWhite, [&canvas] { openSettingsWindow(canvas); });

    // Sound, music and help: square tiles with a caption under each.
    SceneObject& settings = make(c.card, "Settings", fromTop(300.0f, {660.0f, 180.0f}));
    auto& row = settings.add<rf::UiHorizontalLayout>();
    row.spacing = 60.0f;
    const auto tile = [&](const std::string& name, SpriteShape icon, Color fill, const std::string& caption,
                          std::function<void()> click) -> SceneObject& {
        SceneObject& t = make(settings, name, UiRect::anchored({0.5f, 0.5f}, {0, 0}, {180.0f, 180.0f}));
        t.add<rf::UiImage>(fill, 48.0f).shadow = kButtonShadow;
        t.add<rf::UiButton>(std::move(click));
        make(t, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {96.0f, 96.0f}))
            .add<rf::UiImage>(rf::SpriteId(icon), kWhite);
        text(t, "Caption", UiRect::anchored({0.5f, 0.0f}, {0.0f, -50.0f}, {220.0f, 56.0f}), caption, 38.0f,
             pal::kTextMuted, true);
        return t;
    };
    SceneObject& sound = tile("PauseSound", SpriteShape::SoundOn, controller.onColor, "Sound",
                              call(controller, &MyController::soundClicked));
    SceneObject& music = tile("PauseMusic", SpriteShape::MusicOn, controller.onColor, "Music",
                              call(controller, &MyController::musicClicked));
    SceneObject& help =
        tile("PauseHelp", SpriteShape::Question, pal::kOrange, "Help", call(controller, &MyController::helpClicked));
    controller.soundObject = &sound;
    controller.musicObject = &music;
    controller.helpObject = &help;

    SceneObject& resume =
        pill(c.card, "PauseResume", fromTop(580.0f, {600.0f, kButtonHeight}), "Resume", SpriteShape::Play, pal::kGreen,
             kInkOnLight, call(listener, &ModalListener::CloseClicked));
    SceneObject& quit = pill(c.card, "PauseQuit", fromTop(750.0f, {600.0f, kButtonHeight}), "Home", SpriteShape::Home,
                             pal::kPink, kWhite, call(controller, &MyController::QuitFromGameScene));
    auto& quitLabel = c.root.add<PauseModalController>();
    quitLabel.QuitText = quit.findChild("Label")->get<rf::UiLabel>();
    quitLabel.QuitImage = quit.findChild("Icon")->get<rf::UiImage>();
    quitLabel.QuitSprite = SpriteShape::Close;
    keys(c.root, &resume, &cross);
    finish(c.root);
    return c.root;
}

// ---------------------------------------------------------------------------------------------
// 3. Window sets

void buildGameSceneModals(SceneObject& canvas, LauncherBase* launcher) {
    buildAdLoadModal(canvas);
    buildChallengeSucceededModal(canvas);
    buildChallengeFailedModal(canvas);
    buildGameOverModal(canvas);
    buildHowToPlayModal(canvas);
    buildGetGiftModal(canvas);
    buildBuyConfirmModal(canvas);
    buildFreeStarsModal(canvas);
    buildOneMoreChanceModal(canvas);
    buildRewardVideoModal(canvas);
    buildPauseModal(canvas, launcher);
    buildMessageModal(canvas);
    buildGrowlModal(canvas);
    buildSettingsModal(canvas);
}

SceneObject& buildQuitConfirmModal(SceneObject& canvas, std::function<void()> quit) {
    Card c = card(canvas, kQuitConfirmName, {800.0f, 560.0f}, pal::kPink, "Quit Rowfall?");
    auto& window = c.root;
    message(c.card, "QuitText", fromTop(240.0f, {700.0f, 120.0f}), "Your stars and records are kept.", 44.0f,
            pal::kText);
    SceneObject& stay = pill(c.card, "QuitCancel", fromBottom(110.0f, {330.0f, kButtonHeight}, -185.0f), "Cancel",
                             std::nullopt, pal::kGreen, kInkOnLight, [&window] {
                                 if (auto* w = window.get<rf::ModalWindow>()) w->close();
                             });
    SceneObject& leave = pill(c.card, "QuitConfirmButton", fromBottom(110.0f, {330.0f, kButtonHeight}, 185.0f), "Quit",
                              SpriteShape::Close, pal::kPink, kWhite, std::move(quit));
    keys(c.root, &leave, &stay);
    finish(c.root);
    return c.root;
}

void buildLauncherSceneModals(SceneObject& canvas) {
    buildAdLoadModal(canvas);
    buildHowToPlayModal(canvas);
    buildGetGiftModal(canvas);
    buildFreeStarsModal(canvas);
    buildMessageModal(canvas);
    buildGrowlModal(canvas);  // notices: a video closed early, a save that failed
}

void buildChangeBallSceneModals(SceneObject& canvas) {
    buildAdLoadModal(canvas);
    buildGetGiftModal(canvas);
    buildBuyConfirmModal(canvas);
    buildFreeStarsModal(canvas);
    buildMessageModal(canvas);
    buildGrowlModal(canvas);
}

SceneObject& buildLeaderboardModal(SceneObject& canvas, LeaderboardWindowActions actions) {
    Card c = card(canvas, "Leaderboard", {960.0f, 1560.0f}, pal::kViolet, "Leaderboard", true);
    closeCross(c, "LeaderboardClose", actions.close);
    text(c.card, "LeaderboardStatus", fromTop(215.0f, {860.0f, 60.0f}), "", 38.0f, pal::kTextMuted);
    for (int i = 0; i < 10; ++i) {
        const float y = 300.0f + float(i) * 92.0f;
        auto& row =
            text(c.card, "LeaderRow" + std::to_string(i), fromTop(y, {640.0f, 80.0f}, -120.0f), "", 40.0f, pal::kText);
        row.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
        pill(
            c.card, "Watch" + std::to_string(i), fromTop(y, {220.0f, 78.0f}, 330.0f), "WATCH", std::nullopt,
            pal::kPanel, pal::kText,
            [watch = actions.watch, i] {
                if (watch) watch(i);
            },
            36.0f);
    }
    text(c.card, "LeaderboardMine", fromTop(1240.0f, {860.0f, 60.0f}), "", 40.0f, pal::kYellow, true);

    // Asked once, before the first result is sent: the name beside it, and what goes with it.
    SceneObject& name = make(c.card, "LeaderboardName", UiRect::stretch({0.0f, 0.0f, kTitleBarHeight, 0.0f}));
    name.add<rf::UiImage>(pal::kPanelRaised, kCardRadius);
    message(name, "LeaderboardNameInfo", fromTop(220.0f, {840.0f, 300.0f}),
            "Your name on the leaderboard:\n(type it, 1 to 16 letters or digits)\n\nSent with it: the replay of this "
            "game and a random id.\nNothing else.",
            42.0f, pal::kText);
    SceneObject& field = make(name, "LeaderboardNameField", fromTop(500.0f, {720.0f, 120.0f}));
    field.add<rf::UiImage>(pal::kPanel, 30.0f);
    text(field, "LeaderboardNameText", UiRect::stretch(), "", 60.0f, pal::kText, true);
    pill(name, "LeaderboardSend", fromTop(680.0f, {440.0f, kButtonHeight}), "SEND", SpriteShape::Check, pal::kGreen,
         kInkOnLight, actions.send);
    finish(c.root);
    return c.root;
}

SceneObject& buildReplaysModal(SceneObject& canvas, ReplaysWindowActions actions) {
    Card c = card(canvas, "Replays", {980.0f, 1400.0f}, pal::kBlue, "Replays", true);
    closeCross(c, "ReplaysClose", actions.close);
    text(c.card, "ReplaysStatus", fromTop(215.0f, {880.0f, 60.0f}), "", 36.0f, pal::kTextMuted);
    for (int i = 0; i < kReplayRows; ++i) {
        const float y = 310.0f + float(i) * 128.0f;
        SceneObject& rowBack = make(c.card, "ReplayRowBack" + std::to_string(i), fromTop(y, {920.0f, 116.0f}));
        rowBack.add<rf::UiImage>(pal::kPanel, 24.0f);
        auto& row =
            text(c.card, "ReplayRow" + std::to_string(i), fromTop(y, {560.0f, 110.0f}, -165.0f), "", 32.0f, pal::kText);
        row.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
        pill(
            c.card, "ReplayWatch" + std::to_string(i), fromTop(y, {180.0f, 78.0f}, 220.0f), "WATCH", std::nullopt,
            pal::kBlue, kInkOnLight,
            [watch = actions.watch, i] {
                if (watch) watch(i);
            },
            32.0f);
        pill(
            c.card, "ReplayShare" + std::to_string(i), fromTop(y, {150.0f, 78.0f}, 390.0f), "SHARE", std::nullopt,
            pal::kPanelRaised, pal::kText,
            [share = actions.share, i] {
                if (share) share(i);
            },
            30.0f);
    }
    finish(c.root);
    return c.root;
}

}  // namespace rowfall

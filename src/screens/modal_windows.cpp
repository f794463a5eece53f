// The modal windows, read top to bottom like scene files: one function per window, in the order
// of AG::Modals, built from the shared pieces (modal_pieces.h), then the sets of windows each scene
// carries. The help window and its pages are in help_window.cpp.
#include "screens/modal_windows.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/palette.h"
#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "screens/launcher_base.h"
#include "screens/modal_holders.h"
#include "screens/modal_listener.h"
#include "screens/modal_pieces.h"
#include "screens/my_controller.h"
#include "screens/my_progress_bar.h"
#include "screens/pause_modal_controller.h"
#include "screens/settings_window.h"
#include "screens/watch_rewarded_video.h"

namespace rowfall {

// Compiled on its own (not in a unity batch), so the pieces' short names stay in this file.
using namespace modal_pieces;

// Two footer buttons as wide as an 800-wide card allows, so their captions have room to grow with
// large text.
constexpr FooterSize kWideFooter{360.0f, kButtonHeight, 20.0f};

// ---------------------------------------------------------------------------------------------
// The windows

SceneObject& buildModalCanvas(rf::Engine& engine, int sortingOrder) {
    // The returned object is the parent that the window builders below take. Their windows hang
    // from it by name, which is how addSubmitResultButtons finds them again.
    SceneObject& canvas = engine.create("Modals");
    canvas.add<rf::UiCanvas>().sortingOrder = sortingOrder;
    return canvas;
}

// The window itself only draws and cancels. The WatchRewardedVideo component on its root gets a
// pointer to the arc's animation, which belongs to the same window. The one footer button serves
// both Enter and Escape, so either key cancels.
SceneObject& buildAdLoadModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::AdLoad(), {760.0f, 760.0f}, pal::kBlue, "Loading Video");
    auto& listener = c.root.add<ModalListener>();
    // A turning arc over a faint ring; it spins on real time, over a paused game.
    SceneObject& spinner = make(c.card, "Spinner", fromTop(330.0f, {200.0f, 200.0f}));
    spinner.add<rf::UiImage>(rf::SpriteId(SpriteShape::Ring), pal::kTrack);
    // The arc is a child of its own, stretched over the ring, so that it alone turns while the
    // track and the icon stay still.
    SceneObject& arc = make(spinner, "Arc", UiRect::stretch());
    auto& arcImage = arc.add<rf::UiImage>(rf::SpriteId(SpriteShape::Ring), pal::kBlue);
    arcImage.fillMode = rf::UiFill::Radial;
    // Three tenths of the ring, 108 degrees. A full ring would look the same at every angle, and
    // its turning would not show.
    arcImage.fillAmount = 0.3f;
    auto& spin = arc.add<rf::UiAnimation>(rf::UiAnimationKind::Spin, 0.0f, 0.9f);
    spin.unscaledTime = true;
    // Hung from the spinner and not from the arc, so the picture stays upright while the arc goes
    // round.
    make(spinner, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {84.0f, 84.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Video), pal::kTextMuted);
    message(c.card, "Message", fromTop(490.0f, {660.0f, 80.0f}), "Getting your video ready...");
    const Footer f = footer(c,
                            {"AdLoadCancel", "Cancel", SpriteShape::Close, pal::kPanel,
                             call(listener, &ModalListener::CloseAdLoadModal), 48.0f},
                            {460.0f, 124.0f});
    c.root.add<WatchRewardedVideo>().loadingAnimator = &spin;
    return finishWindow(c, f);
}

/// "WATCH REPLAY": the game just ended, played back.
SceneObject& watchReplayButton(SceneObject& card, ModalListener& listener, const UiRect& r) {
    // The parameter `card` hides the card() builder inside this function. The object is named
    // "WatchReplay" in every window that has it, so look it up from that window's root, not from
    // the canvas.
    return pill(card, "WatchReplay", r, "WATCH REPLAY", SpriteShape::Video, pal::kBlue,
                call(listener, &ModalListener::WatchReplayClicked), 46.0f);
}

// What hangs from the top and what hangs from the bottom share the card's height, so changing 990
// moves them apart or together. The replay button's top is 260 + 70 = 330 above the lower edge, or
// 660 below the upper one, and the message ends at 540 + 60 = 600.
SceneObject& buildChallengeSucceededModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::ChallengeSucceeded(), {860.0f, 990.0f}, pal::kGreen, "Challenge Succeeded");
    auto& listener = c.root.add<ModalListener>();
    halo(c.card, fromTop(330.0f, {360.0f, 360.0f}), pal::kYellow);
    badge(c.card, "Badge", fromTop(330.0f, {200.0f, 200.0f}), pal::kYellow, SpriteShape::Crown, kInkOnLight);
    message(c.card, "Message", fromTop(540.0f, {760.0f, 120.0f}), "You beat today's challenge.\nWell played!", 46.0f,
            pal::kText);
    // The handler itself does nothing; the button also closes the window.
    const Footer f = footer(c,
                            {"ChallengeSucceededOK", "Great!", SpriteShape::Check, pal::kGreen,
                             [l = rf::Ref<ModalListener>(listener)] {
                                 // call() binds a single method and this button needs two, so the
                                 // lambda keeps its own Ref and tests it as call() would. The one
                                 // test covers both calls below, so the first of them must leave
                                 // the listener alive.
                                 if (!l) return;
                                 l->ChallengeSuccessModalOKClicked();
                                 l->CloseClicked();
                             }},
                            {520.0f});
    // The footer's button covers 40 to 180 above the card's edge (centre 110, height 140). This
    // one covers 190 to 330, which leaves 10 between them.
    watchReplayButton(c.card, listener, fromBottom(260.0f, {520.0f, kButtonHeight}));
    return finishWindow(c, f);
}

// The height is tight here. The message ends 610 below the top, the score line covers 620 to 676,
// and the replay button begins at 1010 - 330 = 680. A taller line or a shorter card makes them
// overlap.
SceneObject& buildChallengeFailedModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::ChallengeFailed(), {860.0f, 1010.0f}, pal::kPink, "Challenge Failed");
    auto& listener = c.root.add<ModalListener>();
    badge(c.card, "Badge", fromTop(330.0f, {200.0f, 200.0f}), pal::kPanel, SpriteShape::Calendar, pal::kPink);
    message(c.card, "Message", fromTop(540.0f, {740.0f, 140.0f}),
            "The bricks reached the bottom.\nGive this day another try!", 46.0f, pal::kText);
    // The holder sits on the root because addSubmitResultButtons asks the root for it. Without it
    // that function logs an error and gives this window no submit button.
    auto& summary = c.root.add<RunSummaryHolder>();
    summary.LineText =
        &text(c.card, "ChallengeFailedScore", fromTop(648.0f, {600.0f, 56.0f}), "Score 0", 42.0f, pal::kYellow, true);
    const Footer f = footer(c,
                            {"ChallengeFailedQuit", "Quit", SpriteShape::ArrowLeft, pal::kPanel,
                             call(listener, &ModalListener::ChallengeFailedModalQuitClicked), 50.0f},
                            {"ChallengeFailedRestart", "Retry", SpriteShape::Replay, pal::kGreen,
                             call(listener, &ModalListener::RestartDailyChallengeClicked), 50.0f},
                            {340.0f, kButtonHeight, 50.0f});
    // As wide as the two footer buttons under it with their gap: 340 + 50 + 340 = 730. Change the
    // footer's sizes and this width together.
    watchReplayButton(c.card, listener, fromBottom(260.0f, {730.0f, kButtonHeight}));
    return finishWindow(c, f);
}

/// One number of a run's summary: a caption over a big value, on a tile.
rf::UiLabel& statTile(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& caption) {
    // Builds the tile and returns only the value's label, which the caller stores in its
    // RunSummaryHolder. The caption is never handed out and keeps the text given here.
    SceneObject& tile = make(parent, name, r);
    tile.add<rf::UiImage>(pal::kPanel, 40.0f);
    // Named after the tile, so the dump tells the two numbers apart ("GameOverScoreValue").
    text(tile, name + "Caption", UiRect::horizontalBand(1.0f, -36.0f, 48.0f), caption, 34.0f, pal::kTextMuted, true);
    // The margins run left, right, top, bottom. The caption's band is centred 36 below the tile's
    // top and 48 high, so it ends at 60, and the value starts just under it at 62. "0" stands
    // there until a result is written.
    rf::UiLabel& value = text(tile, name + "Value", UiRect::stretch({10, 10, 62, 8}), "0", 84.0f, kWhite, true);
    value.shadow = kTextShadow;
    return value;
}

// There is no footer here: four rows of buttons are laid out from the top at 600, 770, 940 and
// 1110. At 140 high and 170 apart they leave 30 between rows, and the last ends at 1180, 50 above
// the lower edge. A new row needs 170 more height.
SceneObject& buildGameOverModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::GameOver(), {900.0f, 1230.0f}, pal::kPink, "Game Over");
    auto& listener = c.root.add<ModalListener>();
    // The run in two numbers; a new best score glows and wears a tag that pulses on real time (the
    // game's own time stands under this window).
    auto& summary = c.root.add<RunSummaryHolder>();
    // Two tiles of 380 centred at -205 and 205 cover -395 to -15 and 15 to 395, which fills the
    // 790 exactly with a gap of 30.
    SceneObject& stats = make(c.card, "GameOverSummary", fromTop(300.0f, {790.0f, 190.0f}));
    summary.Summary = &stats;
    summary.LevelText =
        &statTile(stats, "GameOverLevel", UiRect::anchored({0.5f, 0.5f}, {-205.0f, 0.0f}, {380.0f, 190.0f}), "LEVEL");
    // An empty frame with no image of its own. It gives the glow, the tile and the tag one common
    // parent, where the order they are made in is the order they are stacked in.
    SceneObject& scoreTile =
        make(stats, "GameOverScoreTile", UiRect::anchored({0.5f, 0.5f}, {205.0f, 0.0f}, {380.0f, 190.0f}));
    // Behind the tile a glow, over it the tag: two objects, so the tile sits between them.
    SceneObject& glow =
        make(scoreTile, "GameOverNewBestGlow", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {560.0f, 380.0f}));
    glow.add<rf::UiImage>(rf::SpriteId(SpriteShape::Glow), pal::kYellow.withAlpha(0.6f));
    glow.add<rf::UiAnimation>(rf::UiAnimationKind::Blink, 0.5f, 1.2f).unscaledTime = true;
    // Must stay between the glow and the tag. The glow is 560 x 380 and the tile 380 x 190, so the
    // tile covers its middle and leaves a rim of 90 at the sides and 95 above and below.
    summary.ScoreText = &statTile(scoreTile, "GameOverScore", UiRect::stretch(), "SCORE");
    SceneObject& best = make(scoreTile, "GameOverNewBest", UiRect::stretch());
    // Hangs over the tile's upper right corner: the centre is 100 in from the right edge and the
    // width 250, so it sticks out by 25. It rises 15 + 33 = 48 above the tile, up to 157 below the
    // card's top, just clear of the title bar's 150.
    SceneObject& tag = make(best, "NewBestTag", UiRect::anchored({1.0f, 1.0f}, {-100.0f, 15.0f}, {250.0f, 66.0f}));
    tag.add<rf::UiImage>(pal::kYellow, 999.0f).shadow = kButtonShadow;
    text(tag, "Label", UiRect::stretch({14, 14, 0, 0}), "NEW BEST!", 30.0f, kInkOnLight, true);
    tag.add<rf::UiAnimation>(rf::UiAnimationKind::Pulse, 0.12f, 0.7f).unscaledTime = true;
    summary.NewBest = &best;
    summary.NewBestGlow = &glow;
    // Both start hidden, so a run without a record needs no clearing up. They are siblings, so
    // hiding one does not hide the other, and the holder has to switch the two together.
    best.setActive(false);
    glow.setActive(false);
    message(c.card, "Message", fromTop(455.0f, {820.0f, 80.0f}), "Keep your board and play on?", 46.0f, pal::kText);

    // Continue for stars: the price sits in a chip at the right of the button.
    SceneObject& cont = pill(c.card, "GameOverContinue", fromTop(600.0f, {780.0f, kButtonHeight}), "Continue",
                             SpriteShape::Play, pal::kYellow, call(listener, &ModalListener::GameOverContinueClicked));
    // Relies on pill() naming its caption "Label" and giving it a UiRect, as neither lookup is
    // tested. The reference is to the live rect, so the two lines below move the real label.
    UiRect& contLabel = *cont.findChild("Label")->get<UiRect>();  // room for the price chip
    // Narrowing by 150 about the middle takes 75 off each side, and the shift of 75 to the left
    // then puts the left edge back. In all, only the right edge moves, by 150. The two numbers
    // must stay in the ratio two to one.
    contLabel.sizeDelta.x -= 150.0f;
    contLabel.anchoredPosition.x -= 75.0f;
    // The chip covers 25 to 195 in from the button's right edge (centre 110, width 170).
    SceneObject& price = make(cont, "Price", UiRect::anchored({1.0f, 0.5f}, {-110.0f, 0.0f}, {170.0f, 92.0f}));
    price.add<rf::UiImage>(kInkOnLight.withAlpha(0.14f), 999.0f);
    make(price, "Star", UiRect::anchored({0.0f, 0.5f}, {40.0f, 0.0f}, {52.0f, 52.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), kInkOnLight);
    // The left margin of 66 is where the star ends (40 + 26). The price is written once, while the
    // window is built, and nothing here refreshes it afterwards.
    text(price, "Cost", UiRect::stretch({66, 12, 0, 0}), std::to_string(AG::COST::GAMEOVER_CONTINUE), 46.0f,
         kInkOnLight, true);

    pill(c.card, "GameOverFreeStars", fromTop(770.0f, {780.0f, kButtonHeight}), "Free Stars", SpriteShape::Video,
         pal::kViolet, call(listener, &ModalListener::GameOverFreeStarsClicked));
    // This pair is wider than the rows above: 420 each at -220 and 220 covers -430 to 430, with 20
    // between the two and 20 left to each side of the 900 card.
    pill(c.card, "GameOverHome", fromTop(940.0f, {420.0f, kButtonHeight}, -220.0f), "Home", SpriteShape::Home,
         pal::kPanel, call(listener, &ModalListener::GameOverBackHomeClicked), 46.0f);
    pill(c.card, "GameOverTryAgain", fromTop(940.0f, {420.0f, kButtonHeight}, 220.0f), "Try Again", SpriteShape::Replay,
         pal::kGreen, call(listener, &ModalListener::GameOverTryAgainClicked), 44.0f);
    watchReplayButton(c.card, listener, fromTop(1110.0f, {780.0f, kButtonHeight}));
    // A key never throws the board away: Enter continues (or offers free stars when the stars are
    // short); leaving or starting over takes a click. Escape does nothing here.
    return finishWindow(c, &cont, nullptr);
}

// There is no ModalListener on this window. Collect goes to the holder's CloseWindow, and as the
// only footer button it also answers Enter and Escape.
SceneObject& buildGetGiftModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::GetGift(), {800.0f, 960.0f}, pal::kViolet, "Your Gift");
    auto& holder = c.root.add<GetGiftModalHolder>();
    halo(c.card, fromTop(320.0f, {380.0f, 380.0f}), pal::kYellow);
    badge(c.card, "Badge", fromTop(320.0f, {210.0f, 210.0f}), pal::kYellow, SpriteShape::Gift, kInkOnLight);
    SceneObject& amount = make(c.card, "Amount", fromTop(500.0f, {300.0f, 110.0f}));
    make(amount, "Star", UiRect::anchored({0.0f, 0.5f}, {42.0f, 0.0f}, {84.0f, 84.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), pal::kYellow);
    // The negative right margin lets the text run 60 past its 300 wide parent, so it has 300 - 100
    // + 60 = 260 for longer amounts. Aligned left, the number always starts 16 after the star,
    // which ends at 84.
    auto& stars = text(amount, "StarText", UiRect::stretch({100, -60, 0, 0}), "+10", 92.0f, pal::kYellow, true);
    stars.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
    stars.shadow = kTextShadow;
    auto& msg = message(c.card, "MessageText", fromTop(640.0f, {700.0f, 170.0f}), "Congratulations!\nCollect Gifts!",
                        44.0f, pal::kText);
    const Footer f = footer(
        c, {"GiftCollect", "Collect", SpriteShape::Check, pal::kGreen, call(holder, &GetGiftModalHolder::CloseWindow)},
        {520.0f});
    holder.StarText = &stars;
    holder.MessageText = &msg;
    // A daily win shows the run's score; a gift for a video ends no run and hides it.
    auto& summary = c.root.add<RunSummaryHolder>();
    // Squeezed between the message, which ends at 640 + 85 = 725, and the Collect button, which
    // starts at 960 - 180 = 780. This line covers 727 to 777, so it has no room to grow.
    summary.LineText = &text(c.card, "GiftScore", fromTop(752.0f, {600.0f, 50.0f}), "", 40.0f, pal::kYellow, true);
    summary.LineText->object().setActive(false);
    return finishWindow(c, f);
}

// A shell that its opener fills through BuyConfirmHolder: the title, the picture, the cost and the
// look of the Buy button. "Booster", the question mark and "0" are only starting values. Cancel
// and Buy both go to the ModalListener on the same root.
SceneObject& buildBuyConfirmModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::BuyConfirm(), {800.0f, 900.0f}, pal::kViolet, "Booster");
    auto& listener = c.root.add<ModalListener>();
    auto& holder = c.root.add<BuyConfirmHolder>();
    // The picture is tinted by its opener (opaque black for boosters): a light disc carries it.
    halo(c.card, fromTop(320.0f, {360.0f, 360.0f}), pal::kYellow);
    SceneObject& disc = make(c.card, "Disc", fromTop(320.0f, {220.0f, 220.0f}));
    disc.add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), pal::kYellow).shadow =
        rf::UiShadow{{0.0f, -8.0f}, Color{0.0f, 0.0f, 0.0f, 0.3f}, 0.0f};
    // A square of 130 has a diagonal of about 184, so even a picture that fills its corners stays
    // inside the 220 disc.
    auto& picture = make(disc, "Image", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {130.0f, 130.0f}))
                        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Question), kInkOnLight);
    // The opener may set a picture that is not square. This keeps its proportions within the 130
    // box.
    picture.preserveAspect = true;
    message(c.card, "Question", fromTop(500.0f, {700.0f, 70.0f}), "Use it now for", 44.0f, pal::kTextMuted);
    SceneObject& price = make(c.card, "Price", fromTop(590.0f, {260.0f, 96.0f}));
    price.add<rf::UiImage>(pal::kPanel, 999.0f);
    make(price, "Star", UiRect::anchored({0.0f, 0.5f}, {56.0f, 0.0f}, {60.0f, 60.0f}))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), pal::kYellow);
    auto& cost = text(price, "CostText", UiRect::stretch({96, 28, 0, 0}), "0", 56.0f, pal::kText, true);
    const Footer f = footer(
        c,
        {"BuyConfirmCancel", "Cancel", SpriteShape::Close, pal::kPanel, call(listener, &ModalListener::CloseClicked),
         48.0f},
        {"BuyConfirmBuy", "Buy", SpriteShape::Check, pal::kGreen, call(listener, &ModalListener::OKClicked), 50.0f},
        kWideFooter);
    holder.nameText = &c.title;
    holder.image = &picture;
    holder.costText = &cost;
    // f.action is the right-hand button, Buy. Its own image is the fill, while the caption and
    // icon are children found by name.
    holder.buyButton = f.action.get<rf::UiImage>();
    holder.buyLabel = f.action.findChild("Label")->get<rf::UiLabel>();
    // Buy has to keep an icon in the footer call above, because the result of findChild is used
    // without a test. The same goes for the label.
    holder.buyIcon = f.action.findChild("Icon")->get<rf::UiImage>();
    // The same colour the Buy button is built with above. Change both together, or the button
    // starts out in a colour that belongs to neither state.
    holder.affordableFill = pal::kGreen;
    // The ink is worked out from the fill, so a new fill brings a matching ink for caption and
    // icon. The short pair below does the same.
    holder.affordableInk = pal::inkOn(holder.affordableFill);
    holder.shortFill = pal::kPanel;
    holder.shortInk = pal::inkOn(holder.shortFill);
    return finishWindow(c, f);
}

// The title and message go to FreeStarsHolder, so an opener can replace both. Not Now is the safe
// button at the left, for Escape, and Watch is the action at the right, for Enter.
SceneObject& buildFreeStarsModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::FreeStars(), {800.0f, 860.0f}, pal::kYellow, "Free Stars");
    auto& listener = c.root.add<ModalListener>();
    auto& holder = c.root.add<FreeStarsHolder>();
    halo(c.card, fromTop(320.0f, {360.0f, 360.0f}), pal::kViolet);
    badge(c.card, "Badge", fromTop(320.0f, {210.0f, 210.0f}), pal::kViolet, SpriteShape::Video,
          pal::inkOn(pal::kViolet));
    // Made after the badge so that it lies over it. It is 95 right of and 65 above the badge's
    // centre, about 115 away, which puts it across the rim of the 105 radius disc.
    make(c.card, "Star", fromTop(255.0f, {90.0f, 90.0f}, 95.0f))
        .add<rf::UiImage>(rf::SpriteId(SpriteShape::Star), pal::kYellow);
    auto& msg = message(c.card, "Message", fromTop(540.0f, {740.0f, 170.0f}),
                        "Watch a short video\nand earn free stars!", 44.0f, pal::kText);
    const Footer f = footer(
        c,
        {"FreeStarsClose", "Not Now", std::nullopt, pal::kPanel, call(listener, &ModalListener::CloseClicked), 46.0f},
        {"FreeStarsWatch", "Watch", SpriteShape::Video, pal::kGreen, call(listener, &ModalListener::OKClicked), 48.0f},
        kWideFooter);
    holder.Title = &c.title;
    holder.Message = &msg;
    return finishWindow(c, f);
}

// A timed window: MyProgressBar on the root holds the draining bar, the count and the listener.
// The two choices are stacked instead of set in a footer, so the keys are given by hand at the
// end: Enter for Continue, Escape for "No thanks".
SceneObject& buildOneMoreChanceModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::OneMoreChanceModal(), {820.0f, 1000.0f}, pal::kOrange, "One More Chance");
    auto& listener = c.root.add<ModalListener>();
    message(c.card, "Message", fromTop(225.0f, {720.0f, 80.0f}), "Watch a video to keep playing!", 44.0f, pal::kText);

    // The count: a big number in a disc, and the bar draining under it.
    halo(c.card, fromTop(430.0f, {380.0f, 380.0f}), pal::kOrange);
    SceneObject& disc = make(c.card, "CountDisc", fromTop(430.0f, {240.0f, 240.0f}));
    disc.add<rf::UiImage>(rf::SpriteId(SpriteShape::Circle), pal::kPanel).shadow =
        rf::UiShadow{{0.0f, -8.0f}, Color{0.0f, 0.0f, 0.0f, 0.3f}, 0.0f};
    make(disc, "Rim", UiRect::stretch()).add<rf::UiImage>(rf::SpriteId(SpriteShape::Ring), pal::kOrange);
    // The number has an object of its own because MyProgressBar is handed the scene object and not
    // the label.
    SceneObject& count = make(disc, "Count", UiRect::stretch());
    count.add<rf::UiLabel>("5", 130.0f, kWhite, true).shadow = kTextShadow;

    SceneObject& track = make(c.card, "Track", fromTop(610.0f, {640.0f, 56.0f}));
    track.add<rf::UiImage>(pal::kTrack, 28.0f);
    // The margin of 8 leaves a bar 40 high inside the 56 high track. Each radius is half its
    // height, 20 and 28, so both have fully round ends.
    SceneObject& fill = make(track, "Bar", UiRect::stretch(rf::UiMargins::all(8.0f)));
    fill.add<rf::UiImage>(pal::kOrange, 20.0f);

    SceneObject& watch =
        pill(c.card, "OneMoreChanceWatch", fromTop(760.0f, {620.0f, kButtonHeight}), "Continue", SpriteShape::Video,
             pal::kGreen, call(listener, &ModalListener::ContinueRewardedVideoClickedOnStartScene));
    auto& bar = c.root.add<MyProgressBar>();
    bar.loadingBar = &fill;
    bar.textPercent = &count;
    bar.ModalListener = &listener;
    // "No thanks" ends the count-down now, by the count-down's own ending (one ShowRestart).
    SceneObject& skip = make(c.card, "OneMoreChanceSkip", fromTop(905.0f, {360.0f, 80.0f}));
    // Fully transparent, so the button keeps its whole 360 x 80 rect while only the caption can be
    // seen.
    skip.add<rf::UiImage>(Color{0.0f, 0.0f, 0.0f, 0.0f}, 40.0f);
    skip.add<rf::UiButton>([b = rf::Ref<MyProgressBar>(bar)] {
        // Only moves the count to its end and leaves the rest to the bar. With the bar off or gone
        // a click does nothing, so a late one cannot start a second ending.
        if (b && b->isOn) b->currentPercent = 100.0f;
    });
    text(skip, "Label", UiRect::stretch(), "No thanks", 42.0f, pal::kTextMuted, true);
    // Has to come before the next line: the window kit is added in here, and until then the root
    // has no ModalWindow to hand to the bar.
    finishWindow(c, &watch, &skip);
    bar.ModalWindow = c.root.get<rf::ModalWindow>();
    return c.root;
}

// One window for any notice: the title and the empty text are filled through the holder. The text
// has a box of 700 x 220 to wrap in, from 190 to 410 below the top, and the button starts at 460.
SceneObject& buildMessageModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::MessageModal(), {800.0f, 640.0f}, pal::kBlue, "Message");
    auto& holder = c.root.add<MessageModalHolder>();
    auto& msg = message(c.card, "MessageText", fromTop(300.0f, {700.0f, 220.0f}), "", 44.0f, pal::kText);
    const Footer f =
        footer(c, {"MessageOK", "OK", SpriteShape::Check, pal::kGreen, call(holder, &MessageModalHolder::CloseWindow)},
               {440.0f});
    holder.TitleText = &c.title;
    holder.MessageText = &msg;
    return finishWindow(c, f);
}

SceneObject& buildRewardVideoModal(SceneObject& canvas) {
    Card c = card(canvas, AG::Modals::RewardVideo(), {800.0f, 820.0f}, pal::kViolet, "Watch and Earn");
    auto& listener = c.root.add<ModalListener>();
    halo(c.card, fromTop(320.0f, {360.0f, 360.0f}), pal::kYellow);
    badge(c.card, "Badge", fromTop(320.0f, {210.0f, 210.0f}), pal::kYellow, SpriteShape::Video, kInkOnLight);
    message(c.card, "Message", fromTop(520.0f, {700.0f, 120.0f}), "Watch a short video\nto earn free stars.", 44.0f,
            pal::kText);
    const Footer f = footer(
        c,
        {"RewardVideoClose", "Not Now", std::nullopt, pal::kPanel, call(listener, &ModalListener::CloseClicked), 46.0f},
        {"RewardVideoWatch", "Watch", SpriteShape::Video, pal::kGreen,
         [l = rf::Ref<ModalListener>(listener)] {
             // One test for two calls, as in the "Challenge Succeeded" window. OKClicked runs
             // first and must leave the listener alive for the call after it.
             if (!l) return;
             l->OKClicked();
             l->RewardedVideoClicked();
         },
         48.0f});
    return finishWindow(c, f);
}

// Built without card(), so it has no title bar, no buttons and no keys: Enter and Escape are not
// given anything to press. The text is empty until the holder's MessageText is written.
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
    // The badge covers 33 to 157 from the banner's left end (centre 95, width 124), so the text
    // starts at 176 to stay clear of it.
    auto& msg = message(banner, "MessageText", UiRect::stretch({176, 44, 0, 0}), "", 42.0f, pal::kText);
    // message() has no bold parameter, so the weight is set on the label afterwards.
    msg.bold = true;
    holder.MessageText = &msg;
    // finish() is called directly, as there are no keys to set. The two settings after it need the
    // ModalWindow it returns.
    auto& window = finish(root);
    window.backdropColor = Color{0.02f, 0.03f, 0.08f, 0.25f};
    window.closeOnBackdrop = true;
    return root;
}

// Two components share the work: ModalListener closes the window, and MyController handles sound,
// music, help and leaving. The launcher is only stored here. The gear's handler keeps a reference
// to the canvas, so the canvas must outlive the window.
SceneObject& buildPauseModal(SceneObject& canvas, LauncherBase* launcher) {
    Card c = card(canvas, AG::Modals::PauseModal(), {820.0f, 880.0f}, pal::kViolet, "Paused", true);
    auto& listener = c.root.add<ModalListener>();
    auto& controller = c.root.add<MyController>();
    controller.launcher = launcher;
    // Set before the tiles are made, because the sound and music tiles take onColor as their first
    // fill. They therefore look switched on until the controller repaints them.
    controller.onColor = pal::kViolet;
    controller.offColor = pal::kTrack;
    SceneObject& cross = closeCross(c, "PauseClose", call(listener, &ModalListener::CloseClicked));
    // The gear at the bar's left opens the settings over the pause window.
    barButton(c.titleBar, "PauseSettings", UiRect::anchored({0.0f, 0.5f}, {78.0f, 0.0f}, {92.0f, 92.0f}),
              SpriteShape::Gear, [&canvas] { openSettingsWindow(canvas); });

    // Sound, music and help: square tiles with a caption under each.
    SceneObject& settings = make(c.card, "Settings", fromTop(300.0f, {660.0f, 180.0f}));
    // The row places the tiles, so they are all made at the same centre. Three of 180 with two
    // gaps of 60 come to 660, the row's full width, so a fourth tile needs a new size or spacing.
    auto& row = settings.add<rf::UiHorizontalLayout>();
    row.spacing = 60.0f;
    // The return type is written out on purpose: without it the lambda would return a SceneObject
    // by value, and the pointers kept below need the real one. It is only called in this function,
    // so capturing by reference is fine.
    const auto tile = [&](const std::string& name, SpriteShape icon, Color fill, const std::string& caption,
                          std::function<void()> click) -> SceneObject& {
        SceneObject& t = make(settings, name, UiRect::anchored({0.5f, 0.5f}, {0, 0}, {180.0f, 180.0f}));
        t.add<rf::UiImage>(fill, 48.0f).shadow = kButtonShadow;
        t.add<rf::UiButton>(std::move(click));
        make(t, "Icon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {96.0f, 96.0f}))
            .add<rf::UiImage>(rf::SpriteId(icon), kWhite);
        // Hangs below the tile, from 22 to 78 under its edge. At 220 wide it is narrower than the
        // 240 from one tile to the next, so neighbours do not touch.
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
    // The controller keeps plain pointers to the tiles. They stand in the same window as the
    // controller.
    controller.soundObject = &sound;
    controller.musicObject = &music;
    controller.helpObject = &help;

    SceneObject& resume = pill(c.card, "PauseResume", fromTop(580.0f, {600.0f, kButtonHeight}), "Resume",
                               SpriteShape::Play, pal::kGreen, call(listener, &ModalListener::CloseClicked));
    SceneObject& quit = pill(c.card, "PauseQuit", fromTop(750.0f, {600.0f, kButtonHeight}), "Home", SpriteShape::Home,
                             pal::kPink, call(controller, &MyController::QuitFromGameScene));
    // Despite its name, quitLabel is the controller, not a label. The button is built as "Home"
    // with a house, and the controller is given its label, its icon and the Close sprite to put in
    // place of the house.
    auto& quitLabel = c.root.add<PauseModalController>();
    quitLabel.QuitText = quit.findChild("Label")->get<rf::UiLabel>();
    quitLabel.QuitImage = quit.findChild("Icon")->get<rf::UiImage>();
    quitLabel.QuitSprite = SpriteShape::Close;
    // Resume and the cross share one handler, so Enter and Escape both go back to the game.
    // Leaving takes a click on the lower button.
    return finishWindow(c, &resume, &cross);
}

// ---------------------------------------------------------------------------------------------
// The sets of windows each scene carries

void buildGameSceneModals(SceneObject& canvas, LauncherBase* launcher) {
    // The returned roots are dropped, since windows are looked up by name later. This has to run
    // before addSubmitResultButtons, which changes two of them. Pause is given the launcher, and
    // its gear opens the settings on this same canvas.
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

// Not part of any set in this file: the caller builds it and supplies what quitting means. Cancel
// is the green button at the left, for Escape, and Enter presses Quit.
SceneObject& buildQuitConfirmModal(SceneObject& canvas, std::function<void()> quit) {
    Card c = card(canvas, kQuitConfirmName, {800.0f, 560.0f}, pal::kPink, "Quit Rowfall?");
    // A reference to the root object itself. The Cancel handler runs long after this function has
    // returned, so it must not capture `c`, which is a local.
    auto& window = c.root;
    message(c.card, "QuitText", fromTop(240.0f, {700.0f, 120.0f}), "Your stars and records are kept.", 44.0f,
            pal::kText);
    const Footer f = footer(c,
                            {"QuitCancel", "Cancel", std::nullopt, pal::kGreen,
                             [&window] {
                                 // Looked up at the click, because the ModalWindow is only added
                                 // by finishWindow, after this handler has been made.
                                 if (auto* w = window.get<rf::ModalWindow>()) w->close();
                             }},
                            {"QuitConfirmButton", "Quit", SpriteShape::Close, pal::kPink, std::move(quit)});
    return finishWindow(c, f);
}

// A smaller set than the game's. There is no pause or purchase window here, so code shared between
// scenes cannot count on finding those on every canvas.
void buildLauncherSceneModals(SceneObject& canvas) {
    buildAdLoadModal(canvas);
    buildHowToPlayModal(canvas);
    buildGetGiftModal(canvas);
    buildFreeStarsModal(canvas);
    buildMessageModal(canvas);
    buildGrowlModal(canvas);  // notices: a video closed early, a save that failed
}

// Buying needs BuyConfirm, which the launcher's set lacks. The help window is left out.
void buildChangeBallSceneModals(SceneObject& canvas) {
    buildAdLoadModal(canvas);
    buildGetGiftModal(canvas);
    buildBuyConfirmModal(canvas);
    buildFreeStarsModal(canvas);
    buildMessageModal(canvas);
    buildGrowlModal(canvas);
}

// Built as an empty frame: the status, the ten rows and the player's own line are blank labels, to
// be filled by their names. The rows are 92 apart from 300, so the last is centred at 300 + 9 * 92
// = 1128 and ends at 1168, above the player's line at 1210.
SceneObject& buildLeaderboardModal(SceneObject& canvas, LeaderboardWindowActions actions) {
    Card c = card(canvas, "Leaderboard", {960.0f, 1560.0f}, pal::kViolet, "Leaderboard", true);
    closeCross(c, "LeaderboardClose", actions.close);
    text(c.card, "LeaderboardStatus", fromTop(215.0f, {860.0f, 60.0f}), "", 38.0f, pal::kTextMuted);
    for (int i = 0; i < 10; ++i) {
        const float y = 300.0f + float(i) * 92.0f;
        // The text covers -440 to 200 across the card and the button 220 to 440, so a long name
        // has 640 before it reaches the button.
        auto& row =
            text(c.card, "LeaderRow" + std::to_string(i), fromTop(y, {640.0f, 80.0f}, -120.0f), "", 40.0f, pal::kText);
        row.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
        pill(
            c.card, "Watch" + std::to_string(i), fromTop(y, {220.0f, 78.0f}, 330.0f), "WATCH", std::nullopt,
            pal::kPanel,
            [watch = actions.watch, i] {
                // An empty std::function throws when called, so a window opened without a watch
                // action ignores the click. The row number is captured by value, as the loop
                // variable is gone by then.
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
    // Only a label on a tile, with no input component. The typed letters have to be written into
    // it from outside.
    text(field, "LeaderboardNameText", UiRect::stretch(), "", 60.0f, pal::kText, true);
    pill(name, "LeaderboardSend", fromTop(680.0f, {440.0f, kButtonHeight}), "SEND", SpriteShape::Check, pal::kGreen,
         actions.send);
    // No keys are set for this window, so Enter and Escape have no button here.
    finish(c.root);
    return c.root;
}

// Call it once, after the windows are built. A second call would make both cards taller again and
// add a second button to each. `submit` is copied for each window, not moved, because the loop
// needs it twice.
void addSubmitResultButtons(SceneObject& modals, std::function<void()> submit) {
    // Above the window's lowest buttons: "Challenge Failed" has two rows of them, the gift one.
    const std::pair<std::string, float> windows[] = {{AG::Modals::ChallengeFailed(), 410.0f},
                                                     {AG::Modals::GetGift(), 260.0f}};
    for (const auto& [name, fromBottomEdge] : windows) {
        SceneObject* root = modals.findChild(name);
        // A missing root leaves both pointers null, so the one test below covers a missing window,
        // a missing card and a missing summary. The loop then goes on to the other window.
        SceneObject* panel = root ? root->findChild("Card") : nullptr;
        auto* summary = root ? root->get<RunSummaryHolder>() : nullptr;
        if (!panel || !summary) {
            rf::log::error("addSubmitResultButtons: no window {} with a run summary", name);
            continue;
        }
        // The card grows by a row; what hangs from its top stays where it was.
        if (auto* r = panel->get<rf::UiRect>()) r->sizeDelta.y += 160.0f;
        // For "Challenge Failed" the card is now 1170 high and the button covers 340 to 480 above
        // its edge. It sits 10 over the replay button and starts 690 below the top, clear of the
        // score line that ends at 676.
        SceneObject& button = pill(*panel, "SubmitResult", fromBottom(fromBottomEdge, {520.0f, kButtonHeight}),
                                   "SUBMIT", SpriteShape::Crown, pal::kYellow, submit, 50.0f);
        // Hidden until the summary's owner shows it. The card keeps its extra 160 either way, so a
        // hidden button leaves an empty row.
        button.setActive(false);
        summary->Submit = &button;
    }
}

SceneObject& buildReplaysModal(SceneObject& canvas, ReplaysWindowActions actions) {
    Card c = card(canvas, "Replays", {980.0f, 1400.0f}, pal::kBlue, "Replays", true);
    closeCross(c, "ReplaysClose", actions.close);
    text(c.card, "ReplaysStatus", fromTop(215.0f, {880.0f, 60.0f}), "", 36.0f, pal::kTextMuted);
    // kReplayRows has to fit the card. Row i is centred at 310 + 128 * i and reaches 58 lower, so
    // a ninth row ends at 1392 of 1400 and a tenth would run off the card.
    for (int i = 0; i < kReplayRows; ++i) {
        const float y = 310.0f + float(i) * 128.0f;
        // Made before the row's text and buttons so that it lies behind them. It is their sibling,
        // not their parent, so hiding a row means hiding four objects with the same number.
        SceneObject& rowBack = make(c.card, "ReplayRowBack" + std::to_string(i), fromTop(y, {920.0f, 116.0f}));
        rowBack.add<rf::UiImage>(pal::kPanel, 24.0f);
        auto& row =
            text(c.card, "ReplayRow" + std::to_string(i), fromTop(y, {560.0f, 110.0f}, -165.0f), "", 32.0f, pal::kText);
        row.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
        // Across the card the text ends at 115, this button covers 130 to 310, and SHARE starts at
        // 315. Widening one of them means moving the others.
        pill(
            c.card, "ReplayWatch" + std::to_string(i), fromTop(y, {180.0f, 78.0f}, 220.0f), "WATCH", std::nullopt,
            pal::kBlue,
            [watch = actions.watch, i] {
                if (watch) watch(i);
            },
            32.0f);
        pill(
            c.card, "ReplayShare" + std::to_string(i), fromTop(y, {150.0f, 78.0f}, 390.0f), "SHARE", std::nullopt,
            pal::kPanelRaised,
            [share = actions.share, i] {
                // Either action may be left empty, and its buttons then do nothing.
                if (share) share(i);
            },
            30.0f);
    }
    finish(c.root);
    return c.root;
}

}  // namespace rowfall

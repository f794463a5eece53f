// "Launcher": the home screen, whose launcher component is Launcher (screens/home_launcher.h).
// Read top to bottom like a scene file:
//   1. camera and the screen canvas
//   2. top bar: the star count (the launcher's StarText) and help
//   3. the falling-rows emblem, the title, the best score and the last checkpoint
//   4. the buttons: play, daily challenge, ball shop, free stars
//   5. the launcher, then the windows on their own canvas above the screen, and the keys
//
// The daily challenge and the ball shop buttons load their scenes; in a build without one of those
// scenes registered, its button says so in a growl instead.
#include <functional>
#include <string>

#include "content/color_theme.h"
#include "content/palette.h"
#include "foundation/ag.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "presentation/animated_text.h"
#include "presentation/launcher_play_animation.h"
#include "presentation/ring_animation.h"
#include "scenes/scene_pieces.h"
#include "scenes/scenes.h"
#include "screens/home_launcher.h"
#include "screens/modal_windows.h"
#include "screens/replays_list.h"
#include "screens/screen_keys.h"
#include "screens/settings_window.h"
#include "screens/starter.h"

namespace rowfall {

namespace {

namespace pal = ui_palette;
using rf::UiRect;
using rf::Vec2;

constexpr const char* kComingSoon = "Coming soon";

Launcher* launcherOf(rf::Engine& e) { return e.findFirst<Launcher>(); }

/// A button handler that reaches the home launcher when clicked.
std::function<void()> toLauncher(rf::Engine& e, void (LauncherBase::*handler)()) {
    return [&e, handler] {
        if (Launcher* l = launcherOf(e)) (l->*handler)();
    };
}

/// Goes to `scene` through `handler` if that scene is in the game yet, else says it is coming.
std::function<void()> toSceneOrSoon(rf::Engine& e, const char* scene, void (LauncherBase::*handler)(),
                                    std::string what) {
    return [&e, scene, handler, what = std::move(what)] {
        Launcher* l = launcherOf(e);
        if (!l) return;
        if (e.hasScene(scene)) {
            (l->*handler)();
        } else {
            l->ConfigureAndOpenGrowlModal(what + ": " + kComingSoon);
        }
    };
}

rf::SceneObject& make(rf::SceneObject& parent, const char* name, const UiRect& r) {
    return rf::createUiObject(parent, name, r);
}

/// A pill button: a rounded fill with a shadow, an icon on the left and a bold caption, both in the
/// fill's ink.
rf::UiButton& pill(rf::SceneObject& parent, const char* name, const char* caption, rf::SpriteShape icon, rf::Color fill,
                   Vec2 size, float fontSize) {
    const rf::Color ink = pal::inkOn(fill);
    rf::SceneObject& b = make(parent, name, UiRect::anchored({0.5f, 0.5f}, {0, 0}, size));
    b.add<rf::UiImage>(fill, size.y * 0.5f).shadow = rf::UiShadow{};
    make(b, "Icon", UiRect::anchored({0, 0.5f}, {size.y * 0.6f, 0}, {size.y * 0.42f, size.y * 0.42f}))
        .add<rf::UiImage>(icon, ink);
    make(b, "Label", UiRect::stretch({size.y * 0.9f, size.y * 0.45f, 0, 0}))
        .add<rf::UiLabel>(caption, fontSize, ink, true);
    return b.add<rf::UiButton>();
}

/// A small "SOON" tag on the corner of a button whose screen is not in the game yet.
void soonTag(rf::SceneObject& button, Vec2 corner) {
    rf::SceneObject& tag = make(button, "Soon", UiRect::anchored({1, 1}, corner, {150, 56}));
    tag.add<rf::UiImage>(pal::kPink, 28.0f).shadow = rf::UiShadow{{0, -4}, rf::Color{0, 0, 0, 0.3f}, 6};
    make(tag, "Text", UiRect::stretch()).add<rf::UiLabel>("SOON", 32.0f, pal::inkOn(pal::kPink), true);
}

// ---------------------------------------------------------------------------------------------
// 2. Top bar

rf::UiLabel& buildTopBar(rf::Engine& e, rf::SceneObject& canvas) {
    rf::SceneObject& bar = make(canvas, "TopBar", UiRect::horizontalBand(1.0f, -100.0f, 130.0f, 40.0f, 40.0f));

    rf::UiLabel& starText = starPill(bar, UiRect::anchored({0, 0.5f}, {150, 0}, {300, 110}), 68.0f, {112, 28, 0, 0});

    rf::UiButton& help = roundIconButton(bar, "HelpButton", UiRect::anchored({1, 0.5f}, {-55, 0}, {110, 110}),
                                         rf::SpriteShape::Question, pal::kTextMuted, 60.0f);
    help.onClick = toLauncher(e, &LauncherBase::OpenHelpPopupWindow);
    help.object().add<RingAnimation>();  // the help button breathes gently, so a new player finds it

    roundIconButton(bar, "SettingsButton", UiRect::anchored({1, 0.5f}, {-185, 0}, {110, 110}), rf::SpriteShape::Gear,
                    pal::kTextMuted, 60.0f)
        .onClick = [&e] {
        if (rf::SceneObject* modals = e.findByName("Modals")) openSettingsWindow(*modals);
    };
    return starText;
}

// ---------------------------------------------------------------------------------------------
// 3. Emblem, title, best score, last checkpoint

void buildEmblem(rf::SceneObject& canvas) {
    // Three short rows of numbered bricks and a ball below them: the game at a glance.
    rf::SceneObject& emblem = make(canvas, "Emblem", UiRect::anchored({0.5f, 0.72f}, {0, 130}, {520, 320}));
    struct Brick {
        int column;
        int row;
        rf::Color colour;
        const char* count;
    };
    const Brick bricks[] = {
        {0, 2, pal::kPink, "7"}, {1, 2, pal::kOrange, "12"}, {3, 2, pal::kViolet, "3"}, {1, 1, pal::kYellow, "5"},
        {2, 1, pal::kBlue, "9"}, {3, 1, pal::kGreen, "2"},   {0, 0, pal::kViolet, "4"}, {3, 0, pal::kPink, "1"},
    };
    constexpr float kCell = 112.0f;
    for (const Brick& b : bricks) {
        const Vec2 at{(float(b.column) - 1.5f) * kCell, (float(b.row) - 1.0f) * kCell};
        rf::SceneObject& brick = make(emblem, "Brick", UiRect::anchored({0.5f, 0.5f}, at, {100, 100}));
        brick.add<rf::UiImage>(b.colour, 18.0f).shadow = rf::UiShadow{{0, -8}, rf::Color{0, 0, 0, 0.35f}, 8};
        // The same readable ink as the game's bricks: dark digits on the light colours.
        make(brick, "Count", UiRect::stretch())
            .add<rf::UiLabel>(b.count, 48.0f, My::ColorTheme::CounterColorOn(b.colour), true)
            .shadow = rf::UiShadow{{0, -3}, rf::Color{0, 0, 0, 0.3f}, 0};
    }
    rf::SceneObject& ball =
        make(emblem, "EmblemBall", UiRect::anchored({0.5f, 0.5f}, {0.5f * kCell, -kCell}, {46, 46}));
    ball.add<rf::UiImage>(rf::SpriteShape::Circle, pal::kText);
    ball.add<rf::UiAnimation>(rf::UiAnimationKind::Bob, 16.0f, 1.4f).unscaledTime = true;
    ball.add<LauncherPlayAnimation>();  // the ball swells and settles, inviting a game
}

rf::UiLabel& buildTitle(rf::SceneObject& canvas) {
    auto& title = make(canvas, "Title", UiRect::anchored({0.5f, 0.72f}, {0, -180}, {960, 200}))
                      .add<rf::UiLabel>("ROWFALL", 160.0f, pal::kText, true);
    title.shadow = rf::UiShadow{{0, -9}, pal::kViolet.withAlpha(0.6f), 0};
    // Tapping the title plays the title card again.
    rf::SceneObject& titleObject = title.object();
    titleObject.get<rf::UiLabel>()->raycastTarget = true;
    titleObject.add<Starter>();
    titleObject.add<rf::UiButton>().onClick = [&titleObject] {
        if (Starter* s = titleObject.get<Starter>()) s->StartGame();
    };

    rf::SceneObject& tagline = make(canvas, "Tagline", UiRect::anchored({0.5f, 0.72f}, {0, -310}, {900, 60}));
    tagline.add<rf::UiLabel>("Aim. Bounce. Clear the rows.", 44.0f, pal::kTextMuted);
    tagline.add<AnimatedText>();  // typed in letter by letter

    // Both records, each named: the game's "Best" is the level, the score is kept at game over.
    rf::SceneObject& best = make(canvas, "BestPill", UiRect::anchored({0.5f, 0.72f}, {0, -400}, {960, 96}));
    best.add<rf::UiImage>(pal::kPanel, 48.0f);
    make(best, "Crown", UiRect::anchored({0, 0.5f}, {62, 0}, {54, 54}))
        .add<rf::UiImage>(rf::SpriteShape::Crown, pal::kYellow);
    const Preferences& pref = AG::Instance().pref;
    make(best, "BestText", UiRect::stretch({100, 30, 0, 0}))
        .add<rf::UiLabel>(
            "BEST LEVEL  " + std::to_string(pref.BestLevel) + "     BEST SCORE  " + std::to_string(pref.BestScore),
            36.0f, pal::kTextMuted, true);

    auto& checkpoint = make(canvas, "LastCheckpointText", UiRect::anchored({0.5f, 0.72f}, {0, -490}, {800, 64}))
                           .add<rf::UiLabel>("", 44.0f, pal::kGreen, true);
    return checkpoint;
}

// ---------------------------------------------------------------------------------------------
// 4. Buttons, low on the screen where thumbs reach

void buildButtons(rf::Engine& e, rf::SceneObject& canvas) {
    rf::SceneObject& column = make(canvas, "Buttons", UiRect::anchored({0.5f, 0.0f}, {0, 470}, {900, 620}));
    auto& layout = column.add<rf::UiVerticalLayout>();
    layout.spacing = 40;
    layout.fillAcross = true;

    rf::UiButton& play = pill(column, "PlayButton", "PLAY", rf::SpriteShape::Play, pal::kGreen, {900, 190}, 80.0f);
    play.focusFirst = true;  // Enter or A starts a game at once
    play.onClick = toLauncher(e, &LauncherBase::StartNormalGame);
    play.object().add<rf::UiAnimation>(rf::UiAnimationKind::Pulse, 0.03f, 1.6f).unscaledTime = true;

    rf::UiButton& daily =
        pill(column, "DailyButton", "DAILY CHALLENGE", rf::SpriteShape::Calendar, pal::kViolet, {900, 150}, 54.0f);
    daily.onClick = toSceneOrSoon(e, AG::Scenes::DailyChallenge, &LauncherBase::OpenDailyChallenge, "Daily challenge");
    if (!e.hasScene(AG::Scenes::DailyChallenge)) soonTag(daily.object(), {-40, 0});

    rf::SceneObject& row = make(column, "SmallButtons", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {900, 150}));
    auto& rowLayout = row.add<rf::UiHorizontalLayout>();
    rowLayout.spacing = 40;
    rowLayout.fillAcross = true;
    rf::UiButton& shop = pill(row, "ShopButton", "BALLS", rf::SpriteShape::Ball, pal::kBlue, {430, 150}, 54.0f);
    shop.onClick = toSceneOrSoon(e, AG::Scenes::ChangeBall, &LauncherBase::OpenChangeBallScene, "Ball shop");
    if (!e.hasScene(AG::Scenes::ChangeBall)) soonTag(shop.object(), {-30, 0});
    rf::UiButton& free = pill(row, "FreeStarsButton", "FREE", rf::SpriteShape::Video, pal::kYellow, {430, 150}, 54.0f);
    free.onClick = toLauncher(e, &LauncherBase::WatchADForFreeStars);
}

/// The kept replays: a small button under the others, and the window it opens.
void buildReplays(rf::SceneObject& canvas, rf::SceneObject& modals) {
    rf::SceneObject& holder = make(canvas, "ReplaysHolder", UiRect::anchored({0.5f, 0.0f}, {0, 95}, {420, 100}));
    rf::UiButton& open =
        pill(holder, "ReplaysButton", "REPLAYS", rf::SpriteShape::Video, pal::kPanel, {420, 100}, 40.0f);
    ReplaysList& list = modals.add<ReplaysList>();
    rf::Ref<ReplaysList> ref(&list);
    rf::SceneObject& window = buildReplaysModal(modals, {[ref] {
                                                             if (ref && ref->window) ref->window->close();
                                                         },
                                                         [ref](int row) {
                                                             if (ref) ref->watch(row);
                                                         },
                                                         [ref](int row) {
                                                             if (ref) ref->share(row);
                                                         }});
    list.window = window.get<rf::ModalWindow>();
    for (int i = 0; i < kReplayRows; ++i) {
        const std::string n = std::to_string(i);
        if (auto* row = window.findChild("Card")->findChild("ReplayRow" + n))
            list.rows.emplace_back(row->get<rf::UiLabel>());
        if (auto* back = window.findChild("Card")->findChild("ReplayRowBack" + n))
            list.rowBacks.emplace_back(back->get<rf::UiImage>());
        list.watchButtons.emplace_back(window.findChild("Card")->findChild("ReplayWatch" + n));
        list.shareButtons.emplace_back(window.findChild("Card")->findChild("ReplayShare" + n));
    }
    if (auto* status = window.findChild("Card")->findChild("ReplaysStatus")) list.status = status->get<rf::UiLabel>();
    open.onClick = [ref] {
        if (ref) ref->open();
    };
}

}  // namespace

void buildLauncher(rf::Engine& e) {
    // Everything here that moves says so (the gentle pulses and bobs, the tweens of the windows,
    // the typed tagline, a clip, a progress bar), so the window can draw the idle screen at a lower
    // rate and rest when nothing moves.
    e.setSceneCalm(true);

    // 1. Camera and screen canvas
    e.create("Main Camera").add<rf::Camera>().background = pal::kBackground;
    rf::SceneObject& canvas = e.create("Canvas");
    canvas.add<rf::UiCanvas>();

    rf::UiLabel& starText = buildTopBar(e, canvas);
    buildEmblem(canvas);
    rf::UiLabel& checkpoint = buildTitle(canvas);
    buildButtons(e, canvas);

    // 5. The launcher first: the windows' listeners remember the home launcher they find.
    rf::SceneObject& launcherObject = e.create("Launcher");
    launcherObject.addWith<Launcher>([&](Launcher& l) {
        l.StarText = &starText;
        l.LastCheckpointText = &checkpoint;
    });

    rf::SceneObject& modals = buildModalCanvas(e);
    buildLauncherSceneModals(modals);
    buildReplays(canvas, modals);
    buildGrowlModal(modals);  // the "coming soon" notes
    buildSettingsModal(modals);

    // Escape at home asks before it leaves the game (a stray press would end it at once); Enter plays.
    rf::SceneObject& quitWindow = buildQuitConfirmModal(modals, [&e] { e.quit(); });
    modals.addWith<ScreenKeys>([&e, &quitWindow](ScreenKeys& k) {
        k.back = [&quitWindow] {
            if (auto* w = quitWindow.get<rf::ModalWindow>()) w->open();
        };
        k.confirm = toLauncher(e, &LauncherBase::StartNormalGame);
    });
}

}  // namespace rowfall

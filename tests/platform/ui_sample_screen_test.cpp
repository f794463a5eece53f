// The sample screen: a home screen with a modal over it, written as a picture to judge the look.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/ui_test_support.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"

namespace {

using rf::Color;
using rf::SceneObject;
using rf::UiRect;
using rf::Vec2;
using rf::test::kFrame;

// A home screen with a modal over it, written to $ROWFALL_UI_PNG or /tmp/rowfall_ui.png (and the
// home screen alone beside it, "_home.png") so the look can be judged by eye.

TEST(UiShowcase, WritesSampleScreen) {
    namespace pal = rowfall::ui_palette;
    rf::Engine engine;
    // The width decides the scale: min(540 / 1080, 1080 / 1920) = 0.5, so the canvas is 1080 by
    // 2160 units.
    const Vec2 screen{540, 1080};  // a little narrower than the reference: the canvas extends upward
    engine.input().setScreenSize(screen);
    auto target = rf::SurfaceTarget::create(int(screen.x), int(screen.y));
    ASSERT_NE(target, nullptr);
    rf::TextSystem text;
    // Declared after the target and the text system, so it is destroyed before both. It draws
    // through the target's renderer, which must outlive it.
    auto painter = std::make_unique<rf::Painter>(target->renderer());
    auto& render = engine.addSystem<rf::RenderSystem>();
    engine.create("Camera").add<rf::Camera>().background = pal::kBackground;

    SceneObject& canvasObj = engine.create("Canvas");
    canvasObj.add<rf::UiCanvas>();
    const auto make = [&](SceneObject& parent, const char* name, const UiRect& r) -> SceneObject& {
        return rf::createUiObject(parent, name, r);
    };
    const rf::UiShadow soft{};
    const rf::UiShadow textShadow{{0, -4}, Color{0, 0, 0, 0.35f}, 0};

    // Top bar: star count and settings.
    SceneObject& bar = make(canvasObj, "TopBar", UiRect::horizontalBand(1.0f, -90.0f, 120.0f, 40.0f, 40.0f));
    // A centre 130 from the left with a width of 260 puts the pill flush with the bar's left edge.
    // The corner radius of 48 is half the height, which makes the ends round.
    SceneObject& stars = make(bar, "Stars", UiRect::anchored({0, 0.5f}, {130, 0}, {260, 96}));
    stars.add<rf::UiImage>(pal::kPanel, 48.0f);
    make(stars, "StarIcon", UiRect::anchored({0, 0.5f}, {52, 0}, {60, 60}))
        .add<rf::UiImage>(rf::SpriteShape::Star, pal::kYellow);
    // The left margin of 96 clears the star icon, which spans 22..82 within the pill.
    auto& starText =
        make(stars, "StarText", UiRect::stretch({96, 24, 0, 0})).add<rf::UiLabel>("1,250", 44.0f, pal::kText, true);
    starText.alignment = {rf::HAlign::Left, rf::VAlign::Middle};
    SceneObject& gear = make(bar, "Settings", UiRect::anchored({1, 0.5f}, {-48, 0}, {96, 96}));
    gear.add<rf::UiImage>(pal::kPanel, 48.0f);
    // No handler is given, so the button is there for its look alone.
    gear.add<rf::UiButton>();
    make(gear, "GearIcon", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {56, 56}))
        .add<rf::UiImage>(rf::SpriteShape::Gear, pal::kTextMuted);

    // Title and best score.
    auto& title = make(canvasObj, "Title", UiRect::anchored({0.5f, 0.75f}, {0, 60}, {900, 200}))
                      .add<rf::UiLabel>("ROWFALL", 150.0f, pal::kText, true);
    title.shadow = rf::UiShadow{{0, -8}, pal::kViolet.withAlpha(0.55f), 0};
    // The anchor lies at 0.75 * 2160 = 1620. The title is centred at 1680 and reaches down to
    // 1580, and this box tops out at 1575, just below it.
    SceneObject& best = make(canvasObj, "Best", UiRect::anchored({0.5f, 0.75f}, {0, -90}, {420, 90}));
    best.add<rf::UiImage>(pal::kPanel, 45.0f);
    make(best, "Crown", UiRect::anchored({0, 0.5f}, {60, 0}, {52, 52}))
        .add<rf::UiImage>(rf::SpriteShape::Crown, pal::kYellow);
    auto& bestText = make(best, "BestText", UiRect::stretch({100, 30, 0, 0}))
                         .add<rf::UiLabel>("BEST  348", 40.0f, pal::kTextMuted, true);
    bestText.alignment = {rf::HAlign::Centre, rf::VAlign::Middle};

    // Two pill buttons with icons, low on the screen where thumbs reach.
    SceneObject& column = make(canvasObj, "Buttons", UiRect::anchored({0.5f, 0.0f}, {0, 520}, {640, 360}));
    auto& layout = column.add<rf::UiVerticalLayout>();
    layout.spacing = 40;
    layout.fillAcross = true;
    const auto pill = [&](const char* name, const char* label, rf::SpriteShape icon, Color fill, Color ink) {
        SceneObject& b = make(column, name, UiRect::anchored({0.5f, 0.5f}, {0, 0}, {640, 160}));
        auto& img = b.add<rf::UiImage>(fill, 80.0f);
        img.shadow = soft;
        b.add<rf::UiButton>();
        make(b, "Icon", UiRect::anchored({0, 0.5f}, {100, 0}, {72, 72})).add<rf::UiImage>(icon, ink);
        // Equal margins of 120 keep the label centred in the whole pill rather than in the space
        // right of the icon.
        make(b, "Label", UiRect::stretch({120, 120, 0, 0})).add<rf::UiLabel>(label, 64.0f, ink, true);
        return &b;
    };
    pill("Play", "PLAY", rf::SpriteShape::Play, pal::kGreen, pal::kInk);
    pill("Daily", "DAILY", rf::SpriteShape::Calendar, pal::kViolet, pal::kText);

    // The modal: a level-up card with a progress bar.
    SceneObject& windowRoot = make(canvasObj, "RewardWindow", UiRect::stretch());
    SceneObject& card = make(windowRoot, "Card", UiRect::anchored({0.5f, 0.5f}, {0, 120}, {820, 700}));
    auto& cardImage = card.add<rf::UiImage>(pal::kPanelRaised, 56.0f);
    cardImage.shadow = rf::UiShadow{{0, -18}, Color{0, 0, 0, 0.45f}, 30};
    // The ribbon is the card's top 160 units and shares the card's corner radius of 56, so their
    // upper corners coincide.
    SceneObject& ribbon = make(card, "Ribbon", UiRect::horizontalBand(1.0f, -80.0f, 160.0f));
    ribbon.add<rf::UiImage>(pal::kPink, 56.0f);
    make(ribbon, "Square", UiRect::horizontalBand(0.0f, 28.0f, 56.0f))
        .add<rf::UiImage>(pal::kPink);  // squares the lower corners
    make(ribbon, "Heading", UiRect::stretch()).add<rf::UiLabel>("LEVEL UP!", 72.0f, pal::kText, true).shadow =
        textShadow;
    SceneObject& badge = make(card, "Badge", UiRect::anchored({0.5f, 1.0f}, {0, -270}, {140, 140}));
    badge.add<rf::UiImage>(rf::SpriteShape::Circle, pal::kYellow).shadow =
        rf::UiShadow{{0, -8}, Color{0, 0, 0, 0.3f}, 0};
    make(badge, "Star", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {84, 84}))
        .add<rf::UiImage>(rf::SpriteShape::Star, Color{1, 1, 1});
    make(card, "Caption", UiRect::anchored({0.5f, 1.0f}, {0, -395}, {700, 60}))
        .add<rf::UiLabel>("Next ball skin", 42.0f, pal::kTextMuted);
    SceneObject& track = make(card, "Track", UiRect::anchored({0.5f, 1.0f}, {0, -470}, {660, 60}));
    track.add<rf::UiImage>(pal::kTrack, 30.0f);
    SceneObject& fill = make(track, "Fill", UiRect::stretch(rf::UiMargins::all(7)));
    // The fill is inset by 7 within a track of radius 30, so a radius of 23 keeps the two curves
    // parallel.
    auto& fillImage = fill.add<rf::UiImage>(pal::kYellow, 23.0f);
    // The percentage label below is plain text, so the two have to be changed together.
    fillImage.fillAmount = 0.68f;
    make(track, "Percent", UiRect::stretch()).add<rf::UiLabel>("68%", 34.0f, pal::kInk, true);
    SceneObject& collect = make(card, "Collect", UiRect::anchored({0.5f, 0.0f}, {0, 100}, {460, 124}));
    collect.add<rf::UiImage>(pal::kGreen, 62.0f).shadow = soft;
    collect.add<rf::UiButton>();
    make(collect, "Label", UiRect::stretch()).add<rf::UiLabel>("COLLECT", 52.0f, pal::kInk, true);
    auto& window = windowRoot.add<rf::ModalWindow>();

    const char* env = std::getenv("ROWFALL_UI_PNG");
    // An empty variable counts as unset. The process id in the default name keeps test runs that
    // go on at the same time from writing over each other's pictures.
    const std::string path =
        env && *env
            ? env
            : (std::filesystem::temp_directory_path() / ("rowfall_ui_" + std::to_string(::getpid()) + ".png")).string();
    // The ending is cut off before the suffix goes on, so "a.png" and "a" both give "a_home.png".
    const std::string homePath = path.substr(0, path.size() - (path.ends_with(".png") ? 4 : 0)) + "_home.png";

    // The window hides its contents in the first frame, so these frames have to run before the
    // home screen is drawn without it.
    for (int i = 0; i < 2; ++i) {
        engine.input().beginFrame();
        engine.runFrame(kFrame);
    }
    render.draw(*painter);
    ASSERT_TRUE(rf::savePng(target->renderer(), homePath));

    engine.time().setScale(0.0f);  // the game pauses behind a window
    window.open();
    // Half a second of frames lets the pop-in finish, so the picture shows the card at its full
    // size. The window moves although the game's time scale is 0.
    for (int i = 0; i < 30; ++i) {
        engine.input().beginFrame();
        engine.runFrame(kFrame);
    }
    ASSERT_FALSE(window.closing());
    render.draw(*painter);
    ASSERT_TRUE(rf::savePng(target->renderer(), path));
    if (!env || !*env) {  // kept only when asked for
        std::filesystem::remove(path);
        std::filesystem::remove(homePath);
    }
    // The skip comes last, so the pictures are still drawn and written without a font and the
    // result only notes that the text is absent.
    if (!text.available()) GTEST_SKIP() << "written without text: no DejaVu font installed";
}

}  // namespace

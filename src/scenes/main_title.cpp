// "Main": the title card the program opens with (Starter.StartGame loads it too). It shows the
// name over a few falling rows for a moment, then the home screen "Launcher" follows; a tap, a
// click or a key skips the wait.
#include "content/palette.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"
#include "screens/title_screen.h"

namespace rowfall {

namespace {
namespace pal = ui_palette;
using rf::UiRect;
}  // namespace

void buildMain(rf::Engine& e) {
    e.create("Main Camera").add<rf::Camera>().background = pal::kBackground;
    rf::SceneObject& canvas = e.create("Canvas");
    canvas.add<rf::UiCanvas>();

    // A band of bricks across the middle, each bobbing a little out of step with the next.
    rf::SceneObject& band = rf::createUiObject(canvas, "Bricks", UiRect::anchored({0.5f, 0.5f}, {0, 330}, {960, 140}));
    const rf::Color colours[] = {pal::kPink, pal::kOrange, pal::kYellow, pal::kGreen, pal::kBlue, pal::kViolet};
    for (int i = 0; i < 6; ++i) {
        rf::SceneObject& brick = rf::createUiObject(
            band, "Brick", UiRect::anchored({0.5f, 0.5f}, {(float(i) - 2.5f) * 150.0f, 0}, {124, 124}));
        brick.add<rf::UiImage>(colours[i], 24.0f).shadow = rf::UiShadow{{0, -8}, rf::Color{0, 0, 0, 0.35f}, 8};
        auto& bob = brick.add<rf::UiAnimation>(rf::UiAnimationKind::Bob, 14.0f, 1.2f);
        bob.unscaledTime = true;
        bob.phase = float(i) / 6.0f;
    }

    auto& title = rf::createUiObject(canvas, "Title", UiRect::anchored({0.5f, 0.5f}, {0, 60}, {1000, 220}))
                      .add<rf::UiLabel>("ROWFALL", 180.0f, pal::kText, true);
    title.shadow = rf::UiShadow{{0, -10}, pal::kViolet.withAlpha(0.6f), 0};
    rf::createUiObject(canvas, "Tagline", UiRect::anchored({0.5f, 0.5f}, {0, -80}, {900, 70}))
        .add<rf::UiLabel>("Aim. Bounce. Clear the rows.", 48.0f, pal::kTextMuted);

    rf::SceneObject& hint = rf::createUiObject(canvas, "TapHint", UiRect::anchored({0.5f, 0.0f}, {0, 260}, {800, 70}));
    hint.add<rf::UiLabel>("Tap to start", 46.0f, pal::kTextMuted, true);
    auto& blink = hint.add<rf::UiAnimation>(rf::UiAnimationKind::Blink, 0.7f, 1.2f);
    blink.unscaledTime = true;

    e.create("Title Screen").add<TitleScreen>();
}

}  // namespace rowfall

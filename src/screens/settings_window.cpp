/*
 * Builds the settings card and turns each press on it into a change of the stored player settings.
 * A change edits the settings first and then goes through changed(), which saves them, hands them
 * to the running systems and redraws every value. Remapping a control spans several frames:
 * StartRemap notes what is awaited, onFrame takes the answering press and finishRemap ends the
 * wait. Values are found by object name, so the names given while building and those used in
 * Refresh must stay the same.
 */
#include "screens/settings_window.h"

#include <algorithm>
#include <array>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "audio/audio_center.h"
#include "content/color_theme.h"
#include "content/palette.h"
#include "foundation/ag.h"
#include "foundation/player_settings.h"
#include "platform/input/glyphs.h"
#include "platform/input/input.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "round/target.h"
#include "screens/launcher_base.h"

namespace rowfall {

namespace {

namespace pal = ui_palette;
using rf::Color;
using rf::SceneObject;
using rf::UiRect;

constexpr float kRowHeight = 104.0f;
// Equal to the row height, so rows touch; buttons 96 high leave a gap of 8 between rows.
constexpr float kRowStep = 104.0f;
constexpr float kLabelSize = 44.0f;

SceneObject& make(SceneObject& parent, const std::string& name, const UiRect& r) {
    return rf::createUiObject(parent, name, r);
}

// Places a rectangle by its distance below the parent's top edge and its offset from the centre
// line. The distance is negated because y grows upwards: 200 becomes -200, and the next row's 304
// becomes -304.
UiRect at(float fromTop, float x, float width, float height = kRowHeight) {
    return UiRect::anchored({0.5f, 1.0f}, {x, -fromTop}, {width, height});
}

rf::UiLabel& label(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& text,
                   Color colour = pal::kText, bool bold = false, rf::HAlign align = rf::HAlign::Centre) {
    auto& l = make(parent, name, r).add<rf::UiLabel>(text, kLabelSize, colour, bold);
    l.alignment = {align, rf::VAlign::Middle};
    return l;
}

/// A rounded button with a centred caption (its child "Label").
SceneObject& button(SceneObject& parent, const std::string& name, const UiRect& r, const std::string& caption,
                    Color fill, Color ink, std::function<void()> click) {
    SceneObject& b = make(parent, name, r);
    b.add<rf::UiImage>(fill, 999.0f);
    b.add<rf::UiButton>(std::move(click));
    // The caption sits on a child and not on the button itself, which is why setLabel has a second
    // lookup.
    label(b, "Label", UiRect::stretch({16, 16, 0, 0}), caption, ink, true);
    return b;
}

// Binds a method and its arguments into a click handler. It holds a handle instead of a bare
// pointer, so a click that arrives after the window is gone does nothing. The arguments are
// copied, so each button keeps its own step or action.
template <class... Args>
std::function<void()> on(SettingsWindow& w, void (SettingsWindow::*method)(Args...), Args... args) {
    return [ref = rf::Ref<SettingsWindow>(&w), method, args...] {
        if (SettingsWindow* live = ref.get()) (live->*method)(args...);
    };
}

// Sets the text of a plain label or of a button's caption. An unknown name is passed over without
// a log entry, so a renamed object shows up only as a value that stays as it was.
void setLabel(SceneObject& root, const std::string& name, const std::string& text) {
    SceneObject* o = root.findChild(name);
    if (!o) return;
    if (rf::UiLabel* l = o->get<rf::UiLabel>()) {
        l->text = text;
    } else if (SceneObject* inner = o->findChild("Label")) {
        if (rf::UiLabel* il = inner->get<rf::UiLabel>()) il->text = text;
    }
}

/// Moves a volume by `by`. Its switch follows: silent is off, any volume is on (switching off keeps
/// the volume). Returns whether the switch turned, after saving it.
bool moveVolume(int& volume, bool& isOn, int by) {
    volume = std::clamp(volume + by, 0, PlayerSettings::kMaxVolume);
    // A switch that already agrees with the volume needs no work. With the switch off and a kept
    // volume of 40, even a step down to 30 turns it on, since 30 is still above zero.
    if ((volume > 0) == isOn) return false;
    isOn = volume > 0;
    // Saves the switch only; the volume belongs to the player settings, which changed() saves
    // afterwards.
    AG::Instance().pref.Save();
    return true;
}

// The object names of an action's two remap buttons, shared by the builder and Refresh so that
// they cannot drift apart.
std::string actionKey(rf::Action a) { return std::string("SettingsKey") + rf::actionName(a); }
std::string actionPad(rf::Action a) { return std::string("SettingsPad") + rf::actionName(a); }

}  // namespace

// Hands every setting to the system that uses it; audio, tweens, renderer and colour theme are
// skipped when absent. Volumes and aim speed are stored as percentages and passed on as factors,
// so 80 becomes 0.8.
void applyPlayerSettings(const PlayerSettings& settings, rf::Engine& engine) {
    rf::Input& in = engine.input();
    in.setBindings(settings.bindings);
    in.setAimSensitivity(float(settings.aimSensitivity) / 100.0f);
    if (AudioCenter* audio = AudioCenter::Instance())
        audio->SetVolumes(float(settings.effectsVolume) / 100.0f, float(settings.musicVolume) / 100.0f);
    if (auto* tweens = engine.system<rf::TweenSystem>()) tweens->reducedMotion = settings.reducedMotion;
    rf::UiSystem::of(engine).textScale = settings.largeText ? rf::UiSystem::kLargeText : 1.0f;
    // Copied from the UI system, so the line above has to run first for both to use the same
    // scale.
    if (auto* render = engine.system<rf::RenderSystem>()) render->textScale = rf::UiSystem::of(engine).textScale;
    const BrickLook look{settings.colourBlind, settings.highContrast};
    // Every settings change comes through here, so the comparison keeps a volume step from
    // recolouring all bricks. The new look is stored before the bricks are told to recolour.
    if (My::ColorTheme* theme = My::ColorTheme::Instance(); theme && theme->look != look) {
        theme->look = look;
        for (Target* brick : engine.findAll<Target>()) brick->SetMaterialColor();  // the board in play
    }
}

// The values and switch captions are built empty; this first call fills them in.
void SettingsWindow::onFirstFrame() { Refresh(); }

// The common end of every edit. Callers change the stored settings beforehand, because saving,
// applying and redrawing all read from there.
void SettingsWindow::changed() {
    AG& ag = AG::Instance();
    ag.settings.Save();
    applyPlayerSettings(ag.settings, engine());
    Refresh();
}

void SettingsWindow::ChangeEffects(int by) {
    AG& ag = AG::Instance();
    // The audio centre's switch is touched only when the volume crosses between silent and
    // audible, and before the click is asked for.
    if (moveVolume(ag.settings.effectsVolume, ag.pref.isSoundOn, by))
        if (AudioCenter* audio = AudioCenter::Instance()) audio->SoundStatus = ag.pref.isSoundOn;
    AudioCenter::PlayUIButtonClick();
    changed();
}

void SettingsWindow::ChangeMusic(int by) {
    AG& ag = AG::Instance();
    // Called only when the switch turns; an ordinary volume step reaches the audio centre through
    // changed().
    if (moveVolume(ag.settings.musicVolume, ag.pref.isMusicOn, by)) AudioCenter::PlayGameMusic(ag.pref.isMusicOn);
    changed();
}

void SettingsWindow::ChangeSensitivity(int by) {
    AG& ag = AG::Instance();
    // A step past either limit stops at the limit.
    ag.settings.aimSensitivity =
        std::clamp(ag.settings.aimSensitivity + by, PlayerSettings::kMinSensitivity, PlayerSettings::kMaxSensitivity);
    changed();
}

// Takes a pointer to the member, so the four on/off settings share one path for flipping, saving
// and applying.
void SettingsWindow::flip(bool PlayerSettings::*setting) {
    PlayerSettings& s = AG::Instance().settings;
    s.*setting = !(s.*setting);
    changed();
}

void SettingsWindow::ToggleReducedMotion() { flip(&PlayerSettings::reducedMotion); }
void SettingsWindow::ToggleTextSize() { flip(&PlayerSettings::largeText); }
void SettingsWindow::ToggleHighContrast() { flip(&PlayerSettings::highContrast); }
void SettingsWindow::ToggleColourBlind() { flip(&PlayerSettings::colourBlind); }

// Only records which action and which device are awaited; the binding stays untouched until
// onFrame sees a press. Starting another remap meanwhile replaces this one. Nothing needs saving
// yet, hence Refresh and not changed().
void SettingsWindow::StartRemap(rf::Action action, bool controller) {
    waiting_ = true;
    waitingController_ = controller;
    waitingFor_ = action;
    note_ = controller ? std::string("Press a controller button for ") + rf::actionLabel(action) + " (B keeps it)"
                       : std::string("Press a key for ") + rf::actionLabel(action) + " (Escape keeps it)";
    Refresh();
}

void SettingsWindow::ResetControls() {
    // Drops a pending remap, so the next press is not taken as an answer and the redraw shows the
    // default glyph instead of "...".
    waiting_ = false;
    AG::Instance().settings.bindings = rf::Bindings::defaults();
    note_ = "Controls are back as they were made";
    changed();
}

void SettingsWindow::Close() {
    // The window component sits on the same root object as this script.
    waiting_ = false;
    if (auto* w = object().get<rf::ModalWindow>()) w->close();
}

// Ends a remap whether it succeeded, was refused or was cancelled. The wait must be over before
// changed(), whose Refresh would otherwise still draw "..." on the button.
void SettingsWindow::finishRemap(const std::string& note) {
    waiting_ = false;
    note_ = note;
    changed();
}

void SettingsWindow::onFrame() {
    // Nothing to answer and nothing pressed: most frames, open or not.
    if (!waiting_ && !engine().input().anyPressed()) return;
    auto* window = object().get<rf::ModalWindow>();
    // A pending remap gets here every frame, so a window closed by some other route drops the
    // wait, and the first press after reopening is not taken for a binding.
    if (!window || !window->isOpen()) {
        waiting_ = false;
        return;
    }
    rf::UiSystem& ui = rf::UiSystem::of(engine());
    // With another window on top the press belongs to that one; a pending remap stays pending.
    if (ui.topWindow() != window) return;
    const rf::Input& in = engine().input();
    if (!waiting_) {
        if (in.backPressed()) Close();
        return;
    }
    // Every key of this frame is the answer: the focus walk must not act on it too.
    ui.claimKeys();
    // Tested before the press is read as a binding, so a back press cancels either kind of remap
    // and cannot be bound here.
    if (in.backPressed()) return finishRemap("Kept as it was");
    rf::Bindings& b = AG::Instance().settings.bindings;
    std::string why;
    if (waitingController_) {
        const rf::PadButton pressed = in.firstPadPressed();
        // No controller button this frame, perhaps a keyboard key instead: keep waiting.
        if (pressed == rf::PadButton::None) return;
        // A refused binding ends the wait too, with the reason as the note; the player has to
        // press the remap button again for another try.
        if (!b.bindButton(waitingFor_, pressed, why)) return finishRemap(why);
        finishRemap(std::string(rf::actionLabel(waitingFor_)) + " is now " + rf::padButtonName(pressed));
    } else {
        const rf::Key pressed = in.firstKeyPressed();
        // No key that can be bound was pressed, so the wait goes on.
        if (pressed == rf::Key::Other) return;
        if (!b.bindKey(waitingFor_, pressed, why)) return finishRemap(why);
        finishRemap(std::string(rf::actionLabel(waitingFor_)) + " is now " + rf::keyName(pressed));
    }
}

// Redraws every value from the stored settings instead of only the one that changed, so a reset or
// a volume step needs no drawing code of its own.
void SettingsWindow::Refresh() {
    const PlayerSettings& s = AG::Instance().settings;
    SceneObject& root = object();
    setLabel(root, "SettingsEffectsValue", std::to_string(s.effectsVolume));
    setLabel(root, "SettingsMusicValue", std::to_string(s.musicVolume));
    setLabel(root, "SettingsAimValue", std::to_string(s.aimSensitivity) + "%");
    setLabel(root, "SettingsMotion", s.reducedMotion ? "On" : "Off");
    setLabel(root, "SettingsTextSize", s.largeText ? PlayerSettings::kTextLarge : PlayerSettings::kTextNormal);
    setLabel(root, "SettingsContrast", s.highContrast ? "High" : "Normal");
    setLabel(root, "SettingsColours", s.colourBlind ? "Colour-blind" : "Standard");
    // Asked anew at each redraw, so the button glyphs follow the controller family known at that
    // moment.
    const rf::PadFamily family = engine().input().padFamily();
    // The cast relies on the actions being numbered from 0 to kActionCount - 1 without gaps.
    for (std::size_t i = 0; i < rf::kActionCount; ++i) {
        const auto a = static_cast<rf::Action>(i);
        // Action and device together single out one button, so at most one shows "...".
        const bool waitKey = waiting_ && !waitingController_ && waitingFor_ == a;
        const bool waitPad = waiting_ && waitingController_ && waitingFor_ == a;
        setLabel(root, actionKey(a), waitKey ? "..." : rf::keyGlyph(s.bindings.key(a)));
        setLabel(root, actionPad(a), waitPad ? "..." : rf::padGlyph(s.bindings.button(a), family));
    }
    setLabel(root, "SettingsNote", note_);
}

void SettingsWindow::report(rf::StateReport& r) const {
    r.object["waitingForKey"] = waiting_;
    r.object["note"] = note_;
}

// Opens a window that buildSettingsModal has already put under this canvas; if it is not there,
// nothing happens.
void openSettingsWindow(SceneObject& canvas) {
    SceneObject* root = canvas.findChild(kSettingsWindowName);
    if (auto* w = root ? root->get<rf::ModalWindow>() : nullptr) w->open();
}

SceneObject& buildSettingsModal(SceneObject& canvas) {
    SceneObject& root = make(canvas, kSettingsWindowName, UiRect::stretch());
    SceneObject& card = make(root, "Card", UiRect::anchored({0.5f, 0.5f}, {0.0f, 20.0f}, {980.0f, 1820.0f}));
    card.add<rf::UiImage>(pal::kPanelRaised, 56.0f).shadow =
        rf::UiShadow{{0.0f, -18.0f}, Color{0.0f, 0.0f, 0.0f, 0.45f}, 30.0f};
    SceneObject& bar = make(card, "TitleBar", UiRect::horizontalBand(1.0f, -70.0f, 140.0f));
    bar.add<rf::UiImage>(pal::kBlue, 56.0f);
    auto& title = label(bar, "Title", UiRect::stretch({50, 50, 0, 0}), "Settings", pal::kInk, true);
    title.fontSize = 64.0f;
    // Added before the rows, because their click handlers need a handle to it.
    auto& window = root.add<SettingsWindow>();

    // Volumes, aim speed: a name, then - value +. The look: a name and one switch each.
    float y = 200.0f;
    // Draws the caption at the current `y` without moving it; stepper and toggle move `y` on once
    // their row is complete.
    const auto name = [&](const std::string& key, const std::string& text) {
        label(card, "Settings" + key + "Name", at(y, -245.0f, 470.0f), text, pal::kText, false, rf::HAlign::Left);
    };
    // The two buttons and the value between them cover x from 45 to 455, the same span as a
    // toggle's single button, so the right-hand column lines up.
    const auto stepper = [&](const std::string& key, const std::string& text, std::function<void()> down,
                             std::function<void()> up) {
        name(key, text);
        button(card, "Settings" + key + "Down", at(y, 100.0f, 110.0f, 96.0f), "-", pal::kPanel, pal::kText,
               std::move(down));
        label(card, "Settings" + key + "Value", at(y, 250.0f, 170.0f), "", pal::kText, true);
        button(card, "Settings" + key + "Up", at(y, 400.0f, 110.0f, 96.0f), "+", pal::kPanel, pal::kText,
               std::move(up));
        y += kRowStep;
    };
    const auto toggle = [&](const std::string& key, const std::string& text, std::function<void()> click) {
        name(key, text);
        button(card, "Settings" + key, at(y, 250.0f, 410.0f, 96.0f), "", pal::kPanel, pal::kText, std::move(click));
        y += kRowStep;
    };
    // Both buttons call one method, and the sign of the step makes the direction.
    stepper("Effects", "Effects volume", on(window, &SettingsWindow::ChangeEffects, -SettingsWindow::kVolumeStep),
            on(window, &SettingsWindow::ChangeEffects, +SettingsWindow::kVolumeStep));
    stepper("Music", "Music volume", on(window, &SettingsWindow::ChangeMusic, -SettingsWindow::kVolumeStep),
            on(window, &SettingsWindow::ChangeMusic, +SettingsWindow::kVolumeStep));
    stepper("Aim", "Aim speed", on(window, &SettingsWindow::ChangeSensitivity, -SettingsWindow::kSensitivityStep),
            on(window, &SettingsWindow::ChangeSensitivity, +SettingsWindow::kSensitivityStep));
    toggle("Motion", "Reduced motion", on(window, &SettingsWindow::ToggleReducedMotion));
    toggle("TextSize", "Text size", on(window, &SettingsWindow::ToggleTextSize));
    toggle("Contrast", "Brick contrast", on(window, &SettingsWindow::ToggleHighContrast));
    toggle("Colours", "Brick colours", on(window, &SettingsWindow::ToggleColourBlind));
    // Seven rows from 200 have brought `y` to 928; the extra gap puts the headings at 940 and the
    // first action at 1044.
    y += 12.0f;

    // The controls: an action, its key, its controller button.
    label(card, "SettingsControlsHead", at(y, -245.0f, 470.0f), "Controls", pal::kTextMuted, true, rf::HAlign::Left);
    label(card, "SettingsKeysHead", at(y, 115.0f, 210.0f), "Key", pal::kTextMuted, true);
    label(card, "SettingsPadsHead", at(y, 360.0f, 230.0f), "Button", pal::kTextMuted, true);
    y += kRowStep;
    // One row per action. Each further action pushes the note 104 lower, while the two buttons at
    // the bottom hang from the card's lower edge, so the card's fixed height limits how many rows
    // fit.
    for (std::size_t i = 0; i < rf::kActionCount; ++i) {
        const auto a = static_cast<rf::Action>(i);
        label(card, std::string("SettingsName") + rf::actionName(a), at(y, -245.0f, 470.0f), rf::actionLabel(a),
              pal::kText, false, rf::HAlign::Left);
        // The last argument tells the devices apart: false waits for a key, true for a controller
        // button.
        button(card, actionKey(a), at(y, 115.0f, 210.0f, 92.0f), "", pal::kPanel, pal::kText,
               on(window, &SettingsWindow::StartRemap, a, false));
        button(card, actionPad(a), at(y, 360.0f, 230.0f, 92.0f), "", pal::kPanel, pal::kText,
               on(window, &SettingsWindow::StartRemap, a, true));
        y += kRowStep;
    }
    auto& note = label(card, "SettingsNote", at(y, 0.0f, 900.0f, 80.0f), "", pal::kTextMuted);
    note.fontSize = 38.0f;

    button(card, "SettingsReset", UiRect::anchored({0.5f, 0.0f}, {-230.0f, 100.0f}, {440.0f, 130.0f}), "Reset controls",
           pal::kPanel, pal::kText, on(window, &SettingsWindow::ResetControls));
    SceneObject& done = button(card, "SettingsDone", UiRect::anchored({0.5f, 0.0f}, {230.0f, 100.0f}, {440.0f, 130.0f}),
                               "Done", pal::kGreen, pal::kInk, on(window, &SettingsWindow::Close));
    done.get<rf::UiButton>()->focusFirst = true;  // the safe choice: nothing changes
    // Goes on the root next to the script, where Close, onFrame and openSettingsWindow look for
    // it, and is added once the card is complete.
    root.add<rf::ModalWindow>();
    return root;
}

}  // namespace rowfall

// The settings window in the real scenes: each setting does what it says (a remapped key fires, a
// volume reaches the music channel, reduced motion leaves no tween running), survives a restart
// through settings.json, and a bad stored value falls back to its default.
#include "screens/settings_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_center.h"
#include "common/screens_scene.h"
#include "foundation/ag.h"
#include "foundation/player_settings.h"
#include "platform/store/settings.h"
#include "platform/tween/tween.h"

namespace rowfall::screens_test {
namespace {

// Clicks the settings window's named buttons in a running launcher scene, then reads the result
// from the window's note and captions, from the shared AG::Instance() state and from the engine
// systems and audio that use it. Each window test opens the launcher scene before it calls
// openSettings, which finds the home button by name and gives the window 30 frames to come up. The
// returned window is looked up in the engine of s, so it is good only while s lives. The
// PlayerSettings test needs no scene: it works on the settings object and its store directly.
SettingsWindow& openSettings(Screens& s) {
    s.click("SettingsButton");
    s.frames(30);
    EXPECT_EQ(s.topWindow(), kSettingsWindowName);
    return *s.engine.findFirst<SettingsWindow>();
}

TEST(SettingsWindow, ARemappedKeyFiresAndTheOldOneNoLonger) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    SettingsWindow& w = openSettings(s);
    s.click("SettingsKeyfire");
    EXPECT_TRUE(w.waitingForKey());
    s.key(rf::Key::C);  // collect's key: refused, fire keeps Space
    EXPECT_EQ(w.note(), "C already does COLLECT");
    EXPECT_EQ(AG::Instance().settings.bindings.key(rf::Action::Fire), rf::Key::Space);
    // The row is clicked afresh for the second try; nothing here checks whether the refusal left
    // the window waiting.
    s.click("SettingsKeyfire");
    s.key(rf::Key::F);
    EXPECT_EQ(w.note(), "FIRE is now F");
    s.click("SettingsDone");
    s.frames(30);
    s.click("PlayButton");
    s.settle();
    ASSERT_EQ(s.scene(), AG::Scenes::Start);
    s.frames(5);
    // Space goes first while no round runs: once F has fired, the flag is false and could no
    // longer show that Space did nothing.
    s.key(rf::Key::Space);
    s.frames(5);
    EXPECT_TRUE(s.gm()->isCurrentRoundFinished) << "Space still fired";
    s.key(rf::Key::F);
    s.frames(5);
    EXPECT_FALSE(s.gm()->isCurrentRoundFinished) << "F did not fire";
}

TEST(SettingsWindow, VolumesReachTheMusicAndKeepTheSwitchesInStep) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    openSettings(s);
    // One click moves a volume by a tenth, so five take the music from 100 to 50, which the
    // channel plays as half of kMusicVolume. At 50 the music switch must still be on.
    for (int i = 0; i < 5; ++i) s.click("SettingsMusicDown");
    AudioCenter* audio = AudioCenter::Instance();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->musicChannel.get(), nullptr);
    EXPECT_FLOAT_EQ(audio->musicChannel->volume, AudioCenter::kMusicVolume * 0.5f);
    EXPECT_TRUE(AG::Instance().pref.isMusicOn);
    for (int i = 0; i < 10; ++i) s.click("SettingsEffectsDown");
    EXPECT_EQ(AG::Instance().settings.effectsVolume, 0);
    EXPECT_FALSE(AG::Instance().pref.isSoundOn);  // silent is off
    EXPECT_FALSE(audio->SoundStatus);
    // One step up from 0 gives 10, heard as 0.1, and must turn the sound switch back on without a
    // click on the switch itself.
    s.click("SettingsEffectsUp");
    EXPECT_TRUE(AG::Instance().pref.isSoundOn);
    EXPECT_FLOAT_EQ(audio->effectsVolume, 0.1f);
}

TEST(SettingsWindow, ReducedMotionLeavesNoTweenRunning) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    openSettings(s);
    s.click("SettingsMotion");
    EXPECT_TRUE(AG::Instance().settings.reducedMotion);
    s.click("SettingsDone");
    // Far shorter than the 30 frames waited elsewhere, so a window that still animated would be
    // caught with its tween under way.
    s.frames(2);
    s.click("HelpButton");  // a window that would pop in
    s.frames(2);
    auto* tweens = s.engine.system<rf::TweenSystem>();
    ASSERT_NE(tweens, nullptr);
    EXPECT_EQ(tweens->count(), 0u);
    // A tween count of 0 would also hold if the window had never opened; full visibility shows it
    // reached its end state at once.
    EXPECT_EQ(s.window(AG::Modals::HowToPlay())->visibility(), 1.0f);
}

// Gives a placeholder naming the button when the button, its "Label" child or the label component
// is missing, so the comparison fails with a readable text instead of following a null pointer.
std::string caption(Screens& s, const std::string& button) {
    rf::SceneObject* b = s.engine.findByName(button);
    rf::SceneObject* l = b ? b->findChild("Label") : nullptr;
    return l && l->get<rf::UiLabel>() ? l->get<rf::UiLabel>()->text : std::string("(no button ") + button + ")";
}

TEST(SettingsWindow, TheLookSwitchesShowTheirStateAndTakeEffect) {
    Screens s;
    s.open(AG::Scenes::Launcher);
    openSettings(s);
    // A reference to the live settings, not a copy: the table below points into it, so *sw.value
    // shows each click's effect.
    const PlayerSettings& settings = AG::Instance().settings;
    struct Switch {
        const char* button;
        const bool* value;
        const char* off;
        const char* on;
    };
    const Switch switches[] = {{"SettingsTextSize", &settings.largeText, "Normal", "Large"},
                               {"SettingsContrast", &settings.highContrast, "Normal", "High"},
                               {"SettingsColours", &settings.colourBlind, "Standard", "Colour-blind"}};
    for (const Switch& sw : switches) {
        SCOPED_TRACE(sw.button);
        EXPECT_FALSE(*sw.value);
        EXPECT_EQ(caption(s, sw.button), sw.off);
        s.click(sw.button);
        EXPECT_TRUE(*sw.value);
        EXPECT_EQ(caption(s, sw.button), sw.on);
    }
    // The loop leaves all three switches on, so large text is in force here; the second click
    // below must bring the scale back to 1.
    EXPECT_EQ(rf::uiSystem().textScale, rf::UiSystem::kLargeText);
    s.click("SettingsTextSize");
    EXPECT_EQ(rf::uiSystem().textScale, 1.0f);
}

TEST(PlayerSettings, SurviveARestartAndBadValuesFallBack) {
    rf::test::TempDataFolder folder;
    {
        PlayerSettings out;
        out.effectsVolume = 30;
        // Zero is the lowest volume allowed and must come back as 0, not be taken for a missing
        // value.
        out.musicVolume = 0;
        out.aimSensitivity = 150;
        out.reducedMotion = true;
        out.fullscreen = true;
        out.largeText = true;
        out.highContrast = true;
        out.colourBlind = true;
        std::string why;
        // Stops on a refused binding, since out would then keep its default and the comparison
        // after loading would prove less.
        ASSERT_TRUE(out.bindings.bindKey(rf::Action::Collect, rf::Key::X, why));
        ASSERT_TRUE(out.bindings.bindButton(rf::Action::Pause, rf::PadButton::Back, why));
        // A key that PlayerSettings does not own, set before Save to show that saving leaves it in
        // the store.
        rf::settings().setString("SOUND_ON", "True");
        out.Save();
        // Stands for the restart: without it, Load could be answered from values still held in
        // memory.
        rf::Settings::resetForRoot();
        PlayerSettings in;
        in.Load();
        EXPECT_EQ(in.effectsVolume, 30);
        EXPECT_EQ(in.musicVolume, 0);
        EXPECT_EQ(in.aimSensitivity, 150);
        EXPECT_TRUE(in.reducedMotion);
        EXPECT_TRUE(in.fullscreen);
        EXPECT_TRUE(in.largeText);
        EXPECT_TRUE(in.highContrast);
        EXPECT_TRUE(in.colourBlind);
        EXPECT_EQ(rf::settings().getString(PlayerSettings::TEXT_SIZE), "Large");
        EXPECT_EQ(in.bindings, out.bindings);
        EXPECT_EQ(rf::settings().getString("SOUND_ON"), "True");  // the old keys stay beside
    }
    struct Bad {
        const char* json;
        const char* problem;
    };
    // Each row holds one bad value and the exact report for it. The numbers lie outside their
    // range (101 above 100, 10 below 25), and switches take only the exact text, so "true" and 1
    // both fail. A key can fail in three ways: an unknown name, one another action holds, or one
    // kept for moving around.
    const Bad cases[] = {
        {R"({"EFFECTS_VOLUME": 101})", "EFFECTS_VOLUME is 101, not a whole number from 0 to 100"},
        {R"({"MUSIC_VOLUME": "loud"})", "MUSIC_VOLUME is \"loud\", not a whole number from 0 to 100"},
        {R"({"AIM_SENSITIVITY": 10})", "AIM_SENSITIVITY is 10, not a whole number from 25 to 300"},
        {R"({"REDUCED_MOTION": "yes"})", "REDUCED_MOTION is \"yes\", not the text \"True\" or \"False\""},
        {R"({"TEXT_SIZE": "Huge"})", "TEXT_SIZE is \"Huge\", not the text \"Normal\" or \"Large\""},
        {R"({"HIGH_CONTRAST": 1})", "HIGH_CONTRAST is 1, not the text \"True\" or \"False\""},
        {R"({"COLOUR_BLIND": "true"})", "COLOUR_BLIND is \"true\", not the text \"True\" or \"False\""},
        {R"({"KEY_FIRE": "Hyper"})", "KEY_FIRE is \"Hyper\", not a free key"},
        {R"({"KEY_FIRE": "C"})", "KEY_FIRE is \"C\", not a free key (C already does COLLECT)"},
        {R"({"KEY_PAUSE": "Escape"})", "KEY_PAUSE is \"Escape\", not a free key (Escape is kept for moving around)"},
        {R"({"PAD_FIRE": 3})", "PAD_FIRE is 3, not a free controller button"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.json);
        rf::Settings store;
        // The JSON itself must parse, so that what is refused afterwards is the value and not the
        // document.
        ASSERT_TRUE(store.loadText(c.json));
        PlayerSettings read;
        std::vector<std::string> problems;
        read.readFrom(store, problems);
        // Exactly one problem: settings absent from the document are not reported. The assert also
        // guards problems[0].
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0], c.problem);
        const PlayerSettings defaults;
        EXPECT_EQ(read.effectsVolume, defaults.effectsVolume);
        EXPECT_EQ(read.musicVolume, defaults.musicVolume);
        EXPECT_EQ(read.aimSensitivity, defaults.aimSensitivity);
        EXPECT_EQ(read.reducedMotion, defaults.reducedMotion);
        EXPECT_EQ(read.largeText, defaults.largeText);
        EXPECT_EQ(read.highContrast, defaults.highContrast);
        EXPECT_EQ(read.colourBlind, defaults.colourBlind);
        // A refused key leaves the whole set of bindings at its defaults, including the action it
        // was meant for.
        EXPECT_EQ(read.bindings, rf::Bindings::defaults());
    }
}

}  // namespace
}  // namespace rowfall::screens_test

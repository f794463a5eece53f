#include "app/attract_mode.h"

#include <cstdlib>
#include <filesystem>

#include "app/autoplay.h"
#include "audio/audio_center.h"
#include "foundation/ag.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"
#include "platform/ui/ui_system.h"

namespace rowfall {

AttractMode::AttractMode(rf::Engine& engine, int trialJobs) : engine_(engine), trialJobs_(trialJobs) {}

AttractMode::~AttractMode() { stop(false); }

bool AttractMode::anyInput() {
    const rf::Input& in = engine_.input();
    const rf::Vec2 pointer = in.pointerPosition();
    const bool moved = pointer.x != lastPointer_.x || pointer.y != lastPointer_.y;
    lastPointer_ = pointer;
    // Not "held": the bot's own drag holds the pointer over frames, and moves it where it was left.
    return moved || in.pointerPressed() || in.firstKeyPressed() != rf::Key::Other ||
           in.firstPadPressed() != rf::PadButton::None || in.stick().x != 0.0f || in.stick().y != 0.0f;
}

void AttractMode::beforeFrame(float seconds) {
    const bool touched = anyInput();
    if (bot_) {
        if (touched) {
            stop();
            engine_.input().beginFrame();  // the touch that wakes the screen does nothing else
            return;
        }
        bot_->beforeFrame();
        lastPointer_ = engine_.input().pointerPosition();
        return;
    }
    const bool idleHome =
        engine_.activeSceneName() == AG::Scenes::Launcher && rf::UiSystem::of(engine_).topWindow() == nullptr;
    idle_ = touched || !idleHome ? 0.0f : idle_ + seconds;
    if (idle_ >= kIdleSeconds) start();
}

void AttractMode::start() {
    idle_ = 0.0f;
    char folder[] = "/tmp/rowfall-demo-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        rf::log::warn("attract mode: no scratch folder for the demo; the home screen stays");
        return;
    }
    scratchRoot_ = folder;
    playerRoot_ = rf::files::root().string();
    AG& ag = AG::Instance();
    Preferences& pref = ag.pref;
    kept_ = {pref.isSoundOn, pref.isMusicOn, pref.selectedBall, pref.StarCount, pref.BestScore, pref.BestLevel, false};
    if (AudioCenter* audio = AudioCenter::Instance()) {
        kept_.soundStatus = audio->SoundStatus;
        audio->SoundStatus = false;
    }
    AudioCenter::PlayGameMusic(false);
    // The demo's game starts fresh and silent, and whatever it saves goes to the scratch folder.
    rf::files::setRoot(scratchRoot_);
    rf::Settings::resetForRoot();
    rf::files::setBatchWritesOnly(true);
    pref.isSoundOn = false;
    pref.isMusicOn = false;
    pref.StarCount = 0;
    pref.BestScore = 0;
    pref.BestLevel = 0;
    AG::GameMode() = AG::GAME_MODE::NORMAL_MODE;

    BotOptions options;
    options.strategy = Strategy::Human;
    options.newGameAfterEnd = true;
    options.trialJobs = trialJobs_;
    options.seed = rf::rng().next();  // a seeded run plays the same demo
    bot_ = std::make_unique<Autoplay>(engine_, options);
    ++demoGames_;
    rf::log::info("attract mode: the demo starts");
    engine_.loadScene(AG::Scenes::Start);
}

void AttractMode::stop(bool reloadHome) {
    if (!bot_) return;
    bot_.reset();
    Preferences& pref = AG::Instance().pref;
    pref.isSoundOn = kept_.sound;
    pref.isMusicOn = kept_.music;
    pref.selectedBall = kept_.ball;
    pref.StarCount = kept_.stars;
    pref.BestScore = kept_.bestScore;
    pref.BestLevel = kept_.bestLevel;
    if (AudioCenter* audio = AudioCenter::Instance(); audio && reloadHome) audio->SoundStatus = kept_.soundStatus;
    // The demo's game ends here, still under the scratch folder: what it writes on the way out (its
    // board, its replay) goes there. The home screen comes back with the player's preferences.
    if (reloadHome && !engine_.quitting()) {
        engine_.loadSceneNow(AG::Scenes::Launcher);
        if (kept_.music) AudioCenter::PlayGameMusic(true);
    }
    rf::files::setRoot(playerRoot_);  // the scratch folder's last writes land first
    rf::Settings::resetForRoot();
    rf::files::setBatchWritesOnly(false);
    std::error_code ec;
    std::filesystem::remove_all(scratchRoot_, ec);
    scratchRoot_.clear();
    idle_ = 0.0f;
    rf::log::info("attract mode: the demo ends");
}

}  // namespace rowfall

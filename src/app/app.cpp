#include "app/app.h"

#include <unistd.h>

#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "ads/rewarded_ads_component.h"
#include "app/attract_mode.h"
#include "app/autoplay.h"
#include "app/playback_bar.h"
#include "app/replay_recorder.h"
#include "app/replay_shelf.h"
#include "app/state_dump.h"
#include "content/content.h"
#include "daily/daily_level.h"
#include "daily/level_editor.h"
#include "foundation/ag.h"
#include "platform/ads/replayed_network.h"
#include "platform/ads/video_ad_system.h"
#include "platform/audio/audio_components.h"
#include "platform/audio/synth.h"
#include "platform/core/random.h"
#include "platform/core/startup_marks.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/text.h"
#include "platform/store/background_writes.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"
#include "shop/ball_stock.h"

namespace rowfall {

namespace {
std::atomic<bool> g_signalQuit{false};

/// The played-back game's video slots, where a recorded event names its ad by slot and generation.
/// The network asks on its thread while the frame loop waits for it.
class ServiceSlots final : public rf::ads::AdSlotLookup {
  public:
    explicit ServiceSlots(RewardedAdsComponent& service) : service_(service) {
        for (int i = 0; i < RewardedAdsComponent::kSlots; ++i) base_[std::size_t(i)] = service.slot(i).generation();
    }
    std::shared_ptr<rf::ads::RewardedAd> adOf(int slot, std::uint64_t generation) override {
        if (!valid(slot)) return nullptr;
        return service_.slot(slot).heldAt(base_[std::size_t(slot)] + generation);
    }
    std::uint64_t generation(int slot) override {
        return valid(slot) ? service_.slot(slot).generation() - base_[std::size_t(slot)] : 0;
    }
    void renew(int slot) override {
        if (valid(slot)) service_.RenewSlot(slot);
    }

  private:
    static bool valid(int slot) { return slot >= 0 && slot < RewardedAdsComponent::kSlots; }
    RewardedAdsComponent& service_;
    std::array<std::uint64_t, RewardedAdsComponent::kSlots> base_{};
};

extern "C" void onQuitSignal(int) { App::requestQuitFromSignal(); }
}  // namespace

void App::requestQuitFromSignal() { g_signalQuit.store(true); }

int exportSounds(const std::string& dir) {
    registerContent();
    std::string error;
    const auto written = rf::synth::exportClips(dir, error);
    if (!written) {
        std::fprintf(stderr, "rowfall: %s\n", error.c_str());
        return 1;
    }
    std::printf("rowfall: wrote %zu sound files to %s\n", written->size(), dir.c_str());
    return 0;
}

void installEngineSystems(rf::Engine& engine, bool withSound, std::shared_future<void> soundMayOpen) {
    // In the order they tick.
    engine.addSystem<rf::PhysicsSystem>();
    engine.addSystem<rf::TweenSystem>();
    // The sound device opens on a worker while the window draws its first frame.
    auto open = [soundMayOpen = std::move(soundMayOpen)] {
        if (soundMayOpen.valid()) soundMayOpen.wait();
        return rf::openAudio(true);
    };
    engine.addSystem<rf::AudioSystem>(withSound ? rf::openAudioInBackground(std::move(open)) : rf::openAudio(false));
    engine.addSystem<rf::UiSystem>(engine);
    engine.addSystem<rf::RenderSystem>();
}

App::App(AppOptions options) : options_(std::move(options)) {
    registerContent();
    if (options_.verbose) options_.dev = true;
    if (options_.dev) rf::log::setEnabled(true);
    rf::log::setDebugEnabled(options_.verbose);
    if (options_.noSave) rf::files::setWritesDiscarded(true);
    // A bot never plays in the player's own folder unless told to: its games are not the player's.
    if (!options_.autoplay.empty() && options_.dataDir.empty()) {
        std::string folder = (rf::files::scratchBase() / "rowfall-autoplay-XXXXXX").string();
        if (::mkdtemp(folder.data()) != nullptr) scratchDataDir_ = options_.dataDir = folder;
    }
    // A bot's files are nobody's progress, in a folder of its own or not (a simulator gives each of
    // its games one): still written whole, but without waiting for the disk, which on a shared
    // disk would queue every game behind every other.
    if (!options_.autoplay.empty()) rf::files::setBatchWritesOnly(true);
    if (!options_.autoplayDaily.empty() && options_.today.empty()) options_.today = options_.autoplayDaily;
    AG::KeepDebugLog() = options_.dev;  // AG switches the log off in release builds unless asked not to
    if (!options_.levelsDir.empty()) LevelEditorSession::current().levelsFolder = options_.levelsDir;
    if (!options_.editLevel.empty()) {
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::absolute(options_.editLevel, ec);
        LevelEditorSession::open(ec ? std::filesystem::path(options_.editLevel) : file, "");
    }
    if (!options_.dataDir.empty()) {
        rf::files::setRoot(options_.dataDir);
    } else if (!options_.editLevel.empty()) {
        // Editing a level touches none of the player's data: the game runs on a throwaway folder.
        std::error_code ec;
        scratchRoot_ = std::filesystem::temp_directory_path(ec) / ("rowfall-editor-" + std::to_string(::getpid()));
        std::filesystem::create_directories(scratchRoot_, ec);
        rf::files::setRoot(scratchRoot_);
    } else {
        rf::files::setRoot(rf::files::defaultRoot());
    }
    rf::Settings::resetForRoot();
    rf::log::info("data folder: {}", rf::files::root().string());
    // Writes killed between create and rename (a crash, a power cut) left their temp files.
    if (const int stale = rf::files::removeStaleTemps(); stale > 0)
        rf::log::info("removed {} temp file(s) of interrupted writes", stale);
    // The clock reads ROWFALL_TODAY wherever it is asked for today; --today sets it for this run.
    if (!options_.today.empty()) ::setenv("ROWFALL_TODAY", options_.today.c_str(), 1);
    seed_ = options_.seed ? *options_.seed : rf::Random::entropySeed();
    rf::rng().seed(seed_);
    buildEngine();
    window_ = rf::makeHeadlessWindow(windowConfig());
    rf::startup::mark("engine");
}

App::App(AppOptions options, std::shared_ptr<const Replay> replay)
    : options_(std::move(options)), replay_(std::move(replay)) {
    if (options_.dev) rf::log::setEnabled(true);
    AG::KeepDebugLog() = options_.dev;
    options_.windowWidth = static_cast<int>(replay_->start.input.screen.x);
    options_.windowHeight = static_cast<int>(replay_->start.input.screen.y);
    buildEngine();
    window_ = rf::makeHeadlessWindow(windowConfig());
}

void App::buildEngine() {
    if (replay_) {
        // The played game writes into a folder of its own, filled with the files it began from.
        std::error_code ec;
        const auto base = std::filesystem::temp_directory_path(ec);
        char name[64];
        std::snprintf(name, sizeof name, "rowfall-replay-%d-%llx", static_cast<int>(::getpid()),
                      static_cast<unsigned long long>(rf::Random::entropySeed()));
        playbackFolder_ = (ec ? std::filesystem::path(".") : base) / name;
        std::filesystem::create_directories(playbackFolder_, ec);
        rf::files::setRoot(playbackFolder_);
        for (const auto& [file, text] : replay_->start.files)
            if (!rf::files::writeAllText(file, text, rf::files::Durability::Batch))
                rf::log::error("replay: the starting file {} could not be written", file);
        rf::Settings::resetForRoot();
        if (!replay_->start.today.empty()) ::setenv("ROWFALL_TODAY", replay_->start.today.c_str(), 1);
    }

    rf::Engine::Config config;
    config.headless = options_.headless;
    config.run = run_.get();
    engine_ = std::make_unique<rf::Engine>(config);
    engine_->input().setScreenSize(
        {static_cast<float>(options_.windowWidth), static_cast<float>(options_.windowHeight)});

    installEngineSystems(*engine_, !options_.headless, soundMayOpen_);
    if (replay_) {
        // The played game's own replay buttons lead nowhere: it is being watched.
        ReplayDesk::setCurrent(nullptr);
        rf::ads::VideoAdSystem::install(
            *engine_, std::make_shared<rf::ads::ReplayedVideoNetwork>(replay_->adEvents, replay_->start.videoSeconds));
    } else {
        // The video network steps with the frames in every run, windowed too: its outcomes then
        // follow the frames' time steps, which a replay keeps.
        rf::ads::SimulatedNetworkConfig ads;
        ads.loadSeconds = static_cast<float>(options_.adsLoadMs) / 1000.0f;
        ads.fill = static_cast<float>(options_.adsFill);
        ads.videoSeconds = static_cast<float>(options_.adsVideoSeconds);
        ads.seed = seed_;
        ads.clock = rf::ads::NetworkClock::Stepped;
        rf::ads::VideoAdSystem::installSimulated(*engine_, ads);
        recorder_ = &engine_->addSystem<ReplayRecorder>(*engine_, seed_, ads.videoSeconds);
        ReplayDesk::setCurrent(this);
        engine_->input().setJournaling(true);
    }
    if (!text_) text_ = std::make_unique<rf::TextSystem>();
    registerScenes(*engine_);
}

void App::tearDownEngine() {
    if (recorder_) recorder_->finish();
    recorder_ = nullptr;
    engine_.reset();
    rf::files::finishWrites();
    if (!playbackFolder_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(playbackFolder_, ec);
        playbackFolder_.clear();
    }
}

App::~App() {
    letSoundOpen();  // the engine's sound worker may still be waiting for the window
    if (ReplayDesk::current() == this) ReplayDesk::setCurrent(nullptr);
    bot_.reset();
    tearDownEngine();  // the audio backend goes before SDL does; the last round's save reaches the disk
    if (!scratchRoot_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratchRoot_, ec);
    }
    text_.reset();
    window_.reset();
    // Only now: whatever a demo game saved on the way out went to the demo's own folder.
    attract_.reset();
    if (!scratchDataDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratchDataDir_, ec);
    }
}

rf::WindowConfig App::windowConfig() const {
    rf::WindowConfig config;
    config.width = options_.windowWidth;
    config.height = options_.windowHeight;
    config.headlessFrameSeconds = kHeadlessFrameSeconds;
    config.headlessFrameSequence = options_.frameSeconds;
    // Read from the store itself: the game's own objects are not made before the first scene.
    config.fullscreen = rf::settings().getString(PlayerSettings::FULLSCREEN) == "True";
    return config;
}

void App::letSoundOpen() {
    if (std::exchange(soundReleased_, true)) return;
    windowStarted_.set_value();
}

bool App::openWindow() {
    std::string error;
    auto window = rf::openSdlWindow(windowConfig(), error);
    letSoundOpen();
    if (!window) {
        std::fprintf(stderr, "rowfall: %s\n", error.c_str());
        return false;
    }
    window_ = std::move(window);
    fullscreen_ = window_->fullscreen();
    return true;
}

std::string App::firstScene() const {
    if (!options_.editLevel.empty()) return AG::Scenes::LevelEditor;
    if (!options_.scene.empty()) return options_.scene;
    if (!options_.autoplayDaily.empty()) return AG::Scenes::DailyChallenge;
    if (!options_.autoplay.empty()) return AG::Scenes::Start;
    return kFirstScene;
}

rf::Vec2 App::windowSize() const { return bar_ ? barInput_.screenSize() : engine_->input().screenSize(); }

void App::present() {
    rf::Painter* painter = window_->painter();
    if (!painter) return;
    if (auto* r = engine_->system<rf::RenderSystem>()) r->draw(*painter);
    if (bar_) bar_->draw(*painter, painter->outputSize());
    window_->present();
}

void App::onWindowQuit() { quit(); }

void App::onWindowPause(bool paused) {
    // A played-back game gets only its recorded pauses.
    if (replay_) return;
    for (rf::InputEvent& e : engine_->input().takeJournal()) frameEvents_.push_back({FrameEvent::Kind::Input, e});
    frameEvents_.push_back({paused ? FrameEvent::Kind::Pause : FrameEvent::Kind::Resume, {}});
    engine_->broadcastAppPause(paused);
}

std::vector<FrameEvent> App::takeFrameEvents() {
    std::vector<FrameEvent> events = std::move(frameEvents_);
    frameEvents_.clear();
    for (rf::InputEvent& e : engine_->input().takeJournal()) events.push_back({FrameEvent::Kind::Input, e});
    return events;
}

void App::runFrame() {
    if (g_signalQuit.exchange(false)) quit();
    if (quitting()) return;
    if (replay_) return runPlaybackWindowFrame();
    window_->pumpEvents(engine_->input(), *this);
    // F11 or Alt+Enter switched the window: remembered for the next start.
    if (window_->fullscreen() != fullscreen_) {
        fullscreen_ = window_->fullscreen();
        AG::Instance().settings.fullscreen = fullscreen_;
        AG::Instance().settings.Save();
    }
    const float seconds = window_->frameSeconds();
    if (quitting()) return;
    // After a gentle wait one shown frame stands for several display frames: each is an engine
    // frame, so what counts frames moves as fast as ever. A script counts its frames one by one.
    const int frames = scripted_ ? 1 : std::clamp(window_->framesDue(), 1, 8);
    const float dt = seconds / float(frames);
    bool input = false;
    for (int i = 0; i < frames; ++i) {
        if (bot_) bot_->beforeFrame();
        if (attract_) attract_->beforeFrame(dt);
        // Recorded as the engine gets it; changes the frame itself makes are not input.
        std::vector<FrameEvent> events = takeFrameEvents();
        for (const FrameEvent& e : events)
            input = input || e.kind != FrameEvent::Kind::Input || e.input.kind != rf::InputEvent::Kind::BeginFrame;
        recorder_->frame(dt, std::move(events));
        engine_->input().setJournaling(false);
        engine_->runFrame(dt);
        engine_->input().setJournaling(true);
        recorder_->afterFrame();
        rf::startup::mark("frame run");
        if (!scripted_) engine_->input().beginFrame();
        if (pendingWatch_) return switchToPendingWatch();
    }
    // Input keeps every frame coming for a moment (a press shows, a hover follows the pointer).
    inputGrace_ = input ? kInputGraceSeconds : std::max(0.0f, inputGrace_ - seconds);
    window_->setMotion(scripted_ || inputGrace_ > 0.0f ? rf::Motion::Lively : engine_->motion());
    present();
    if (!firstFrameReported_) {
        firstFrameReported_ = true;
        const double since = rf::startup::msSinceStart();
        rf::log::info("start-up, ms since the start: {}", rf::startup::report());
        rf::log::info("first frame {} {:.1f} ms after the start", window_->headless() ? "run" : "shown", since);
    }
}

void App::startPlayback() {
    const ReplayStart& start = replay_->start;
    AG::GameMode() = start.mode == "daily" ? AG::GAME_MODE::DAILY_CHALLANGE_MODE : AG::GAME_MODE::NORMAL_MODE;
    AG::Day() = start.day;
    // A daily game's level is the argument its scene is loaded with.
    std::any level;
    if (start.mode == "daily") {
        const auto file = start.files.find(start.day);
        std::string problem;
        std::optional<GameSave> read;
        if (file != start.files.end()) read = ReadDailyLevel(file->second, &problem);
        if (read) {
            level = std::move(*read);
        } else {
            rf::log::error("replay: the daily level of {} does not read ({})", start.day, problem);
        }
    }
    engine_->restoreClock(start.clock);
    engine_->input().restore(start.input);
    rf::rng().restore(start.random);
    engine_->loadSceneNow(AG::Scenes::Start, std::move(level));
    // The video slots as the recorded game found them.
    if (auto* ads = engine_->system<rf::ads::VideoAdSystem>())
        if (auto* network = dynamic_cast<rf::ads::ReplayedVideoNetwork*>(&ads->network())) {
            if (auto* service = engine_->findFirst<RewardedAdsComponent>())
                network->setSlots(std::make_shared<ServiceSlots>(*service));
            for (std::size_t i = 0; i < start.adStates.size(); ++i) {
                using S = rf::ads::RewardedAd::State;
                const std::string& state = start.adStates[i];
                const S to = state == "Loaded" ? S::Loaded : state == "FailedToLoad" ? S::FailedToLoad : S::Loading;
                network->preset(i, to);
            }
        }
    playbackNext_ = 0;
}

bool App::playbackFrame() {
    const ReplayFrames& frames = replay_->frames;
    if (playbackNext_ >= frames.size() || quitting()) return false;
    const std::size_t i = playbackNext_++;
    rf::Input& in = engine_->input();
    for (std::uint32_t k = frames.firstEvent[i]; k < frames.firstEvent[i + 1]; ++k) {
        const FrameEvent& e = frames.events[k];
        if (e.kind == FrameEvent::Kind::Input) {
            in.apply(e.input);
        } else {
            engine_->broadcastAppPause(e.kind == FrameEvent::Kind::Pause);
        }
    }
    engine_->runFrame(frames.delta[i]);
    return true;
}

void App::runPlaybackWindowFrame() {
    // The window's input drives the bar; the game gets its recorded frames only.
    window_->setMotion(rf::Motion::Lively);
    window_->pumpEvents(barInput_, *this);
    (void)window_->frameSeconds();
    if (quitting()) return;
    const rf::Vec2 screen = window_->painter() ? window_->painter()->outputSize() : barInput_.screenSize();
    switch (bar_->handle(barInput_, screen)) {
        case PlaybackBar::Action::Close:
            return leavePlayback();
        case PlaybackBar::Action::Restart:
            attract_.reset();  // it reads the engine that goes now; a new one has no demo running
            tearDownEngine();
            buildEngine();
            startPlayback();
            bar_->restart();
            break;
        case PlaybackBar::Action::None:
            break;
    }
    for (int i = 0; i < bar_->framesPerShow(); ++i)
        if (!playbackFrame()) break;
    bar_->setProgress(playbackNext_, replay_->frames.size());
    if (!scripted_) barInput_.beginFrame();
    present();
}

void App::requestWatch(std::filesystem::path path) { pendingWatch_ = std::move(path); }

void App::watchThisGame() {
    if (!recorder_) return;
    if (auto path = recorder_->finishForWatching()) requestWatch(*path);
}

std::vector<ReplayListing> App::listing() {
    std::vector<ReplayListing> out;
    for (const ShelvedReplay& r : ReplayShelf::list()) {
        ReplayListing l;
        l.when = r.info.played;
        l.mode = r.info.mode;
        const std::string how = r.info.result == "won"    ? "won"
                                : r.info.result == "lost" ? "lost"
                                : r.info.result == "over" ? "game over"
                                                          : "not finished";
        l.outcome = "Level " + std::to_string(r.info.level) + ", score " + std::to_string(r.info.score) + ", " + how;
        const int seconds = static_cast<int>(r.info.seconds);
        char length[16];
        std::snprintf(length, sizeof length, "%d:%02d", seconds / 60, seconds % 60);
        l.length = length;
        l.best = r.best;
        out.push_back(std::move(l));
    }
    return out;
}

void App::watch(std::size_t index) {
    const std::vector<ShelvedReplay> all = ReplayShelf::list();
    if (index < all.size()) requestWatch(all[index].path);
}

void App::watchBytes(const std::string& name, const std::string& replay) {
    if (!rf::files::writeAllText(name, replay)) return;
    if (auto path = rf::files::resolve(name)) requestWatch(*path);
}

std::string App::share(std::size_t index) {
    // Where a player looks for a file they just made: their home folder.
    const char* home = std::getenv("HOME");
    const std::filesystem::path dir = home && *home ? std::filesystem::path(home) : rf::files::root();
    std::string error;
    const auto written = ReplayShelf::exportTo(static_cast<int>(index) + 1, dir, error);
    return written ? "Saved to " + written->string() : "Not saved: " + error;
}

void App::switchToPendingWatch() {
    const std::filesystem::path path = *pendingWatch_;
    pendingWatch_.reset();
    ReadReplay read = loadReplayFile(path);
    if (auto* why = std::get_if<std::string>(&read)) {
        rf::log::error("replay {}: {}", path.string(), *why);
        return;
    }
    attract_.reset();                      // it reads the engine that goes now; a new one has no demo running
    const rf::Vec2 window = windowSize();  // the player's window, as it is now
    tearDownEngine();
    replay_ = std::make_shared<const Replay>(std::move(std::get<Replay>(read)));
    watchingFromGame_ = true;
    savedRandom_ = rf::rng().state();
    buildEngine();
    startPlayback();
    openBar(window);
}

void App::openBar(rf::Vec2 window) {
    // The window belongs to the bar while a replay plays: a resize reaches the bar, never the
    // played game, which keeps the sizes it was recorded at.
    barInput_ = rf::Input{};
    barInput_.setScreenSize(window);
    bar_ = std::make_unique<PlaybackBar>();
    bar_->setProgress(0, replay_->frames.size());
}

void App::leavePlayback() {
    if (!watchingFromGame_) return quit();
    // Back to the player's own game, on the home screen.
    attract_.reset();  // it reads the engine that goes now; a new one has no demo running
    const rf::Vec2 window = windowSize();
    tearDownEngine();
    replay_.reset();
    bar_.reset();
    watchingFromGame_ = false;
    if (!options_.dataDir.empty()) {
        rf::files::setRoot(options_.dataDir);
    } else {
        rf::files::setRoot(rf::files::defaultRoot());
    }
    rf::Settings::resetForRoot();
    if (!options_.today.empty()) {
        ::setenv("ROWFALL_TODAY", options_.today.c_str(), 1);
    } else {
        ::unsetenv("ROWFALL_TODAY");
    }
    rf::rng().restore(savedRandom_);
    buildEngine();
    engine_->input().setScreenSize(window);  // the window as the player left it, resized or not
    engine_->loadSceneNow(AG::Scenes::Launcher);
    // The home screen left alone plays its demo again, on the new engine.
    if (options_.autoplay.empty())
        attract_ = std::make_unique<AttractMode>(
            *engine_, options_.headless ? 1 : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

bool App::screenshot(const std::string& path, std::string& error) {
    auto* render = engine_->system<rf::RenderSystem>();
    return window_->screenshot(
        windowSize(),
        [&](rf::Painter& painter) {
            if (render) render->draw(painter);
            if (bar_) bar_->draw(painter, painter.outputSize());
        },
        path, error);
}

nlohmann::json App::dumpState() {
    nlohmann::json state = rowfall::dumpState(*engine_);
    if (bar_) state["playback"] = bar_->report();
    return state;
}
nlohmann::json App::stateFor(std::string_view path) {
    if (bar_ && path.starts_with("playback")) return dumpState();
    return rowfall::dumpStateFor(*engine_, path);
}

std::optional<rf::Vec2> App::clickPoint(const std::string& name, std::string& error) {
    if (bar_) {
        if (auto at = bar_->clickPoint(name, windowSize())) return at;
        error = "no playback button named " + name;
        return std::nullopt;
    }
    const auto p = rf::UiSystem::of(*engine_).clickPoint(name, error);
    if (!p) return std::nullopt;
    return rf::Vec2{p->x, windowSize().y - p->y};  // to window pixels, origin top-left
}

bool App::resizeWindow(int width, int height, std::string& error) {
    return window_->resize(bar_ ? barInput_ : engine_->input(), width, height, error);
}

bool App::windowChange(WindowChange change, std::string&) {
    window_->simulate(change == WindowChange::FocusLost     ? rf::WindowEvent::FocusLost
                      : change == WindowChange::FocusGained ? rf::WindowEvent::FocusGained
                      : change == WindowChange::Minimise    ? rf::WindowEvent::Minimised
                                                            : rf::WindowEvent::Restored);
    return true;
}

void App::quit() {
    // The game ends here: its replay is kept with the state it ended in.
    if (recorder_) recorder_->finish();
    engine_->quit();
}

bool App::quitting() const { return engine_->quitting(); }

int App::run() {
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);

    // Without a usable data folder nothing the player does would be kept: say so and stop.
    if (std::string why; !rf::files::checkRootUsable(why)) {
        std::fprintf(stderr, "rowfall: cannot use the data folder '%s': %s\n",
                     echoInput(rf::files::root().string()).c_str(), why.c_str());
        return 1;
    }

    std::optional<ScriptRunner> runner;
    if (!options_.script.empty()) {
        auto parsed = loadScriptFile(options_.script);
        if (auto* err = std::get_if<ScriptError>(&parsed)) {
            std::fprintf(stderr, "rowfall: %s\n", err->message.c_str());
            return kUsageErrorStatus;
        }
        runner.emplace(*this, std::move(std::get<std::vector<ScriptCommand>>(parsed)));
        scripted_ = true;
    }
    if (!options_.headless && !openWindow()) return 1;

    if (replay_) {
        startPlayback();
        openBar(windowSize());
    } else {
        const std::string scene = firstScene();
        if (!engine_->hasScene(scene)) {
            std::fprintf(stderr, "rowfall: no scene named '%s'\n", echoInput(scene).c_str());
            return kUsageErrorStatus;
        }
        // A hand-edited or restored settings file may name a ball the player does not own.
        KeepSelectedBallOwned(LoadBallStock());
        engine_->loadSceneNow(scene);
        rf::startup::mark("scene");
    }
    if (!options_.autoplay.empty()) return runAutoplay();
    attract_ = std::make_unique<AttractMode>(
        *engine_, options_.headless ? 1 : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

    if (runner) {
        while (runner->step()) {
        }
        const ScriptResult& result = runner->result();
        if (!result.ok) {
            std::fprintf(stderr, "rowfall: %s\n", result.reason.c_str());
            if (!quitting()) quit();
            return 1;
        }
        // A windowed run goes on after its script until the player closes the window.
        if (options_.headless || quitting()) {
            if (!quitting()) quit();
            return 0;
        }
        scripted_ = false;
        engine_->input().beginFrame();
    }
    if (options_.headless) {
        // Without a script, a headless run has nothing to wait for.
        quit();
        return 0;
    }
    while (!quitting()) runFrame();
    if (recorder_) recorder_->finish();
    return 0;
}

int App::runAutoplay() {
    BotOptions bot;
    bot.strategy = *parseStrategy(options_.autoplay);
    bot.aims = options_.autoplayAims;
    bot.boosters = options_.autoplayBoosters;
    bot.continueWith = parseContinueWith(options_.autoplayContinue).value_or(ContinueWith::None);
    bot.maxContinues = options_.autoplayMaxContinues;
    bot.maxLevel = options_.autoplayMaxLevel;
    bot.seed = options_.seed ? *options_.seed : rf::Random::entropySeed();
    bot.daily = !options_.autoplayDaily.empty();
    bot.newGameAfterEnd = !options_.headless;
    bot.trialJobs = options_.autoplayTrialJobs > 0 ? options_.autoplayTrialJobs
                    : options_.headless            ? 1
                                        : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bot_ = std::make_unique<Autoplay>(*engine_, bot);
    if (!options_.headless) {
        // A demo in a window: game after game until the window closes.
        while (!quitting()) runFrame();
        return 0;
    }
    while (!quitting() && !bot_->finished()) {
        if (g_signalQuit.exchange(false)) quit();
        engine_->input().beginFrame();
        bot_->beforeFrame();
        // Recorded as a player's game is (and the input journal taken every frame).
        recorder_->frame(kHeadlessFrameSeconds, takeFrameEvents());
        engine_->input().setJournaling(false);
        engine_->runFrame(kHeadlessFrameSeconds);
        engine_->input().setJournaling(true);
        recorder_->afterFrame();
    }
    const bool done = bot_->finished();
    if (!quitting()) quit();
    if (!done) return 1;  // stopped before the game ended: no report
    writeAutoplayReport();
    const GameRecord& r = bot_->record();
    std::printf("rowfall: autoplay %s: level %d, score %d, %d shots (%s)\n", r.strategy.c_str(), r.finalLevel, r.score,
                r.shots, r.cause.c_str());
    return 0;
}

void App::writeAutoplayReport() const {
    if (options_.autoplayReport.empty()) return;
    nlohmann::json j = toJson(bot_->record());
    if (!options_.autoplayDaily.empty()) j["day"] = options_.autoplayDaily;
    const std::string tmp = options_.autoplayReport + ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump() << "\n";
        if (!out) {
            std::fprintf(stderr, "rowfall: cannot write the report '%s'\n", echoInput(options_.autoplayReport).c_str());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, options_.autoplayReport, ec);
}

}  // namespace rowfall

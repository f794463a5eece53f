#include "app/app.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include "app/state_dump.h"
#include "foundation/ag.h"
#include "platform/ads/video_ad_system.h"
#include "platform/audio/audio_components.h"
#include "platform/audio/synth.h"
#include "platform/core/random.h"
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

extern "C" void onQuitSignal(int) { App::requestQuitFromSignal(); }
}  // namespace

void App::requestQuitFromSignal() { g_signalQuit.store(true); }

int exportSounds(const std::string& dir) {
    std::string error;
    const auto written = rf::synth::exportClips(dir, error);
    if (!written) {
        std::fprintf(stderr, "rowfall: %s\n", error.c_str());
        return 1;
    }
    std::printf("rowfall: wrote %zu sound files to %s\n", written->size(), dir.c_str());
    return 0;
}

void installEngineSystems(rf::Engine& engine, bool withSound) {
    // In the order they tick.
    engine.addSystem<rf::PhysicsSystem>();
    engine.addSystem<rf::TweenSystem>();
    engine.addSystem<rf::AudioSystem>(rf::openAudio(withSound));
    engine.addSystem<rf::UiSystem>(engine);
    engine.addSystem<rf::RenderSystem>();
}

App::App(AppOptions options) : options_(std::move(options)) {
    if (options_.verbose) options_.dev = true;
    if (options_.dev) rf::log::setEnabled(true);
    rf::log::setDebugEnabled(options_.verbose);
    AG::KeepDebugLog = options_.dev;  // AG switches the log off in release builds unless asked not to
    if (!options_.dataDir.empty()) {
        rf::files::setRoot(options_.dataDir);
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
    rf::rng().seed(options_.seed ? *options_.seed : rf::Random::entropySeed());

    rf::Engine::Config config;
    config.headless = options_.headless;
    engine_ = std::make_unique<rf::Engine>(config);
    engine_->input().setScreenSize(
        {static_cast<float>(options_.windowWidth), static_cast<float>(options_.windowHeight)});

    installEngineSystems(*engine_, !options_.headless);
    // Headless runs step the video network with the frames, so a seeded run repeats exactly.
    rf::ads::SimulatedNetworkConfig ads;
    ads.loadSeconds = static_cast<float>(options_.adsLoadMs) / 1000.0f;
    ads.fill = static_cast<float>(options_.adsFill);
    ads.videoSeconds = static_cast<float>(options_.adsVideoSeconds);
    ads.seed = options_.seed ? *options_.seed : rf::Random::entropySeed();
    ads.clock = options_.headless ? rf::ads::NetworkClock::Stepped : rf::ads::NetworkClock::Real;
    rf::ads::VideoAdSystem::installSimulated(*engine_, ads);
    text_ = std::make_unique<rf::TextSystem>();
    registerScenes(*engine_);
    window_ = rf::makeHeadlessWindow(windowConfig());
}

App::~App() {
    engine_.reset();            // the audio backend goes before SDL does
    rf::files::finishWrites();  // the last round's save is on disk before the program ends
    text_.reset();
    window_.reset();
}

rf::WindowConfig App::windowConfig() const {
    rf::WindowConfig config;
    config.width = options_.windowWidth;
    config.height = options_.windowHeight;
    config.headlessFrameSeconds = kHeadlessFrameSeconds;
    return config;
}

bool App::openWindow() {
    std::string error;
    auto window = rf::openSdlWindow(windowConfig(), error);
    if (!window) {
        std::fprintf(stderr, "rowfall: %s\n", error.c_str());
        return false;
    }
    window_ = std::move(window);
    return true;
}

std::string App::firstScene() const {
    if (!options_.scene.empty()) return options_.scene;
    return kFirstScene;
}

rf::Vec2 App::windowSize() const { return engine_->input().screenSize(); }

void App::present() {
    rf::Painter* painter = window_->painter();
    if (!painter) return;
    if (auto* r = engine_->system<rf::RenderSystem>()) r->draw(*painter);
    window_->present();
}

void App::runFrame() {
    if (g_signalQuit.exchange(false)) quit();
    if (quitting()) return;
    window_->pumpEvents(engine_->input(), *this);
    const float dt = window_->frameSeconds();
    if (quitting()) return;
    engine_->runFrame(dt);
    if (!scripted_) engine_->input().beginFrame();
    present();
}

bool App::screenshot(const std::string& path, std::string& error) {
    auto* render = engine_->system<rf::RenderSystem>();
    return window_->screenshot(
        windowSize(),
        [&](rf::Painter& painter) {
            if (render) render->draw(painter);
        },
        path, error);
}

nlohmann::json App::dumpState() { return rowfall::dumpState(*engine_); }
nlohmann::json App::stateFor(std::string_view path) { return rowfall::dumpStateFor(*engine_, path); }

std::optional<rf::Vec2> App::clickPoint(const std::string& name, std::string& error) {
    const auto p = rf::UiSystem::of(*engine_).clickPoint(name, error);
    if (!p) return std::nullopt;
    return rf::Vec2{p->x, windowSize().y - p->y};  // to window pixels, origin top-left
}

bool App::resizeWindow(int width, int height, std::string& error) {
    return window_->resize(engine_->input(), width, height, error);
}

bool App::windowChange(WindowChange change, std::string&) {
    window_->simulate(change == WindowChange::FocusLost     ? rf::WindowEvent::FocusLost
                      : change == WindowChange::FocusGained ? rf::WindowEvent::FocusGained
                      : change == WindowChange::Minimise    ? rf::WindowEvent::Minimised
                                                            : rf::WindowEvent::Restored);
    return true;
}

void App::quit() { engine_->quit(); }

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

    const std::string scene = firstScene();
    if (!engine_->hasScene(scene)) {
        std::fprintf(stderr, "rowfall: no scene named '%s'\n", echoInput(scene).c_str());
        return kUsageErrorStatus;
    }
    // A hand-edited or restored settings file may name a ball the player does not own.
    KeepSelectedBallOwned(LoadBallStock());
    engine_->loadSceneNow(scene);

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
    return 0;
}

}  // namespace rowfall

#include "app/app.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>

#include "app/state_dump.h"
#include "foundation/ag.h"
#include "platform/audio/audio_components.h"
#include "platform/core/random.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/painter.h"
#include "platform/render/render.h"
#include "platform/render/surface_target.h"
#include "platform/render/text.h"
#include "platform/store/files.h"
#include "platform/store/settings.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"

namespace rowfall {

namespace {
std::atomic<bool> g_signalQuit{false};

extern "C" void onQuitSignal(int) { App::requestQuitFromSignal(); }
}  // namespace

void App::requestQuitFromSignal() { g_signalQuit.store(true); }

void installEngineSystems(rf::Engine& engine, bool withSound) {
    // In the order they tick.
    engine.addSystem<rf::PhysicsSystem>();
    engine.addSystem<rf::TweenSystem>();
    engine.addSystem<rf::AudioSystem>(rf::openAudio(withSound));
    engine.addSystem<rf::UiSystem>(engine);
    engine.addSystem<rf::RenderSystem>();
}

App::App(AppOptions options) : options_(std::move(options)) {
    if (options_.dev) rf::log::setEnabled(true);
    AG::KeepDebugLog = options_.dev;  // AG switches the log off in release builds unless asked not to
    if (!options_.dataDir.empty()) {
        rf::files::setRoot(options_.dataDir);
    } else {
        rf::files::setRoot(rf::files::defaultRoot());
    }
    rf::Settings::resetForRoot();
    rf::log::info("data folder: {}", rf::files::root().string());
    // The clock reads ROWFALL_TODAY wherever it is asked for today; --today sets it for this run.
    if (!options_.today.empty()) ::setenv("ROWFALL_TODAY", options_.today.c_str(), 1);
    rf::rng().seed(options_.seed ? *options_.seed : rf::Random::entropySeed());

    rf::Engine::Config config;
    config.headless = options_.headless;
    engine_ = std::make_unique<rf::Engine>(config);
    engine_->input().setScreenSize(
        {static_cast<float>(options_.windowWidth), static_cast<float>(options_.windowHeight)});

    installEngineSystems(*engine_, !options_.headless);
    text_ = std::make_unique<rf::TextSystem>();
    registerScenes(*engine_);
}

App::~App() {
    offscreenPainter_.reset();
    offscreen_.reset();
    painter_.reset();
    engine_.reset();  // the audio backend goes before SDL does
    text_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

bool App::openWindow() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "rowfall: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    sdlStarted_ = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    window_ = SDL_CreateWindow("Rowfall", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.windowWidth,
                               options_.windowHeight, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        std::fprintf(stderr, "rowfall: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 270, 480);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
        rf::log::warn("no accelerated renderer ({}), drawing in software", SDL_GetError());
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        std::fprintf(stderr, "rowfall: cannot draw into the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    painter_ = std::make_unique<rf::Painter>(renderer_);
    lastCounter_ = SDL_GetPerformanceCounter();
    return true;
}

std::string App::firstScene() const {
    if (!options_.scene.empty()) return options_.scene;
    return kFirstScene;
}

rf::Vec2 App::windowSize() const { return engine_->input().screenSize(); }

void App::pumpEvents() {
    rf::Input& in = engine_->input();
    if (!window_) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    in.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
    // Window coordinates to the engine's pixels: origin bottom-left, y up.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = ww > 0 ? float(w) / float(ww) : 1.0f;
    const float sy = wh > 0 ? float(h) / float(wh) : 1.0f;
    const auto toEngine = [&](int x, int y) { return rf::Vec2{float(x) * sx, float(h) - float(y) * sy}; };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) in.pointerDown(toEngine(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) in.pointerUp(toEngine(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                in.pointerMove(toEngine(e.motion.x, e.motion.y));
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK:
                        in.keyDown(rf::Key::Escape);
                        break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        in.keyDown(rf::Key::Enter);
                        break;
                    case SDLK_SPACE:
                        in.keyDown(rf::Key::Space);
                        break;
                    case SDLK_LEFT:
                        in.keyDown(rf::Key::Left);
                        break;
                    case SDLK_RIGHT:
                        in.keyDown(rf::Key::Right);
                        break;
                    case SDLK_UP:
                        in.keyDown(rf::Key::Up);
                        break;
                    case SDLK_DOWN:
                        in.keyDown(rf::Key::Down);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) engine_->broadcastAppPause(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) engine_->broadcastAppPause(false);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                engine_->broadcastAppPause(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                engine_->broadcastAppPause(false);
                break;
            default:
                break;
        }
    }
}

void App::present() {
    if (!painter_) return;
    if (auto* r = engine_->system<rf::RenderSystem>()) r->draw(*painter_);
    SDL_RenderPresent(renderer_);
}

void App::runFrame() {
    if (g_signalQuit.exchange(false)) quit();
    if (quitting()) return;
    float dt = kHeadlessFrameSeconds;
    if (window_) {
        pumpEvents();
        const std::uint64_t now = SDL_GetPerformanceCounter();
        dt = static_cast<float>(double(now - lastCounter_) / double(SDL_GetPerformanceFrequency()));
        lastCounter_ = now;
        dt = std::clamp(dt, 0.0f, 0.1f);  // a stall (window drag, debugger) must not jump the game
    }
    if (quitting()) return;
    engine_->runFrame(dt);
    if (!scripted_) engine_->input().beginFrame();
    present();
}

bool App::screenshot(const std::string& path, std::string& error) {
    if (renderer_ && painter_) {
        if (auto* r = engine_->system<rf::RenderSystem>()) r->draw(*painter_);
        if (!rf::savePng(renderer_, path)) {
            error = "cannot write screenshot " + path;
            return false;
        }
        return true;
    }
    const rf::Vec2 size = windowSize();
    if (!offscreen_ || offscreen_->width() != int(size.x) || offscreen_->height() != int(size.y)) {
        offscreenPainter_.reset();
        offscreen_ = rf::SurfaceTarget::create(int(size.x), int(size.y));
        if (!offscreen_) {
            error = "cannot create an offscreen image for the screenshot";
            return false;
        }
        offscreenPainter_ = std::make_unique<rf::Painter>(offscreen_->renderer());
    }
    if (auto* r = engine_->system<rf::RenderSystem>()) r->draw(*offscreenPainter_);
    if (!rf::savePng(offscreen_->renderer(), path)) {
        error = "cannot write screenshot " + path;
        return false;
    }
    return true;
}

nlohmann::json App::dumpState() { return rowfall::dumpState(*engine_); }

std::optional<rf::Vec2> App::clickPoint(const std::string& name, std::string& error) {
    const auto p = rf::UiSystem::of(*engine_).clickPoint(name, error);
    if (!p) return std::nullopt;
    return rf::Vec2{p->x, windowSize().y - p->y};  // to window pixels, origin top-left
}

void App::quit() { engine_->quit(); }

bool App::quitting() const { return engine_->quitting(); }

int App::run() {
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);

    std::optional<ScriptRunner> runner;
    if (!options_.script.empty()) {
        auto parsed = loadScriptFile(options_.script);
        if (auto* err = std::get_if<ScriptError>(&parsed)) {
            std::fprintf(stderr, "rowfall: %s\n", err->message.c_str());
            return 2;
        }
        runner.emplace(*this, std::move(std::get<std::vector<ScriptCommand>>(parsed)));
        scripted_ = true;
    }
    if (!options_.headless && !openWindow()) return 1;

    const std::string scene = firstScene();
    if (!engine_->hasScene(scene)) {
        std::fprintf(stderr, "rowfall: no scene named '%s'\n", scene.c_str());
        return 2;
    }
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

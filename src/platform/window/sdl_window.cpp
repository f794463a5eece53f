#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/sdl_init_lock.h"
#include "platform/core/startup_marks.h"
#include "platform/input/gamepads.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/painter.h"
#include "platform/render/surface_target.h"
#include "platform/window/window.h"

namespace rf {

namespace {

// Smallest window the board and both panels still fit in.
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 480;
// Frames a second without vsync: the display's rate when it tells one (up to the most), else this.
constexpr int kPacedRate = 60;
constexpr int kMaxPacedRate = 240;
// A stall (window drag, debugger) must not jump the game.
constexpr float kMaxFrameSeconds = 0.1f;

std::optional<Key> keyOf(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_F11:
            return Key::F11;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            return Key::Minus;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            return Key::Plus;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_DELETE:
            return Key::Delete;
        default:
            break;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) {
        // The letters in the order of the enumeration, which keeps C where it always was.
        constexpr Key kLetters[] = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G, Key::H, Key::I,
                                    Key::J, Key::K, Key::L, Key::M, Key::N, Key::O, Key::P, Key::Q, Key::R,
                                    Key::S, Key::T, Key::U, Key::V, Key::W, Key::X, Key::Y, Key::Z};
        return kLetters[sym - SDLK_a];
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (sym - SDLK_0));
    return std::nullopt;
}

/// True on an X server without direct rendering (a virtual or remote display: no DRI3, DRI2 or the
/// proprietary driver's GLX), where OpenGL can only be a software rasteriser. One short connection
/// of its own to the server, through the Xlib SDL has loaded, so the program neither links Xlib nor
/// takes in its headers (whose macros would clash with the names of the files built with this one).
bool displayWithoutGpu() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11") return false;
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return false;
    using OpenDisplay = void* (*)(const char*);
    using QueryExtension = int (*)(void*, const char*, int*, int*, int*);
    using CloseDisplay = int (*)(void*);
    const auto open = reinterpret_cast<OpenDisplay>(::dlsym(xlib, "XOpenDisplay"));
    const auto query = reinterpret_cast<QueryExtension>(::dlsym(xlib, "XQueryExtension"));
    const auto close = reinterpret_cast<CloseDisplay>(::dlsym(xlib, "XCloseDisplay"));
    void* display = open && query && close ? open(nullptr) : nullptr;
    bool direct = display == nullptr;  // cannot tell: leave it to SDL
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (display != nullptr && query(display, extension, &opcode, &event, &error) != 0) direct = true;
    }
    if (display != nullptr) close(display);
    ::dlclose(xlib);
    return !direct;
}

class SdlWindow final : public Window {
  public:
    SdlWindow() = default;

    ~SdlWindow() override {
        gamepads_.reset();
        painter_.reset();  // its textures belong to the renderer
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (sdlStarted_) SDL_Quit();
    }

    bool open(const WindowConfig& config, std::string& error) {
        {
            const std::lock_guard lock(sdlInitLock());  // the sound device may be opening on a worker
            if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
                error = std::string("cannot open a window: ") + SDL_GetError();
                return false;
            }
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        }
        sdlStarted_ = true;
        startup::mark("video");
        // High-DPI: the renderer draws at the display's pixel density (its output size is the
        // drawable's), so text and shapes are sharp rather than an upscaled low-density picture.
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                   config.height, flags);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
        startup::mark("window");
        if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr && displayWithoutGpu()) {
            // OpenGL there is a software rasteriser: its context takes a fifth of a second to make
            // and every frame goes through its shader compiler. SDL's software renderer draws the
            // same picture straight into the window's shared-memory image.
            log::info("the display has no direct rendering: drawing with the software renderer");
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer_)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) {
            log::warn("no accelerated renderer ({}), drawing in software", SDL_GetError());
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer_) {
            error = std::string("cannot draw into the window: ") + SDL_GetError();
            return false;
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        startup::mark("renderer");
        // Without vsync (a software renderer, a virtual display) nothing would hold the loop back
        // and it would take a whole core: the frames are then paced to the display's rate.
        SDL_RendererInfo info{};
        // The software renderer reports vsync whether or not the display waits for it (on SDL's dummy
        // driver it never does), so only an accelerated renderer's word is taken.
        vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                 (info.flags & SDL_RENDERER_SOFTWARE) == 0;
        // The software renderer draws into the window's own image, which keeps its pixels from one
        // frame to the next: a frame draws again only what changed, and one where nothing did
        // shows nothing new (an idle screen then costs little more than its game frame).
        retained_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        const int rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
        pace_ = FramePace(
            std::chrono::nanoseconds(1'000'000'000 / (rate > 0 ? std::min(rate, kMaxPacedRate) : kPacedRate)));
        if (!vsync_) log::info("no vsync: frames paced to {} a second", 1'000'000'000 / pace_.displayPeriod().count());
        painter_ = std::make_unique<Painter>(renderer_);
        gamepads_ = std::make_unique<Gamepads>();
        startup::mark("gamepads");
        lastCounter_ = SDL_GetPerformanceCounter();
        return true;
    }

    [[nodiscard]] bool headless() const override { return false; }

    void pumpEvents(Input& in, WindowListener& listener) override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        in.setScreenSize({static_cast<float>(w), static_cast<float>(h)});
        // Window coordinates to the engine's pixels: origin bottom-left, y up.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        const auto toEngine = [&](int x, int y) {
            return windowToOutput({float(x), float(y)}, {float(ww), float(wh)}, {float(w), float(h)});
        };

        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    listener.onWindowQuit();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) in.pointerDown(toEngine(e.button.x, e.button.y));
                    if (e.button.button == SDL_BUTTON_RIGHT) in.secondaryDown(toEngine(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT) in.pointerUp(toEngine(e.button.x, e.button.y));
                    if (e.button.button == SDL_BUTTON_RIGHT) in.secondaryUp(toEngine(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    in.pointerMove(toEngine(e.motion.x, e.motion.y));
                    break;
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    // F11 and Alt+Enter switch between fullscreen and a window, on every screen.
                    if (e.key.keysym.sym == SDLK_F11 ||
                        ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                         (e.key.keysym.mod & KMOD_ALT) != 0)) {
                        setFullscreen(!fullscreen());
                        break;
                    }
                    if (const std::optional<Key> key = keyOf(e.key.keysym.sym)) in.keyDown(*key);
                    break;
                case SDL_KEYUP:
                    if (const std::optional<Key> key = keyOf(e.key.keysym.sym)) in.keyUp(*key);
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED) exposed_ = true;
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && painter_) painter_->forgetRetainedFrame();
                    if (const std::optional<WindowEvent> w = windowEventOf(e.window.event))
                        if (const std::optional<bool> background = background_.apply(*w))
                            listener.onWindowPause(*background);
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    listener.onWindowPause(true);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    listener.onWindowPause(false);
                    break;
                default:
                    break;
            }
        }
        if (gamepads_) gamepads_->poll(in);
    }

    [[nodiscard]] bool fullscreen() const override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    }

    void setFullscreen(bool on) override {
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            log::warn("cannot switch fullscreen {}: {}", on ? "on" : "off", SDL_GetError());
    }

    float frameSeconds() override {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        const auto dt = static_cast<float>(double(now - lastCounter_) / double(SDL_GetPerformanceFrequency()));
        lastCounter_ = now;
        return std::clamp(dt, 0.0f, kMaxFrameSeconds);
    }

    [[nodiscard]] Painter* painter() override {
        if (retained_ && !painter_->retaining()) painter_->beginRetainedFrame();
        return painter_.get();
    }

    void present() override {
        const bool drew = !painter_->retaining() || painter_->endRetainedFrame();
        startup::mark("drawn");
        if (drew || exposed_) SDL_RenderPresent(renderer_);
        startup::mark("shown");
        exposed_ = false;
        framesDue_ = pace_.wait(motion_, waiter_, !vsync_);
    }

    void setMotion(Motion motion) override { motion_ = motion; }
    [[nodiscard]] int framesDue() const override { return framesDue_; }

    void simulate(WindowEvent event) override {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window_);
        e.window.event = event == WindowEvent::FocusLost     ? SDL_WINDOWEVENT_FOCUS_LOST
                         : event == WindowEvent::FocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED
                         : event == WindowEvent::Minimised   ? SDL_WINDOWEVENT_MINIMIZED
                                                             : SDL_WINDOWEVENT_RESTORED;
        SDL_PushEvent(&e);
    }

    bool resize(Input&, int width, int height, std::string& error) override {
        SDL_SetWindowSize(window_, width, height);
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w == width && h == height) return true;
        error = "the window stays " + std::to_string(w) + "x" + std::to_string(h);
        return false;
    }

    bool screenshot(Vec2, const std::function<void(Painter&)>& draw, const std::string& path,
                    std::string& error) override {
        draw(*painter_);
        painter_->forgetRetainedFrame();  // drawn over the window's pixels outside a frame
        if (!savePng(renderer_, path, &error)) {
            return false;
        }
        return true;
    }

  private:
    static std::optional<WindowEvent> windowEventOf(Uint8 event) {
        switch (event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                return WindowEvent::FocusLost;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                return WindowEvent::FocusGained;
            case SDL_WINDOWEVENT_MINIMIZED:
                return WindowEvent::Minimised;
            case SDL_WINDOWEVENT_RESTORED:
                return WindowEvent::Restored;
            default:
                return std::nullopt;
        }
    }

    /// The real clock, and SDL's event queue to end a wait early: an event that arrives while the
    /// loop rests wakes it at once.
    class EventWaiter final : public FrameWaiter {
      public:
        Clock::time_point now() override { return Clock::now(); }
        bool waitUntil(Clock::time_point until, bool eventEnds) override {
            if (!eventEnds) {
                std::this_thread::sleep_until(until);
                return false;
            }
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now());
                if (left.count() <= 0) return false;
                if (left.count() < 1000) {  // SDL waits in whole milliseconds
                    std::this_thread::sleep_until(until);
                    return false;
                }
                // Without an event to fill in SDL only looks: the next pumpEvents reads it.
                if (SDL_WaitEventTimeout(nullptr, int(left.count() / 1000)) == 1) return true;
            }
        }
    };

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<Gamepads> gamepads_;
    bool sdlStarted_ = false;
    std::uint64_t lastCounter_ = 0;
    BackgroundTracker background_;
    bool vsync_ = false;
    bool retained_ = false;  // frames draw only what changed (painter_retained.cpp)
    bool exposed_ = false;   // the window was uncovered: shown again even if nothing changed
    FramePace pace_{std::chrono::nanoseconds(1'000'000'000 / kPacedRate)};
    EventWaiter waiter_;
    Motion motion_ = Motion::Lively;
    int framesDue_ = 1;
};

}  // namespace

void prepareProcessForSdlWindow() {
    // The game reads keys and never typed text, so the X input method's compose table is of no use
    // to it; yet libX11 parses the locale's whole table (thousands of lines, a character at a time)
    // when SDL opens the input method, which was a sixth of a windowed start. An empty one reads at
    // once. A player's own XCOMPOSEFILE stands.
    ::setenv("XCOMPOSEFILE", "/dev/null", 0);
}

std::unique_ptr<Window> openSdlWindow(const WindowConfig& config, std::string& error) {
    auto window = std::make_unique<SdlWindow>();
    if (!window->open(config, error)) return nullptr;
    return window;
}

}  // namespace rf

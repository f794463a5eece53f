#pragma once
// The rowfall program around the engine: the window (or none when headless), the frame loop, the
// systems every scene uses, and the host the script driver runs against.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/script.h"
#include "platform/scene/engine.h"

struct SDL_Window;
struct SDL_Renderer;

namespace rf {
class Painter;
class TextSystem;
class SurfaceTarget;
}  // namespace rf

namespace rowfall {

/// Adds the systems every scene relies on: physics, tweens, audio (silent unless `withSound`), the
/// user interface and drawing.
void installEngineSystems(rf::Engine& engine, bool withSound);

class App : public ScriptHost {
  public:
    explicit App(AppOptions options);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Runs until the window closes, the game quits or the script ends; returns the exit status.
    int run();
    [[nodiscard]] rf::Engine& engine() { return *engine_; }
    /// Quits through the app-quit hooks at the next frame; safe to call from a signal handler.
    static void requestQuitFromSignal();

    // ScriptHost
    void runFrame() override;
    rf::Input& input() override { return engine_->input(); }
    [[nodiscard]] rf::Vec2 windowSize() const override;
    bool screenshot(const std::string& path, std::string& error) override;
    [[nodiscard]] nlohmann::json dumpState() override;
    std::optional<rf::Vec2> clickPoint(const std::string& name, std::string& error) override;
    bool resizeWindow(int width, int height, std::string& error) override;
    void quit() override;
    [[nodiscard]] bool quitting() const override;

  private:
    bool openWindow();
    void pumpEvents();
    void present();
    [[nodiscard]] std::string firstScene() const;

    AppOptions options_;
    std::unique_ptr<rf::Engine> engine_;
    std::unique_ptr<rf::TextSystem> text_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<rf::Painter> painter_;
    std::unique_ptr<rf::SurfaceTarget> offscreen_;
    std::unique_ptr<rf::Painter> offscreenPainter_;
    bool scripted_ = false;
    bool sdlStarted_ = false;
    std::uint64_t lastCounter_ = 0;
};

}  // namespace rowfall

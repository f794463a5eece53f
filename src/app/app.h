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
#include "platform/window/window.h"

namespace rf {
class TextSystem;
}  // namespace rf

namespace rowfall {

/// Adds the systems every scene relies on: physics, tweens, audio (silent unless `withSound`), the
/// user interface and drawing.
void installEngineSystems(rf::Engine& engine, bool withSound);

/// --export-sounds: writes every clip and the music into `dir`; the program's exit status.
[[nodiscard]] int exportSounds(const std::string& dir);

class App : public ScriptHost, private rf::WindowListener {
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
    [[nodiscard]] nlohmann::json stateFor(std::string_view path) override;
    std::optional<rf::Vec2> clickPoint(const std::string& name, std::string& error) override;
    bool resizeWindow(int width, int height, std::string& error) override;
    bool windowChange(WindowChange change, std::string& error) override;
    void quit() override;
    [[nodiscard]] bool quitting() const override;

  private:
    // WindowListener
    void onWindowQuit() override { quit(); }
    void onWindowPause(bool paused) override { engine_->broadcastAppPause(paused); }

    [[nodiscard]] rf::WindowConfig windowConfig() const;
    bool openWindow();
    void present();
    [[nodiscard]] std::string firstScene() const;

    AppOptions options_;
    std::unique_ptr<rf::Engine> engine_;
    std::unique_ptr<rf::TextSystem> text_;
    // The headless twin until run() opens a real window.
    std::unique_ptr<rf::Window> window_;
    bool scripted_ = false;
};

}  // namespace rowfall

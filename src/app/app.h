#pragma once
// The rowfall program around the engine: the window (or none when headless), the frame loop, the
// systems every scene uses, and the host the script driver runs against. Every game it plays is
// recorded (ReplayRecorder); given a replay, the same loop plays that game back instead, feeding
// the recorded frames to the engine while the window's own input drives only the playback bar.
#include <filesystem>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/replay_file.h"
#include "app/script.h"
#include "foundation/replay_desk.h"
#include "platform/scene/engine.h"
#include "platform/window/window.h"

namespace rf {
class TextSystem;
}  // namespace rf

namespace rowfall {

class Autoplay;
class AttractMode;
class PlaybackBar;
class ReplayRecorder;

/// Adds the systems every scene relies on: physics, tweens, audio (silent unless `withSound`), the
/// user interface and drawing. With sound, the device opens on a worker once `soundMayOpen` is ready
/// (at once when it is not valid): a window starts SDL's video first, since the device's driver
/// probing holds SDL's start-up lock for tens of milliseconds.
void installEngineSystems(rf::Engine& engine, bool withSound, std::shared_future<void> soundMayOpen = {});

/// --export-sounds: writes every clip and the music into `dir`; the program's exit status.
[[nodiscard]] int exportSounds(const std::string& dir);

class App : public ScriptHost, public ReplayDesk, private rf::WindowListener {
  public:
    explicit App(AppOptions options);
    /// Plays `replay` back (headless as fast as it goes, else in a window with the playback bar).
    App(AppOptions options, std::shared_ptr<const Replay> replay);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Runs until the window closes, the game quits or the script ends; returns the exit status.
    int run();
    [[nodiscard]] rf::Engine& engine() { return *engine_; }
    /// Quits through the app-quit hooks at the next frame; safe to call from a signal handler.
    static void requestQuitFromSignal();

    // --- playback
    /// Builds the recorded game's scene as it began; call once before playbackFrame().
    void startPlayback();
    /// Runs the next recorded frame; false once every frame has run.
    bool playbackFrame();
    [[nodiscard]] std::size_t playbackFramesRun() const { return playbackNext_; }
    /// The recorder of this run (null while playing back).
    [[nodiscard]] ReplayRecorder* recorder() const { return recorder_; }
    /// Switches to watching the replay at `path` (from the game's replay buttons); the game comes
    /// back on the home screen when the player closes it.
    void requestWatch(std::filesystem::path path);

    // ReplayDesk
    void watchThisGame() override;
    [[nodiscard]] std::vector<ReplayListing> listing() override;
    void watch(std::size_t index) override;
    void watchBytes(const std::string& name, const std::string& replay) override;
    [[nodiscard]] std::string share(std::size_t index) override;

    // ScriptHost
    void runFrame() override;
    /// The engine's input; while a replay plays, the playback bar's.
    rf::Input& input() override { return replay_ ? barInput_ : engine_->input(); }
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
    void onWindowQuit() override;
    void onWindowPause(bool paused) override;

    void buildEngine();
    void tearDownEngine();
    [[nodiscard]] rf::WindowConfig windowConfig() const;
    bool openWindow();
    /// Lets the sound device open (once; every way out of run() and the destructor call it too).
    void letSoundOpen();
    void present();
    [[nodiscard]] std::string firstScene() const;
    /// --autoplay: the bot plays one game headless (then the report), or game after game in a window.
    int runAutoplay();
    void writeAutoplayReport() const;
    /// The input changes since the last frame, with the window's pauses in their place.
    [[nodiscard]] std::vector<FrameEvent> takeFrameEvents();
    void runPlaybackWindowFrame();
    void switchToPendingWatch();
    /// The playback bar over a window of `window` pixels.
    void openBar(rf::Vec2 window);
    void leavePlayback();

    // The run every engine of this app plays in, bound to the thread that made the app: the
    // generator, the data folder and the game's mode and day outlive a rebuilt engine.
    std::unique_ptr<rf::Run> run_ = std::make_unique<rf::Run>();
    rf::Run::Scope bound_{*run_};
    AppOptions options_;
    std::filesystem::path scratchRoot_;  // the throwaway data folder of --edit-level, removed at the end
    // Ready once the window has started SDL's video (or will not): the sound device opens after it.
    std::promise<void> windowStarted_;
    std::shared_future<void> soundMayOpen_ = windowStarted_.get_future().share();
    bool soundReleased_ = false;
    std::unique_ptr<rf::Engine> engine_;
    std::unique_ptr<rf::TextSystem> text_;
    // The headless twin until run() opens a real window.
    std::unique_ptr<rf::Window> window_;
    bool scripted_ = false;
    std::unique_ptr<Autoplay> bot_;
    // The home screen's demo after a while without input (not in an autoplay run).
    std::unique_ptr<AttractMode> attract_;
    // The data folder an autoplay run made for itself (no --data-dir), removed at the end.
    std::string scratchDataDir_;
    std::uint64_t seed_ = 0;
    ReplayRecorder* recorder_ = nullptr;  // a system of engine_
    std::vector<FrameEvent> frameEvents_;
    // Playback
    std::shared_ptr<const Replay> replay_;
    std::filesystem::path playbackFolder_;  // the data folder the played game writes into
    std::size_t playbackNext_ = 0;
    std::unique_ptr<PlaybackBar> bar_;
    rf::Input barInput_;  // the window's input while a replay plays
    std::optional<std::filesystem::path> pendingWatch_;
    bool watchingFromGame_ = false;
    std::string savedRandom_;  // the player's generator while a replay borrows it
    bool fullscreen_ = false;  // as last remembered
    bool firstFrameReported_ = false;
    // Seconds of frames at the display's rate still due after the last input.
    static constexpr float kInputGraceSeconds = 0.5f;
    float inputGrace_ = 0.0f;
};

}  // namespace rowfall

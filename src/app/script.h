#pragma once
// The input script that drives a run: one command a line.
//
//   wait N                 run N frames
//   press X Y              pointer down at window pixel X Y (origin top-left), one frame
//   move X Y               pointer to X Y, one frame
//   release                pointer up where it is, one frame
//   drag X1 Y1 X2 Y2 N     press frame, N move frames ending at X2 Y2, release frame
//   click NAME             press and release on the centre of the active UI object NAME (rest of the line)
//   key NAME               a key (Escape, Enter, Space, Left, Right, Up, Down, C), one frame
//   hold NAME N            a key held down for N frames, then let go
//   pad BUTTON             a controller button (A, B, X, Y, Start, Back, LeftShoulder, ..., DpadUp), one frame
//   stick X Y              the controller's left stick to X Y (-1..1, y up), one frame; it stays there
//   resize W H             the window becomes W x H pixels (as a player drags its edge), one frame
//   window EVENT           focus-lost, focus-gained, minimise or restore happens to the window, one frame
//   screenshot FILE        PNG of the window
//   dump FILE              the state as JSON
//   expect PATH OP VALUE   a value of the state compared with ==, !=, < or >
//   quit                   the same path as closing the window; the run ends
//
// `#` at the start of a line or after a space starts a comment (so "Ball#2" in a path is not one,
// nor is a `#` inside double quotes). Blank lines are ignored.
//
// Sections: commands, parsing, the host interface, the runner.
#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace rowfall {

// ---------------------------------------------------------------------------------------------
// Commands. Coordinates are as written: window pixels, origin top-left, y down.

/// Frame counts a single command may ask for (about 46 hours at 60 frames a second).
inline constexpr int kMaxScriptFrames = 10'000'000;
/// Script files bigger than this are refused.
inline constexpr std::size_t kMaxScriptBytes = std::size_t{4} * 1024 * 1024;

enum class CompareOp { Equal, NotEqual, Less, Greater };
[[nodiscard]] const char* compareOpText(CompareOp op);

struct WaitFrames {
    int frames = 0;
    bool operator==(const WaitFrames&) const = default;
};
struct PointerPress {
    rf::Vec2 at;
    bool operator==(const PointerPress&) const = default;
};
struct PointerMove {
    rf::Vec2 at;
    bool operator==(const PointerMove&) const = default;
};
struct PointerRelease {
    bool operator==(const PointerRelease&) const = default;
};
struct PointerDrag {
    rf::Vec2 from;
    rf::Vec2 to;
    int frames = 1;  // move frames between the press and the release
    bool operator==(const PointerDrag&) const = default;
};
struct ClickObject {
    std::string name;
    bool operator==(const ClickObject&) const = default;
};
struct KeyPress {
    rf::Key key = rf::Key::Other;
    bool operator==(const KeyPress&) const = default;
};
struct TakeScreenshot {
    std::string file;
    bool operator==(const TakeScreenshot&) const = default;
};
struct WriteDump {
    std::string file;
    bool operator==(const WriteDump&) const = default;
};
struct ExpectValue {
    std::string path;
    CompareOp op = CompareOp::Equal;
    std::string value;    // without surrounding quotes
    std::string written;  // as the script wrote it, for messages
    bool operator==(const ExpectValue&) const = default;
};
struct QuitGame {
    bool operator==(const QuitGame&) const = default;
};
enum class WindowChange { FocusLost, FocusGained, Minimise, Restore };
struct WindowHappening {
    WindowChange change = WindowChange::FocusLost;
    bool operator==(const WindowHappening&) const = default;
};
struct HoldKey {
    rf::Key key = rf::Key::Other;
    int frames = 1;
    bool operator==(const HoldKey&) const = default;
};
struct PadPress {
    rf::PadButton button = rf::PadButton::None;
    bool operator==(const PadPress&) const = default;
};
struct StickMove {
    rf::Vec2 at;
    bool operator==(const StickMove&) const = default;
};
struct ResizeWindow {
    int width = 0;
    int height = 0;
    bool operator==(const ResizeWindow&) const = default;
};

/// Frames until the expectation holds, for what takes real time (a download); fails after
/// `seconds` of real time.
struct AwaitValue {
    double seconds = 0.0;
    ExpectValue expect;
    bool operator==(const AwaitValue&) const = default;
};
/// The longest an `until` may wait, in seconds.
inline constexpr double kMaxUntilSeconds = 600.0;

using ScriptAction = std::variant<WaitFrames, PointerPress, PointerMove, PointerRelease, PointerDrag, ClickObject,
                                  KeyPress, TakeScreenshot, WriteDump, ExpectValue, QuitGame, ResizeWindow, HoldKey,
                                  WindowHappening, AwaitValue, PadPress, StickMove>;

struct ScriptCommand {
    int line = 0;  // 1-based line in the script
    ScriptAction action;
};

// ---------------------------------------------------------------------------------------------
// Parsing

struct ScriptError {
    int line = 0;         // 0: the file itself (missing, unreadable, too big)
    std::string message;  // the whole line of text: "script line 7: unknown verb 'jump'"
};

using ParsedScript = std::variant<std::vector<ScriptCommand>, ScriptError>;

/// Parses a whole script; the first malformed line is the error.
[[nodiscard]] ParsedScript parseScript(std::string_view text);
/// Reads and parses a script file (at most kMaxScriptBytes).
[[nodiscard]] ParsedScript loadScriptFile(const std::filesystem::path& path);

/// Compares a value of the state with a script's VALUE: as numbers when both are numbers (integers
/// exactly; otherwise equal within one part in a million, so a float field matches the decimals
/// written for it, and < or > only hold beyond that), as booleans for
/// true/false, else as strings (a non-string state value by its JSON text). < and > need numbers.
/// True if the comparison holds; false with `why` set ("not a number") when it cannot be made.
[[nodiscard]] bool compareStateValue(const nlohmann::json& actual, CompareOp op, const std::string& expected,
                                     std::string& why);

// ---------------------------------------------------------------------------------------------
// What the runner drives: the app's window or headless host, or a fake in tests.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;
    /// One frame with the input queued in input(). The host must not clear that input before the
    /// frame; the runner starts each frame's input with Input::beginFrame().
    virtual void runFrame() = 0;
    /// Where the runner queues pointer and key input for the next frame.
    virtual rf::Input& input() = 0;
    /// Window size in pixels.
    [[nodiscard]] virtual rf::Vec2 windowSize() const = 0;
    /// Writes a PNG of the window; false with `error` set if it could not.
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    [[nodiscard]] virtual nlohmann::json dumpState() = 0;
    /// As much of the state as the dot-separated `path` needs, the same as dumpState() along it
    /// (what `until` and `expect` look at); the whole state unless the host knows better.
    [[nodiscard]] virtual nlohmann::json stateFor(std::string_view path) {
        (void)path;
        return dumpState();
    }
    /// Window pixel (origin top-left) of the centre of the active UI object `name`, or an error
    /// ("no active object named X", "X is not interactable").
    virtual std::optional<rf::Vec2> clickPoint(const std::string& name, std::string& error) = 0;
    /// Makes the window this size (the engine sees it from the next frame); false with `error` set
    /// if the host cannot.
    virtual bool resizeWindow(int width, int height, std::string& error) {
        (void)width;
        (void)height;
        error = "this run cannot resize its window";
        return false;
    }
    /// Lets the window report `change` as if it had happened (the engine hears of it in the next
    /// frame); false with `error` set if the host has no window to do it.
    virtual bool windowChange(WindowChange change, std::string& error) {
        (void)change;
        error = "this run has no window";
        return false;
    }
    /// Same path as closing the window.
    virtual void quit() = 0;
    [[nodiscard]] virtual bool quitting() const = 0;
};

// ---------------------------------------------------------------------------------------------
struct ScriptResult {
    bool ok = true;
    std::string reason;  // when not ok: one line naming the script line
};

/// Runs a parsed script against a host, one command per step. The run ends after the last command,
/// after `quit`, when the host starts quitting (a button that quits, the window closed), or at the
/// first failure (an expectation that does not hold, a missing click target, a file that cannot be
/// written).
class ScriptRunner {
  public:
    ScriptRunner(ScriptHost& host, std::vector<ScriptCommand> commands);
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    /// Runs the next command with all its frames. False once the run has ended (nothing was run).
    bool step();
    /// Runs every remaining command.
    ScriptResult run();

    [[nodiscard]] bool finished() const { return finished_; }
    [[nodiscard]] const ScriptResult& result() const { return result_; }
    /// Line of the command step() runs next (0 once finished).
    [[nodiscard]] int nextLine() const;

  private:
    void execute(const ScriptCommand& command);
    void fail(const ScriptCommand& command, const std::string& why);
    /// Starts a frame's input, lets `queue` add to it, runs the frame. False if the host is quitting after it.
    template <class Queue>
    bool frame(Queue&& queue);
    [[nodiscard]] rf::Vec2 toEngine(rf::Vec2 windowPixel) const;

    ScriptHost& host_;
    std::vector<ScriptCommand> commands_;
    std::size_t next_ = 0;
    bool finished_ = false;
    ScriptResult result_;
};

}  // namespace rowfall

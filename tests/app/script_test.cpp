// The script language: parsing good and bad lines, comparing values, and the runner driving a host
// (a recording fake, and once a real headless engine).
#include "app/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/state_dump.h"
#include "platform/scene/engine.h"

namespace {

using rowfall::CompareOp;
using rowfall::ScriptAction;
using rowfall::ScriptCommand;
using rowfall::ScriptError;

// Checks the script language from its text to its effect on a host. Script text becomes commands,
// which the tests either compare directly or hand to a ScriptRunner that drives a ScriptHost.
// FakeHost records the input seen on each frame and answers from a small fixed state, so frame
// counts, press edges and failure messages can be compared exactly; EngineHost puts a real
// headless engine behind the same interface. Text that should fail goes straight to parseScript or
// loadScriptFile, since this helper turns a parse error into a test failure. Value comparison is
// also tested by itself, without a runner.
std::vector<ScriptCommand> parsedOk(std::string_view text) {
    auto parsed = rowfall::parseScript(text);
    if (auto* e = std::get_if<ScriptError>(&parsed)) {
        // ADD_FAILURE records the failure and carries on, which a function with a return value
        // needs: the ASSERT macros only work where the function returns void. The caller then gets
        // an empty list.
        ADD_FAILURE() << "unexpected parse error: " << e->message;
        return {};
    }
    return std::get<std::vector<ScriptCommand>>(parsed);
}

// ---------------------------------------------------------------------------------------------
// Parsing

struct GoodLine {
    const char* text;
    ScriptAction action;
};

TEST(ScriptParse, GoodLinesBecomeTheirCommands) {
    using namespace rowfall;
    // The rows fix how text is split. A '#' starts a comment only after white space and outside
    // quotes, so Ball#2 and "A # B" keep theirs. Names, files and paths may hold spaces and run on
    // without quotes, but a double space is kept here by quoting it. An expectation carries its
    // value twice: without quotes for comparing, and as written for the failure message. A
    // carriage return at the end is dropped.
    const GoodLine cases[] = {
        {"wait 30", WaitFrames{30}},
        {"wait 0", WaitFrames{0}},
        {"  press 270 480.5  ", PointerPress{{270.0f, 480.5f}}},
        {"\tmove 1 -2 # aim a little lower", PointerMove{{1.0f, -2.0f}}},
        {"release", PointerRelease{}},
        {"drag 10 20 30.5 40 5", PointerDrag{{10.0f, 20.0f}, {30.5f, 40.0f}, 5}},
        {"click One More Chance", ClickObject{"One More Chance"}},
        {"click Play   # the big button", ClickObject{"Play"}},
        {"click \"Two  Spaces\"", ClickObject{"Two  Spaces"}},
        {"key Escape", KeyPress{rf::Key::Escape}},
        {"key Return", KeyPress{rf::Key::Enter}},
        {"key P", KeyPress{rf::Key::P}},
        {"key 2", KeyPress{rf::Key::Num2}},
        {"hold F11 2", HoldKey{rf::Key::F11, 2}},
        {"pad RightShoulder", PadPress{rf::PadButton::RightShoulder}},
        {"pad DpadLeft", PadPress{rf::PadButton::DpadLeft}},
        {"stick -0.5 1", StickMove{{-0.5f, 1.0f}}},
        {"screenshot out/main menu.png", TakeScreenshot{"out/main menu.png"}},
        {"dump state.json # for the record", WriteDump{"state.json"}},
        {"expect game.score > 3", ExpectValue{"game.score", CompareOp::Greater, "3", "3"}},
        {"expect timeScale < 0.5", ExpectValue{"timeScale", CompareOp::Less, "0.5", "0.5"}},
        {"expect objects.Title.text == \"Rowfall\"",
         ExpectValue{"objects.Title.text", CompareOp::Equal, "Rowfall", "\"Rowfall\""}},
        {"expect objects.Title.text == Game Over # a trailing comment",
         ExpectValue{"objects.Title.text", CompareOp::Equal, "Game Over", "Game Over"}},
        {"expect objects.Title.text == \"A # B\"",
         ExpectValue{"objects.Title.text", CompareOp::Equal, "A # B", "\"A # B\""}},
        {"expect objects.Title.text != \"\"", ExpectValue{"objects.Title.text", CompareOp::NotEqual, "", "\"\""}},
        {"expect objects.Ball#2.active == true",
         ExpectValue{"objects.Ball#2.active", CompareOp::Equal, "true", "true"}},
        {"expect objects.One More Chance.active != false",
         ExpectValue{"objects.One More Chance.active", CompareOp::NotEqual, "false", "false"}},
        {"quit\r", QuitGame{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto commands = parsedOk(c.text);
        // Must stop the test when it fails, because parsedOk returns an empty list after a parse
        // error and commands[0] would then read past its end.
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].line, 1);
        EXPECT_TRUE(commands[0].action == c.action);
    }
}

TEST(ScriptParse, CommentsAndBlankLinesKeepLineNumbers) {
    const auto commands = parsedOk("# a title comment\n\n   \nwait 2\r\n  # indented comment\npress 1 2\n\nquit\n");
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].line, 4);
    EXPECT_EQ(commands[1].line, 6);
    EXPECT_EQ(commands[2].line, 8);
    EXPECT_TRUE(parsedOk("").empty());
    EXPECT_TRUE(parsedOk("# nothing but a comment").empty());
}

// The message is compared in full, not in part, so a change to the parser's wording, key list or
// limits has to be made here too.
struct BadLine {
    const char* text;
    const char* message;
};

// Verbs are case-sensitive, and the argument count is checked with the usage shown in the message.
// A wait may be 0 frames but a drag needs at least 1. Numbers must use up the whole word and be
// finite: '20#x', 'nan' and '1e999' are all refused. Only the ordering operators insist on a
// numeric value. An unknown verb that is very long is cut and ends in dots, so the message stays
// short.
TEST(ScriptParse, BadLinesNameTheLineAndTheFault) {
    const BadLine cases[] = {
        {"jump 3", "script line 1: unknown verb 'jump'"},
        {"Wait 3", "script line 1: unknown verb 'Wait'"},
        {"wait", "script line 1: wait takes 1 argument (wait N), got 0"},
        {"wait 1 2", "script line 1: wait takes 1 argument (wait N), got 2"},
        {"wait x", "script line 1: wait: 'x' is not a frame count (a whole number from 0 to 10000000)"},
        {"wait -1", "script line 1: wait: '-1' is not a frame count (a whole number from 0 to 10000000)"},
        {"wait 1.5", "script line 1: wait: '1.5' is not a frame count (a whole number from 0 to 10000000)"},
        {"wait 99999999999",
         "script line 1: wait: '99999999999' is not a frame count (a whole number from 0 to 10000000)"},
        {"press 10", "script line 1: press takes 2 arguments (press X Y), got 1"},
        {"press 10 abc", "script line 1: press: 'abc' is not a number"},
        {"press 10 20#x", "script line 1: press: '20#x' is not a number"},
        {"move nan 3", "script line 1: move: 'nan' is not a number"},
        {"move 1e999 3", "script line 1: move: '1e999' is not a number"},
        {"release now", "script line 1: release takes no arguments (release), got 1"},
        {"drag 1 2 3 4", "script line 1: drag takes 5 arguments (drag X1 Y1 X2 Y2 N), got 4"},
        {"drag 1 2 3 4 0", "script line 1: drag: '0' is not a frame count (a whole number from 1 to 10000000)"},
        {"drag 1 2 x 4 3", "script line 1: drag: 'x' is not a number"},
        {"click", "script line 1: click needs NAME (click NAME)"},
        {"click   # just a comment", "script line 1: click needs NAME (click NAME)"},
        {"key", "script line 1: key takes 1 argument (key NAME), got 0"},
        {"key Meta",
         "script line 1: key: unknown key 'Meta' (Escape, Enter, Space, Left, Right, Up, Down, A to Z, 0 to 9, Tab, "
         "Backspace, F11)"},
        {"key Other",
         "script line 1: key: unknown key 'Other' (Escape, Enter, Space, Left, Right, Up, Down, A to Z, 0 to 9, Tab, "
         "Backspace, F11)"},
        {"pad Z",
         "script line 1: pad: unknown button 'Z' (A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, "
         "LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight)"},
        {"pad", "script line 1: pad takes 1 argument (pad BUTTON), got 0"},
        {"stick 0.5", "script line 1: stick takes 2 arguments (stick X Y), got 1"},
        {"stick 1.5 0", "script line 1: stick: X and Y go from -1 to 1"},
        {"stick 0 nan", "script line 1: stick: 'nan' is not a number"},
        {"resize 10 480", "script line 1: resize: '10' is not a window side (a whole number from 64 to 8192)"},
        {"hold Left", "script line 1: hold takes 2 arguments (hold NAME N), got 1"},
        {"hold Meta 3",
         "script line 1: hold: unknown key 'Meta' (Escape, Enter, Space, Left, Right, Up, Down, A to Z, 0 to 9, Tab, "
         "Backspace, F11)"},
        {"screenshot", "script line 1: screenshot needs FILE (screenshot FILE)"},
        {"dump", "script line 1: dump needs FILE (dump FILE)"},
        {"expect game.score => 3", "script line 1: expect: unknown operator '=>' (use ==, !=, <, >)"},
        {"expect game.score 3", "script line 1: expect needs PATH OP VALUE (expect PATH OP VALUE)"},
        {"expect game.score ==", "script line 1: expect needs PATH OP VALUE (expect PATH OP VALUE)"},
        {"expect game.score == # only a comment", "script line 1: expect needs PATH OP VALUE (expect PATH OP VALUE)"},
        {"expect == 3", "script line 1: expect needs PATH OP VALUE (expect PATH OP VALUE)"},
        {"expect game.score < many", "script line 1: expect: '<' needs a number, got 'many'"},
        {"expect game.score > \"3\"x", "script line 1: expect: '>' needs a number, got '\"3\"x'"},
        {"expect game..score == 3",
         "script line 1: expect: bad path 'game..score' (keys joined by dots, like game.score)"},
        {"expect .score == 3", "script line 1: expect: bad path '.score' (keys joined by dots, like game.score)"},
        {"quit now", "script line 1: quit takes no arguments (quit), got 1"},
        {"fly aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "script line 1: unknown verb 'fly'"},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "script line 1: unknown verb 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = rowfall::parseScript(c.text);
        // The pointer leads into `parsed`, so the result has to be kept in a named variable while
        // the error is read.
        const auto* error = std::get_if<ScriptError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->message, c.message);
        EXPECT_EQ(error->line, 1);
    }
}

TEST(ScriptParse, FirstBadLineIsTheOneReported) {
    const auto parsed = rowfall::parseScript("wait 1\n\n# fine so far\npress 1 2\nwait 3\n\njump\nalso bad\n");
    const auto* error = std::get_if<ScriptError>(&parsed);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->line, 7);
    EXPECT_EQ(error->message, "script line 7: unknown verb 'jump'");
}

// ---------------------------------------------------------------------------------------------
// Script files

class ScriptFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep test programs running side by side, and tests
        // within one program, out of each other's folders. Anything left under the same name is
        // removed first, so a test starts with an empty folder.
        dir =
            std::filesystem::temp_directory_path() / ("rowfall-script-test-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a failed cleanup cannot turn a passing
        // test into a failing one.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Binary mode keeps the bytes exactly as given, which the carriage return and NUL cases depend
    // on. The stream is a temporary, closed at the end of its statement, so the file is complete
    // before its path is returned.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(ScriptFile, LoadsAndParses) {
    const auto parsed = rowfall::loadScriptFile(write("ok.txt", "wait 2\nquit\n"));
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed));
    EXPECT_EQ(std::get<std::vector<ScriptCommand>>(parsed).size(), 2u);
}

TEST_F(ScriptFile, RefusesMissingFoldersHugeAndBinaryFilesWithAMessage) {
    struct Case {
        std::filesystem::path path;
        std::string messagePart;
        // Zero means that the file itself was refused; a positive number is the script line at
        // fault.
        int line;
    };
    // One byte over the limit and made of newlines only. As blank lines are valid script, size is
    // the only thing that can be wrong with it.
    const std::string huge(rowfall::kMaxScriptBytes + 1, '\n');
    std::string binary = "wait 1\n";
    binary += std::string("\x00\x01\xff\xfe", 4) + "\n";
    const Case cases[] = {
        {dir / "missing.txt", "cannot open it", 0},
        {dir, "not a regular file", 0},
        {write("huge.txt", huge), "too big", 0},
        // A NUL byte refuses the file outright, naming its line.
        {write("binary.txt", binary), "binary.txt: script line 2: a NUL byte", 2},
        {write("binary2.txt", "wait 1\n\x01\xff\xfe\n"), "binary2.txt: script line 2: unknown verb '\\x01", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto parsed = rowfall::loadScriptFile(c.path);
        const auto* error = std::get_if<ScriptError>(&parsed);
        ASSERT_NE(error, nullptr);
        // Only a part is looked for, since the folder's name changes from one process to the next.
        EXPECT_NE(error->message.find(c.messagePart), std::string::npos) << error->message;
        EXPECT_EQ(error->line, c.line);
    }
}

// ---------------------------------------------------------------------------------------------
// Comparing values

TEST(ScriptCompare, NumbersBooleansAndStrings) {
    struct Case {
        nlohmann::json actual;
        CompareOp op;
        std::string expected;
        bool holds;
    };
    // A float widened to double is not its decimal: 1.2f becomes about 1.2000000477. It must still
    // equal "1.2", and so be neither greater nor less, while 1000 and 1000.01 must stay apart.
    // Whole numbers cannot go through double: 9007199254740993 would round to 9007199254740992 and
    // the Greater row would fail. A number set against a word is simply unequal. Null and arrays
    // are compared by their JSON text.
    const Case cases[] = {
        {3, CompareOp::Equal, "3", true},
        {3, CompareOp::Equal, "3.0", true},
        {3, CompareOp::Equal, "4", false},
        {3, CompareOp::NotEqual, "4", true},
        {static_cast<double>(1.2f), CompareOp::Equal, "1.2", true},  // a float field matches its written decimals
        {static_cast<double>(1.2f), CompareOp::Greater, "1.2", false},
        {static_cast<double>(1.2f), CompareOp::Less, "1.2", false},
        {1.3, CompareOp::Greater, "1.2", true},
        {1.3, CompareOp::Less, "1.2", false},
        {0, CompareOp::Less, "1", true},
        {-5, CompareOp::Less, "-4", true},
        {-5, CompareOp::Greater, "-6.5", true},
        {static_cast<double>(0.1f), CompareOp::Equal, "0.1", true},
        {1000.0, CompareOp::Equal, "1000.01", false},
        {1000.0, CompareOp::Less, "1000.01", true},
        // Integers beyond 2^53 stay exact (seeds).
        {std::uint64_t{18446744073709551615u}, CompareOp::Equal, "18446744073709551615", true},
        {std::uint64_t{18446744073709551615u}, CompareOp::NotEqual, "18446744073709551614", true},
        {std::uint64_t{9007199254740993u}, CompareOp::Greater, "9007199254740992", true},
        {std::int64_t{INT64_MIN}, CompareOp::Less, "-9223372036854775807", true},
        {0, CompareOp::Equal, "-0", true},
        {true, CompareOp::Equal, "true", true},
        {false, CompareOp::Equal, "true", false},
        {true, CompareOp::NotEqual, "false", true},
        {"Rowfall", CompareOp::Equal, "Rowfall", true},
        {"Rowfall", CompareOp::Equal, "rowfall", false},
        {"Rowfall", CompareOp::NotEqual, "Game Over", true},
        {"", CompareOp::Equal, "", true},
        {"3", CompareOp::Equal, "3", true},
        {3, CompareOp::Equal, "three", false},
        {3, CompareOp::NotEqual, "three", true},
        {nullptr, CompareOp::Equal, "null", true},
        {nlohmann::json::array({1, 2}), CompareOp::Equal, "[1,2]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actual.dump() + " " + rowfall::compareOpText(c.op) + " " + c.expected);
        std::string why;
        EXPECT_EQ(rowfall::compareStateValue(c.actual, c.op, c.expected, why), c.holds);
        // `why` stays empty even in the rows that do not hold. It is for values that cannot be
        // compared, not for an ordinary mismatch.
        EXPECT_EQ(why, "");
    }
}

// The type in the state decides, not its look: the string "5" is refused although its text is a
// number. The result is false with a reason, which the runner adds in brackets to its failure
// message, as the `expect game > 1` case below shows.
TEST(ScriptCompare, OrderingNeedsANumberInTheState) {
    for (const nlohmann::json& actual : {nlohmann::json("5"), nlohmann::json(true), nlohmann::json(nullptr)}) {
        SCOPED_TRACE(actual.dump());
        std::string why;
        EXPECT_FALSE(rowfall::compareStateValue(actual, CompareOp::Greater, "1", why));
        EXPECT_EQ(why, "not a number");
    }
}

// ---------------------------------------------------------------------------------------------
// The runner against a fake host that records every frame

struct FrameSeen {
    // `pressed` and `released` are edges, true on the frame of the change; `held` is the state
    // between them, true on the press frame and already false on the release frame.
    bool pressed, held, released;
    rf::Vec2 position;
    bool escape;
    bool padA;  // pressed this frame
    bool padAHeld;
    rf::Vec2 stick;
};

// Stands in for the game: nothing reacts to the input, it is only written down. Tests set
// `targets`, `screenshotError` and `quitAfterFrames` before the run and read the recorded lists
// after it.
class FakeHost : public rowfall::ScriptHost {
  public:
    void runFrame() override {
        // The values must follow the order of FrameSeen's fields. Several neighbours are bools, so
        // two of them swapped would still compile and record the wrong thing.
        frames.push_back({in.pointerPressed(), in.pointerHeld(), in.pointerReleased(), in.pointerPosition(),
                          in.keyPressed(rf::Key::Escape), in.padPressed(rf::PadButton::A), in.padHeld(rf::PadButton::A),
                          in.stick()});
        // Set after the frame is recorded, so the state says 1 after the first frame and an
        // `expect frame == 3` holds straight after `wait 3`.
        state["frame"] = frames.size();
        // The frame that reaches the limit is itself counted: with a limit of 3, the third frame
        // is recorded and then the host is quitting.
        if (quitAfterFrames && frames.size() >= *quitAfterFrames) quitting_ = true;
    }
    rf::Input& input() override { return in; }
    // The height of 960 is what the runner flips y with, so a script's y of 10 reaches the input
    // as 950.
    [[nodiscard]] rf::Vec2 windowSize() const override { return {540.0f, 960.0f}; }
    // The path is noted before the outcome is decided, so a failed attempt is listed too. `error`
    // is written only on failure.
    bool screenshot(const std::string& path, std::string& error) override {
        screenshots.push_back(path);
        if (!screenshotError.empty()) error = screenshotError;
        return screenshotError.empty();
    }
    [[nodiscard]] nlohmann::json dumpState() override { return state; }
    // Points are given from the top left, as in a script, and the runner flips them: the target at
    // (100, 50) is pressed at (100, 910). With no point to give, the text in `error` becomes the
    // reason the run fails.
    std::optional<rf::Vec2> clickPoint(const std::string& name, std::string& error) override {
        clicked.push_back(name);
        if (const auto it = targets.find(name); it != targets.end()) return it->second;
        // "Locked" plays an object that exists but cannot be clicked, so that the two kinds of
        // refusal can be told apart in the message.
        error = name == "Locked" ? "Locked is not interactable" : "no active object named " + name;
        return std::nullopt;
    }
    void quit() override {
        // Counts only calls from outside. runFrame sets the flag directly, so a test can tell a
        // script's `quit` from a host that stopped by itself.
        ++quitCalls;
        quitting_ = true;
    }
    [[nodiscard]] bool quitting() const override { return quitting_; }

    rf::Input in;
    std::vector<FrameSeen> frames;
    // The extra braces around the counter make `cells` an array holding one object:
    // {"cells":[{"counter":7}],"score":0}. The path to the counter is therefore
    // game.cells.0.counter.
    nlohmann::json state = {{"frame", 0}, {"game", {{"score", 0}, {"cells", {{{"counter", 7}}}}}}};
    std::map<std::string, rf::Vec2> targets{{"Play", {270.0f, 700.0f}}, {"One More Chance", {100.0f, 50.0f}}};
    std::vector<std::string> clicked;
    std::vector<std::string> screenshots;
    std::string screenshotError;
    std::optional<std::size_t> quitAfterFrames;
    int quitCalls = 0;

  private:
    bool quitting_ = false;
};

// The runner lives only for this call; what happened stays in `host`. Tests that look at the
// runner after its run build their own instead.
rowfall::ScriptResult runOn(FakeHost& host, std::string_view text) {
    rowfall::ScriptRunner runner(host, parsedOk(text));
    return runner.run();
}

TEST(ScriptRunner, EachVerbTakesItsFrames) {
    struct Case {
        const char* script;
        std::size_t frames;
    };
    // A drag of N costs N + 2 frames: the press, N moves and the release. A click costs 2.
    // Screenshots and expectations take none, so they see the state left by the frame before. The
    // last script adds up to 2 + 1 + 3 + 1 = 7.
    const Case cases[] = {
        {"wait 5", 5},
        {"wait 0", 0},
        {"press 1 2", 1},
        {"move 1 2", 1},
        {"release", 1},
        {"drag 0 0 9 9 4", 6},
        {"drag 0 0 9 9 1", 3},
        {"click Play", 2},
        {"key Escape", 1},
        {"pad A", 1},
        {"stick 1 0", 1},
        {"screenshot a.png", 0},
        {"expect game.score == 0", 0},
        {"wait 2\npress 5 5\nwait 3\nrelease", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FakeHost host;
        const auto result = runOn(host, c.script);
        EXPECT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(host.frames.size(), c.frames);
    }
}

TEST(ScriptRunner, PointerUsesTopLeftPixelsFlippedToYUp) {
    FakeHost host;
    ASSERT_TRUE(runOn(host, "press 100 10\nwait 1\nmove 120 900\nrelease").ok);
    ASSERT_EQ(host.frames.size(), 4u);
    const auto& press = host.frames[0];
    EXPECT_TRUE(press.pressed && press.held && !press.released);
    EXPECT_EQ(press.position, (rf::Vec2{100.0f, 950.0f}));
    // The press edge lasts one frame; the pointer stays held through a wait.
    EXPECT_TRUE(!host.frames[1].pressed && host.frames[1].held);
    EXPECT_EQ(host.frames[2].position, (rf::Vec2{120.0f, 60.0f}));
    EXPECT_TRUE(host.frames[2].held && !host.frames[2].released);
    const auto& release = host.frames[3];
    EXPECT_TRUE(release.released && !release.held);
    EXPECT_EQ(release.position, (rf::Vec2{120.0f, 60.0f}));  // released where the pointer was
}

TEST(ScriptRunner, DragInterpolatesAndEndsOnTheEndPoint) {
    FakeHost host;
    ASSERT_TRUE(runOn(host, "drag 0 0 100 200 4").ok);
    // Four moves from (0, 0) to (100, 200) go 25 across and 50 down each, and down means a smaller
    // y after the flip from 960. The first entry is the press and the last the release, which
    // repeats the end point rather than moving on.
    const std::vector<rf::Vec2> expected{{0, 960}, {25, 910}, {50, 860}, {75, 810}, {100, 760}, {100, 760}};
    ASSERT_EQ(host.frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(host.frames[i].position.x, expected[i].x);
        EXPECT_FLOAT_EQ(host.frames[i].position.y, expected[i].y);
        EXPECT_EQ(host.frames[i].pressed, i == 0);
        EXPECT_EQ(host.frames[i].released, i == expected.size() - 1);
        EXPECT_EQ(host.frames[i].held, i != expected.size() - 1);
    }
    // A third of the way cannot be hit exactly in floats; the last move still lands on the end.
    FakeHost odd;
    ASSERT_TRUE(runOn(odd, "drag 1.1 0 3.3 20 1").ok);  // 1.1f + (3.3f - 1.1f) is not 3.3f
    ASSERT_EQ(odd.frames.size(), 3u);
    EXPECT_EQ(odd.frames[1].position, (rf::Vec2{3.3f, 940.0f}));
    EXPECT_EQ(odd.frames[2].position, (rf::Vec2{3.3f, 940.0f}));
}

TEST(ScriptRunner, ClickPressesAndReleasesOnTheTarget) {
    FakeHost host;
    ASSERT_TRUE(runOn(host, "click One More Chance").ok);
    // The name is looked up once, before the press, and the release reuses that point; a second
    // lookup would add another entry here.
    EXPECT_EQ(host.clicked, (std::vector<std::string>{"One More Chance"}));
    ASSERT_EQ(host.frames.size(), 2u);
    EXPECT_TRUE(host.frames[0].pressed);
    EXPECT_TRUE(host.frames[1].released);
    EXPECT_EQ(host.frames[0].position, (rf::Vec2{100.0f, 910.0f}));
    EXPECT_EQ(host.frames[1].position, (rf::Vec2{100.0f, 910.0f}));
}

TEST(ScriptRunner, FailuresEndTheRunNamingTheLine) {
    struct Case {
        const char* script;
        const char* reason;
        std::size_t framesRun;
    };
    // The third number counts the frames run before the failing line, so the `wait 5` after it
    // must add nothing. A missing path names the last part that was found: game.cells exists with
    // 1 item, and as indexes start at 0, item 1 is not there. The expected value is printed as it
    // was written, quotes included.
    const Case cases[] = {
        {"wait 1\nclick Locked\nwait 5", "script line 2: Locked is not interactable", 1},
        {"click Settings\nwait 5", "script line 1: no active object named Settings", 0},
        {"wait 1\n\nexpect game.score > 3\nwait 5", "script line 3: expected game.score > 3, got 0", 1},
        {"expect game.score == \"10\"", "script line 1: expected game.score == \"10\", got 0", 0},
        {"wait 2\nexpect frame != 2", "script line 2: expected frame != 2, got 2", 2},
        {"expect game.lives == 3",
         "script line 1: expected game.lives == 3, but game.lives is missing (game has no 'lives')", 0},
        {"expect game.cells.1.counter == 7",
         "script line 1: expected game.cells.1.counter == 7, but game.cells.1.counter is missing (game.cells has 1 "
         "items, no '1')",
         0},
        {"expect game > 1",
         "script line 1: expected game > 1, got {\"cells\":[{\"counter\":7}],\"score\":0} (not a number)", 0},
        {"dump /nonexistent-folder/state.json",
         "script line 1: dump /nonexistent-folder/state.json failed: cannot create a temp file: No such file or "
         "directory",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        FakeHost host;
        rowfall::ScriptRunner runner(host, parsedOk(c.script));
        const auto result = runner.run();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(host.frames.size(), c.framesRun);
        EXPECT_TRUE(runner.finished());
        // Once failed, the runner stays finished: another step must report that nothing ran and
        // leave the host's frame count alone.
        EXPECT_FALSE(runner.step());
        EXPECT_EQ(host.frames.size(), c.framesRun);
    }
}

TEST(ScriptRunner, PassingExpectationsLetTheRunGoOn) {
    FakeHost host;
    // `frame` is read afresh by each expectation: it is 3 after the first wait, though it began at
    // 0. Indexes in a path reach into arrays, and 7 is above 6.5.
    const auto result = runOn(host,
                              "expect game.score == 0\n"
                              "expect game.score < 1\n"
                              "expect game.cells.0.counter > 6.5\n"
                              "wait 3\n"
                              "expect frame == 3\n"
                              "wait 1\n");
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(host.frames.size(), 4u);
}

TEST(ScriptRunner, ScreenshotGoesToTheHostAndItsFailureEndsTheRun) {
    FakeHost host;
    EXPECT_TRUE(runOn(host, "screenshot shots/menu one.png").ok);
    EXPECT_EQ(host.screenshots, (std::vector<std::string>{"shots/menu one.png"}));

    FakeHost broken;
    broken.screenshotError = "no window";
    // The one frame counted below is that of the first wait; the wait after the failed screenshot
    // is not reached.
    const auto result = runOn(broken, "wait 1\nscreenshot a.png\nwait 1");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "script line 2: screenshot a.png failed: no window");
    EXPECT_EQ(broken.frames.size(), 1u);
}

TEST(ScriptRunner, KeyIsPressedForOneFrameOnly) {
    FakeHost host;
    ASSERT_TRUE(runOn(host, "key Escape\nwait 1").ok);
    ASSERT_EQ(host.frames.size(), 2u);
    EXPECT_TRUE(host.frames[0].escape);
    EXPECT_FALSE(host.frames[1].escape);
}

TEST(ScriptRunner, PadIsPressedForOneFrameAndTheStickStaysWhereItWasPut) {
    FakeHost host;
    // Each command takes one frame, so the frame index below is also the command's index. The
    // stick's y is passed on unflipped, unlike the pointer's: -1 arrives as -1.
    ASSERT_TRUE(runOn(host, "pad A\nstick 1 -1\nwait 1\nstick 0 0").ok);
    ASSERT_EQ(host.frames.size(), 4u);
    EXPECT_TRUE(host.frames[0].padA);
    EXPECT_TRUE(host.frames[0].padAHeld);
    EXPECT_FALSE(host.frames[1].padA);
    EXPECT_FALSE(host.frames[1].padAHeld);
    // Full deflection reads as full, past the dead zone, and stays for the frames after.
    EXPECT_EQ(host.frames[1].stick, (rf::Vec2{1.0f, -1.0f}));
    EXPECT_EQ(host.frames[2].stick, (rf::Vec2{1.0f, -1.0f}));
    EXPECT_EQ(host.frames[3].stick, (rf::Vec2{0.0f, 0.0f}));
}

// A script that quits has succeeded, even with commands left. `quit` takes no frame itself, so
// only the two frames of the first wait are run.
TEST(ScriptRunner, QuitEndsTheRun) {
    FakeHost host;
    rowfall::ScriptRunner runner(host, parsedOk("wait 2\nquit\nwait 5\n"));
    const auto result = runner.run();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(host.quitCalls, 1);
    EXPECT_EQ(host.frames.size(), 2u);
    EXPECT_TRUE(runner.finished());
}

TEST(ScriptRunner, HostQuittingOnItsOwnStopsMidCommand) {
    // A button that quits, or the window closed, while the script still has frames to run.
    FakeHost host;
    host.quitAfterFrames = 3;
    // The wait is cut after 3 of its 10 frames and the drag does not start. The host stopping is
    // no failure, and the runner does not call quit on a host that is already quitting.
    rowfall::ScriptRunner runner(host, parsedOk("wait 10\ndrag 0 0 5 5 5\n"));
    const auto result = runner.run();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(host.frames.size(), 3u);
    EXPECT_EQ(host.quitCalls, 0);
}

TEST(ScriptRunner, HostQuittingBetweenStepsEndsTheRun) {
    // A windowed host may see the window closed between two steps.
    FakeHost host;
    rowfall::ScriptRunner runner(host, parsedOk("wait 1\nwait 1\n"));
    EXPECT_TRUE(runner.step());
    host.quit();
    // The flag is looked at before a command begins, so the second wait runs no frame and the step
    // reports that it did nothing.
    EXPECT_FALSE(runner.step());
    EXPECT_TRUE(runner.finished());
    EXPECT_TRUE(runner.result().ok);
    EXPECT_EQ(host.frames.size(), 1u);
}

// `step` tells whether a command ran, not whether it passed: the failing expectation still returns
// true, and only the step after it returns false. `nextLine` gives the line of the next command,
// so it goes from 1 to 3 over the blank line. An empty script is finished from the start and
// counts as passed.
TEST(ScriptRunner, StepsOneCommandAtATime) {
    FakeHost host;
    rowfall::ScriptRunner runner(host, parsedOk("wait 2\n\npress 1 1\nexpect frame == 9\nwait 4\n"));
    EXPECT_EQ(runner.nextLine(), 1);
    EXPECT_TRUE(runner.step());
    EXPECT_EQ(host.frames.size(), 2u);
    EXPECT_EQ(runner.nextLine(), 3);
    EXPECT_TRUE(runner.step());
    EXPECT_EQ(host.frames.size(), 3u);
    EXPECT_FALSE(runner.finished());
    EXPECT_TRUE(runner.step());  // the expectation ran, and failed
    EXPECT_TRUE(runner.finished());
    EXPECT_EQ(runner.result().reason, "script line 4: expected frame == 9, got 3");
    EXPECT_FALSE(runner.step());
    EXPECT_EQ(host.frames.size(), 3u);

    FakeHost empty;
    rowfall::ScriptRunner nothing(empty, {});
    EXPECT_FALSE(nothing.step());
    EXPECT_TRUE(nothing.result().ok);
}

TEST_F(ScriptFile, DumpWritesTheStateAsJson) {
    FakeHost host;
    const auto path = dir / "state.json";
    // The old text is not JSON, so the parse below would throw if the dump had not replaced the
    // whole file.
    std::ofstream(path) << "old contents";
    const auto result = runOn(host, "wait 2\ndump " + path.string());
    ASSERT_TRUE(result.ok) << result.reason;
    std::ifstream in(path);
    const auto written = nlohmann::json::parse(in);
    EXPECT_EQ(written, host.state);
    EXPECT_EQ(written["frame"], 2);
    // No partial file may be left beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir / "state.json.part"));
}

// ---------------------------------------------------------------------------------------------
// The runner driving a real headless engine: pointer input reaches a component, its report
// reaches the expectation.

class TapCounter : public rf::Script<TapCounter> {
  public:
    void onFrame() override {
        const auto& in = engine().input();
        if (in.pointerPressed()) {
            ++presses;
            lastPress = in.pointerPosition();
        }
        if (in.pointerReleased()) ++releases;
        // Quits through the engine and not through the host, which lets the test check that the
        // runner notices a stop it did not ask for.
        if (in.keyPressed(rf::Key::Escape)) engine().quit();
    }
    void report(rf::StateReport& r) const override {
        r.object["presses"] = presses;
        r.object["releases"] = releases;
        // Written as an array, so a script reads y as lastPress.1.
        r.object["lastPress"] = {lastPress.x, lastPress.y};
    }
    int presses = 0;
    int releases = 0;
    rf::Vec2 lastPress;
};

// Passes each call on to the engine and keeps no state of its own, so a quit from inside a
// component is seen by `quitting` at once. It holds a reference: the engine must outlive it.
// Clicks and screenshots are refused with an error, and the script run on it uses neither.
class EngineHost : public rowfall::ScriptHost {
  public:
    explicit EngineHost(rf::Engine& e) : engine(e) {}
    // The same length as the fixedStep the test gives the engine.
    void runFrame() override { engine.runFrame(1.0f / 60.0f); }
    rf::Input& input() override { return engine.input(); }
    [[nodiscard]] rf::Vec2 windowSize() const override { return {540.0f, 960.0f}; }
    bool screenshot(const std::string&, std::string& error) override {
        error = "headless";
        return false;
    }
    [[nodiscard]] nlohmann::json dumpState() override { return rowfall::dumpState(engine); }
    std::optional<rf::Vec2> clickPoint(const std::string& name, std::string& error) override {
        error = "no active object named " + name;
        return std::nullopt;
    }
    void quit() override { engine.quit(); }
    [[nodiscard]] bool quitting() const override { return engine.quitting(); }
    rf::Engine& engine;
};

TEST(ScriptRunner, DrivesARealEngine) {
    rf::Engine engine{rf::Engine::Config{.headless = true, .fixedStep = 1.0f / 60.0f, .maxStepsPerFrame = 8}};
    engine.create("Counter").add<TapCounter>();
    EngineHost host(engine);
    // The runner is gone when the lambda returns, and only its result is kept. The script's frames
    // are 1 + 1 + 1 + 5 = 8 up to the expectation, and Escape makes the ninth. Both `press` and
    // `drag` press the pointer, hence 2 presses; the drag's began at y 0, which flips to 960.
    const auto result = [&] {
        rowfall::ScriptRunner runner(host, parsedOk("wait 1\n"
                                                    "press 10 60\n"
                                                    "release\n"
                                                    "drag 0 0 50 50 3\n"
                                                    "expect objects.Counter.presses == 2\n"
                                                    "expect objects.Counter.releases == 2\n"
                                                    "expect objects.Counter.lastPress.1 == 960\n"
                                                    "expect frame == 8\n"
                                                    "key Escape\n"
                                                    "wait 100\n"));
        return runner.run();
    }();
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_TRUE(engine.quitting());
    EXPECT_EQ(engine.time().frame(), 9u);  // the escape frame quit; the wait never ran
}

}  // namespace

namespace {

// `until` takes a time limit and then a condition like that of `expect`, and runs frames between
// looks at the state. It stops as soon as the condition holds, so the `expect` that follows sees
// the very same frame.
TEST(ScriptRunner, UntilRunsFramesUntilTheValueHoldsOrItsTimeIsUp) {
    {
        FakeHost host;  // the fake's frame counter is its state: frame 7 comes after seven frames
        const auto result = runOn(host, "until 30 frame == 7\nexpect frame == 7");
        EXPECT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(host.frames.size(), 7u);
    }
    {
        FakeHost host;
        // The fake's score stays 0, so this can only end by the limit. The number of frames run by
        // then is not fixed here, only that there were some and that the reason gives the last
        // value.
        const auto result = runOn(host, "until 0.05 game.score == 1");
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.reason.find("script line 1"), std::string::npos) << result.reason;
        EXPECT_NE(result.reason.find("game.score == 1, got 0"), std::string::npos) << result.reason;
        EXPECT_GT(host.frames.size(), 0u);
    }
    // In order: no condition, a limit that is not a number, a limit of zero, one that is too long,
    // and an unknown operator.
    for (const char* bad :
         {"until 5", "until x scene == A", "until 0 scene == A", "until 601 scene == A", "until 5 scene => A"}) {
        SCOPED_TRACE(bad);
        const auto parsed = rowfall::parseScript(bad);
        const auto* error = std::get_if<ScriptError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, 1);
    }
}

}  // namespace

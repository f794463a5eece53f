/*
 * Turns a text script into commands and plays them against a game host. Parsing goes line by line:
 * the comment is cut off, a LineParser reads the verb and its arguments, and the first bad line
 * refuses the whole script before anything runs. The ScriptRunner then takes one command per step;
 * input commands are queued between the start of an input frame and the host's run of that frame,
 * while checks look up a value in the host's state and compare it. A failed command, a quitting
 * host or the end of the list finishes the run, and the result keeps the reason for a failure.
 */
#include "app/script.h"

#include <chrono>

// Sections: text helpers, parsing, comparing, files, the runner.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/options.h"
#include "app/state_dump.h"
#include "platform/log/log.h"
#include "platform/store/files.h"

namespace rowfall {

namespace {

// Joins several lambdas into one callable, so that std::visit picks the one for the action's type.
// An action type that no lambda accepts fails to compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// The deduction guide lets Overloaded{...} be written without naming the lambdas' types.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// ---------------------------------------------------------------------------------------------
// Text helpers

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's text and lives no longer than that text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

/// The line without its comment: a `#` at the start or after a space, outside double quotes.
std::string_view stripComment(std::string_view line) {
    // A quote that is never closed protects the rest of the line. In `click Level#2` the `#`
    // follows a letter and stays; in `wait 5 # pause` it starts a comment.
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == '#' && !quoted && (i == 0 || isSpace(line[i - 1])))
            return line.substr(0, i);
    }
    return line;
}

// The end offset lets a parser go back to the raw line after a token, where the spaces inside
// names are still as written.
struct Token {
    std::string_view text;
    std::size_t end;  // offset just past the token in the line
};

// Splits at blanks only, and quotes do not group: `click "Play Now"` gives three tokens. Verbs
// whose argument may hold spaces therefore cut it from the line instead of using the tokens.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSpace(line[i])) ++i;
        // Blanks at the end of the line leave start at the line's size, and this test keeps them
        // from adding an empty token.
        if (i > start) out.push_back({line.substr(start, i - start), i});
    }
    return out;
}

// Takes off one pair at most. A single `"` is too short to be a pair and comes back unchanged.
std::string_view unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

/// A piece of the script for an error message, cut short so a binary file cannot flood the log.
std::string shown(std::string_view s) {
    // The limit counts bytes of the input; an escaped byte takes four characters in the output, so
    // the text can grow to 160 before the dots and quotes.
    constexpr std::size_t kMax = 40;
    std::string out;
    for (const char c : s.substr(0, kMax)) {
        // Where char is signed, the bytes of a UTF-8 name would be negative, compare below 0x20
        // and be escaped; as unsigned they pass.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {  // control bytes escaped; UTF-8 names pass
            out += c;
        } else {
            constexpr char kHex[] = "0123456789abcdef";
            out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    if (s.size() > kMax) out += "...";
    return "'" + out + "'";
}

// The whole text must be the number, so "1.5x" and an empty text are refused. from_chars ignores
// the locale but accepts "inf" and "nan", which the isfinite test turns away.
std::optional<float> parseFloat(std::string_view s) {
    float v = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The same rules in double precision, for waiting times and compared values.
std::optional<double> parseDouble(std::string_view s) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> parseFrames(std::string_view s, int minimum) {
    int v = 0;
    // Digits alone are let through, so a sign or a decimal point is refused here, before the range
    // is looked at. A number too long for an int fails in from_chars below.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || v < minimum || v > kMaxScriptFrames) return std::nullopt;
    return v;
}

// No value means the token is not an operator, which expect() relies on to find where a path ends.
std::optional<CompareOp> parseOp(std::string_view s) {
    if (s == "==") return CompareOp::Equal;
    if (s == "!=") return CompareOp::NotEqual;
    if (s == "<") return CompareOp::Less;
    if (s == ">") return CompareOp::Greater;
    return std::nullopt;
}

std::string lineError(int line, const std::string& what) { return "script line " + std::to_string(line) + ": " + what; }

// ---------------------------------------------------------------------------------------------
// Parsing one line

class LineParser {
  public:
    // The parser and its tokens hold views into `text`, so the line must outlive the parser.
    LineParser(int line, std::string_view text) : line_(line), text_(text), tokens_(tokenize(text)) {}

    /// Nothing for a blank line, else the command or the error.
    std::variant<std::monostate, ScriptCommand, ScriptError> parse() {
        // A line that held only a comment arrives here empty too.
        if (tokens_.empty()) return std::monostate{};
        const std::string_view verb = tokens_[0].text;
        // The helpers report trouble by throwing Bad, and the one handler below adds the line
        // number. That is why the verbs use the returned values without checking them.
        try {
            // `wait 0` is allowed and runs no frame, while `drag` and `hold` ask for at least 1.
            if (verb == "wait") return make(WaitFrames{frames(argsExactly(1, "wait N")[0], 0)});
            if (verb == "press") return make(PointerPress{point(argsExactly(2, "press X Y"), 0)});
            if (verb == "move") return make(PointerMove{point(argsExactly(2, "move X Y"), 0)});
            if (verb == "release") {
                // Called for its check alone: anything after the verb is an error.
                argsExactly(0, "release");
                return make(PointerRelease{});
            }
            if (verb == "drag") {
                const auto a = argsExactly(5, "drag X1 Y1 X2 Y2 N");
                return make(PointerDrag{point(a, 0), point(a, 2), frames(a[4], 1)});
            }
            if (verb == "click") return make(ClickObject{std::string(rest("NAME"))});
            if (verb == "key") return make(KeyPress{key(argsExactly(1, "key NAME")[0])});
            if (verb == "window") {
                const std::string_view what = argsExactly(1, "window EVENT")[0];
                if (what == "focus-lost") return make(WindowHappening{WindowChange::FocusLost});
                if (what == "focus-gained") return make(WindowHappening{WindowChange::FocusGained});
                if (what == "minimise") return make(WindowHappening{WindowChange::Minimise});
                if (what == "restore") return make(WindowHappening{WindowChange::Restore});
                throw Bad{"window: unknown event " + shown(what) + " (focus-lost, focus-gained, minimise, restore)"};
            }
            if (verb == "hold") {
                const auto a = argsExactly(2, "hold NAME N");
                return make(HoldKey{key(a[0]), frames(a[1], 1)});
            }
            if (verb == "pad") return make(PadPress{padButton(argsExactly(1, "pad BUTTON")[0])});
            if (verb == "stick") {
                const auto a = argsExactly(2, "stick X Y");
                const rf::Vec2 at = point(a, 0);
                // Both ends count as inside the range, so `stick 1 -1` passes and `stick 1.1 0`
                // does not.
                if (!(std::abs(at.x) <= 1.0f) || !(std::abs(at.y) <= 1.0f)) throw Bad{"stick: X and Y go from -1 to 1"};
                return make(StickMove{at});
            }
            if (verb == "resize") {
                const auto a = argsExactly(2, "resize W H");
                return make(ResizeWindow{side(a[0]), side(a[1])});
            }
            if (verb == "screenshot") return make(TakeScreenshot{std::string(rest("FILE"))});
            if (verb == "dump") return make(WriteDump{std::string(rest("FILE"))});
            if (verb == "expect") return make(expect());
            if (verb == "until") return make(until());
            if (verb == "quit") {
                argsExactly(0, "quit");
                return make(QuitGame{});
            }
            throw Bad{"unknown verb " + shown(verb)};
        } catch (const Bad& bad) {
            return ScriptError{line_, lineError(line_, bad.what)};
        }
    }

  private:
    // Carries the message without its line number; it is thrown by the helpers and does not leave
    // parse().
    struct Bad {
        std::string what;
    };

    ScriptCommand make(ScriptAction action) const { return ScriptCommand{line_, std::move(action)}; }

    /// "click needs NAME (click NAME)"
    [[noreturn]] void usage(const char* what) const {
        throw Bad{std::string(tokens_[0].text) + " needs " + what + " (" + std::string(tokens_[0].text) + " " + what +
                  ")"};
    }

    std::vector<std::string_view> argsExactly(std::size_t n, const char* form) const {
        // The verb is the first token, hence the minus one. There must be at least one token, or
        // the subtraction would wrap; parse() has returned by then for an empty line.
        if (tokens_.size() - 1 != n) {
            const std::string count = n == 0   ? "no arguments"
                                      : n == 1 ? "1 argument"
                                               : std::to_string(n) + " arguments";
            throw Bad{std::string(tokens_[0].text) + " takes " + count + " (" + form + "), got " +
                      std::to_string(tokens_.size() - 1)};
        }
        std::vector<std::string_view> out;
        for (std::size_t i = 1; i < tokens_.size(); ++i) out.push_back(tokens_[i].text);
        return out;
    }

    /// Everything after the verb, quotes removed; names and file names may hold spaces.
    std::string_view rest(const char* what) const {
        // The blanks go before the quotes, so the quotes must be the first and last characters
        // left. Blanks inside the quotes stay part of the name.
        const std::string_view r = unquote(trim(text_.substr(tokens_[0].end)));
        if (r.empty()) usage(what);
        return r;
    }

    // Reads args[first] and args[first + 1] unchecked, so the caller must have fixed the count
    // before. `drag` uses it at 0 and at 2 for its two points.
    rf::Vec2 point(const std::vector<std::string_view>& args, std::size_t first) const {
        return {number(args[first]), number(args[first + 1])};
    }

    float number(std::string_view s) const {
        if (const auto v = parseFloat(s)) return *v;
        throw Bad{std::string(tokens_[0].text) + ": " + shown(s) + " is not a number"};
    }

    int frames(std::string_view s, int minimum) const {
        if (const auto v = parseFrames(s, minimum)) return *v;
        throw Bad{std::string(tokens_[0].text) + ": " + shown(s) + " is not a frame count (a whole number from " +
                  std::to_string(minimum) + " to " + std::to_string(kMaxScriptFrames) + ")"};
    }

    int side(std::string_view s) const {
        // parseFrames is borrowed for its digits-only rule and the lower limit; the upper limit of
        // a window side is tested separately.
        const auto v = parseFrames(s, kMinWindowSide);
        if (!v || *v > kMaxWindowSide)
            throw Bad{"resize: " + shown(s) + " is not a window side (a whole number from " +
                      std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) + ")"};
        return *v;
    }

    rf::Key key(std::string_view s) const {
        const rf::Key k = rf::keyFromName(s);
        // Key::Other is treated as an unknown name, so a script cannot press it.
        if (k == rf::Key::Other)
            throw Bad{std::string(tokens_[0].text) + ": unknown key " + shown(s) +
                      " (Escape, Enter, Space, Left, Right, Up, Down, A to Z, 0 to 9, Tab, Backspace, F11)"};
        return k;
    }

    rf::PadButton padButton(std::string_view s) const {
        const rf::PadButton b = rf::padButtonFromName(s);
        if (b == rf::PadButton::None)
            throw Bad{"pad: unknown button " + shown(s) +
                      " (A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder, DpadUp, "
                      "DpadDown, DpadLeft, DpadRight)"};
        return b;
    }

    ExpectValue expect() const {
        // The path runs up to the first operator token, so a path may hold spaces.
        std::size_t opIndex = 0;
        // Starts after the verb, which leaves 0 free to mean that no operator was found. The first
        // operator ends the path and later ones belong to the value: `expect a.b == x < y`
        // compares with "x < y".
        for (std::size_t i = 1; i < tokens_.size() && opIndex == 0; ++i)
            if (parseOp(tokens_[i].text)) opIndex = i;
        if (opIndex == 0) {
            // With a verb and three more tokens, the third token is most likely a mistyped
            // operator, as in `expect game.score = 5`, so it is named. Shorter lines get the usage
            // text.
            if (tokens_.size() >= 4)
                throw Bad{"expect: unknown operator " + shown(tokens_[2].text) + " (use ==, !=, <, >)"};
            usage("PATH OP VALUE");
        }
        const std::string_view writtenValue = trim(text_.substr(tokens_[opIndex].end));
        // An operator right after the verb means that the path is missing.
        if (opIndex == 1 || writtenValue.empty()) usage("PATH OP VALUE");

        ExpectValue e;
        // A token's end less its length is where it starts. Cutting the path out of the raw line,
        // and not joining tokens, keeps the blanks inside it as written.
        const std::size_t pathStart = tokens_[1].end - tokens_[1].text.size();
        const std::size_t pathEnd = tokens_[opIndex - 1].end;
        e.path = std::string(unquote(text_.substr(pathStart, pathEnd - pathStart)));
        std::string_view p = e.path;
        // Refuses ".score", "score." and "game..score", each of which would ask for a key without
        // a name.
        bool emptyPart = p.empty() || p.front() == '.' || p.back() == '.' || p.find("..") != std::string_view::npos;
        if (emptyPart) throw Bad{"expect: bad path " + shown(e.path) + " (keys joined by dots, like game.score)"};
        // The loop above has already read this token as an operator, so there is a value to take.
        e.op = *parseOp(tokens_[opIndex].text);
        // The text as written, quotes included, is kept for messages; the unquoted one is what
        // gets compared.
        e.written = std::string(writtenValue);
        e.value = std::string(unquote(writtenValue));
        // Checked while parsing, so a `<` or `>` against a word stops the script before its first
        // command instead of in the middle of a run.
        if ((e.op == CompareOp::Less || e.op == CompareOp::Greater) && !parseDouble(e.value))
            throw Bad{std::string("expect: '") + compareOpText(e.op) + "' needs a number, got " + shown(e.written)};
        return e;
    }

    AwaitValue until() const {
        // Five tokens are the least that can be complete: verb, seconds, path, operator and value.
        if (tokens_.size() < 5) usage("SECONDS PATH OP VALUE");
        const std::optional<double> seconds = parseDouble(tokens_[1].text);
        if (!seconds || !(*seconds > 0.0) || *seconds > kMaxUntilSeconds)
            throw Bad{"until: " + shown(tokens_[1].text) + " is not a number of seconds (more than 0, at most " +
                      std::to_string(int(kMaxUntilSeconds)) + ")"};
        // The rest reads as an expectation does.
        const std::string asExpect = "expect" + std::string(text_.substr(tokens_[1].end));
        AwaitValue a;
        a.seconds = *seconds;
        // `until 5 game.score > 100` is read here as `expect game.score > 100`, so both verbs
        // share one set of rules, and an error in this part speaks of `expect`. The result owns
        // its strings, so it may outlive the temporary line it was parsed from.
        a.expect = LineParser(line_, asExpect).expect();
        return a;
    }

    int line_;
    std::string_view text_;
    std::vector<Token> tokens_;
};

// ---------------------------------------------------------------------------------------------
// Comparing

/// An integer written in a script or held in the state, kept exact (seeds and counters beyond 2^53).
struct WholeNumber {
    bool negative = false;
    std::uint64_t magnitude = 0;

    friend int compare(const WholeNumber& a, const WholeNumber& b) {
        // Zero with a minus sign equals zero, so the signs are looked at only after this.
        if (a.magnitude == 0 && b.magnitude == 0) return 0;
        if (a.negative != b.negative) return a.negative ? -1 : 1;
        const int byMagnitude = a.magnitude < b.magnitude ? -1 : a.magnitude > b.magnitude ? 1 : 0;
        // Among negatives the greater magnitude is the smaller number: for -5 and -3 byMagnitude
        // is 1, and the result is -1.
        return a.negative ? -byMagnitude : byMagnitude;
    }
};

// The sign is taken off first because the magnitude is unsigned. A lone "-" and "--5" are refused,
// and so is a magnitude beyond 64 bits, which compareStateValue then tries as a double.
std::optional<WholeNumber> parseWhole(std::string_view s) {
    WholeNumber n;
    if (!s.empty() && s.front() == '-') {
        n.negative = true;
        s.remove_prefix(1);
    }
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n.magnitude);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return n;
}

std::optional<WholeNumber> wholeOf(const nlohmann::json& j) {
    // Must come before the signed test: the JSON library calls unsigned values integers as well,
    // and one above INT64_MAX would not fit an int64.
    if (j.is_number_unsigned()) return WholeNumber{false, j.get<std::uint64_t>()};
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        // Negating INT64_MIN overflows; its magnitude is 2^63 either way.
        return WholeNumber{v < 0,
                           v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v)};
    }
    return std::nullopt;
}

// `order` is negative, zero or positive for the actual value being below, equal to or above the
// expected one. Values that have no order pass 0 for the same and 1 for different.
bool holds(CompareOp op, int order) {
    switch (op) {
        case CompareOp::Equal:
            return order == 0;
        case CompareOp::NotEqual:
            return order != 0;
        case CompareOp::Less:
            return order < 0;
        case CompareOp::Greater:
            return order > 0;
    }
    return false;
}

std::string jsonText(const nlohmann::json& j) {
    // Written on one line for messages. The replace handler puts a substitute for invalid UTF-8,
    // where the default would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ---------------------------------------------------------------------------------------------
// Files

bool writeFileReplacing(const std::filesystem::path& path, const std::string& text, std::string& error) {
    // The same checked, atomic write as the game's own files: a full disk fails the script.
    return rf::files::writeFileAtomically(path, text, error);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
const char* compareOpText(CompareOp op) {
    switch (op) {
        case CompareOp::Equal:
            return "==";
        case CompareOp::NotEqual:
            return "!=";
        case CompareOp::Less:
            return "<";
        case CompareOp::Greater:
            return ">";
    }
    return "?";
}

ParsedScript parseScript(std::string_view text) {
    // A script is text: a NUL byte means a binary file (or an attempt to hide the rest of a line
    // from tools that stop at it), so it is refused rather than read around.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        // Lines count from 1, so the newlines before the NUL plus one give its line.
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n');
        return ScriptError{static_cast<int>(line), lineError(static_cast<int>(line), "a NUL byte; a script is text")};
    }
    std::vector<ScriptCommand> commands;
    int lineNumber = 0;
    // The line number test gives an empty script one pass. A newline at the very end adds no line:
    // "a\nb\n" takes two passes.
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        const std::size_t nl = text.find('\n');
        // Without another newline nl is npos, and substr then takes all the text that is left.
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        auto parsed = LineParser(lineNumber, stripComment(line)).parse();
        // The commands read so far are dropped with the error, so a script is accepted whole or
        // not at all.
        if (auto* error = std::get_if<ScriptError>(&parsed)) return std::move(*error);
        if (auto* command = std::get_if<ScriptCommand>(&parsed)) commands.push_back(std::move(*command));
    }
    return commands;
}

ParsedScript loadScriptFile(const std::filesystem::path& path) {
    const auto refuse = [&](const std::string& why) {
        ScriptError e{0, "script " + echoInput(path.string()) + ": " + why};
        rf::log::error("{}", e.message);
        return e;
    };
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return refuse("cannot open it (" + (ec ? ec.message() : "no such file") + ")");
    // Asked before the size and the reading, because a folder or a pipe has no useful size and a
    // pipe could block the read.
    if (!std::filesystem::is_regular_file(status)) return refuse("not a regular file");
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return refuse("cannot read its size (" + ec.message() + ")");
    if (size > kMaxScriptBytes)
        return refuse("too big (" + std::to_string(size) + " bytes, at most " + std::to_string(kMaxScriptBytes) + ")");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && size > 0) return refuse("cannot read it");
    auto parsed = parseScript(text.str());
    if (auto* e = std::get_if<ScriptError>(&parsed)) {
        // The parser knows only line numbers, so the file's name is put in front here, before the
        // message is logged and returned.
        e->message = echoInput(path.filename().string()) + ": " + e->message;
        rf::log::error("{}", e->message);
    }
    return parsed;
}

bool compareStateValue(const nlohmann::json& actual, CompareOp op, const std::string& expected, std::string& why) {
    // Numbers are tried as exact integers first, then as doubles with a tolerance; what remains is
    // compared as text, where only equality has a meaning. `why` is set only when an ordering
    // cannot be decided.
    const bool ordering = op == CompareOp::Less || op == CompareOp::Greater;
    if (actual.is_number()) {
        const auto actualWhole = wholeOf(actual);
        const auto expectedWhole = parseWhole(expected);
        // Both sides being whole, no tolerance applies: 9007199254740993 and 9007199254740992
        // differ here, though as doubles they would be the same.
        if (actualWhole && expectedWhole) return holds(op, compare(*actualWhole, *expectedWhole));
        if (const auto e = parseDouble(expected)) {
            const double a = actual.get<double>();
            // A few float steps: a float field still equals the decimals a script writes for it.
            const double tolerance = 1e-6 * std::max({1.0, std::fabs(a), std::fabs(*e)});
            const int order = std::fabs(a - *e) <= tolerance ? 0 : (a < *e ? -1 : 1);
            return holds(op, order);
        }
    }
    // A number gets this far only if the expected text is not one, so the reason names the side at
    // fault.
    if (ordering) {
        why = actual.is_number() ? expected + " is not a number" : "not a number";
        return false;
    }
    if (actual.is_boolean() && (expected == "true" || expected == "false"))
        return holds(op, actual.get<bool>() == (expected == "true") ? 0 : 1);
    // Strings are compared without their JSON quotes, everything else by its JSON text, so a null
    // matches `null`.
    const std::string text = actual.is_string() ? actual.get<std::string>() : jsonText(actual);
    return holds(op, text == expected ? 0 : 1);
}

// ---------------------------------------------------------------------------------------------
// The runner

ScriptRunner::ScriptRunner(ScriptHost& host, std::vector<ScriptCommand> commands)
    : host_(host), commands_(std::move(commands)) {
    // An empty script is finished from the start, and step() then returns before it asks the host
    // anything.
    finished_ = commands_.empty();
}

// 0 means that no command is left.
int ScriptRunner::nextLine() const { return finished_ || next_ >= commands_.size() ? 0 : commands_[next_].line; }

bool ScriptRunner::step() {
    if (finished_) return false;
    // The host may have begun to quit since the last step, so this is asked before another command
    // is taken.
    if (host_.quitting() || next_ >= commands_.size()) {
        finished_ = true;
        return false;
    }
    // The index moves on before the command runs, so a command that fails or throws is not run
    // twice. The reference points into commands_, which must not change meanwhile.
    const ScriptCommand& command = commands_[next_++];
    // An exception thrown while a command runs becomes that command's failure, with its line
    // number, and does not leave the runner.
    try {
        execute(command);
    } catch (const std::exception& e) {
        fail(command, e.what());
    }
    // Set together with the last command, so the script counts as finished without one more step.
    if (next_ >= commands_.size()) finished_ = true;
    return true;
}

ScriptResult ScriptRunner::run() {
    while (step()) {
    }
    return result_;
}

void ScriptRunner::fail(const ScriptCommand& command, const std::string& why) {
    // Keeps the reason with its line and ends the run, so the commands after a failed one are not
    // executed.
    result_ = {false, lineError(command.line, why)};
    finished_ = true;
    rf::log::error("{}", result_.reason);
}

rf::Vec2 ScriptRunner::toEngine(rf::Vec2 windowPixel) const {
    // Scripts use the screen as a person sees it; the engine's pointer has y growing upward.
    return {windowPixel.x, host_.windowSize().y - windowPixel.y};
}

template <class Queue>
bool ScriptRunner::frame(Queue&& queue) {
    rf::Input& input = host_.input();
    // The order matters: the input frame is opened, the command's changes go in, and only then
    // does the engine run and see them. The false returned once the host is quitting lets commands
    // of several frames stop early.
    input.beginFrame();
    queue(input);
    host_.runFrame();
    if (host_.quitting()) finished_ = true;
    return !finished_;
}

void ScriptRunner::execute(const ScriptCommand& command) {
    // For frames that run with no new input; what is already held down is not touched.
    const auto none = [](rf::Input&) {};
    std::visit(Overloaded{
                   [&](const WaitFrames& c) {
                       for (int i = 0; i < c.frames && frame(none); ++i) {
                       }
                   },
                   [&](const PointerPress& c) { frame([&](rf::Input& in) { in.pointerDown(toEngine(c.at)); }); },
                   [&](const PointerMove& c) { frame([&](rf::Input& in) { in.pointerMove(toEngine(c.at)); }); },
                   [&](const PointerRelease&) { frame([](rf::Input& in) { in.pointerUp(in.pointerPosition()); }); },
                   [&](const PointerDrag& c) {
                       // The press, the N moves and the release each take a frame, so a drag over
                       // N runs N + 2 frames.
                       if (!frame([&](rf::Input& in) { in.pointerDown(toEngine(c.from)); })) return;
                       // Counting from 1 puts the first move one step along the way: from x = 0 to
                       // 100 in 4 frames the pointer visits 25, 50, 75 and 100.
                       for (int i = 1; i <= c.frames; ++i) {
                           // The last move lands exactly on the end point, whatever the rounding.
                           const rf::Vec2 at =
                               i == c.frames ? c.to : c.from + (c.to - c.from) * (float(i) / float(c.frames));
                           if (!frame([&](rf::Input& in) { in.pointerMove(toEngine(at)); })) return;
                       }
                       frame([&](rf::Input& in) { in.pointerUp(toEngine(c.to)); });
                   },
                   [&](const ClickObject& c) {
                       std::string error;
                       // Asked for once, before the press, so the release lands on the same spot
                       // even if the object moves in between.
                       const auto at = host_.clickPoint(c.name, error);
                       if (!at) return fail(command, error.empty() ? "cannot click " + c.name : error);
                       if (!frame([&](rf::Input& in) { in.pointerDown(toEngine(*at)); })) return;
                       frame([&](rf::Input& in) { in.pointerUp(toEngine(*at)); });
                   },
                   [&](const KeyPress& c) {
                       frame([&](rf::Input& in) { in.keyDown(c.key); });
                       // Given only after the frame has run, so that frame sees the key down. It
                       // is done whether or not the host is quitting, so the key is not left held.
                       host_.input().keyUp(c.key);
                   },
                   [&](const PadPress& c) {
                       frame([&](rf::Input& in) { in.padDown(c.button); });
                       host_.input().padUp(c.button);
                   },
                   [&](const StickMove& c) { frame([&](rf::Input& in) { in.setStick(c.at); }); },
                   [&](const WindowHappening& c) {
                       std::string error;
                       if (!host_.windowChange(c.change, error)) return fail(command, "window failed: " + error);
                       frame(none);
                   },
                   [&](const HoldKey& c) {
                       bool going = frame([&](rf::Input& in) { in.keyDown(c.key); });
                       // The frame with the key press is the first of the N, so this loop adds N -
                       // 1: `hold Left 3` runs three frames in all.
                       for (int i = 1; i < c.frames && going; ++i) going = frame(none);
                       host_.input().keyUp(c.key);
                   },
                   [&](const TakeScreenshot& c) {
                       std::string error;
                       if (!host_.screenshot(c.file, error))
                           fail(command, "screenshot " + c.file + " failed" + (error.empty() ? "" : ": " + error));
                   },
                   [&](const WriteDump& c) {
                       const std::string text = stateDumpText(host_.dumpState());
                       std::string error;
                       if (!writeFileReplacing(c.file, text, error))
                           fail(command, "dump " + c.file + " failed: " + error);
                   },
                   [&](const AwaitValue& c) {
                       // The limit is real time, not game time, and a steady clock does not jump
                       // when the system's time is changed.
                       const auto start = std::chrono::steady_clock::now();
                       std::string last;
                       while (true) {
                           // Kept in a local variable because `actual` points into it.
                           const nlohmann::json state = host_.stateFor(c.expect.path);
                           std::string error;
                           std::string why;
                           const nlohmann::json* actual = findStateValue(state, c.expect.path, error);
                           // Compared before any frame runs, so a condition that already holds
                           // costs none. A path not found is no failure yet; the wait goes on
                           // until it appears or the time is up.
                           if (actual && compareStateValue(*actual, c.expect.op, c.expect.value, why)) return;
                           last = actual ? "got " + jsonText(*actual) : "but " + error;
                           const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
                           // Tested after the comparison, so the value is looked at once more
                           // after the last frame before the wait is given up.
                           if (waited.count() > c.seconds) break;
                           if (!frame(none)) return;
                       }
                       fail(command, "waited " + std::to_string(int(c.seconds)) + " s for " + c.expect.path + " " +
                                         compareOpText(c.expect.op) + " " + c.expect.written + ", " + last);
                   },
                   [&](const ExpectValue& c) {
                       const nlohmann::json state = host_.stateFor(c.path);
                       std::string error;
                       const nlohmann::json* actual = findStateValue(state, c.path, error);
                       if (!actual)
                           return fail(command, "expected " + c.path + " " + compareOpText(c.op) + " " + c.written +
                                                    ", but " + error);
                       std::string why;
                       // Looks at the state as the previous command left it; no frame runs for the
                       // check.
                       if (!compareStateValue(*actual, c.op, c.value, why))
                           fail(command, "expected " + c.path + " " + compareOpText(c.op) + " " + c.written + ", got " +
                                             jsonText(*actual) + (why.empty() ? "" : " (" + why + ")"));
                   },
                   [&](const QuitGame&) {
                       host_.quit();
                       // Set here directly, since no frame follows in which the quitting host
                       // would be noticed.
                       finished_ = true;
                   },
                   [&](const ResizeWindow& c) {
                       std::string error;
                       if (!host_.resizeWindow(c.width, c.height, error))
                           return fail(command, "resize failed: " + error);
                       frame(none);
                   },
               },
               command.action);
}

}  // namespace rowfall

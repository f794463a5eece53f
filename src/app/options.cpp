/*
 * Turns the argument vector into an AppOptions in two passes. The CLI library first matches the
 * options, runs the checks attached to them and fills the struct or, for some options, a local
 * string or vector. The code after the parse then converts those locals and tests the rules that
 * span several options. A refused command line ends as one line on the error stream plus the usage
 * status, while help and version end with the library's own text and a success status. Arguments
 * quoted in a message pass through echoInput and the library's own messages through oneLine, which
 * replace control bytes and cut long text.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/date.h"

namespace rowfall {

namespace {

// Plain decimal only: the library's own integer parsing takes "-1" (wrapping) and "010" (octal).
std::optional<std::uint64_t> parseDecimal(std::string_view text) {
    // 18446744073709551615, the largest 64-bit value, has twenty digits, so longer text is refused
    // before any conversion. Leading zeros count towards the length: twenty-one zeros fail
    // although their value would fit.
    if (text.empty() || text.size() > 20) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint64_t value = 0;
    // Twenty digits can still be too large, as in 99999999999999999999. from_chars then reports it
    // through ec instead of wrapping round, and the function returns nullopt.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// An error of the parser as one line: line breaks and control bytes go, and so does whatever
/// goes past the length of a short message plus one echoed argument.
std::string oneLine(std::string_view text) {
    constexpr std::size_t kMax = 160;
    std::string out;
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would otherwise
    // be negative, compare below 0x20 and turn into blanks.
    for (const char c : text.substr(0, kMax)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    if (text.size() > kMax) out += "...";
    return out;
}

}  // namespace

// A control byte keeps its place as '?', so the reader can see that something stood there. The cut
// counts bytes, not characters, so it can fall inside a multi-byte character; the result is at
// most 83 bytes long.
std::string echoInput(std::string_view text) {
    constexpr std::size_t kMax = 80;
    std::string out;
    for (const char c : text.substr(0, kMax)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (text.size() > kMax) out += "...";
    return out;
}

// Splits at the first x of either case and leaves the rest to parseDecimal. A missing side, as in
// "x960", fails there as empty text, and a second separator, as in "64x64x64", fails as a
// non-digit in the height.
std::optional<std::pair<int, int>> parseWindowSize(const std::string& text, std::string& error) {
    const auto sep = text.find_first_of("xX");
    const auto bad = [&] {
        error = "expected WIDTHxHEIGHT in pixels, like 540x960, got '" + echoInput(text) + "'";
        return std::nullopt;
    };
    if (sep == std::string::npos) return bad();
    const auto w = parseDecimal(std::string_view(text).substr(0, sep));
    const auto h = parseDecimal(std::string_view(text).substr(sep + 1));
    if (!w || !h) return bad();
    // The range is tested on the 64-bit values, before the casts to int below. Casting first could
    // wrap a huge number into the accepted range.
    const auto inRange = [](std::uint64_t v) { return v >= kMinWindowSide && v <= kMaxWindowSide; };
    if (!inRange(*w) || !inRange(*h)) {
        error = "each side must be " + std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
                " pixels, got '" + echoInput(text) + "'";
        return std::nullopt;
    }
    return std::pair{static_cast<int>(*w), static_cast<int>(*h)};
}

/// Accepts a real day written as ddMMyyyy (--today, --daily).
CLI::Validator realDay() {
    // The library takes an empty string from a check as acceptance and other text as the error to
    // report. The empty second argument is the check's description, left blank so that it adds
    // nothing to the help line.
    return CLI::Validator(
        [](std::string& s) -> std::string {
            return rf::Date::parse(s) ? std::string{}
                                      : "expected a real day as ddMMyyyy (eight digits), got '" + echoInput(s) + "'";
        },
        "");
}

// The library keeps references to the variables bound below and writes to them during app.parse,
// so they have to stay alive and in place until that call returns. Values held in local strings
// and vectors reach the options only in the code after it.
std::variant<AppOptions, int> parseOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    AppOptions options;
    std::string seedText;
    std::string windowText;

    CLI::App app{"Rowfall: aim, shoot a volley of balls, clear the rows before they reach the bottom.", "rowfall"};
    app.set_version_flag("--version", std::string(versionString()));
    app.add_flag("--headless", options.headless, "No window and no sound; fixed frame time of 1/60 s");
    // Bound to text instead of options.seed, so that parseDecimal decides both what passes the
    // check here and what number is stored after the parse.
    app.add_option("--seed", seedText, "Seed for every random choice, for reproducible runs")
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string {
                return parseDecimal(s)
                           ? std::string{}
                           : "expected a whole number from 0 to 18446744073709551615, got '" + echoInput(s) + "'";
            },
            ""));
    app.add_option("--data-dir", options.dataDir, "Private data folder (settings, saves, cached levels)")
        ->type_name("DIR")
        ->envname("ROWFALL_DATA_DIR");
    // An empty scene in AppOptions means the usual first scene. Refusing empty text keeps a
    // mistaken --scene "" from looking the same as no option at all.
    app.add_option("--scene", options.scene, "Start in this scene")
        ->type_name("NAME")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string { return s.empty() ? "expected a scene name, got an empty one" : ""; },
            ""));
    app.add_option("--script", options.script, "Run the input script in this file")
        ->type_name("FILE")
        ->check(CLI::Validator(CLI::ExistingFile).description(""));
    app.add_flag("--dev", options.dev, "Write diagnostic log lines to stderr");
    app.add_flag("--no-save", options.noSave, "Write nothing to the data folder (for timing and throwaway runs)");
    app.add_flag("--verbose", options.verbose, "Also write the debug lines that trace single calls (implies --dev)");
    app.add_option("--today", options.today, "Play as if today were this day (for tests and scripts)")
        ->type_name("ddMMyyyy")
        ->check(realDay());
    app.add_option("--edit-level", options.editLevel,
                   "Open the level editor on this daily level file (made when saved if missing)")
        ->type_name("FILE")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string { return s.empty() ? "expected a file name, got an empty one" : ""; },
            ""));
    app.add_option("--levels-dir", options.levelsDir,
                   "Folder of daily level files that E on the calendar edits (default: levels)")
        ->type_name("DIR");
    app.add_flag("--generate-days", options.generateDays,
                 "Write the daily levels of 2020 into the folder days/ of the data folder, then exit");
    app.add_option("--export-sounds", options.exportSoundsDir,
                   "Write every sound and the music as WAV into DIR, then exit")
        ->type_name("DIR");
    app.add_option("--export-icons", options.exportIconsDir, "Write the icon as PNG at 64, 128 and 256 px, then exit")
        ->type_name("DIR");
    // default_str changes just the help text. The size in effect without the option comes from the
    // initial windowWidth and windowHeight in AppOptions, so the two have to be changed together.
    app.add_option("--window", windowText, "Window size in pixels")
        ->type_name("WxH")
        ->default_str("540x960")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string {
                // This parse serves the check alone and its numbers are dropped; the accepted text
                // is parsed again after app.parse to fill the two sides.
                std::string error;
                return parseWindowSize(s, error) ? std::string{} : error;
            },
            ""));

    app.add_option("--ads-load-ms", options.adsLoadMs, "Rewarded videos: milliseconds a load takes")
        ->type_name("N")
        ->envname("ROWFALL_ADS_LOAD_MS")
        ->check(CLI::Range(0, 600000));
    app.add_option("--ads-fill", options.adsFill, "Rewarded videos: share of loads that succeed, 0 to 1")
        ->type_name("F")
        ->envname("ROWFALL_ADS_FILL")
        ->check(CLI::Validator(
            [](std::string& s) -> std::string {
                // Range alone lets "nan" through.
                char* end = nullptr;
                // strtod stops at the first character it cannot use, so end has to sit on the
                // terminator: "0.5x" is refused. Empty text would also leave end on the
                // terminator, with the value 0, hence the separate test for it.
                const double v = std::strtod(s.c_str(), &end);
                return !s.empty() && end && *end == '\0' && v >= 0.0 && v <= 1.0
                           ? std::string{}
                           : "expected a share from 0 to 1, got '" + echoInput(s) + "'";
            },
            ""));
    app.add_option("--ads-video-seconds", options.adsVideoSeconds, "Rewarded videos: length of a video")
        ->type_name("N")
        ->envname("ROWFALL_ADS_VIDEO_SECONDS")
        ->check(CLI::Range(1, 120));

    app.add_option("--autoplay", options.autoplay, "A bot plays: random, greedy, careful or human")
        ->type_name("STRATEGY")
        ->check(CLI::IsMember({"random", "greedy", "careful", "human"}));
    app.add_option("--aims", options.autoplayAims, "Autoplay: aims the greedy strategies try per shot")
        ->type_name("K")
        ->check(CLI::Range(2, 360));
    app.add_flag("--boosters", options.autoplayBoosters, "Autoplay: the bot buys boosters when they help");
    app.add_option("--continue", options.autoplayContinue,
                   "Autoplay: continue a lost game for stars, by a video, or not")
        ->type_name("HOW")
        ->check(CLI::IsMember({"stars", "video", "none"}));
    app.add_option("--max-continues", options.autoplayMaxContinues, "Autoplay: continues per game at most")
        ->type_name("N")
        ->check(CLI::Range(0, 1000));
    app.add_option("--max-level", options.autoplayMaxLevel, "Autoplay: end the game on reaching this level")
        ->type_name("L")
        ->check(CLI::Range(0, 1000000));
    app.add_option("--daily", options.autoplayDaily, "Autoplay: play this day's level from the data folder")
        ->type_name("ddMMyyyy")
        ->check(realDay());
    app.add_option("--report", options.autoplayReport, "Autoplay: write the finished game as JSON to FILE")
        ->type_name("FILE");
    app.add_option("--trial-jobs", options.autoplayTrialJobs, "Autoplay: trial processes at once")
        ->type_name("N")
        ->check(CLI::Range(0, 1024));
    std::string frameSecondsText;
    app.add_option("--frame-seconds", frameSecondsText,
                   "Headless: frame times in seconds, comma-separated, used in turn (uneven frames, as a window has)")
        ->type_name("S1,S2,...");
    app.add_option("--replay", options.replay, "Play back the recorded game in FILE (a window, or --headless)")
        ->type_name("FILE");
    // What the desktop passes when the player opens a replay file (Exec=rowfall %f).
    std::string openedFile;
    // A name without dashes makes this a positional argument, so a stray word on the command line
    // lands here. That is why its ending is tested after the parse.
    app.add_option("file", openedFile, "A replay file to play back, as --replay FILE")->type_name("FILE");
    std::vector<int> verifyValues;
    // expected(2) makes the library insist on both values, which is what lets the code below index
    // 0 and 1 once the vector is not empty.
    app.add_option("--verify", verifyValues, "With --replay: succeed only if the playback ends at LEVEL and SCORE")
        ->type_name("LEVEL SCORE")
        ->expected(2);
    std::vector<std::string> exportValues;
    app.add_option("--export-replay", exportValues,
                   "Copy the N-th kept replay (1 = newest, as the list shows them) into DIR, then exit")
        ->type_name("N DIR")
        ->expected(2);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end the run here too, successfully, with their own text.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e, out, err);
        // Anything else is one line and the usual status of a bad command line.
        err << "rowfall: " << oneLine(e.what()) << "\n";
        return kUsageErrorStatus;
    }

    if (!openedFile.empty()) {
        // A word that merely lost its dashes, such as headless, gets a message that fits the
        // mistake instead of being treated as a replay to open.
        if (!std::string_view(openedFile).ends_with(".rowfall-replay")) {
            err << "rowfall: '" << echoInput(openedFile)
                << "' is neither an option nor a replay file (NAME.rowfall-replay)\n";
            return kUsageErrorStatus;
        }
        if (!options.replay.empty()) {
            err << "rowfall: a replay file and --replay: give one of them\n";
            return kUsageErrorStatus;
        }
        options.replay = openedFile;
    }
    if (!frameSecondsText.empty()) {
        std::string_view rest = frameSecondsText;
        // Takes one item per pass: "0.016,0.033" gives two passes. A trailing comma leaves nothing
        // in rest and ends the list quietly, while an empty item before another comma, as in
        // "0.016,,0.033", is refused.
        while (!rest.empty() || options.frameSeconds.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string item(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            char* end = nullptr;
            const double v = std::strtod(item.c_str(), &end);
            // The range test is written as a negation so that NaN, for which both comparisons are
            // false, is refused too. The size test caps the list at 10000 entries.
            if (item.empty() || !end || *end != '\0' || !(v > 0.0 && v <= 1.0) ||
                options.frameSeconds.size() >= 10000) {
                err << "rowfall: --frame-seconds: expected seconds above 0 and at most 1, got '" << echoInput(item)
                    << "'\n";
                return kUsageErrorStatus;
            }
            options.frameSeconds.push_back(static_cast<float>(v));
        }
    }
    // Comes after the positional file has been copied into options.replay, so --verify works with
    // a replay named in either way.
    if (!verifyValues.empty()) {
        if (options.replay.empty()) {
            err << "rowfall: --verify needs --replay FILE\n";
            return kUsageErrorStatus;
        }
        options.verify = std::pair{verifyValues[0], verifyValues[1]};
    }
    if (!exportValues.empty()) {
        // N shares a vector with the folder name and so arrives as text. The test against 1 and
        // 1000 precedes the cast to int, which therefore cannot overflow.
        const auto n = parseDecimal(exportValues[0]);
        if (!n || *n < 1 || *n > 1000) {
            err << "rowfall: --export-replay: N is a replay's place in the list, 1 to 1000, got '"
                << echoInput(exportValues[0]) << "'\n";
            return kUsageErrorStatus;
        }
        options.exportReplay = static_cast<int>(*n);
        options.exportReplayDir = exportValues[1];
    }
    // The check has already accepted this text, so the conversion succeeds. A seed of 0 is stored
    // as a set value, distinct from the unset optional that stands for no seed given.
    if (!seedText.empty()) options.seed = parseDecimal(seedText);
    if (options.autoplay.empty() && (!options.autoplayDaily.empty() || !options.autoplayReport.empty())) {
        err << "rowfall: --daily and --report need --autoplay\n";
        return kUsageErrorStatus;
    }
    if (!options.autoplay.empty() && !options.script.empty()) {
        err << "rowfall: --autoplay and --script cannot go together\n";
        return kUsageErrorStatus;
    }
    if (!windowText.empty()) {
        std::string error;
        if (const auto size = parseWindowSize(windowText, error)) {
            options.windowWidth = size->first;
            options.windowHeight = size->second;
        }
    }
    return options;
}

std::variant<AppOptions, int> parseOptions(int argc, char** argv) {
    return parseOptions(argc, argv, std::cout, std::cerr);
}

}  // namespace rowfall

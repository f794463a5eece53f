#pragma once
// The command line of the rowfall program.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rowfall {

/// The game's version, as --version prints it (version.cpp).
const char* versionString();

/// Frame time of a headless run: fixed, so a seeded run with the same input is reproducible.
inline constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;

// Window sides accepted by --window, in pixels.
inline constexpr int kMinWindowSide = 64;
inline constexpr int kMaxWindowSide = 8192;

struct AppOptions {
    bool headless = false;              // no window, no sound, fixed frame time
    std::optional<std::uint64_t> seed;  // unset: seeded from the clock
    std::string dataDir;                // --data-dir, else env ROWFALL_DATA_DIR, else empty = default folder
    std::string scene;                  // start in this scene; empty = the usual first scene
    std::string script;                 // script file to run; empty = none
    bool dev = false;                   // log output on
    bool noSave = false;                // nothing written to the data folder
    bool verbose = false;               // --verbose: the debug lines too (implies --dev)
    std::string exportSoundsDir;        // --export-sounds: write every sound as WAV there, then exit
    std::string exportIconsDir;         // --export-icons: write the program's icons there, then exit
    int windowWidth = 540;
    int windowHeight = 960;
    std::string today;          // --today ddMMyyyy: the date the game takes as today (as ROWFALL_TODAY does)
    std::string editLevel;      // --edit-level FILE: open the level editor on this daily level file
    std::string levelsDir;      // --levels-dir DIR: the folder the calendar's E key edits levels in
    bool generateDays = false;  // write the 366 daily levels of 2020 into "days/" and exit
    // The simulated rewarded-video network (also ROWFALL_ADS_LOAD_MS, _FILL, _VIDEO_SECONDS).
    int adsLoadMs = 1500;             // from a load request to its outcome
    double adsFill = 0.9;             // share of loads that succeed; a failed one reports "No fill"
    int adsVideoSeconds = 5;          // length of a sponsor clip
    std::vector<float> frameSeconds;  // --frame-seconds: headless frame times in turn (uneven, as a window's)
    // Replays (see replay_file.h).
    std::string replay;                         // --replay FILE: play this recorded game back
    std::optional<std::pair<int, int>> verify;  // --verify LEVEL SCORE: the playback must end there
    std::optional<int> exportReplay;            // --export-replay N DIR: the N-th kept replay ...
    std::string exportReplayDir;                // ... is copied into DIR
    // --autoplay: the bot plays (see autoplay.h); empty = a person plays.
    std::string autoplay;                   // random, greedy, careful or human
    int autoplayAims = 24;                  // --aims: aims the greedy strategies try
    bool autoplayBoosters = false;          // --boosters: the bot may buy boosters
    std::string autoplayContinue = "none";  // --continue stars|video|none
    int autoplayMaxContinues = 1;           // --max-continues
    int autoplayMaxLevel = 0;               // --max-level: stop a game there (0: no cap)
    std::string autoplayDaily;              // --daily ddMMyyyy: play that day's level (from the data folder's cache)
    std::string autoplayReport;             // --report FILE: the game as JSON when it ends (headless)
    int autoplayTrialJobs = 0;  // --trial-jobs: trial processes at once (0: 1 headless, every core in a window)
};

/// Parses the command line. Returns the options, or the exit code the program should end with after
/// --help, --version or an error; the message has then already been printed (help and version to
/// `out`, errors to `err`).
[[nodiscard]] std::variant<AppOptions, int> parseOptions(int argc, const char* const* argv, std::ostream& out,
                                                         std::ostream& err);
/// Same, printing to stdout and stderr.
[[nodiscard]] std::variant<AppOptions, int> parseOptions(int argc, char** argv);

/// Exit status of a bad command line (an unknown option, a bad value), after its one error line.
inline constexpr int kUsageErrorStatus = 2;

/// A piece of outside input (an option value, a name, a path) as error messages show it: control
/// bytes as '?', and cut to 80 characters with "..." so a huge argument cannot flood the terminal.
[[nodiscard]] std::string echoInput(std::string_view text);

/// "540x960" -> {540, 960}; nullopt with `error` set for anything else or a side out of range.
[[nodiscard]] std::optional<std::pair<int, int>> parseWindowSize(const std::string& text, std::string& error);

}  // namespace rowfall

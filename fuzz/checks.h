#pragma once
// What every loader of outside input must do with any bytes at all: give back a bounded, valid
// result or a refusal. One check per loader; each returns an empty string when the loader
// behaved, or what went wrong. The fuzz targets (fuzz/targets/) run them under the fuzzer and
// abort on a complaint; the corpus replay test runs them over every stored input.
//
//   settings    the settings file as the preferences read it
//   gamesave    a saved board (or daily level) and the board built from it
//   checkpoint  the checkpoint list
//   script      the input script parser
//   dayhistory  the daily challenge history, read by its observer from the data folder
//   daylevel    a daily level as the server or the cache hands it over
//   ballstock   the owned ball skins, read from the data folder
//   replay      a recorded game's file
//   result      a leaderboard submission (its first line is the Content-Type, the rest the body)
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rowfall::fuzz {

using Check = std::string (*)(std::string_view input);

struct Target {
    const char* name;  // also the folder of its inputs under fuzz/corpus/ and fuzz/regressions/
    Check check;
};

std::string checkSettings(std::string_view input);
std::string checkGameSave(std::string_view input);
std::string checkCheckpoint(std::string_view input);
std::string checkScript(std::string_view input);
std::string checkDayHistory(std::string_view input);
std::string checkDayLevel(std::string_view input);
std::string checkBallStock(std::string_view input);
/// A replay file: read, or refused in one line; what reads is whole and writes back the same.
std::string checkReplay(std::string_view input);
std::string checkResultRequest(std::string_view input);

/// The folder the checks that read real files work in; its contents are removed after each input.
/// Set it to a throwaway folder before running them (the fuzz targets and the replay test do).
void setScratchFolder(std::filesystem::path folder);

/// Every target, in a fixed order.
[[nodiscard]] const std::vector<Target>& targets();

/// The fuzzer's side: runs `check` on the bytes and aborts, printing the complaint, if it has one.
void runOrAbort(Check check, const unsigned char* data, std::size_t size);

}  // namespace rowfall::fuzz

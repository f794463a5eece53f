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

/// Every target, in a fixed order.
[[nodiscard]] const std::vector<Target>& targets();

/// The fuzzer's side: runs `check` on the bytes and aborts, printing the complaint, if it has one.
void runOrAbort(Check check, const unsigned char* data, std::size_t size);

}  // namespace rowfall::fuzz

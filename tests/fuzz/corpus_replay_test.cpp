// Every stored fuzz input (the seed corpus and the inputs that once broke a loader) goes through
// its loader check again, so a fault the fuzzer found stays fixed. No fuzzing here: seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/platform_test_support.h"
#include "fuzz/checks.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const std::string& target) {
    std::vector<fs::path> out;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(ROWFALL_SOURCE_DIR) / "fuzz" / kind / target;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file()) out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FuzzCorpusReplay, EveryStoredInputGivesABoundedValidResultOrARefusal) {
    // Loaders log what they refuse; a few thousand inputs would flood the test output.
    rf::test::LogCapture quiet;
    rf::test::TempDataFolder data;
    rowfall::fuzz::setScratchFolder(data.root());
    for (const rowfall::fuzz::Target& target : rowfall::fuzz::targets()) {
        const std::vector<fs::path> inputs = inputsOf(target.name);
        EXPECT_GE(inputs.size(), 5u) << "the seed corpus of " << target.name << " is missing";
        for (const fs::path& file : inputs) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_EQ(target.check(bytes), "") << target.name << ": " << file.filename().string();
        }
    }
}

}  // namespace

// The source folders depend one way: app -> scenes -> shop -> screens/aiming/presentation/daily
// -> ads -> round -> content/audio -> foundation -> platform, and only platform includes the engine's
// libraries. This reads every include line of src/ and names each one that goes the wrong way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Higher numbers may include lower ones; folders of the same rank do not include each other.
// Within the game layer, the ad service sits under the screens (every launcher calls it and is its
// listener) and the shop over them (its launcher is one of the screens' launchers).
const std::map<std::string, int> kRank = {
    {"platform", 0}, {"foundation", 1}, {"content", 2},      {"audio", 2}, {"round", 3},  {"ads", 4}, {"screens", 5},
    {"aiming", 5},   {"daily", 5},      {"presentation", 5}, {"shop", 6},  {"scenes", 7}, {"app", 8},
};

// Headers of the libraries only the engine layer may use.
const std::vector<std::string> kEngineLibraries = {"<SDL",  "<box2d/",  "<curl/", "<spdlog/",
                                                   "<fmt/", "<httplib", "<zlib"};

TEST(FolderDependencies, EveryIncludeGoesDownTheFolderOrder) {
    const fs::path src = fs::path(ROWFALL_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    std::vector<std::string> wrong;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), src);
        const std::string folder = rel.begin()->string();
        const auto own = kRank.find(folder);
        if (own == kRank.end()) continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const auto at = line.find("#include");
            if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
            const std::string what = line.substr(line.find_first_not_of(" \t", at + 8));
            const std::string where = rel.string() + ":" + std::to_string(n) + " " + what;
            if (what.starts_with("\"")) {
                const std::string to = what.substr(1, what.find('/') - 1);
                const auto other = kRank.find(to);
                if (other == kRank.end() || to == folder) continue;
                if (other->second >= own->second) wrong.push_back(where);
            } else if (folder != "platform") {
                for (const std::string& lib : kEngineLibraries)
                    if (what.starts_with(lib)) wrong.push_back(where);
            }
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string s = "includes against the folder order:\n";
        for (const std::string& w : wrong) s += "  " + w + "\n";
        return s;
    }();
}

}  // namespace

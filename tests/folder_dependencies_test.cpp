// The source folders depend one way: app -> scenes -> shop -> screens/aiming/presentation/daily
// -> ads -> round -> content/audio -> foundation -> platform, and inside platform its concerns do
// too (ads over ui and window, over render, physics, audio and tween, over scene, over input,
// store and net, over core, over log). Only platform includes the engine's libraries; tools/ and
// bench/ sit over everything and may use the one library each is about. This reads every include
// line and names each one that goes the wrong way, and each folder the order does not place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Ranks = std::map<std::string, int>;

// Higher numbers may include lower ones; folders of the same rank do not include each other.
// Within the game layer, the ad service sits under the screens (every launcher calls it and is its
// listener) and the shop over them (its launcher is one of the screens' launchers).
const Ranks kGameRank = {
    {"platform", 0}, {"foundation", 1}, {"content", 2},      {"audio", 2}, {"round", 3},  {"ads", 4}, {"screens", 5},
    {"aiming", 5},   {"daily", 5},      {"presentation", 5}, {"shop", 6},  {"scenes", 7}, {"app", 8},
};

// The engine layer's own order. Scene objects and the frame loop sit over the input, the store and
// the core values; drawing, physics, audio and tweens are components (over scene); the user
// interface draws (over render), the window presents what render drew, the resources name pictures
// and build scene templates; the video network shows its windows with the user interface.
const Ranks kPlatformRank = {
    {"log", 0},   {"core", 1},    {"input", 2}, {"store", 2}, {"net", 2},    {"scene", 3},     {"render", 4},
    {"audio", 4}, {"physics", 4}, {"tween", 4}, {"ui", 5},    {"window", 5}, {"resources", 5}, {"ads", 6},
};

// Headers of the libraries only the engine layer may use.
const std::vector<std::string> kEngineLibraries = {"<SDL", "<box2d/", "<curl/", "<spdlog/", "<fmt/", "<httplib"};

struct Tree {
    const char* folder;                         // under the source root
    std::vector<std::string> allowedLibraries;  // engine libraries this tree may include itself
};

// bench/ measures Box2D against the engine's own sweep. (The level host's own server library is
// not one of the engine's.)
const std::vector<Tree> kTrees = {{"src", {}}, {"tools", {}}, {"bench", {"<box2d/"}}};

struct Include {
    std::string where;  // file:line and the include, for the report
    std::string what;   // the text after #include
};

std::vector<Include> includesOf(const fs::path& file, const std::string& shownAs) {
    std::vector<Include> out;
    std::ifstream in(file);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        const auto at = line.find("#include");
        if (at == std::string::npos || line.find_first_not_of(" \t") != at) continue;
        const auto start = line.find_first_not_of(" \t", at + 8);
        if (start == std::string::npos) continue;
        const std::string what = line.substr(start);
        out.push_back({shownAs + ":" + std::to_string(n) + " " + what, what});
    }
    return out;
}

/// The first path part of a quoted include ("round/gm.h" -> "round"), or empty.
std::string firstPart(const std::string& what, std::size_t from = 1) {
    const auto slash = what.find('/', from);
    return slash == std::string::npos ? std::string() : what.substr(from, slash - from);
}

/// What goes against the order in one tree: its files' own rank against what they include.
std::vector<std::string> wrongIncludes(const fs::path& sourceRoot, const Tree& tree, int& files) {
    const fs::path root = sourceRoot / tree.folder;
    if (!fs::is_directory(root)) return {std::string(tree.folder) + ": no such folder"};
    std::vector<std::string> wrong;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const fs::path rel = fs::relative(entry.path(), root);
        const std::string shown = std::string(tree.folder) + "/" + rel.string();
        const bool inSrc = std::string(tree.folder) == "src";
        // Files of tools/ and bench/ rank over every game folder; a src/ folder must be placed.
        int own = static_cast<int>(kGameRank.size());
        std::string folder;
        std::string sub;
        if (inSrc) {
            folder = rel.begin()->string();
            if (folder == rel.string()) continue;  // a file directly under src/
            const auto found = kGameRank.find(folder);
            if (found == kGameRank.end()) {
                wrong.push_back(shown + ": the folder '" + folder + "' has no place in the order");
                continue;
            }
            own = found->second;
            if (folder == "platform") {
                sub = std::next(rel.begin())->string();
                if (!kPlatformRank.contains(sub)) {
                    wrong.push_back(shown + ": the engine folder '" + sub + "' has no place in the order");
                    continue;
                }
            }
        }
        ++files;
        for (const Include& inc : includesOf(entry.path(), shown)) {
            if (inc.what.starts_with("\"")) {
                const std::string to = firstPart(inc.what);
                const auto other = kGameRank.find(to);
                if (other == kGameRank.end()) continue;  // a file beside this one
                if (to == folder && folder == "platform") {
                    const std::string toSub = firstPart(inc.what, to.size() + 2);
                    const auto otherSub = kPlatformRank.find(toSub);
                    if (otherSub == kPlatformRank.end() || toSub == sub) continue;
                    if (otherSub->second >= kPlatformRank.at(sub)) wrong.push_back(inc.where);
                } else if (to != folder && other->second >= own) {
                    wrong.push_back(inc.where);
                }
            } else if (folder != "platform") {
                for (const std::string& lib : kEngineLibraries) {
                    const bool allowed = std::find(tree.allowedLibraries.begin(), tree.allowedLibraries.end(), lib) !=
                                         tree.allowedLibraries.end();
                    if (inc.what.starts_with(lib) && !allowed) wrong.push_back(inc.where);
                }
            }
        }
    }
    return wrong;
}

std::string report(const std::vector<std::string>& wrong) {
    std::string s = "includes against the folder order:\n";
    for (const std::string& w : wrong) s += "  " + w + "\n";
    return s;
}

TEST(FolderDependencies, EveryIncludeGoesDownTheFolderOrder) {
    for (const Tree& tree : kTrees) {
        SCOPED_TRACE(tree.folder);
        int files = 0;
        const std::vector<std::string> wrong = wrongIncludes(ROWFALL_SOURCE_DIR, tree, files);
        EXPECT_GT(files, 0);
        if (std::string(tree.folder) == "src") {
            EXPECT_GT(files, 100);
        }
        EXPECT_TRUE(wrong.empty()) << report(wrong);
    }
}

// The check itself, on a small tree in a temporary folder: each kind of fault is named, and what
// the order allows is not.
TEST(FolderDependencies, TheCheckNamesEachKindOfWrongInclude) {
    const fs::path root = fs::temp_directory_path() / ("rowfall-deps-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const auto write = [&](const std::string& file, const std::string& line) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << "// a file\n" << line << "\n";
    };
    write("src/platform/render/render.h", "#include \"platform/scene/engine.h\"");      // down: fine
    write("src/platform/scene/resources.h", "#include \"platform/render/sprites.h\"");  // up
    write("src/platform/audio/synth.h", "#include \"platform/physics/physics.h\"");     // same rank
    write("src/platform/gadgets/g.h", "#include \"platform/log/log.h\"");               // unplaced
    write("src/round/gm.h", "#include \"screens/game_action.h\"");                      // up
    write("src/round/ball.h", "#include <box2d/box2d.h>");                              // engine library
    write("src/replays/r.h", "#include \"round/gm.h\"");                                // unplaced
    write("tools/server.cpp", "#include <microhttpd.h>");          // a library the engine does not own
    write("tools/other.cpp", "#include <SDL.h>");                  // the engine's
    write("bench/physics_bench.cpp", "#include <box2d/box2d.h>");  // its own library

    std::vector<std::string> wrong;
    for (const Tree& tree : kTrees) {
        int files = 0;
        for (std::string& w : wrongIncludes(root, tree, files)) wrong.push_back(w.substr(0, w.find(':')));
    }
    std::sort(wrong.begin(), wrong.end());
    const std::vector<std::string> expected = {"src/platform/audio/synth.h",
                                               "src/platform/gadgets/g.h",
                                               "src/platform/scene/resources.h",
                                               "src/replays/r.h",
                                               "src/round/ball.h",
                                               "src/round/gm.h",
                                               "tools/other.cpp"};
    EXPECT_EQ(wrong, expected);
    fs::remove_all(root);
}

}  // namespace

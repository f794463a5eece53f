// The examples in the README and in docs/ work as printed: every fenced block that starts with a
// "# NAME.txt" line is written to a folder as that script, and every command line in a fenced block
// that starts with "rowfall --" is run there with the program just built. Synopses ("rowfall [...]")
// and the build commands are not examples to run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;

struct Example {
    std::string doc;                                           // where it is printed
    std::vector<std::pair<std::string, std::string>> scripts;  // file name, text
    std::vector<std::string> commands;
};

/// The fenced blocks of a markdown file, in order.
std::vector<std::string> fencedBlocks(const std::string& text) {
    std::vector<std::string> blocks;
    std::istringstream in(text);
    std::string line, block;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) {
            if (inside) blocks.push_back(block);
            block.clear();
            inside = !inside;
            continue;
        }
        if (inside) block += line + "\n";
    }
    return blocks;
}

Example examplesOf(const fs::path& doc) {
    Example e;
    e.doc = doc.filename().string();
    for (const std::string& block : fencedBlocks(rowfall::test::readText(doc))) {
        const std::string first = block.substr(0, block.find('\n'));
        if (first.rfind("# ", 0) == 0 && first.size() > 6 && first.substr(first.size() - 4) == ".txt") {
            e.scripts.emplace_back(first.substr(2), block);
            continue;
        }
        std::istringstream lines(block);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("rowfall --", 0) == 0) e.commands.push_back(line);
    }
    return e;
}

int runIn(const fs::path& folder, const std::string& command, std::string& output) {
    const auto run =
        rowfall::test::runShell("cd '" + folder.string() + "' && " + std::string(ROWFALL_BINARY) + command.substr(7));
    output += run.output;
    return run.status;
}

TEST(DocumentedExamples, EveryScriptAndCommandRunsAsPrinted) {
    const fs::path source = ROWFALL_SOURCE_DIR;
    std::vector<fs::path> docs{source / "README.md"};
    for (const auto& entry : fs::directory_iterator(source / "docs"))
        if (entry.path().extension() == ".md") docs.push_back(entry.path());

    int commandsRun = 0;
    for (const fs::path& doc : docs) {
        const Example e = examplesOf(doc);
        SCOPED_TRACE(e.doc);
        rowfall::test::TestFolder folder("rowfall_examples");
        for (const auto& [name, text] : e.scripts) std::ofstream(folder / name) << text;
        for (const std::string& command : e.commands) {
            SCOPED_TRACE(command);
            std::string output;
            EXPECT_EQ(runIn(folder.path(), command, output), 0) << output;
            ++commandsRun;
            // A script that ends early without saying so would pass too: the dump it writes at its
            // end must be there.
            const std::string scriptName = command.substr(command.find("--script ") + 9);
            for (const auto& [name, text] : e.scripts) {
                if (name != scriptName) continue;
                std::istringstream lines(text);
                std::string line;
                while (std::getline(lines, line))
                    if (line.rfind("dump ", 0) == 0 || line.rfind("screenshot ", 0) == 0) {
                        const std::string file = line.substr(line.find(' ') + 1);
                        EXPECT_TRUE(fs::exists(folder / file)) << file << " was not written";
                    }
            }
        }
        // Each script printed is run by some command printed beside it.
        for (const auto& [name, text] : e.scripts) {
            bool used = false;
            for (const std::string& command : e.commands) used |= command.find("--script " + name) != std::string::npos;
            EXPECT_TRUE(used) << name << " is printed but no command runs it";
        }
    }
    EXPECT_GE(commandsRun, 2) << "the README lost its examples";
}

}  // namespace

// The manual pages say what the programs do: every option `--help` lists is in its page and the page
// lists none the program lacks, per subcommand; the game's page names every script verb of the
// README's table. A new option or verb goes into packaging/man/ too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_runner.h"

namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

std::string readSource(const std::string& relative) {
    std::ifstream in(fs::path(ROWFALL_SOURCE_DIR) / relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The options `--help` lists: the names at the start of each option line ("  -h,--help  ...").
Names helpOptions(const std::string& command) {
    const auto run = rowfall::test::runShell(command + " --help");
    EXPECT_EQ(run.status, 0) << run.output;
    Names names;
    std::istringstream lines(run.output);
    const std::regex option(R"(^  (-[a-zA-Z],)?(--[a-z][a-z0-9-]*))");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, option)) names.insert(m[2]);
    }
    return names;
}

/// The subcommands `--help` lists under "Subcommands:".
Names helpSubcommands(const std::string& command) {
    const auto run = rowfall::test::runShell(command + " --help");
    Names names;
    std::istringstream lines(run.output);
    bool inList = false;
    const std::regex sub(R"(^  ([a-z][a-z-]*)\s)");
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Subcommands:", 0) == 0) inList = true;
        std::smatch m;
        if (inList && std::regex_search(line, m, sub)) names.insert(m[1]);
    }
    return names;
}

/// The lines of a roff page between the heading `.SH title` (or `.SS title`) and the next heading
/// of the same level, with roff's escaped hyphens made plain.
std::vector<std::string> section(const std::string& page, const std::string& heading) {
    std::vector<std::string> out;
    std::istringstream lines(page);
    bool inside = false;
    const std::string level = heading.substr(0, 3);
    for (std::string line; std::getline(lines, line);) {
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.replace(at, 2, "-");
        if (line.rfind(".SH", 0) == 0 || (level == ".SS" && line.rfind(".SS", 0) == 0)) {
            inside = line == heading;
            continue;
        }
        if (!inside) continue;
        out.push_back(line);
    }
    return out;
}

/// What each `.TP` entry of a section names: its options (`--x`), or its first word.
Names entries(const std::vector<std::string>& lines, bool options) {
    Names names;
    const std::regex option(R"(--[a-z][a-z0-9-]*)");
    const std::regex word(R"(^\.B[IR]? ([a-z][a-z-]*))");
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != ".TP") continue;
        const std::string& tag = lines[i + 1];
        std::smatch m;
        if (options) {
            for (auto it = std::sregex_iterator(tag.begin(), tag.end(), option); it != std::sregex_iterator(); ++it)
                names.insert(it->str());
        } else if (std::regex_search(tag, m, word)) {
            names.insert(m[1]);
        }
    }
    return names;
}

/// A program of subcommands: its page has a `.SS` section per subcommand listing that command's options.
void expectSubcommandsDocumented(const std::string& page, const std::string& program) {
    SCOPED_TRACE(page);
    const std::string text = readSource("packaging/man/" + page);
    ASSERT_FALSE(text.empty());
    const Names subcommands = helpSubcommands(program);
    ASSERT_FALSE(subcommands.empty());
    Names documented;
    for (const auto& line : section(text, ".SH COMMANDS"))
        if (line.rfind(".SS ", 0) == 0) documented.insert(line.substr(4));
    EXPECT_EQ(documented, subcommands) << "packaging/man/" << page << " and `--help` list different commands";
    for (const auto& sub : subcommands) {
        Names wanted = helpOptions(program + " " + sub);
        wanted.erase("--help");  // every command has it; the page says so once
        EXPECT_EQ(entries(section(text, ".SS " + sub), true), wanted) << sub;
    }
}

TEST(ManPages, ListTheOptionsOfEachProgram) {
    const std::string game = readSource("packaging/man/rowfall.6");
    ASSERT_FALSE(game.empty());
    EXPECT_EQ(entries(section(game, ".SH OPTIONS"), true), helpOptions(ROWFALL_BINARY))
        << "packaging/man/rowfall.6 and `rowfall --help` list different options";

    for (const auto& [page, program] : {std::pair<std::string, std::string>{"rowfall-levels.1", ROWFALL_LEVELS_BINARY},
                                        {"rowfall-scores.1", ROWFALL_SCORES_BINARY}})
        expectSubcommandsDocumented(page, program);
}

TEST(ManPages, GamePageNamesEveryScriptVerbOfTheReadme) {
    const std::string readme = readSource("README.md");
    const std::size_t start = readme.find("\n## Scripts");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = readme.find("\n## ", start + 1);
    std::istringstream lines(readme.substr(start, end - start));
    Names verbs;
    const std::regex row(R"(^\| `([a-z]+)[ `])");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, row)) verbs.insert(m[1]);
    }
    ASSERT_GT(verbs.size(), 10u);
    EXPECT_EQ(entries(section(readSource("packaging/man/rowfall.6"), ".SH SCRIPTS"), false), verbs)
        << "the SCRIPTS list of packaging/man/rowfall.6 and the README's verb table differ";
}

}  // namespace

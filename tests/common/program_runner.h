#pragma once
// Runs the rowfall program itself, headless, with a script: the way outside tools drive the game.
// Every test that goes through the real program uses this, so the command line is built in one
// place.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <system_error>

namespace rowfall::test {

/// A fresh folder of the test's own under the system temp folder, removed with the object.
class TestFolder {
  public:
    explicit TestFolder(const std::string& prefix) {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                (prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

struct ProgramRun {
    int status = -1;     // the exit status, -1 if the program did not exit normally
    std::string output;  // stdout and stderr together
};

struct ProgramOptions {
    std::uint64_t seed = 7;
    std::filesystem::path dataDir;  // created if missing
    std::string scene;              // empty: the usual first scene
    std::string extra;              // more options, as typed on a command line
    std::string environment;        // NAME=value pairs set for the program, as typed before a command
    bool windowed = false;          // a real window (with SDL_VIDEODRIVER=dummy it needs no display)
};

/// Runs a shell command line and collects its standard output and error together.
inline ProgramRun runShell(const std::string& command) {
    ProgramRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), int(buf.size()), pipe)) run.output += buf.data();
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

/// Writes `script` to `scriptFile` and runs `rowfall --headless` (or windowed) on it.
inline ProgramRun runProgram(const std::filesystem::path& scriptFile, const std::string& script,
                             const ProgramOptions& options) {
    std::filesystem::create_directories(options.dataDir);
    std::ofstream(scriptFile) << script;
    std::string cmd = options.environment.empty() ? std::string() : "env " + options.environment + " ";
    cmd += std::string(ROWFALL_BINARY) + (options.windowed ? "" : " --headless") + " --seed " +
           std::to_string(options.seed);
    if (!options.scene.empty()) cmd += " --scene " + options.scene;
    cmd += " --data-dir '" + options.dataDir.string() + "' --script '" + scriptFile.string() + "'";
    if (!options.extra.empty()) cmd += " " + options.extra;
    return runShell(cmd);
}

/// The whole file as text; empty if it cannot be read.
inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// A JSON file (a state dump); a discarded value if missing or malformed.
inline nlohmann::json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return {};
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace rowfall::test

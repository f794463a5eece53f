#pragma once
// The command line of a benchmark program: `--name value` pairs read in one pass, and the rowfall
// program that a benchmark timing the whole game finds in its own folder.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace rowfall::bench {

/// One `--name value` option and what its value sets.
struct Option {
    std::string_view name;
    std::function<void(const char*)> take;
};

/// `--name N`: a whole number kept within [lo, hi].
inline Option number(std::string_view name, int& into, int lo, int hi) {
    return {name, [&into, lo, hi](const char* v) { into = std::clamp(std::atoi(v), lo, hi); }};
}

/// `--name TEXT`: a path, a filter, a name.
template <class T>
Option text(std::string_view name, T& into) {
    return {name, [&into](const char* v) { into = v; }};
}

/// Reads every argument as one of `options`. On a name it does not know, or a name without a
/// value, it prints "usage: " and `usage` and returns false (the caller exits with 2).
inline bool readOptions(int argc, char** argv, std::initializer_list<Option> options, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const auto it = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == arg; });
        if (it == options.end() || i + 1 >= argc) {
            std::fprintf(stderr, "usage: %s\n", usage);
            return false;
        }
        it->take(argv[++i]);
    }
    return true;
}

/// The program `name` in this benchmark's own folder, or an empty path when it is not there.
inline std::filesystem::path programBeside(const char* name = "rowfall") {
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / name;
    return !ec && std::filesystem::exists(program, ec) ? program : std::filesystem::path{};
}

}  // namespace rowfall::bench

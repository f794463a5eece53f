#pragma once
// Shared by the fuzz targets: the game's content registered as at start-up (the ball stock checks
// names against the skins), no log output (a line per input would slow the fuzzer to a crawl and
// bury its report), and a throwaway data folder in case a loader touches the disk.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/content.h"
#include "fuzz/checks.h"
#include "platform/log/log.h"
#include "platform/store/files.h"

namespace rowfall::fuzz {

inline void quietSetup() {
    registerContent();
    rf::log::setEnabled(false);
    rf::log::setCapture([](rf::log::Level, std::string_view) {});
    std::string folder = (std::filesystem::temp_directory_path() / "rowfall-fuzz-XXXXXX").string();
    if (::mkdtemp(folder.data()) != nullptr) {
        rf::files::setRoot(folder);
        setScratchFolder(folder);
    }
}

}  // namespace rowfall::fuzz

/*
 * Keeps replay files in one folder under the data root, and lists and exports them. A game's file
 * is first written and the folder trimmed by keep(), later versions of it go through keepLater(),
 * and a finished game may also replace its mode's best file. The file names carry the order: they
 * sort by time, and a prefix sets the best files apart from the games that get trimmed. Listing
 * reads each file's info back, and exporting picks from that same list by position.
 */
#include "app/replay_shelf.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "app/options.h"
#include "platform/log/log.h"
#include "platform/store/background_writes.h"
#include "platform/store/files.h"

namespace rowfall {

namespace {

namespace fs = std::filesystem;

fs::path folder() { return rf::files::root() / kReplaysFolder; }

std::string bestName(const std::string& mode) { return "best-" + mode + std::string(kReplayExtension); }

// rfind from position 0 can match only at the start, so this is a prefix test.
bool isBestName(const std::string& name) { return name.rfind("best-", 0) == 0; }

std::string relative(const std::string& name) { return rf::files::join(kReplaysFolder, name); }

/// The game files of the folder, oldest first (their names begin with the time).
std::vector<std::string> gameFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    // With the error_code form a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(folder(), ec)) {
        const std::string name = entry.path().filename().string();
        // Best files are left out here, which is what keeps them from being counted and trimmed in
        // keep().
        if (!entry.is_regular_file(ec) || isBestName(name) || !name.ends_with(kReplayExtension)) continue;
        out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::string ReplayShelf::fileNameFor(const std::string& mode) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = std::string(stamp) + "-" + mode;
    std::string name = base + std::string(kReplayExtension);
    // A second game begun in the same second gets "-2" before the extension, a third "-3".
    for (int n = 2; rf::files::exists(relative(name)) && n < 1000; ++n)
        name = base + "-" + std::to_string(n) + std::string(kReplayExtension);
    return name;
}

bool ReplayShelf::keep(const std::string& name, const std::string& bytes, const ReplayInfo& info, bool finished) {
    // Atomic like every save, without the wait for the disk: a replay is not progress to lose.
    if (!rf::files::writeAllText(relative(name), bytes, rf::files::Durability::Batch)) {
        rf::log::error("replay {} could not be written", name);
        return false;
    }
    const std::vector<std::string> games = gameFiles();
    // The new file is already counted. With 22 games, i = 0 and 1 pass and the two oldest go; with
    // 20 or fewer none does. Adding on the left avoids an unsigned subtraction that would wrap.
    for (std::size_t i = 0; i + kReplaysKept < games.size(); ++i) rf::files::remove(relative(games[i]));
    if (finished) {
        const fs::path best = folder() / bestName(info.mode);
        const auto old = loadReplayInfo(best);
        const auto* oldInfo = std::get_if<ReplayInfo>(&old);
        // Without a readable best file any finished game takes the place; on an equal score the
        // older one stays.
        if (!oldInfo || info.score > oldInfo->score) {
            if (!rf::files::writeAllText(relative(bestName(info.mode)), bytes, rf::files::Durability::Batch))
                rf::log::error("the best {} replay could not be written", info.mode);
        }
    }
    return true;
}

// The lambda is mutable so that it can move the bytes out, which makes it good for a single call.
// Nothing is trimmed here, as the name was counted when keep() wrote it.
void ReplayShelf::keepLater(const std::string& name, std::string bytes) {
    // Atomic like every save, without the wait for the disk, as keep() writes it.
    rf::files::writeAllTextLater(
        relative(name), [bytes = std::move(bytes)]() mutable { return std::move(bytes); },
        rf::files::Durability::Batch);
}

std::vector<ShelvedReplay> ReplayShelf::list() {
    std::vector<ShelvedReplay> out;
    std::vector<std::string> names = gameFiles();
    std::reverse(names.begin(), names.end());
    // Added after the reversal, so the best files stay at the end of the list.
    for (const char* mode : {"normal", "daily"}) names.push_back(bestName(mode));
    for (const std::string& name : names) {
        const fs::path path = folder() / name;
        if (!fs::exists(path)) continue;
        auto info = loadReplayInfo(path);
        if (auto* i = std::get_if<ReplayInfo>(&info)) {
            out.push_back({path, std::move(*i), isBestName(name)});
        } else {
            rf::log::info("replay {} left out of the list: {}", name, std::get<std::string>(info));
        }
    }
    return out;
}

std::string ReplayShelf::shareName(const ReplayInfo& info) {
    // "2026-12-25 14:03" -> "20261225"
    std::string date;
    // Ten characters cover the date alone, which keeps the digits of the time out of the name.
    for (const char c : info.played.substr(0, 10))
        if (c >= '0' && c <= '9') date += c;
    return "rowfall-" + info.mode + "-" + date + "-" + std::to_string(info.level) + std::string(kReplayExtension);
}

std::optional<fs::path> ReplayShelf::exportTo(int n, const fs::path& dir, std::string& error) {
    const std::vector<ShelvedReplay> all = list();
    if (n < 1 || n > int(all.size())) {
        error = all.empty()
                    ? "there are no replays"
                    : "there are " + std::to_string(all.size()) + " replays (1 to " + std::to_string(all.size()) + ")";
        return std::nullopt;
    }
    const ShelvedReplay& chosen = all[static_cast<std::size_t>(n - 1)];
    std::ifstream in(chosen.path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path target = dir / shareName(chosen.info);
    if (!rf::files::writeFileAtomically(target, bytes, error)) return std::nullopt;
    return target;
}

int exportReplay(const AppOptions& options) {
    // The root has to be set first, since every shelf path is built from it.
    rf::files::setRoot(options.dataDir.empty() ? rf::files::defaultRoot() : std::filesystem::path(options.dataDir));
    std::string error;
    const auto written = ReplayShelf::exportTo(*options.exportReplay, options.exportReplayDir, error);
    if (!written) {
        std::fprintf(stderr, "rowfall: --export-replay %d: %s\n", *options.exportReplay, error.c_str());
        return 1;
    }
    std::printf("rowfall: wrote %s\n", written->string().c_str());
    return 0;
}

}  // namespace rowfall

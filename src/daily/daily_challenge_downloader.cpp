/*
 * Gets the level for one day key, first from the file named by the key and otherwise by one HTTP
 * GET, and passes either text through ReadDailyLevel before the launcher receives it. fetchFromUrl
 * stores the key in `day` and starts GetText, which checks the key and the launcher, tries
 * openFromCache and goes to the network only when that returns false. `fetching_` is true just
 * while the request is polled; it keeps a second call from changing `day` under the suspended
 * routine, which still needs it to name the cache file and the status record.
 */
#include "daily/daily_challenge_downloader.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "daily/daily_launcher.h"
#include "daily/daily_level.h"
#include "foundation/ag.h"
#include "foundation/utility.h"
#include "platform/core/date.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "platform/store/files.h"

namespace rowfall {

// The build defines the server's address on this file alone (CMakeLists.txt holds its default).
#ifndef ROWFALL_DAILY_BASE_URL
#error "ROWFALL_DAILY_BASE_URL is defined by CMakeLists.txt"
#endif

namespace {

constexpr const char* kNetworkMessage = "Sorry!\nCheck your internet connection.\nPlease try again later!";
// An answer that arrived but holds no level (a web page, an empty file, other JSON): the player
// hears why in plain words; the parse error itself goes to the log.
constexpr const char* kUnreadableLevel = "the level could not be read";

std::string sorryMessage(const std::string& reason) {
    return "Sorry!\nMessage:" + reason + "\nPlease try again later!";
}

bool isHttpAddress(std::string_view url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

std::string DailyChallengeDownloader::DefaultRootUrl() {
    std::string url = ROWFALL_DAILY_BASE_URL;
    // A variable that is set but empty counts as unset and causes no warning.
    if (const char* env = std::getenv("ROWFALL_DAILY_BASE_URL"); env && *env) {
        if (isHttpAddress(env)) {
            url = env;
        } else {
            rf::log::warn("ROWFALL_DAILY_BASE_URL='{}' is not an http or https address; using {}", env, url);
        }
    }
    while (!url.empty() && url.back() == '/') url.pop_back();
    // Trailing slashes are gone by now because GetText joins the root and the key with its own
    // "/".
    return url;
}

void DailyChallengeDownloader::fetchFromUrl(const std::string& dayKey) {
    if (fetching_) {
        rf::log::info("fetchFromUrl: a fetch is running; {} ignored", dayKey);
        return;
    }
    day = dayKey;
    startRoutine(GetText());
}

// False sends GetText on to the download, whether the file is missing, unreadable or damaged. A
// hit opens the level without touching the day's status.
bool DailyChallengeDownloader::openFromCache() {
    if (!rf::files::exists(day)) return false;
    rf::log::info("Read From Disk:{}", day);
    std::optional<std::string> text = rf::files::readAllText(day, Utility::kMaxFileBytes);
    // This text stands when the read yields nothing, since ReadDailyLevel is not called then.
    std::string problem = "unreadable or too big";
    std::optional<GameSave> level = text ? ReadDailyLevel(*text, &problem) : std::nullopt;
    if (!level) {
        // Kept for inspection and fetched again, rather than failing on every press.
        rf::log::error("daily cache '{}' is damaged ({}); set aside, downloading again", day, problem);
        if (!rf::files::setAside(day)) rf::log::error("daily cache '{}' could not be set aside", day);
        return false;
    }
    rf::log::debug("{}", *text);
    if (DailyLauncher* launcher = object().get<DailyLauncher>()) launcher->OpenDailyChallenge(std::move(*level));
    return true;
}

rf::Routine DailyChallengeDownloader::GetText() {
    // The key names a file and an address: only a real day passes.
    if (!rf::Date::parse(day)) {
        rf::log::error("GetText: '{}' is not a day key", day);
        co_return;
    }
    DailyLauncher* launcher = object().get<DailyLauncher>();
    if (!launcher) {
        rf::log::error("GetText: no DailyLauncher on the downloader's object");
        co_return;
    }
    if (openFromCache()) co_return;

    // Set after the early exits, so none of them can leave it stuck, and cleared before the result
    // is handled, so another press works after success or failure alike.
    fetching_ = true;
    const std::string url = ROOT_URL + "/" + day;
    ++requestsMade_;
    request_ = rf::net::HttpRequest::get(url, httpOptions);
    while (!request_->done()) co_await rf::nextFrame();
    // The result is held in a local before the request is dropped; everything below uses only that
    // local.
    const rf::net::HttpResult result = request_->result();
    request_.reset();
    fetching_ = false;

    if (result.ok) {
        rf::log::debug("Received:{}", result.body);
        std::string problem;
        std::optional<GameSave> level = ReadDailyLevel(result.body, &problem);
        if (!level) {
            // Parsed before anything is cached: a bad answer never reaches the disk.
            rf::log::error("GetText: the level of {} does not parse ({}); nothing cached", day, problem);
            launcher->OpenMessageModal("Error", sorryMessage(kUnreadableLevel));
            co_return;
        }
        // The received text is stored, not the parsed level, so a later openFromCache puts it
        // through the same parser.
        if (rf::files::writeAllText(day, result.body)) {
            rf::log::info("cache daily challenge:{}", day);
        } else {
            rf::log::error("GetText: the level of {} could not be cached; playing it anyway", day);
        }
        launcher->UpdateDailyChallengeStatus(day, AG::DAILY_CHALLENGE_STATUS::CHALLANGE_NOTACCEPTED_YET);
        // Last, because the level is moved away here.
        launcher->OpenDailyChallenge(std::move(*level));
        co_return;
    }

    rf::log::error("Error On Download:{}", result.error);
    rf::log::error("url:{}", url);
    const std::string message = result.networkError ? kNetworkMessage : sorryMessage(result.error);
    launcher->OpenMessageModal("Error", message);
}

void DailyChallengeDownloader::report(rf::StateReport& r) const {
    r.object["day"] = day;
    r.object["fetching"] = fetching_;
    // Counts requests started, so opening from the cache does not raise it.
    r.object["requests"] = requestsMade_;
}

}  // namespace rowfall

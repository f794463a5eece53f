#pragma once
// DailyChallengeDownloader: fetches the level of a day, from the cache in the data folder if the
// day was fetched before, otherwise from the level server ("{ROOT_URL}/{day}"), and hands it to
// the daily launcher on the same object, which opens the game.
//
// The request runs off the main thread; the routine polls it between frames. One fetch at a time:
// a press of play while one runs is ignored. Leaving the screen drops the request; nothing is
// cached and no status changes then.
#include <memory>
#include <string>

#include "platform/net/http.h"
#include "platform/scene/object.h"

namespace rowfall {

class DailyChallengeDownloader : public rf::Script<DailyChallengeDownloader> {
  public:
    /// The build setting, or the environment variable ROWFALL_DAILY_BASE_URL when it holds an
    /// http(s) address. No trailing slash.
    [[nodiscard]] static std::string DefaultRootUrl();

    /// Base address of the daily level files, read when the downloader is made.
    std::string ROOT_URL = DefaultRootUrl();
    /// The day key ("ddMMyyyy") of the level being fetched.
    std::string day;
    /// Timeouts and the body cap of the request.
    rf::net::HttpOptions httpOptions;

    /// Sets `day` and starts GetText; ignored (logged) while a fetch runs.
    void fetchFromUrl(const std::string& dayKey);
    /// The fetch routine; started by fetchFromUrl.
    rf::Routine GetText();
    [[nodiscard]] bool fetching() const { return fetching_; }

    void report(rf::StateReport& r) const override;

  private:
    [[nodiscard]] bool openFromCache();
    std::shared_ptr<rf::net::HttpRequest> request_;
    bool fetching_ = false;
    int requestsMade_ = 0;
};

}  // namespace rowfall

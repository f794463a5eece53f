#pragma once
// At most N events per key in any window of W seconds (a per-address and a per-player limit on
// submissions). Memory stays bounded: past `maxKeys`, keys whose window has passed are forgotten,
// and if none has, new keys are refused until one does.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rowfall::scores {

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(int perWindow, std::chrono::seconds window, std::size_t maxKeys = 100'000)
        : perWindow_(perWindow), window_(window), maxKeys_(maxKeys) {}

    /// Counts an event of `key` now; false (with the seconds until one is allowed) when over the limit.
    [[nodiscard]] bool allow(const std::string& key, int& retryAfterSeconds, Clock::time_point now = Clock::now()) {
        std::lock_guard lock(mutex_);
        auto it = events_.find(key);
        if (it == events_.end()) {
            if (events_.size() >= maxKeys_) forgetPast(now);
            if (events_.size() >= maxKeys_) {
                retryAfterSeconds = int(window_.count());
                return false;
            }
            it = events_.emplace(key, std::deque<Clock::time_point>{}).first;
        }
        auto& times = it->second;
        while (!times.empty() && now - times.front() >= window_) times.pop_front();
        if (int(times.size()) >= perWindow_) {
            const auto wait = std::chrono::ceil<std::chrono::seconds>(window_ - (now - times.front()));
            retryAfterSeconds = std::max(1, int(wait.count()));
            return false;
        }
        times.push_back(now);
        return true;
    }

  private:
    void forgetPast(Clock::time_point now) {
        for (auto it = events_.begin(); it != events_.end();)
            it = (it->second.empty() || now - it->second.back() >= window_) ? events_.erase(it) : std::next(it);
    }

    int perWindow_;
    std::chrono::seconds window_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
};

}  // namespace rowfall::scores

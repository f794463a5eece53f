#pragma once
// EventThread: the video network's own thread. Tasks posted to it run there one at a time, in the
// order of their due time and, for equal times, in the order posted. The thread is bound to the run
// (rf::Run) that made it.
//
// Two clocks:
//   Real     due times are seconds of the steady clock since the thread began; tasks run as soon as
//            they are due, whatever the game's frame loop does.
//   Stepped  the clock only moves when advanceTo() is called, and tasks run only while the caller
//            of advanceTo()/sync() waits. Posting order, and with it every outcome, is then the same
//            on every run: headless runs and tests use it.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace rf::ads {

enum class NetworkClock { Real, Stepped };

class EventThread {
  public:
    explicit EventThread(NetworkClock clock);
    /// Stops the thread; tasks not run yet are dropped.
    ~EventThread();
    EventThread(const EventThread&) = delete;
    EventThread& operator=(const EventThread&) = delete;

    /// Runs `task` on the thread `delaySeconds` after now (0: as soon as possible). Any thread.
    void post(std::function<void()> task, double delaySeconds = 0.0);
    /// Waits until every task due by now has run (and those they post that are due by now too).
    /// On the thread itself it returns at once: the caller is one of those tasks.
    void sync();
    /// Stepped clock: moves the clock forward by `seconds` and waits as sync() does. Real clock:
    /// nothing (the steady clock moves by itself).
    void advance(double seconds);
    /// Stops and joins the thread now; later posts are dropped. Safe to call twice.
    void stop();

    [[nodiscard]] double now() const;
    [[nodiscard]] bool onThread() const { return std::this_thread::get_id() == thread_.get_id(); }
    [[nodiscard]] NetworkClock clock() const { return clock_; }

  private:
    struct Task {
        double due;
        std::uint64_t order;
        std::function<void()> run;
    };
    struct Later {
        bool operator()(const Task& a, const Task& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };

    void loop();
    [[nodiscard]] double nowLocked() const;
    [[nodiscard]] bool dueLocked() const;
    /// Nothing due and nothing running: what sync() waits for.
    [[nodiscard]] bool quietLocked() const { return !running_ && !dueLocked(); }

    const NetworkClock clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;   // the thread: a task may be due, or stop
    std::condition_variable quiet_;  // sync(): a task finished
    std::priority_queue<Task, std::vector<Task>, Later> tasks_;
    std::uint64_t nextOrder_ = 0;
    double stepped_ = 0.0;  // the stepped clock
    int released_ = 0;      // stepped: callers waiting in sync(); tasks run only while > 0
    bool running_ = false;  // a task is running on the thread
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace rf::ads

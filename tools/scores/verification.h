#pragma once
// Checking a result by playing its replay. Every check runs in a child process of its own (the
// program's hidden `verify-one` command) under a CPU-time limit, a memory limit and a wall-clock
// deadline, so a hostile or endless replay costs one bounded child and never the server; a bounded
// pool of workers runs them, and a full queue says so at once instead of queueing without end.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ranking.h"

namespace rowfall::scores {

struct VerifyJob {
    std::string replay;  // the replay file's bytes
    std::string day;     // the day the result is for
    std::string level;   // the exact bytes of that day's level file
};

struct Verified {
    bool ok = false;
    std::string reason;       // why the replay was refused (ok == false)
    bool overBudget = false;  // refused because it ran past the CPU or frame budget
    std::string version;      // the game version that recorded it
    Outcome reached;          // what the playback reached
    std::uint64_t frames = 0;
    std::string hash;
};

struct Budget {
    int cpuSeconds = 20;                        // CPU time of one check
    std::uint64_t maxFrames = 60ull * 60 * 90;  // 90 minutes of game at 60 frames a second
    std::size_t memoryBytes = std::size_t{1} << 30;
};

/// Runs one check in a child process: `program verify-one --day D --level FILE --max-frames N REPLAY`.
class ProcessVerifier {
  public:
    ProcessVerifier(std::filesystem::path program, Budget budget);
    [[nodiscard]] Verified operator()(const VerifyJob& job) const;

  private:
    std::filesystem::path program_;
    Budget budget_;
};

/// Parses the one JSON line `verify-one` prints.
[[nodiscard]] Verified parseVerifyLine(const std::string& line);

/// A fixed number of workers and a bounded queue of tasks (the checks of submissions).
class WorkerPool {
  public:
    using Task = std::function<void()>;
    WorkerPool(int workers, std::size_t queueCapacity);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Queues a task for the next free worker. False when the queue is full or the pool stops.
    [[nodiscard]] bool submit(Task task);
    /// Runs every queued and running task to its end, then stops the workers.
    void drain();

  private:
    void work();

    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace rowfall::scores

#include "platform/store/background_writes.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/store/files.h"

namespace rf::files {

namespace {

class Writer {
  public:
    ~Writer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();  // the queue is written out first
    }

    void queue(std::filesystem::path target, std::string name, std::function<std::string()> make,
               Durability durability) {
        {
            std::lock_guard lock(mutex_);
            bool replaced = false;
            for (Job& job : jobs_)
                if (job.target == target) {
                    job.make = std::move(make);
                    job.durability = durability;
                    replaced = true;
                    break;
                }
            if (!replaced) jobs_.push_back({std::move(target), std::move(name), std::move(make), durability});
            if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
        }
        wake_.notify_all();
    }

    void finish() {
        std::unique_lock lock(mutex_);
        // The writer itself (a read made while it writes) does not wait for its own work.
        if (thread_.get_id() == std::this_thread::get_id()) return;
        done_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

    std::size_t unfinished() {
        std::lock_guard lock(mutex_);
        return jobs_.size() + (busy_ ? 1 : 0);
    }

  private:
    // The name is resolved when the write is queued: the data folder is the queuing run's.
    struct Job {
        std::filesystem::path target;
        std::string name;
        std::function<std::string()> make;  // the text, made on the writer thread
        Durability durability = Durability::Synced;
    };

    void work() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to write
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            (void)writeResolved(job.target, job.name, job.make(), job.durability);  // logs and notes its own failure
            lock.lock();
            busy_ = false;
            if (jobs_.empty()) done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

Writer& writer() {
    static Writer w;
    return w;
}

}  // namespace

namespace {
// A forked child process has no writer thread: it writes on its own thread, and never waits.
std::atomic<bool> g_inline{false};
}  // namespace

void writeAllTextLater(std::string name, std::string text) {
    writeAllTextLater(
        std::move(name), [text = std::move(text)] { return text; }, Durability::Synced);
}
void writeAllTextLater(std::string name, std::function<std::string()> make, Durability durability) {
    if (writesDiscarded()) return;
    if (g_inline.load()) {
        (void)writeAllText(name, make(), durability);
        return;
    }
    // Resolved now, in the run that writes: the writer thread works for every run.
    const std::optional<std::filesystem::path> target = resolve(name);
    if (!target) return;
    writer().queue(*target, std::move(name), std::move(make), durability);
}
void finishWrites() {
    if (!g_inline.load()) writer().finish();
}
std::size_t unfinishedWrites() { return g_inline.load() ? 0 : writer().unfinished(); }
void writeOnThisThreadForChildProcess() {
    g_inline.store(true);
    stopSkippingRewrites();
}

}  // namespace rf::files

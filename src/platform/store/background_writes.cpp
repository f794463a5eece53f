#include "platform/store/background_writes.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/store/files.h"

namespace rf::files {

namespace {

// Set on the writer thread, whose own writeAllText must not wait for itself.
thread_local bool onWriterThread = false;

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

    void queue(std::string name, std::function<std::string()> make, Durability durability) {
        {
            std::lock_guard lock(mutex_);
            bool replaced = false;
            for (Job& job : jobs_)
                if (job.name == name) {
                    job.make = std::move(make);
                    job.durability = durability;
                    replaced = true;
                    break;
                }
            if (!replaced) jobs_.push_back({std::move(name), std::move(make), durability});
            if (!thread_.joinable())
                thread_ = std::thread([this] {
                    onWriterThread = true;
                    work();
                });
        }
        wake_.notify_all();
    }

    void finish() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

    std::size_t unfinished() {
        std::lock_guard lock(mutex_);
        return jobs_.size() + (busy_ ? 1 : 0);
    }

  private:
    struct Job {
        std::string name;
        std::function<std::string()> make;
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
            (void)writeAllText(job.name, job.make(), job.durability);  // logs and notes its own failure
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
    if (writesDiscarded()) return;
    if (g_inline.load()) {
        (void)writeAllText(name, text);
        return;
    }
    writer().queue(
        std::move(name), [text = std::move(text)] { return text; }, Durability::Synced);
}
void writeAllTextLater(std::string name, std::function<std::string()> make, Durability durability) {
    if (writesDiscarded()) return;
    if (g_inline.load()) {
        (void)writeAllText(name, make(), durability);
        return;
    }
    writer().queue(std::move(name), std::move(make), durability);
}
void finishWrites() {
    if (!onWriterThread && !g_inline.load()) writer().finish();
}
std::size_t unfinishedWrites() { return g_inline.load() ? 0 : writer().unfinished(); }
void writeOnThisThreadForChildProcess() { g_inline.store(true); }

}  // namespace rf::files

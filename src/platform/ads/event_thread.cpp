#include "platform/ads/event_thread.h"

#include <chrono>

#include "platform/core/run.h"

namespace rf::ads {

namespace {
double steadySeconds() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}
}  // namespace

EventThread::EventThread(NetworkClock clock) : clock_(clock) {
    if (clock_ == NetworkClock::Real) stepped_ = steadySeconds();
    // The thread works for the run that started it: what its tasks hand to the game (through the
    // dispatcher's queues) goes to that run.
    thread_ = std::thread([this, &run = Run::current()] {
        const Run::Scope bound(run);
        loop();
    });
}

EventThread::~EventThread() { stop(); }

void EventThread::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    quiet_.notify_all();
    if (thread_.joinable() && !onThread()) thread_.join();
    std::lock_guard lock(mutex_);
    tasks_ = {};
}

double EventThread::nowLocked() const { return clock_ == NetworkClock::Real ? steadySeconds() : stepped_; }

double EventThread::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

bool EventThread::dueLocked() const {
    if (tasks_.empty()) return false;
    return tasks_.top().due <= nowLocked();
}

void EventThread::post(std::function<void()> task, double delaySeconds) {
    if (!task) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        tasks_.push(Task{nowLocked() + (delaySeconds > 0.0 ? delaySeconds : 0.0), nextOrder_++, std::move(task)});
    }
    wake_.notify_all();
}

void EventThread::sync() {
    if (onThread()) return;
    std::unique_lock lock(mutex_);
    // Nothing due and nothing running: nothing to wait for. Waking the thread anyway cost two
    // context switches on every frame of a headless run, a quarter of its time.
    if (stopping_ || quietLocked()) return;
    ++released_;
    wake_.notify_all();
    quiet_.wait(lock, [this] { return stopping_ || quietLocked(); });
    --released_;
}

void EventThread::advance(double seconds) {
    if (clock_ == NetworkClock::Stepped && seconds > 0.0) {
        std::lock_guard lock(mutex_);
        stepped_ += seconds;
    }
    sync();
}

void EventThread::loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const bool mayRun = clock_ == NetworkClock::Real || released_ > 0;
        if (mayRun && dueLocked()) {
            Task task = std::move(const_cast<Task&>(tasks_.top()));  // popped at once
            tasks_.pop();
            running_ = true;
            lock.unlock();
            task.run();
            task.run = nullptr;  // whatever the task holds goes before the next one starts
            lock.lock();
            running_ = false;
            quiet_.notify_all();
            continue;
        }
        if (clock_ == NetworkClock::Real && !tasks_.empty()) {
            const double wait = tasks_.top().due - nowLocked();
            wake_.wait_for(lock, std::chrono::duration<double>(wait > 0.0 ? wait : 0.0));
        } else {
            quiet_.notify_all();
            wake_.wait(lock);
        }
    }
}

}  // namespace rf::ads

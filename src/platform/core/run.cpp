#include "platform/core/run.h"

#include <cstdio>
#include <cstdlib>

namespace rf {

namespace {

// The one piece of state the binding itself needs: which run this thread works for.
thread_local Run* tBound = nullptr;

}  // namespace

Run& Run::process() {
    static Run run;
    return run;
}

Run::~Run() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) it->second(it->first);
}

Run& Run::current() { return tBound ? *tBound : process(); }

Run::Scope::Scope(Run& run) : previous_(tBound) { tBound = &run; }

Run::Scope::~Scope() { tBound = previous_; }

std::size_t Run::newSlot() {
    static std::atomic<std::size_t> next{0};
    const std::size_t slot = next.fetch_add(1);
    if (slot >= kSlots) {
        // A fixed table keeps the lookup one load; growing past it is a build mistake, not input.
        std::fprintf(stderr, "rowfall: more than %zu kinds of per-run state\n", kSlots);
        std::abort();
    }
    return slot;
}

void* Run::make(std::size_t slot, void* (*create)(), void (*destroy)(void*)) {
    std::lock_guard lock(making_);
    if (void* made = slots_[slot].load(std::memory_order_acquire)) return made;
    void* made = create();
    made_.emplace_back(made, destroy);
    slots_[slot].store(made, std::memory_order_release);
    return made;
}

}  // namespace rf

#pragma once
// Run: everything one run of the game keeps between frames and between scripts that would otherwise
// be process-wide: its random numbers, its engine, its data folder, its settings store, and whatever
// state the layers above keep for the run (the mode, the day, the live game manager, the services'
// instances). Two runs in one process (two engines on two threads) therefore never see each other.
//
//   Run::current()   the run bound to this thread; the process's own run where none is
//   Run::Scope       binds a run to this thread for its lifetime (nested scopes restore the outer)
//   run.get<T>()     the run's T, made on first use (from any thread), destroyed with the run in
//                    the reverse order of making
//
// An engine binds a run of its own while it lives unless its owner (the app) hands it one. Threads
// a run starts for its own work (the video network's) bind that run too.
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/random.h"

namespace rf {

class Run {
  public:
    Run() = default;
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    /// The run bound to this thread, or the process's own run when none is.
    [[nodiscard]] static Run& current();
    /// The process's own run: what code that binds no run of its own (the tools, plain tests) uses,
    /// and where a run without a value of its own (a data folder) looks next.
    [[nodiscard]] static Run& process();

    class Scope {
      public:
        explicit Scope(Run& run);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        Run* previous_;
    };

    /// The run's random numbers; seeded by the app at start-up.
    [[nodiscard]] Random& random() { return random_; }

    /// The run's T (default-constructed on first use). Safe from any thread; T itself is not locked.
    template <class T>
    [[nodiscard]] T& get() {
        const std::size_t i = slotOf<T>();
        if (void* made = slots_[i].load(std::memory_order_acquire)) return *static_cast<T*>(made);
        return *static_cast<T*>(make(
            i, [] { return static_cast<void*>(new T()); }, [](void* p) { delete static_cast<T*>(p); }));
    }

  private:
    static constexpr std::size_t kSlots = 64;
    [[nodiscard]] static std::size_t newSlot();
    template <class T>
    [[nodiscard]] static std::size_t slotOf() {
        static const std::size_t slot = newSlot();
        return slot;
    }
    void* make(std::size_t slot, void* (*create)(), void (*destroy)(void*));

    Random random_;
    std::array<std::atomic<void*>, kSlots> slots_{};
    std::recursive_mutex making_;  // recursive: a T made on first use may use another slot
    std::vector<std::pair<void*, void (*)(void*)>> made_;
};

}  // namespace rf

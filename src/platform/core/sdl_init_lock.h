#pragma once
// SDL starts its subsystems through process-wide state (hints, the D-Bus connection, the clock)
// that two threads must not set up at once. The window starts video on the main thread while the
// sound device opens on a worker (audio.h), so both take this lock around SDL_Init,
// SDL_InitSubSystem and the hints they set; the slow part, opening the device, runs outside it.
#include <mutex>

namespace rf {

inline std::mutex& sdlInitLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace rf

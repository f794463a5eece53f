#include "platform/audio/alsa_errors.h"

#include "platform/log/log.h"

#if defined(__linux__)
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#endif

namespace rf {

#if defined(__linux__)
namespace {

// The handler's type as ALSA declares it (snd_lib_error_handler_t). The library is loaded by name,
// the same copy SDL loads, so no development headers are needed and a machine without ALSA is fine.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void alsaErrorToLog(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char message[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, sizeof message, fmt != nullptr ? fmt : "", args);
    va_end(args);
    log::info("[audio] ALSA {}:{} ({}) {}{}{}", file != nullptr ? file : "?", line,
              function != nullptr ? function : "?", message, err != 0 ? ": error " : "",
              err != 0 ? std::to_string(err) : std::string());
}

}  // namespace

void routeAlsaErrorsToLog() {
    static bool routed = false;
    if (routed) return;
    routed = true;
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) return;  // no ALSA: nothing will print
    // Kept loaded for the life of the process: the handler must outlive every ALSA call.
    auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (set != nullptr) set(&alsaErrorToLog);
}
#else
void routeAlsaErrorsToLog() {}
#endif

}  // namespace rf

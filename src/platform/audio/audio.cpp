#include "platform/audio/audio.h"

#include <cstdio>

#include "platform/audio/alsa_errors.h"
#include "platform/log/log.h"

namespace rf {

std::unique_ptr<AudioBackend> openAudio(bool wantSound) {
    if (!wantSound) return makeNullAudio();
    routeAlsaErrorsToLog();
    if (auto backend = openSdlMixerAudio()) return backend;
    // The one line a player sees about it; the details are in the log.
    std::fputs(kNoSoundDeviceLine, stderr);
    std::fputc('\n', stderr);
    // No usable sound card: the dummy driver still runs the mixer, so timing matches real playback.
    if (auto backend = openSdlMixerAudio("dummy")) return backend;
    log::warn("[audio] no sound device at all; the game runs silent");
    return makeNullAudio();
}

}  // namespace rf

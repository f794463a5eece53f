#include "platform/audio/audio.h"

#include "platform/log/log.h"

namespace rf {

std::unique_ptr<AudioBackend> openAudio(bool wantSound) {
    if (!wantSound) return makeNullAudio();
    if (auto backend = openSdlMixerAudio()) return backend;
    // No usable sound card: the dummy driver still runs the mixer, so timing matches real playback.
    if (auto backend = openSdlMixerAudio("dummy")) return backend;
    log::warn("[audio] no sound device at all; the game runs silent");
    return makeNullAudio();
}

}  // namespace rf

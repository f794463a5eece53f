#pragma once
// The Linux sound library (ALSA) prints its own errors to stderr, several lines of them when there
// is no sound card. These go into the game's log instead, so a player without a sound device sees
// one plain line from the game and not the library's internals.
namespace rf {

/// Hands ALSA's error messages to the log (information level). Call before the audio subsystem
/// starts; does nothing where ALSA is not there. Safe to call more than once.
void routeAlsaErrorsToLog();

}  // namespace rf

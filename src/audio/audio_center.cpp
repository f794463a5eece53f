/*
 * Plays sounds by way of three audio sources on a cloned template object. onCreate fills the
 * references; the static calls then fetch the instance and read those references anew each time,
 * returning quietly when one is empty. Effects share playEffect, which picks the clip through a
 * member pointer, while the tick and the music set up the clip, loop flag and volume of their own
 * source before playing it. report exposes the resulting state to the dump.
 */
#include "audio/audio_center.h"

#include <nlohmann/json.hpp>

#include "foundation/ag.h"
#include "platform/log/log.h"
#include "platform/resources/resources.h"
#include "platform/scene/engine.h"

namespace rowfall {

void AudioCenter::onCreate() {
    // Must come before the lookup below, which finds the template by its path. Further calls
    // change nothing.
    AudioClipsHolder::registerTemplate();
    rf::SceneObject* clipsTemplate = rf::resources::templateObject(AudioClipsHolder::kResourcePath);
    if (!clipsTemplate) {
        rf::log::error("AudioCenter: no template under '{}'; the game stays silent", AudioClipsHolder::kResourcePath);
        // The references stay empty after this return, and the play calls check for that.
        return;
    }
    rf::SceneObject& copy = engine().clone(*clipsTemplate, {});
    copy.setName("AudioClipsHolder");
    copy.keepAcrossScenes();
    audioGO = &copy;
    clips = copy.get<AudioClipsHolder>();
    // Taken before the two new sources are added, so this is the template's own.
    musicChannel = copy.get<rf::AudioSource>();
    // Neither of these two errors ends the setup. Without the holder, effects and tick stay
    // silent; without the template's source, only the music does.
    if (!clips) rf::log::error("AudioCenter: the clips template has no AudioClipsHolder");
    if (!musicChannel) rf::log::error("AudioCenter: the clips template has no audio source for the music");
    audioCenter = &copy.add<rf::AudioSource>();
    tickTockChannel = &copy.add<rf::AudioSource>();

    const bool musicOn = AG::Instance().pref.isMusicOn;
    rf::log::debug("AudioCenter created; music preference {}", musicOn);
    // Called directly on this object, as PlayGameMusic would ask for Instance() while the instance
    // is still being set up.
    if (musicOn) setMusic(true);
}

// `clip` names a field of the holder rather than a clip, so callers need no instance. It is
// applied only after the holder is known to exist.
void AudioCenter::playEffect(rf::AudioClip AudioClipsHolder::*clip, const char* event) {
    rf::log::debug("{}", event);  // the event happened, heard or not
    AudioCenter* center = Instance();
    if (!center || !center->SoundStatus) return;
    AudioClipsHolder* holder = center->clips.get();
    rf::AudioSource* channel = center->audioCenter.get();
    if (!holder || !channel) return;
    channel->playOneShot(holder->*clip, kEffectVolumeScale);
}

// Each wrapper here pairs a clip field with the name written to the log. A new effect also needs a
// row in AudioClipsHolder::kSlots, or buildTemplate leaves its clip unset.
void AudioCenter::PlayHitBrick() { playEffect(&AudioClipsHolder::HitBrick, "PlayHitBrick"); }
void AudioCenter::PlayKillBrick() { playEffect(&AudioClipsHolder::KillBrick, "PlayKillBrick"); }
void AudioCenter::PlayCollectGift() { playEffect(&AudioClipsHolder::CollectGift, "PlayCollectGift"); }
void AudioCenter::PlayNewCheckpoint() { playEffect(&AudioClipsHolder::NewCheckpoint, "PlayNewCheckpoint"); }
void AudioCenter::PlayChallengeSucceeded() {
    playEffect(&AudioClipsHolder::ChallengeSucceeded, "PlayChallengeSucceeded");
}
void AudioCenter::PlayChallengeFailed() { playEffect(&AudioClipsHolder::ChallengeFailed, "PlayChallengeFailed"); }
void AudioCenter::PlayHitLineFeatures() { playEffect(&AudioClipsHolder::HitLineFeatures, "PlayHitLineFeatures"); }
void AudioCenter::PlayHitNewBallFeature() { playEffect(&AudioClipsHolder::HitNewBallFeature, "PlayHitNewBallFeature"); }
void AudioCenter::PlayHitStarFeature() { playEffect(&AudioClipsHolder::HitStarFeature, "PlayHitStarFeature"); }
void AudioCenter::PlayHitMirrorFeature() { playEffect(&AudioClipsHolder::HitMirrorFeature, "PlayHitMirrorFeature"); }
void AudioCenter::PlayHitGuardFeature() { playEffect(&AudioClipsHolder::HitGuardFeature, "PlayHitGuardFeature"); }
void AudioCenter::PlayNewRowSpawn() { playEffect(&AudioClipsHolder::NewRowSpawn, "PlayNewRowSpawn"); }
void AudioCenter::PlayBallFire() { playEffect(&AudioClipsHolder::BallFire, "PlayBallFire"); }
void AudioCenter::PlayLastRowKillerOrThorUsed() {
    playEffect(&AudioClipsHolder::LastRowKillerOrThorUsed, "PlayLastRowKillerOrThorUsed");
}
void AudioCenter::PlayUIButtonClick() { playEffect(&AudioClipsHolder::UIButtonClick, "PlayUIButtonClick"); }
void AudioCenter::PlayGameOver() { playEffect(&AudioClipsHolder::GameOver, "PlayGameOver"); }
void AudioCenter::PlayNewBest() { playEffect(&AudioClipsHolder::NewBest, "PlayNewBest"); }

void AudioCenter::PlayTickTock() {
    AudioCenter* center = Instance();
    if (!center || !center->SoundStatus) return;
    rf::AudioSource* channel = center->tickTockChannel.get();
    AudioClipsHolder* holder = center->clips.get();
    if (!channel || !holder) return;
    // Logged after the checks, unlike in playEffect, so the line appears only when a tick really
    // starts.
    rf::log::debug("PlayTickTock");
    channel->clip = holder->TickTock;
    channel->loop = false;
    channel->setVolume(kTickTockVolume);
    // Played as the source's own clip and not as a one-shot, so that StopTickTock can stop it and
    // ticks do not overlap.
    channel->play();  // a tick still playing starts again from the beginning
}

void AudioCenter::StopTickTock() {
    AudioCenter* center = Instance();
    if (!center || !center->SoundStatus) return;
    rf::log::debug("StopTickTock");
    if (rf::AudioSource* channel = center->tickTockChannel.get()) channel->stop();
}

void AudioCenter::PlayGameMusic(bool status) {
    if (AudioCenter* center = Instance()) center->setMusic(status);
}

// Fetching the instance is the whole effect, since the first use creates it; the result is dropped
// on purpose.
void AudioCenter::Init() { (void)Instance(); }

void AudioCenter::setMusic(bool status) {
    rf::log::debug("PlayGameMusic: {}", status);
    rf::AudioSource* channel = musicChannel.get();
    if (!channel) return;
    if (status) {
        AudioClipsHolder* holder = clips.get();
        // Without a holder the source gets an empty clip, which also removes whatever clip it had
        // before.
        channel->clip = holder ? holder->GameMusic : rf::AudioClip{};
        channel->loop = true;
        channel->setVolume(kMusicVolume);
        channel->playOnActivation = true;
        channel->play();  // also when it was playing: the music starts over
    } else {
        // playOnActivation is not reset here, so a later activation of the object finds the source
        // with an empty clip.
        channel->clip = {};
        channel->loop = false;
        channel->stop();
    }
}

void AudioCenter::report(rf::StateReport& r) const {
    const rf::AudioSource* music = musicChannel.get();
    const rf::AudioSource* tick = tickTockChannel.get();
    const nlohmann::json state = {
        {"SoundStatus", SoundStatus},
        {"musicPlaying", music != nullptr && music->isPlaying()},
        {"tickTockPlaying", tick != nullptr && tick->isPlaying()},
    };
    // update() merges these keys into the entry; assigning would drop the name, position and other
    // fields that fillEntry has already put there.
    r.object.update(state);
    // dumpStateFor also relies on this copy: for a path starting with "audio" it keeps the root
    // entries and throws the objects' entries away.
    r.root["audio"] = state;  // also at the top, so a script can write "expect audio.musicPlaying == true"
}

}  // namespace rowfall

#pragma once
// AudioCenter: the one place that plays sound. Three channels on one object kept across scenes:
// effects (one-shots that overlap), music (a loop) and the continue countdown's tick-tock.
//
// Every operation is static and acts on AudioCenter::Instance(), created on first use, so game code
// just writes AudioCenter::PlayHitBrick(). While the app quits and the instance is gone, every
// operation does nothing.
//
// The switches: effects and the tick play only while SoundStatus is on (written by the launcher's
// sound update from the sound preference; off until then); the music follows PlayGameMusic, started
// at creation when the music preference is on, whatever SoundStatus says.
#include "audio/audio_clips_holder.h"
#include "foundation/singleton.h"
#include "platform/audio/audio_components.h"
#include "platform/scene/object.h"

namespace rowfall {

class AudioCenter : public Singleton<AudioCenter> {
  public:
    static constexpr float kEffectVolumeScale = 0.1f;
    static constexpr float kTickTockVolume = 0.2f;
    static constexpr float kMusicVolume = 0.1f;

    /// The copy of the clips template, kept across scenes; it carries the three channels.
    rf::Ref<rf::SceneObject> audioGO;
    rf::Ref<AudioClipsHolder> clips;
    /// Effects channel.
    rf::Ref<rf::AudioSource> audioCenter;
    /// Music channel: the audio source the template carries.
    rf::Ref<rf::AudioSource> musicChannel;
    /// Countdown channel.
    rf::Ref<rf::AudioSource> tickTockChannel;
    /// Whether effects (everything but the music) may play.
    bool SoundStatus = false;

    // One-shot effects at volume scale 0.1 on the effects channel, only while SoundStatus is on.
    static void PlayHitBrick();
    static void PlayKillBrick();
    static void PlayCollectGift();
    static void PlayNewCheckpoint();
    static void PlayChallengeSucceeded();
    static void PlayChallengeFailed();
    static void PlayHitLineFeatures();
    static void PlayHitNewBallFeature();
    static void PlayHitStarFeature();
    static void PlayHitMirrorFeature();
    static void PlayHitGuardFeature();
    static void PlayNewRowSpawn();
    static void PlayBallFire();
    static void PlayLastRowKillerOrThorUsed();
    static void PlayUIButtonClick();
    static void PlayGameOver();
    /// A game ended with a new best score: a moment of its own, instead of the game-over sound.
    static void PlayNewBest();

    /// While SoundStatus is on: the countdown channel plays TickTock once at volume 0.2, from the
    /// start even if it was already ticking.
    static void PlayTickTock();
    /// While SoundStatus is on: stops the countdown channel (with sound off a tick plays on).
    static void StopTickTock();
    /// true: the music channel loops GameMusic at volume 0.1 from the start (and again whenever its
    /// object is activated); false: no clip, no loop, stopped. SoundStatus plays no part.
    static void PlayGameMusic(bool status);
    /// Makes sure the instance exists; nothing else.
    static void Init();

    /** creation: copies the clips template (kept across scenes), takes its audio source as the music
        channel, adds the effects and countdown channels, and starts the music if the preference is on */
    void onCreate() override;
    void report(rf::StateReport& r) const override;

  private:
    static void playEffect(rf::AudioClip AudioClipsHolder::*clip, const char* event);
    void setMusic(bool status);
};

}  // namespace rowfall

#pragma once
// AudioClipsHolder: the eighteen clips of the game, held by one template object that the resources
// build under "Fabs/AudioClipsHolder". The template also carries the audio source that becomes the
// music channel. Our clips are synthesised (see platform/audio/synth.cpp); each field names its recipe.
#include <array>
#include <string_view>

#include "platform/audio/audio_components.h"
#include "platform/scene/object.h"

namespace rowfall {

class AudioClipsHolder : public rf::Script<AudioClipsHolder> {
  public:
    /// Where the resources keep the template.
    static constexpr std::string_view kResourcePath = "Fabs/AudioClipsHolder";

    rf::AudioClip HitBrick;
    rf::AudioClip KillBrick;
    rf::AudioClip CollectGift;
    rf::AudioClip NewCheckpoint;
    rf::AudioClip ChallengeSucceeded;
    rf::AudioClip ChallengeFailed;
    rf::AudioClip HitLineFeatures;
    rf::AudioClip HitNewBallFeature;
    rf::AudioClip HitStarFeature;
    rf::AudioClip HitMirrorFeature;
    rf::AudioClip HitGuardFeature;
    rf::AudioClip NewRowSpawn;
    rf::AudioClip BallFire;
    rf::AudioClip LastRowKillerOrThorUsed;
    rf::AudioClip UIButtonClick;
    rf::AudioClip TickTock;
    rf::AudioClip GameOver;
    rf::AudioClip NewBest;
    rf::AudioClip GameMusic;

    /// One clip field and the synthesiser recipe that fills it.
    struct Slot {
        rf::AudioClip AudioClipsHolder::*clip;
        std::string_view field;
        std::string_view recipe;
    };
    /// Every clip field, in the order above.
    static const std::array<Slot, 19> kSlots;

    /**
     * Registers buildTemplate with the resources under kResourcePath, once per process (later calls
     * do nothing, so a builder registered in its place stays).
     */
    static void registerTemplate();
    /// Builds the template on `root`: the holder with every clip made through the current engine's
    /// audio (rendered aside, and only if the backend makes sound), and the audio source that will
    /// be the music channel.
    static void buildTemplate(rf::SceneObject& root);

    void report(rf::StateReport& r) const override;
};

}  // namespace rowfall

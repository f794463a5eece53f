/*
 * Fills the clip fields of a template object from synthesiser recipes. One table, kSlots, ties
 * each field to its name and recipe; buildTemplate walks it to make the clips and report walks it
 * to list them. registerTemplate hands buildTemplate to the resources, so it has to run before
 * anyone asks for the template.
 */
#include "audio/audio_clips_holder.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/synth.h"
#include "platform/log/log.h"
#include "platform/resources/resources.h"

namespace rowfall {

// The size is fixed by hand: with a row too few, the last slot would hold a null member pointer,
// which both loops over the table would then use. The middle column is the key shown in the dump.
const std::array<AudioClipsHolder::Slot, 19> AudioClipsHolder::kSlots{{
    {&AudioClipsHolder::HitBrick, "HitBrick", "hit"},
    {&AudioClipsHolder::KillBrick, "KillBrick", "pop"},
    {&AudioClipsHolder::CollectGift, "CollectGift", "gift"},
    {&AudioClipsHolder::NewCheckpoint, "NewCheckpoint", "ding"},
    {&AudioClipsHolder::ChallengeSucceeded, "ChallengeSucceeded", "win"},
    {&AudioClipsHolder::ChallengeFailed, "ChallengeFailed", "fail"},
    {&AudioClipsHolder::HitLineFeatures, "HitLineFeatures", "zap"},
    {&AudioClipsHolder::HitNewBallFeature, "HitNewBallFeature", "bubble"},
    {&AudioClipsHolder::HitStarFeature, "HitStarFeature", "coin"},
    {&AudioClipsHolder::HitMirrorFeature, "HitMirrorFeature", "shimmer"},
    {&AudioClipsHolder::HitGuardFeature, "HitGuardFeature", "shield"},
    {&AudioClipsHolder::NewRowSpawn, "NewRowSpawn", "slide"},
    {&AudioClipsHolder::BallFire, "BallFire", "whoosh"},
    {&AudioClipsHolder::LastRowKillerOrThorUsed, "LastRowKillerOrThorUsed", "blast"},
    {&AudioClipsHolder::UIButtonClick, "UIButtonClick", "click"},
    {&AudioClipsHolder::TickTock, "TickTock", "ticktock"},
    {&AudioClipsHolder::GameOver, "GameOver", "gameover"},
    {&AudioClipsHolder::NewBest, "NewBest", "newbest"},
    {&AudioClipsHolder::GameMusic, "GameMusic", "music"},
}};

void AudioClipsHolder::buildTemplate(rf::SceneObject& root) {
    rf::AudioSystem& audio = rf::audio();
    root.addWith<AudioClipsHolder>([&audio](AudioClipsHolder& holder) {
        for (const AudioClipsHolder::Slot& slot : AudioClipsHolder::kSlots) {
            // No samples are made here: a silent backend needs none, the mixer renders them aside.
            const rf::AudioClip clip = audio.synthesized(std::string(slot.recipe));
            // A clip that could not be made is logged and stored all the same, so one bad recipe
            // does not keep the other fields from being filled.
            if (!clip.valid()) rf::log::error("AudioClipsHolder: no clip for {} ('{}')", slot.field, slot.recipe);
            holder.*slot.clip = clip;
        }
    });
    // The music channel; it stays silent until the audio centre gives it the music.
    root.add<rf::AudioSource>();
}

void AudioClipsHolder::registerTemplate() {
    static std::once_flag once;
    // If the registration throws, call_once does not count it as done, and the next call tries
    // again.
    std::call_once(once, [] { rf::resources::registerTemplate(std::string(kResourcePath), buildTemplate); });
}

void AudioClipsHolder::report(rf::StateReport& r) const {
    nlohmann::json clips = nlohmann::json::object();
    // Lists clip names, not samples, so a script can check which clip sits in which field.
    for (const Slot& slot : kSlots) clips[std::string(slot.field)] = (this->*slot.clip).name;
    r.object["clips"] = std::move(clips);
}

}  // namespace rowfall

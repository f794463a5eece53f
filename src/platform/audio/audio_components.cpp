/*
 * Connects scene objects to the sound backend. AudioSystem turns a path, recipe or sample buffer
 * into an AudioClip holding the backend's id and length, and an AudioSource hands that id back
 * when it plays. Sources look the backend up through audio() on each call and keep only the voice
 * of their main playback; one-shots are started and then left alone. frameTick() passes unscaled
 * frame time on, so voices age at the same pace whatever the game's time scale.
 */
#include "platform/audio/audio_components.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/audio/synth.h"
#include "platform/log/log.h"

namespace rf {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = makeNullAudio();
}

AudioClip AudioSystem::loadFile(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    AudioClip c{backend_->loadClip(path), path, 0.0f};
    c.length = backend_->clipLength(c.id);
    // A failed load is not cached, so the next call for the same path tries the file again.
    if (c.valid()) clips_[path] = c;
    return c;
}

AudioClip AudioSystem::synthesized(const std::string& recipe) {
    // The prefix keeps recipes apart from file paths in the shared map: recipe "hit" is stored
    // under "synth:hit".
    const std::string key = "synth:" + recipe;
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    const auto info = synth::clipInfo(recipe);
    if (!info) {
        log::warn("audio: no sound recipe named '{}'", recipe);
        return {};
    }
    // The lambda holds its own copy of the recipe, because a worker may call it after this
    // function has returned.
    ClipRender render{recipe, info->seconds, synth::kSampleRate, info->takes,
                      [recipe](int take) { return synth::makeClip(recipe, synth::kSampleRate, take); }};
    AudioClip c{backend_->loadClipRendered(std::move(render)), recipe, 0.0f};
    c.length = backend_->clipLength(c.id);
    if (c.valid()) clips_[key] = c;
    return c;
}

AudioClip AudioSystem::fromSamples(const std::string& name, std::vector<float> mono, int sampleRate) {
    AudioClip c{backend_->loadClipFromSamples(std::move(mono), sampleRate), name, 0.0f};
    c.length = backend_->clipLength(c.id);
    return c;
}

void AudioSystem::frameTick() { backend_->update(Engine::current().time().unscaledDelta()); }

void AudioSystem::silenceForChildProcess() {
    (void)backend_.release();  // closing it would wait for the parent's audio thread
    backend_ = makeNullAudio();
}

AudioSystem& audio() {
    Engine& engine = Engine::current();
    if (auto* s = engine.system<AudioSystem>()) return *s;
    return engine.addSystem<AudioSystem>(makeNullAudio());
}

// ---------------------------------------------------------------------------------------------
void AudioSource::play() {
    AudioBackend& b = audio().backend();
    // Ending the old voice first means a source never overlaps itself; only one-shots do.
    if (voice_.valid()) b.stop(voice_);
    voice_ = b.play(clip.id, std::clamp(volume, 0.0f, 1.0f), loop);
}

void AudioSource::stop() {
    if (voice_.valid()) audio().backend().stop(voice_);
    voice_ = {};
}

bool AudioSource::isPlaying() const { return voice_.valid() && audio().backend().isPlaying(voice_); }

// The product is clamped, so volume 0.5 with scale 3 plays at 1, not 1.5.
void AudioSource::playOneShot(const AudioClip& c, float volumeScale) {
    (void)audio().backend().play(c.id, std::clamp(volume * volumeScale, 0.0f, 1.0f), false);
}

void AudioSource::setVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    if (voice_.valid()) audio().backend().setVolume(voice_, volume);
}

void AudioSource::onEnabled() {
    if (playOnActivation) play();
}

// One-shots already started play on to their end, since their voices were not kept.
void AudioSource::onDisabled() { stop(); }

void AudioSource::report(StateReport& r) const {
    r.object["clip"] = clip.name;
    r.object["playing"] = isPlaying();
}

}  // namespace rf

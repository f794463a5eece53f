#pragma once
// Audio on scene objects: the AudioSystem owns the backend and the loaded clips; an AudioSource
// plays one clip (looping or not) and any number of overlapping one-shots.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/scene/engine.h"

namespace rf {

/// A loaded clip, by value: cheap to copy into scene settings.
struct AudioClip {
    ClipId id{};
    std::string name;
    float length = 0.0f;
    [[nodiscard]] bool valid() const { return id.valid(); }
};

class AudioSystem : public EngineSystem {
  public:
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }
    /// A sound file, loaded once per path.
    AudioClip loadFile(const std::string& path);
    /// One of the synthesiser's named sounds, made once per name. Rendered only if the backend
    /// plays sound, and then off the main thread (see ClipRender).
    AudioClip synthesized(const std::string& recipe);
    AudioClip fromSamples(const std::string& name, std::vector<float> mono, int sampleRate);
    void frameTick() override;
    /// Swaps in the silent backend and lets go of the old one without closing it. For a forked
    /// child process, which must not touch a sound device whose thread only the parent has.
    void silenceForChildProcess();

  private:
    std::unique_ptr<AudioBackend> backend_;
    std::map<std::string, AudioClip> clips_;
};

/// The current engine's audio (a silent one is added on first use when none was installed).
AudioSystem& audio();

class AudioSource : public Script<AudioSource> {
  public:
    AudioClip clip;
    bool loop = false;
    float volume = 1.0f;
    bool playOnActivation = false;

    void play();
    void stop();
    [[nodiscard]] bool isPlaying() const;
    /// Plays `c` once at volume × `volumeScale`, beside whatever else this source plays.
    void playOneShot(const AudioClip& c, float volumeScale = 1.0f);
    void setVolume(float v);

    void onEnabled() override;
    void onDisabled() override;
    void report(StateReport& r) const override;

  private:
    VoiceId voice_{};
};

}  // namespace rf

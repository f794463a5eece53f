// AudioCenter and AudioClipsHolder through the real frame loop on the silent backend, wrapped so the
// test sees every voice that was started: what plays on which switch, at which volume, for how long.
#include "audio/audio_center.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/audio_clips_holder.h"
#include "common/platform_test_support.h"
#include "foundation/ag.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_components.h"
#include "platform/audio/master_bus.h"
#include "platform/audio/synth.h"
#include "platform/resources/resources.h"
#include "platform/scene/engine.h"

using namespace rowfall;

namespace {

/// The silent backend, remembering every voice it was asked to start.
class VoiceLog final : public rf::AudioBackend {
  public:
    // One call to play() with its arguments and the voice id it got back, which later lets the log
    // ask whether that voice still sounds.
    struct Start {
        rf::ClipId clip;
        float volume;
        bool loop;
        rf::VoiceId voice;
    };

    rf::ClipId loadClip(const std::string& path) override { return inner_->loadClip(path); }
    rf::ClipId loadClipFromSamples(std::vector<float> mono, int rate) override {
        return inner_->loadClipFromSamples(std::move(mono), rate);
    }
    rf::ClipId loadClipRendered(rf::ClipRender clip) override { return inner_->loadClipRendered(std::move(clip)); }
    float clipLength(rf::ClipId clip) const override { return inner_->clipLength(clip); }
    rf::VoiceId play(rf::ClipId clip, float volume, bool loop) override {
        // The call goes to the inner backend first, because the entry needs the voice id that
        // comes back. Entries are not removed when a voice ends, so the log is a history and not a
        // list of live voices.
        const rf::VoiceId voice = inner_->play(clip, volume, loop);
        starts.push_back({clip, volume, loop, voice});
        return voice;
    }
    void stop(rf::VoiceId voice) override { inner_->stop(voice); }
    void stopAll() override { inner_->stopAll(); }
    bool isPlaying(rf::VoiceId voice) const override { return inner_->isPlaying(voice); }
    void setVolume(rf::VoiceId voice, float volume) override { inner_->setVolume(voice, volume); }
    void update(float dt) override { inner_->update(dt); }
    std::string_view name() const override { return "voice log"; }

    /// Voices of this clip that are sounding now.
    [[nodiscard]] int sounding(const rf::AudioClip& clip) const {
        return static_cast<int>(std::count_if(starts.begin(), starts.end(), [&](const Start& s) {
            return s.clip == clip.id && inner_->isPlaying(s.voice);
        }));
    }
    // Counts every start of the clip, ended voices too, so a stop followed by a new start shows
    // here even where sounding() gives the same number.
    [[nodiscard]] int startsOf(const rf::AudioClip& clip) const {
        return static_cast<int>(
            std::count_if(starts.begin(), starts.end(), [&](const Start& s) { return s.clip == clip.id; }));
    }
    // The newest start of the clip, or null if there was none. The pointer leads into the vector,
    // and the next play() can move its storage, so copy what is needed before starting another
    // sound.
    [[nodiscard]] const Start* lastOf(const rf::AudioClip& clip) const {
        for (auto it = starts.rbegin(); it != starts.rend(); ++it)
            if (it->clip == clip.id) return &*it;
        return nullptr;
    }

    std::vector<Start> starts;

  private:
    std::unique_ptr<rf::AudioBackend> inner_ = rf::makeNullAudio();
};

// 1/64 s (0.015625) is a power of two and exact in binary floating point, so adding up frames does
// not gather rounding error.
constexpr float kExactFrame = 1.0f / 64.0f;

// Gives each test its own engine with a logging backend. center() brings up the audio centre, the
// static AudioCenter calls make sound, and frames() or play() move time on so that voices can end.
class AudioCenterTest : public ::testing::Test {
  protected:
    AudioCenterTest() {
        auto backend = std::make_unique<VoiceLog>();
        // The raw pointer is taken before the move, since `backend` is empty afterwards. The
        // object itself stays where it is, so `voices` holds for as long as the audio system keeps
        // the backend.
        voices = backend.get();
        engine.addSystem<rf::AudioSystem>(std::move(backend));
        engine.registerScene("Other", [](rf::Engine&) {});
    }

    /// The audio centre, created with the music preference as given.
    AudioCenter& center(bool musicOn = true) {
        // Creation reads this preference to decide whether music starts, so it must be written
        // before the first Instance() call.
        AG::Instance().pref.isMusicOn = musicOn;
        AudioCenter* c = AudioCenter::Instance();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    const AudioClipsHolder& clips(AudioCenter& c) { return *c.clips; }
    // Advances the loop by whole frames of fixed length. play() builds on it, cutting the quotient
    // down and adding one frame: 0.1 s is 6.4 frames, so 7 are run, about 0.109 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kExactFrame);
    }
    /// Frames that cover `seconds` of sound.
    void play(float seconds) { frames(static_cast<int>(seconds / kExactFrame) + 1); }

    // Declared before the engine, so it exists first and is destroyed after it.
    rf::test::TempDataFolder data;
    rf::Engine engine;
    VoiceLog* voices = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Creation and the clips

TEST_F(AudioCenterTest, CreationCopiesTheClipsTemplateAndStartsTheMusicOnlyWhenThePreferenceIsOn) {
    for (const bool musicOn : {true, false}) {
        SCOPED_TRACE(musicOn ? "music on" : "music off");
        rf::Engine fresh;  // a new process, as far as the instance is concerned
        auto backend = std::make_unique<VoiceLog>();
        VoiceLog& log = *backend;
        fresh.addSystem<rf::AudioSystem>(std::move(backend));
        fresh.registerScene("Other", [](rf::Engine&) {});
        AG::Instance().pref.isMusicOn = musicOn;

        AudioCenter::Init();
        AudioCenter* c = AudioCenter::Instance();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->object().name(), "AudioCenter (Singleton)");
        EXPECT_FALSE(c->SoundStatus) << "effects are silent until the first sound update";

        ASSERT_TRUE(c->audioGO);
        EXPECT_TRUE(c->audioGO->keptAcrossScenes());
        EXPECT_TRUE(c->audioGO->activeInHierarchy());
        // The order of the sources is part of the check: index 0 is music, 1 the one-shot effects,
        // 2 the tick.
        const auto sources = c->audioGO->getAll<rf::AudioSource>();
        ASSERT_EQ(sources.size(), 3u);
        EXPECT_EQ(c->musicChannel.get(), sources[0]) << "the template's own source carries the music";
        EXPECT_EQ(c->audioCenter.get(), sources[1]);
        EXPECT_EQ(c->tickTockChannel.get(), sources[2]);
        ASSERT_TRUE(c->clips);
        EXPECT_EQ(c->clips->object().name(), c->audioGO->name());

        const AudioClipsHolder& holder = *c->clips;
        EXPECT_EQ(log.sounding(holder.GameMusic), musicOn ? 1 : 0);
        if (musicOn) {
            const VoiceLog::Start* music = log.lastOf(holder.GameMusic);
            ASSERT_NE(music, nullptr);
            EXPECT_TRUE(music->loop);
            EXPECT_FLOAT_EQ(music->volume, AudioCenter::kMusicVolume);
        }

        // It outlives scene loads, channels and all, and stays the one instance.
        fresh.loadSceneNow("Other");
        fresh.runFrame(kExactFrame);
        EXPECT_EQ(AudioCenter::Instance(), c);
        ASSERT_TRUE(c->musicChannel);
        EXPECT_EQ(c->musicChannel->isPlaying(), musicOn);
        const auto holders = fresh.findAll<AudioClipsHolder>();
        EXPECT_EQ(holders.size(), 1u) << "one live copy of the template";
    }
}

TEST_F(AudioCenterTest, TheEighteenClipsAreDistinctShortSoundsAndTheMusicIsALongLoop) {
    const AudioClipsHolder& holder = clips(center());
    const auto recipes = rf::synth::clipNames();
    std::set<std::string> names;
    for (const AudioClipsHolder::Slot& slot : AudioClipsHolder::kSlots) {
        SCOPED_TRACE(std::string(slot.field));
        const rf::AudioClip& clip = holder.*slot.clip;
        ASSERT_TRUE(clip.valid());
        EXPECT_EQ(clip.name, slot.recipe);
        EXPECT_NE(std::find(recipes.begin(), recipes.end(), slot.recipe), recipes.end());
        // The set drops repeats, so two slots sharing a recipe would leave it smaller than kSlots
        // and fail the last check.
        names.insert(clip.name);
        if (slot.clip == &AudioClipsHolder::GameMusic) {
            EXPECT_GE(clip.length, 8.0f);
        } else if (slot.clip == &AudioClipsHolder::TickTock) {
            // It covers the continue countdown: 1.33 s of game time at a quarter speed.
            EXPECT_NEAR(clip.length, 100.0f / 75.0f / 0.25f, 0.1f);
        } else {
            EXPECT_GT(clip.length, 0.01f);
            EXPECT_LE(clip.length, 2.5f) << "an effect is short";
        }
    }
    EXPECT_EQ(names.size(), AudioClipsHolder::kSlots.size()) << "every event sounds different";
}

TEST_F(AudioCenterTest, AMissingTemplateLeavesASilentCentreThatTakesEveryCall) {
    AudioClipsHolder::registerTemplate();  // so the centre's own registration cannot undo ours
    // From here on the path yields an object with neither clips nor sources, which is what the
    // centre finds when it copies the template.
    rf::resources::registerTemplate(std::string(AudioClipsHolder::kResourcePath), [](rf::SceneObject&) {});
    // The registration outlasts this test, so a destructor puts the real builder back however the
    // test ends; later tests in the process need it.
    struct Restore {
        ~Restore() {
            rf::resources::registerTemplate(std::string(AudioClipsHolder::kResourcePath),
                                            AudioClipsHolder::buildTemplate);
        }
    } restore;
    // Must be in place before center(), as the error checked at the end may be logged during
    // creation.
    rf::test::LogCapture log;
    AudioCenter& c = center();
    // With sound off the effect calls would stop at the switch, and the missing clips would not be
    // put to the test.
    c.SoundStatus = true;
    EXPECT_FALSE(c.clips);
    EXPECT_FALSE(c.musicChannel);
    AudioCenter::PlayHitBrick();
    AudioCenter::PlayTickTock();
    AudioCenter::StopTickTock();
    AudioCenter::PlayGameMusic(true);
    AudioCenter::PlayGameMusic(false);
    frames(2);
    EXPECT_TRUE(voices->starts.empty());
    EXPECT_TRUE(log.any(rf::log::Level::Error));
}

// ---------------------------------------------------------------------------------------------
// Effects

TEST_F(AudioCenterTest, EachEffectPlaysItsOwnClipOnceAtATenthAndOnlyWhileSoundIsOn) {
    // Pairs a static call with a pointer to the clip member it must start. A member pointer needs
    // no holder, so the table can stand before the centre exists.
    struct Case {
        const char* name;
        void (*play)();
        rf::AudioClip AudioClipsHolder::*clip;
    };
    // TickTock and GameMusic are left out because they play on channels of their own and have
    // their own tests. A new effect needs a row here.
    const Case cases[] = {
        {"PlayHitBrick", AudioCenter::PlayHitBrick, &AudioClipsHolder::HitBrick},
        {"PlayKillBrick", AudioCenter::PlayKillBrick, &AudioClipsHolder::KillBrick},
        {"PlayCollectGift", AudioCenter::PlayCollectGift, &AudioClipsHolder::CollectGift},
        {"PlayNewCheckpoint", AudioCenter::PlayNewCheckpoint, &AudioClipsHolder::NewCheckpoint},
        {"PlayChallengeSucceeded", AudioCenter::PlayChallengeSucceeded, &AudioClipsHolder::ChallengeSucceeded},
        {"PlayChallengeFailed", AudioCenter::PlayChallengeFailed, &AudioClipsHolder::ChallengeFailed},
        {"PlayHitLineFeatures", AudioCenter::PlayHitLineFeatures, &AudioClipsHolder::HitLineFeatures},
        {"PlayHitNewBallFeature", AudioCenter::PlayHitNewBallFeature, &AudioClipsHolder::HitNewBallFeature},
        {"PlayHitStarFeature", AudioCenter::PlayHitStarFeature, &AudioClipsHolder::HitStarFeature},
        {"PlayHitMirrorFeature", AudioCenter::PlayHitMirrorFeature, &AudioClipsHolder::HitMirrorFeature},
        {"PlayHitGuardFeature", AudioCenter::PlayHitGuardFeature, &AudioClipsHolder::HitGuardFeature},
        {"PlayNewRowSpawn", AudioCenter::PlayNewRowSpawn, &AudioClipsHolder::NewRowSpawn},
        {"PlayBallFire", AudioCenter::PlayBallFire, &AudioClipsHolder::BallFire},
        {"PlayLastRowKillerOrThorUsed", AudioCenter::PlayLastRowKillerOrThorUsed,
         &AudioClipsHolder::LastRowKillerOrThorUsed},
        {"PlayUIButtonClick", AudioCenter::PlayUIButtonClick, &AudioClipsHolder::UIButtonClick},
        {"PlayGameOver", AudioCenter::PlayGameOver, &AudioClipsHolder::GameOver},
    };
    AudioCenter& c = center(true);
    const AudioClipsHolder& holder = clips(c);
    ASSERT_EQ(voices->sounding(holder.GameMusic), 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const rf::AudioClip& clip = holder.*k.clip;

        // Sound off: nothing is heard, and the music plays on.
        c.SoundStatus = false;
        const std::size_t before = voices->starts.size();
        k.play();
        frames(1);
        EXPECT_EQ(voices->starts.size(), before);
        EXPECT_EQ(voices->sounding(holder.GameMusic), 1);

        // Sound on: exactly its clip, once, at a tenth, not looping, for the clip's length.
        c.SoundStatus = true;
        k.play();
        // Checked before any frame runs, so the voice must start within the call itself. It has to
        // be an ASSERT, as the next line reads the last entry.
        ASSERT_EQ(voices->starts.size(), before + 1);
        const VoiceLog::Start& start = voices->starts.back();
        EXPECT_EQ(start.clip, clip.id);
        EXPECT_FLOAT_EQ(start.volume, AudioCenter::kEffectVolumeScale);
        EXPECT_FALSE(start.loop);
        frames(1);
        EXPECT_EQ(voices->sounding(clip), 1);
        // Runs at least the clip's full length on top of the frame above, so a voice that does not
        // loop must have ended.
        play(clip.length);
        EXPECT_EQ(voices->sounding(clip), 0) << "a one-shot ends by itself";
        EXPECT_EQ(voices->sounding(holder.GameMusic), 1);
    }
    // The effects never touched the other two channels.
    EXPECT_FALSE(c.tickTockChannel->isPlaying());
    // One start in the whole history, the one at creation. Counting live voices alone would miss a
    // stop and restart.
    EXPECT_EQ(voices->startsOf(holder.GameMusic), 1);
}

TEST_F(AudioCenterTest, OneShotsOverlapInsteadOfCuttingEachOtherOff) {
    AudioCenter& c = center(false);
    c.SoundStatus = true;
    const AudioClipsHolder& holder = clips(c);

    // Two bricks breaking in the same frame are both heard, to the end.
    AudioCenter::PlayKillBrick();
    AudioCenter::PlayKillBrick();
    frames(1);
    EXPECT_EQ(voices->sounding(holder.KillBrick), 2);
    // A different effect on top does not cut them either.
    AudioCenter::PlayHitBrick();
    frames(1);
    EXPECT_EQ(voices->sounding(holder.KillBrick), 2);
    EXPECT_EQ(voices->sounding(holder.HitBrick), 1);
    // The wait must also outlast the HitBrick voice started above, because the count below expects
    // only the new copies to be sounding.
    play(holder.KillBrick.length);
    EXPECT_EQ(voices->sounding(holder.KillBrick), 0);

    // A ball clearing a whole row in one frame: the first copies are heard, the rest dropped, and
    // once the moment has passed the clip plays again.
    for (int i = 0; i < 10; ++i) AudioCenter::PlayHitBrick();
    EXPECT_EQ(voices->sounding(holder.HitBrick), rf::kMaxCopiesAtOnce);
    frames(static_cast<int>(rf::kCopyWindowSeconds / kExactFrame) + 1);
    ASSERT_GT(holder.HitBrick.length, 3 * kExactFrame) << "the first copies must still sound for this check";
    AudioCenter::PlayHitBrick();
    // The early copies are still sounding, so the new one comes on top: the limit holds within the
    // window and not for the total.
    EXPECT_EQ(voices->sounding(holder.HitBrick), rf::kMaxCopiesAtOnce + 1);
}

// ---------------------------------------------------------------------------------------------
// The countdown tick

TEST_F(AudioCenterTest, TheTickPlaysOnceAtAFifthAndStartsOverWhenAskedAgain) {
    AudioCenter& c = center(false);
    const AudioClipsHolder& holder = clips(c);
    // About 5.33 s, which the clip table test requires to within 0.1 s. The waits below are
    // fractions of it, so they follow the clip if its length changes.
    const float length = holder.TickTock.length;

    AudioCenter::PlayTickTock();
    EXPECT_EQ(voices->startsOf(holder.TickTock), 0) << "silent while sound is off";

    c.SoundStatus = true;
    AudioCenter::PlayTickTock();
    const VoiceLog::Start* first = voices->lastOf(holder.TickTock);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->volume, AudioCenter::kTickTockVolume);
    EXPECT_FALSE(first->loop);
    EXPECT_FALSE(c.tickTockChannel->loop);
    EXPECT_EQ(c.tickTockChannel->clip.id, holder.TickTock.id);
    // Copied out now, because the PlayTickTock() below adds to the log and may leave `first`
    // dangling.
    const rf::VoiceId firstVoice = first->voice;

    // Halfway through, a second call starts it from the beginning: one tick, lasting a full length.
    play(length * 0.5f);
    ASSERT_TRUE(c.tickTockChannel->isPlaying());
    AudioCenter::PlayTickTock();
    EXPECT_FALSE(voices->isPlaying(firstVoice));
    EXPECT_EQ(voices->sounding(holder.TickTock), 1);
    // In clip lengths, the first tick would now be at 1.25 and the second is at 0.75. For 5.33 s
    // that is about 6.67 s and 4 s, so only the second can still sound.
    play(length * 0.75f);
    EXPECT_TRUE(c.tickTockChannel->isPlaying()) << "past the first tick's end, the second still plays";
    // Takes the second tick to 1.05 lengths, just past its end, so a looping channel would still
    // be playing.
    play(length * 0.3f);
    EXPECT_FALSE(c.tickTockChannel->isPlaying()) << "it plays once, it does not loop";
}

TEST_F(AudioCenterTest, StopTickTockStopsTheTickOnlyWhileSoundIsOn) {
    AudioCenter& c = center(false);
    c.SoundStatus = true;
    AudioCenter::PlayTickTock();
    frames(2);

    // Turning the switch off does not stop the tick by itself, and StopTickTock() reads the switch
    // too, so the call below is ignored.
    c.SoundStatus = false;
    AudioCenter::StopTickTock();
    frames(1);
    EXPECT_TRUE(c.tickTockChannel->isPlaying()) << "with sound off the tick runs on";

    c.SoundStatus = true;
    AudioCenter::StopTickTock();
    EXPECT_FALSE(c.tickTockChannel->isPlaying());
    AudioCenter::StopTickTock();  // stopping a stopped channel is harmless
    EXPECT_FALSE(c.tickTockChannel->isPlaying());
}

// ---------------------------------------------------------------------------------------------
// Music

TEST_F(AudioCenterTest, MusicRestartsWhenStartedAgainStopsCleanlyAndIgnoresTheSoundSwitch) {
    AudioCenter& c = center(false);
    const AudioClipsHolder& holder = clips(c);
    rf::AudioSource& music = *c.musicChannel;
    EXPECT_FALSE(music.isPlaying());

    AudioCenter::PlayGameMusic(false);  // while stopped: harmless
    EXPECT_FALSE(music.isPlaying());
    EXPECT_TRUE(voices->starts.empty());

    c.SoundStatus = false;
    AudioCenter::PlayGameMusic(true);
    EXPECT_TRUE(music.isPlaying()) << "music does not depend on the sound switch";
    EXPECT_EQ(music.clip.id, holder.GameMusic.id);
    EXPECT_TRUE(music.loop);
    EXPECT_TRUE(music.playOnActivation);
    EXPECT_FLOAT_EQ(music.volume, AudioCenter::kMusicVolume);
    const rf::VoiceId firstVoice = voices->lastOf(holder.GameMusic)->voice;

    // It loops past its own length.
    play(holder.GameMusic.length * 1.2f);
    // The same voice at 1.2 lengths shows that the loop is one continuous voice and not a chain of
    // new starts.
    EXPECT_TRUE(voices->isPlaying(firstVoice));

    // Started again: from the beginning, on a new voice, never two at once.
    AudioCenter::PlayGameMusic(true);
    EXPECT_FALSE(voices->isPlaying(firstVoice));
    EXPECT_EQ(voices->sounding(holder.GameMusic), 1);
    EXPECT_EQ(voices->startsOf(holder.GameMusic), 2);

    AudioCenter::PlayGameMusic(false);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_FALSE(music.clip.valid());
    EXPECT_FALSE(music.loop);
    EXPECT_EQ(voices->sounding(holder.GameMusic), 0);
}

TEST_F(AudioCenterTest, MusicComesBackWhenItsObjectIsActivatedAgain) {
    AudioCenter& c = center(true);
    const AudioClipsHolder& holder = clips(c);
    c.audioGO->setActive(false);
    // Checked without running a frame, so deactivation must silence the voice, and activation must
    // start one, within setActive() itself.
    EXPECT_EQ(voices->sounding(holder.GameMusic), 0);
    c.audioGO->setActive(true);
    EXPECT_EQ(voices->sounding(holder.GameMusic), 1);
}

// ---------------------------------------------------------------------------------------------
// The switches as the menu buttons drive them: the button flips the preference, the launcher's
// update copies it into the centre, and only then does the button click.

TEST_F(AudioCenterTest, TheSoundButtonClicksWhenTurnedOnAndTheMusicButtonOnlyWhileSoundIsOn) {
    AudioCenter& c = center(true);
    const AudioClipsHolder& holder = clips(c);
    Preferences& pref = AG::Instance().pref;
    auto soundUpdate = [&] { c.SoundStatus = pref.isSoundOn; };
    auto musicUpdate = [&] { AudioCenter::PlayGameMusic(pref.isMusicOn); };
    auto soundButton = [&] {
        pref.isSoundOn = !pref.isSoundOn;
        soundUpdate();
        // The click comes after the update and so obeys the new setting: switching off goes
        // unheard, switching on is heard.
        AudioCenter::PlayUIButtonClick();
    };
    auto musicButton = [&] {
        pref.isMusicOn = !pref.isMusicOn;
        musicUpdate();
        // Gated by the sound switch alone; the music setting has no say in whether this click is
        // heard.
        AudioCenter::PlayUIButtonClick();
    };

    struct Step {
        const char* what;
        std::function<void()> press;
        bool clicks;
        bool soundAfter;
        bool musicAfter;
    };
    pref.isSoundOn = true;
    pref.isMusicOn = true;
    soundUpdate();  // the menu controller's start
    musicUpdate();
    // Each step starts from the state the one before left, so the order matters. Sound and music
    // go from on/on to off/on, off/off, off/on, on/on, on/off and back to on/on.
    const Step steps[] = {
        {"sound off", soundButton, false, false, true},
        {"music off with sound off", musicButton, false, false, false},
        {"music on with sound off", musicButton, false, false, true},
        {"sound on", soundButton, true, true, true},
        {"music off with sound on", musicButton, true, true, false},
        {"music on with sound on", musicButton, true, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Starts are counted instead of live voices, since a click from an earlier step could
        // still be sounding after one frame.
        const int clicksBefore = voices->startsOf(holder.UIButtonClick);
        s.press();
        frames(1);
        EXPECT_EQ(voices->startsOf(holder.UIButtonClick) - clicksBefore, s.clicks ? 1 : 0);
        EXPECT_EQ(c.SoundStatus, s.soundAfter);
        EXPECT_EQ(voices->sounding(holder.GameMusic), s.musicAfter ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------

TEST_F(AudioCenterTest, WithTheInstanceGoneWhileQuittingEveryCallDoesNothing) {
    AudioCenter& c = center(true);
    c.SoundStatus = true;
    // The instance has to go before quit(): this test is about calls that arrive when there is
    // nothing left to play them.
    c.object().destroy();
    frames(1);
    // Instance() otherwise makes a centre on first use, as center() relies on. Once the engine is
    // quitting it must give null instead, so late calls do not bring the centre back.
    engine.quit();
    // Taken after quit(), so the music started at creation is already counted and only the calls
    // below can change it.
    const std::size_t before = voices->starts.size();
    AudioCenter::PlayHitBrick();
    AudioCenter::PlayTickTock();
    AudioCenter::StopTickTock();
    AudioCenter::PlayGameMusic(true);
    AudioCenter::Init();
    EXPECT_EQ(AudioCenter::Instance(), nullptr);
    EXPECT_EQ(voices->starts.size(), before);
}

}  // namespace

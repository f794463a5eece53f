// Sections: helpers | factory | both backends | silent backend | synthesiser
#include "platform/audio/audio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/sound_recipes.h"
#include "platform/audio/master_bus.h"
#include "platform/audio/synth.h"
#include "platform/log/log.h"

namespace fs = std::filesystem;

namespace {

// ---- helpers

// CI machines have no sound card; SDL's dummy driver runs the whole mixer without one.
void useDummyDriver() { SDL_setenv("SDL_AUDIODRIVER", "dummy", 1); }

// A folder of its own for each object, deleted with its contents when the object goes. Copying is
// disabled because two owners would delete the same folder.
class TempDir {
  public:
    TempDir() {
        static int counter = 0;
        // The clock value separates runs, and the counter separates objects created within the
        // same clock tick.
        path_ = fs::temp_directory_path() /
                ("rowfall_audio_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                 "_" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload with an error code is used because an exception leaving a destructor would
        // end the whole test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Only builds the path and creates nothing. An empty name gives the folder itself, which the
    // directory case and the search for leftover files rely on.
    [[nodiscard]] fs::path file(const std::string& name) const { return path_ / name; }

    // Replaces a file of the same name. The stream is closed on return, so the caller can load the
    // path at once; binary mode keeps newline bytes from being translated.
    fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const fs::path p = file(name);
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

  private:
    fs::path path_;
};

/// Collects log lines for the life of the object.
class LogCapture {
  public:
    // Turns logging on so that lines arrive even in a run that has it off, and remembers the
    // earlier setting for the destructor. The callback holds this object's address, which is why
    // the class cannot be copied.
    LogCapture() : wasEnabled_(rf::log::enabled()) {
        rf::log::setEnabled(true);
        rf::log::setCapture([this](rf::log::Level, std::string_view text) { lines_.emplace_back(text); });
    }
    ~LogCapture() {
        // Removes the callback before lines_ is destroyed. It installs an empty capture and does
        // not bring back an earlier one, so two captures must not overlap.
        rf::log::setCapture({});
        rf::log::setEnabled(wasEnabled_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] bool mentions(std::string_view needle) const {
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.find(needle) != std::string::npos; });
    }

  private:
    bool wasEnabled_;
    std::vector<std::string> lines_;
};

// Low byte first, as WAV and Ogg store their numbers, whatever the byte order of the machine. Bits
// above the sixteenth are dropped: 0x1234 becomes 34 12.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
// Low half first, so 22050, which is 0x5622, becomes 22 56 00 00.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void put64(std::vector<std::uint8_t>& b, std::uint64_t v) {
    put32(b, static_cast<std::uint32_t>(v));
    put32(b, static_cast<std::uint32_t>(v >> 32));
}
void putText(std::vector<std::uint8_t>& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// The defaults describe one second of 16-bit mono PCM. Tests override single fields with
// designated initialisers, which must follow the declaration order, so moving a field breaks them.
struct WavShape {
    std::uint16_t encoding = 1;  // 1 PCM, 3 float, 6 A-law, 7 mu-law
    std::uint16_t channels = 1;
    std::uint16_t bits = 16;
    std::uint32_t rate = 8000;
    std::uint32_t frames = 8000;
    bool extensible = false;
    bool withData = true;
};

/// A WAV file written field by field, independent of the encoder under test. Silent samples.
std::vector<std::uint8_t> wavFile(const WavShape& w) {
    // Bytes in one frame, which holds a sample for each channel: 24-bit stereo gives 2 * 24 / 8 =
    // 6, so 24000 frames take 144000 bytes.
    const std::uint32_t blockAlign = w.channels * w.bits / 8u;
    const std::uint32_t dataBytes = w.frames * blockAlign;
    std::vector<std::uint8_t> fmt;
    // The extensible form puts a marker here and moves the real encoding into the sub-format
    // further down.
    put16(fmt, w.extensible ? 0xFFFE : w.encoding);
    put16(fmt, w.channels);
    put32(fmt, w.rate);
    put32(fmt, w.rate * blockAlign);
    put16(fmt, blockAlign);
    put16(fmt, w.bits);
    if (w.extensible) {
        // Size of the extension that follows: 2 bytes of valid bits, 4 of channel mask and 16 of
        // sub-format GUID.
        put16(fmt, 22);
        put16(fmt, w.bits);
        put32(fmt, w.channels == 1 ? 0x4 : 0x3);
        put16(fmt, w.encoding);  // sub-format GUID: encoding, then the fixed tail
        const std::uint8_t tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                     0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), std::begin(tail), std::end(tail));
    }
    std::vector<std::uint8_t> b;
    putText(b, "RIFF");
    // Counts all that follows this field: the WAVE tag, the fmt chunk with its 8-byte header and,
    // if present, the data chunk with its own. The default shape gives 4 + 8 + 16 + 8 + 16000 =
    // 16036.
    put32(b, static_cast<std::uint32_t>(4 + 8 + fmt.size() + (w.withData ? 8 + dataBytes : 0)));
    putText(b, "WAVE");
    putText(b, "fmt ");
    put32(b, static_cast<std::uint32_t>(fmt.size()));
    b.insert(b.end(), fmt.begin(), fmt.end());
    if (w.withData) {
        putText(b, "data");
        put32(b, dataBytes);
        // A-law and mu-law silence is not zero, but the length is all that matters here.
        b.resize(b.size() + dataBytes, 0);
    }
    return b;
}

/// An Ogg page carrying one packet (crc left zero: only the page layout is read without decoding).
void oggPage(std::vector<std::uint8_t>& b, std::uint64_t granule, std::uint32_t sequence,
             const std::vector<std::uint8_t>& packet) {
    putText(b, "OggS");
    b.push_back(0);                      // version
    b.push_back(sequence == 0 ? 2 : 0);  // beginning of stream
    put64(b, granule);
    // The stream serial number, equal on every page so that they all belong to one stream.
    put32(b, 0x1234);
    put32(b, sequence);
    put32(b, 0);
    b.push_back(1);
    // The page has a single length entry, so a packet must stay below 255 bytes: 255 itself would
    // mean that the packet continues, and larger sizes would be cut by the cast. The longest
    // packet used here has 40.
    b.push_back(static_cast<std::uint8_t>(packet.size()));
    b.insert(b.end(), packet.begin(), packet.end());
}

// The 30-byte identification header that opens a Vorbis stream. Its rate is what turns page
// positions into seconds; the bitrates and block sizes only have to look plausible.
std::vector<std::uint8_t> vorbisIdPacket(std::uint8_t channels, std::uint32_t rate) {
    std::vector<std::uint8_t> p{0x01};
    putText(p, "vorbis");
    put32(p, 0);
    p.push_back(channels);
    put32(p, rate);
    put32(p, 0);
    put32(p, 128000);
    put32(p, 0);
    p.push_back(0xB8);
    p.push_back(1);
    return p;
}

// Opus page positions count samples at 48 kHz and include the pre-skip, so a reader has to
// subtract preSkip from the last position to get the length.
std::vector<std::uint8_t> opusHeadPacket(std::uint16_t preSkip) {
    std::vector<std::uint8_t> p;
    putText(p, "OpusHead");
    p.push_back(1);
    p.push_back(2);
    put16(p, preSkip);
    put32(p, 48000);
    put16(p, 0);
    p.push_back(0);
    return p;
}

std::vector<float> sineSamples(float hz, float seconds, int rate, float amplitude = 0.5f) {
    // Rounds instead of truncating, so a product that lands just below a whole number in float
    // does not lose a sample.
    std::vector<float> s(static_cast<std::size_t>(std::lround(seconds * static_cast<float>(rate))));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / static_cast<float>(rate));
    return s;
}

// Counts the steps from below zero to zero or above. A plain wave makes one in each cycle, so the
// count over one second is its pitch in Hz.
int risingZeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    // Starts at 1 at the earliest because each step looks at the sample before it. A wave that
    // begins at zero therefore does not have its first rise counted.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < s.size(); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++n;
    return n;
}

// The end is clamped to the vector, and an empty range gives 0.
float maxAbs(const std::vector<float>& s, std::size_t from, std::size_t to) {
    float m = 0.0f;
    for (std::size_t i = from; i < to && i < s.size(); ++i) m = std::max(m, std::fabs(s[i]));
    return m;
}

// ---- factory

TEST(AudioFactory, HeadlessRunsGetTheSilentBackend) {
    auto audio = rf::openAudio(false);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->name(), "null");
}

TEST(AudioFactory, OpensTheMixerOnTheDummyDriver) {
    useDummyDriver();
    auto audio = rf::openAudio(true);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->name(), "sdl_mixer");
    const rf::ClipId clip = audio->loadClipFromSamples(sineSamples(440.0f, 0.5f, 44100), 44100);
    ASSERT_TRUE(clip.valid());
    // Asked right after the start, so the half-second clip cannot have run out yet.
    EXPECT_TRUE(audio->isPlaying(audio->play(clip, 1.0f, false)));
}

TEST(AudioFactory, ABrokenDriverIsRetriedOnTheDummyDriver) {
    // No driver has this name, so opening the default one must fail; the last argument overwrites
    // what an earlier test set.
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        LogCapture log;
        // Opening the mixer directly reports the failure as null. The second attempt on the dummy
        // driver is made by openAudio, as the next block shows.
        EXPECT_EQ(rf::openSdlMixerAudio(), nullptr);
        EXPECT_TRUE(log.mentions("default driver failed"));
    }
    {
        LogCapture log;
        auto audio = rf::openAudio(true);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->name(), "sdl_mixer");
        EXPECT_TRUE(log.mentions("dummy"));
    }
    // The variable belongs to the whole process, so the broken name must not stay behind for later
    // tests.
    useDummyDriver();
}

TEST(AudioFactory, ASecondDeviceFallsBackToSilenceAndTheFirstReleasesItsDevice) {
    useDummyDriver();
    auto first = rf::openAudio(true);
    ASSERT_EQ(first->name(), "sdl_mixer");
    auto second = rf::openAudio(true);
    ASSERT_NE(second, nullptr);
    // While the first backend holds the device, the caller still gets a usable object, the silent
    // one, and not null.
    EXPECT_EQ(second->name(), "null");
    first.reset();
    auto third = rf::openAudio(true);
    EXPECT_EQ(third->name(), "sdl_mixer");
}

// ---- both backends

enum class Backend { Silent, Mixer };

// Each test here runs once for each backend, which holds the silent one to the same behaviour as
// the mixer. Tests ask GetParam where the mixer needs real time to pass, since its voices advance
// on the device and not only through update.
class AudioBackendTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        // Set before the backend is opened, because SDL picks its driver when audio starts.
        useDummyDriver();
        audio_ = GetParam() == Backend::Silent ? rf::makeNullAudio() : rf::openSdlMixerAudio("dummy");
        ASSERT_NE(audio_, nullptr);
    }

    rf::ClipId toneClip(float seconds, int rate = 44100) {
        const rf::ClipId clip = audio_->loadClipFromSamples(sineSamples(330.0f, seconds, rate), rate);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(clip.valid());
        return clip;
    }

    /// Lengths after resampling to the device rate may differ by a frame or two.
    static constexpr float kLengthTolerance = 0.002f;

    std::unique_ptr<rf::AudioBackend> audio_;
    TempDir dir_;
};

TEST_P(AudioBackendTest, OneShotsOfTheSameClipOverlap) {
    const rf::ClipId clip = toneClip(2.0f);
    const rf::VoiceId a = audio_->play(clip, 1.0f, false);
    const rf::VoiceId b = audio_->play(clip, 0.5f, false);
    ASSERT_TRUE(a.valid());
    ASSERT_TRUE(b.valid());
    EXPECT_NE(a.channel, b.channel);
    EXPECT_TRUE(audio_->isPlaying(a));
    EXPECT_TRUE(audio_->isPlaying(b));
    audio_->stop(a);
    EXPECT_FALSE(audio_->isPlaying(a));
    EXPECT_TRUE(audio_->isPlaying(b)) << "stopping one voice must leave the other sounding";
}

TEST_P(AudioBackendTest, ALoopOutlivesItsClipUntilStopped) {
    const rf::ClipId clip = toneClip(0.05f);
    const rf::VoiceId loop = audio_->play(clip, 1.0f, true);
    // Run well past the clip's end: frames for the silent backend, wall time for the device thread.
    for (int frame = 0; frame < 12; ++frame) {
        // Twelve frames advance the silent backend by 0.2 s, and twelve sleeps give the device at
        // least 180 ms. Both are more than three times the 0.05 s clip.
        audio_->update(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    EXPECT_TRUE(audio_->isPlaying(loop));
    audio_->stop(loop);
    EXPECT_FALSE(audio_->isPlaying(loop));
}

TEST_P(AudioBackendTest, AStaleVoiceIdNeverTouchesTheVoiceThatTookItsChannel) {
    const rf::ClipId clip = toneClip(2.0f);
    const rf::VoiceId old = audio_->play(clip, 1.0f, false);
    audio_->stop(old);
    // The device fades a stopped voice out before its channel is free again.
    if (GetParam() == Backend::Mixer) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const rf::VoiceId fresh = audio_->play(clip, 1.0f, false);
    // The rest of the test means something only if both voices share a channel; then the serial
    // alone tells them apart.
    ASSERT_EQ(fresh.channel, old.channel) << "the freed channel is reused first";
    audio_->stop(old);
    audio_->setVolume(old, 0.0f);
    EXPECT_FALSE(audio_->isPlaying(old));
    EXPECT_TRUE(audio_->isPlaying(fresh));
}

TEST_P(AudioBackendTest, InvalidIdsAreNoOps) {
    const rf::ClipId real = toneClip(1.0f);
    // A loop that must still be sounding at the end, which proves that none of the bad ids below
    // reached a real voice.
    const rf::VoiceId playing = audio_->play(real, 1.0f, true);
    // An unset id, the index after the only loaded clip, and a negative index.
    for (const rf::ClipId bad : {rf::ClipId{}, rf::ClipId{real.index + 1}, rf::ClipId{-7}}) {
        const rf::VoiceId v = audio_->play(bad, 1.0f, false);
        EXPECT_FALSE(v.valid());
        EXPECT_FALSE(audio_->isPlaying(v));
        EXPECT_EQ(audio_->clipLength(bad), 0.0f);
    }
    // An unset id, the right channel with a serial it does not have, and a channel far out of
    // range with a real serial.
    for (const rf::VoiceId bad :
         {rf::VoiceId{}, rf::VoiceId{playing.channel, playing.serial + 1}, rf::VoiceId{9999, playing.serial}}) {
        audio_->stop(bad);
        audio_->setVolume(bad, 0.3f);
        EXPECT_FALSE(audio_->isPlaying(bad));
    }
    EXPECT_TRUE(audio_->isPlaying(playing));
}

TEST_P(AudioBackendTest, BrokenFilesGiveAnInvalidClipAndALogLine) {
    std::vector<std::uint8_t> truncatedRiff{'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'W', 'A'};
    std::vector<std::uint8_t> garbage(4096);
    // The bytes are computed from the index, so the content is the same in every run and a failure
    // can be repeated.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const fs::path oversized = dir_.file("huge.wav");
    {
        std::ofstream(oversized, std::ios::binary) << "RIFF";
        // One byte over the limit, so the file is refused for its size. Extending it fills the
        // rest with zeros.
        fs::resize_file(oversized, rf::kAudioMaxFileBytes + 1);  // sparse: costs no disk
    }
    const std::map<std::string, fs::path> cases{
        {"missing", dir_.file("nope.wav")},
        {"directory", dir_.file("")},
        {"oversized", oversized},
        {"empty", dir_.write("empty.wav", {})},
        {"text", dir_.write("text.ogg", {'h', 'e', 'l', 'l', 'o', '\n'})},
        {"garbage", dir_.write("garbage.wav", garbage)},
        {"fake ogg", dir_.write("fake.ogg", {'O', 'g', 'g', 'S', 0, 2, 'j', 'u', 'n', 'k'})},
        {"truncated header", dir_.write("trunc.wav", truncatedRiff)},
        {"no data chunk", dir_.write("nodata.wav", wavFile({.withData = false}))},
        {"zero channels", dir_.write("zero.wav", wavFile({.channels = 0}))},
        {"unknown encoding", dir_.write("mp3inwav.wav", wavFile({.encoding = 0x55}))},
        {"no samples", dir_.write("nosamples.wav", wavFile({.frames = 0}))},
    };
    for (const auto& [what, path] : cases) {
        // A capture for each file, so a message about an earlier one cannot satisfy the check.
        LogCapture log;
        const rf::ClipId clip = audio_->loadClip(path.string());
        EXPECT_FALSE(clip.valid()) << what;
        EXPECT_TRUE(log.mentions(path.string())) << what << ": the log line names the file";
        EXPECT_FALSE(audio_->play(clip, 1.0f, false).valid()) << what;
    }
}

TEST_P(AudioBackendTest, WavFilesReportTheirLength) {
    struct Case {
        const char* what;
        WavShape shape;
    };
    // Frames count moments in time, not single samples, so channels do not lengthen a clip: 12000
    // stereo frames at 8000 Hz last 1.5 s.
    const Case cases[] = {
        {"16-bit mono", {.bits = 16, .rate = 22050, .frames = 11025}},
        {"8-bit stereo", {.channels = 2, .bits = 8, .rate = 8000, .frames = 12000}},
        {"24-bit stereo", {.channels = 2, .bits = 24, .rate = 48000, .frames = 24000}},
        {"32-bit float", {.encoding = 3, .bits = 32, .rate = 44100, .frames = 44100}},
        {"mu-law", {.encoding = 7, .bits = 8, .rate = 8000, .frames = 4000}},
        {"extensible 16-bit stereo", {.channels = 2, .bits = 16, .rate = 32000, .frames = 64000, .extensible = true}},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file. Neighbouring cases differ in length, so a clip
        // remembered by its path would be noticed.
        const fs::path p = dir_.write("shape.wav", wavFile(c.shape));
        const rf::ClipId clip = audio_->loadClip(p.string());
        ASSERT_TRUE(clip.valid()) << c.what;
        EXPECT_NEAR(audio_->clipLength(clip), static_cast<float>(c.shape.frames) / static_cast<float>(c.shape.rate),
                    kLengthTolerance)
            << c.what;
    }
}

TEST_P(AudioBackendTest, WrittenWavLoadsBackWithItsLength) {
    struct Case {
        int rate;
        float seconds;
    };
    for (const Case c : {Case{22050, 0.25f}, Case{44100, 1.0f}, Case{48000, 0.6f}, Case{11025, 2.0f}}) {
        const std::vector<float> samples = sineSamples(523.0f, c.seconds, c.rate);
        const fs::path p = dir_.file("written_" + std::to_string(c.rate) + ".wav");
        // Here the project's own encoder writes the file, so writer and loader are tested against
        // each other; wavFile above covers the loader independently.
        ASSERT_TRUE(rf::synth::writeWav(p, samples, c.rate));
        const rf::ClipId clip = audio_->loadClip(p.string());
        ASSERT_TRUE(clip.valid()) << c.rate;
        EXPECT_NEAR(audio_->clipLength(clip), c.seconds, kLengthTolerance) << c.rate;
    }
}

TEST_P(AudioBackendTest, ClipsFromSamplesKeepTheirLengthAndRefuseNonsense) {
    for (const std::string_view name : rf::synth::clipNames()) {
        std::vector<float> samples = rf::synth::makeClip(name);
        // Must be worked out before the samples are moved into the backend, since the vector's
        // size cannot be relied on afterwards.
        const float expected = static_cast<float>(samples.size()) / rf::synth::kSampleRate;
        const rf::ClipId clip = audio_->loadClipFromSamples(std::move(samples), rf::synth::kSampleRate);
        ASSERT_TRUE(clip.valid()) << name;
        EXPECT_NEAR(audio_->clipLength(clip), expected, kLengthTolerance) << name;
    }
    // Capturing starts only now, so the message checked below comes from the four refused calls:
    // no samples, a zero rate, a negative rate and an absurdly high one.
    LogCapture log;
    EXPECT_FALSE(audio_->loadClipFromSamples({}, 44100).valid());
    EXPECT_FALSE(audio_->loadClipFromSamples({0.1f, 0.2f}, 0).valid());
    EXPECT_FALSE(audio_->loadClipFromSamples({0.1f, 0.2f}, -44100).valid());
    EXPECT_FALSE(audio_->loadClipFromSamples({0.1f, 0.2f}, 100'000'000).valid());
    EXPECT_TRUE(log.mentions("refusing"));
}

TEST_P(AudioBackendTest, BusyChannelsGrowThenTheOldestOneShotIsCutButNeverALoop) {
    const rf::ClipId clip = toneClip(10.0f);
    const rf::VoiceId loop = audio_->play(clip, 0.1f, true);
    std::vector<rf::VoiceId> shots;
    const int extra = 40;
    // The loop holds one channel, so kAudioMaxChannels - 1 shots fill the rest and the 40 after
    // them each have to push out an older shot.
    for (int i = 0; i < rf::kAudioMaxChannels - 1 + extra; ++i) {
        shots.push_back(audio_->play(clip, 0.1f, false));
        // Only a few copies of one clip may start at once; time moves on between those groups.
        if (i % rf::kMaxCopiesAtOnce == rf::kMaxCopiesAtOnce - 1) audio_->update(rf::kCopyWindowSeconds);
    }
    const auto playing = std::count_if(shots.begin(), shots.end(), [&](rf::VoiceId v) { return audio_->isPlaying(v); });
    EXPECT_TRUE(audio_->isPlaying(loop));
    EXPECT_EQ(playing, rf::kAudioMaxChannels - 1);
    // Shots are cut in the order they started, so exactly the first 40 are gone.
    for (int i = 0; i < extra; ++i) EXPECT_FALSE(audio_->isPlaying(shots[static_cast<std::size_t>(i)])) << i;
    EXPECT_TRUE(audio_->isPlaying(shots.back()));

    // With every channel looping there is nothing to cut: the new voice is refused instead.
    audio_->stopAll();
    EXPECT_FALSE(audio_->isPlaying(loop));
    std::vector<rf::VoiceId> loops;
    // Loops are exempt from the limit on simultaneous copies, so all channels can be filled
    // without calling update in between.
    for (int i = 0; i < rf::kAudioMaxChannels; ++i) loops.push_back(audio_->play(clip, 0.1f, true));
    EXPECT_FALSE(audio_->play(clip, 1.0f, false).valid());
    EXPECT_TRUE(std::all_of(loops.begin(), loops.end(), [&](rf::VoiceId v) { return audio_->isPlaying(v); }));
}

TEST_P(AudioBackendTest, OnlyAFewCopiesOfOneClipStartTogetherAndLoopsAreNeverRefused) {
    const rf::ClipId hit = toneClip(1.0f);
    const rf::ClipId other = toneClip(1.0f);
    std::vector<rf::VoiceId> copies;
    // No update runs between these calls, so they all fall into one moment: the first
    // kMaxCopiesAtOnce start and the last four are refused.
    for (int i = 0; i < rf::kMaxCopiesAtOnce + 4; ++i) copies.push_back(audio_->play(hit, 0.1f, false));
    for (int i = 0; i < static_cast<int>(copies.size()); ++i)
        EXPECT_EQ(copies[static_cast<std::size_t>(i)].valid(), i < rf::kMaxCopiesAtOnce) << i;
    EXPECT_TRUE(audio_->play(other, 0.1f, false).valid()) << "another clip is not held back";
    EXPECT_TRUE(audio_->play(hit, 0.1f, true).valid()) << "a loop of the same clip is not a copy";

    // A stopped copy no longer counts, and once the moment has passed more copies start.
    audio_->stop(copies[0]);
    EXPECT_TRUE(audio_->play(hit, 0.1f, false).valid());
    // Stopping one copy made room for exactly one more, and the call above has taken it.
    EXPECT_FALSE(audio_->play(hit, 0.1f, false).valid());
    audio_->update(rf::kCopyWindowSeconds);
    EXPECT_TRUE(audio_->play(hit, 0.1f, false).valid());
    EXPECT_TRUE(audio_->isPlaying(copies[1])) << "the earlier copies play on";
}

TEST_P(AudioBackendTest, ARenderedClipKnowsItsLengthAtOnceAndPlaysOnlyWhereSoundIsMade) {
    // Atomic because the clip may be rendered on another thread, and shared so that the counter
    // lives as long as any copy of the callback.
    auto calls = std::make_shared<std::atomic<int>>(0);
    const auto render = [calls](int take) {
        calls->fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // slower than the call that plays it
        return sineSamples(take == 0 ? 440.0f : 550.0f, 0.1f, 22050);
    };
    // The length is declared along with the recipe, so clipLength can answer before a single
    // sample exists. The 2 is the number of takes, and render is called with the take's index.
    const rf::ClipId clip = audio_->loadClipRendered({"tone", 0.1, 22050, 2, render});
    ASSERT_TRUE(clip.valid());
    EXPECT_NEAR(audio_->clipLength(clip), 0.1f, kLengthTolerance);
    const rf::VoiceId first = audio_->play(clip, 0.5f, false);
    const rf::VoiceId second = audio_->play(clip, 0.5f, false);
    ASSERT_TRUE(first.valid());
    EXPECT_TRUE(audio_->isPlaying(first)) << "a voice waiting for its samples counts as playing";

    // Both voices play out and end, which they can only do once the clip was rendered and started.
    for (int frame = 0; frame < 300 && (audio_->isPlaying(first) || audio_->isPlaying(second)); ++frame) {
        audio_->update(1.0f / 60.0f);
        if (GetParam() == Backend::Mixer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(audio_->isPlaying(first));
    EXPECT_FALSE(audio_->isPlaying(second));
    // The mixer renders each of the two takes once, and playing the clip again does not render
    // them anew.
    EXPECT_EQ(calls->load(), GetParam() == Backend::Silent ? 0 : 2) << "the silent backend renders nothing";

    // Each call below spoils a single field: the takes, the length (zero, then far too long), the
    // rate and the callback.
    LogCapture log;
    EXPECT_FALSE(audio_->loadClipRendered({"no takes", 0.1, 22050, 0, render}).valid());
    EXPECT_FALSE(audio_->loadClipRendered({"no length", 0.0, 22050, 1, render}).valid());
    EXPECT_FALSE(audio_->loadClipRendered({"too long", 1e9, 22050, 1, render}).valid());
    EXPECT_FALSE(audio_->loadClipRendered({"bad rate", 0.1, 5, 1, render}).valid());
    EXPECT_FALSE(audio_->loadClipRendered({"no render", 0.1, 22050, 1, {}}).valid());
    EXPECT_TRUE(log.mentions("refusing"));
}

TEST_P(AudioBackendTest, AClipThatFailsToRenderPlaysNothingAndBreaksNothing) {
    const rf::ClipId broken =
        audio_->loadClipRendered({"empty", 0.2, 22050, 1, [](int) { return std::vector<float>{}; }});
    // Loading succeeds because the failure cannot be known until the callback has run.
    ASSERT_TRUE(broken.valid());
    const rf::ClipId fine = toneClip(0.5f);
    // Played as a loop, so the voice would wait for ever if the failed render did not end it.
    const rf::VoiceId waiting = audio_->play(broken, 1.0f, true);
    for (int frame = 0; frame < 50; ++frame) {
        audio_->update(1.0f / 60.0f);
        if (GetParam() == Backend::Mixer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The silent backend never calls the callback and so cannot learn that it fails; only the
    // mixer is held to these two checks.
    if (GetParam() == Backend::Mixer) {
        EXPECT_FALSE(audio_->isPlaying(waiting));
        EXPECT_FALSE(audio_->play(broken, 1.0f, false).valid());
    }
    EXPECT_TRUE(audio_->isPlaying(audio_->play(fine, 1.0f, false)));
}

// The name function makes results read Silent or Mixer where the default would be a bare index.
INSTANTIATE_TEST_SUITE_P(Backends, AudioBackendTest, ::testing::Values(Backend::Silent, Backend::Mixer),
                         [](const auto& info) { return info.param == Backend::Silent ? "Silent" : "Mixer"; });

// ---- silent backend

TEST(SilentAudio, AOneShotPlaysUntilUpdateHasAdvancedPastItsLength) {
    struct Case {
        float clipSeconds;
        float dt;
        int framesStillPlaying;  // after this many frames the voice is still playing; one more ends it
    };
    // With 0.5 s at 0.1 s a frame, four frames reach 0.4 s and the fifth ends the voice. The last
    // case has a frame longer than the clip, so the very first update ends it.
    for (const Case c : {Case{0.5f, 0.1f, 4}, Case{1.0f, 1.0f / 60.0f, 59}, Case{0.05f, 0.2f, 0}}) {
        auto audio = rf::makeNullAudio();
        const auto rate = 1000;
        const rf::ClipId clip = audio->loadClipFromSamples(
            std::vector<float>(static_cast<std::size_t>(std::lround(c.clipSeconds * rate)), 0.1f), rate);
        const rf::VoiceId v = audio->play(clip, 1.0f, false);
        for (int f = 0; f < c.framesStillPlaying; ++f) audio->update(c.dt);
        EXPECT_TRUE(audio->isPlaying(v)) << c.clipSeconds << " s at dt " << c.dt;
        audio->update(c.dt);
        EXPECT_FALSE(audio->isPlaying(v)) << c.clipSeconds << " s at dt " << c.dt;
    }
}

TEST(SilentAudio, ALoopSurvivesAnyNumberOfFramesAndNonsenseFrameTimesChangeNothing) {
    auto audio = rf::makeNullAudio();
    // 100 samples at 1000 Hz last 0.1 s, so the 1000 frames below, nearly 17 s, run far past the
    // end of the one-shot.
    const rf::ClipId clip = audio->loadClipFromSamples(std::vector<float>(100, 0.1f), 1000);
    const rf::VoiceId loop = audio->play(clip, 1.0f, true);
    const rf::VoiceId shot = audio->play(clip, 1.0f, false);
    // Had the infinite or a negative step been added to the voice's time, the one-shot would have
    // ended or run too long; it must still be playing afterwards.
    for (float bad : {-1.0f, NAN, INFINITY}) audio->update(bad);
    EXPECT_TRUE(audio->isPlaying(shot));
    for (int f = 0; f < 1000; ++f) audio->update(1.0f / 60.0f);
    EXPECT_TRUE(audio->isPlaying(loop));
    EXPECT_FALSE(audio->isPlaying(shot));
}

TEST(SilentAudio, OggLengthComesFromThePageHeaders) {
    TempDir dir;
    auto audio = rf::makeNullAudio();
    // Filler that is no real Vorbis or Opus data. This backend reads only the headers, so it is
    // never decoded.
    const std::vector<std::uint8_t> audioPacket(40, 0x55);

    std::vector<std::uint8_t> vorbis;
    oggPage(vorbis, 0, 0, vorbisIdPacket(1, 22050));
    oggPage(vorbis, 22050, 1, audioPacket);
    oggPage(vorbis, 55125, 2, audioPacket);
    oggPage(vorbis, UINT64_MAX, 3, audioPacket);  // a page on which no packet ends carries no position
    const rf::ClipId v = audio->loadClip(dir.write("a.ogg", vorbis).string());
    ASSERT_TRUE(v.valid());
    // The last page with a position counts: 55125 / 22050 = 2.5 s. Taking the all-ones value of
    // the final page as a position would give an absurd length.
    EXPECT_NEAR(audio->clipLength(v), 2.5f, 1e-4f);

    std::vector<std::uint8_t> opus;
    oggPage(opus, 0, 0, opusHeadPacket(312));
    oggPage(opus, 48000 + 312, 1, audioPacket);
    const rf::ClipId o = audio->loadClip(dir.write("b.opus", opus).string());
    ASSERT_TRUE(o.valid());
    EXPECT_NEAR(audio->clipLength(o), 1.0f, 1e-4f) << "the pre-skip is not part of the sound";

    std::vector<std::uint8_t> headerOnly;
    oggPage(headerOnly, 0, 0, vorbisIdPacket(2, 44100));
    // With only the header page the position stays at 0, so there is no sound to play and the file
    // is refused.
    EXPECT_FALSE(audio->loadClip(dir.write("c.ogg", headerOnly).string()).valid());

    std::vector<std::uint8_t> unknownCodec;
    oggPage(unknownCodec, 0, 0, std::vector<std::uint8_t>(30, 'x'));
    oggPage(unknownCodec, 1000, 1, audioPacket);
    // The pages are well formed, but the first packet names no known codec, so there is no rate to
    // turn the position into seconds.
    EXPECT_FALSE(audio->loadClip(dir.write("d.ogg", unknownCodec).string()).valid());
}

// ---- synthesiser

TEST(Synth, OscillatorsRunAtTheirPitch) {
    const int rate = 44100;
    // No attack, decay or release and full sustain, so the level stays at 1 and the peaks measured
    // below are those of the oscillator itself.
    const rf::synth::Envelope flat{0.0f, 0.0f, 1.0f, 0.0f};
    for (const rf::synth::Wave wave :
         {rf::synth::Wave::Sine, rf::synth::Wave::Triangle, rf::synth::Wave::Square, rf::synth::Wave::Saw}) {
        const auto s = rf::synth::render({.wave = wave, .startHz = 441.0f, .seconds = 1.0f, .envelope = flat}, rate);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(rate));
        // At 441 Hz a cycle is exactly 100 samples, so one second holds 441 rises. The tolerance
        // of one covers a rise lost at either end.
        EXPECT_NEAR(risingZeroCrossings(s, 0, s.size()), 441, 1) << static_cast<int>(wave);
        EXPECT_LE(rf::synth::peak(s), 1.0f);
        EXPECT_GT(rf::synth::peak(s), 0.95f);
    }
}

TEST(Synth, APitchSweepGlidesFromStartToEnd) {
    const int rate = 44100;
    const auto s = rf::synth::render(
        {.startHz = 200.0f, .endHz = 800.0f, .seconds = 1.0f, .envelope = {0.0f, 0.0f, 1.0f, 0.0f}}, rate);
    // The pitch grows fourfold over the second, in equal ratios, so a tenth of a second holds
    // about 21 cycles at the start and 75 at the end.
    const std::size_t tenth = rate / 10;
    // Exponential glide: about 214 Hz over the first tenth, about 747 Hz over the last.
    EXPECT_NEAR(risingZeroCrossings(s, 0, tenth), 21, 2);
    EXPECT_NEAR(risingZeroCrossings(s, s.size() - tenth, s.size()), 75, 2);
}

TEST(Synth, NoiseIsReproducibleFromItsSeedAndDiffersAcrossSeeds) {
    const rf::synth::Tone tone{.wave = rf::synth::Wave::Noise, .seconds = 0.1f, .envelope = {0.0f, 0.0f, 1.0f, 0.0f}};
    rf::synth::Tone other = tone;
    other.seed = 99;
    const auto a = rf::synth::render(tone);
    // Compared sample by sample without a tolerance: the same tone and seed must give identical
    // values.
    EXPECT_EQ(a, rf::synth::render(tone));
    EXPECT_NE(a, rf::synth::render(other));
    double mean = 0.0;
    for (float x : a) mean += x;
    EXPECT_NEAR(mean / static_cast<double>(a.size()), 0.0, 0.05);
    EXPECT_LE(rf::synth::peak(a), 1.0f);
}

TEST(Synth, EnvelopeFollowsItsStages) {
    const rf::synth::Envelope env{0.1f, 0.2f, 0.5f, 0.3f};
    struct Case {
        float t;
        float level;
    };
    // Attack is linear; decay and release fall on a quadratic curve.
    for (const Case c : {Case{-1.0f, 0.0f}, Case{0.0f, 0.0f}, Case{0.05f, 0.5f}, Case{0.1f, 1.0f}, Case{0.2f, 0.625f},
                         Case{0.3f, 0.5f}, Case{0.6f, 0.5f}, Case{0.7f, 0.5f}, Case{0.85f, 0.125f}, Case{1.0f, 0.0f},
                         Case{3.0f, 0.0f}}) {
        // At 0.2 s the decay is half done: 0.5 + 0.5 * 0.5² = 0.625. The release starts at 1.0 -
        // 0.3 = 0.7 s, so at 0.85 s it is half done too: 0.5 * 0.5² = 0.125.
        EXPECT_NEAR(rf::synth::envelopeLevel(env, c.t, 1.0f), c.level, 1e-4f) << "t=" << c.t;
    }
    // A note too short for its release keeps its attack and releases over what is left, to zero.
    for (const Case c : {Case{0.05f, 0.5f}, Case{0.1f, 1.0f}, Case{0.15f, 0.25f}, Case{0.1999f, 0.0f}}) {
        // In a note of 0.2 s the attack ends at 0.1 s and the release gets the remaining 0.1 s,
        // starting from full level. Halfway, at 0.15 s, that leaves 0.5² = 0.25.
        EXPECT_NEAR(rf::synth::envelopeLevel(env, c.t, 0.2f), c.level, 1e-3f) << "short note, t=" << c.t;
    }
    // Shorter than even its attack: rises over the first half, falls over the second.
    EXPECT_NEAR(rf::synth::envelopeLevel(env, 0.025f, 0.05f), 0.25f, 1e-3f);
    // The 0.1 s attack got only to a quarter by the middle of this 0.05 s note; just after the
    // turn the level must be falling, not already zero.
    EXPECT_GT(rf::synth::envelopeLevel(env, 0.03f, 0.05f), 0.0f);
}

TEST(Synth, LowPassKeepsLowsAndCutsHighs) {
    const int rate = 44100;
    auto low = sineSamples(100.0f, 0.5f, rate, 1.0f);
    auto high = sineSamples(8000.0f, 0.5f, rate, 1.0f);
    rf::synth::lowPass(low, 1000.0f, rate);
    rf::synth::lowPass(high, 1000.0f, rate);
    // Skips the first tenth of a second, while the filter is still settling from its start.
    const std::size_t settled = rate / 10;
    EXPECT_GT(maxAbs(low, settled, low.size()), 0.95f);
    EXPECT_LT(maxAbs(high, settled, high.size()), 0.2f);
}

TEST(Synth, BandLimitedSquareAndSawCarryNoDcAndLittleAboveTheBand) {
    const int rate = 44100;
    const rf::synth::Envelope flat{0.0f, 0.0f, 1.0f, 0.0f};
    // A naive square of a quarter duty sits at -0.5 on average; a high naive saw leaves big steps.
    for (const float duty : {0.25f, 0.5f}) {
        const auto s = rf::synth::render(
            {.wave = rf::synth::Wave::Square, .startHz = 1975.0f, .seconds = 0.5f, .envelope = flat, .duty = duty},
            rate);
        double mean = 0.0;
        for (float x : s) mean += x;
        EXPECT_NEAR(mean / static_cast<double>(s.size()), 0.0, 0.005) << "duty " << duty;
        EXPECT_LE(rf::synth::peak(s), 1.0f);
    }
    // Band-limited edges are spread over two samples: the largest step is well under the naive 2.0.
    const auto saw = rf::synth::render(
        {.wave = rf::synth::Wave::Saw, .startHz = 3000.0f + 0.37f, .seconds = 0.2f, .envelope = flat}, rate);
    // At about 14.7 samples a cycle the falls land at changing places between two samples, so the
    // largest step is taken over many positions of the edge.
    float step = 0.0f;
    for (std::size_t i = 1; i < saw.size(); ++i) step = std::max(step, std::fabs(saw[i] - saw[i - 1]));
    EXPECT_LT(step, 1.6f);
    EXPECT_GT(step, 0.2f) << "the saw still falls each cycle";
}

TEST(Synth, RecipesAreRepeatableAndUnknownNamesGiveNothing) {
    EXPECT_EQ(rf::synth::makeClip("pop"), rf::synth::makeClip("pop"));
    EXPECT_EQ(rf::synth::makeClip("whoosh"), rf::synth::makeClip("whoosh"));
    LogCapture log;
    EXPECT_TRUE(rf::synth::makeClip("no-such-sound").empty());
    EXPECT_TRUE(log.mentions("no-such-sound"));
    // A rate of zero gives an empty clip, even for a name that exists.
    EXPECT_TRUE(rf::synth::makeClip("pop", 0).empty());
}

/// Puts the game's own recipes back however the test ends.
struct GameRecipesAfterwards {
    // The recipe table is shared by the whole process, and other tests look up the game's sounds
    // in it. A destructor also runs when a failed assertion leaves the test early.
    ~GameRecipesAfterwards() { rowfall::registerSoundRecipes(); }
};

TEST(Synth, TheRegisteredRecipesAreTheOnesMadeAndListed) {
    const GameRecipesAfterwards restore;
    // The recipe declares 0.1 s, two takes and a peak of 0.5, but its tone lasts only 0.05 s, so
    // padding and normalising both leave a visible trace in the result.
    static constexpr std::array kTable{
        rf::synth::Recipe{{"beep", 0.1f, 2},
                          0.5f,
                          [](int rate, int take) {
                              return rf::synth::render(
                                  {rf::synth::Wave::Sine, take == 0 ? 440.0f : 880.0f, 0.0f, 0.05f, 1.0f, {}}, rate);
                          }},
    };
    rf::synth::registerRecipes(kTable);
    EXPECT_EQ(rf::synth::clipNames(), (std::vector<std::string_view>{"beep"}));
    EXPECT_TRUE(rf::synth::makeClip("pop").empty()) << "the earlier recipes are gone";
    const std::vector<float> low = rf::synth::makeClip("beep", 44100, 0);
    // The take's 0.05 s, padded to the recipe's length and normalised to its peak.
    ASSERT_EQ(low.size(), 4410u);
    EXPECT_NEAR(*std::max_element(low.begin(), low.end()), 0.5f, 1e-4f);
    // The last sample lies in the padding after the tone, so it is exactly zero.
    EXPECT_EQ(low.back(), 0.0f);
    EXPECT_NE(rf::synth::makeClip("beep", 44100, 1), low);
    EXPECT_EQ(rf::synth::makeClip("beep", 44100, 2), low) << "a take past the count is take 0";
}

TEST(Synth, WriteWavStoresClamped16BitMonoAtomically) {
    TempDir dir;
    const fs::path p = dir.file("out.wav");
    { std::ofstream(p) << "an older file that must be replaced"; }
    const std::vector<float> samples{0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -2.0f, NAN};
    ASSERT_TRUE(rf::synth::writeWav(p, samples, 22050));

    std::ifstream in(p, std::ios::binary);
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header and 2 bytes a sample: the eight samples give 60 bytes, and the RIFF size
    // field then holds 52.
    ASSERT_EQ(b.size(), 44u + 2u * samples.size());
    // Reads the bytes back by hand, low byte first, so the check depends neither on the writer nor
    // on the machine's byte order.
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); };
    auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | (u16(at + 2) << 16)); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), b.size() - 8);
    EXPECT_EQ(u16(20), 1u);      // PCM
    EXPECT_EQ(u16(22), 1u);      // mono
    EXPECT_EQ(u32(24), 22050u);  // rate
    EXPECT_EQ(u16(34), 16u);     // bits
    EXPECT_EQ(u32(40), 2u * samples.size());
    // Samples are clamped to -1..1 and scaled by 32767: 0.5 gives 16383.5, which rounds to 16384,
    // while 1.5 and -2.0 end at plus and minus 32767. NaN is stored as silence.
    const std::vector<std::int16_t> expected{0, 16384, -16384, 32767, -32767, 32767, -32767, 0};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(static_cast<std::int16_t>(u16(44 + 2 * i)), expected[i]) << "sample " << i;
    for (const auto& entry : fs::directory_iterator(dir.file("")))
        EXPECT_EQ(entry.path().filename(), "out.wav") << "no temporary file is left behind";

    LogCapture log;
    // A missing folder is reported as a failure.
    EXPECT_FALSE(rf::synth::writeWav(dir.file("no/such/folder/x.wav"), samples, 22050));
    EXPECT_FALSE(rf::synth::writeWav(dir.file("bad_rate.wav"), samples, 0));
    // The rate is refused without leaving even an empty file behind.
    EXPECT_FALSE(fs::exists(dir.file("bad_rate.wav")));
}

}  // namespace

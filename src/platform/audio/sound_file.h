#pragma once
// Internal to the audio layer: reading just enough of a WAV or Ogg file to know its length, and
// writing WAV bytes. The silent backend needs lengths without decoding; the synthesiser and the
// SDL backend need WAV bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rf::audio_detail {

struct SoundFileInfo {
    int sampleRate = 0;
    int channels = 0;
    std::uint64_t frames = 0;

    [[nodiscard]] double seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

/** length and format of WAV (PCM, float, A-law, mu-law) or Ogg (Vorbis, Opus) bytes; nullopt with a reason otherwise */
[[nodiscard]] std::optional<SoundFileInfo> probeSoundFile(std::span<const std::uint8_t> bytes, std::string& whyNot);

/** whole file, or nullopt with a reason when it is missing, not a regular file or larger than maxBytes */
[[nodiscard]] std::optional<std::vector<std::uint8_t>> readFileCapped(const std::filesystem::path& path,
                                                                      std::uintmax_t maxBytes, std::string& whyNot);

enum class WavEncoding { Pcm16, Float32 };

/** a complete mono WAV file; samples are clamped to [-1, 1] and non-finite ones become 0 */
[[nodiscard]] std::vector<std::uint8_t> encodeWav(std::span<const float> mono, int sampleRate, WavEncoding encoding);

/** the sample rates a clip may have; anything else is refused as broken input */
inline constexpr int kMinSampleRate = 1000;
inline constexpr int kMaxSampleRate = 384000;

}  // namespace rf::audio_detail

/*
 * Works out the rate, channel count and length of a WAV or Ogg clip from its headers alone, loads
 * whole files under a size limit, and builds mono WAV bytes in memory. The probes take bytes
 * already in memory, such as readFileCapped returns, and pick a parser by the leading tag. A
 * failing probe or read returns nullopt and puts the reason in whyNot, which stays untouched on
 * success. Nothing is shared between calls. All multi-byte fields are read and written byte by
 * byte in little-endian order, whatever the host uses.
 */
#include "platform/audio/sound_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace rf::audio_detail {
namespace {

// The le readers do no bounds check: the caller must already know that the two, four or eight
// bytes from at exist.
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    // Each byte is widened before its shift, since a top byte of 0x80 or more would otherwise
    // reach the sign bit of int. The bytes 44 AC 00 00 give 0xAC44, which is 44100.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint64_t le64(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint64_t>(le32(b, at)) | (static_cast<std::uint64_t>(le32(b, at + 4)) << 32);
}
bool tagAt(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
    const std::size_t n = std::strlen(tag);
    // The length test comes first, so a position too near the end is a plain mismatch and not a
    // read past the buffer.
    return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

constexpr std::uint16_t kWavPcm = 1, kWavFloat = 3, kWavAlaw = 6, kWavMulaw = 7, kWavExtensible = 0xFFFE;

// Walks the chunks in file order and returns at the data chunk, so the format chunk has to come
// before it. Chunks with other tags are stepped over by their size.
std::optional<SoundFileInfo> probeWav(std::span<const std::uint8_t> b, std::string& whyNot) {
    if (b.size() < 12 || !tagAt(b, 8, "WAVE")) {
        whyNot = "RIFF file is not WAVE";
        return std::nullopt;
    }
    bool haveFormat = false;
    std::uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0;
    // The first chunk follows the 12 bytes of RIFF, size and WAVE. With a 16-byte format chunk
    // there, its body starts at 20, the data chunk at 36 and the samples at 44.
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::uint32_t size = le32(b, at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = b.size() - body;
        if (tagAt(b, at, "fmt ")) {
            // Both the declared size and the bytes present must cover the fields, as either can be
            // the smaller one in a damaged file.
            if (size < 16 || available < 16) {
                whyNot = "WAV format chunk too short";
                return std::nullopt;
            }
            tag = le16(b, body);
            channels = le16(b, body + 2);
            rate = le32(b, body + 4);
            blockAlign = le16(b, body + 12);
            bits = le16(b, body + 14);
            if (tag == kWavExtensible) {
                // The real encoding is the first two bytes of the sub-format GUID.
                if (size < 40 || available < 40) {
                    whyNot = "WAV extensible format chunk too short";
                    return std::nullopt;
                }
                tag = le16(b, body + 24);
            }
            haveFormat = true;
        } else if (tagAt(b, at, "data")) {
            if (!haveFormat) {
                whyNot = "WAV data before its format chunk";
                return std::nullopt;
            }
            const bool known = (tag == kWavPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                               (tag == kWavFloat && (bits == 32 || bits == 64)) ||
                               ((tag == kWavAlaw || tag == kWavMulaw) && bits == 8);
            if (!known) {
                whyNot = "unsupported WAV encoding " + std::to_string(tag) + " with " + std::to_string(bits) + " bits";
                return std::nullopt;
            }
            if (channels == 0 || channels > 8) {
                whyNot = "WAV with " + std::to_string(channels) + " channels";
                return std::nullopt;
            }
            if (rate < static_cast<std::uint32_t>(kMinSampleRate) ||
                rate > static_cast<std::uint32_t>(kMaxSampleRate)) {
                whyNot = "WAV sample rate " + std::to_string(rate) + " out of range";
                return std::nullopt;
            }
            const std::uint32_t frameBytes = static_cast<std::uint32_t>(channels) * bits / 8u;
            // Padding within a block is accepted, a block too small for its samples is not. As
            // channels and bits are nonzero by now, this also keeps blockAlign from being zero in
            // the division below.
            if (blockAlign < frameBytes) {
                whyNot = "WAV block size smaller than one frame";
                return std::nullopt;
            }
            // A truncated file keeps the whole frames it has, as SDL's loader does by default.
            const std::size_t dataBytes = std::min<std::size_t>(size, available);
            SoundFileInfo info;
            info.sampleRate = static_cast<int>(rate);
            info.channels = channels;
            // Integer division drops a partial last frame: 10 bytes of 16-bit stereo, 4 bytes a
            // frame, count as 2 frames.
            info.frames = dataBytes / blockAlign;
            if (info.frames == 0) {
                whyNot = "WAV holds no samples";
                return std::nullopt;
            }
            return info;
        }
        // A chunk that claims more than is left hides where the next one starts, so the walk ends.
        // Only the data chunk may be cut short, and it has returned before this point.
        if (size > available) break;
        at = body + size + (size & 1u);  // chunks are padded to even sizes
    }
    whyNot = haveFormat ? "WAV has no data chunk" : "WAV has no format chunk";
    return std::nullopt;
}

// Ogg page: "OggS", version, flags, granule (8), serial (4), sequence (4), crc (4), segment count, segment table.
constexpr std::size_t kOggHeader = 27;

std::optional<SoundFileInfo> probeOgg(std::span<const std::uint8_t> b, std::string& whyNot) {
    if (b.size() < kOggHeader || b[4] != 0) {
        whyNot = "Ogg page header broken";
        return std::nullopt;
    }
    const std::size_t segments = b[26];
    // The first packet starts right after the segment table, which holds one byte per segment.
    const std::size_t packet = kOggHeader + segments;
    SoundFileInfo info;
    std::uint64_t preSkip = 0;
    if (packet + 16 <= b.size() && b[packet] == 0x01 && tagAt(b, packet + 1, "vorbis")) {
        info.channels = b[packet + 11];
        // A stored rate too big for int turns negative here and is then refused by the minimum
        // check.
        info.sampleRate = static_cast<int>(le32(b, packet + 12));
    } else if (packet + 19 <= b.size() && tagAt(b, packet, "OpusHead")) {
        info.channels = b[packet + 9];
        // Opus positions include samples that the decoder discards at the start, so these are
        // taken off the final position.
        preSkip = le16(b, packet + 10);
        info.sampleRate = 48000;  // Opus positions always count 48 kHz samples
    } else {
        whyNot = "Ogg stream is neither Vorbis nor Opus";
        return std::nullopt;
    }
    if (info.channels == 0 || info.sampleRate < kMinSampleRate || info.sampleRate > kMaxSampleRate) {
        whyNot = "Ogg stream with a broken header";
        return std::nullopt;
    }
    // The last page that ends a packet carries the total sample position.
    for (std::size_t at = b.size() - kOggHeader + 1; at-- > 0;) {
        // The backward scan starts 27 bytes before the end, so a full page header fits at each
        // position tried and the reads at offsets 4 and 6 stay in bounds.
        if (!tagAt(b, at, "OggS") || b[at + 4] != 0) continue;
        const std::uint64_t granule = le64(b, at + 6);
        if (granule == UINT64_MAX) continue;  // no packet finishes on this page
        // A position of 48312 with a pre-skip of 312 gives 48000 frames, one second. The
        // comparison stops the unsigned subtraction from wrapping, and the resulting 0 is refused
        // below.
        info.frames = granule > preSkip ? granule - preSkip : 0;
        break;
    }
    if (info.frames == 0) {
        whyNot = "Ogg stream holds no samples";
        return std::nullopt;
    }
    return info;
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// Copies exactly four characters, so shorter tags need their padding, as in "fmt ".
void putTag(std::vector<std::uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::optional<SoundFileInfo> probeSoundFile(std::span<const std::uint8_t> bytes, std::string& whyNot) {
    if (tagAt(bytes, 0, "RIFF")) return probeWav(bytes, whyNot);
    if (tagAt(bytes, 0, "OggS")) return probeOgg(bytes, whyNot);
    whyNot = bytes.empty() ? "empty file" : "neither WAV nor Ogg";
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> readFileCapped(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                        std::string& whyNot) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        whyNot = ec ? ec.message() : "not a regular file";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        whyNot = ec.message();
        return std::nullopt;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > maxBytes) {
        whyNot = "file of " + std::to_string(size) + " bytes is over the " + std::to_string(maxBytes) + " byte limit";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that shrank after its size was taken gives a short read, which fails here instead of
    // returning a zero-filled tail.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        whyNot = "read failed";
        return std::nullopt;
    }
    return bytes;
}

std::vector<std::uint8_t> encodeWav(std::span<const float> mono, int sampleRate, WavEncoding encoding) {
    const std::uint32_t bytesPerSample = encoding == WavEncoding::Pcm16 ? 2 : 4;
    // WAV sizes are 32-bit, so the caller must keep the data plus 36 bytes within that range;
    // writeWav checks the sample count before it calls.
    const auto dataBytes = static_cast<std::uint32_t>(mono.size() * bytesPerSample);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes. For 100 Pcm16
    // samples the data is 200 bytes, this field 236 and the file 244.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, encoding == WavEncoding::Pcm16 ? kWavPcm : kWavFloat);
    put16(out, 1);
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate) * bytesPerSample);
    put16(out, bytesPerSample);
    put16(out, bytesPerSample * 8);
    putTag(out, "data");
    put32(out, dataBytes);
    for (float s : mono) {
        // The finite test has to come first because clamp would let NaN through to lround.
        // Infinities become silence too, not full scale.
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        if (encoding == WavEncoding::Pcm16) {
            // Scaling by 32767 keeps both signs symmetric, so -32768 is never written. 0.5 becomes
            // 16383.5 and rounds away from zero to 16384.
            const auto v = static_cast<std::int16_t>(std::lround(c * 32767.0f));
            put16(out, static_cast<std::uint16_t>(v));
        } else {
            std::uint32_t bits = 0;
            // Copies the float's bit pattern, so put32 can write it in little-endian order.
            std::memcpy(&bits, &c, sizeof bits);
            put32(out, bits);
        }
    }
    return out;
}

}  // namespace rf::audio_detail

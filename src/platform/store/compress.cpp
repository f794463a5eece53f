#include "platform/store/compress.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

namespace rf::compress {

std::string deflate(std::string_view bytes) {
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) return {};
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = ::deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END ? out : std::string{};
}

namespace {

// Raw deflate blocks (negative window bits: the pieces' stream has one header of its own) with an
// 8 KiB window and a small hash: a growing piece is copied each time it is taken, and what a game's
// frames repeat lies close behind them (the same file size as the full window, measured).
constexpr int kRawWindowBits = -13;
constexpr int kMemoryLevel = 6;

z_stream rawDeflater() {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    return z;
}

/// Runs `z` over `bytes` with `flush`, appending all it writes to `out`.
void run(z_stream& z, std::string_view bytes, int flush, std::string& out) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    char chunk[16 * 1024];
    do {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        ::deflate(&z, flush);
        out.append(chunk, sizeof chunk - z.avail_out);
    } while (z.avail_out == 0 || z.avail_in > 0);
}

std::uint32_t adlerOf(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

}  // namespace

Piece packPiece(std::string_view bytes) {
    Piece p{{}, adlerOf(bytes), bytes.size()};
    z_stream z = rawDeflater();
    run(z, bytes, Z_SYNC_FLUSH, p.packed);  // a sync flush ends on a byte boundary, not with the last block
    deflateEnd(&z);
    return p;
}

Piece storedPiece(std::string_view bytes) {
    Piece p{{}, adlerOf(bytes), bytes.size()};
    constexpr std::size_t kMaxStored = 65535;
    for (std::size_t at = 0; at < bytes.size(); at += kMaxStored) {
        const auto n = static_cast<std::uint16_t>(std::min(kMaxStored, bytes.size() - at));
        const auto inverted = static_cast<std::uint16_t>(~n);
        // A stored block that is not the last: its three header bits, padded to the byte, then the
        // length and its complement, low byte first.
        p.packed += '\0';
        for (const std::uint16_t v : {n, inverted}) {
            p.packed += static_cast<char>(v & 0xff);
            p.packed += static_cast<char>(v >> 8);
        }
        p.packed.append(bytes.substr(at, n));
    }
    return p;
}

std::string joinPieces(std::span<const Piece* const> pieces) {
    std::string out = "\x78\xda";  // deflate with a 32 KiB window, best compression; a multiple of 31
    uLong adler = adler32(0L, Z_NULL, 0);
    for (const Piece* p : pieces) {
        out += p->packed;
        adler = adler32_combine(adler, p->adler, static_cast<z_off_t>(p->length));
    }
    out.append("\x01\x00\x00\xff\xff", 5);  // the last block: stored and empty
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xff);
    return out;
}

struct GrowingPiece::State {
    z_stream z = rawDeflater();
    std::string packed;
    uLong adler = adler32(0L, Z_NULL, 0);
    std::uint64_t length = 0;
    ~State() { deflateEnd(&z); }
};

GrowingPiece::GrowingPiece() : state_(std::make_unique<State>()) {}
GrowingPiece::~GrowingPiece() = default;
GrowingPiece::GrowingPiece(GrowingPiece&&) noexcept = default;
GrowingPiece& GrowingPiece::operator=(GrowingPiece&&) noexcept = default;

void GrowingPiece::add(std::string_view bytes) {
    if (bytes.empty()) return;
    run(state_->z, bytes, Z_NO_FLUSH, state_->packed);
    state_->adler =
        adler32(state_->adler, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    state_->length += bytes.size();
}

Piece GrowingPiece::piece() const {
    // The blocks still open are ended in a copy of the deflater, so the piece itself keeps them open
    // and the next add() goes on filling them.
    z_stream copy{};
    if (deflateCopy(&copy, &state_->z) != Z_OK) throw std::bad_alloc();
    Piece p{state_->packed, static_cast<std::uint32_t>(state_->adler), state_->length};
    run(copy, {}, Z_SYNC_FLUSH, p.packed);
    deflateEnd(&copy);
    return p;
}

std::uint64_t GrowingPiece::length() const { return state_->length; }

std::optional<std::string> inflate(std::string_view stream, std::size_t maxBytes, std::string& problem) {
    if (stream.size() > UINT_MAX) {
        problem = "the packed part is too big";
        return std::nullopt;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        problem = "cannot start unpacking";
        return std::nullopt;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = static_cast<uInt>(stream.size());
    std::string out;
    char chunk[64 * 1024];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = ::inflate(&z, Z_NO_FLUSH);
        const std::size_t got = sizeof chunk - z.avail_out;
        if (out.size() + got > maxBytes) {
            inflateEnd(&z);
            problem = "it unpacks to more than " + std::to_string(maxBytes) + " bytes";
            return std::nullopt;
        }
        out.append(chunk, got);
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // no more input: cut short
    }
    inflateEnd(&z);
    if (rc == Z_STREAM_END) return out;
    problem = rc == Z_DATA_ERROR || rc == Z_NEED_DICT ? "not a zlib stream" : "it ends early";
    return std::nullopt;
}

}  // namespace rf::compress

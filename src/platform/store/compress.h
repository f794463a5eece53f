#pragma once
// zlib streams (RFC 1950) for the game's own compact files. Inflating is for outside input: it
// stops at a set size, so a small hostile file cannot unpack into unbounded memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rf::compress {

/// `bytes` deflated at the best compression.
[[nodiscard]] std::string deflate(std::string_view bytes);

/// A zlib stream can be put together from pieces packed apart: each piece is deflate blocks that
/// end on a byte boundary and are not the last block, so pieces follow one another in any order
/// and a stream of them needs only a header, a last (empty) block and the checksum of what they
/// hold. A file whose middle grows (a replay's frames) then packs only what it gained.
struct Piece {
    std::string packed;        // deflate blocks, none the last
    std::uint32_t adler = 1;   // Adler-32 of the bytes it holds
    std::uint64_t length = 0;  // how many bytes it holds
};

/// `bytes` deflated at the best compression as one piece.
[[nodiscard]] Piece packPiece(std::string_view bytes);
/// `bytes` as stored blocks, not compressed: for a few bytes, where deflating costs more than it saves.
[[nodiscard]] Piece storedPiece(std::string_view bytes);
/// The zlib stream of `pieces` in order; inflating it gives their bytes one after another.
[[nodiscard]] std::string joinPieces(std::span<const Piece* const> pieces);

/// A piece that grows at its end: add() deflates only the new bytes, with the bytes before them as
/// the dictionary, so a stream packed in many adds is about as small as one packed at once.
class GrowingPiece {
  public:
    GrowingPiece();
    ~GrowingPiece();
    GrowingPiece(GrowingPiece&&) noexcept;
    GrowingPiece& operator=(GrowingPiece&&) noexcept;

    void add(std::string_view bytes);
    /// Everything added so far as one piece; the piece goes on growing after it.
    [[nodiscard]] Piece piece() const;
    /// How many bytes it holds.
    [[nodiscard]] std::uint64_t length() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

/// The bytes a zlib stream holds. Nullopt with `problem` set ("not a zlib stream", "it unpacks to
/// more than N bytes", "it ends early") when it is damaged, cut short or larger than `maxBytes`.
[[nodiscard]] std::optional<std::string> inflate(std::string_view stream, std::size_t maxBytes, std::string& problem);

}  // namespace rf::compress

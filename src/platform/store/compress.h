#pragma once
// zlib streams (RFC 1950) for the game's own compact files. Inflating is for outside input: it
// stops at a set size, so a small hostile file cannot unpack into unbounded memory.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rf::compress {

/// `bytes` deflated at the best compression.
[[nodiscard]] std::string deflate(std::string_view bytes);

/// The bytes a zlib stream holds. Nullopt with `problem` set ("not a zlib stream", "it unpacks to
/// more than N bytes", "it ends early") when it is damaged, cut short or larger than `maxBytes`.
[[nodiscard]] std::optional<std::string> inflate(std::string_view stream, std::size_t maxBytes, std::string& problem);

}  // namespace rf::compress

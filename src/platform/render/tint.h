#pragma once
// Multiplying a tint into pixels once, as the renderer's colour and alpha modulation would on
// every copy: the software renderer copies an untinted picture several times faster.
#include <cstdint>

struct SDL_Surface;

namespace rf {

/// A tint as RGBA bytes; white is no tint.
inline constexpr std::uint32_t kUntinted = 0xFFFFFFFFu;

/// Multiplies an ARGB8888 surface by `tint` (RGBA bytes) the way colour and alpha modulation
/// does it, so a plain copy of the result matches a tinted copy of the original.
void multiplyTint(SDL_Surface* surface, std::uint32_t tint);

}  // namespace rf

#pragma once
// Whole-pixel rectangles as the painter's retained and layered frames compare them.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/render/painter.h"

namespace rf::boxes {

// More places than this, or more of the target than this share, and the whole target is drawn.
constexpr std::size_t kMaxPlaces = 12;
constexpr double kFullShare = 0.6;

inline bool overlap(const PixelBox& a, const PixelBox& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

inline PixelBox unite(const PixelBox& a, const PixelBox& b) {
    const int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
    return {l, t, std::max(a.x + a.w, b.x + b.w) - l, std::max(a.y + a.h, b.y + b.h) - t};
}

inline PixelBox intersect(const PixelBox& a, const PixelBox& b) {
    const int l = std::max(a.x, b.x), t = std::max(a.y, b.y);
    return {l, t, std::max(0, std::min(a.x + a.w, b.x + b.w) - l), std::max(0, std::min(a.y + a.h, b.y + b.h) - t)};
}

/// Merges places that overlap until none do.
inline void mergeOverlapping(std::vector<PixelBox>& places) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < places.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < places.size(); ++j)
                if (overlap(places[i], places[j])) {
                    places[i] = unite(places[i], places[j]);
                    places.erase(places.begin() + std::ptrdiff_t(j));
                    merged = true;
                    break;
                }
    }
}

}  // namespace rf::boxes

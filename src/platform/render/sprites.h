#pragma once
// Procedurally generated sprites: every picture is drawn from signed distances (sdf.h), on the
// CPU, so no image files ship. Shapes and icons are the engine's own and white (tinted at draw
// time); ball skins are the game's pictures, registered at start-up, and carry their own colours.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/sdf.h"

namespace rf {

/// A CPU image, rows top to bottom, each pixel packed 0xRRGGBBAA.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> rgba;

    [[nodiscard]] std::uint32_t at(int x, int y) const {
        return rgba[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    }
    /// Pixel at (u, v) in [0, 1], origin bottom-left and v up, like a cell of the board.
    [[nodiscard]] std::uint32_t atUv(float u, float v) const;
    /// Alpha (0..1) at (u, v), same convention as atUv.
    [[nodiscard]] float alphaUv(float u, float v) const { return float(atUv(u, v) & 0xFFu) / 255.0f; }
};

enum class SpriteShape : std::uint16_t {
    // shapes
    Circle,
    Ring,
    RoundedSquare,
    Square,
    Triangle,
    RightTriangleBL,
    RightTriangleBR,
    RightTriangleTL,
    RightTriangleTR,
    Star,
    Heart,
    Diamond,
    Hexagon,
    Capsule,
    Glow,
    // icons
    Pause,
    Play,
    Home,
    Replay,
    Close,
    Check,
    Plus,
    Minus,
    Question,
    SoundOn,
    SoundOff,
    MusicOn,
    MusicOff,
    Lightning,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Calendar,
    Cart,
    Gift,
    Video,
    Lock,
    Shield,
    Mirror,
    LineHorizontal,
    LineVertical,
    LineCross,
    Ball,
    Gear,
    Crown,
    FastForward,
    Hand,  // pointing up, the fingertip at (-0.12, 0.93) of the unit square (-1..1)
    Count_
};
inline constexpr int kSpriteShapeCount = int(SpriteShape::Count_);

/// Names every sprite: a shape/icon or a ball skin. Shapes convert implicitly.
class SpriteId {
  public:
    constexpr SpriteId() = default;                                          // the circle
    constexpr SpriteId(SpriteShape shape) : value_(std::uint16_t(shape)) {}  // NOLINT: implicit on purpose

    /// The ball skin with this exact name, if there is one.
    [[nodiscard]] static std::optional<SpriteId> ballSkin(std::string_view name);
    /// A shape or icon by its enumerator name ("Circle", "Pause"), or a ball skin by its name.
    [[nodiscard]] static std::optional<SpriteId> byName(std::string_view name);

    [[nodiscard]] constexpr bool isBallSkin() const { return value_ >= kSpriteShapeCount; }
    [[nodiscard]] constexpr std::uint16_t value() const { return value_; }
    [[nodiscard]] std::string_view name() const;
    /// Image width over height (2 for the capsule, 1 for everything else).
    [[nodiscard]] float aspect() const;

    constexpr auto operator<=>(const SpriteId&) const = default;

  private:
    static constexpr SpriteId fromValue(std::uint16_t v) {
        SpriteId id;
        id.value_ = v;
        return id;
    }
    std::uint16_t value_ = 0;
};

/// A ball skin's picture: its colour and coverage at a point of the square image ([-1, 1] both
/// ways, y up), `px` being one pixel in those units.
struct BallSkinPicture {
    std::string name;
    std::function<sdf::Pixel(Vec2 p, float px)> paint;
};

/// The ball skins, the default one first. The game registers them once at start-up, before anything
/// asks for a skin; their ids follow the shapes' in this order. A second call replaces the list.
void registerBallSkins(std::vector<BallSkinPicture> skins);

/// Every shape and icon, in enumeration order.
[[nodiscard]] std::vector<SpriteId> allShapeSprites();
/// Names of the registered ball skins, in their order (empty until the game registers them).
[[nodiscard]] const std::vector<std::string_view>& ballSkinNames();

/// Draws one sprite at the given size of its longer side (clamped to 4..1024 px).
/// Edges get a soft alpha ramp of about two pixels at that size.
[[nodiscard]] Image generateSprite(SpriteId id, int longSidePx);

/// Caches generated images per sprite and size level (powers of two from 16 to 512).
class SpriteCatalogue {
  public:
    SpriteCatalogue() = default;
    SpriteCatalogue(const SpriteCatalogue&) = delete;
    SpriteCatalogue& operator=(const SpriteCatalogue&) = delete;

    /// The process-wide catalogue the painters use by default.
    static SpriteCatalogue& shared();

    /// The smallest level whose long side covers `longSidePx` (512 at most).
    [[nodiscard]] static int levelFor(float longSidePx);
    /// The image of the level covering `longSidePx`, generated on first request. The reference
    /// stays valid for the catalogue's lifetime.
    [[nodiscard]] const Image& image(SpriteId id, int longSidePx);
    /// The image at exactly this long side (4..512 px), for samplers that cannot filter.
    [[nodiscard]] const Image& exactImage(SpriteId id, int longSidePx);
    [[nodiscard]] std::size_t generatedCount() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::uint16_t, int>, Image> images_;  // level images, then exact ones (negative size)
};

}  // namespace rf

#pragma once
// Immediate-mode 2D drawing into an SDL_Renderer, in SDL pixels (origin top-left, y down).
// Works the same on a window's accelerated renderer and on the headless software one.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/sprites.h"
#include "platform/render/text.h"

// SDL stays out of the header: the game draws through Painter and never names SDL itself.
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace rf {

enum class FillMode {
    Horizontal,  // left to right
    Radial360,   // clockwise from twelve o'clock
};

/// The renderer must outlive the painter, which frees its textures on destruction.
class Painter {
  public:
    explicit Painter(SDL_Renderer* renderer, SpriteCatalogue& catalogue = SpriteCatalogue::shared());
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    [[nodiscard]] SDL_Renderer* renderer() const { return renderer_; }
    [[nodiscard]] Vec2 outputSize() const;

    /// Fills the whole target and starts a frame (the text cache ages its entries here).
    void clear(Color color);

    /// A sprite centred at `centrePx`, `sizePx` wide and tall (a negative side mirrors it),
    /// turned `rotationDeg` counter-clockwise as seen on screen and multiplied by `tint`.
    void sprite(SpriteId id, Vec2 centrePx, Vec2 sizePx, float rotationDeg, Color tint);
    /// Only the first `fillAmount` (0..1) of the sprite, for progress bars and timers.
    void spriteFilled(SpriteId id, Vec2 centrePx, Vec2 sizePx, float rotationDeg, Color tint, float fillAmount,
                      FillMode mode);

    /// Anti-aliased rectangle whose corners stay round at any size (radius clamped to half the short side).
    void roundedRect(Vec2 centrePx, Vec2 sizePx, float cornerRadiusPx, Color color);
    void circle(Vec2 centrePx, float radiusPx, Color color);
    /// A stroke from a to b; lines thinner than a pixel fade instead of vanishing.
    void line(Vec2 a, Vec2 b, float widthPx, Color color, bool roundCaps = false);
    /// Any convex outline, anti-aliased. Points in order, either winding.
    void convexPolygon(const std::vector<Vec2>& points, Color color);

    /// Text through the painter's cache (see CachedText for labels that keep their text).
    void text(std::string_view text, float sizePx, Vec2 anchorPx, TextAlignment alignment, Color color,
              bool bold = false, float scale = 1.0f);

    /// Restricts drawing to a rectangle until unclip().
    void clip(Vec2 topLeftPx, Vec2 sizePx);
    void unclip();

    [[nodiscard]] TextCache& textCache() { return textCache_; }
    [[nodiscard]] std::size_t spriteTextureCount() const { return textures_.size(); }

  private:
    SDL_Texture* texture(SpriteId id, Vec2 sizePx, bool exact = false);
    void submit(SDL_Texture* tex);
    void outlineRoundedRect(Vec2 centre, Vec2 half, float radius);

    SDL_Renderer* renderer_;
    SpriteCatalogue& catalogue_;
    std::unordered_map<std::uint32_t, SDL_Texture*> textures_;
    TextCache textCache_;
    bool warnedTexture_ = false;
    bool nearestGeometry_ = false;  // the renderer samples textured triangles without filtering
    // scratch buffers reused between calls
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Vec2> shape_;    // outline being built by roundedRect/circle/line
    std::vector<Vec2> outline_;  // cleaned copy used by convexPolygon
};

}  // namespace rf

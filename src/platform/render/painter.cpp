#include "platform/render/painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"

namespace rf {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFeatherPx = 1.0f;  // width of the anti-aliased rim on geometry

SDL_Color toSdl(Color c, float alphaScale = 1.0f) {
    return {Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), Color::toByte(c.a * alphaScale)};
}

/// Rotation that looks counter-clockwise on a y-down screen.
Vec2 turnOnScreen(Vec2 v, float cosA, float sinA) { return {v.x * cosA + v.y * sinA, -v.x * sinA + v.y * cosA}; }

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

Painter::Painter(SDL_Renderer* renderer, SpriteCatalogue& catalogue)
    : renderer_(renderer), catalogue_(catalogue), textCache_(renderer) {
    if (!renderer_) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // The software renderer fills textured triangles with nearest sampling, so radial fills
    // there use an image at the drawn size instead of a scaled level.
    SDL_RendererInfo info{};
    nearestGeometry_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string_view(info.name) == "software";
}

Painter::~Painter() {
    for (auto& [key, tex] : textures_)
        if (tex) SDL_DestroyTexture(tex);
}

Vec2 Painter::outputSize() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(w), float(h)};
}

void Painter::clear(Color color) {
    textCache_.nextFrame();
    if (!renderer_) return;
    const SDL_Color c = toSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

SDL_Texture* Painter::texture(SpriteId id, Vec2 sizePx, bool exact) {
    // Pick the level whose resolution is closest above the drawn size, so scaling never
    // shrinks an image by more than half (sharp and alias-free with plain linear filtering).
    const float aspect = id.aspect();
    const float longSide = std::max(std::fabs(sizePx.x), std::fabs(sizePx.y) * aspect);
    const int level = exact ? std::clamp(int(std::lround(longSide)), 4, 512) : SpriteCatalogue::levelFor(longSide);
    const std::uint32_t key = (std::uint32_t(id.value()) << 16) | std::uint32_t(level) | (exact ? 0x8000u : 0u);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    const Image& img = exact ? catalogue_.exactImage(id, level) : catalogue_.image(id, level);
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, img.w, img.h);
    if (tex && SDL_UpdateTexture(tex, nullptr, img.rgba.data(), img.w * 4) == 0) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    } else {
        if (!warnedTexture_)
            log::warn("render: could not create the texture for sprite {} ({})", id.name(), SDL_GetError());
        warnedTexture_ = true;
        if (tex) SDL_DestroyTexture(tex);
        tex = nullptr;
    }
    textures_.emplace(key, tex);  // a failure is kept as null so it is not retried every frame
    return tex;
}

void Painter::sprite(SpriteId id, Vec2 centrePx, Vec2 sizePx, float rotationDeg, Color tint) {
    if (!renderer_ || tint.a <= 0.0f || sizePx.x == 0.0f || sizePx.y == 0.0f || !finite(centrePx) || !finite(sizePx))
        return;
    SDL_Texture* tex = texture(id, sizePx);
    if (!tex) return;
    const SDL_Color c = toSdl(tint);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    const float w = std::fabs(sizePx.x), h = std::fabs(sizePx.y);
    const SDL_FRect dst{centrePx.x - w * 0.5f, centrePx.y - h * 0.5f, w, h};
    int flip = SDL_FLIP_NONE;
    if (sizePx.x < 0.0f) flip |= SDL_FLIP_HORIZONTAL;
    if (sizePx.y < 0.0f) flip |= SDL_FLIP_VERTICAL;
    // SDL turns clockwise on screen.
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, double(-rotationDeg), nullptr, SDL_RendererFlip(flip));
}

void Painter::spriteFilled(SpriteId id, Vec2 centrePx, Vec2 sizePx, float rotationDeg, Color tint, float fillAmount,
                           FillMode mode) {
    if (!(fillAmount > 0.0f)) return;
    if (fillAmount >= 1.0f) {
        sprite(id, centrePx, sizePx, rotationDeg, tint);
        return;
    }
    if (!renderer_ || tint.a <= 0.0f || !finite(centrePx) || !finite(sizePx)) return;
    const Vec2 size{std::fabs(sizePx.x), std::fabs(sizePx.y)};
    if (size.x == 0.0f || size.y == 0.0f) return;
    SDL_Texture* tex = texture(id, size, mode == FillMode::Radial360 && nearestGeometry_);
    if (!tex) return;
    const SDL_Color c = toSdl(tint);

    if (mode == FillMode::Horizontal) {
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        const int srcW = int(std::lround(float(tw) * fillAmount));
        if (srcW <= 0) return;
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        const SDL_Rect src{0, 0, srcW, th};
        const float dw = size.x * float(srcW) / float(tw);
        const SDL_FRect dst{centrePx.x - size.x * 0.5f, centrePx.y - size.y * 0.5f, dw, size.y};
        const SDL_FPoint pivot{size.x * 0.5f, size.y * 0.5f};  // turn about the whole sprite's centre
        SDL_RenderCopyExF(renderer_, tex, &src, &dst, double(-rotationDeg), &pivot, SDL_FLIP_NONE);
        return;
    }

    // Radial: a fan from the centre to the square's rim, clockwise from straight up. Points
    // along one side of the rim are collinear, so the corners plus both ends are all it needs.
    const float end = fillAmount * 360.0f;
    std::vector<float> angles{0.0f, end};
    for (float a : {45.0f, 135.0f, 225.0f, 315.0f})
        if (a < end) angles.push_back(a);
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());

    const float rad = rotationDeg * kPi / 180.0f;
    const float cosA = std::cos(rad), sinA = std::sin(rad);
    const auto vertexAt = [&](Vec2 local) {  // local in [-0.5, 0.5], y down
        const Vec2 p = centrePx + turnOnScreen({local.x * size.x, local.y * size.y}, cosA, sinA);
        return SDL_Vertex{{p.x, p.y}, c, {local.x + 0.5f, local.y + 0.5f}};
    };
    vertices_.clear();
    indices_.clear();
    vertices_.push_back(vertexAt({0.0f, 0.0f}));
    for (float a : angles) {
        const float r = a * kPi / 180.0f;
        const Vec2 dir{std::sin(r), -std::cos(r)};
        const float k = 0.5f / std::max(std::fabs(dir.x), std::fabs(dir.y));
        vertices_.push_back(vertexAt(dir * k));
    }
    for (int i = 1; i + 1 < int(vertices_.size()); ++i) indices_.insert(indices_.end(), {0, i, i + 1});
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    submit(tex);
}

void Painter::submit(SDL_Texture* tex) {
    if (vertices_.empty() || indices_.empty()) return;
    SDL_RenderGeometry(renderer_, tex, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()));
}

void Painter::convexPolygon(const std::vector<Vec2>& points, Color color) {
    if (!renderer_ || color.a <= 0.0f) return;
    // Drop repeated points; they have no edge direction.
    outline_.clear();
    for (const Vec2& p : points) {
        if (!finite(p)) return;
        if (outline_.empty() || distance(outline_.back(), p) > 1e-3f) outline_.push_back(p);
    }
    while (outline_.size() > 1 && distance(outline_.front(), outline_.back()) <= 1e-3f) outline_.pop_back();
    const int n = int(outline_.size());
    if (n < 3) return;
    float area = 0.0f;
    Vec2 centre{};
    for (int i = 0; i < n; ++i) {
        area += cross(outline_[std::size_t(i)], outline_[std::size_t((i + 1) % n)]);
        centre += outline_[std::size_t(i)];
    }
    if (std::fabs(area) < 1e-4f) return;
    centre = centre / float(n);
    // Outward normal of edge (a -> b) for this winding.
    const float side = area > 0.0f ? 1.0f : -1.0f;
    const auto outward = [side](Vec2 a, Vec2 b) {
        const Vec2 e = (b - a).normalized();
        return Vec2{e.y, -e.x} * side;
    };

    const SDL_Color solid = toSdl(color);
    SDL_Color clear = solid;
    clear.a = 0;
    vertices_.clear();
    indices_.clear();
    vertices_.push_back({{centre.x, centre.y}, solid, {0.0f, 0.0f}});
    for (int i = 0; i < n; ++i) {
        const Vec2 prev = outline_[std::size_t((i + n - 1) % n)];
        const Vec2 cur = outline_[std::size_t(i)];
        const Vec2 next = outline_[std::size_t((i + 1) % n)];
        const Vec2 n1 = outward(prev, cur), n2 = outward(cur, next);
        Vec2 miter = (n1 + n2).normalized();
        if (miter.lengthSquared() < 0.5f) miter = n1;
        const float k = 0.5f * kFeatherPx / std::max(dot(miter, n1), 0.3f);
        const Vec2 inner = cur - miter * k, outer = cur + miter * k;
        vertices_.push_back({{inner.x, inner.y}, solid, {0.0f, 0.0f}});
        vertices_.push_back({{outer.x, outer.y}, clear, {0.0f, 0.0f}});
    }
    for (int i = 0; i < n; ++i) {
        const int in0 = 1 + 2 * i, out0 = in0 + 1;
        const int in1 = 1 + 2 * ((i + 1) % n), out1 = in1 + 1;
        indices_.insert(indices_.end(), {0, in0, in1, in0, out0, out1, in0, out1, in1});
    }
    submit(nullptr);
}

void Painter::outlineRoundedRect(Vec2 centre, Vec2 half, float radius) {
    shape_.clear();
    const int segments = radius < 0.5f ? 0 : std::clamp(int(radius * 0.6f) + 2, 2, 24);
    const Vec2 inner{half.x - radius, half.y - radius};
    const Vec2 corners[4] = {{inner.x, -inner.y}, {-inner.x, -inner.y}, {-inner.x, inner.y}, {inner.x, inner.y}};
    // Corner arcs in y-down pixels: top-right, top-left, bottom-left, bottom-right.
    for (int c = 0; c < 4; ++c) {
        const float start = float(c) * 0.5f * kPi;
        if (segments == 0) {
            const Vec2 dir{std::cos(start + 0.25f * kPi), -std::sin(start + 0.25f * kPi)};
            shape_.push_back(centre + Vec2{half.x * (dir.x > 0 ? 1.0f : -1.0f), half.y * (dir.y > 0 ? 1.0f : -1.0f)});
            continue;
        }
        for (int s = 0; s <= segments; ++s) {
            const float a = start + 0.5f * kPi * float(s) / float(segments);
            shape_.push_back(centre + corners[c] + Vec2{std::cos(a), -std::sin(a)} * radius);
        }
    }
}

void Painter::roundedRect(Vec2 centrePx, Vec2 sizePx, float cornerRadiusPx, Color color) {
    const Vec2 half{std::fabs(sizePx.x) * 0.5f, std::fabs(sizePx.y) * 0.5f};
    if (half.x < 0.25f || half.y < 0.25f || !finite(centrePx) || !finite(sizePx)) return;
    const float radius = std::clamp(cornerRadiusPx, 0.0f, std::min(half.x, half.y));
    outlineRoundedRect(centrePx, half, radius);
    convexPolygon(shape_, color);
}

void Painter::circle(Vec2 centrePx, float radiusPx, Color color) {
    if (!(radiusPx > 0.1f) || !finite(centrePx)) return;
    const int segments = std::clamp(int(radiusPx * 0.8f) + 12, 12, 128);
    shape_.clear();
    for (int i = 0; i < segments; ++i) {
        const float a = 2.0f * kPi * float(i) / float(segments);
        shape_.push_back(centrePx + Vec2{std::cos(a), std::sin(a)} * radiusPx);
    }
    convexPolygon(shape_, color);
}

void Painter::line(Vec2 a, Vec2 b, float widthPx, Color color, bool roundCaps) {
    if (!(widthPx > 0.0f) || !finite(a) || !finite(b)) return;
    if (widthPx < 1.0f) {  // keep hairlines visible: one pixel wide, fainter
        color.a *= widthPx;
        widthPx = 1.0f;
    }
    const float hw = widthPx * 0.5f;
    const Vec2 d = (b - a).normalized();
    if (d.lengthSquared() == 0.0f) {
        if (roundCaps) circle(a, hw, color);
        return;
    }
    const Vec2 n{-d.y, d.x};
    shape_.clear();
    if (!roundCaps) {
        shape_.assign({a + n * hw, b + n * hw, b - n * hw, a - n * hw});
    } else {
        const int segments = std::clamp(int(hw * 0.8f) + 4, 4, 32);
        const float base = std::atan2(n.y, n.x);
        for (int i = 0; i <= segments; ++i) {  // around b from +n through +d to -n
            const float t = base - kPi * float(i) / float(segments);
            shape_.push_back(b + Vec2{std::cos(t), std::sin(t)} * hw);
        }
        for (int i = 0; i <= segments; ++i) {  // around a from -n through -d to +n
            const float t = base + kPi - kPi * float(i) / float(segments);
            shape_.push_back(a + Vec2{std::cos(t), std::sin(t)} * hw);
        }
    }
    convexPolygon(shape_, color);
}

void Painter::text(std::string_view text, float sizePx, Vec2 anchorPx, TextAlignment alignment, Color color, bool bold,
                   float scale) {
    if (!renderer_ || text.empty() || color.a <= 0.0f || !(scale > 0.0f) || !finite(anchorPx)) return;
    const TextTexture* t = textCache_.get(text, TextSystem::clampSize(sizePx), bold, alignment.h);
    if (!t) return;
    const float w = float(t->w) * scale, h = float(t->h) * scale;
    float x = anchorPx.x, y = anchorPx.y;
    if (alignment.h == HAlign::Centre) x -= w * 0.5f;
    if (alignment.h == HAlign::Right) x -= w;
    if (alignment.v == VAlign::Middle) y -= h * 0.5f;
    if (alignment.v == VAlign::Bottom) y -= h;
    if (scale == 1.0f) {  // whole pixels keep unscaled glyphs crisp
        x = std::round(x);
        y = std::round(y);
    }
    const SDL_Color c = toSdl(color);
    SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->texture, c.a);
    const SDL_FRect dst{x, y, w, h};
    SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
}

void Painter::clip(Vec2 topLeftPx, Vec2 sizePx) {
    if (!renderer_) return;
    const SDL_Rect r{int(std::floor(topLeftPx.x)), int(std::floor(topLeftPx.y)), std::max(0, int(std::ceil(sizePx.x))),
                     std::max(0, int(std::ceil(sizePx.y)))};
    SDL_RenderSetClipRect(renderer_, &r);
}

void Painter::unclip() {
    if (renderer_) SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace rf

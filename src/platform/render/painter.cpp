/*
 * Turns sprites, filled sprites, polygons, text and clip rectangles into SDL renderer calls or,
 * while `recording_` is set, into noted `Op`s. An upright sprite goes through `bakedEntry` or
 * `atlasEntry` to `queueQuad`, which copies at once or collects quads inside a batch; what the
 * atlas cannot hold uses a scaled level from `texture`. Rectangles, circles and strokes build an
 * outline in `shape_`, which `convexPolygon` turns into triangles for `submit`. Drawing that
 * bypasses the sprite queue calls `flush` first, so that calls land in the order they were made.
 * `clear` advances `frame_`, which tint baking and the freeing of cached pictures measure time by.
 */
#include "platform/render/painter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/log/log.h"
#include "platform/render/tint.h"

namespace rf {

namespace {

constexpr float kFeatherPx = 1.0f;  // width of the anti-aliased rim on geometry

SDL_Color toSdl(Color c, float alphaScale = 1.0f) {
    return {Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), Color::toByte(c.a * alphaScale)};
}

// Red ends up in the highest byte and alpha in the lowest, so opaque red packs to 0xFF0000FF. The
// result is compared with `kUntinted` and used as the tint part of cache keys.
std::uint32_t packedBytes(SDL_Color c) {
    return std::uint32_t(c.r) << 24 | std::uint32_t(c.g) << 16 | std::uint32_t(c.b) << 8 | std::uint32_t(c.a);
}

/// The catalogue level an atlas entry of `id` drawn at `sizePx` is filtered down from.
int levelFor(SpriteId id, Vec2 sizePx) {
    // The height is multiplied by the aspect so that both sides are compared as widths: with an
    // aspect of 2, a 100 x 80 sprite asks for max(100, 160) = 160.
    return SpriteCatalogue::levelFor(std::max(std::fabs(sizePx.x), std::fabs(sizePx.y) * id.aspect()));
}

/// Rotation that looks counter-clockwise on a y-down screen.
Vec2 turnOnScreen(Vec2 v, float cosA, float sinA) { return {v.x * cosA + v.y * sinA, -v.x * sinA + v.y * cosA}; }

}  // namespace

Painter::Painter(SDL_Renderer* renderer, SpriteCatalogue& catalogue)
    : renderer_(renderer), catalogue_(catalogue), textCache_(renderer) {
    if (!renderer_) return;
    // Untextured geometry blends by the renderer's own draw mode rather than a texture's, so the
    // fading rim made in `convexPolygon` depends on this setting.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // The software renderer fills textured triangles with nearest sampling, so radial fills
    // there use an image at the drawn size instead of a scaled level.
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::string_view(info.name) == "software";
    nearestGeometry_ = software_;
    // `info` starts zeroed, so a failed query leaves no flags set and cached pictures are simply
    // off.
    targetsWork_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
}

Painter::~Painter() {
    // A null value here is a creation that failed and was remembered by `texture`, hence the test.
    // The textures belong to the renderer, which has to be alive still when this runs.
    for (auto& [key, tex] : textures_)
        if (tex) SDL_DestroyTexture(tex);
    for (auto& page : pages_)
        if (page.texture) SDL_DestroyTexture(page.texture);
    for (auto& [key, picture] : pictures_)
        if (picture.texture) SDL_DestroyTexture(picture.texture);
    if (layer_) SDL_DestroyTexture(layer_);
}

Vec2 Painter::outputSize() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(w), float(h)};
}

void Painter::clear(Color color) {
    textCache_.nextFrame();
    // The frame number advances while recording and without a renderer too, because the ages below
    // and `bakeTint` count calls to `clear`, not frames that reached the screen.
    ++frame_;
    std::erase_if(pictures_, [this](auto& entry) {
        // A picture last used in frame 10 survives up to frame 130 and is freed by the `clear`
        // that starts frame 131.
        if (entry.second.lastUsed + kKeepPictureFrames >= frame_) return false;
        if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
        return true;
    });
    if (!renderer_) return;
    if (recording_) return note({Op::Kind::Clear, {}, {color.r, color.g, color.b, color.a}});
    // Sprites still queued were asked for before the clear, so they go out now; sent later, they
    // would appear on top of the cleared target.
    flush();
    const SDL_Color c = toSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

// Returns the texture of a whole sprite image, made on first use and kept until the painter is
// destroyed. With `exact` the image is made for the drawn size instead of a catalogue level. The
// result may be null, also from the cache, so callers have to test it.
SDL_Texture* Painter::texture(SpriteId id, Vec2 sizePx, bool exact) {
    // Pick the level whose resolution is closest above the drawn size, so scaling never
    // shrinks an image by more than half (sharp and alias-free with plain linear filtering).
    const float aspect = id.aspect();
    const float longSide = std::max(std::fabs(sizePx.x), std::fabs(sizePx.y) * aspect);
    const int level = exact ? std::clamp(int(std::lround(longSide)), 4, 512) : SpriteCatalogue::levelFor(longSide);
    // The sprite id takes the upper 16 bits, bit 15 marks an exact image and the rest is the
    // level. Exact size 100 of sprite 3 gives 0x38064. The clamp to 512 keeps an exact size clear
    // of the marker bit, so an exact image and a level of equal size never share a key.
    const std::uint32_t key = (std::uint32_t(id.value()) << 16) | std::uint32_t(level) | (exact ? 0x8000u : 0u);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    const Image& img = exact ? catalogue_.exactImage(id, level) : catalogue_.image(id, level);
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, img.w, img.h);
    if (tex && SDL_UpdateTexture(tex, nullptr, img.rgba.data(), img.w * 4) == 0) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    } else {
        // The flag is shared with the creation of atlas pages, so a painter logs the first failure
        // of either kind and then stays quiet.
        if (!warnedTexture_)
            log::warn("render: could not create the texture for sprite {} ({})", id.name(), SDL_GetError());
        warnedTexture_ = true;
        if (tex) SDL_DestroyTexture(tex);
        tex = nullptr;
    }
    textures_.emplace(key, tex);  // a failure is kept as null so it is not retried every frame
    return tex;
}

// ---------------------------------------------------------------------------------------------
// The atlas: sprites at their drawn size

const Painter::AtlasEntry* Painter::atlasEntry(SpriteId id, Vec2 sizePx, int w, int h, std::uint32_t tint) {
    // Bounds the size to 1..256 pixels a side. That keeps width and height within their 10-bit
    // fields in the key and makes certain that an entry fits an empty page.
    if (w < 1 || h < 1 || w > kAtlasMaxEntrySide || h > kAtlasMaxEntrySide) return nullptr;
    const int level = levelFor(id, sizePx);
    const AtlasKey key = atlasKey(id, sizePx, w, h, tint);
    if (auto it = atlas_.find(key); it != atlas_.end()) return &it->second;

    // The level image filtered down to the drawn size, exactly as the renderer would scale it on
    // every copy, done once; inside a clear border of one pixel, uploaded with it, so that a page
    // (reused after a reset) never needs clearing as a whole.
    const Image& img = catalogue_.image(id, level);
    // The surface wraps the catalogue's pixels without copying them, so the image has to stay in
    // place until `levelSurface` is freed below. The cast only satisfies SDL's signature; the
    // pixels are just read.
    SDL_Surface* levelSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(img.rgba.data()), img.w,
                                                                   img.h, 32, img.w * 4, SDL_PIXELFORMAT_RGBA8888);
    // The stretch below needs both surfaces in the same 32-bit format, and the atlas pages use
    // ARGB8888 as well, so converting here lets the result be uploaded as it is.
    SDL_Surface* argb = levelSurface ? SDL_ConvertSurfaceFormat(levelSurface, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_Surface* framed =
        argb ? SDL_CreateRGBSurfaceWithFormat(0, w + 2, h + 2, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    bool ok = framed != nullptr;  // new surfaces start cleared
    SDL_Rect inner{1, 1, w, h};
    if (ok && (argb->w != w || argb->h != h)) {
        ok = SDL_SoftStretchLinear(argb, nullptr, framed, &inner) == 0;
    } else if (ok) {
        // Without this the blit would blend the image over the empty surface and change its
        // half-transparent pixels; with blending off, colour and alpha are copied unchanged.
        SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_NONE);
        ok = SDL_BlitSurface(argb, nullptr, framed, &inner) == 0;
    }
    if (ok && tint != kUntinted) multiplyTint(framed, tint);
    AtlasEntry entry;
    // Space is taken only after the pixels are ready, so a failed conversion or stretch uses up
    // none of the page. This call may reset the whole atlas, which invalidates every entry pointer
    // handed out earlier.
    if (ok) ok = allocateInAtlas(w, h, entry);
    // `entry.rect` covers only the sprite, so the upload starts one pixel up and left to include
    // the border: a 32 x 32 sprite at (1, 1) is written as 34 x 34 at (0, 0).
    const SDL_Rect place{entry.rect.x - 1, entry.rect.y - 1, w + 2, h + 2};
    if (ok) ok = SDL_UpdateTexture(pages_[std::size_t(entry.page)].texture, &place, framed->pixels, framed->pitch) == 0;
    if (framed) SDL_FreeSurface(framed);
    if (argb) SDL_FreeSurface(argb);
    if (levelSurface) SDL_FreeSurface(levelSurface);
    if (!ok) return nullptr;
    // Elements of an `unordered_map` keep their address when it grows, so the pointer stays good
    // until `resetAtlas` clears the map. Use it at once and do not store it.
    return &atlas_.emplace(key, entry).first->second;
}

// Height takes the low 10 bits, width the next 10, then the level from bit 20 and the sprite id
// from bit 40. A size of 48 x 32 contributes 48 * 1024 + 32 = 49184. The level is included because
// entries filtered down from different levels differ in their pixels even at equal size.
Painter::AtlasKey Painter::atlasKey(SpriteId id, Vec2 sizePx, int w, int h, std::uint32_t tint) {
    return {(std::uint64_t(id.value()) << 40) | (std::uint64_t(levelFor(id, sizePx)) << 20) | (std::uint64_t(w) << 10) |
                std::uint64_t(h),
            tint};
}

bool Painter::bakeTint(const AtlasKey& key) {
    // A tinted copy costs the software renderer several times an untinted one per pixel, so a tint
    // that stays is multiplied into an entry of its own; one that changes every frame (a fade, a
    // pulse) keeps the shared white entry and the tinted copy, instead of a new entry each frame.
    if (key.tint == kUntinted) return false;
    // Bounds the memory that ever-changing tints would take. Forgetting costs little: a steady
    // tint has to be seen in two consecutive frames again before it is baked.
    if (tintSeen_.size() > 4096) tintSeen_.clear();
    auto [it, added] = tintSeen_.try_emplace(key, frame_);
    // A key first seen in frame 10 gets false for all its draws in that frame and true on its
    // first draw in frame 11. A further call in frame 11 gives false again, which is why
    // `bakedEntry` looks for an existing entry before asking here.
    if (added || it->second == frame_) return false;
    // Has to be read before the next line overwrites the stored frame. After a gap, say from frame
    // 10 to frame 13, the result is false and counting starts over from 13.
    const bool drawnLastFrame = it->second + 1 == frame_;
    it->second = frame_;
    return drawnLastFrame;
}

// Packs entries left to right on shelves, each shelf as high as its tallest entry. With pages of
// 1024, an entry of 100 x 60 takes a slot of 102 x 62: ten fill 1020 columns, and the eleventh
// opens a new shelf 62 pixels further down.
bool Painter::allocateInAtlas(int w, int h, AtlasEntry& out) {
    // One pixel of clear border around every entry keeps filtering renderers from bleeding in
    // a neighbour.
    const int pw = w + 2, ph = h + 2;
    const auto place = [&](int pageIndex) {
        AtlasPage& page = pages_[std::size_t(pageIndex)];
        if (page.x + pw > kAtlasPageSide) {  // next shelf
            page.shelfY += page.shelfH;
            page.shelfH = 0;
            page.x = 0;
        }
        // `out` is left untouched when the page has no room, so the caller can go on to another
        // page with the same entry.
        if (page.shelfY + ph > kAtlasPageSide) return false;
        out.page = pageIndex;
        out.rect = {page.x + 1, page.shelfY + 1, w, h};
        page.x += pw;
        page.shelfH = std::max(page.shelfH, ph);
        return true;
    };
    // Free space is looked for only on the newest page; gaps left at the ends of shelves are not
    // searched again.
    if (!pages_.empty() && place(int(pages_.size()) - 1)) return true;
    if (int(pages_.size()) >= kAtlasMaxPages) {
        // Every page is full (sizes of a long animation, or a much resized window): start over;
        // what is still shown comes back on its next draw.
        resetAtlas();
        // Cannot fail for want of room: the page was just emptied, and the largest slot is 256 + 2
        // pixels on a side of 1024.
        return place(0);
    }
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kAtlasPageSide,
                                         kAtlasPageSide);
    if (!tex) {
        if (!warnedTexture_) log::warn("render: could not create a sprite atlas page ({})", SDL_GetError());
        warnedTexture_ = true;
        return false;
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    pages_.push_back({tex, 0, 0, 0});
    return place(int(pages_.size()) - 1);
}

void Painter::resetAtlas() {
    // Queued quads refer to places on the pages that later uploads will overwrite, so they have to
    // be drawn before those places are given away. The page textures themselves are kept and
    // filled again from the top.
    flush();
    atlas_.clear();
    for (AtlasPage& page : pages_) page.shelfY = page.shelfH = page.x = 0;
}

// Outside a batch the tint is set on the page texture and the copy goes out at once. Inside one it
// is stored in the vertices instead, since a single geometry call carries sprites of different
// tints.
void Painter::queueQuad(SDL_Texture* page, const float (&box)[4], const PixelBox& src, Color tint) {
    const SDL_Color c = toSdl(tint);
    const SDL_FRect dst{box[0], box[1], box[2], box[3]};
    if (batchDepth_ == 0) {
        const SDL_Rect from{src.x, src.y, src.w, src.h};
        SDL_SetTextureColorMod(page, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(page, c.a);
        SDL_RenderCopyF(renderer_, page, &from, &dst);
        return;
    }
    // One geometry call can use only one texture, so a change of page sends what was collected for
    // the previous one.
    if (batchTexture_ != page) flush();
    batchTexture_ = page;
    // Pages are a power of two on a side, so these texel positions are exact in float.
    constexpr float kTexel = 1.0f / float(kAtlasPageSide);
    const float u0 = float(src.x) * kTexel, v0 = float(src.y) * kTexel;
    const float u1 = float(src.x + src.w) * kTexel, v1 = float(src.y + src.h) * kTexel;
    const float x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    const int base = int(batchVertices_.size());
    batchVertices_.push_back({{dst.x, dst.y}, c, {u0, v0}});
    batchVertices_.push_back({{x1, dst.y}, c, {u1, v0}});
    batchVertices_.push_back({{x1, y1}, c, {u1, v1}});
    batchVertices_.push_back({{dst.x, y1}, c, {u0, v1}});
    // Two triangles share the diagonal from top left to bottom right. The second quad in a queue
    // has `base` 4 and adds 4, 5, 6 and 4, 6, 7.
    batchIndices_.insert(batchIndices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Painter::flush() {
    if (batchVertices_.empty()) return;
    SDL_RenderGeometry(renderer_, batchTexture_, batchVertices_.data(), int(batchVertices_.size()),
                       batchIndices_.data(), int(batchIndices_.size()));
    batchVertices_.clear();
    batchIndices_.clear();
    batchTexture_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
const Painter::AtlasEntry* Painter::bakedEntry(SpriteId id, Vec2 sizePx, float rotationDeg, Color tint) {
    // The size test is written as a negated "greater than" so that NaN fails it too. Mirrored
    // sprites are turned away here, while whole turns such as 720 degrees count as upright.
    if (!(sizePx.x > 0.0f && sizePx.y > 0.0f) || std::fmod(rotationDeg, 360.0f) != 0.0f) return nullptr;
    const int w = int(sizePx.x), h = int(sizePx.y);
    if (w < 1 || h < 1 || w > kAtlasMaxEntrySide || h > kAtlasMaxEntrySide) return nullptr;
    const std::uint32_t packed = packedBytes(toSdl(tint));
    if (packed == kUntinted) return nullptr;
    const AtlasKey key = atlasKey(id, sizePx, w, h, packed);
    // The lookup comes first because `bakeTint` answers true only once per frame for a key;
    // without it, a second draw of the same sprite in that frame would miss the entry just made.
    if (!atlas_.count(key) && !bakeTint(key)) return nullptr;
    return atlasEntry(id, sizePx, w, h, packed);
}

void Painter::sprite(SpriteId id, Vec2 centrePx, Vec2 sizePx, float rotationDeg, Color tint) {
    if (!renderer_ || tint.a <= 0.0f || sizePx.x == 0.0f || sizePx.y == 0.0f || !finite(centrePx) || !finite(sizePx))
        return;
    if (recording_) {
        // Decided as a full draw decides it, whether or not the sprite is drawn again this frame;
        // a sprite that now has its tint multiplied in rounds a little differently, so it counts
        // as changed.
        const bool baked = bakedEntry(id, sizePx, rotationDeg, tint) != nullptr;
        return note({Op::Kind::Sprite,
                     id,
                     {centrePx.x, centrePx.y, sizePx.x, sizePx.y, rotationDeg, tint.r, tint.g, tint.b, tint.a},
                     kBatchedOp * std::uint64_t(batchDepth_ > 0) | kBakedOp * std::uint64_t(baked)});
    }
    const SDL_Color c = toSdl(tint);
    const float w = std::fabs(sizePx.x), h = std::fabs(sizePx.y);
    const SDL_FRect dst{centrePx.x - w * 0.5f, centrePx.y - h * 0.5f, w, h};
    const bool upright = sizePx.x > 0.0f && sizePx.y > 0.0f && std::fmod(rotationDeg, 360.0f) == 0.0f;
    if (upright) {
        // The software renderer draws a copy at its place and size cut to whole pixels; the atlas
        // holds the sprite at that very size, so the copy needs no scaling there.
        const int iw = int(w), ih = int(h);
        // A baked entry already contains the tint and is copied with plain white below, otherwise
        // the colour would be multiplied in twice. Failing that, the shared untinted entry is used
        // and tinted during the copy.
        const AtlasEntry* e = bakedEntry(id, sizePx, rotationDeg, tint);
        const bool baked = e != nullptr;
        if (!e) e = atlasEntry(id, sizePx, iw, ih);
        if (e) {
            float d[4] = {dst.x, dst.y, dst.w, dst.h};
            // Both position and size are cut, not rounded: a 20.8 wide sprite centred at 50.5
            // starts at 40.1 and is drawn at 40, 20 pixels wide. Other renderers get the
            // fractional box.
            if (software_) {
                d[0] = float(int(dst.x));
                d[1] = float(int(dst.y));
                d[2] = float(iw);
                d[3] = float(ih);
            }
            queueQuad(pages_[std::size_t(e->page)].texture, d, e->rect, baked ? Color{1, 1, 1, 1} : tint);
            return;
        }
    }
    // Reached by turned or mirrored sprites and by those that got no atlas entry, such as sides
    // above 256. The queue goes out first so that sprites drawn earlier stay underneath.
    flush();
    SDL_Texture* tex = texture(id, sizePx);
    if (!tex) return;
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    int flip = SDL_FLIP_NONE;
    if (sizePx.x < 0.0f) flip |= SDL_FLIP_HORIZONTAL;
    if (sizePx.y < 0.0f) flip |= SDL_FLIP_VERTICAL;
    // SDL turns clockwise on screen.
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, double(-rotationDeg), nullptr, SDL_RendererFlip(flip));
}

void Painter::spriteFilled(SpriteId id, Vec2 centrePx, Vec2 sizePx, float rotationDeg, Color tint, float fillAmount,
                           FillMode mode) {
    // Written so that NaN is rejected together with zero and negative amounts.
    if (!(fillAmount > 0.0f)) return;
    if (recording_) {
        // Only a completely filled sprite is handed to `sprite` when drawn, so only then can a
        // baked entry play a part.
        const bool baked = fillAmount >= 1.0f && tint.a > 0.0f && bakedEntry(id, sizePx, rotationDeg, tint);
        return note(
            {Op::Kind::Filled,
             id,
             {centrePx.x, centrePx.y, sizePx.x, sizePx.y, rotationDeg, tint.r, tint.g, tint.b, tint.a, fillAmount},
             std::uint64_t(mode) | kBatchedOp * std::uint64_t(batchDepth_ > 0) | kBakedOp * std::uint64_t(baked)});
    }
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
        // The cut falls on a whole texel, and the drawn width is worked out from the rounded value
        // so the visible part is not stretched. At 0.3 of a 128 texel image, 38 texels are kept,
        // which is 29.69 pixels of a 100 pixel sprite.
        const int srcW = int(std::lround(float(tw) * fillAmount));
        if (srcW <= 0) return;
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        const SDL_Rect src{0, 0, srcW, th};
        const float dw = size.x * float(srcW) / float(tw);
        const SDL_FRect dst{centrePx.x - size.x * 0.5f, centrePx.y - size.y * 0.5f, dw, size.y};
        const SDL_FPoint pivot{size.x * 0.5f, size.y * 0.5f};  // turn about the whole sprite's centre
        flush();
        SDL_RenderCopyExF(renderer_, tex, &src, &dst, double(-rotationDeg), &pivot, SDL_FLIP_NONE);
        return;
    }

    // Radial: a fan from the centre to the square's rim, clockwise from straight up. Points
    // along one side of the rim are collinear, so the corners plus both ends are all it needs.
    const float end = fillAmount * 360.0f;
    // At 0.4 the end lies at 144 degrees and the list becomes 0, 45, 135, 144: with the centre,
    // five vertices and three triangles.
    std::vector<float> angles{0.0f, end};
    for (float a : {45.0f, 135.0f, 225.0f, 315.0f})
        if (a < end) angles.push_back(a);
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());

    const float rad = rotationDeg * kPi / 180.0f;
    const float cosA = std::cos(rad), sinA = std::sin(rad);
    // Only the position is turned and scaled. The texture coordinate comes from the unturned local
    // point, so the image turns together with the fan.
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
        // Stretches the direction until its larger component is 0.5, which puts the point on the
        // square's rim. At 45 degrees (0.707, -0.707) becomes the corner (0.5, -0.5).
        const float k = 0.5f / std::max(std::fabs(dir.x), std::fabs(dir.y));
        vertices_.push_back(vertexAt(dir * k));
    }
    for (int i = 1; i + 1 < int(vertices_.size()); ++i) indices_.insert(indices_.end(), {0, i, i + 1});
    // The same texture may still carry the tint of an earlier `sprite` call or horizontal fill;
    // here the tint is in the vertices, so the texture's own modulation is set back to neutral.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    submit(tex);
}

// Sends `vertices_` and `indices_`, which are separate from the batch buffers, after the queued
// sprites, so the shape lands on top of them. A null texture means plain vertex colours.
void Painter::submit(SDL_Texture* tex) {
    if (vertices_.empty() || indices_.empty()) return;
    flush();
    SDL_RenderGeometry(renderer_, tex, vertices_.data(), int(vertices_.size()), indices_.data(), int(indices_.size()));
}

void Painter::convexPolygon(const std::vector<Vec2>& points, Color color) {
    if (!renderer_ || color.a <= 0.0f) return;
    if (recording_) {
        Op op{Op::Kind::Polygon, {}, {color.r, color.g, color.b, color.a}};
        // The points are copied because the caller's vector need not outlive this call, while the
        // noted operation is drawn later.
        op.points = points;
        return note(std::move(op));
    }
    // Drop repeated points; they have no edge direction.
    outline_.clear();
    for (const Vec2& p : points) {
        // A single non-finite point drops the whole polygon.
        if (!finite(p)) return;
        if (outline_.empty() || distance(outline_.back(), p) > 1e-3f) outline_.push_back(p);
    }
    while (outline_.size() > 1 && distance(outline_.front(), outline_.back()) <= 1e-3f) outline_.pop_back();
    const int n = int(outline_.size());
    if (n < 3) return;
    float area = 0.0f;
    Vec2 centre{};
    for (int i = 0; i < n; ++i) {
        // The cross products add up to twice the signed area; the sign tells the winding and a
        // value near zero means the points lie on one line. The mean of the corners lies inside a
        // convex outline, so it can serve as the hub of the fan.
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
    // Same colour with zero alpha, so that across the rim only the opacity changes and the edge
    // does not darken.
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
        // When two edges double back on each other their normals cancel and there is no mean
        // direction, so the first normal is used.
        if (miter.lengthSquared() < 0.5f) miter = n1;
        // Dividing by the cosine between miter and normal keeps the rim half a pixel to each side
        // of the edge, measured straight across it. At a square corner 0.5 / 0.707 gives 0.707.
        // The floor of 0.3 stops sharp tips from growing beyond about 1.67 pixels.
        const float k = 0.5f * kFeatherPx / std::max(dot(miter, n1), 0.3f);
        const Vec2 inner = cur - miter * k, outer = cur + miter * k;
        vertices_.push_back({{inner.x, inner.y}, solid, {0.0f, 0.0f}});
        vertices_.push_back({{outer.x, outer.y}, clear, {0.0f, 0.0f}});
    }
    for (int i = 0; i < n; ++i) {
        // Vertex 0 is the centre; corner i has its inner point at 1 + 2i and its outer point right
        // after. Each edge adds one solid triangle and two for the rim. For the last edge of a
        // square the indices wrap from 7 and 8 back to 1 and 2.
        const int in0 = 1 + 2 * i, out0 = in0 + 1;
        const int in1 = 1 + 2 * ((i + 1) % n), out1 = in1 + 1;
        indices_.insert(indices_.end(), {0, in0, in1, in0, out0, out1, in0, out1, in1});
    }
    submit(nullptr);
}

void Painter::outlineRoundedRect(Vec2 centre, Vec2 half, float radius) {
    shape_.clear();
    // A radius of 10 gives 8 segments, so 9 points per corner and 36 in all. Below half a pixel an
    // arc would not show, and each corner becomes a single point.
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
        // Both ends of the arc are included, and the straight sides arise between one arc's last
        // point and the next one's first. Where the radius uses up a whole side these two
        // coincide, and `convexPolygon` drops the repeat.
        for (int s = 0; s <= segments; ++s) {
            const float a = start + 0.5f * kPi * float(s) / float(segments);
            shape_.push_back(centre + corners[c] + Vec2{std::cos(a), -std::sin(a)} * radius);
        }
    }
}

void Painter::roundedRect(Vec2 centrePx, Vec2 sizePx, float cornerRadiusPx, Color color) {
    const Vec2 half{std::fabs(sizePx.x) * 0.5f, std::fabs(sizePx.y) * 0.5f};
    if (half.x < 0.25f || half.y < 0.25f || !finite(centrePx) || !finite(sizePx)) return;
    // Noted here as a rectangle, before any outline is built; returning now also keeps
    // `convexPolygon` from noting the same shape a second time.
    if (recording_)
        return note({Op::Kind::RoundedRect,
                     {},
                     {centrePx.x, centrePx.y, sizePx.x, sizePx.y, cornerRadiusPx, color.r, color.g, color.b, color.a}});
    const float radius = std::clamp(cornerRadiusPx, 0.0f, std::min(half.x, half.y));
    outlineRoundedRect(centrePx, half, radius);
    // `convexPolygon` reads `shape_` by reference while filling `outline_`, `vertices_` and
    // `indices_`, so it must not use `shape_` as scratch space itself.
    convexPolygon(shape_, color);
}

void Painter::circle(Vec2 centrePx, float radiusPx, Color color) {
    if (!(radiusPx > 0.1f) || !finite(centrePx)) return;
    if (recording_)
        return note({Op::Kind::Circle, {}, {centrePx.x, centrePx.y, radiusPx, color.r, color.g, color.b, color.a}});
    // A radius of 10 gives 20 sides; from a radius of 145 on, the number stays at 128.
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
    if (recording_)
        return note({Op::Kind::Line,
                     {},
                     {a.x, a.y, b.x, b.y, widthPx, color.r, color.g, color.b, color.a},
                     std::uint64_t(roundCaps)});
    if (widthPx < 1.0f) {  // keep hairlines visible: one pixel wide, fainter
        color.a *= widthPx;
        widthPx = 1.0f;
    }
    const float hw = widthPx * 0.5f;
    const Vec2 d = (b - a).normalized();
    // Both ends coincide, so there is no direction to widen the stroke across: round caps leave a
    // dot, plain ends nothing.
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
        // For a stroke to the right `n` has the angle 90 degrees. The first loop then runs from 90
        // through 0 to -90 around `b`, the second from 270 through 180 to 90 around `a`, which
        // together make one closed convex outline.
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
    const int px = TextSystem::clampSize(sizePx);
    const bool inked = textInk_ && textLog_;
    // An ink depends on the text's place in the log rather than on its own colour, so the
    // requested colour must not select a texture while inks are in use.
    const std::uint32_t tint = inked ? kUntinted : packedBytes(toSdl(color));
    if (recording_) {
        // Decided as a full draw decides it; a text that now has its colour multiplied in rounds
        // a little differently, so it counts as changed.
        const bool baked = textCache_.bakeTint(text, px, bold, alignment.h, tint) &&
                           textCache_.get(text, px, bold, alignment.h, tint) != nullptr;
        // The flags are packed into the key so that a change in any of them makes the operation
        // differ from last frame's: bold in bit 0, horizontal alignment from bit 1, vertical from
        // bit 3, and `kBakedOp` above them.
        Op op{Op::Kind::Text,
              {},
              {sizePx, anchorPx.x, anchorPx.y, color.r, color.g, color.b, color.a, scale},
              std::uint64_t(bold) | std::uint64_t(alignment.h) << 1 | std::uint64_t(alignment.v) << 3 |
                  kBakedOp * std::uint64_t(baked)};
        op.text = std::string(text);
        return note(std::move(op));
    }
    const TextTexture* t = nullptr;
    // `t` is assigned inside the condition. If the tinted texture cannot be had, `t` stays null,
    // `baked` is false and the untinted texture is fetched instead.
    const bool baked = textCache_.bakeTint(text, px, bold, alignment.h, tint) &&
                       (t = textCache_.get(text, px, bold, alignment.h, tint)) != nullptr;
    if (!t) t = textCache_.get(text, px, bold, alignment.h);
    if (!t) return;
    const float w = float(t->w) * scale, h = float(t->h) * scale;
    float x = anchorPx.x, y = anchorPx.y;
    if (alignment.h == HAlign::Centre) x -= w * 0.5f;
    if (alignment.h == HAlign::Right) x -= w;
    if (alignment.v == VAlign::Middle) y -= h * 0.5f;
    if (alignment.v == VAlign::Bottom) y -= h;
    // A text 81 pixels wide centred on 100 would start at 59.5 and is moved to 60. Scaled text is
    // resampled anyway and keeps its fractional place, so it moves smoothly while growing.
    if (scale == 1.0f) {  // whole pixels keep unscaled glyphs crisp
        x = std::round(x);
        y = std::round(y);
    }
    // The ink is chosen by the log's size before this text is appended, which is the index the
    // text will have in the log; the append therefore has to stay after this line.
    const SDL_Color c = baked   ? SDL_Color{255, 255, 255, 255}
                        : inked ? toSdl(textInk_(textLog_->size()).withAlpha(1.0f))
                                : toSdl(color);
    flush();
    SDL_SetTextureColorMod(t->texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(t->texture, c.a);
    const SDL_FRect dst{x, y, w, h};
    if (!textsHidden_ && (!textInk_ || textLog_)) SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
    // Logged even when hidden, with the corner after alignment and rounding, and with the
    // requested colour rather than the ink.
    if (textLog_) textLog_->push_back({std::string(text), {x, y}, {w, h}, float(px) * scale, color});
}

void Painter::clip(Vec2 topLeftPx, Vec2 sizePx) {
    if (!renderer_) return;
    if (recording_) return note({Op::Kind::Clip, {}, {topLeftPx.x, topLeftPx.y, sizePx.x, sizePx.y}});
    // Queued sprites were drawn under the previous clip and have to go out before it changes.
    flush();
    // The corner is rounded down and the size up: x = 10.6 with width 20.3 becomes 10 with width
    // 21. Negative sizes become zero.
    const SDL_Rect r{int(std::floor(topLeftPx.x)), int(std::floor(topLeftPx.y)), std::max(0, int(std::ceil(sizePx.x))),
                     std::max(0, int(std::ceil(sizePx.y)))};
    SDL_RenderSetClipRect(renderer_, &r);
}

void Painter::unclip() {
    if (!renderer_) return;
    if (recording_) return note({Op::Kind::Unclip});
    flush();
    // There is no stack of clips; this lifts the restriction altogether rather than returning to
    // an earlier rectangle.
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// ---------------------------------------------------------------------------------------------
bool Painter::cachedPicture(std::uint64_t key, PixelBox where, Color ground,
                            const std::function<void(Painter&)>& paint) {
    // Runs in both modes, so that by the time a copy is drawn or noted the texture exists and
    // `paint` is no longer needed.
    if (!preparePicture(key, where, ground, paint)) return false;
    if (recording_) {
        // `paint` may hold references to the caller's locals: the picture is made now, only its
        // copy waits for the end of the frame.
        note({Op::Kind::Picture, {}, {float(where.x), float(where.y), float(where.w), float(where.h)}, key});
        return true;
    }
    showPicture(key, where);
    return true;
}

bool Painter::preparePicture(std::uint64_t key, PixelBox where, Color ground,
                             const std::function<void(Painter&)>& paint) {
    constexpr int kMaxSide = 4096;
    if (!renderer_ || !targetsWork_ || where.w <= 0 || where.h <= 0 || where.w > kMaxSide || where.h > kMaxSide)
        return false;
    // Whatever is queued belongs to the current target and has to be drawn before the target is
    // switched below.
    flush();
    auto it = pictures_.find(key);
    if (it != pictures_.end() && (it->second.w != where.w || it->second.h != where.h)) {
        SDL_DestroyTexture(it->second.texture);  // a key reused for another size: made again
        pictures_.erase(it);
        it = pictures_.end();
    }
    if (it == pictures_.end()) {
        // At 256 pictures the one unused for longest makes room, found by a plain scan.
        if (pictures_.size() >= kMaxPictures) {
            auto oldest = std::min_element(pictures_.begin(), pictures_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUsed < b.second.lastUsed;
            });
            SDL_DestroyTexture(oldest->second.texture);
            pictures_.erase(oldest);
        }
        SDL_Texture* tex =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, where.w, where.h);
        // The target and clip in force are read before the switch and put back afterwards, so a
        // picture can be made in the middle of a clipped frame, or while another picture is being
        // painted.
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_Rect clipRect{};
        const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
        if (clipped) SDL_RenderGetClipRect(renderer_, &clipRect);
        if (!tex || SDL_SetRenderTarget(renderer_, tex) != 0) {
            log::warn("render: cannot draw into a texture ({}); drawing directly", SDL_GetError());
            if (tex) SDL_DestroyTexture(tex);
            // One failure turns pictures off for the rest of this painter's life; later calls
            // return false straight away and callers draw directly.
            targetsWork_ = false;
            return false;
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        const SDL_Color g = toSdl(ground);
        // The alpha is written as zero whatever `ground` holds; only its colour counts.
        SDL_SetRenderDrawColor(renderer_, g.r, g.g, g.b, 0);
        SDL_RenderClear(renderer_);
        const bool recording = std::exchange(recording_, false);  // the picture's own drawing is drawn
        paint(*this);
        // `paint` may run inside an open batch, so its sprites can still be queued; they have to
        // reach the picture before the target is switched back.
        flush();
        recording_ = recording;
        SDL_SetRenderTarget(renderer_, previous);
        if (clipped) SDL_RenderSetClipRect(renderer_, &clipRect);
        // Inserted only after `paint` has finished, since `paint` may itself add or remove
        // pictures and an iterator taken earlier might no longer be valid.
        it = pictures_.emplace(key, Picture{tex, where.w, where.h, frame_}).first;
    }
    it->second.lastUsed = frame_;
    return true;
}

void Painter::showPicture(std::uint64_t key, PixelBox where) {
    const auto it = pictures_.find(key);
    // A picture that has been freed in the meantime is skipped without drawing anything.
    if (it == pictures_.end()) return;
    // Showing a picture counts as use, which keeps it from being freed by `clear` or pushed out
    // when the store is full.
    it->second.lastUsed = frame_;
    const SDL_Rect dst{where.x, where.y, where.w, where.h};
    SDL_SetTextureColorMod(it->second.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(it->second.texture, 255);
    SDL_RenderCopy(renderer_, it->second.texture, nullptr, &dst);
}

}  // namespace rf

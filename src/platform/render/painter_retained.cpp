// Retained frames of the Painter: a frame's drawing calls are noted, compared with the last
// frame's, and only the places where they differ are drawn again. Every call that touches such a
// place is drawn there again, in its order, clipped to it, so the pixels come out as a full draw
// would make them; the rest of the target keeps the last frame's pixels.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/render/painter.h"
#include "platform/render/pixel_boxes.h"

namespace rf {

namespace {

// Pixels around a call's outline that it may still touch: the anti-aliased rim, rounding to pixels.
constexpr float kMargin = 3.0f;

// Takes the corners in either order and rounds outward after adding the margin, so the box is
// never smaller than the shape. An x range of 10.4 to 20.2 becomes 7.4 to 23.2, then 7 to 24: a
// width of 17.
PixelBox boxOf(float x0, float y0, float x1, float y1) {
    const int l = int(std::floor(std::min(x0, x1) - kMargin)), t = int(std::floor(std::min(y0, y1) - kMargin));
    const int r = int(std::ceil(std::max(x0, x1) + kMargin)), b = int(std::ceil(std::max(y0, y1) + kMargin));
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

}  // namespace

void Painter::beginRetainedFrame() {
    // Sprites still waiting in a batch belong to what was drawn before, so they go out before
    // noting starts.
    flush();
    ops_.clear();
    recordingOutput_ = outputSize();
    recording_ = true;
}

// Stores the call with the box of pixels it may touch. replayWithin skips a call whose box misses
// the place being redrawn, so a box too large only costs time, while one too small would leave
// stale pixels behind.
void Painter::note(Op op) {
    const auto& f = op.f;
    const Vec2 out = recordingOutput_;
    switch (op.kind) {
        case Op::Kind::Clear:
        case Op::Kind::Clip:
        case Op::Kind::Unclip:
            // The box is the whole target, so a Clear overlaps each place inside it and is
            // replayed there, beneath the calls that follow it.
            op.box = {0, 0, int(out.x), int(out.y)};
            break;
        case Op::Kind::Sprite:
        case Op::Kind::Filled: {
            // Turned, a sprite stays inside the circle around its corners.
            const float w = std::fabs(f[2]) * 0.5f, h = std::fabs(f[3]) * 0.5f;
            // Full turns count as unturned: 360 and 720 both leave a remainder of 0. A 30 by 40
            // sprite has half sizes 15 and 20; turned, it gets hypot(15, 20) = 25 both ways, a 50
            // by 50 box before the margin.
            const bool turned = std::fmod(f[4], 360.0f) != 0.0f;
            const float rx = turned ? std::hypot(w, h) : w, ry = turned ? std::hypot(w, h) : h;
            op.box = boxOf(f[0] - rx, f[1] - ry, f[0] + rx, f[1] + ry);
            break;
        }
        case Op::Kind::RoundedRect:
            op.box = boxOf(f[0] - std::fabs(f[2]) * 0.5f, f[1] - std::fabs(f[3]) * 0.5f, f[0] + std::fabs(f[2]) * 0.5f,
                           f[1] + std::fabs(f[3]) * 0.5f);
            break;
        case Op::Kind::Circle:
            op.box = boxOf(f[0] - f[2], f[1] - f[2], f[0] + f[2], f[1] + f[2]);
            break;
        case Op::Kind::Line: {
            // Lines thinner than one pixel are boxed as one pixel wide, half a pixel to each side.
            const float hw = std::max(f[4], 1.0f) * 0.5f;
            op.box = boxOf(std::min(f[0], f[2]) - hw, std::min(f[1], f[3]) - hw, std::max(f[0], f[2]) + hw,
                           std::max(f[1], f[3]) + hw);
            break;
        }
        case Op::Kind::Polygon: {
            // A polygon without points is dropped here and never enters the list, which also keeps
            // points[0] below valid.
            if (op.points.empty()) return;
            float x0 = op.points[0].x, y0 = op.points[0].y, x1 = x0, y1 = y0;
            for (const Vec2 p : op.points) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            op.box = boxOf(x0, y0, x1, y1);
            break;
        }
        case Op::Kind::Text: {
            // Placed as text() places it, from the size of the cached texture.
            const auto h = HAlign((op.key >> 1) & 3u);
            // The key packs the text's settings: bit 0 is the flag passed on to the cache, bits 1
            // and 2 the horizontal alignment, bits 3 and 4 the vertical. replay() unpacks it the
            // same way, so both must change together.
            const auto v = VAlign((op.key >> 3) & 3u);
            const TextTexture* t = textCache_.get(op.text, TextSystem::clampSize(f[0]), (op.key & 1u) != 0, h);
            // Text that yields no texture is not noted, so it is missing from the replay as well.
            if (!t) return;
            // f[7] scales the texture's size. A texture 100 wide at scale 2, centred on x = 300,
            // spans 200 to 400 before the margin.
            const float w = float(t->w) * f[7], th = float(t->h) * f[7];
            float x = f[1], y = f[2];
            if (h == HAlign::Centre) x -= w * 0.5f;
            if (h == HAlign::Right) x -= w;
            if (v == VAlign::Middle) y -= th * 0.5f;
            if (v == VAlign::Bottom) y -= th;
            op.box = boxOf(x, y, x + w, y + th);
            break;
        }
        case Op::Kind::Picture:
            op.box = boxOf(f[0], f[1], f[0] + f[2], f[1] + f[3]);
            break;
    }
    // The flag is taken as it stands when the call is noted; endLayeredFrame() later splits the
    // calls by it.
    op.moving = moving_;
    ops_.push_back(std::move(op));
}

// Draws one noted call through the ordinary drawing methods. Both end methods clear recording_
// before they get here. The colour sits at a different place in f for each kind: from 3 for texts
// and circles, from 0 for clears and polygons, otherwise from 5.
void Painter::replay(const Op& op) {
    const auto& f = op.f;
    const Color c = op.kind == Op::Kind::Text                                    ? Color{f[3], f[4], f[5], f[6]}
                    : op.kind == Op::Kind::Circle                                ? Color{f[3], f[4], f[5], f[6]}
                    : op.kind == Op::Kind::Clear || op.kind == Op::Kind::Polygon ? Color{f[0], f[1], f[2], f[3]}
                                                                                 : Color{f[5], f[6], f[7], f[8]};
    switch (op.kind) {
        case Op::Kind::Clear: {
            // Clearing ignores the clip; filling the place without blending is the same inside it.
            flush();
            const SDL_Color s{Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), Color::toByte(c.a)};
            SDL_BlendMode mode{};
            // The blend mode is shared renderer state, so it is put back after the fill. Blending
            // has to be off because a clear colour with alpha below full would otherwise mix with
            // the old pixels.
            SDL_GetRenderDrawBlendMode(renderer_, &mode);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, s.r, s.g, s.b, s.a);
            SDL_RenderFillRect(renderer_, nullptr);
            SDL_SetRenderDrawBlendMode(renderer_, mode);
            break;
        }
        case Op::Kind::Sprite:
        case Op::Kind::Filled: {
            // In a batch as it was drawn, or alone.
            const bool batched = (op.key & kBatchedOp) != 0;
            if (!batched) flush();
            // The depth is set only for this one call and restored below, so replaying leaves the
            // caller's batch state as it was.
            const int depth = std::exchange(batchDepth_, batched ? 1 : 0);
            if (op.kind == Op::Kind::Sprite) {
                sprite(op.sprite, {f[0], f[1]}, {f[2], f[3]}, f[4], c);
            } else {
                // For filled sprites the key holds the fill mode together with the flag bits,
                // which are masked off before the cast.
                spriteFilled(op.sprite, {f[0], f[1]}, {f[2], f[3]}, f[4], c, f[9],
                             FillMode(op.key & ~(kBatchedOp | kBakedOp)));
            }
            batchDepth_ = depth;
            break;
        }
        case Op::Kind::RoundedRect:
            roundedRect({f[0], f[1]}, {f[2], f[3]}, f[4], c);
            break;
        case Op::Kind::Circle:
            circle({f[0], f[1]}, f[2], c);
            break;
        case Op::Kind::Line:
            line({f[0], f[1]}, {f[2], f[3]}, f[4], c, op.key != 0);
            break;
        case Op::Kind::Polygon:
            convexPolygon(op.points, c);
            break;
        case Op::Kind::Text:
            text(op.text, f[0], {f[1], f[2]}, {HAlign((op.key >> 1) & 3u), VAlign((op.key >> 3) & 3u)}, c,
                 (op.key & 1u) != 0, f[7]);
            break;
        case Op::Kind::Picture:
            flush();
            showPicture(op.key, {int(f[0]), int(f[1]), int(f[2]), int(f[3])});
            break;
        case Op::Kind::Clip:
        case Op::Kind::Unclip:
            break;  // replayWithin keeps the clip
    }
}

// Draws the part of the list that touches the area, in its order, clipped to the area and to
// whatever Clip call is in force.
void Painter::replayWithin(const PixelBox& area, const std::vector<Op>& ops) {
    const Vec2 out = outputSize();
    const bool whole = area.x <= 0 && area.y <= 0 && area.x + area.w >= int(out.x) && area.y + area.h >= int(out.y);
    const auto setClip = [&](const PixelBox* opClip) {
        // Waiting sprites must go out under the old clip before it changes, or they would be cut
        // by the new one.
        flush();
        if (whole && !opClip) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            return;
        }
        const PixelBox b = opClip ? boxes::intersect(*opClip, area) : area;
        const SDL_Rect r{b.x, b.y, b.w, b.h};
        SDL_RenderSetClipRect(renderer_, &r);
    };
    std::optional<PixelBox> opClip;
    setClip(nullptr);
    for (const Op& op : ops) {
        if (op.kind == Op::Kind::Clip) {
            const auto& f = op.f;
            // A Clip replaces the one before it instead of nesting, and Unclip goes back to the
            // area alone. Negative sizes become 0.
            opClip = PixelBox{int(std::floor(f[0])), int(std::floor(f[1])), std::max(0, int(std::ceil(f[2]))),
                              std::max(0, int(std::ceil(f[3])))};
            setClip(&*opClip);
        } else if (op.kind == Op::Kind::Unclip) {
            opClip.reset();
            setClip(nullptr);
        } else if (boxes::overlap(op.box, area) && (!opClip || boxes::overlap(op.box, *opClip))) {
            const PixelBox clip = opClip ? boxes::intersect(*opClip, area) : area;
            // A cut marks the part of a steady call that endLayeredFrame() draws later, over the
            // moving calls, so here only what surrounds it is drawn. A width of 0 means no cut.
            if (op.cut.w > 0 && boxes::overlap(op.cut, clip)) {
                replayAround(op, clip);
                // replayAround() leaves the clip on the last band it drew, so the clip for the
                // following calls is set again.
                setClip(opClip ? &*opClip : nullptr);
            } else {
                replay(op);
            }
        }
    }
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// Compares the two frames call by call at the same index, then redraws the places that differ.
// Returns false when nothing had to be drawn: the calls are equal, or those that differ lie
// outside the target.
bool Painter::endRetainedFrame() {
    recording_ = false;
    const Vec2 out = outputSize();
    const PixelBox whole{0, 0, int(out.x), int(out.y)};
    // One call more or less shifts the indices, so a different count redraws everything, as do a
    // new target size and a missing last frame.
    bool full = !retainedValid_ || out != lastOutput_ || ops_.size() != lastOps_.size();
    std::vector<PixelBox> places;
    for (std::size_t i = 0; !full && i < ops_.size(); ++i) {
        if (ops_[i] == lastOps_[i]) continue;
        const Op::Kind k = ops_[i].kind;
        if (k == Op::Kind::Clear || k == Op::Kind::Clip || k == Op::Kind::Unclip) full = true;
        // Both boxes are needed: a sprite that moved must be wiped from its old place and drawn at
        // its new one.
        for (const PixelBox& b : {ops_[i].box, lastOps_[i].box}) {
            const PixelBox inside = boxes::intersect(b, whole);
            if (inside.w > 0 && inside.h > 0) places.push_back(inside);
        }
    }
    if (!full) boxes::mergeOverlapping(places);  // places that overlap become one
    // Summed after merging, so overlapping places are not counted twice. Too many places, or too
    // large a share of the target, turn into one full draw.
    long area = 0;
    for (const PixelBox& p : places) area += long(p.w) * p.h;
    if (places.size() > boxes::kMaxPlaces || double(area) > boxes::kFullShare * double(whole.w) * double(whole.h))
        full = true;
    if (full) {
        places = {whole};
        area = long(whole.w) * whole.h;
    }
    for (const PixelBox& p : places) replayWithin(p, ops_);
    retainedPixels_ = area;
    retainedValid_ = true;
    lastOutput_ = out;
    // This frame's calls become the ones the next frame is compared with; the older list is
    // swapped out and emptied.
    lastOps_.swap(ops_);
    ops_.clear();
    return !places.empty();
}

}  // namespace rf

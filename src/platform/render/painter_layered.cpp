// Layered frames of the Painter: a frame's drawing calls are noted and split into the steady ones,
// drawn into a picture of the whole target that is kept from frame to frame and drawn again only
// where its calls changed, and the moving ones, drawn over its copy every frame. On the software
// renderer every pixel costs the processor: a board of bricks, numbers and panels that stays put
// costs one plain copy, and only the balls in flight are blended again.
#include <SDL.h>

#include <algorithm>
#include <utility>

#include "platform/render/painter.h"
#include "platform/render/pixel_boxes.h"

namespace rf {

bool Painter::beginLayeredFrame() {
    // A text log, hidden or inked texts ask for every call drawn as it comes, in the caller's state.
    if (!renderer_ || !layersOn_ || !software_ || !targetsWork_ || recording_ || textLog_ || textsHidden_ || textInk_)
        return false;
    flush();
    ops_.clear();
    recordingOutput_ = outputSize();
    recording_ = true;
    layering_ = true;
    moving_ = false;
    return true;
}

void Painter::replayAround(const Op& op, const PixelBox& clip) {
    // The clip less the cut: the bands above and below it, and beside it between them.
    const PixelBox& c = op.cut;
    const int top = std::max(clip.y, c.y), bottom = std::min(clip.y + clip.h, c.y + c.h);
    const PixelBox bands[4] = {{clip.x, clip.y, clip.w, top - clip.y},
                               {clip.x, bottom, clip.w, clip.y + clip.h - bottom},
                               {clip.x, top, c.x - clip.x, bottom - top},
                               {c.x + c.w, top, clip.x + clip.w - (c.x + c.w), bottom - top}};
    for (const PixelBox& b : bands) {
        const PixelBox band = boxes::intersect(b, clip);
        if (band.w <= 0 || band.h <= 0) continue;
        flush();
        const SDL_Rect r{band.x, band.y, band.w, band.h};
        SDL_RenderSetClipRect(renderer_, &r);
        replay(op);
    }
    flush();
}

std::vector<PixelBox> Painter::changedPlaces(const std::vector<Op>& now, const std::vector<Op>& last) const {
    const Vec2 out = outputSize();
    const PixelBox whole{0, 0, int(out.x), int(out.y)};
    // The calls that differ lie between a run both frames start with and a run both end with: a
    // brick gone or a number changed is one short run, wherever it is in the frame.
    std::size_t head = 0;
    while (head < now.size() && head < last.size() && now[head] == last[head]) ++head;
    std::size_t tail = 0;
    while (tail < now.size() - head && tail < last.size() - head &&
           now[now.size() - 1 - tail] == last[last.size() - 1 - tail])
        ++tail;
    std::vector<PixelBox> places;
    // A call kept in both whose cut moved is drawn again where it was cut and is cut now.
    const auto sameCut = [](const Op& a, const Op& b) {
        return a.cut.x == b.cut.x && a.cut.y == b.cut.y && a.cut.w == b.cut.w && a.cut.h == b.cut.h;
    };
    const auto cutMoved = [&](const Op& a, const Op& b) {
        if (sameCut(a, b)) return;
        for (const PixelBox& c : {a.cut, b.cut}) {
            const PixelBox inside = boxes::intersect(boxes::intersect(c, a.box), whole);
            if (c.w > 0 && inside.w > 0 && inside.h > 0) places.push_back(inside);
        }
    };
    for (std::size_t i = 0; i < head; ++i) cutMoved(now[i], last[i]);
    for (std::size_t i = 0; i < tail; ++i) cutMoved(now[now.size() - 1 - i], last[last.size() - 1 - i]);
    for (const auto* ops : {&now, &last}) {
        for (std::size_t i = head; i + tail < ops->size(); ++i) {
            const Op& op = (*ops)[i];
            if (op.kind == Op::Kind::Clear || op.kind == Op::Kind::Clip || op.kind == Op::Kind::Unclip) return {whole};
            const PixelBox inside = boxes::intersect(op.box, whole);
            if (inside.w > 0 && inside.h > 0) places.push_back(inside);
        }
    }
    boxes::mergeOverlapping(places);
    long area = 0;
    for (const PixelBox& p : places) area += long(p.w) * p.h;
    if (places.size() > boxes::kMaxPlaces || double(area) > boxes::kFullShare * double(whole.w) * double(whole.h))
        return {whole};
    return places;
}

void Painter::endLayeredFrame() {
    if (!layering_) return;
    recording_ = false;
    layering_ = false;
    moving_ = false;
    const Vec2 out = outputSize();
    const PixelBox whole{0, 0, int(out.x), int(out.y)};

    // Split the calls. Before the first moving one every call is steady; after it, a steady call
    // joins the picture (drawn before the moving ones) only when no call it would pass touches
    // it, so the order of every pair of calls that meet stays as it was.
    layerOps_.clear();
    overOps_.clear();
    blockers_.clear();
    bool usable = !ops_.empty() && ops_.front().kind == Op::Kind::Clear;
    bool clipOpen = false, pastMoving = false;
    PixelBox blocked{};
    for (const Op& op : ops_) {
        if (!usable) break;
        const bool clipCall = op.kind == Op::Kind::Clip || op.kind == Op::Kind::Unclip;
        if (!pastMoving && !op.moving) {
            if (clipCall) clipOpen = op.kind == Op::Kind::Clip;
            layerOps_.push_back(op);
            continue;
        }
        // A clip around or after the moving calls: drawn as a whole, call by call.
        if (clipOpen || clipCall) {
            usable = false;
            break;
        }
        PixelBox reach = op.box;  // where it is drawn over the moving calls
        bool over = op.moving;
        if (!over && pastMoving && boxes::overlap(op.box, blocked)) {
            // Where it meets what it would pass, as one box: only there must it come after them.
            bool met = false;
            for (const PixelBox& b : blockers_) {
                if (!boxes::overlap(op.box, b)) continue;
                const PixelBox meet = boxes::intersect(op.box, b);
                reach = met ? boxes::unite(reach, meet) : meet;
                met = true;
            }
            over = met;
        }
        if (!over) {
            layerOps_.push_back(op);
            continue;
        }
        Op split = op;
        if (!op.moving && (reach.w < op.box.w || reach.h < op.box.h)) {
            split.cut = reach;
            layerOps_.push_back(split);
        }
        blocked = blockers_.empty() ? reach : boxes::unite(blocked, reach);
        blockers_.push_back(reach);
        overOps_.push_back(std::move(split));
        pastMoving = true;
    }

    if (usable && (!layer_ || layerSize_ != out)) {
        if (layer_) SDL_DestroyTexture(layer_);
        layer_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, whole.w, whole.h);
        layerSize_ = out;
        lastLayerOps_.clear();
        if (layer_) SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    }
    if (!usable || !layer_) {
        replayWithin(whole, ops_);
        layerPixels_ = 0;
        ops_.clear();
        return;
    }

    const std::vector<PixelBox> places =
        lastLayerOps_.empty() ? std::vector<PixelBox>{whole} : changedPlaces(layerOps_, lastLayerOps_);
    layerPixels_ = 0;
    if (!places.empty()) {
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        if (SDL_SetRenderTarget(renderer_, layer_) != 0) {
            SDL_DestroyTexture(layer_);
            layer_ = nullptr;
            lastLayerOps_.clear();
            replayWithin(whole, ops_);
            ops_.clear();
            return;
        }
        for (const PixelBox& p : places) {
            replayWithin(p, layerOps_);
            layerPixels_ += long(p.w) * p.h;
        }
        SDL_SetRenderTarget(renderer_, previous);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, layer_, nullptr, nullptr);
    for (const Op& op : overOps_) {
        if (op.cut.w <= 0) {
            replay(op);
            continue;
        }
        flush();
        const SDL_Rect r{op.cut.x, op.cut.y, op.cut.w, op.cut.h};
        SDL_RenderSetClipRect(renderer_, &r);
        replay(op);
        flush();
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    flush();
    lastLayerOps_.swap(layerOps_);
    ops_.clear();
}

}  // namespace rf

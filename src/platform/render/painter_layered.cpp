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
    // A text log or hidden texts ask for every call drawn as it comes, in the caller's state.
    if (!renderer_ || !layersOn_ || !software_ || !targetsWork_ || recording_ || textLog_ || textsHidden_) return false;
    flush();
    ops_.clear();
    recordingOutput_ = outputSize();
    recording_ = true;
    layering_ = true;
    moving_ = false;
    return true;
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
        bool over = op.moving;
        if (!over && pastMoving && boxes::overlap(op.box, blocked))
            over = std::any_of(blockers_.begin(), blockers_.end(),
                               [&](const PixelBox& b) { return boxes::overlap(op.box, b); });
        if (!over) {
            layerOps_.push_back(op);
            continue;
        }
        blocked = blockers_.empty() ? op.box : boxes::unite(blocked, op.box);
        blockers_.push_back(op.box);
        overOps_.push_back(op);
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
    for (const Op& op : overOps_) replay(op);
    flush();
    lastLayerOps_.swap(layerOps_);
    ops_.clear();
}

}  // namespace rf

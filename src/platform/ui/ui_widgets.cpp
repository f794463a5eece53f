/*
 * Turns placed UI elements into painter calls and plays small looping animations on UI objects.
 * Drawing starts from a placement in canvas units with y up, which is converted to screen pixels
 * with y down before anything reaches the painter. Images go on to a sprite, a partly filled shape
 * or a rounded panel, and panels and their shadows remember a key from their last draw so that an
 * unchanged one can be copied from a picture. Labels render their text at canvas size, stretch it,
 * and record where it ended up. Animations capture an object's resting values when enabled, write
 * offsets from them each frame, and put them back when disabled or switched to another kind.
 */
#include "platform/ui/ui_widgets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/tween/tween.h"

namespace rf {

namespace {

// Darkening touches only the colour channels and inherited opacity only the alpha, so the two can
// be applied independently.
Color shade(Color c, float darken, float alpha) { return {c.r * darken, c.g * darken, c.b * darken, c.a * alpha}; }

/// A rounded rectangle turned on screen (the painter's own one is upright only).
void roundedBox(Painter& p, const UiPixelBox& b, float radius, Color c) {
    if (std::fabs(b.rotationDeg) < 0.01f) {
        p.roundedRect(b.centre, b.size, radius, c);
        return;
    }
    const Vec2 half{std::fabs(b.size.x) * 0.5f, std::fabs(b.size.y) * 0.5f};
    // Anything under half a pixel wide or high is dropped before the polygon is built.
    if (half.x < 0.25f || half.y < 0.25f) return;
    // The radius may not exceed half the shorter side, or the corner centres computed below would
    // cross over.
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    // Segments per corner grow with the radius: 10 px gives int(6) + 2 = 8, so 36 points in all,
    // and from about 37 px the cap of 24 holds.
    const int segments = radius < 0.5f ? 1 : std::clamp(int(radius * 0.6f) + 2, 2, 24);
    const float r = b.rotationDeg * kPi / 180.0f;
    const float cs = std::cos(r), sn = std::sin(r);
    const Vec2 inner{half.x - radius, half.y - radius};
    // Corners in y-up local space, counter-clockwise from top-right.
    const Vec2 corners[4] = {{inner.x, inner.y}, {-inner.x, inner.y}, {-inner.x, -inner.y}, {inner.x, -inner.y}};
    std::vector<Vec2> pts;
    pts.reserve(std::size_t(4 * (segments + 1)));
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s <= segments; ++s) {
            // Corner k sweeps the quarter turn that starts at k * 90 degrees. The straight sides
            // need no points of their own: they join the last point of one corner to the first of
            // the next.
            const float a = float(k) * 0.5f * kPi + 0.5f * kPi * float(s) / float(segments);
            const Vec2 local = corners[k] + Vec2{std::cos(a), std::sin(a)} * radius;
            const Vec2 turned{local.x * cs - local.y * sn, local.x * sn + local.y * cs};
            pts.push_back({b.centre.x + turned.x, b.centre.y - turned.y});  // y up to y down
        }
    p.convexPolygon(pts, c);
}

float wave(float cycle) { return 0.5f - 0.5f * std::cos(2.0f * kPi * cycle); }  // 0 -> 1 -> 0

/// FNV-1a over the words that describe a picture.
std::uint64_t pictureKey(std::initializer_list<std::int64_t> words) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::int64_t w : words) {
        for (int i = 0; i < 8; ++i) {
            // Bytes are taken lowest first by shifting, so the result does not depend on the
            // machine's byte order.
            h ^= std::uint64_t(w >> (8 * i)) & 0xFFu;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// Rounds to the nearest 1/steps, so differences too small to see do not change a key: at 64 steps,
// 10.26 becomes 657.
std::int64_t quantised(float v, float steps) { return std::int64_t(std::lround(double(v) * double(steps))); }

// Eight bits per channel with red highest; colours that come to the same bytes count as the same
// look.
std::int64_t packed(Color c) {
    return (std::int64_t(Color::toByte(c.r)) << 24) | (std::int64_t(Color::toByte(c.g)) << 16) |
           (std::int64_t(Color::toByte(c.b)) << 8) | std::int64_t(Color::toByte(c.a));
}

/// Rasterising rounded rectangles is most of what a panel costs, so a panel that stays put (same
/// size, same place within its pixel, same look as in the last frame it was drawn) is drawn once
/// into a picture that is then copied. One that moved since then is drawn directly: an animation
/// would make a new picture every frame. `paint` draws the panel shifted by the given offset;
/// everything it draws lies within `half` of `centre`.
void drawSteady(Painter& painter, Vec2 centre, Vec2 half, const UiPixelBox& box,
                std::initializer_list<std::int64_t> look, Color ground, std::uint64_t& lastKey,
                const std::function<void(Painter&, Vec2)>& paint) {
    // The smallest whole-pixel box around the panel: centre 100.5 with half 20.25 spans 80.25 to
    // 120.75, giving x = 80 and w = 41.
    PixelBox where{int(std::floor(centre.x - half.x)), int(std::floor(centre.y - half.y)), 0, 0};
    where.w = int(std::ceil(centre.x + half.x)) - where.x;
    where.h = int(std::ceil(centre.y + half.y)) - where.y;
    // The centre goes in relative to the pixel box, not the screen. A panel that moved by exact
    // whole pixels therefore keeps its key and can still use its picture.
    std::uint64_t key = pictureKey({where.w, where.h, quantised(centre.x - float(where.x), 64.0f),
                                    quantised(centre.y - float(where.y), 64.0f), quantised(box.size.x, 64.0f),
                                    quantised(box.size.y, 64.0f)});
    key ^= pictureKey(look) * 31u;
    // Rotation is not part of the key, so a turned panel has to be ruled out here.
    const bool steady = std::fabs(box.rotationDeg) < 0.01f && key == lastKey;
    // Stored on every draw, after the comparison. A new look is painted directly once and becomes
    // eligible for a picture on the next draw with the same key.
    lastKey = key;
    const Vec2 shift{-float(where.x), -float(where.y)};
    if (steady && painter.cachedPicture(key, where, ground.withAlpha(0.0f), [&](Painter& p) { paint(p, shift); }))
        return;
    // Reached for a changed or turned panel, and also when the painter reports that it did not use
    // a picture; the zero shift paints at the real screen position.
    paint(painter, {});
}

/// The soft shadow of a plain panel: a few widening layers stand in for a blur.
constexpr int kShadowLayers = 4;
void shadowLayers(Painter& p, const UiPixelBox& whole, Vec2 off, float soft, float radiusPx, Color c, Vec2 shift) {
    for (int i = 0; i < kShadowLayers; ++i) {
        // With soft = 16 the four layers grow by -3.6, 0.4, 4.4 and 8.4 px. The innermost is
        // smaller than the panel, and the overlap makes the shadow densest in the middle and
        // fading outwards.
        const float grow = soft * (float(i) + 0.5f) / float(kShadowLayers) - soft * 0.35f;
        UiPixelBox layer = whole;
        layer.centre += off + shift;
        layer.size += Vec2{grow * 2.0f, grow * 2.0f};
        roundedBox(p, layer, radiusPx + std::max(grow, 0.0f), c);
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
UiPixelBox UiDrawContext::pixelBox(const UiPlacement& at, const UiBox& box) const {
    // Position goes through the full map, while size takes only its scale and the angle is carried
    // separately, so the box stays a rectangle that the painter turns about its centre.
    const Vec2 scale = at.toCanvas.scale();
    UiPixelBox b;
    b.centre = toPixels(at.toCanvas.apply(box.centre()));
    b.size = {box.width() * scale.x * unitPx.x, box.height() * scale.y * unitPx.y};
    b.rotationDeg = at.toCanvas.rotationDeg();
    return b;
}

// ---------------------------------------------------------------------------------------------
void UiImage::drawUi(const UiDrawContext& ctx, const UiPlacement& at) {
    const Color tint = shade(color, at.darken, at.alpha);
    // Leaves before the shadow too, so an image with a fully transparent colour casts none.
    if (!(tint.a > 0.0f)) return;
    UiBox box = at.rect;
    if (sprite && preserveAspect) {
        const float aspect = sprite->aspect();
        Vec2 size = box.size();
        // Shrinks the side that is too long and keeps the box centred: a square sprite in a 200 x
        // 100 box gets 100 x 100.
        if (size.y > 0.0f && size.x / size.y > aspect)
            size.x = size.y * aspect;
        else if (aspect > 0.0f)
            size.y = size.x / aspect;
        const Vec2 c = box.centre();
        box = {c - size * 0.5f, c + size * 0.5f};
    }
    // The smaller of the two scales serves for radius, shadow offset and softness, so corners stay
    // circular when an element is stretched unevenly.
    const float unitScale = std::min(at.toCanvas.scale().x, at.toCanvas.scale().y);
    const float radiusPx = ctx.pixels(cornerRadius) * unitScale;
    const UiPixelBox whole = ctx.pixelBox(at, box);

    if (shadow) {
        // The vertical offset is negated because canvas y points up and pixel y points down.
        const Vec2 off{shadow->offset.x * ctx.unitPx.x * unitScale, -shadow->offset.y * ctx.unitPx.y * unitScale};
        const float alpha = shadow->color.a * at.alpha;
        if (sprite) {
            ctx.painter.sprite(*sprite, whole.centre + off, whole.size, whole.rotationDeg,
                               shadow->color.withAlpha(alpha));
        } else {
            // Each of the four layers gets 0.4 of the shadow's alpha. At alpha 0.5 that is 0.2 per
            // layer, which under ordinary blending builds up to about 0.59 where all four overlap.
            drawPanelShadow(ctx, whole, off, ctx.pixels(shadow->softness) * unitScale, radiusPx,
                            shadow->color.withAlpha(alpha / float(kShadowLayers) * 1.6f));
        }
    }

    // The shadow is already drawn by now, at full size whatever the fill amount.
    const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
    if (!(fill > 0.0f)) return;
    if (sprite) {
        if (fill >= 1.0f)
            ctx.painter.sprite(*sprite, whole.centre, whole.size, whole.rotationDeg, tint);
        else
            ctx.painter.spriteFilled(*sprite, whole.centre, whole.size, whole.rotationDeg, tint, fill,
                                     fillMode == UiFill::Radial ? FillMode::Radial360 : FillMode::Horizontal);
        return;
    }
    // A radial fill on a plain panel uses the square shape, so the corner radius plays no part
    // until the fill is complete.
    if (fill < 1.0f && fillMode == UiFill::Radial) {
        ctx.painter.spriteFilled(SpriteShape::Square, whole.centre, whole.size, whole.rotationDeg, tint, fill,
                                 FillMode::Radial360);
        return;
    }
    if (fill < 1.0f) {  // a bar that grows from the left
        // Cut in canvas units before conversion, so the bar still follows the element's scale and
        // rotation: 200 units at 0.25 leaves 50, with the left edge fixed.
        box.max.x = box.min.x + box.width() * fill;
        roundedBox(ctx.painter, ctx.pixelBox(at, box), radiusPx, tint);
        return;
    }
    drawPanel(ctx, whole, radiusPx, tint);
}

void UiImage::drawPanelShadow(const UiDrawContext& ctx, const UiPixelBox& whole, Vec2 off, float soft, float radiusPx,
                              Color layerColor) {
    // The factor 0.525 is the growth of the last layer in shadowLayers (0.875 - 0.35). The two
    // must change together, or the outer layer would be cut off in the cached picture.
    const float reach = std::max(soft * 0.525f, 0.0f) + 2.0f;  // widest layer plus its soft rim
    const Vec2 half{std::fabs(whole.size.x) * 0.5f + reach, std::fabs(whole.size.y) * 0.5f + reach};
    // The shadow keeps its own key, apart from the panel's. With a shared one, each would
    // overwrite the other's and neither would look steady.
    drawSteady(ctx.painter, whole.centre + off, half, whole,
               {0x5348414457, quantised(soft, 64.0f), quantised(radiusPx, 64.0f), packed(layerColor)}, layerColor,
               lastShadowKey_,
               [&](Painter& p, Vec2 shift) { shadowLayers(p, whole, off, soft, radiusPx, layerColor, shift); });
}

void UiImage::drawPanel(const UiDrawContext& ctx, const UiPixelBox& box, float radiusPx, Color color) {
    const Vec2 half{std::fabs(box.size.x) * 0.5f + 2.0f, std::fabs(box.size.y) * 0.5f + 2.0f};
    drawSteady(ctx.painter, box.centre, half, box, {0x50414E454C, quantised(radiusPx, 64.0f), packed(color)}, color,
               lastPanelKey_, [&](Painter& p, Vec2 shift) {
                   UiPixelBox moved = box;
                   moved.centre += shift;
                   roundedBox(p, moved, radiusPx, color);
               });
}

// Reports the raw value; only drawing clamps it to 0..1.
void UiImage::report(StateReport& r) const { r.object["fillAmount"] = fillAmount; }

// ---------------------------------------------------------------------------------------------
void UiLabel::drawUi(const UiDrawContext& ctx, const UiPlacement& at) {
    // Cleared first, so that each early return below leaves no stale position from a previous
    // frame.
    shown_.reset();
    if (text.empty()) return;
    // Labels ignore the placement's darken factor and take only its opacity.
    const Color tint = shade(color, 1.0f, at.alpha);
    if (!(tint.a > 0.0f)) return;
    // The texture is made at the canvas size; animated scales stretch it instead of rendering again.
    cache_.set(text, ctx.pixels(fontSize * ctx.textScale), bold);
    // Only the vertical scale and the anchor position come from the map, so text under an uneven
    // scale keeps its proportions, and no rotation is passed on.
    float scale = at.toCanvas.scale().y;
    if (!(scale > 0.0f)) return;

    const UiBox& r = at.rect;
    Vec2 anchor = r.centre();
    if (alignment.h == HAlign::Left) anchor.x = r.min.x;
    if (alignment.h == HAlign::Right) anchor.x = r.max.x;
    if (alignment.v == VAlign::Top) anchor.y = r.max.y;
    if (alignment.v == VAlign::Bottom) anchor.y = r.min.y;
    const Vec2 anchorPx = ctx.toPixels(at.toCanvas.apply(anchor));

    const Vec2 block = cache_.measure();
    if (shrinkToFit) {
        // Room and text block are both measured before animated scales, so an animation does not
        // alter the fit. A 300 x 40 block in 240 x 50 gives 0.8; text is never enlarged, and a
        // side without room is ignored.
        const Vec2 room{r.width() * ctx.unitPx.x, r.height() * ctx.unitPx.y};
        float fit = 1.0f;
        if (block.x > room.x && room.x > 0.0f) fit = room.x / block.x;
        if (block.y > room.y && room.y > 0.0f) fit = std::min(fit, room.y / block.y);
        scale *= fit;
    }
    if (shadow) {
        // A shadow is not text to read: checks of the texts a frame showed leave it out.
        std::vector<DrawnText>* log = ctx.painter.textLog();
        ctx.painter.logTexts(nullptr);
        const Vec2 off{shadow->offset.x * ctx.unitPx.x * scale, -shadow->offset.y * ctx.unitPx.y * scale};
        cache_.draw(ctx.painter, anchorPx + off, alignment, shadow->color.withAlpha(shadow->color.a * at.alpha), scale);
        // Has to be put back before the next draw, or the label's own text would be missing from
        // the log.
        ctx.painter.logTexts(log);
    }
    cache_.draw(ctx.painter, anchorPx, alignment, tint, scale);

    const Vec2 size = block * scale;
    // The anchor is the point the text is aligned to, so it is moved to the block's top-left
    // corner. Pixel y points down, hence bottom alignment subtracts the height and top needs no
    // change.
    Vec2 topLeft = anchorPx;
    if (alignment.h == HAlign::Centre) topLeft.x -= size.x * 0.5f;
    if (alignment.h == HAlign::Right) topLeft.x -= size.x;
    if (alignment.v == VAlign::Middle) topLeft.y -= size.y * 0.5f;
    if (alignment.v == VAlign::Bottom) topLeft.y -= size.y;
    shown_ = Shown{{topLeft, topLeft + size}, float(TextSystem::clampSize(cache_.sizePx())) * scale};
}

void UiLabel::report(StateReport& r) const { r.object["text"] = text; }

// ---------------------------------------------------------------------------------------------
void UiButton::report(StateReport& r) const { r.object["interactable"] = interactable; }

// ---------------------------------------------------------------------------------------------
void UiAnimation::onEnabled() {
    // Whatever the object holds now becomes the resting state that apply offsets from and restore
    // returns to, so this must not run while an animation's offset is still applied.
    SceneObject& o = object();
    running_ = true;
    runningKind_ = kind;
    // The phase counts in cycles: 0.25 with a period of 2 starts at time 0.5.
    time_ = phase * period;
    baseScale_ = o.localScale();
    baseRotation_ = o.localRotation();
    baseY_ = o.get<UiRect>() ? o.get<UiRect>()->anchoredPosition.y : o.localPosition().y;
    if (auto* img = o.get<UiImage>()) baseImageAlpha_ = img->color.a;
    if (auto* label = o.get<UiLabel>()) baseLabelAlpha_ = label->color.a;
}

void UiAnimation::onDisabled() { restore(); }

void UiAnimation::onFrame() {
    if (!running_) return;
    if (kind != runningKind_) {  // switched kind while playing: start the new one cleanly
        // Restoring first matters: otherwise onEnabled would capture a half-animated value as the
        // new base.
        restore();
        onEnabled();
    }
    const Time& t = engine().time();
    time_ += unscaledTime ? t.unscaledDelta() : t.delta();
    // Decoration: a player who asked for reduced motion sees it at rest.
    if (tween::reducedMotion()) return apply(0.0f);
    // A spin turns its whole outline every frame; the rest move a pixel or so.
    engine().noteMotion(runningKind_ == UiAnimationKind::Spin ? Motion::Lively : Motion::Gentle);
    // A period of zero or less holds the animation at rest instead of dividing by it.
    apply(period > 0.0f ? time_ / period : 0.0f);
}

// Values are always computed from the captured base, never from the current one, so errors do not
// build up. It also means that outside changes to an animated property are overwritten on the next
// frame.
void UiAnimation::apply(float cycle) {
    SceneObject& o = object();
    switch (runningKind_) {
        case UiAnimationKind::Pulse:
            // The amplitude is a fraction of the base scale here: 0.1 peaks at 1.1 times half way
            // through the cycle.
            o.setLocalScale(baseScale_ * (1.0f + amplitude * wave(cycle)));
            break;
        case UiAnimationKind::Bob: {
            const float y = baseY_ + amplitude * std::sin(2.0f * kPi * cycle);
            // Only y is written, so other code may move the object sideways while it bobs.
            if (auto* rect = o.get<UiRect>())
                rect->anchoredPosition.y = y;
            else
                o.setLocalPosition({o.localPosition().x, y, o.localPosition().z});
            break;
        }
        case UiAnimationKind::Spin:
            // Only the fraction of the cycle counts, which keeps the angle within one turn: cycle
            // 2.25 gives the base minus 90 degrees.
            o.setLocalRotation(baseRotation_ - 360.0f * (cycle - std::floor(cycle)));
            break;
        case UiAnimationKind::Blink: {
            // The clamp keeps an amplitude above 1 from making the alpha negative; at exactly 1
            // the element vanishes at mid-cycle.
            const float f = std::clamp(1.0f - amplitude * wave(cycle), 0.0f, 1.0f);
            if (auto* img = o.get<UiImage>()) img->color.a = baseImageAlpha_ * f;
            if (auto* label = o.get<UiLabel>()) label->color.a = baseLabelAlpha_ * f;
            break;
        }
    }
}

void UiAnimation::restore() {
    if (!running_) return;
    // Clearing the flag makes a second restore do nothing, so old base values cannot overwrite
    // later changes.
    running_ = false;
    SceneObject& o = object();
    // Goes by the kind that was playing, not the one now set, because only that kind's properties
    // were altered.
    switch (runningKind_) {
        case UiAnimationKind::Pulse:
            o.setLocalScale(baseScale_);
            break;
        case UiAnimationKind::Bob:
            if (auto* rect = o.get<UiRect>())
                rect->anchoredPosition.y = baseY_;
            else
                o.setLocalPosition({o.localPosition().x, baseY_, o.localPosition().z});
            break;
        case UiAnimationKind::Spin:
            o.setLocalRotation(baseRotation_);
            break;
        case UiAnimationKind::Blink:
            if (auto* img = o.get<UiImage>()) img->color.a = baseImageAlpha_;
            if (auto* label = o.get<UiLabel>()) label->color.a = baseLabelAlpha_;
            break;
    }
}

}  // namespace rf

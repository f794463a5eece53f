/*
 * Turns scene components into painter calls, one frame at a time. `RenderSystem` holds the
 * registered drawables, filters and sorts them into a scratch list, and hands each the same
 * `DrawContext`, through which they convert world units to pixels. The order within a frame
 * matters: the layered frame begins before the clear, the batch closes before the layered frame
 * ends, and overlays come after the world.
 */
#include "platform/render/render.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace rf {

namespace {
float pixelsPerUnit(const DrawContext& ctx) { return ctx.camera.pixelsPerUnit(); }
}  // namespace

// ---------------------------------------------------------------------------------------------
Camera* Camera::main() { return Engine::current().findFirst<Camera>(); }

// Fitted to the input's screen size, while `RenderSystem::draw` fits its own view to the painter's
// output size.
Camera2D Camera::view() const {
    return Camera2D{orthographicSize, object().position().xy(), engine().input().screenSize()};
}

Vec3 Camera::screenToWorld(Vec2 screen) const {
    const Vec2 w = view().screenToWorld(screen);
    return {w.x, w.y, 0.0f};
}

Vec2 Camera::worldToScreen(Vec3 world) const { return view().worldToScreen(world.xy()); }

// ---------------------------------------------------------------------------------------------
void SpriteRenderer::draw(const DrawContext& ctx) {
    const SceneObject& o = object();
    const Vec3 s = o.worldScale();
    const float ppu = pixelsPerUnit(ctx);
    const Vec2 sizePx{size.x * s.x * ppu, size.y * s.y * ppu};
    ctx.painter.sprite(sprite, ctx.camera.worldToPixel(o.position().xy()), sizePx, o.rotation(), color);
}

void SpriteRenderer::report(StateReport& r) const {
    r.object["sprite"] = std::string(sprite.name());
    r.object["color"] = {color.r, color.g, color.b, color.a};
}

void LineRenderer::draw(const DrawContext& ctx) {
    Vec2 a = start.xy(), b = end.xy();
    if (!useWorldSpace) {
        const Vec2 origin = object().position().xy();
        const float rot = object().rotation();
        // Rotation and position carry over from the object, but its scale affects neither the
        // points nor the widths.
        a = origin + rotated(a, rot);
        b = origin + rotated(b, rot);
    }
    if ((b - a).lengthSquared() < 1e-10f) return;  // a line with no length is not drawn as a dot
    const float ppu = pixelsPerUnit(ctx);
    const Vec2 pa = ctx.camera.worldToPixel(a);
    const Vec2 pb = ctx.camera.worldToPixel(b);
    // Only strokes of even width go through `line`, so `roundCaps` has no effect on a tapered one.
    if (std::abs(startWidth - endWidth) < 1e-4f) {
        ctx.painter.line(pa, pb, startWidth * ppu, color, roundCaps);
        return;
    }
    // A tapered stroke: a quad with a different width at each end.
    const Vec2 dir = (pb - pa).normalized();
    if (dir.lengthSquared() == 0.0f) return;
    const Vec2 n{-dir.y, dir.x};
    // Half widths, laid off to both sides of the centre line: 0.2 units at 100 pixels per unit
    // gives 10 pixels each way. The corners run round the outline, so the quad does not cross
    // itself.
    const float ha = startWidth * ppu * 0.5f, hb = endWidth * ppu * 0.5f;
    ctx.painter.convexPolygon({pa + n * ha, pb + n * hb, pb - n * hb, pa - n * ha}, color);
}

void TextRenderer::draw(const DrawContext& ctx) {
    if (text.empty()) return;
    const float ppu = pixelsPerUnit(ctx);
    // The absolute value keeps the type size positive on an object flipped by a negative scale.
    const float scale = std::abs(object().worldScale().y);
    // Fitted before the object's scale, so a pulsing number is not measured again every frame.
    float px = size * ppu * ctx.textScale;
    if (maxWidth > 0.0f) {
        const float roomPx = maxWidth * ppu;
        // The cache is keyed on the size before fitting; comparing with the fitted size would
        // measure a shrunk text every frame.
        if (text != fittedText_ || px != fittedFor_) {
            fittedText_ = text;
            fittedFor_ = px;
            fitted_ = px;
            // Type sizes are whole pixels: step down until the text fits (a few steps at most).
            TextSystem* ts = TextSystem::active();
            for (int tries = 0; ts && tries < 64 && fitted_ > 1.0f; ++tries) {
                const float w = ts->measure(text, TextSystem::clampSize(fitted_), bold).x;
                if (w <= roomPx) break;
                // Jumps by the measured ratio but by at least one pixel, so every try makes
                // progress. At size 40 with 100 pixels of room, a width of 160 gives min(39, 25) =
                // 25.
                fitted_ = std::min(fitted_ - 1.0f, std::floor(fitted_ * roomPx / w));
            }
        }
        px = fitted_;
    }
    ctx.painter.text(text, px * scale, ctx.camera.worldToPixel(object().position().xy()), TextAlignment{}, color, bold);
}

void TextRenderer::report(StateReport& r) const { r.object["text"] = text; }

void TextEcho::report(StateReport& r) const {
    if (const TextRenderer* t = source.get()) r.object["text"] = t->text;
}

// ---------------------------------------------------------------------------------------------
void ParticleEmitter::play() {
    // Adds to particles still in flight; these keep their own world positions and do not follow
    // the object.
    burst_.emit(object().position().xy(), startColor, settings, seed_);
    seed_ = seed_ * 1664525u + 1013904223u;  // each burst differs, the same run repeats
}

void ParticleEmitter::onEnabled() {
    if (playOnActivation) play();
}

void ParticleEmitter::onFrame() { burst_.update(engine().time().delta()); }

void ParticleEmitter::draw(const DrawContext& ctx) { burst_.draw(ctx.painter, ctx.camera); }

// ---------------------------------------------------------------------------------------------
void RenderSystem::componentAdded(Component& c) {
    // The list does not own its entries, so a drawable must be reported removed before it is
    // destroyed.
    if (auto* d = dynamic_cast<Drawable*>(&c)) drawables_.push_back(d);
}

void RenderSystem::componentRemoved(Component& c) {
    if (auto* d = dynamic_cast<Drawable*>(&c)) std::erase(drawables_, d);
}

void RenderSystem::draw(Painter& painter) {
    Camera* cam = Camera::main();
    const Vec2 out = painter.outputSize();
    Camera2D view = cam ? Camera2D{cam->orthographicSize, cam->object().position().xy(), out} : Camera2D{5.0f, {}, out};
    // The answer is kept because the matching end call is made only if a layered frame really
    // began.
    const bool layered = painter.beginLayeredFrame();
    painter.clear(cam ? cam->background : Color::hex(0x15172B));
    DrawContext ctx{painter, view, out, textScale};
    {
        const Painter::Batch batch(painter);  // runs of sprites (the balls, the bricks) go out as one call
        scratch_.clear();
        for (Drawable* d : drawables_)
            if (d->activeAndEnabled()) scratch_.push_back(d);
        // Stability makes registration order decide between equal sorting orders, so overlapping
        // drawables do not swap from frame to frame.
        std::stable_sort(scratch_.begin(), scratch_.end(),
                         [](const Drawable* a, const Drawable* b) { return a->sortingOrder < b->sortingOrder; });
        for (Drawable* d : scratch_) {
            painter.setMoving(d->moving);
            d->draw(ctx);
        }
        // Resets the flag left by the last drawable, so the overlay is not drawn as moving.
        painter.setMoving(false);
        if (auto* overlay = Engine::current().system<OverlayPass>()) overlay->drawOverlay(ctx);
    }
    if (layered) painter.endLayeredFrame();
}

}  // namespace rf

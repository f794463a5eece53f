#pragma once
// Drawing scene objects: the camera, world drawables (sprites, lines, text, particle bursts) and the
// RenderSystem that draws a frame with a Painter, world first (by sorting order), then overlays
// such as the user interface.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/painter.h"
#include "platform/render/particles.h"
#include "platform/render/sprites.h"
#include "platform/scene/engine.h"

namespace rf {

struct DrawContext {
    Painter& painter;
    Camera2D camera;         // the main camera fitted to the output
    Vec2 outputPx;           // output size in pixels
    float textScale = 1.0f;  // the player's text size: texts in the world grow by it
};

/// Base of everything drawn in the world. Lower sorting orders are drawn first.
class Drawable : public Component {
  public:
    Drawable() = default;
    Drawable(const Drawable&) = default;
    int sortingOrder = 0;
    /// Drawn somewhere new nearly every frame (a ball in flight): the painter draws it over its
    /// picture of what stays, instead of drawing that picture again.
    bool moving = false;
    virtual void draw(const DrawContext& ctx) = 0;
};

/// Drawn after the world, e.g. the user interface (implemented by systems).
class OverlayPass {
  public:
    virtual ~OverlayPass() = default;
    virtual void drawOverlay(const DrawContext& ctx) = 0;
};

/// The orthographic camera. The first active one is the main camera.
class Camera : public Script<Camera> {
  public:
    float orthographicSize = 5.0f;  // half the visible height in world units
    Color background = Color::hex(0x15172B);

    /// The main camera, or null.
    static Camera* main();
    /// This camera for the current screen (the window, or the headless screen size).
    [[nodiscard]] Camera2D view() const;
    /// Screen pixels (origin bottom-left, y up) to world units and back.
    [[nodiscard]] Vec3 screenToWorld(Vec2 screen) const;
    [[nodiscard]] Vec2 worldToScreen(Vec3 world) const;
};

class SpriteRenderer : public Script<SpriteRenderer, Drawable> {
  public:
    SpriteRenderer() = default;
    SpriteRenderer(SpriteId s, Color c, Vec2 sz = {1.0f, 1.0f}, int order = 0) : sprite(s), color(c), size(sz) {
        sortingOrder = order;
    }
    SpriteId sprite = SpriteShape::Square;
    Color color{};
    Vec2 size{1.0f, 1.0f};  // world units before the object's scale
    void draw(const DrawContext& ctx) override;
    void report(StateReport& r) const override;
};

/// A two-point line; widths in world units, may taper from start to end.
class LineRenderer : public Script<LineRenderer, Drawable> {
  public:
    Vec3 start{}, end{};
    bool useWorldSpace = true;  // else the points are relative to the object
    float startWidth = 0.05f;
    float endWidth = 0.05f;
    Color color{};
    bool roundCaps = true;
    void setPositions(Vec3 a, Vec3 b) {
        start = a;
        end = b;
    }
    void draw(const DrawContext& ctx) override;
};

/// Text in the world (brick counters); size is the line height in world units.
/// A text in the world, centred on its object: `size` world units tall times the object's scale
/// and the player's text size. With a `maxWidth`, a longer text shrinks until it is no wider (a
/// brick's number keeps inside its brick at any count).
class TextRenderer : public Script<TextRenderer, Drawable> {
  public:
    std::string text;
    float size = 0.45f;
    Color color{};
    bool bold = true;
    float maxWidth = 0.0f;  // world units, before the object's scale; 0: no limit
    void draw(const DrawContext& ctx) override;
    void report(StateReport& r) const override;

  private:
    // The last fit, so a steady text is measured once, not every frame.
    std::string fittedText_;
    float fittedFor_ = 0.0f;
    float fitted_ = 0.0f;
};

/// Reports the text of a label elsewhere (a child) as this object's own `text` in the state dump,
/// so an object whose label moved onto a child keeps the field tools read. Draws nothing.
class TextEcho : public Script<TextEcho> {
  public:
    Ref<TextRenderer> source;
    void report(StateReport& r) const override;
};

/// A burst of particles at the object's position, with a start colour.
class ParticleEmitter : public Script<ParticleEmitter, Drawable> {
  public:
    ParticleEmitter() { moving = true; }
    ParticleBurstSettings settings{};
    Color startColor{};
    bool playOnActivation = false;
    void play();
    [[nodiscard]] bool isPlaying() const { return burst_.alive(); }
    [[nodiscard]] std::size_t liveParticles() const { return burst_.particles().size(); }
    void onEnabled() override;
    void onFrame() override;
    void draw(const DrawContext& ctx) override;

  private:
    ParticleBurst burst_;
    std::uint32_t seed_ = 1;
};

class RenderSystem : public EngineSystem {
  public:
    void componentAdded(Component& c) override;
    void componentRemoved(Component& c) override;
    /// Draws the current frame: clear, world drawables, overlays.
    void draw(Painter& painter);
    [[nodiscard]] std::size_t drawableCount() const { return drawables_.size(); }
    /// The player's text size: texts in the world grow by it, as the labels do.
    float textScale = 1.0f;

  private:
    std::vector<Drawable*> drawables_;  // registration order breaks ties in sorting order
    std::vector<Drawable*> scratch_;
};

}  // namespace rf

// "Showcase": walls, a few numbered bricks and bouncing balls with labels. It shows the engine
// layer at work (physics, drawing, text, particles, tweens) until the game's own screens exist.
#include <string>

#include "platform/core/random.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"

namespace rowfall {

namespace {

// ShowcaseBrick wraps its colour index by this array's size, but buildShowcase uses a literal 6,
// so a change in length has to be made there too.
constexpr rf::Color kBrickColours[] = {
    rf::Color::hex(0xFF5A6E), rf::Color::hex(0xFFB347), rf::Color::hex(0x4ADE80),
    rf::Color::hex(0x38BDF8), rf::Color::hex(0xA78BFA), rf::Color::hex(0xF472B6),
};

/// Keeps a ball at one speed whatever the bounces do.
class SteadySpeed : public rf::Script<SteadySpeed> {
  public:
    // Matches the launch speed in buildShowcase; with a different value the balls would change
    // pace after their first frame.
    float speed = 12.0f;
    // Rescales the velocity once the frame is over, keeping the direction the bounces gave it. The
    // object must also carry a BallBody, since the pointer is used unchecked.
    void onAfterFrame() override {
        auto* body = object().get<rf::BallBody>();
        const rf::Vec2 v = body->velocity();
        // A nearly still ball, slower than 0.0001, has no usable direction to normalise, so it is
        // left as it is.
        if (v.lengthSquared() > 1e-8f) body->setVelocity(v.normalized() * speed);
    }
};

/// A brick with a counter: every hit counts down, a burst of particles at zero, then it comes back.
class ShowcaseBrick : public rf::Script<ShowcaseBrick> {
  public:
    int counter = 5;
    int colour = 0;

    // Waits for the first frame because brick() creates the counter label after adding this
    // script; an earlier refresh would find no label to write to.
    void onFirstFrame() override { refresh(); }
    void onCollisionBegin(const rf::Contact& c) override {
        // A counter of zero means the brick is waiting to come back, so further contacts must not
        // count down again or queue a second return.
        if (c.otherTag != "Ball" || counter <= 0) return;
        --counter;
        // The colour advances on the last hit too, so the burst and the returning brick both use
        // the next colour: index 5 wraps to 0.
        colour = (colour + 1) % int(std::size(kBrickColours));
        if (counter > 0) {
            refresh();
            return;
        }
        if (auto* burst = object().get<rf::ParticleEmitter>()) {
            burst->startColor = kBrickColours[colour];
            burst->play();
        }
        // Only the picture, the collider and the text are switched off; the object itself stays
        // active until the delayed call restores them.
        object().get<rf::SpriteRenderer>()->color = rf::Color{1, 1, 1, 0};
        object().get<rf::Collider>()->setEnabled(false);
        if (auto* label = object().getInChildren<rf::TextRenderer>()) label->text.clear();
        callLater(1.5f, [this] {
            // The counter is positive again before the collider is enabled, so the first new hit
            // passes the check in onCollisionBegin.
            counter = 3 + rf::rng().range(0, 7);
            object().get<rf::Collider>()->setEnabled(true);
            object().setLocalScale({0.2f, 0.2f, 1.0f});
            // Grows from a fifth of full size; OutBack overshoots a little before settling at 1.
            rf::tween::scaleTo(object(), {1.0f, 1.0f, 1.0f}, 0.35f).ease(rf::Ease::OutBack);
            refresh();
        });
    }

  private:
    // Also makes a hidden brick visible again, because the palette colour replaces the fully
    // transparent one.
    void refresh() {
        object().get<rf::SpriteRenderer>()->color = kBrickColours[colour];
        if (auto* label = object().getInChildren<rf::TextRenderer>()) label->text = std::to_string(counter);
    }
};

// Takes the full size of the wall, while the box collider wants half extents; the sprite uses the
// size unhalved, so picture and collider coincide.
rf::SceneObject& wall(rf::Engine& e, const char* name, rf::Vec2 pos, rf::Vec2 size) {
    auto& o = e.create(name);
    o.setTag("Wall");
    o.setPosition({pos.x, pos.y, 0.0f});
    o.add<rf::Collider>(rf::Shape::box(size.x * 0.5f, size.y * 0.5f));
    o.add<rf::SpriteRenderer>(rf::SpriteShape::Square, rf::Color::hex(0x2A2E52), size, -10);
    return o;
}

// The colour indexes kBrickColours directly and has to be within 0 to 5. Draw order over the whole
// scene is walls -10, bricks 0, counters 1, balls 2, bursts 5.
rf::SceneObject& brick(rf::Engine& e, rf::Vec2 pos, rf::Shape shape, rf::SpriteId sprite, int counter, int colour) {
    auto& o = e.create("Brick");
    o.setTag("Target");
    o.setPosition({pos.x, pos.y, 0.0f});
    o.add<rf::Collider>(std::move(shape));
    o.add<rf::SpriteRenderer>(sprite, kBrickColours[colour], rf::Vec2{0.92f, 0.92f}, 0);
    o.addWith<ShowcaseBrick>([&](ShowcaseBrick& b) {
        b.counter = counter;
        b.colour = colour;
    });
    o.add<rf::ParticleEmitter>().sortingOrder = 5;
    // The label is a child of the brick, which is how refresh() finds it and why it scales along
    // when the brick returns.
    auto& label = e.create("Counter", &o);
    label.add<rf::TextRenderer>().sortingOrder = 1;
    return o;
}

}  // namespace

void buildShowcase(rf::Engine& e) {
    // Sets normal speed explicitly instead of relying on the scale the engine's clock had before.
    e.time().setScale(1.0f);
    auto& cam = e.create("Main Camera");
    auto& camera = cam.add<rf::Camera>();
    camera.orthographicSize = 8.0f;

    const float halfW = 4.0f, halfH = 7.0f;
    // Each wall is 0.5 thick and centred 0.25 outside the field, so its inner face lies exactly on
    // the edge, here x = -4. The extra 1.0 in length closes the corners: the side walls reach y =
    // 7.5, the outer face of the top wall.
    wall(e, "WallLeft", {-halfW - 0.25f, 0.0f}, {0.5f, 2 * halfH + 1.0f});
    wall(e, "WallRight", {halfW + 0.25f, 0.0f}, {0.5f, 2 * halfH + 1.0f});
    wall(e, "WallTop", {0.0f, halfH + 0.25f}, {2 * halfW + 1.0f, 0.5f});
    wall(e, "WallBottom", {0.0f, -halfH - 0.25f}, {2 * halfW + 1.0f, 0.5f});

    int colour = 0;
    for (int col = 0; col < 8; col += 2) {
        // Columns 0, 2, 4 and 6 land at x = -3.5, -0.5, 0.5 and 3.5: one pair side by side in the
        // middle and one brick near each side wall. Their counters are 4, 6, 8 and 10.
        const rf::Vec2 p{-3.5f + float(col) + (col % 4 == 0 ? 0.0f : 1.0f), 3.5f};
        brick(e, p, rf::Shape::box(0.46f, 0.46f), rf::SpriteShape::RoundedSquare, 4 + col, colour++ % 6);
    }
    brick(e, {-2.5f, 1.0f}, rf::Shape::circle(0.46f), rf::SpriteShape::Circle, 6, colour++ % 6);
    brick(e, {0.5f, 0.5f}, rf::Shape::triangleBottomLeft(0.92f), rf::SpriteShape::RightTriangleBL, 5, colour++ % 6);
    // This is the seventh brick, so the running index is 6 and wraps to the first colour.
    brick(e, {2.5f, 1.5f}, rf::Shape::triangleIsosceles(0.92f), rf::SpriteShape::Triangle, 7, colour++ % 6);

    for (int i = 0; i < 6; ++i) {
        auto& b = e.create("Ball");
        b.setTag("Ball");
        b.setLayer(rf::kLayerBall);
        b.setPosition({-2.0f + 0.8f * float(i), -5.0f, 0.0f});
        auto& body = b.add<rf::BallBody>(0.2f);
        // The angles run from 50 to 130 in steps of 16, a fan symmetrical about 90, while the
        // starting points spread from x = -2 to 2.
        const float angle = 50.0f + 16.0f * float(i);
        body.setVelocity(rf::rotated({12.0f, 0.0f}, angle));
        b.add<SteadySpeed>();
        b.add<rf::SpriteRenderer>(rf::SpriteShape::Circle, rf::Color::hex(0xF8FAFC), rf::Vec2{0.4f, 0.4f}, 2);
    }

    auto& canvas = e.create("Canvas");
    canvas.add<rf::UiCanvas>();
    auto& title = e.create("Title", &canvas);
    // Anchored to the top centre, so the negative y moves the title down from the canvas's upper
    // edge.
    title.add<rf::UiRect>(rf::UiRect::anchored({0.5f, 1.0f}, {0.0f, -150.0f}, {900.0f, 140.0f}));
    auto& titleLabel = title.add<rf::UiLabel>();
    titleLabel.text = "Rowfall";
    titleLabel.fontSize = 110.0f;
    titleLabel.bold = true;
    auto& sub = e.create("Subtitle", &canvas);
    sub.add<rf::UiRect>(rf::UiRect::anchored({0.5f, 1.0f}, {0.0f, -250.0f}, {900.0f, 70.0f}));
    auto& subLabel = sub.add<rf::UiLabel>();
    subLabel.text = "engine showcase";
    subLabel.fontSize = 44.0f;
    subLabel.color = rf::Color::hex(0x94A3B8);
}

}  // namespace rowfall

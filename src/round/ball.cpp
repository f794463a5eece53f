// Ball, BottomWall, Zone and MoveBall.
#include "round/ball.h"

#include <nlohmann/json.hpp>

#include "foundation/ag.h"
#include "foundation/engine_extensions.h"
#include "platform/log/log.h"
#include "platform/scene/engine.h"
#include "round/gm.h"

namespace rowfall {

namespace {

// Gliding home: world units per second, and how close counts as arrived.
constexpr float kGlideSpeed = 10.0f;
constexpr float kArriveDistance = 0.01f;
constexpr float kMirrorScale = 0.7f;

// Three numbers in braces make a JSON array, so a point is reported as [x, y, z].
nlohmann::json toJson(rf::Vec3 v) { return {v.x, v.y, v.z}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Ball

void Ball::onCreate() {
    rb = object().get<rf::BallBody>();
    if (!rb) rf::log::error("Ball '{}': no BallBody on the ball's object", object().name());
    spriteRenderer = object().get<rf::SpriteRenderer>();
    // A handle copied from a template points into the template: look for our own child instead.
    if (!OwnGuard || !isWithin(OwnGuard.get(), object())) OwnGuard = object().findChild(kOwnGuardName);
    // Has to follow the lookup above, since showGuard does nothing while OwnGuard is empty.
    showGuard(false);
    // A new ball (the pool growing too) puts the speed of its game's volley back.
    if (GM* g = gameManager.get()) g->setBallSpeed(INITIAL_SPEED);
}

// Read from the game's shot at each call and not stored in the ball, so a launch or a mirror split
// uses the speed in force at that moment.
float Ball::volleySpeed() const {
    const GM* g = gameManager.get();
    return g ? g->shot().speed : INITIAL_SPEED;
}

void Ball::onFirstFrame() {
    if (GM* g = gameManager.get(); g && spriteRenderer) spriteRenderer->sprite = g->selectedSprite;
}

void Ball::makeFire(rf::Vec2 direction) {
    isStopped = false;
    isCollected = false;
    object().setActive(true);
    rf::BallBody* body = rb.get();
    if (!body) return;
    // A "Zone" contact sets gravity to 1 and resetBall leaves it so; each launch has to switch it
    // off again for a straight flight.
    body->setGravityScale(0.0f);
    body->launch(direction * volleySpeed());
}

void Ball::onFrame() {
    if (!isMoveToPosition) return;
    // The step follows frame time: 0.02 s at 10 units per second allows 0.2 units.
    const rf::Vec3 next = rf::moveTowards(object().position(), firstBallPosition, kGlideSpeed * rf::time().delta());
    if (rf::distance(next, firstBallPosition) > kArriveDistance) {
        object().setPosition(next);
        return;
    }
    // Within 0.01 the ball snaps to the exact point. The flag is cleared before the game manager
    // is told, so one glide counts the ball in once, and a glide started from inside CollectedBall
    // would not be wiped out.
    object().setPosition(firstBallPosition);
    isMoveToPosition = false;
    if (GM* g = gameManager.get()) g->CollectedBall(*this);
}

void Ball::onCollisionBegin(const rf::Contact& contact) {
    if (contact.otherTag != AG::Tag::WallBottom) return;
    // A guard works once between resets: after it is spent, isFeatureGuardUsedOnce makes the next
    // touch a landing even if featureGuard has set the enabled flag again.
    if (isFeatureGuardEnabled && !isFeatureGuardUsedOnce) {
        // The wall already reflected the ball: the guard only has to be spent.
        isFeatureGuardUsedOnce = true;
        isFeatureGuardEnabled = false;
        showGuard(false);
        rf::log::debug("Ball:{} guard spent on the bottom wall", id);
        return;
    }
    // A resting ball may touch the wall again; without this test land() would report it to the
    // game manager a second time.
    if (isStopped) return;
    land();
}

void Ball::land() {
    isStopped = true;
    GM* g = gameManager.get();
    if (rf::BallBody* body = rb.get()) {
        // Zero velocity and a kinematic body keep physics from moving the ball while it rests;
        // resetBall makes the body dynamic again.
        body->setVelocity({});
        body->setKinematic(true);
    }
    const rf::Vec3 p = object().position();
    // Landed balls share one height, however deep the contact was, and keep their own x. The
    // position is set before touchToBottomWall, so the game manager sees the final place.
    object().setPosition({p.x, g ? g->getDefaultBallPositionY() : p.y, p.z});
    if (g) g->touchToBottomWall(*this);
}

void Ball::onTriggerBegin(const rf::Contact& contact) {
    GM* g = gameManager.get();
    // After the round neither zones nor pick-ups have an effect. A ball without a game manager
    // passes this test and still reacts to a zone.
    if (g && g->isCurrentRoundFinished) return;
    const std::string_view tag = contact.otherTag;
    if (tag == "Zone") {
        if (rf::BallBody* body = rb.get()) {
            body->setMaterial(zeroBouncy);
            body->setGravityScale(1.0f);
        }
        return;
    }
    if (!g) return;  // pick-ups are the game manager's business
    rf::SceneObject& other = *contact.other;
    if (tag == AG::Features::FeatureBall) {
        g->FeatureAddBall(other);
    } else if (tag == AG::Features::FeatureCross || tag == AG::Features::FeatureHorizontal ||
               tag == AG::Features::FeatureVertical) {
        // The three line tags share one handler, which gets the pick-up object and not the tag.
        g->FeatureCross(other);
    } else if (tag == AG::Features::FeatureMirror) {
        g->FeatureMirror(*this, other);
    } else if (tag == AG::Features::FeatureGuard) {
        g->FeatureGuard(*this, other);
    } else if (tag == AG::Features::FeatureStar) {
        g->FeatureAddStar(other);
    }
}

void Ball::collectBall() {
    // With the collider off nothing on the way home can touch the ball; resetBall switches it on
    // again.
    if (rf::BallBody* body = rb.get()) {
        body->setColliderEnabled(false);
        body->setVelocity({});
    }
}

// Undoes what a volley may have left behind: the mirror scale and layer, the kinematic body of a
// landing and the disabled collider of a collected ball. A glide under way is dropped without a
// call to CollectedBall.
void Ball::resetBall() {
    object().setLocalScale({1.0f, 1.0f, 1.0f});
    object().setLayer(rf::kLayerBall);
    isFeatureGuardUsedOnce = false;
    isFeatureGuardEnabled = false;
    isFeatureMirrorUsedOnce = false;
    isMoveToPosition = false;
    isCollected = true;
    showGuard(false);
    if (rf::BallBody* body = rb.get()) {
        body->setColliderEnabled(true);
        body->setKinematic(false);
    }
    isStopped = true;
}

void Ball::mirrorAction(rf::Vec3 velocity, bool isClone) {
    object().setLocalScale({kMirrorScale, kMirrorScale, kMirrorScale});
    object().setLayer(rf::kLayerSmallBall);
    // Only the direction of `velocity` counts, not its length: (3, 4) at a volley speed of 15
    // becomes (9, 12).
    if (rf::BallBody* body = rb.get()) body->setVelocity(rf::Vec2{velocity.x, velocity.y}.normalized() * volleySpeed());
    isFeatureMirrorClone = isClone;
    isFeatureMirrorUsedOnce = true;
    // A ball that is not the clone keeps its resting flags and is not counted again. The clone
    // clears the flags that mark it as resting and collected, then adds itself to the active count
    // and the small-ball list.
    if (!isClone) return;
    isStopped = false;
    isCollected = false;
    if (GM* g = gameManager.get()) {
        g->activeBallIncrement();
        g->AddSmallBallList(*this);
    }
}

void Ball::featureGuard() {
    isFeatureGuardEnabled = true;
    showGuard(true);
}

// Only stores the target; onFrame does the moving. A second call during a glide redirects it.
void Ball::moveToFirstBall(rf::Vec3 position) {
    firstBallPosition = position;
    isMoveToPosition = true;
}

void Ball::showGuard(bool on) {
    if (rf::SceneObject* guard = OwnGuard.get()) guard->setActive(on);
}

void Ball::report(rf::StateReport& r) const {
    r.object["id"] = id;
    r.object["isStopped"] = isStopped;
    r.object["isCollected"] = isCollected;
    r.object["isMoveToPosition"] = isMoveToPosition;
    r.object["isFeatureGuardEnabled"] = isFeatureGuardEnabled;
    r.object["isFeatureMirrorClone"] = isFeatureMirrorClone;
}

// ---------------------------------------------------------------------------------------------
// BottomWall and Zone

void BottomWall::onTriggerBegin(const rf::Contact& contact) {
    rf::log::debug("BottomWall: {}", contact.otherTag);
    // Other tags are logged and otherwise left alone.
    if (!contact.otherTag.starts_with("Feature")) return;
    contact.other->setActive(false);
    contact.other->destroy();
}

void Zone::onTriggerEnd(const rf::Contact& contact) { rf::log::debug("Zone: {}", contact.otherTag); }

// ---------------------------------------------------------------------------------------------
// MoveBall

rf::Vec3 MoveBall::worldPoint(rf::Vec2 screen) {
    const rf::Camera* camera = rf::Camera::main();
    // Without a main camera the pixel coordinates are passed on as world units, with z at 0.
    return camera ? camera->screenToWorld(screen) : rf::Vec3{screen.x, screen.y, 0.0f};
}

void MoveBall::showHighlight(bool on) {
    if (rf::SpriteRenderer* h = highlight.get()) h->setEnabled(on);
}

void MoveBall::onCreate() { showHighlight(false); }

void MoveBall::onFirstFrame() {
    newPosition = {0.0f, 0.0f, 0.0f};
    if (!ballTransform) {
        // Falls back to the first Ball the engine finds. The warning is logged in either case,
        // with "none" when there is no ball at all.
        if (Ball* ball = engine().findFirst<Ball>()) ballTransform = &ball->object();
        rf::log::warn("MoveBall: no launch ball set; took {}", ballTransform ? ballTransform->name() : "none");
    }
    if (GM* g = GM::getInstance(); g && highlight) highlight->sprite = g->selectedSprite;
}

void MoveBall::onFrame() {
    GM* g = GM::getInstance();
    rf::SceneObject* ball = ballTransform.get();
    if (!g || g->state != GameState::RUNNING || !ball) return;
    const rf::Input& in = rf::input();
    const rf::Vec3 ballPosition = ball->position();

    if (in.pointerPressed()) {
        start = worldPoint(in.pointerPosition());
        // Taking the ball's z makes the distance below depend on x and y alone, whatever depth the
        // camera conversion gives.
        start.z = ballPosition.z;
        const float d = rf::distance(start, ballPosition);
        if (d <= AG::CONF::MOVE_BALL_RADIUS) {
            rf::log::debug("Ball Selected!:{}", d);
            // The radius matters only for the press; once the drag has begun the pointer may be
            // any distance from the ball.
            isMove = true;
            showHighlight(true);
        }
    }
    if (isMove && in.pointerHeld()) {
        end = worldPoint(in.pointerPosition());
        // Sideways only: the height stays on the launch line, and nothing limits x to the walls.
        newPosition = {end.x, ballPosition.y, ballPosition.z};
        g->MoveBall(newPosition);
    }
    if (isMove && in.pointerReleased()) {
        // isMove stays true until onAfterFrame, so code that reads it during this frame's updates
        // still sees a drag in the frame of the release.
        isUp = true;
        showHighlight(false);
        rf::log::debug("Move finished!");
    }
}

void MoveBall::onAfterFrame() {
    if (!isUp) return;
    isUp = false;
    isMove = false;
}

void MoveBall::report(rf::StateReport& r) const {
    r.object["isMove"] = isMove;
    r.object["newPosition"] = toJson(newPosition);
}

}  // namespace rowfall

// FeatureCross, FeatureGuard and FeatureMirror.
#include "round/features.h"

#include <nlohmann/json.hpp>

#include "audio/audio_center.h"
#include "foundation/object_pool.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "round/ball.h"
#include "round/gm.h"

namespace rowfall {

// ---------------------------------------------------------------------------------------------
// FeatureCross

rf::LineRenderer* FeatureCross::line() {
    if (rf::LineRenderer* l = lineRenderer.get(); l && &l->object() == &object()) return l;
    rf::LineRenderer* l = object().get<rf::LineRenderer>();
    if (!l) {
        // The template brings no line: draw one in the pick-up's own colour.
        l = &object().add<rf::LineRenderer>();
        const rf::SpriteRenderer* icon = object().get<rf::SpriteRenderer>();
        l->color = icon ? icon->color.withAlpha(0.9f) : rf::Color{};
        l->startWidth = l->endWidth = kLineWidth;
        l->sortingOrder = kLineSortingOrder;
    }
    l->useWorldSpace = true;
    lineRenderer = l;
    return l;
}

void FeatureCross::layHorizontal(rf::LineRenderer& l) const {
    const float y = object().position().y;
    l.setPositions({-kHorizontalHalfLength, y, kLineZ}, {kHorizontalHalfLength, y, kLineZ});
}

void FeatureCross::onFirstFrame() {
    rf::LineRenderer* l = line();
    if (!l) return;
    // A hit before the first frame already showed the line: leave it on until its close.
    if (!isCallPending(closeCall_)) l->setEnabled(false);
    if (vertical) {
        const float x = object().position().x;
        l->setPositions({x, kVerticalHalfLength, kLineZ}, {x, -kVerticalHalfLength, kLineZ});
    }
    if (horizontal) layHorizontal(*l);
}

void FeatureCross::onAfterFrame() {
    if (!horizontal) return;
    if (rf::LineRenderer* l = lineRenderer.get()) layHorizontal(*l);
}

void FeatureCross::drawLine() {
    isUsedAtLeastOnce = true;
    rf::LineRenderer* l = line();
    if (!l) return;
    if (horizontal) layHorizontal(*l);
    l->setEnabled(true);
    // Balls of a volley pass 0.04 s apart: each keeps the line lit for the full time from its hit.
    if (closeCall_ != 0) cancelCall(closeCall_);
    closeCall_ = callLater(kLineShowTime, [this] {
        closeCall_ = 0;
        CloseLine();
    });
}

void FeatureCross::CloseLine() {
    if (rf::LineRenderer* l = lineRenderer.get()) l->setEnabled(false);
}

bool FeatureCross::isLineShown() const {
    const rf::LineRenderer* l = lineRenderer.get();
    return l && l->enabled();
}

void FeatureCross::report(rf::StateReport& r) const {
    r.object["isUsedAtLeastOnce"] = isUsedAtLeastOnce;
    r.object["horizontal"] = horizontal;
    r.object["vertical"] = vertical;
    r.object["lineShown"] = isLineShown();
}

// ---------------------------------------------------------------------------------------------
// FeatureGuard

void FeatureGuard::Guard(Ball& ball) {
    isUsedAtLeastOnce = true;
    // One guard per ball and round: once spent, further guards do nothing for it.
    if (ball.isFeatureGuardUsedOnce) return;
    AudioCenter::PlayHitGuardFeature();
    ball.featureGuard();
}

void FeatureGuard::report(rf::StateReport& r) const { r.object["isUsedAtLeastOnce"] = isUsedAtLeastOnce; }

// ---------------------------------------------------------------------------------------------
// FeatureMirror

void FeatureMirror::Mirror(Ball& ball) {
    isUsedAtLeastOnce = true;
    // Each half is marked split, so neither splits again in this round.
    if (ball.isFeatureMirrorUsedOnce) return;
    AudioCenter::PlayHitMirrorFeature();

    const rf::BallBody* body = ball.rb.get();
    const rf::Vec2 v = body ? body->velocity() : rf::Vec2{};
    const rf::Vec2 left = rf::rotated(v, kSplitAngle);
    const rf::Vec2 right = rf::rotated(v, -kSplitAngle);

    ball.mirrorAction({left.x, left.y, 0.0f}, false);

    ObjectPool<Ball>* pool = gameManager ? gameManager->ballPool() : nullptr;
    Ball* extra = pool ? pool->Pop() : nullptr;
    if (!extra) {
        rf::log::error("FeatureMirror: the ball pool gave no ball; only the ball itself turned");
        return;
    }
    // As the pool hands it out: placed and woken here, not launched (its speed comes from the
    // volley speed the physics world keeps).
    const rf::Vec3 at = object().position();
    extra->object().setPosition({at.x, at.y, ball.object().position().z});
    extra->object().setActive(true);
    extra->mirrorAction({right.x, right.y, 0.0f}, true);
}

void FeatureMirror::report(rf::StateReport& r) const { r.object["isUsedAtLeastOnce"] = isUsedAtLeastOnce; }

void addPickUpScript(rf::SceneObject& pickUp, std::string_view kind) {
    if (kind == AG::Features::FeatureHorizontal || kind == AG::Features::FeatureVertical ||
        kind == AG::Features::FeatureCross) {
        pickUp.addWith<FeatureCross>([kind](FeatureCross& f) {
            f.horizontal = kind != AG::Features::FeatureVertical;
            f.vertical = kind != AG::Features::FeatureHorizontal;
        });
    } else if (kind == AG::Features::FeatureGuard) {
        pickUp.add<FeatureGuard>();
    } else if (kind == AG::Features::FeatureMirror) {
        pickUp.add<FeatureMirror>();
    }
}

}  // namespace rowfall

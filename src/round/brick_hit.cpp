// The hit of a ball on a brick, in the order it happens, across the brick and the game manager:
//
//   Target::onCollisionBegin    the physics reports the contact after its step
//   Target::CollisionWithBall   a live brick in a running round loses one from its counter
//   Target::TargetExplosion     the hit scores (GM::AddScore); at zero the brick is killed, else its
//                               counter and colour change
//   Target::KillTarget          hands the removal to the game manager, which owns the board
//   GM::KillTarget              the grid forgets the brick, the rest of its counter scores, it bursts
//                               (Target::PlayParticles) and goes, and the mode hears of it
//                               (OnTargetKill)
#include <cstddef>
#include <cstring>
#include <string_view>

#include "audio/audio_center.h"
#include "platform/core/saturating.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/engine.h"
#include "round/cell.h"
#include "round/gm.h"
#include "round/target.h"

namespace rowfall {

namespace {
// A brick is hit in most physics steps of a full volley: with the length known at compile time the
// comparison is a load or two instead of a library call.
template <std::size_t N>
bool isTag(std::string_view tag, const char (&name)[N]) {
    return tag.size() == N - 1 && std::memcmp(tag.data(), name, N - 1) == 0;
}
}  // namespace

void Target::onCollisionBegin(const rf::Contact& contact) {
    const std::string_view tag = contact.otherTag;
    if (isTag(tag, "Target") || isTag(tag, "Zone") || isTag(tag, "Wall")) return;
    if (isTag(tag, "Danger")) {
        GameOver();
        return;
    }
    CollisionWithBall();
}

void Target::CollisionWithBall() {
    // A ball still moving after the end of a round does no damage.
    if (const GM* g = gameManager.get(); g && g->isCurrentRoundFinished) return;
    // Two balls in one step both report the hit while the broken brick still exists: expected, so
    // an information line, not a warning for the player's terminal.
    if (isKilled) {
        rf::log::debug("Already killed! Skip Collision!");
        return;
    }
    --score;
    TargetExplosion(1);
    AudioCenter::PlayHitBrick();
}

void Target::TargetExplosion(int power) {
    if (GM* g = gameManager.get()) g->AddScore(power);
    if (score <= 0) {
        KillTarget();
        return;
    }
    startRoutine(textChange());
}

void GM::AddScore(int point) {
    score = rf::addSaturated(score, point);
    levelTotalTargetScore = rf::addSaturated(levelTotalTargetScore, -point);
    UpdateScore();
}

void Target::KillTarget() {
    if (GM* g = gameManager.get()) {
        g->KillTarget(&object());
    } else {
        rf::log::error("Target: no game manager to remove the brick");
    }
}

void GM::KillTarget(rf::SceneObject* brick) {
    // A brick destroyed this frame is still here until the frame ends: its isKilled answers.
    if (!brick) return;
    Target* target = brick->get<Target>();
    if (!target) return;
    if (target->isKilled) {
        rf::log::debug("Already killed! Skip request!");
        return;
    }
    target->isKilled = true;
    if (const Cell* cell = brick->get<Cell>()) rf::log::debug("KillTarget: {}", cell->toString());
    forgetCell(*brick);
    target->PlayParticles();
    score = rf::addSaturated(score, target->score);
    levelTotalTargetScore = rf::addSaturated(levelTotalTargetScore, -target->score);
    UpdateScore();
    brick->destroy();
    AudioCenter::PlayKillBrick();
    OnTargetKill();
}

void Target::PlayParticles() {
    rf::SceneObject* source = particles.get();
    if (!source) source = findParticleTemplate();
    if (!source) {
        rf::log::warn("Target: no particle template tagged {}; no burst", kParticleTag);
        return;
    }
    rf::SceneObject& burst = engine().clone(*source, object().position(), 0.0f);
    // The copy must not be taken for the template by a later brick: it is gone in 2 s.
    burst.setTag("Untagged");
    if (rf::ParticleEmitter* emitter = burst.getInChildren<rf::ParticleEmitter>()) {
        emitter->startColor = shownColor();
        emitter->play();
    } else {
        rf::log::warn("Target: the particle template has no ParticleEmitter");
    }
    burst.destroy(kParticleLifetime);
}

}  // namespace rowfall

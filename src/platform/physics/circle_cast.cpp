// The circle cast the aim prediction uses: the very sweep the balls move by, against every enabled
// static body near the path, so the dotted path is where a ball goes.
#include <cmath>

#include "platform/physics/physics_world_impl.h"

namespace rf {

using namespace physics_internal;

std::optional<CastHit> PhysicsWorld::Impl::circleCast(Vec2 origin, float radius, Vec2 direction, float maxDistance,
                                                      std::uint16_t ignoreLayerMask, bool hitTriggers) const {
    const Vec2 dir = direction.normalized();
    if (!finite(origin) || !std::isfinite(radius) || !std::isfinite(maxDistance) || !finite(dir) ||
        dir.lengthSquared() == 0.0f)
        return std::nullopt;
    const float r = std::max(radius, kMinRadius);
    const float reach = std::clamp(maxDistance, 0.0f, 1e6f);
    const Vec2 move = dir * reach;
    gridQuery(segmentBox(origin, origin + move, r + kQueryMargin), candidates);
    std::optional<CastHit> best;
    std::uint32_t bestSlot = 0;
    for (std::uint32_t s : candidates) {
        const StaticRec& rec = statics[s];
        if (!rec.enabled || ((ignoreLayerMask >> rec.layer) & 1u) || (rec.trigger && !hitTriggers)) continue;
        const std::optional<Contact> c = sweep(rec, origin, r, dir, reach);
        if (!c || !(c->approaching || c->deep)) continue;
        const float distance = c->fraction * reach;
        // Candidates come in no particular order: a tie goes to the lowest slot.
        if (best && (distance > best->distance || (distance == best->distance && s > bestSlot))) continue;
        bestSlot = s;
        CastHit hit;
        hit.distance = distance;
        hit.centre = origin + move * c->fraction;
        hit.point = c->deep ? origin : c->point;
        hit.normal = c->deep ? -dir : c->normal;
        hit.user = rec.user;
        hit.body = staticIdOf(s);
        best = hit;
    }
    return best;
}

}  // namespace rf

// Static bodies: their slots, their Box2D fixtures and world-space solids, the grid the balls and
// casts find them in, and the trigger overlaps between static bodies.
#include <string>

#include "platform/log/log.h"
#include "platform/physics/physics_world_impl.h"
#include "platform/physics/shape_builder.h"

namespace rf {

using namespace physics_internal;

namespace {

// Turns Box2D's fixture callbacks into a list of slots, read from the user data attachFixture
// stored. Returning true keeps the query going to the end.
class Collector final : public b2QueryCallback {
  public:
    explicit Collector(std::vector<std::uint32_t>& out) : m_out(out) {}
    bool ReportFixture(b2Fixture* fixture) override {
        m_out.push_back(static_cast<std::uint32_t>(fixture->GetUserData().pointer));
        return true;
    }

  private:
    std::vector<std::uint32_t>& m_out;
};

}  // namespace

// The layer is later used as a shift count in refreshHot, so an out-of-range value is pulled to
// the nearest valid one instead of being passed on.
int PhysicsWorld::Impl::checkedLayer(int layer) {
    if (layer >= 0 && layer < kLayerCount) return layer;
    log::warn("physics: layer {} is outside 0..{}, clamped", layer, kLayerCount - 1);
    return std::clamp(layer, 0, kLayerCount - 1);
}

// Fills the shared `candidates` list, which the next call overwrites. Box2D compares its enlarged
// broadphase boxes here, so a candidate may not really touch; callers do the exact test and the
// filtering.
void PhysicsWorld::Impl::query(const b2AABB& box) const {
    candidates.clear();
    Collector collector(candidates);
    world.QueryAABB(&collector, box);
}

// The grid is rebuilt lazily: however many bodies change between two queries, the next query pays
// for one rebuild. Dead and disabled slots are left out of it.
void PhysicsWorld::Impl::gridQuery(const b2AABB& box, std::vector<std::uint32_t>& out) const {
    if (gridDirty) {
        grid.clear();
        for (std::uint32_t s = 0; s < statics.size(); ++s)
            if (statics[s].alive && statics[s].enabled) grid.add(s, statics[s].solid.box);
        grid.build();
        gridDirty = false;
    }
    grid.query(box, out);
}

// The solid is a world-space copy derived from the fixture and the body transform, so it has to be
// refreshed after either changes. The hot record and the grid hold copies of its box and follow
// it.
void PhysicsWorld::Impl::refreshSolid(std::uint32_t slot) {
    StaticRec& rec = statics[slot];
    rec.solid = solidOf(*rec.fixture->GetShape(), rec.body->GetTransform());
    refreshHot(slot);
    gridChanged();
}

// A dead or disabled slot gets layer bit 0, which matches no layer mask. Otherwise layer 3 gives
// 8.
void PhysicsWorld::Impl::refreshHot(std::uint32_t slot) {
    const StaticRec& rec = statics[slot];
    StaticHot& h = hot[slot];
    h.box = rec.solid.box;
    h.layerBit = rec.alive && rec.enabled ? static_cast<std::uint16_t>(1u << rec.layer) : 0;
    h.trigger = rec.trigger;
    ++gridVersion;
}

// The event is queued if either body wants this kind, so one listener is enough for a pair.
void PhysicsWorld::Impl::queueStatic(PhysicsEventKind kind, std::uint32_t slotA, std::uint32_t slotB) {
    if (!reports(statics[slotA].eventKinds | statics[slotB].eventKinds, kind)) return;
    PhysicsEvent e;
    e.kind = kind;
    e.a = statics[slotA].user;
    e.b = statics[slotB].user;
    e.staticA = staticIdOf(slotA);
    e.staticB = staticIdOf(slotB);
    pending.push_back(e);
}

// Compares the overlaps found now with the stored ones and queues the differences. With {2, 5}
// stored and {5, 7} found, 7 begins, 2 ends and 5 stays quiet. Lists are kept symmetric: if A
// lists B, then B lists A.
void PhysicsWorld::Impl::refreshStaticOverlaps(std::uint32_t slot) {
    StaticRec& rec = statics[slot];
    std::vector<std::uint32_t>& now = staticScratch;
    now.clear();
    // A disabled body finds nothing, so every stored overlap ends below.
    if (rec.enabled) {
        query(rec.fixture->GetAABB(0));
        for (std::uint32_t other : candidates) {
            if (other == slot) continue;
            const StaticRec& o = statics[other];
            // At least one of the two must be a trigger; two solid static bodies produce no
            // overlap.
            if (!o.enabled || (!rec.trigger && !o.trigger) || !collides(rec.layer, o.layer)) continue;
            // The exact shape test, needed because the candidates come from enlarged boxes. Child
            // index 0 suffices, as polygons, circles and edges have a single child.
            if (b2TestOverlap(rec.fixture->GetShape(), 0, o.fixture->GetShape(), 0, rec.body->GetTransform(),
                              o.body->GetTransform()))
                now.push_back(other);
        }
    }
    for (std::uint32_t other : now) {
        if (std::find(rec.overlaps.begin(), rec.overlaps.end(), other) != rec.overlaps.end()) continue;
        queueStatic(PhysicsEventKind::TriggerBegin, slot, other);
        statics[other].overlaps.push_back(slot);
    }
    // Pairs that no longer touch are also removed from the other body's list, or it would keep a
    // one-sided entry.
    for (std::uint32_t other : rec.overlaps) {
        if (std::find(now.begin(), now.end(), other) != now.end()) continue;
        queueStatic(PhysicsEventKind::TriggerEnd, slot, other);
        auto& back = statics[other].overlaps;
        back.erase(std::remove(back.begin(), back.end(), slot), back.end());
    }
    // Replaced only now, since both loops above compare against the old list.
    rec.overlaps.assign(now.begin(), now.end());
}

// Also replaces an existing fixture. The new shape is built before the old fixture is destroyed,
// so a rejected shape leaves the record as it was. Overlaps are not refreshed here; createStatic
// does that afterwards.
bool PhysicsWorld::Impl::attachFixture(StaticRec& rec, std::uint32_t slot, const Shape& shape, Vec2 scale) {
    BuiltShape built;
    const std::string why = buildShape(shape, scale, built);
    if (!why.empty()) {
        log::warn("physics: static shape rejected: {}", why);
        return false;
    }
    if (rec.fixture != nullptr) rec.body->DestroyFixture(rec.fixture);
    b2FixtureDef def;
    def.shape = built.used;
    def.isSensor = rec.trigger;
    def.userData.pointer = slot;
    // Box2D clones the shape, so `built` may go out of scope.
    rec.fixture = rec.body->CreateFixture(&def);
    broadphaseMoved = true;
    rec.shape = shape;
    rec.scale = scale;
    rec.coreRadius = built.coreRadius;
    refreshSolid(slot);
    return true;
}

StaticId PhysicsWorld::Impl::createStatic(const Shape& shape, Vec2 position, float angleDegrees, Vec2 scale, int layer,
                                          bool trigger, void* user) {
    if (!finite(position) || !std::isfinite(angleDegrees)) {
        log::warn("physics: static body needs a finite position and angle");
        return {};
    }
    // A trial build before a slot is taken, so a bad shape returns an empty id with nothing to
    // undo. attachFixture later builds from the same input, which is why its result is not
    // checked.
    BuiltShape probe;
    if (const std::string why = buildShape(shape, scale, probe); !why.empty()) {
        log::warn("physics: static shape rejected: {}", why);
        return {};
    }
    std::uint32_t slot = 0;
    // `hot` grows together with `statics`, because both are indexed by slot.
    if (!freeStatics.empty()) {
        slot = freeStatics.back();
        freeStatics.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(statics.size());
        statics.emplace_back();
        hot.emplace_back();
    }
    StaticRec& rec = statics[slot];
    rec.alive = true;
    // A reused slot gets a new generation, which sets the new body apart from earlier holders of
    // the slot.
    rec.generation += 1;
    rec.layer = checkedLayer(layer);
    rec.trigger = trigger;
    rec.enabled = true;
    rec.eventKinds = 0;  // a dead slot hears nothing
    setStaticKinds(rec, kAllEventKinds);
    rec.user = user;
    rec.overlaps.clear();
    // Must be null here, or attachFixture would try to destroy the fixture of the slot's previous
    // body.
    rec.fixture = nullptr;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = toB2(position);
    def.angle = toRadians(angleDegrees);
    rec.body = world.CreateBody(&def);
    attachFixture(rec, slot, shape, scale);
    ++liveStatics;
    // Comes last because it needs the fixture in the broadphase and the user pointer and event
    // kinds in place for the events it queues.
    refreshStaticOverlaps(slot);
    return staticIdOf(slot);
}

void PhysicsWorld::Impl::destroyStatic(StaticId id) {
    StaticRec* rec = findStatic(id);
    if (rec == nullptr) return;
    // Ids count from one above the slot: index 5 names slot 4.
    const std::uint32_t slot = id.index - 1;
    // The partners forget this body without a TriggerEnd being queued.
    for (std::uint32_t other : rec->overlaps) {
        auto& back = statics[other].overlaps;
        back.erase(std::remove(back.begin(), back.end(), slot), back.end());
    }
    rec->overlaps.clear();
    setStaticKinds(*rec, 0);
    // Queued events carry the user pointer, so those naming this body are dropped before it goes.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const PhysicsEvent& e) { return e.staticA == id || e.staticB == id; }),
                  pending.end());
    // Destroying the body destroys its fixture too, so the fixture pointer only needs clearing.
    world.DestroyBody(rec->body);
    rec->body = nullptr;
    rec->fixture = nullptr;
    rec->alive = false;
    rec->user = nullptr;
    freeStatics.push_back(slot);
    --liveStatics;
    // Runs after `alive` is cleared, so that the hot record gets layer bit 0.
    refreshHot(slot);
    gridChanged();
    // Balls still naming it see a stale id and drop it silently at their next step.
}

}  // namespace rf

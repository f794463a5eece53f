// ObjectPool<T>: the first filling, growth on an empty Pop, the numbering of copies, Enlarge's
// bounds, Push without checks, and copies or a template that are gone.
#include "foundation/object_pool.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/engine_extensions.h"
#include "platform/scene/engine.h"

using namespace rowfall;

namespace {

// Builds pools of Pooled copies on a real engine and reads their stack from bottom to top, so the
// ids show which copies exist and in what order they were made. The fixture owns the engine and
// one inactive template, and a test normally passes that template to a pool of its own. From there
// the tests pop, push, enlarge, change scene or destroy the template, and compare the count and
// ids that remain. The closing test uses no pool and checks EngineExtensions::GetOrAddComponent on
// a separate engine.
class Pooled : public rf::Script<Pooled> {
  public:
    int id = 0;
};

class Other : public rf::Script<Other> {};

class ObjectPoolTest : public ::testing::Test {
  protected:
    ObjectPoolTest() : templateObject(engine.create("BallTemplate")) {
        templateObject.add<Pooled>();
        templateObject.setActive(false);
    }
    std::vector<int> idsBottomToTop(const ObjectPool<Pooled>& pool) const {
        std::vector<int> ids;
        // A reference whose copy is gone is listed as -1, so it shows up as a mismatch with the
        // expected range instead of being dereferenced.
        for (const auto& ref : pool.stack) ids.push_back(ref ? ref->id : -1);
        return ids;
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    }
    // Must stay declared before templateObject: members are initialised in declaration order, and
    // that reference is bound to an object this engine creates.
    rf::Engine engine;
    rf::SceneObject& templateObject;
};

TEST_F(ObjectPoolTest, ANewPoolHoldsFiftyInactiveCopiesNumberedOneToFifty) {
    const rf::Vec3 at{1.5f, -2.0f, 0.0f};
    ObjectPool<Pooled> pool(templateObject, at);
    EXPECT_EQ(pool.Count(), 50);
    EXPECT_EQ(idsBottomToTop(pool), range(1, 50));
    for (const auto& ref : pool.stack) {
        ASSERT_TRUE(ref);
        EXPECT_FALSE(ref->object().activeSelf());
        EXPECT_EQ(ref->object().position(), at);
        EXPECT_NE(&ref->object(), &templateObject);
    }
}

TEST_F(ObjectPoolTest, PopIsLastInFirstOutAndAnEmptyPoolGrowsByTen) {
    ObjectPool<Pooled> pool(templateObject, {});
    for (int expected = 50; expected >= 1; --expected) {
        Pooled* p = pool.Pop();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->id, expected);
        EXPECT_FALSE(p->object().activeSelf());  // activating is the caller's job
    }
    EXPECT_EQ(pool.Count(), 0);
    Pooled* grown = pool.Pop();
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->id, 10);  // the new ten are numbered 1..10 again
    EXPECT_EQ(idsBottomToTop(pool), range(1, 9));
}

TEST_F(ObjectPoolTest, EnlargeTopsUpTowardsTheSizeByAtMostFiveHundred) {
    struct Case {
        int size;
        int countAfter;
    };
    // From 50 copies, 700 would need 650 more but gets 500, giving 550, while 60 adds ten. Sizes
    // of 50 or less, negative ones included, change nothing, and the largest int meets the same
    // cap.
    const Case cases[] = {{700, 550}, {30, 50}, {50, 50}, {60, 60}, {-5, 50}, {2147483647, 550}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ObjectPool<Pooled> pool(templateObject, {});
        pool.Enlarge(c.size);
        EXPECT_EQ(pool.Count(), c.countAfter);
        if (c.countAfter > 50) {
            // Later copies are numbered from the stack size at their creation.
            EXPECT_EQ(pool.stack[50]->id, 51);
            EXPECT_EQ(pool.stack.back()->id, c.countAfter);
        }
    }
}

TEST_F(ObjectPoolTest, PushDoesNotCheckForDuplicates) {
    ObjectPool<Pooled> pool(templateObject, {});
    Pooled* p = pool.Pop();
    ASSERT_NE(p, nullptr);
    pool.Push(*p);
    pool.Push(*p);
    // One Pop leaves 49, and the two pushes make 51, with the same copy in both top places.
    EXPECT_EQ(pool.Count(), 51);
    EXPECT_EQ(pool.Pop(), p);
    EXPECT_EQ(pool.Pop(), p);
}

TEST_F(ObjectPoolTest, CopiesDestroyedElsewhereAreDroppedNotHandedOut) {
    engine.registerScene("Next", [](rf::Engine&) {});
    // The template has to outlive the scene load, because Pop needs it to make new copies once the
    // old ones are dropped.
    templateObject.keepAcrossScenes();
    ObjectPool<Pooled> pool(templateObject, {});
    engine.loadSceneNow("Next");  // every copy goes with the old scene
    Pooled* p = pool.Pop();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->object().destroyed());
    EXPECT_EQ(pool.Count(), 9);
}

TEST_F(ObjectPoolTest, WithTheTemplateGonePopReturnsNullInsteadOfLooping) {
    ObjectPool<Pooled> pool(templateObject, {});
    // Empties the stack first, so the Pop below has to grow the pool and cannot simply hand out a
    // stored copy.
    for (int i = 0; i < 50; ++i) (void)pool.Pop();
    templateObject.destroy();
    engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(pool.Pop(), nullptr);
}

TEST_F(ObjectPoolTest, ATemplateWithoutThePooledComponentMakesNoCopies) {
    auto& plain = engine.create("Plain");
    plain.add<Other>();
    ObjectPool<Pooled> pool(plain, {});
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(pool.Pop(), nullptr);
}

TEST(EngineExtensionsTest, GetOrAddComponentAddsOnlyWhenMissing) {
    rf::Engine engine;
    auto& obj = engine.create("Accelerator");
    Other& added = EngineExtensions::GetOrAddComponent<Other>(obj);
    EXPECT_EQ(obj.getAll<Other>().size(), 1u);
    Other& again = EngineExtensions::GetOrAddComponent<Other>(obj);
    EXPECT_EQ(&again, &added);
    EXPECT_EQ(obj.getAll<Other>().size(), 1u);
}

}  // namespace

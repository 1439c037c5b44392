/*
 * Runs scene queries against colliders on real objects and checks which ones are met, in what
 * order and at what distance. Make builds an object with its layer, position and collider, a test
 * then adjusts the collider, and the static Physics calls search without being given a scene. That
 * makes objects shared state between tests, so the fixture shuts the frame loop down before and
 * after each one. The program's allocation functions are replaced as well, and the last test reads
 * their counter around a run of queries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/physics/Physics.h"
#include "engine/scene/Scene.h"

// Counts every allocation in this test program, so that a test can show that queries make none.
namespace {
// Atomic because the replaced functions serve every thread of the program.
std::atomic<long> allocations{0};
}
// The standard array and nothrow forms forward to this one by default, so they are counted too. A
// zero size becomes one byte because malloc may return null for zero, which would look like a
// failure.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Replaced together with operator new: memory from malloc has to go back through free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace qz::engine {
namespace {

// A layer number is a bit position in a query's mask, so Table, 8, has the mask 256.
constexpr int Area = 6, Meat = 7, Table = 8, Walls = 10;

// Carries no data; it only shows that a hit collider leads to the other components on its object.
class Marker : public Component {};

class PhysicsTest : public ::testing::Test {
protected:
    // Tests reuse the same places and leave most objects undestroyed, so a leftover collider could
    // change what a later query meets.
    void SetUp() override { FrameLoop::Shutdown(); }
    void TearDown() override { FrameLoop::Shutdown(); }

    // The position is local to the parent, or to the world when there is none. The caller gets a
    // reference to the component and sets its size or radius afterwards, so queries must pick up
    // fields changed after the collider was added.
    template <class C>
    static C& Make(const char* name, const Vec3& position, int layer = 0, Object* parent = nullptr) {
        Object& o = Object::Create(name, parent);
        o.SetLayer(layer);
        o.GetTransform().SetLocalPosition(position);
        return o.AddComponent<C>();
    }
    static const std::string& NameOf(const RaycastHit& hit) { return hit.collider->GetObject().Name(); }
};

TEST_F(PhysicsTest, MasksTriggersAndStateDecideWhatARayMeets) {
    // The table's top face is at y = 0 and the pan fills y = 0 to 1 above it. A ray down from y =
    // 2 therefore meets the pan at 1 and the table at 2.
    BoxCollider& table = Make<BoxCollider>("Table", {0, -0.5f, 0}, Table);
    table.size = {2, 1, 2};
    table.GetObject().SetTag("table");
    SphereCollider& pan = Make<SphereCollider>("Pan", {0, 0.5f, 0}, Area);
    pan.isTrigger = true;
    pan.GetObject().SetTag("pan_area");
    pan.GetObject().AddComponent<Marker>();

    Ray down({0, 2, 0}, {0, -1, 0});
    auto hit = Physics::Raycast(down, 100);
    ASSERT_TRUE(hit);  // triggers are met by default
    EXPECT_EQ(NameOf(*hit), "Pan");
    EXPECT_TRUE(hit->collider->CompareTag("pan_area"));
    EXPECT_NE(hit->collider->GetComponent<Marker>(), nullptr);
    EXPECT_NEAR(hit->distance, 1.0f, 1e-6f);

    EXPECT_EQ(NameOf(*Physics::Raycast(down, 100, Physics::AllLayers, TriggerQuery::Ignore)), "Table");
    EXPECT_EQ(NameOf(*Physics::Raycast(down, 100, Physics::LayerBit(Table))), "Table");
    EXPECT_FALSE(Physics::Raycast(down, 100, Physics::LayerBit(Meat)));
    // The lowest bit selects layer 0, which holds nothing here, so a combined mask still finds the
    // table.
    EXPECT_EQ(NameOf(*Physics::Raycast(down, 100, 1u | Physics::LayerBit(Table))), "Table");  // mask 257
    EXPECT_FALSE(Physics::Raycast(down, 1.4f, Physics::LayerBit(Table)));                     // too short

    // Sets the default for calls that pass no trigger choice; an explicit Include or Ignore
    // overrides it. The value is static and outlives the test, so it has to be put back below.
    Physics::queriesHitTriggers = false;
    EXPECT_EQ(NameOf(*Physics::Raycast(down, 100)), "Table");
    EXPECT_EQ(NameOf(*Physics::Raycast(down, 100, Physics::AllLayers, TriggerQuery::Include)), "Pan");
    Physics::queriesHitTriggers = true;

    // A disabled collider, or one on an inactive object, is not there; a destroyed one is gone.
    pan.SetEnabled(false);
    EXPECT_EQ(NameOf(*Physics::Raycast(down, 100)), "Table");
    pan.SetEnabled(true);
    EXPECT_EQ(NameOf(*Physics::Raycast(down, 100)), "Pan");
    pan.GetObject().SetActive(false);
    EXPECT_EQ(NameOf(*Physics::Raycast(down, 100)), "Table");
    pan.GetObject().SetActive(true);
    // The reference is taken while the pan is still hit. After the destruction and one frame it
    // must test false instead of pointing at a dead collider.
    Ref<Collider> kept = Physics::Raycast(down, 100)->collider;
    pan.GetObject().Destroy();
    FrameLoop::RunFrame(0.016);
    EXPECT_FALSE(kept);
    EXPECT_EQ(NameOf(*Physics::Raycast(down, 100)), "Table");
}

TEST_F(PhysicsTest, AQuerySeesAMoveMadeJustBefore) {
    SphereCollider& ball = Make<SphereCollider>("Ball", {0, 0, 5});
    Ray forward({0, 0, 0}, Math::Forward);
    // No frame runs between the moves and the queries in this test, so the new positions must
    // count without one. The ball's radius is 0.5, hence 5 - 0.5.
    EXPECT_NEAR(Physics::Raycast(forward)->distance, 4.5f, 1e-5f);
    ball.GetTransform().SetPosition({0, 0, 2});
    EXPECT_NEAR(Physics::Raycast(forward)->distance, 1.5f, 1e-5f);
    ball.GetTransform().SetPosition({3, 0, 2});
    EXPECT_FALSE(Physics::Raycast(forward));

    // Moving a parent moves what hangs below it, at once too.
    Object& rig = Object::Create("Rig");
    ball.GetObject().SetParent(&rig, false);
    rig.GetTransform().SetPosition({-3, 0, 1});
    // The ball's local (3, 0, 2) under a rig at (-3, 0, 1) puts it at (0, 0, 3), and its near side
    // at 2.5.
    EXPECT_NEAR(Physics::Raycast(forward)->distance, 2.5f, 1e-5f);
}

TEST_F(PhysicsTest, ScaledObjectsMakeScaledShapes) {
    Object& parent = Object::Create("Parent");
    parent.GetTransform().SetLocalScale({2, 1, 0.5f});
    parent.GetTransform().SetLocalRotation(Math::Euler(0, 90, 0));
    BoxCollider& box = Make<BoxCollider>("Box", {0, 0, 0}, 0, &parent);
    box.size = {1, 0.003f, 1};  // a 3 mm slice
    // The parent's x now runs along the world's z and is 2 m long; its y is 3 mm thin.
    EXPECT_NEAR(Physics::Raycast(Ray({0, 0, -5}, Math::Forward))->distance, 4.0f, 1e-5f);
    EXPECT_NEAR(Physics::Raycast(Ray({-5, 0, 0}, Math::Right))->distance, 4.75f, 1e-5f);
    // This ray comes down just inside the long end, at z = 0.9, and the one at 1.1 passes beyond
    // it. Had the turn been ignored, the box would end at z = 0.25 and the first ray would miss.
    auto slice = Physics::Raycast(Ray({0.2f, 1, 0.9f}, {0, -1, 0}));
    ASSERT_TRUE(slice);
    EXPECT_NEAR(slice->distance, 1 - 0.0015f, 1e-5f);
    EXPECT_NEAR(slice->normal.y, 1.0f, 1e-5f);
    EXPECT_FALSE(Physics::Raycast(Ray({0.2f, 1, 1.1f}, {0, -1, 0})));

    Bounds bounds = box.WorldBounds();
    EXPECT_NEAR(bounds.max.z, 1.0f, 1e-5f);
    EXPECT_NEAR(bounds.max.x, 0.25f, 1e-5f);
    EXPECT_NEAR(bounds.max.y, 0.0015f, 1e-5f);

    // A sphere stays round and takes the largest scale; a capsule stretches along its axis.
    SphereCollider& sphere = Make<SphereCollider>("Sphere", {0, 0, 0}, 0, &parent);
    // The default radius of 0.5 times the largest parent scale, 2.
    EXPECT_NEAR(std::get<geometry::Sphere>(sphere.WorldShape()).radius, 1.0f, 1e-6f);
    CapsuleCollider& capsule = Make<CapsuleCollider>("Capsule", {0, 0, 0}, 0, &parent);
    capsule.direction = CapsuleCollider::X;
    capsule.radius = 0.25f;
    capsule.height = 1.0f;
    EXPECT_NEAR(capsule.WorldRadius(), 0.25f, 1e-6f);
    geometry::Capsule world = capsule.WorldCapsule();
    // Along x the height doubles to 2, while the radius follows the larger cross scale, 1, and
    // stays 0.25. Each half of the segment is then 1 - 0.25.
    EXPECT_NEAR(glm::length(world.b - world.a), 2 * (1.0f - 0.25f), 1e-5f);
}

TEST_F(PhysicsTest, AllHitsComeNearestFirstAndAFullBufferKeepsTheNearest) {
    // Created out of order, so results in creation order would fail. The three spheres on the ray
    // are met at 1.5, 3.5 and 5.5, and a limit of 4 leaves out the last.
    Make<SphereCollider>("Far", {0, 0, 6});
    Make<SphereCollider>("Near", {0, 0, 2});
    Make<SphereCollider>("Middle", {0, 0, 4});
    Make<SphereCollider>("Aside", {3, 0, 4});
    Ray ray({0, 0, 0}, Math::Forward);

    std::array<RaycastHit, 8> hits;
    ASSERT_EQ(Physics::RaycastAll(ray, hits), 3);
    EXPECT_EQ(NameOf(hits[0]), "Near");
    EXPECT_EQ(NameOf(hits[1]), "Middle");
    EXPECT_EQ(NameOf(hits[2]), "Far");
    EXPECT_EQ(Physics::RaycastAll(ray, hits, 4.0f), 2);

    std::array<RaycastHit, 2> two;
    // Far was created first, so a buffer that simply kept the first hits found would hold it
    // instead of Near or Middle.
    ASSERT_EQ(Physics::RaycastAll(ray, two),
              2);  // as many as fit: a caller may grow its buffer and ask again
    EXPECT_EQ(NameOf(two[0]), "Near");
    EXPECT_EQ(NameOf(two[1]), "Middle");
    EXPECT_EQ(Physics::RaycastAll(ray, std::span<RaycastHit>{}), 0);
}

TEST_F(PhysicsTest, SweepsPassOverWhatTheyStartInOnlyInTheNearestForm) {
    BoxCollider& tabletop = Make<BoxCollider>("Tabletop", {0, -0.05f, 0}, Table);
    tabletop.size = {1, 0.1f, 1};
    Make<SphereCollider>("Wall", {0, 0.02f, 3}, Walls).radius = 0.5f;
    Ray path({0, 0.02f, 0}, Math::Forward);  // starts 2 cm above the top, overlapping it

    // The sphere reaches 3 cm below the tabletop's surface at the start, so the nearest form
    // passes over it. It meets the wall when its centre is 0.5 + 0.05 short of z = 3.
    auto nearest = Physics::SphereCast(path, 0.05f, 10);
    ASSERT_TRUE(nearest);
    EXPECT_EQ(NameOf(*nearest), "Wall");
    EXPECT_NEAR(nearest->distance, 3 - 0.55f, 1e-5f);
    EXPECT_NEAR(nearest->point.z, 2.5f, 1e-5f);

    std::array<RaycastHit, 4> hits;
    // The form that returns all hits reports the starting overlap too, at distance 0, which sorts
    // it ahead of the wall.
    ASSERT_EQ(Physics::SphereCastAll(path, 0.05f, hits, 10), 2);
    EXPECT_EQ(NameOf(hits[0]), "Tabletop");
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_NEAR(hits[0].point.y, 0.0f, 1e-6f);  // the top face, under the start
    EXPECT_EQ(NameOf(hits[1]), "Wall");

    // The ray form sees neither the tabletop it starts above nor triggers when asked to skip them.
    EXPECT_EQ(NameOf(*Physics::Raycast(path, 10)), "Wall");
    // With only the tabletop's layer selected, nothing remains once the starting overlap is passed
    // over.
    EXPECT_FALSE(Physics::SphereCast(path, 0.05f, 10, Physics::LayerBit(Table)));
}

TEST_F(PhysicsTest, OverlapsFillTheCallersBufferInEnablingOrder) {
    Make<SphereCollider>("A", {0, 0, 0}, Meat).radius = 0.02f;
    Make<SphereCollider>("B", {0.05f, 0, 0}, Meat).radius = 0.02f;
    BoxCollider& far = Make<BoxCollider>("Far", {1, 0, 0}, Meat);
    far.size = Vec3{0.1f};
    Make<SphereCollider>("OtherLayer", {0, 0, 0}, 0);

    std::array<Ref<Collider>, 16> found;
    // The query's centre touches A's surface, and B's surface is 0.01 away, well within 0.04.
    // Without the mask the sphere on layer 0 counts as a third.
    ASSERT_EQ(Physics::OverlapSphere({0.02f, 0, 0}, 0.04f, found, Physics::LayerBit(Meat)), 2);
    EXPECT_EQ(found[0]->GetObject().Name(), "A");
    EXPECT_EQ(found[1]->GetObject().Name(), "B");
    EXPECT_EQ(Physics::OverlapSphere({0.02f, 0, 0}, 0.04f, found), 3);
    // A buffer with room for one limits the count to one, though two colliders overlap.
    EXPECT_EQ(
        Physics::OverlapSphere({0.02f, 0, 0}, 0.04f, std::span(found).first(1), Physics::LayerBit(Meat)), 1);

    // A capsule of no length is a sphere; a long one reaches the box.
    EXPECT_EQ(Physics::OverlapCapsule({0.5f, 0, 0}, {0.5f, 0, 0}, 0.1f, found, Physics::LayerBit(Meat)), 0);
    // Far's near face is at x = 0.95. The capsule's end reaches 0.94 + 0.011 = 0.951 and overlaps
    // it, while a radius of 0.009 stops at 0.949.
    ASSERT_EQ(Physics::OverlapCapsule({0.5f, 0, 0}, {0.94f, 0, 0}, 0.011f, found, Physics::LayerBit(Meat)),
              1);
    EXPECT_EQ(found[0]->GetObject().Name(), "Far");
    EXPECT_EQ(Physics::OverlapCapsule({0.5f, 0, 0}, {0.94f, 0, 0}, 0.009f, found, Physics::LayerBit(Meat)),
              0);
    // A box turned 45 degrees reaches farther along its diagonal.
    Vec3 half{0.3f, 0.3f, 0.3f};
    // Unturned, the box ends at 0.6 + 0.3 = 0.9, short of 0.95. Turned, its corner reaches 0.6 +
    // 0.3 × √2, about 1.02.
    EXPECT_EQ(Physics::OverlapBox({0.6f, 0, 0}, half, Math::Identity, found, Physics::LayerBit(Meat)), 0);
    EXPECT_EQ(Physics::OverlapBox({0.6f, 0, 0}, half, Math::Euler(0, 45, 0), found, Physics::LayerBit(Meat)),
              1);
}

TEST_F(PhysicsTest, OneColliderAnswersForItself) {
    CapsuleCollider& capsule = Make<CapsuleCollider>("Capsule", {0, 0, 0}, Walls);
    capsule.GetObject().SetActive(false);  // a collider asked directly answers whatever its state
    auto hit = capsule.Raycast(Ray({0, 3, 0}, {0, -1, 0}));
    ASSERT_TRUE(hit);
    // With the default radius of 0.5 and height of 2 the capsule's top is at y = 1, two below the
    // ray's start. The 1.5 limit further down is too short for it.
    EXPECT_NEAR(hit->distance, 2.0f, 1e-6f);
    EXPECT_EQ(hit->collider.Get(), &capsule);
    EXPECT_FALSE(capsule.Raycast(Ray({0, 0.5f, 0}, {0, -1, 0})));  // from inside
    EXPECT_FALSE(capsule.Raycast(Ray({0, 3, 0}, {0, -1, 0}), 1.5f));
    // A point inside comes back unchanged, while one outside goes to the nearest surface, here the
    // straight side at x = 0.5.
    EXPECT_EQ(capsule.ClosestPoint({0.1f, 0.2f, 0}), Vec3(0.1f, 0.2f, 0));
    Vec3 outside = capsule.ClosestPoint({2, 0.2f, 0});
    EXPECT_NEAR(outside.x, 0.5f, 1e-6f);
    EXPECT_NEAR(outside.y, 0.2f, 1e-6f);
    // The same ray through the scene finds nothing, because the object is inactive.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 3, 0}, {0, -1, 0})));
}

TEST_F(PhysicsTest, ClonedCollidersAreMetToo) {
    BoxCollider& box = Make<BoxCollider>("Box", {0, 0, 2});
    box.size = {1, 1, 0.2f};
    box.isTrigger = true;
    Object& copy = Object::Clone(box.GetObject());
    // The copy stands in front of the original, whose near face is at 1.9. A hit at 1 - 0.1 = 0.9
    // can therefore only be the clone, with its copied thickness.
    copy.GetTransform().SetPosition({0, 0, 1});
    auto* cloned = copy.GetComponent<BoxCollider>();
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->isTrigger);
    EXPECT_EQ(cloned->size, box.size);
    auto hit = Physics::Raycast(Ray({0, 0, 0}, Math::Forward));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), cloned);
    EXPECT_NEAR(hit->distance, 0.9f, 1e-6f);
}

TEST_F(PhysicsTest, QueriesAllocateNothing) {
    // Mixes layers and triggers, so the queries go through their filters as well as the shape
    // tests.
    for (int i = 0; i < 20; ++i) Make<BoxCollider>("Box", {0.1f * i, 0, 1}, i % 3).isTrigger = i % 2;
    Make<SphereCollider>("Sphere", {0, 0, 3});
    Make<CapsuleCollider>("Capsule", {0, 1, 3});
    std::array<RaycastHit, 4> hits;
    std::array<Ref<Collider>, 4> found;
    Ray ray({0, 0, -1}, Math::Forward);

    // Objects, ray and result buffers exist before the count is taken, so whatever is added up to
    // the check comes from the queries. Keep anything that allocates out of this stretch.
    long before = allocations;
    int met = 0;
    met += Physics::Raycast(ray).has_value();
    met += Physics::RaycastAll(ray, hits);
    met += Physics::SphereCast(ray, 0.2f).has_value();
    met += Physics::SphereCastAll(ray, 0.2f, hits);
    met += Physics::OverlapSphere({0, 0, 1}, 0.5f, found);
    met += Physics::OverlapCapsule({0, 0, 1}, {0, 1, 3}, 0.1f, found);
    met += Physics::OverlapBox({0, 0, 1}, Vec3{0.5f}, Math::Euler(10, 20, 30), found);
    EXPECT_EQ(allocations - before, 0);
    // Queries that found nothing would prove little. With four slots per buffer the sum can reach
    // at most 22, so more than 10 means several queries returned results.
    EXPECT_GT(met, 10);
    auto counted = std::make_unique<int>(met);  // the counter does see allocations
    // Exactly one also requires that the passing checks above allocate nothing themselves.
    EXPECT_EQ(allocations - before, 1);
}

}  // namespace
}  // namespace qz::engine

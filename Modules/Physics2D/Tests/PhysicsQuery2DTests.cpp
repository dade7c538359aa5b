// The 2D queries: ray casts through boxes and the outline colliders (start points, one hit per
// collider, infinite and zero lengths), the contact filter, point queries and their order at equal
// depths, and input no query takes.
#include "Modules/Physics2D/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Tests/OutlineTestSupport.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <functional>
#include <utility>
#include <vector>

namespace Physics2DTests
{
// Fixture for the query tests. Its helpers build static boxes and reduce hit lists to collider
// ids, so that one comparison checks which colliders were hit, how often and in what order. Box2D
// sees just x and y; a box's z is its depth for the filters and the 3D rays.
class PhysicsQueryTest : public OutlineColliderTest
{
protected:
    // The queries take a scene handle and look the scene up themselves, so most tests pass this
    // rather than the scene.
    int32_t Scene() const { return DefaultScene().GetHandle(); }
    // A static unit box (half size 0.5) at (x, y, z).
    GameObject& Box(const char* name, float x, float y, float z = 0.0f, bool trigger = false)
    {
        GameObject& box = MakeColliderObject(name, x, y, TestBox{}, trigger);
        // The collider is made from x and y; the depth is set afterwards through the transform,
        // keeping the other two coordinates.
        Vector3f position = box.QueryTransform()->GetPosition();
        position.z = z;
        box.QueryTransform()->SetPosition(position);
        return box;
    }
    // The order of the ids is the order of the hits, and a collider reported twice would appear
    // twice. The default filter leaves triggers out.
    std::vector<int32_t> HitIDs(const Vector2f& origin, const Vector2f& direction, float distance,
                                const ContactFilter& filter = ContactFilter{})
    {
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        PhysicsQuery2D::RaycastList(Scene(), origin, direction, distance, filter, hits);
        std::vector<int32_t> ids;
        for (const RaycastHit2D& hit : hits)
            ids.push_back(hit.collider);
        return ids;
    }
    // The 3D ray's intersection hits (into hits) and their colliders' ids in order.
    std::vector<int32_t> IntersectionIDs(const Vector3f& origin, const Vector3f& direction, float distance,
                                         dynamic_array<RaycastHit2D>& hits)
    {
        // The -1 is a layer mask with every bit set, so no layer is left out.
        PhysicsQuery2D::GetRayIntersection(Scene(), origin, direction, distance, -1, hits);
        std::vector<int32_t> ids;
        for (const RaycastHit2D& hit : hits)
            ids.push_back(hit.collider);
        return ids;
    }
    // Hits name their collider by instance id, so expected values are ids too.
    static int32_t IDOf(GameObject& gameObject) { return ColliderOf(gameObject).GetInstanceID(); }
};

TEST_F(PhysicsQueryTest, RaysReportEachColliderOnceAtItsNearestHit)
{
    // With a half size of 0.5 the near box spans x from 1.5 to 2.5 and the far one from 4.5 to
    // 5.5.
    GameObject& near = Box("near", 2, 0);
    GameObject& far = Box("far", 5, 0);
    Simulate(1);
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);

    // Crossing two boxes: both, nearest first.
    EXPECT_EQ(HitIDs(Vector2f(0, 0), Vector2f(1, 0), 10.0f), (std::vector<int32_t>{IDOf(near), IDOf(far)}));
    RaycastHit2D first;
    // The direction (2, 0) is deliberately not of unit length: the distance of 10 must still count
    // in world units. The ray enters the near box at x = 1.5, so the distance is 1.5 and the
    // fraction 1.5 / 10 = 0.15.
    ASSERT_TRUE(PhysicsQuery2D::Raycast(Scene(), Vector2f(0, 0), Vector2f(2, 0), 10.0f, ContactFilter{}, first));
    EXPECT_EQ(first.collider, IDOf(near));
    EXPECT_NEAR(first.point.x, 1.5f, 0.02f);
    EXPECT_NEAR(first.distance, 1.5f, 0.02f);
    EXPECT_NEAR(first.fraction, 0.15f, 0.002f);
    EXPECT_EQ(first.normal, Vector2f(-1, 0));
    RaycastHit2D one[1];
    // Two boxes lie on the ray, but the array has room for one, and the count returned is what was
    // written.
    EXPECT_EQ(PhysicsQuery2D::RaycastArray(Scene(), Vector2f(0, 0), Vector2f(1, 0), 10.0f, ContactFilter{}, one, 1), 1u);

    // An infinite distance: fractions are distances.
    PhysicsQuery2D::RaycastList(Scene(), Vector2f(0, 0), Vector2f(1, 0), INFINITY, ContactFilter{}, hits);
    ASSERT_EQ(hits.size(), 2u);
    // There is no finite length to divide by, so fraction and distance carry the same number,
    // about 4.5 for the far box.
    EXPECT_NEAR(hits[1].fraction, hits[1].distance, 1e-2f);

    // Starting inside a box: that box first, at the start, once.
    m_Settings->SetQueriesStartInColliders(true);
    // The origin is the centre of the near box. Nothing is entered from outside there, so the hit
    // is given at the start with fraction 0 and a normal against the ray. The list still held two
    // hits from the last query and has two again: a query replaces its contents.
    PhysicsQuery2D::RaycastList(Scene(), Vector2f(2, 0), Vector2f(1, 0), 10.0f, ContactFilter{}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, IDOf(near));
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].normal, Vector2f(-1, 0));
    EXPECT_EQ(hits[1].collider, IDOf(far));

    // A zero-length ray: only what holds its start.
    EXPECT_EQ(HitIDs(Vector2f(5, 0), Vector2f(1, 0), 0.0f), (std::vector<int32_t>{IDOf(far)}));
    // With the setting off, a start inside a collider is no hit, and a ray without length has
    // nothing else to report.
    m_Settings->SetQueriesStartInColliders(false);
    EXPECT_TRUE(HitIDs(Vector2f(5, 0), Vector2f(1, 0), 0.0f).empty());
}

// Box2D's own hits along a ray, one per fixture, ordered as a stable sort by fraction orders them.
struct Box2DRayHits final : b2RayCastCallback
{
    // Holds just the parts that are compared with the query's hits.
    struct Hit
    {
        int32_t collider;
        b2Vec2 point;
        float fraction;
    };
    // Returning 1 tells Box2D to carry on with the ray at full length, so every fixture on it is
    // reported. Returning the fraction instead would clip the ray and lose the hits behind it.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override
    {
        // A fixture's user data holds the pointer to its Collider2D, which leads from Box2D's hit
        // back to an instance id.
        hits.push_back(Hit{reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer)->GetInstanceID(), point,
                           fraction});
        return 1.0f;
    }
    // In the order Box2D found them, which need not be the order along the ray.
    std::vector<Hit> hits;
};

// The expected answer is computed from Box2D itself: the same ray is cast on the world, its hits
// are sorted stably, and the query must give the same list, hit by hit.
TEST_F(PhysicsQueryTest, ListRaysOrderTheirHitsAsAStableSortOfBox2DsByFraction)
{
    // Each case in a band of its own; Box2D finds a row's boxes out of order, and boxes on one place at
    // one fraction, whose order is the order found.
    struct Case
    {
        const char* name;
        int32_t rowBoxes;   // boxes 2 apart from x = 0
        int32_t stacked;    // boxes on one place at x = 7
        Vector2f direction; // the ray starts left of the row going right, or right of it going left
    };
    const Case cases[] = {
        {"a row of 70 boxes", 70, 0, {1, 0}},
        {"forty boxes on one place", 0, 40, {1, 0}},
        {"three on one place within a row", 20, 3, {1, 0}},
        {"a row of 30 boxes from its far end", 30, 0, {-1, 0}},
        {"one box", 1, 0, {1, 0}},
    };
    // Case c lies at y = 10 * c. Its ray runs at y + 0.1 and the boxes reach 0.5 up and down, so
    // no ray meets another case's boxes.
    constexpr float kBand = 10.0f;
    // Long enough for the longest row: 70 boxes 2 apart end at x = 138.5, and a ray from -3
    // reaches 197. The leftward ray from 150 reaches -50.
    constexpr float kLength = 200.0f;
    std::vector<std::vector<GameObject*>> made;
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        made.emplace_back();
        const float y = kBand * static_cast<float>(c);
        for (int32_t i = 0; i < cases[c].rowBoxes; ++i)
            made.back().push_back(&Box("row", 2.0f * static_cast<float>(i), y));
        for (int32_t i = 0; i < cases[c].stacked; ++i)
            made.back().push_back(&Box("stacked", 7.0f, y));
    }
    auto expectAsBox2D = [&](const Case& c, float y, const char* when)
    {
        SCOPED_TRACE(testing::Message() << c.name << ", " << when);
        const Vector2f origin(c.direction.x > 0.0f ? -3.0f : 150.0f, y + 0.1f);
        Box2DRayHits world;
        const b2Vec2 start(origin.x, origin.y);
        // The end point is worked out as origin plus length times direction. Fractions are
        // compared exactly below, so both casts need the same start and end.
        DefaultScene().GetWorld()->RayCast(&world, start,
                                           b2Vec2(origin.x + kLength * c.direction.x, origin.y));
        // Stability matters for the stacked boxes: they share one fraction, and just a stable sort
        // leaves them in the order found.
        std::stable_sort(world.hits.begin(), world.hits.end(),
                         [](const Box2DRayHits::Hit& a, const Box2DRayHits::Hit& b) { return a.fraction < b.fraction; });
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        // Sizes must agree before the loop indexes both lists. The ASSERT leaves the lambda only,
        // so the other cases still run.
        ASSERT_EQ(PhysicsQuery2D::RaycastList(Scene(), origin, c.direction, kLength, ContactFilter{}, hits),
                  world.hits.size());
        for (size_t i = 0; i < hits.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "hit " << i);
            EXPECT_EQ(hits[i].collider, world.hits[i].collider);
            EXPECT_EQ(hits[i].fraction, world.hits[i].fraction);
            EXPECT_EQ(hits[i].point, Vector2f(world.hits[i].point.x, world.hits[i].point.y));
            // The distance is the length from the start to the hit point, not fraction times
            // length, which could differ in the last bits.
            EXPECT_EQ(hits[i].distance, (world.hits[i].point - start).Length());
        }
    };
    Simulate(1);
    for (size_t c = 0; c < std::size(cases); ++c)
        expectAsBox2D(cases[c], kBand * static_cast<float>(c), "as made");

    // Every third collider gone and new ones among the rest between queries.
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        const float y = kBand * static_cast<float>(c);
        // Boxes 0, 3, 6 and so on go, which is 24 of a row of 70. The case with one box loses it
        // and gets none added, so both lists are then empty and must still agree.
        for (size_t i = 0; i < made[c].size(); i += 3)
            DestroyObjectHighLevel(made[c][i]);
        // New boxes fill the odd x positions between the row's even ones, 35 of them for a row of
        // 70. Removing and adding reshapes Box2D's tree, so the order in which it finds the boxes
        // can change.
        for (int32_t i = 0; i < cases[c].rowBoxes / 2; ++i)
            Box("added", 2.0f * static_cast<float>(i) + 1.0f, y);
        if (cases[c].stacked > 0)
            Box("added on the place", 7.0f, y);
    }
    Simulate(1);
    for (size_t c = 0; c < std::size(cases); ++c)
        expectAsBox2D(cases[c], kBand * static_cast<float>(c), "after removals and additions");
}

// A collider can consist of several Box2D fixtures and can be crossed more than once by a ray, yet
// it must appear a single time.
TEST_F(PhysicsQueryTest, OutlineCollidersGiveOneHitWhateverTheirShapes)
{
    GameObject& ground = MakeObject("edge");
    auto& edge = *static_cast<EdgeCollider2D*>(AddComponent(ground, EdgeCollider2D::GetTypeStatic()));
    const Vector2f line[] = {{-3, 0}, {3, 0}};
    edge.SetPoints(line, 2);
    GameObject& ring = MakeObject("ring", 10, 0);
    auto& polygon = *static_cast<PolygonCollider2D*>(AddComponent(ring, PolygonCollider2D::GetTypeStatic()));
    const Vector2f outer[] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    // The second path lies inside the first and cuts a hole, leaving a ring with walls 1 thick.
    const Vector2f hole[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    polygon.SetPathCount(2);
    polygon.SetPath(0, outer, 4);
    polygon.SetPath(1, hole, 4);
    // A check on the setup: with a single fixture, the case of several hits on one collider would
    // not arise.
    ASSERT_GE(polygon.GetFixtures().size(), 2u);
    Simulate(1);
    EXPECT_EQ(HitIDs(Vector2f(0, 5), Vector2f(0, -1), 10.0f), (std::vector<int32_t>{edge.GetInstanceID()}));
    // The same edge from below: it is hit from either side.
    EXPECT_EQ(HitIDs(Vector2f(0, -5), Vector2f(0, 1), 10.0f), (std::vector<int32_t>{edge.GetInstanceID()}));
    // Going down at x = 10, the ray passes the ring's top wall (y from 2 to 1) and, after the
    // hole, its bottom wall (y from -1 to -2), so it enters the collider twice and reports it
    // once.
    EXPECT_EQ(HitIDs(Vector2f(10, 5), Vector2f(0, -1), 10.0f), (std::vector<int32_t>{polygon.GetInstanceID()}));
}

TEST_F(PhysicsQueryTest, FiltersDecideWhichCollidersAHitMayBe)
{
    // The box has depth 3 and layer 5, the trigger depth 0; both lie on the ray going right from
    // the origin. The expected lists follow from these values.
    GameObject& box = Box("box", 2, 0, 3.0f);
    GameObject& trigger = Box("trigger", 4, 0, 0.0f, true);
    box.SetLayer(5);
    Simulate(1);
    struct Case
    {
        const char* name;
        std::function<void(ContactFilter&)> set;
        // The project-wide setting, kept apart from the filter's own trigger flag: the trigger is
        // found only if both are on.
        bool hitTriggers;
        Vector2f origin, direction;
        std::vector<int32_t> want;
    };
    const int32_t b = IDOf(box);
    const int32_t t = IDOf(trigger);
    const Vector2f right(1, 0), left(-1, 0);
    // Normal angles are in degrees. Hit from the left, the box's normal is (-1, 0), which is 180
    // and within 90 to 270; hit from the right it is (1, 0), which is 0 and outside. For depth,
    // the box's 3 lies in [1, 5] even when the bounds are given as (5, 1), and the "outside"
    // variants turn the answer round. Clearing bit 5 of the mask removes the box's layer.
    const Case cases[] = {
        {"triggers off in the settings", [](ContactFilter& f) { f.m_UseTriggers = true; }, false, {0, 0}, right, {b}},
        {"triggers on", [](ContactFilter& f) { f.m_UseTriggers = true; }, true, {0, 0}, right, {b, t}},
        {"triggers unused by the filter", [](ContactFilter&) {}, true, {0, 0}, right, {b}},
        {"layer mask all bits", [](ContactFilter& f) { f.m_UseLayerMask = true; f.m_LayerMask = -1; }, false, {0, 0}, right, {b}},
        {"layer mask without the sign bit", [](ContactFilter& f) { f.m_UseLayerMask = true; f.m_LayerMask = 2147483647; }, false, {0, 0}, right, {b}},
        {"layer mask without layer 5", [](ContactFilter& f) { f.m_UseLayerMask = true; f.m_LayerMask = ~(1 << 5); }, false, {0, 0}, right, {}},
        {"normal pointing left, 90 to 270", [](ContactFilter& f) { f.m_UseNormalAngle = true; f.m_MinNormalAngle = 90; f.m_MaxNormalAngle = 270; }, false, {0, 0}, right, {b}},
        {"normal pointing right, 90 to 270", [](ContactFilter& f) { f.m_UseNormalAngle = true; f.m_MinNormalAngle = 90; f.m_MaxNormalAngle = 270; }, false, {3.5f, 0}, left, {}},
        {"normal pointing left, outside 90 to 270", [](ContactFilter& f) { f.m_UseNormalAngle = true; f.m_UseOutsideNormalAngle = true; f.m_MinNormalAngle = 90; f.m_MaxNormalAngle = 270; }, false, {0, 0}, right, {}},
        {"depths (5, 1) as [1, 5]", [](ContactFilter& f) { f.m_UseDepth = true; f.m_MinDepth = 5; f.m_MaxDepth = 1; }, false, {0, 0}, right, {b}},
        {"depth outside [1, 5]", [](ContactFilter& f) { f.m_UseDepth = true; f.m_UseOutsideDepth = true; f.m_MinDepth = 1; f.m_MaxDepth = 5; }, false, {0, 0}, right, {}},
        {"infinite depth bounds", [](ContactFilter& f) { f.m_UseDepth = true; f.m_MinDepth = -INFINITY; f.m_MaxDepth = INFINITY; }, false, {0, 0}, right, {b}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set anew for every case, as the value of the case before would otherwise carry over.
        m_Settings->SetQueriesHitTriggers(c.hitTriggers);
        ContactFilter filter;
        c.set(filter);
        EXPECT_EQ(HitIDs(c.origin, c.direction, 10.0f, filter), c.want);
    }
}

TEST_F(PhysicsQueryTest, PointQueriesFindWhatHoldsThePointByDepth)
{
    // At x = 0.25 the point lies in all three boxes: back and trigger span -0.5 to 0.5, front
    // spans 0 to 1. They are made in a different order from their depths.
    GameObject& back = Box("back", 0, 0, 2.0f);
    GameObject& front = Box("front", 0.5f, 0, -1.0f);
    GameObject& trigger = Box("trigger", 0, 0, 0.0f, true);
    Simulate(1);
    m_Settings->SetQueriesHitTriggers(true);
    ContactFilter filter;
    filter.m_UseTriggers = true;
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    EXPECT_EQ(PhysicsQuery2D::FindCollidersAtPoint(DefaultScene(), Vector2f(0.25f, 0), filter, nullptr, found), 3u);
    ASSERT_EQ(found.size(), 3u);
    // Smallest z first: front at -1, trigger at 0, back at 2.
    EXPECT_EQ(found[0], &ColliderOf(front));
    EXPECT_EQ(found[1], &ColliderOf(trigger));
    EXPECT_EQ(found[2], &ColliderOf(back));
    // On an edge, with one ignored.
    EXPECT_EQ(PhysicsQuery2D::FindCollidersAtPoint(DefaultScene(), Vector2f(0.5f, 0), ContactFilter{},
                                                   &ColliderOf(back), found),
              1u);
    // x = 0.5 is on the right edge of back and trigger and inside front. Back is ignored, and the
    // default filter leaves the trigger out, so front remains.
    EXPECT_EQ(found[0], &ColliderOf(front));
    // The ignored body's shapes are passed over: every static box is on the ground body.
    EXPECT_EQ(PhysicsQuery2D::FindCollidersAtPoint(DefaultScene(), Vector2f(0.25f, 0), filter, nullptr, found,
                                                   DefaultScene().GetGroundBody()),
              0u);
}

// Colliders at one depth keep the order the world's box query reports them in, both where a query's few
// results are put in order in place and where its many go to the library's stable sort.
TEST_F(PhysicsQueryTest, PointQueryResultsAtOneDepthKeepTheWorldsOrder)
{
    // Collects the expected order straight from the world. QueryAABB reports fixtures by bounding
    // boxes that Box2D keeps a little enlarged, so each one is tested against the point itself.
    // Returning true continues the query.
    struct Holding final : b2QueryCallback
    {
        bool ReportFixture(b2Fixture* fixture) override
        {
            if (fixture->TestPoint(point))
                colliders.push_back(reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer));
            return true;
        }
        b2Vec2 point;
        std::vector<Collider2D*> colliders;
    };
    // A small and a large number of results, so that both ways of ordering are used.
    const int32_t counts[] = {3, 40};
    for (int32_t place = 0; place < 2; ++place)
    {
        const float x = 10.0f * static_cast<float>(place);
        // The boxes are shifted by 0.01 each. The last of 40 spans x - 0.11 to x + 0.89, so the
        // point at x + 0.2 is inside every one, while the piles, 10 apart, do not meet.
        for (int32_t i = 0; i < counts[place]; ++i)
            Box("stacked", x + 0.01f * static_cast<float>(i), 0);
        Simulate(1);
        Holding world;
        world.point = b2Vec2(x + 0.2f, 0.0f);
        b2AABB box;
        // A box without extent: lower and upper bound are both the point.
        box.lowerBound = box.upperBound = world.point;
        DefaultScene().GetWorld()->QueryAABB(&world, box);
        dynamic_array<Collider2D*> found(kMemTempAlloc);
        PhysicsQuery2D::FindCollidersAtPoint(DefaultScene(), Vector2f(x + 0.2f, 0), ContactFilter{}, nullptr, found);
        // Confirms that the whole pile holds the point, so the comparison below covers the
        // intended number of colliders.
        ASSERT_EQ(world.colliders.size(), static_cast<size_t>(counts[place]));
        EXPECT_EQ(std::vector<Collider2D*>(found.begin(), found.end()), world.colliders) << counts[place] << " boxes";
    }
}

// Unusable input must give an empty answer, not a crash or a stray hit. Next to it stand a few
// valid rays that show the scene can be hit.
TEST_F(PhysicsQueryTest, InputNoQueryTakesGivesNoResults)
{
    Box("box", 0, 0);
    Simulate(1);
    // Needed for the tiny ray that starts inside the box: it finds the box through its start
    // point.
    m_Settings->SetQueriesStartInColliders(true);
    const float nan = NAN;
    struct Case
    {
        const char* name;
        int32_t handle;
        Vector2f origin, direction;
        float distance;
        size_t want;
    };
    const int32_t scene = Scene();
    // The square of 1e-30 is too small for a float and becomes 0, so such a ray acts as one
    // without length: it finds the box it starts in, and nothing from x = -3. The last case proves
    // that the zeros are not owed to an empty scene.
    const Case cases[] = {
        {"NaN origin", scene, {nan, 0}, {1, 0}, 5, 0},
        {"infinite origin", scene, {INFINITY, 0}, {1, 0}, 5, 0},
        {"NaN direction", scene, {-3, 0}, {nan, 1}, 5, 0},
        {"infinite direction", scene, {-3, 0}, {INFINITY, 0}, 5, 0},
        {"NaN distance", scene, {-3, 0}, {1, 0}, nan, 0},
        {"a ray of 1e-30 from the origin", scene, {0, 0}, {1, 0}, 1e-30f, 1},
        {"a ray of 1e-30 outside", scene, {-3, 0}, {1, 0}, 1e-30f, 0},
        {"unknown scene", 987654, {-3, 0}, {1, 0}, 5, 0},
        {"the box, as a check", scene, {-3, 0}, {1, 0}, 5, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
        EXPECT_EQ(PhysicsQuery2D::RaycastList(c.handle, c.origin, c.direction, c.distance, ContactFilter{}, hits), c.want);
    }
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    // Point queries refuse NaN as well; the scene is passed directly here, so no handle is
    // involved.
    EXPECT_EQ(PhysicsQuery2D::FindCollidersAtPoint(DefaultScene(), Vector2f(nan, 0), ContactFilter{}, nullptr, found), 0u);
}
// A 3D ray meets a collider where it crosses the plane at that collider's z, provided the crossing
// point lies inside the 2D shape. The hits are ordered along the ray.
TEST_F(PhysicsQueryTest, RaysIntoTheWorldMeetCollidersAtTheirDepths)
{
    // The boxes overlap around x = 0, so a ray along z through the origin meets all but "aside".
    // They are made out of depth order, so the order of the hits must come from the depths.
    GameObject& middle = Box("middle", 0, 0, 2.0f);
    GameObject& near = Box("near", 0.2f, 0, -1.0f);
    GameObject& far = Box("far", -0.2f, 0, 5.0f);
    Box("aside", 10, 0, 0.0f);
    Simulate(1);
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    EXPECT_EQ(PhysicsQuery2D::GetRayIntersection(Scene(), Vector3f(0, 0, -10), Vector3f(0, 0, 1), 100.0f, -1, hits), 3u);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, IDOf(near));
    EXPECT_EQ(hits[1].collider, IDOf(middle));
    EXPECT_EQ(hits[2].collider, IDOf(far));
    // From z = -10 to the near box at -1 is 9, to the far one at 5 is 15; with a length of 100 the
    // latter's fraction is 0.15.
    EXPECT_FLOAT_EQ(hits[0].distance, 9.0f);
    EXPECT_FLOAT_EQ(hits[2].distance, 15.0f);
    EXPECT_FLOAT_EQ(hits[2].fraction, 0.15f);

    // The reverse ray: the reverse order; a slanted one meets each at its own depth.
    PhysicsQuery2D::GetRayIntersection(Scene(), Vector3f(0, 0, 10), Vector3f(0, 0, -1), INFINITY, -1, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, IDOf(far));
    EXPECT_EQ(hits[2].collider, IDOf(near));
    EXPECT_FLOAT_EQ(hits[0].fraction, 5.0f) << "an infinite ray's fraction is its distance";
    // The ray gains 0.1 in x per unit of z: it crosses z = 2 at x = -0.2, inside the middle box,
    // and z = 5 at x = 0.1, inside the far one. The near box at z = -1 would need a step
    // backwards.
    PhysicsQuery2D::GetRayIntersection(Scene(), Vector3f(-0.4f, 0, 0), Vector3f(0.1f, 0, 1), 100.0f, -1, hits);
    ASSERT_EQ(hits.size(), 2u) << "the near box lies behind the start";
    EXPECT_EQ(hits[0].collider, IDOf(middle));
    EXPECT_NEAR(hits[0].point.x, -0.2f, 1e-4f);

    RaycastHit2D two[2];
    // Three colliders are hit, but the count stops at the two the array can take.
    EXPECT_EQ(PhysicsQuery2D::GetRayIntersectionArray(Scene(), Vector3f(0, 0, -10), Vector3f(0, 0, 1), 100.0f, -1, two, 2), 2u);
    EXPECT_EQ(PhysicsQuery2D::GetRayIntersection(Scene(), Vector3f(-5, 0, 0), Vector3f(1, 0, 0), 100.0f, -1, hits), 0u)
        << "a ray parallel to the plane crosses no depth";
    EXPECT_TRUE(PhysicsQuery2D::TestRayIntersection(Scene(), Vector3f(0, 0, -10), Vector3f(0, 0, 1), 100.0f, -1));
    // A mask of 0 admits no layer, the counterpart of -1 above.
    EXPECT_FALSE(PhysicsQuery2D::TestRayIntersection(Scene(), Vector3f(0, 0, -10), Vector3f(0, 0, 1), 100.0f, 0));
    EXPECT_FALSE(PhysicsQuery2D::TestRayIntersection(Scene(), Vector3f(NAN, 0, -10), Vector3f(0, 0, 1), 100.0f, -1));
    EXPECT_FALSE(PhysicsQuery2D::TestRayIntersection(987654, Vector3f(0, 0, -10), Vector3f(0, 0, 1), 100.0f, -1));
    // The same test through the module's interface, once on the boxes and once at x = 3, between
    // them and "aside".
    IPhysics2D& module = *GetPhysicsManager2DModule();
    EXPECT_TRUE(module.TestRayIntersection(Scene(), Vector3f(0.2f, 0, -10), Vector3f(0, 0, 1), 100.0f, -1));
    EXPECT_FALSE(module.TestRayIntersection(Scene(), Vector3f(3, 0, -10), Vector3f(0, 0, 1), 100.0f, -1));
}
// The first hits asked for (the mouse dispatch asks for one) are the first of the whole answer, its order
// by depth along the ray, then by where the flat ray enters each shape; a collider outside the ray's
// depths or whose plane point misses it is passed over.
TEST_F(PhysicsQueryTest, TheFirstRayIntersectionsAskedForLeadTheWholeAnswer)
{
    // Both contain the slanted ray's point on z = 0 (x = 2); "entered" is met first by the flat ray.
    GameObject& second = Box("second", 2.3f, 0, 0.0f);
    // Spans x from 1.5 to 2.5, while "second" spans 1.8 to 2.8, so a flat ray going right enters
    // this box first and one going left enters the other first. It is made second, so the order of
    // creation cannot give the right answer by chance.
    GameObject& entered = Box("entered", 2.0f, 0, 0.0f);
    GameObject& missed = Box("missed", -1.0f, 0, 0.0f); // on the flat ray, but not at its point
    GameObject& deeper = Box("deeper", 3.0f, 0, 2.0f);  // the point on z = 2 is x = 3
    GameObject& beyond = Box("beyond", 3.0f, 0, 50.0f); // past the ray's end
    Simulate(1);
    struct Case
    {
        const char* name;
        Vector3f origin;
        Vector3f direction;
        std::vector<int32_t> want;
    };
    // Upwards, the ray is at x = 2 on z = 0 and at x = 3 on z = 2, and moves right, so "entered"
    // leads the tie at z = 0. Downwards, it crosses the same two points moving left, so "deeper"
    // comes first and "second" leads the tie. Reaching z = 50 would take a length of about 67,
    // well past the 20 given.
    const Case cases[] = {
        {"upwards", Vector3f(-3, 0, -10), Vector3f(0.5f, 0, 1), {IDOf(entered), IDOf(second), IDOf(deeper)}},
        {"downwards", Vector3f(4, 0, 4), Vector3f(-0.5f, 0, -1), {IDOf(deeper), IDOf(second), IDOf(entered)}},
    };
    (void)missed;
    (void)beyond;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<RaycastHit2D> all(kMemTempAlloc);
        EXPECT_EQ(IntersectionIDs(c.origin, c.direction, 20.0f, all), c.want);
        // Runs one past the number of hits, so an array with room to spare is covered too: three
        // hits give capacities 1 to 4, within the eight slots.
        for (size_t capacity = 1; capacity <= all.size() + 1; ++capacity)
        {
            SCOPED_TRACE(testing::Message() << "capacity " << capacity);
            RaycastHit2D first[8];
            const size_t count = PhysicsQuery2D::GetRayIntersectionArray(Scene(), c.origin, c.direction, 20.0f, -1, first,
                                                                         capacity);
            // The count is checked before the loop, which must not read slots that were left
            // unfilled.
            ASSERT_EQ(count, std::min(capacity, all.size()));
            for (size_t i = 0; i < count; ++i)
            {
                EXPECT_EQ(first[i].collider, all[i].collider);
                EXPECT_EQ(first[i].point, all[i].point);
                EXPECT_EQ(first[i].distance, all[i].distance);
                EXPECT_EQ(first[i].fraction, all[i].fraction);
            }
        }
    }
}
// A ray crossing more colliders than a few dozen keeps every hit in order, whether Box2D's cast finds
// them (a slanted ray through a row, box i at depth i) or the start point does (a ray along z down a
// stack of boxes at one place), and the first of them asked for lead the whole answer.
TEST_F(PhysicsQueryTest, RaysCrossingAHundredCollidersKeepEveryHitInOrder)
{
    constexpr int kBoxes = 100;
    std::vector<int32_t> row;
    std::vector<int32_t> stack;
    for (int i = 0; i < kBoxes; ++i)
    {
        // Row box i has x = i and z = i, so a ray climbing equally in x and z crosses each box's
        // depth at its centre. The stack stands at y = 300, out of the row's way.
        row.push_back(IDOf(Box("row", static_cast<float>(i), 0, static_cast<float>(i))));
        stack.push_back(IDOf(Box("stack", 0, 300.0f, static_cast<float>(i))));
    }
    Simulate(1);
    struct Case
    {
        const char* name;
        Vector3f origin;
        Vector3f direction;
        // A reference to the lists filled above, which must outlive the cases.
        const std::vector<int32_t>& want;
        Vector2f firstPoint;
    };
    // Both rays fit into a length of 200: the row's last box is about 141.4 away (100 in x and 100
    // in z), the stack's last one 109.
    const Case cases[] = {
        {"through the row", Vector3f(-1, 0, -1), Vector3f(1, 0, 1), row, Vector2f(0, 0)},
        {"down the stack", Vector3f(0, 300.0f, -10), Vector3f(0, 0, 1), stack, Vector2f(0, 300.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<RaycastHit2D> all(kMemTempAlloc);
        EXPECT_EQ(IntersectionIDs(c.origin, c.direction, 200.0f, all), c.want);
        ASSERT_FALSE(all.empty());
        EXPECT_NEAR(all.front().point.x, c.firstPoint.x, 1e-4f);
        EXPECT_NEAR(all.front().point.y, c.firstPoint.y, 1e-4f);
        // Every depth occurs once in the row and once in the stack, so the distances must rise
        // strictly; two equal ones would mean a collider was counted twice or given a wrong depth.
        for (size_t i = 1; i < all.size(); ++i)
            EXPECT_LT(all[i - 1].distance, all[i].distance) << "hit " << i;
        // 70 cuts the answer short while staying above a few dozen; 100 takes it whole.
        for (const size_t capacity : {size_t{70}, size_t{kBoxes}})
        {
            SCOPED_TRACE(testing::Message() << "capacity " << capacity);
            std::vector<RaycastHit2D> first(capacity);
            ASSERT_EQ(PhysicsQuery2D::GetRayIntersectionArray(Scene(), c.origin, c.direction, 200.0f, -1, first.data(),
                                                              capacity),
                      std::min(capacity, all.size()));
            for (size_t i = 0; i < capacity && i < all.size(); ++i)
            {
                EXPECT_EQ(first[i].collider, all[i].collider);
                EXPECT_EQ(first[i].point, all[i].point);
                EXPECT_EQ(first[i].distance, all[i].distance);
            }
        }
    }
}

// The ray intersections keep each collider's depth between casts: every way its transform's z can change
// between two casts (the transform moved, an ancestor moved or scaled, a reparenting, a move while the
// collider was off) is seen by the next cast, with no step or sync in between.
TEST_F(PhysicsQueryTest, TheDepthsKeptBetweenRayIntersectionsFollowTheTransforms)
{
    struct Case
    {
        const char* name;
        // Moves the box "moved" (made at z = 2 under "parent", at z = 0) to z = 6.
        std::function<void(GameObject& moved, GameObject& parent, GameObject& other)> change;
    };
    // The box starts with local z = 2 under a parent at 0. Moves add 4; scaling the parent by 3
    // gives 2 * 3 = 6; the other parent stands at 4, and 4 + 2 = 6 with the local values kept.
    // Each way ends at the same world depth, so one expectation serves them all.
    const Case cases[] = {
        {"the transform moved",
         [](GameObject& moved, GameObject&, GameObject&)
         {
             Transform& transform = *moved.QueryTransform();
             transform.SetPosition(transform.GetPosition() + Vector3f(0, 0, 4));
         }},
        {"its parent moved",
         [](GameObject&, GameObject& parent, GameObject&)
         {
             Transform& transform = *parent.QueryTransform();
             transform.SetPosition(transform.GetPosition() + Vector3f(0, 0, 4));
         }},
        {"its parent scaled", [](GameObject&, GameObject& parent, GameObject&)
         { parent.QueryTransform()->SetLocalScale(Vector3f(1, 1, 3)); }},
        {"reparented, its local values kept",
         [](GameObject& moved, GameObject&, GameObject& other)
         { moved.QueryTransform()->SetParent(other.QueryTransform(), Transform::SetParentMode::LocalValuesStay); }},
        {"moved while the collider was off",
         [](GameObject& moved, GameObject&, GameObject&)
         {
             // While the collider is off its transform moves on, and the depth kept from before is
             // out of date when it comes back on.
             ColliderOf(moved).Behaviour::SetEnabled(false);
             Transform& transform = *moved.QueryTransform();
             transform.SetPosition(transform.GetPosition() + Vector3f(0, 0, 4));
             ColliderOf(moved).Behaviour::SetEnabled(true);
         }},
    };
    float x = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a place of its own 10 further along, as the objects of the earlier cases
        // are left standing.
        x += 10.0f;
        GameObject& parent = MakeObject("parent", x, 0);
        GameObject& other = MakeObject("other", x, 0);
        other.QueryTransform()->SetPosition(Vector3f(x, 0, 4));
        GameObject& moved = MakeColliderObject("moved", x, 0, TestBox{}, false, nullptr, &parent);
        moved.QueryTransform()->SetPosition(Vector3f(x, 0, 2));
        // At z = 4 it lies between the old depth 2 and the new depth 6, so a change that is seen
        // also swaps the order of the two hits.
        GameObject& still = Box("still", x + 0.2f, 0, 4.0f);
        Simulate(1);
        // Casts along z at x + 0.1, a point inside both boxes, and returns ids with distances. The
        // same lambda serves before and after the change.
        const auto cast = [&]
        {
            dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
            PhysicsQuery2D::GetRayIntersection(Scene(), Vector3f(x + 0.1f, 0, -10), Vector3f(0, 0, 1), 100.0f, -1, hits);
            std::vector<std::pair<int32_t, float>> found;
            for (const RaycastHit2D& hit : hits)
                found.emplace_back(hit.collider, hit.distance);
            return found;
        };
        using Found = std::vector<std::pair<int32_t, float>>;
        // This first cast is what makes the depths be kept; without it the second would have
        // nothing stale to use. From z = -10, depth 2 is 12 away and depth 4 is 14.
        ASSERT_EQ(cast(), (Found{{IDOf(moved), 12.0f}, {IDOf(still), 14.0f}}));
        c.change(moved, parent, other);
        // Checks the transform itself first, so a failure of the cast below points at the query
        // and not at the way the box was moved.
        ASSERT_FLOAT_EQ(moved.QueryTransform()->GetPosition().z, 6.0f);
        // Depth 6 is 16 away, so the moved box now comes second. With the old depth still in use,
        // the result would equal that of the first cast.
        EXPECT_EQ(cast(), (Found{{IDOf(still), 14.0f}, {IDOf(moved), 16.0f}}));
    }
}
} // namespace Physics2DTests

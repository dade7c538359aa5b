// The edge collider: its polyline as two chains of opposite winding (welds, refused and repaired
// points, far points dropped), its radius, its default points, collisions from both sides, and the
// stored form.
#include "Modules/Physics2D/ColliderOutlines2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Tests/OutlineTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace Physics2DTests
{
namespace EdgeCollider2DTestsCpp
{
// The cast is unchecked, so pass only fixtures whose shape is a chain. The reference points at the
// shape the fixture owns and ends with that fixture.
const b2ChainShape& ChainOf(const b2Fixture& fixture)
{
    return *static_cast<const b2ChainShape*>(fixture.GetShape());
}
} // namespace EdgeCollider2DTestsCpp
using namespace EdgeCollider2DTestsCpp;

class EdgeColliderTest : public OutlineColliderTest
{
protected:
    // Returns the collider as AddComponent leaves it, so a test that calls no setter sees its
    // default points.
    EdgeCollider2D& MakeEdge(GameObject& gameObject)
    {
        return *static_cast<EdgeCollider2D*>(AddComponent(gameObject, EdgeCollider2D::GetTypeStatic()));
    }
};

TEST_F(EdgeColliderTest, PolylinesBecomeTwoChainsOfOppositeWinding)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        float radius;
        int wantVertices; // per chain; 0 for no shape
        float wantRadius;
    };
    // An empty list keeps the default points. The wanted radius is the edge radius plus 0.01, so
    // 0.2 gives 0.21. A point 0.001 from its neighbour is welded away, leaving two of three; the
    // point at 2000000 is dropped, leaving three of four.
    const Case cases[] = {
        {"the reset segment", {}, 0.0f, 2, 0.01f},
        {"radius 0.2", {}, 0.2f, 2, 0.21f},
        {"a point within the weld distance", {{0, 0}, {0.001f, 0}, {1, 0}}, 0.0f, 2, 0.01f},
        {"all within the weld distance", {{0, 0}, {0.005f, 0}}, 0.0f, 0, 0.0f},
        {"a point beyond 1000000 units", {{0, 0}, {2000000, 0}, {1, 0}, {2, 1}}, 0.0f, 3, 0.01f},
        {"an infinite point", {{0, 0}, {1, kInfinity}, {1, 0}}, 0.0f, 2, 0.01f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EdgeCollider2D& edge = MakeEdge(MakeObject(c.name));
        if (c.radius != 0.0f)
            edge.SetEdgeRadius(c.radius);
        if (!c.points.empty())
        {
            edge.SetPoints(c.points.data(), c.points.size());
        }
        // With no shape there are no fixtures to index, so this case ends here and its wanted
        // radius is not read.
        if (c.wantVertices == 0)
        {
            EXPECT_FALSE(edge.HasShapes());
            continue;
        }
        // Stops the test when the count is wrong, because the next lines index both fixtures.
        ASSERT_EQ(edge.GetFixtures().size(), 2u);
        const b2ChainShape& forward = ChainOf(*edge.GetFixtures()[0]);
        const b2ChainShape& backward = ChainOf(*edge.GetFixtures()[1]);
        ASSERT_EQ(forward.m_count, c.wantVertices);
        ASSERT_EQ(backward.m_count, c.wantVertices);
        EXPECT_FLOAT_EQ(forward.m_radius, c.wantRadius);
        // The backward chain holds the same vertices in reverse: with three, 0 pairs with 2, 1
        // with 1 and 2 with 0.
        for (int i = 0; i < c.wantVertices; ++i)
            EXPECT_EQ(forward.m_vertices[i], backward.m_vertices[c.wantVertices - 1 - i]);
        // The ghost vertices continue the end segments.
        const b2Vec2 first = forward.m_vertices[0];
        // The ghost is the second vertex mirrored in the first: from (-0.5, 0) and (0.5, 0) it
        // lies at (-1.5, 0).
        const b2Vec2 second = forward.m_vertices[1];
        EXPECT_EQ(forward.m_prevVertex, 2.0f * first - second);
        // Child 0 of the backward chain is the last segment of the polyline. With three vertices
        // it runs from vertex 2 to vertex 1, which is segment 1.
        EXPECT_EQ(ColliderOutlines2D::SegmentOfChainChild(1, 0, static_cast<size_t>(c.wantVertices)), c.wantVertices - 2);
    }
}

TEST_F(EdgeColliderTest, SetPointsRefusesOnePointAndRepairsNotANumber)
{
    EdgeCollider2D& edge = MakeEdge(MakeObject("edge"));
    // Cleared so that the counts below cover only the calls made here.
    m_Log.Clear();
    const Vector2f one[] = {{3, 3}};
    // A refused call returns false, logs nothing and leaves the earlier points, here the two
    // defaults, in place.
    EXPECT_FALSE(edge.SetPoints(one, 1));
    EXPECT_EQ(edge.GetPoints().size(), 2u);
    EXPECT_EQ(edge.GetPoints()[0], Vector2f(-0.5f, 0));
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);

    // One bad coordinate resets the whole point: (NaN, 1) becomes (0, 0), not (0, 1). The second
    // point lies far enough away for a shape to be built.
    const Vector2f withNaN[] = {{kNotANumber, 1}, {2, 0}};
    EXPECT_TRUE(edge.SetPoints(withNaN, 2));
    EXPECT_EQ(edge.GetPoints()[0], Vector2f(0, 0));
    EXPECT_TRUE(edge.HasShapes());
    EXPECT_EQ(CountEntries("not finite"), 1);
    EXPECT_EQ(InstanceIDOfEntry("not finite"), edge.GetInstanceID());

    // These points are accepted, so the call returns true, yet they weld into one and leave no
    // shape. Only the log entry tells the caller.
    const Vector2f close[] = {{0, 0}, {0.005f, 0}};
    m_Log.Clear();
    EXPECT_TRUE(edge.SetPoints(close, 2));
    EXPECT_FALSE(edge.HasShapes());
    EXPECT_EQ(CountEntries("build no edge"), 1);
}

TEST_F(EdgeColliderTest, DefaultPointsSpanTheRendererAtItsCentreHeight)
{
    EXPECT_EQ(MakeEdge(MakeObject("bare")).GetPoints()[1], Vector2f(0.5f, 0));
    GameObject& drawn = MakeObject("drawn");
    auto& renderer = *static_cast<TestRenderer2D*>(AddComponent(drawn, TestRenderer2D::GetTypeStatic()));
    // The box is given as centre and extent: x runs from 1 - 3 = -2 to 1 + 3 = 4, and y stays at
    // the centre's 2. It is set before the collider is added, since the points are read straight
    // after that.
    renderer.m_LocalBounds = AABB(Vector3f(1, 2, 0), Vector3f(3, 0.5f, 0));
    EdgeCollider2D& edge = MakeEdge(drawn);
    ASSERT_EQ(edge.GetPoints().size(), 2u);
    EXPECT_EQ(edge.GetPoints()[0], Vector2f(-2, 2));
    EXPECT_EQ(edge.GetPoints()[1], Vector2f(4, 2));
}

TEST_F(EdgeColliderTest, BoxesAreStoppedFromAboveAndBelowAndTouchOneChainEach)
{
    GameObject& ground = MakeObject("ground");
    EdgeCollider2D& edge = MakeEdge(ground);
    const Vector2f line[] = {{-5, 0}, {0, 0}, {5, 0}};
    edge.SetPoints(line, 3);
    ASSERT_EQ(edge.GetFixtures().size(), 2u);

    GameObject& above = MakeDynamicBox("above", 0.5f, 2.0f);
    GameObject& below = MakeDynamicBox("below", -2.0f, -2.0f);
    // Without gravity, only the contact with the edge can stop this box on its way up.
    RigidbodyOf(below).SetGravityScale(0.0f);
    RigidbodyOf(below).SetVelocity(Vector2f(0, 8));
    Simulate(150);
    // A box resting on the line has its centre about 0.5 away from it; 0.4 leaves room for a
    // slight overlap.
    EXPECT_GT(RigidbodyOf(above).GetPosition().y, 0.4f) << "stopped on top";
    EXPECT_LT(RigidbodyOf(below).GetPosition().y, -0.4f) << "stopped from below";

    // The touching contacts of the box resting on top come from one chain.
    std::set<const b2Fixture*> chains;
    // Box2D also lists contacts whose bounds merely overlap, and the two chains lie in the same
    // place, so contacts that do not touch must be skipped.
    for (b2ContactEdge* contact = RigidbodyOf(above).GetBody()->GetContactList(); contact != nullptr;
         contact = contact->next)
    {
        if (!contact->contact->IsTouching())
            continue;
        const b2Fixture* a = contact->contact->GetFixtureA();
        // The box may be either fixture of the contact, so the other one is taken. The set merges
        // contacts with several segments of one chain, which can occur as the box stands beside
        // the vertex at x = 0.
        chains.insert(a->GetBody() == RigidbodyOf(above).GetBody() ? contact->contact->GetFixtureB() : a);
    }
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(*chains.begin(), edge.GetFixtures()[1]) << "the backward chain faces up";
}

TEST_F(EdgeColliderTest, StoredFormRoundTripsAndRepairsTheRadius)
{
    EdgeCollider2D& source = MakeReset<EdgeCollider2D>();
    const Vector2f points[] = {{0, 0}, {1, 1}, {2, 0}};
    source.SetPoints(points, 3);
    source.SetEdgeRadius(0.25f);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    EdgeCollider2D& read = MakeLoose<EdgeCollider2D>();
    // Reading must use up exactly the bytes written, or the two directions disagree about the
    // layout.
    ASSERT_EQ(ReadObject(read, bytes), bytes.size());
    EXPECT_FLOAT_EQ(read.GetEdgeRadius(), 0.25f);
    ASSERT_EQ(read.GetPoints().size(), 3u);
    EXPECT_EQ(read.GetPoints()[1], Vector2f(1, 1));

    // The radius comes right after the base's offset.
    const size_t radiusAt = bytes.size() - 4 - 3 * sizeof(Vector2f) - sizeof(float);
    // The radius starts 32 bytes before the end: its own 4, 4 more, and 24 for three points.
    // Negative and NaN values come back as 0, and 5000000 is cut to 1000000.
    const float stored[] = {-1.0f, kNotANumber, 5000000.0f};
    const float want[] = {0.0f, 0.0f, 1000000.0f};
    for (int i = 0; i < 3; ++i)
    {
        std::memcpy(bytes.data() + radiusAt, &stored[i], sizeof(float));
        // A new object for each value, so that no earlier repair can carry over.
        EdgeCollider2D& repaired = MakeLoose<EdgeCollider2D>();
        ReadObject(repaired, bytes);
        repaired.CheckConsistency();
        EXPECT_FLOAT_EQ(repaired.GetEdgeRadius(), want[i]);
    }
}
} // namespace Physics2DTests

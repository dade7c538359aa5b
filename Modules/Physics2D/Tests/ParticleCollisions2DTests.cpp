// Particles against the 2D world through the module interface: sweeps onto boxes, dynamic bodies and
// both sides of edge colliders, the push out of a shape, the candidate limit and filters, the force
// records and their multipliers, the segment test against listed colliders, and input nothing is
// found for.
#include "Modules/Physics2D/ParticleCollisions2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Tests/OutlineTestSupport.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace Physics2DTests
{
namespace
{
constexpr float kPi = 3.14159265f;
constexpr int32_t kParticleCount = 100;
// An index no lane below the particle count has: fills the lanes a block leaves unused.
constexpr int32_t kUnusedIndex = kParticleCount;

// One particle's path for one step, written out plainly before it is packed into a block. The
// depth is constant along the path.
struct Lane
{
    Vector2f start;
    Vector2f end;
    float radius = 0.1f;
    int32_t index = 0;
    float z = 0.0f;
};

// Packs up to four lanes into one block; any further lanes are dropped, so longer lists need
// several blocks.
ParticleSegmentBlock BlockOf(const std::vector<Lane>& lanes)
{
    ParticleSegmentBlock block{};
    // The block starts zeroed, and index 0 is a valid particle. Lanes left unfilled therefore get
    // an index at the particle count, which the call passes over.
    for (int lane = 0; lane < 4; ++lane)
        block.m_Index[lane] = kUnusedIndex;
    for (size_t lane = 0; lane < lanes.size() && lane < 4; ++lane)
    {
        const Lane& l = lanes[lane];
        block.m_Index[lane] = l.index;
        block.m_StartX[lane] = l.start.x;
        block.m_StartY[lane] = l.start.y;
        block.m_StartZ[lane] = l.z;
        block.m_EndX[lane] = l.end.x;
        block.m_EndY[lane] = l.end.y;
        block.m_EndZ[lane] = l.z;
        block.m_Radius[lane] = l.radius;
    }
    return block;
}

ParticleCollisionSettings Settings(int32_t maxCandidates = 16)
{
    ParticleCollisionSettings settings;
    settings.m_MaxCandidates = maxCandidates;
    return settings;
}

// Play mode off for one scope.
struct NotPlaying
{
    // The destructor sets play mode on rather than restoring an earlier state, so use this only
    // where play mode was on.
    NotPlaying() { SetIsPlaying(false); }
    ~NotPlaying() { SetIsPlaying(true); }
};

// The first fixture the world's box query reports.
class FirstFixture final : public b2QueryCallback
{
public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        first = fixture;
        // Returning false ends Box2D's query, so the first fixture reported is the one kept.
        return false;
    }
    // Stays null when the query finds nothing.
    b2Fixture* first = nullptr;
};
} // namespace

class ParticleCollisionsTest : public OutlineColliderTest
{
protected:
    IPhysics2D& Physics() const { return Manager(); }
    int32_t Scene() const { return DefaultScene().GetHandle(); }

    // A scene handle of -1 stands for the default scene, and the one time step is used for all
    // four lanes. The record arrays are not cleared here, so a test that calls this repeatedly
    // clears them itself.
    void Collide(const std::vector<ParticleSegmentBlock>& blocks, const ParticleCollisionSettings& settings,
                 float timeStep = 0.02f, int32_t sceneHandle = -1, int32_t particleCount = kParticleCount)
    {
        const float steps[4] = {timeStep, timeStep, timeStep, timeStep};
        Physics().FindParticleCollisions(sceneHandle == -1 ? Scene() : sceneHandle, steps, blocks.data(),
                                         blocks.size(), particleCount, settings, m_Collisions, m_Forces);
    }
    void Collide(const std::vector<Lane>& lanes, const ParticleCollisionSettings& settings = Settings(),
                 float timeStep = 0.02f)
    {
        // The vector type is spelled out so that the call picks the overload taking blocks.
        Collide(std::vector<ParticleSegmentBlock>{BlockOf(lanes)}, settings, timeStep);
    }

    // A static unit box (half size 0.5, top at y + 0.5).
    GameObject& Box(const char* name, float x, float y, bool trigger = false)
    {
        return MakeColliderObject(name, x, y, TestBox{}, trigger);
    }
    GameObject& Edge(const char* name)
    {
        GameObject& gameObject = MakeObject(name);
        auto& edge = *static_cast<EdgeCollider2D*>(AddComponent(gameObject, EdgeCollider2D::GetTypeStatic()));
        // Replaces the default points with a line along y = 0 from x = -3 to 3, in the object's
        // own space.
        const Vector2f line[] = {{-3, 0}, {3, 0}};
        edge.SetPoints(line, 2);
        return gameObject;
    }
    static int32_t IDOf(GameObject& gameObject) { return gameObject.QueryComponent<Collider2D>()->GetInstanceID(); }

    dynamic_array<ParticleCollisionRecord> m_Collisions{kMemTempAlloc};
    dynamic_array<ParticleForceRecord> m_Forces{kMemTempAlloc};
};

TEST_F(ParticleCollisionsTest, AFallingParticleStopsOnTheTopFaceOfAStaticBox)
{
    GameObject& box = Box("box", 0, 0);
    // Index 7 and depth 3 differ from the defaults, so the checks below show that both are carried
    // into the record.
    Collide({Lane{{0.0f, 2.0f}, {0.0f, -2.0f}, 0.1f, 7, 3.0f}});

    // Asserted because the record is read next.
    ASSERT_EQ(m_Collisions.size(), 1u);
    const ParticleCollisionRecord& record = m_Collisions[0];
    EXPECT_EQ(record.m_ParticleIndex, 7);
    EXPECT_EQ(record.m_Start, Vector3f(0.0f, 2.0f, 3.0f));
    EXPECT_EQ(record.m_Direction, Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(record.m_Normal.x, 0.0f, 1e-5f);
    EXPECT_NEAR(record.m_Normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(record.m_Normal.z, 0.0f);
    // The centre one radius over the top face, keeping the particle's depth.
    EXPECT_NEAR(record.m_Position.x, 0.0f, 1e-4f);
    // The top face is at 0.5 and the radius is 0.1, so the centre stops near 0.6. The tolerance
    // leaves room for the polygon's own small radius.
    EXPECT_NEAR(record.m_Position.y, 0.6f, 0.01f);
    EXPECT_EQ(record.m_Position.z, 3.0f);
    EXPECT_EQ(record.m_Collider, IDOf(box));
    EXPECT_EQ(record.m_BodyOrCollider, IDOf(box)) << "no rigid body: the collider's own ID";
    EXPECT_TRUE(m_Forces.empty()) << "a static box is not pushed";
}

TEST_F(ParticleCollisionsTest, AParticleStartingInsideIsPushedOutAtTimeZero)
{
    GameObject& box = Box("box", 0, 0);
    // Box2D polygons carry a small radius around their faces, which adds to the overlap, so it is
    // read from the fixture.
    const float skin = ColliderOf(box).GetFixtures()[0]->GetShape()->m_radius;
    const float limit = m_Settings->GetMaxLinearCorrection();
    // The solver's correction for a face this deep under the centre: (separation + slop) x Baumgarte.
    const auto push = [&](float depth, float radius) {
        // With depth 0.4, radius 0.1 and a skin of 0.01, the overlap less the slop is 0.505, which
        // is then scaled and capped at the limit.
        return std::min(limit, (depth + skin + radius - 0.005f) * m_Settings->GetBaumgarteScale());
    };
    struct Case
    {
        const char* name;
        Lane lane;
        Vector2f normal;
        float push; // along the normal, from the start
    };
    // The depth is the distance from the start to the nearest face: from y = 0.1 to the top at 0.5
    // it is 0.4. In the last case the right side is 0.2 away and the top 0.5, so the normal points
    // right although the particle moves up.
    const Case cases[] = {
        {"shallow, under the top", Lane{{0.0f, 0.1f}, {0.0f, -0.3f}, 0.1f}, {0.0f, 1.0f}, push(0.4f, 0.1f)},
        {"deep, a large particle", Lane{{0.0f, 0.05f}, {0.0f, -0.3f}, 1.0f}, {0.0f, 1.0f}, limit},
        {"inside the right side, moving up", Lane{{0.3f, 0.0f}, {0.3f, 0.2f}, 0.1f}, {1.0f, 0.0f}, push(0.2f, 0.1f)},
    };
    // These two checks prove that the cases cover both sides of the cap: the shallow push stays
    // below the limit, and the deep one, 0.45 under the top with radius 1, reaches it.
    ASSERT_LT(push(0.4f, 0.1f), limit);
    ASSERT_EQ(push(0.45f, 1.0f), limit);
    for (const Case& c : cases)
    {
        m_Collisions.clear();
        Collide({c.lane});
        ASSERT_EQ(m_Collisions.size(), 1u) << c.name;
        const ParticleCollisionRecord& record = m_Collisions[0];
        EXPECT_NEAR(record.m_Normal.x, c.normal.x, 1e-4f) << c.name;
        EXPECT_NEAR(record.m_Normal.y, c.normal.y, 1e-4f) << c.name;
        // The expected position is measured from the start of the lane; its end plays no part when
        // the particle begins inside.
        EXPECT_NEAR(record.m_Position.x, c.lane.start.x + c.normal.x * c.push, 1e-4f) << c.name;
        EXPECT_NEAR(record.m_Position.y, c.lane.start.y + c.normal.y * c.push, 1e-4f) << c.name;
    }
}

TEST_F(ParticleCollisionsTest, CandidatesFollowTriggersLayersDynamicBodiesAndTheLimit)
{
    GameObject& trigger = Box("trigger", 0, 0, true);
    GameObject& layered = Box("layered", 3, 0);
    layered.SetLayer(8);
    GameObject& dynamic = MakeDynamicBox("dynamic", 6, 0);
    // The lanes carry indices 0, 1 and 2, so a record's index tells which of the three boxes was
    // hit.
    const Lane throughTrigger{{0.0f, 2.0f}, {0.0f, -2.0f}, 0.1f, 0};
    const Lane throughLayered{{3.0f, 2.0f}, {3.0f, -2.0f}, 0.1f, 1};
    const Lane throughDynamic{{6.0f, 2.0f}, {6.0f, -2.0f}, 0.1f, 2};

    struct Case
    {
        const char* name;
        int32_t mask;
        bool withDynamic;
        std::vector<int32_t> particles; // the indices with a record, in lane order
    };
    // Index 0 is in none of the lists, as the trigger does not stop particles under any of these
    // settings. The mask has one bit per layer: 1 << 8 admits only layer 8, and its complement
    // admits all the others.
    const Case cases[] = {
        {"everything", -1, true, {1, 2}},
        {"dynamic bodies passed through", -1, false, {1}},
        {"layer 8 outside the mask", ~(1 << 8), true, {2}},
        {"only layer 8", 1 << 8, true, {1}},
    };
    for (const Case& c : cases)
    {
        ParticleCollisionSettings settings = Settings();
        settings.m_LayerMask = c.mask;
        settings.m_CollideWithDynamic = c.withDynamic;
        m_Collisions.clear();
        Collide({throughTrigger, throughLayered, throughDynamic}, settings);
        std::vector<int32_t> particles;
        for (const ParticleCollisionRecord& record : m_Collisions)
            particles.push_back(record.m_ParticleIndex);
        // Compares the order as well as the contents, so records must come in lane order.
        EXPECT_EQ(particles, c.particles) << c.name;
    }
    // Holds because the last case lets only layer 8 through; a case added after it would change
    // which record is last.
    EXPECT_EQ(m_Collisions.back().m_Collider, IDOf(layered));
    (void)trigger;
    (void)dynamic;
}

TEST_F(ParticleCollisionsTest, AMaximumOfOneCandidateKeepsTheFirstShapeTheWorldReports)
{
    Box("left", 0, 0);
    Box("right", 3, 0);
    const Lane left{{0.0f, 2.0f}, {0.0f, -2.0f}, 0.1f, 0};
    const Lane right{{3.0f, 2.0f}, {3.0f, -2.0f}, 0.1f, 1};
    // The call's query box: both segments grown by the radius and a little more.
    FirstFixture first;
    b2AABB box;
    // The lanes run at x = 0 and x = 3 between y = 2 and y = -2. Grown by the radius of 0.1 they
    // give (-0.1, -2.1) to (3.1, 2.1), plus the small margin.
    box.lowerBound.Set(-0.1f - 0.00001f, -2.1f - 0.00001f);
    box.upperBound.Set(3.1f + 0.00001f, 2.1f + 0.00001f);
    // Which box comes first depends on Box2D's tree, so the test asks the world instead of
    // assuming the left one.
    DefaultScene().GetWorld()->QueryAABB(&first, box);
    ASSERT_NE(first.first, nullptr);
    // The fixture's user data holds its collider, which links the Box2D result to the ID in the
    // record.
    const auto* expected = reinterpret_cast<const Collider2D*>(first.first->GetUserData().pointer);

    Collide({left, right}, Settings(1));
    // Both lanes would hit a box, but with a single candidate only the lane over that box gets a
    // record.
    ASSERT_EQ(m_Collisions.size(), 1u);
    EXPECT_EQ(m_Collisions[0].m_Collider, expected->GetInstanceID());
    m_Collisions.clear();
    Collide({left, right}, Settings(2));
    EXPECT_EQ(m_Collisions.size(), 2u);
    // The largest maximum reserves no more than the world holds.
    m_Collisions.clear();
    Collide({left, right}, Settings(std::numeric_limits<int32_t>::max()));
    EXPECT_EQ(m_Collisions.size(), 2u);
}

TEST_F(ParticleCollisionsTest, AmongManyCandidatesEachLaneMeetsWhatTestingEveryCandidateFinds)
{
    // Thirty unit boxes side by side (sharing their faces) and an edge over them: a call whose lanes
    // span the row finds more candidates than it tests whole, and asks for each lane's own.
    constexpr int kBoxes = 30;
    // Centres run from 0 to 29, so the row covers x = -0.5 to 29.5 without gaps.
    for (int i = 0; i < kBoxes; ++i)
        Box("row", static_cast<float>(i), 0.0f);
    GameObject& edge = MakeObject("edge", 10.0f, 3.0f); // from (7, 3) to (13, 3)
    const Vector2f line[] = {{-3, 0}, {3, 0}};
    static_cast<EdgeCollider2D*>(AddComponent(edge, EdgeCollider2D::GetTypeStatic()))->SetPoints(line, 2);

    // Each lane's index equals its place in this list, which lets the records be sorted back into
    // place below.
    const std::vector<Lane> lanes = {
        Lane{{3.5f, 2.0f}, {3.5f, -2.0f}, 0.1f, 0},   // on the seam of two boxes: the first the world reports
        Lane{{7.2f, 2.0f}, {7.2f, -2.0f}, 0.1f, 1},   // one box
        Lane{{9.0f, 4.0f}, {9.0f, 1.0f}, 0.1f, 2},    // the edge's upper side, before the box below
        Lane{{11.0f, 2.0f}, {11.0f, 4.0f}, 0.1f, 3},  // the edge's lower side
        Lane{{20.5f, 1.0f}, {22.5f, -1.0f}, 0.2f, 4}, // across two boxes' corners
        Lane{{40.0f, 2.0f}, {40.0f, -2.0f}, 0.1f, 5}, // beyond the row: nothing
    };
    // Reduces a record to the collider, the normal and the position in the plane, so that two
    // results compare as plain vectors.
    const auto fields = [](const ParticleCollisionRecord& r)
    {
        return std::vector<float>{static_cast<float>(r.m_Collider), r.m_Normal.x, r.m_Normal.y, r.m_Position.x,
                                  r.m_Position.y};
    };
    // Each lane alone: its call's box meets a few boxes, all tested.
    std::vector<std::vector<float>> alone(lanes.size());
    for (size_t i = 0; i < lanes.size(); ++i)
    {
        m_Collisions.clear();
        Collide({lanes[i]}, Settings(64));
        // A lane yields at most one record, even where it crosses both the edge and a box or the
        // seam between two boxes.
        ASSERT_LE(m_Collisions.size(), 1u) << i;
        // A lane that hits nothing keeps an empty vector, and the comparison at the end relies on
        // that too.
        if (!m_Collisions.empty())
            alone[i] = fields(m_Collisions[0]);
    }
    EXPECT_TRUE(alone[5].empty());
    // Lane 2 falls from y = 4 and lane 3 rises from y = 2, so both meet the edge at y = 3 before
    // anything else.
    EXPECT_EQ(alone[2][0], static_cast<float>(IDOf(edge)));
    EXPECT_EQ(alone[3][0], static_cast<float>(IDOf(edge)));
    // All together, with a lane at each end of the row: every lane's own query.
    std::vector<ParticleSegmentBlock> blocks = {BlockOf({lanes[0], lanes[1], lanes[2], lanes[3]}),
                                                BlockOf({lanes[4], lanes[5], Lane{{0.0f, 5.0f}, {0.0f, 5.0f}, 0.1f, 6},
                                                         Lane{{29.0f, 5.0f}, {29.0f, 5.0f}, 0.1f, 7}})};
    m_Collisions.clear();
    // The two added lanes stand still at y = 5 over x = 0 and x = 29, touching nothing. With them
    // the call's box spans the whole row.
    Collide(blocks, Settings(64));
    std::vector<std::vector<float>> together(lanes.size());
    // Skips indices 6 and 7, which have no counterpart among the single runs.
    for (const ParticleCollisionRecord& record : m_Collisions)
        if (record.m_ParticleIndex < static_cast<int32_t>(lanes.size()))
            together[static_cast<size_t>(record.m_ParticleIndex)] = fields(record);
    // The comparison is exact: the way candidates are gathered must change neither the chosen
    // collider nor a single bit of the normal or position.
    for (size_t i = 0; i < lanes.size(); ++i)
        EXPECT_EQ(together[i], alone[i]) << "lane " << i;
}

TEST_F(ParticleCollisionsTest, EdgeCollidersMeetParticlesFromEitherSideOnce)
{
    GameObject& edge = Edge("edge");
    struct Case
    {
        const char* name;
        Lane lane;
        float normalY;
        float positionY;
    };
    // The normal faces the side the particle came from, and the centre stops one radius from the
    // line on that side: 0.1 above or 0.1 below.
    const Case cases[] = {
        {"from above", Lane{{0.5f, 1.0f}, {0.5f, -1.0f}, 0.1f}, 1.0f, 0.1f},
        {"from below", Lane{{-0.5f, -1.0f}, {-0.5f, 1.0f}, 0.1f}, -1.0f, -0.1f},
        {"slanting from above", Lane{{-1.0f, 1.0f}, {1.0f, -1.0f}, 0.1f}, 1.0f, 0.1f},
    };
    for (const Case& c : cases)
    {
        m_Collisions.clear();
        Collide({c.lane});
        // An edge collider has two coinciding chains, yet a crossing must give one record, not
        // two.
        ASSERT_EQ(m_Collisions.size(), 1u) << c.name;
        EXPECT_EQ(m_Collisions[0].m_Collider, IDOf(edge)) << c.name;
        EXPECT_NEAR(m_Collisions[0].m_Normal.y, c.normalY, 1e-4f) << c.name;
        EXPECT_NEAR(m_Collisions[0].m_Position.y, c.positionY, 0.03f) << c.name;
    }
    // Moving along the line, never reaching it: nothing.
    m_Collisions.clear();
    // At height 0.5 with radius 0.1 the particle stays 0.4 clear of the line.
    Collide({Lane{{-2.0f, 0.5f}, {2.0f, 0.5f}, 0.1f}});
    EXPECT_TRUE(m_Collisions.empty());
}

TEST_F(ParticleCollisionsTest, ForcesGoToDynamicBodiesWhilePlaying)
{
    GameObject& box = MakeDynamicBox("dynamic", 0, 0);
    Rigidbody2D& rigidbody = RigidbodyOf(box);
    // Down and to the right at 45 degrees, 2 x sqrt(2) long, over a step of 0.5: speed 4 x sqrt(2).
    const Lane lane{{-1.0f, 2.0f}, {1.0f, 0.0f}, 0.1f};
    // The path is about 2.83 long, so over half a second the speed is about 5.66.
    const float speed = 2.0f * std::sqrt(2.0f) / 0.5f;
    struct Case
    {
        const char* name;
        bool size;
        bool speed;
        bool angle;
        float magnitude;
    };
    // Size multiplies by the particle's disc area, pi x 0.1 x 0.1, giving about 0.314. Speed gives
    // about 56.6. Angle multiplies by the cosine of 45 degrees between the path and the face
    // normal, giving about 7.07. All three together give about 1.26.
    const Case cases[] = {
        {"no multiplier", false, false, false, 10.0f},
        {"by size", true, false, false, 10.0f * kPi * 0.01f},
        {"by speed", false, true, false, 10.0f * speed},
        {"by angle", false, false, true, 10.0f * std::sqrt(0.5f)},
        {"all three", true, true, true, 10.0f * kPi * 0.01f * speed * std::sqrt(0.5f)},
    };
    for (const Case& c : cases)
    {
        ParticleCollisionSettings settings = Settings();
        settings.m_ColliderForce = 10.0f;
        settings.m_MultiplyBySize = c.size;
        settings.m_MultiplyBySpeed = c.speed;
        settings.m_MultiplyByAngle = c.angle;
        m_Collisions.clear();
        m_Forces.clear();
        // The world is not stepped between cases, and the call only records forces, so the box
        // stays in place for each of them.
        Collide({lane}, settings, 0.5f);
        ASSERT_EQ(m_Collisions.size(), 1u) << c.name;
        ASSERT_EQ(m_Forces.size(), 1u) << c.name;
        const ParticleForceRecord& force = m_Forces[0];
        // With a rigid body present, this field holds the body's ID instead of the collider's.
        EXPECT_EQ(m_Collisions[0].m_BodyOrCollider, rigidbody.GetInstanceID()) << c.name;
        EXPECT_EQ(force.m_Body, &rigidbody) << c.name;
        // The tolerance is relative, because the expected magnitudes range from about 0.3 to 57.
        EXPECT_NEAR(Magnitude(force.m_Force), c.magnitude, c.magnitude * 1e-4f) << c.name;
        // Along the movement; applied at the particle's contact point on the top face.
        EXPECT_NEAR(force.m_Force.x, -force.m_Force.y, 1e-4f) << c.name;
        EXPECT_GT(force.m_Force.x, 0.0f) << c.name;
        EXPECT_NEAR(force.m_Position.y, 0.5f, 0.02f) << c.name;
        EXPECT_EQ(force.m_Position.z, 0.0f) << c.name;
    }

    ParticleCollisionSettings settings = Settings();
    settings.m_ColliderForce = 10.0f;
    {
        // Play mode is off only inside this block. The collision is still reported; just the force
        // record is left out.
        NotPlaying stopped;
        m_Collisions.clear();
        m_Forces.clear();
        Collide({lane}, settings, 0.5f);
        EXPECT_EQ(m_Collisions.size(), 1u);
        EXPECT_TRUE(m_Forces.empty()) << "outside play mode";
    }
    // The force array is empty from the block above, so it needs no clearing before the remaining
    // checks.
    settings.m_ColliderForce = 0.0f;
    Collide({lane}, settings, 0.5f);
    EXPECT_TRUE(m_Forces.empty()) << "no collider force";
    settings.m_ColliderForce = 10.0f;
    // Comes last because the change of body type lasts for the rest of the test.
    rigidbody.SetBodyType(RigidbodyType2D::Kinematic);
    Collide({lane}, settings, 0.5f);
    EXPECT_TRUE(m_Forces.empty()) << "a kinematic body";
}

TEST_F(ParticleCollisionsTest, LanesTheCallPassesOver)
{
    Box("box", 0, 0);
    // Far below, a row of boxes: a call with a lane across it finds more candidates than it tests whole
    // and asks the broad phase for each lane's own; without that lane the call sees the box alone.
    for (int i = 0; i < 20; ++i)
        Box("row", static_cast<float>(i - 10), -10.0f);
    // Slants down through the row's top faces at y = -9.5, so it hits whenever it is added, and it
    // widens the call's box over all the row.
    const Lane across{{-10.0f, -8.0f}, {10.0f, -12.0f}, 0.1f, 3};
    const Lane hit{{0.0f, 2.0f}, {0.0f, -2.0f}, 0.1f, 1};
    struct Case
    {
        const char* name;
        Lane lane;
        float timeStep;
    };
    // Each case spoils one input of a lane that would otherwise hit the box. The lane must then
    // give no record and must not disturb its neighbours.
    const Case cases[] = {
        {"a tiny time step", hit, 0.0000009f},
        {"an index at the count", Lane{hit.start, hit.end, 0.1f, kParticleCount}, 0.02f},
        {"a tiny radius", Lane{hit.start, hit.end, 0.0001f, 1}, 0.02f},
        {"a NaN start", Lane{{kNotANumber, 2.0f}, hit.end, 0.1f, 1}, 0.02f},
        {"an infinite end", Lane{hit.start, {0.0f, -kInfinity}, 0.1f, 1}, 0.02f},
        {"a NaN radius", Lane{hit.start, hit.end, kNotANumber, 1}, 0.02f},
        {"an infinite radius", Lane{hit.start, hit.end, kInfinity, 1}, 0.02f},
    };
    // Sorted, so that only which lanes were hit matters and not the order of the records.
    const auto indices = [this]
    {
        std::vector<int32_t> found;
        for (const ParticleCollisionRecord& record : m_Collisions)
            found.push_back(record.m_ParticleIndex);
        std::sort(found.begin(), found.end());
        return found;
    };
    for (const Case& c : cases)
        for (const bool manyCandidates : {false, true})
        {
            // The time step is shared by the whole call, so a step that is too short silences the
            // good lanes as well.
            const bool stepped = c.timeStep >= ParticleCollisions2D::kMinLaneTimeStep;
            std::vector<Lane> alone = {c.lane};
            // Beside a lane that hits, which still does.
            std::vector<Lane> beside = {c.lane, Lane{{0.2f, 2.0f}, {0.2f, -2.0f}, 0.1f, 2}};
            // The spoiled lane is expected in neither list. Index 2 is the good lane beside it,
            // and 3 joins when the slanting lane is added.
            std::vector<int32_t> expectedAlone, expectedBeside = {2};
            if (manyCandidates)
            {
                alone.push_back(across);
                beside.push_back(across);
                expectedAlone = {3};
                expectedBeside = {2, 3};
            }
            // Overrides the lists set above, including the entry for the slanting lane.
            if (!stepped)
                expectedAlone = expectedBeside = {};
            m_Collisions.clear();
            Collide(alone, Settings(64), c.timeStep);
            EXPECT_EQ(indices(), expectedAlone) << c.name << (manyCandidates ? ", among many candidates" : "");
            m_Collisions.clear();
            // Repeats the call with a good lane in the same block, which shows that a NaN or
            // infinite value in one lane does not spread to the others.
            Collide(beside, Settings(64), c.timeStep);
            EXPECT_EQ(indices(), expectedBeside) << c.name << (manyCandidates ? ", among many candidates" : "");
        }
}

TEST_F(ParticleCollisionsTest, CallsThatFindNothing)
{
    Box("box", 0, 0);
    // Built as blocks rather than lanes, because only that overload accepts a scene handle and a
    // particle count. The lane itself would hit the box in the default scene.
    const std::vector<ParticleSegmentBlock> blocks{BlockOf({Lane{{0.0f, 2.0f}, {0.0f, -2.0f}}})};
    Collide(blocks, Settings(), 0.02f, 12345);
    EXPECT_TRUE(m_Collisions.empty()) << "an unknown scene";
    // A second scene that exists but holds no colliders; it is destroyed at the end of the test.
    const int32_t empty = Manager().CreatePhysicsScene();
    Collide(blocks, Settings(), 0.02f, empty);
    EXPECT_TRUE(m_Collisions.empty()) << "an empty scene";
    // A limit of zero and a negative one must both end without records.
    Collide(blocks, Settings(0));
    Collide(blocks, Settings(-1));
    EXPECT_TRUE(m_Collisions.empty()) << "no candidates allowed";
    Collide(std::vector<ParticleSegmentBlock>{}, Settings());
    // With a particle count of 0, even index 0 is out of range.
    Collide(blocks, Settings(), 0.02f, -1, 0);
    EXPECT_TRUE(m_Collisions.empty()) << "no blocks, no particles";
    // Nothing finite at all: no query box.
    Collide({Lane{{kNotANumber, kNotANumber}, {kInfinity, -kInfinity}, kNotANumber}});
    EXPECT_TRUE(m_Collisions.empty());
    Manager().DestroyPhysicsScene(empty);
}

TEST_F(ParticleCollisionsTest, TestingListedCollidersMarksStartsInsideAndCrossings)
{
    GameObject& box = Box("box", 0, 0);
    GameObject& trigger = Box("trigger", 5, 0, true);
    GameObject& edge = Edge("edge");
    // Lifts the edge to y = 10, away from the box, so that each segment can meet only one
    // collider.
    edge.QueryTransform()->SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    // One step is run after the move and before the segments are tested.
    Simulate(1);
    struct Case
    {
        const char* name;
        Vector2f start;
        Vector2f end;
        int32_t result;
    };
    // A result of 1 marks a hit and 7 is the value filled in beforehand, so 7 means the lane was
    // left alone. The segment that stops short ends at x = -0.7, before the box's left face at
    // -0.5.
    const Case cases[] = {
        {"starts inside", {0.2f, 0.2f}, {0.2f, 0.2f}, 1},
        {"crosses", {-2.0f, 0.0f}, {2.0f, 0.0f}, 1},
        {"crosses an edge", {1.0f, 9.0f}, {1.0f, 11.0f}, 1},
        {"misses", {-2.0f, 2.0f}, {2.0f, 2.0f}, 7},
        {"stops short", {-2.0f, 0.0f}, {-0.7f, 0.0f}, 7},
        {"inside a trigger", {5.0f, 0.0f}, {5.0f, 0.0f}, 7},
        {"NaN", {kNotANumber, 0.0f}, {0.0f, 0.0f}, 7},
        {"infinite", {0.0f, 0.0f}, {kInfinity, 0.0f}, 7},
    };
    // Rounds up to whole blocks of four: eight cases give (8 + 3) / 4 = 2, and a ninth would give
    // 3.
    std::vector<ParticleTestBlock> blocks((std::size(cases) + 3) / 4);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // Case i goes to block i / 4, lane i % 4, so case 5 is lane 1 of block 1. The results are
        // read back the same way.
        ParticleSegmentBlock& segments = blocks[i / 4].m_Segments;
        segments.m_StartX[i % 4] = cases[i].start.x;
        segments.m_StartY[i % 4] = cases[i].start.y;
        segments.m_EndX[i % 4] = cases[i].end.x;
        segments.m_EndY[i % 4] = cases[i].end.y;
        // A value the test does not otherwise expect, so a lane written to by mistake shows up,
        // even if it was set to 0.
        blocks[i / 4].m_Result[i % 4] = 7;
    }
    // The list deliberately mixes in a trigger, a transform and a null pointer. All three must be
    // passed over without keeping the edge after them from being tested.
    Quarn::Component* colliders[] = {box.QueryComponent<Collider2D>(), trigger.QueryComponent<Collider2D>(),
                                      edge.QueryTransform(), edge.QueryComponent<Collider2D>(), nullptr};
    Physics().TestParticlesInColliders(blocks.data(), blocks.size(), colliders, std::size(colliders));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(blocks[i / 4].m_Result[i % 4], cases[i].result) << cases[i].name;

    // Not listed: not tested.
    blocks[0].m_Result[0] = 7;
    // Passes the trigger alone. The first lane starts inside the box, but the box is not in this
    // list, so the result stays 7.
    Physics().TestParticlesInColliders(blocks.data(), 1, colliders + 1, 1);
    EXPECT_EQ(blocks[0].m_Result[0], 7);
}
} // namespace Physics2DTests

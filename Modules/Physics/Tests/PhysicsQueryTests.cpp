// Scene queries over one scene built in code: rays starting inside, sweeps starting inside, the trigger
// rule, layer masks, bodies with detection off, the kit's order, the caller's fixed array, the overlap
// radius cap, coincident capsule points and the face index of mesh and primitive hits.
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace PhysicsTests
{
namespace
{
// SetUp lays five unit-sized colliders along the z axis, and the tests aim rays, sweeps and
// overlaps at them through the manager's PhysicsQuery, naming the scene by its handle. Ray and
// sweep hits come back as records holding a collider ID, which NameOf turns into an object name,
// so most expectations compare names. SetUp switches the global trigger setting on; tests that
// pass UseGlobal depend on that, and the first test changes it for each row of its table. Tests
// that need other objects place them at y = 100 or y = 80, clear of the row at y = 0.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// All 32 bits are set, including bit 31, which is the sign bit of the int32_t mask, so layer 31 is
// covered as well.
constexpr int32_t kEveryLayer = -1;
const Vector3f kForward(0.0f, 0.0f, 1.0f);

// Colliders met along +z from the origin: a plain box at 5, a trigger at 10, a box on layer 31 at 15,
// a box on a body with detection off at 20, a concave cube mesh at 25.
class PhysicsQueryTest : public PublishedModuleTest
{
protected:
    void SetUp() override
    {
        PublishedModuleTest::SetUp();
        PublishModule(m_Module);
        m_Plain = &AddBox("Plain", Vector3f(0, 0, 5));
        m_Trigger = &AddBox("Trigger", Vector3f(0, 0, 10));
        m_Trigger->SetIsTrigger(true);
        m_Layer31 = &AddBox("Layer31", Vector3f(0, 0, 15), 31);
        m_Undetected = &AddBox("Undetected", Vector3f(0, 0, 20));
        Rigidbody& body = Add<Rigidbody>(m_Undetected->GetGameObject());
        // Kinematic, so gravity does not pull the box out of the row when a test steps the scene.
        body.SetIsKinematic(true);
        body.SetDetectCollisions(false);
        m_Mesh = &AddCubeMesh("Mesh", Vector3f(0, 0, 25));
        // With this on, a UseGlobal query reports the trigger at 10. The ray that starts inside
        // the plain box counts on it: its next hit is that trigger.
        m_Manager->SetQueriesHitTriggers(true);
    }

    BoxCollider& AddBox(const char* name, const Vector3f& position, uint32_t layer = 0)
    {
        GameObject& gameObject = MakeObject(name, position);
        gameObject.SetLayer(layer);
        return Add<BoxCollider>(gameObject);
    }

    // A unit cube; its first triangle is degenerate, so cleaning drops it and the kit's triangles
    // are numbered one below the mesh's own.
    MeshCollider& AddCubeMesh(const char* name, const Vector3f& position)
    {
        std::vector<Vector3f> corners;
        // The three low bits of i pick the signs of x, y and z: i = 5 is binary 101, which gives
        // (0.5, -0.5, 0.5).
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
        // Triangle 0 is (0, 0, 1), the degenerate one. Triangles 1 and 2, (0, 2, 1) and (1, 2, 3),
        // make up the face at z = -0.5, the one a ray along +z meets first. The face index test
        // relies on these positions, so reordering the list changes the numbers it expects.
        const std::vector<uint32_t> indices = {0, 0, 1, 0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        Mesh& mesh = MakeMesh(name, corners, indices);
        GameObject& gameObject = MakeObject(name, position);
        // The object stays inactive until the collider has both its convex setting and its mesh,
        // so activation finds the two already settled.
        gameObject.SetActive(false);
        MeshCollider& collider = Add<MeshCollider>(gameObject);
        // Left concave so that the collider is a triangle mesh; the face index test needs hits
        // that can name a triangle.
        collider.SetConvex(false);
        collider.SetSharedMesh(&mesh);
        gameObject.SetActive(true);
        return collider;
    }

    int32_t Scene() const { return m_Manager->GetDefaultPhysicsSceneHandle(); }
    const PhysicsQuery& Query() const { return m_Manager->GetPhysicsQuery(); }

    // The names of the hit colliders' game objects, as a set.
    std::set<std::string> HitNames(const dynamic_array<RaycastHit>& hits) const
    {
        std::set<std::string> names;
        for (const RaycastHit& hit : hits)
            names.insert(NameOf(hit.m_Collider));
        return names;
    }
    // A hit record carries an ID and not a pointer, so the object is looked up among the live
    // ones. An ID that finds nothing, or finds something other than a collider, gives "?", and the
    // test then fails on a name comparison instead of dereferencing null.
    static std::string NameOf(int32_t colliderID)
    {
        const Collider* collider = dynamic_cast<const Collider*>(FindLiveObject(colliderID));
        return collider != nullptr ? collider->GetGameObject().GetName() : std::string("?");
    }

    PhysicsModule m_Module;
    // Filled in by SetUp. The fixture does not delete the colliders through these pointers.
    BoxCollider* m_Plain = nullptr;
    BoxCollider* m_Trigger = nullptr;
    BoxCollider* m_Layer31 = nullptr;
    BoxCollider* m_Undetected = nullptr;
    MeshCollider* m_Mesh = nullptr;
};

using Names = std::set<std::string>;
} // namespace

TEST_F(PhysicsQueryTest, LayerMasksTriggerRulesAndUndetectedBodiesDecideWhatRaysHit)
{
    // One row sets the global trigger flag, the mask and the per-query rule, and lists the names
    // that the ray, the sweep and the overlap must all report.
    struct Case
    {
        const char* what;
        bool globalHitsTriggers;
        int32_t mask;
        QueryTriggerInteraction interaction;
        Names hits;
    };
    // Ignore and Collide are each paired with the opposite global flag, which shows that they
    // override it. In the mask, bit n stands for layer n: 1 admits layer 0 alone, the int32_t
    // minimum has just bit 31 set and admits layer 31, and 0x7FFFFFFF admits the rest.
    // "Undetected" appears in no row, although its layer 0 passes several of the masks.
    const Case cases[] = {
        {"global on", true, kEveryLayer, QueryTriggerInteraction::UseGlobal, {"Plain", "Trigger", "Layer31", "Mesh"}},
        {"global off", false, kEveryLayer, QueryTriggerInteraction::UseGlobal, {"Plain", "Layer31", "Mesh"}},
        {"ignore", true, kEveryLayer, QueryTriggerInteraction::Ignore, {"Plain", "Layer31", "Mesh"}},
        {"collide", false, kEveryLayer, QueryTriggerInteraction::Collide, {"Plain", "Trigger", "Layer31", "Mesh"}},
        {"mask 0", true, 0, QueryTriggerInteraction::Collide, {}},
        {"layer 0 only", true, 1, QueryTriggerInteraction::Collide, {"Plain", "Trigger", "Mesh"}},
        {"the sign bit", true, std::numeric_limits<int32_t>::min(), QueryTriggerInteraction::Collide, {"Layer31"}},
        {"all but 31", true, 0x7FFFFFFF, QueryTriggerInteraction::Collide, {"Plain", "Trigger", "Mesh"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Set anew for each row, so the flag of the row before does not carry over.
        m_Manager->SetQueriesHitTriggers(c.globalHitsTriggers);
        const dynamic_array<RaycastHit> all =
            Query().RaycastAll(Scene(), Vector3f(0, 0, 0), kForward, kInfinity, c.mask, c.interaction);
        EXPECT_EQ(HitNames(all), c.hits);
        EXPECT_EQ(all.size(), c.hits.size()) << "one hit per collider";
        const dynamic_array<RaycastHit> swept =
            Query().SphereCastAll(Scene(), Vector3f(0, 0, 0), 0.1f, kForward, kInfinity, c.mask, c.interaction);
        EXPECT_EQ(HitNames(swept), c.hits) << "sweeps follow the same rules";
        // The sphere spans z = 4 to z = 26. The faces nearest its centre are at 5.5 on the plain
        // box and 24.5 on the mesh, both 9.5 away, so the radius of 11 reaches both ends of the
        // row.
        const dynamic_array<Collider*> overlaps =
            Query().OverlapSphere(Scene(), Vector3f(0, 0, 15), 11.0f, c.mask, c.interaction);
        Names overlapped;
        for (Collider* collider : overlaps)
            overlapped.insert(collider->GetGameObject().GetName());
        EXPECT_EQ(overlapped, c.hits) << "as do overlaps";
        // The yes-or-no query must agree with the list: true when the row names a collider, false
        // for mask 0.
        EXPECT_EQ(Query().RaycastTest(Scene(), Vector3f(0, 0, 0), kForward, kInfinity, c.mask, c.interaction),
                  !c.hits.empty());
    }
}

TEST_F(PhysicsQueryTest, ARayFromInsideIsNotHitAtDistanceZeroButASweepFromInsideIs)
{
    RaycastHit hit;
    // A value the query would not produce by chance, so a write to the record on a miss would
    // show.
    hit.m_Distance = 123.0f;
    // The ray starts at the centre of the plain box and ends at z = 5.3, short of the far face at
    // 5.5. The box around the start is therefore the one thing it could report, and Raycast,
    // RaycastAll and RaycastTest must all leave it out.
    EXPECT_FALSE(Query().Raycast(Scene(), Vector3f(0, 0, 5), kForward, 0.3f, hit, kEveryLayer,
                                 QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(hit.m_Distance, 123.0f) << "a miss leaves the record alone";
    EXPECT_TRUE(Query().RaycastAll(Scene(), Vector3f(0, 0, 5), kForward, 0.3f, kEveryLayer,
                                   QueryTriggerInteraction::UseGlobal)
                    .empty());
    EXPECT_FALSE(Query().RaycastTest(Scene(), Vector3f(0, 0, 5), kForward, 0.3f, kEveryLayer,
                                     QueryTriggerInteraction::UseGlobal));
    ASSERT_TRUE(Query().Raycast(Scene(), Vector3f(0, 0, 5), kForward, kInfinity, hit, kEveryLayer,
                                QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(NameOf(hit.m_Collider), "Trigger") << "the next collider along the ray";

    // Centre x = 0.3 and radius 0.1 keep the sphere wholly inside the box, whose side is at 0.5. A
    // sweep that starts in overlap does report the collider, but has no contact to describe: the
    // distance is 0, the point is the zero vector and not a place on the box, and the normal is
    // the reversed sweep direction.
    const dynamic_array<RaycastHit> swept = Query().SphereCastAll(Scene(), Vector3f(0.3f, 0, 5), 0.1f, kForward,
                                                                  0.3f, kEveryLayer, QueryTriggerInteraction::UseGlobal);
    ASSERT_EQ(swept.size(), 1u);
    EXPECT_EQ(NameOf(swept[0].m_Collider), "Plain");
    EXPECT_EQ(swept[0].m_Distance, 0.0f);
    EXPECT_EQ(swept[0].m_Point, Vector3f(0, 0, 0));
    EXPECT_EQ(swept[0].m_Normal, Vector3f(0, 0, -1)) << "against the direction";
}

TEST_F(PhysicsQueryTest, HitsComeInTheKitsOrderAndAFixedArrayKeepsTheFirstOnes)
{
    GameObject& row = MakeObject("Row", Vector3f(0, 100, 0));
    for (int i = 0; i < 5; ++i)
    {
        // The boxes are centred at x = 2, 4, 6, 8 and 10, so their near faces lie at 1.5, 3.5,
        // 5.5, 7.5 and 9.5. The parent has no collider of its own and adds no hit.
        GameObject& gameObject = MakeObject("Step", Vector3f(static_cast<float>(2 * i + 2), 100, 0), &row);
        Add<BoxCollider>(gameObject);
    }
    const Vector3f origin(0, 100, 0);
    const Vector3f right(1, 0, 0);
    const dynamic_array<RaycastHit> all =
        Query().RaycastAll(Scene(), origin, right, kInfinity, kEveryLayer, QueryTriggerInteraction::UseGlobal);
    ASSERT_EQ(all.size(), 5u);

    // The kit's own report, straight from the scene with the same filter.
    struct Recorder final : physx::PxRaycastCallback
    {
        // The base class is handed the address of a buffer that is constructed after it; only the
        // address is needed at that point. Eight slots are enough for the five hits expected.
        Recorder() : physx::PxRaycastCallback(buffer, 8) {}
        bool processTouches(const physx::PxRaycastHit* hits, physx::PxU32 count) override
        {
            // The hits are copied out at once because the buffer belongs to the query and may be
            // reused for a later batch. Returning true lets the query go on.
            for (physx::PxU32 i = 0; i < count; ++i)
                distances.push_back(hits[i].distance);
            return true;
        }
        physx::PxRaycastHit buffer[8];
        std::vector<float> distances;
    } recorder;
    Query().RaycastAllInto(Scene(), origin, right, kEveryLayer, QueryTriggerInteraction::UseGlobal, recorder,
                           kInfinity);
    ASSERT_EQ(recorder.distances.size(), 5u);
    // Distances are compared entry by entry and exactly, so sorting the results or gathering them
    // in another way would fail here.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(all[i].m_Distance, recorder.distances[i]) << "not sorted: the kit's order, entry " << i;

    RaycastHit array[4];
    // A byte pattern fills the records so that a write to any byte of an entry past the count can
    // be detected. The copy in untouched is what array[2] is compared with after the call.
    std::memset(array, 0x5A, sizeof(array));
    RaycastHit untouched;
    std::memcpy(&untouched, &array[3], sizeof(untouched));
    EXPECT_EQ(Query().RaycastNonAlloc(Scene(), origin, right, array, 2, kInfinity, kEveryLayer,
                                      QueryTriggerInteraction::UseGlobal),
              2);
    EXPECT_EQ(array[0].m_Distance, all[0].m_Distance);
    EXPECT_EQ(array[1].m_Distance, all[1].m_Distance);
    EXPECT_EQ(std::memcmp(&array[2], &untouched, sizeof(untouched)), 0) << "entries past the count stay";
    // A capacity of zero is valid and yields zero hits, even though five boxes lie on the ray.
    EXPECT_EQ(Query().RaycastNonAlloc(Scene(), origin, right, array, 0, kInfinity, kEveryLayer,
                                      QueryTriggerInteraction::UseGlobal),
              0);
    // The array has room for four, but a ray of length 5 gets to the faces at 1.5 and 3.5 and not
    // to the one at 5.5.
    EXPECT_EQ(Query().RaycastNonAlloc(Scene(), origin, right, array, 4, 5.0f, kEveryLayer,
                                      QueryTriggerInteraction::UseGlobal),
              2)
        << "the distance ends the ray";
}

TEST_F(PhysicsQueryTest, MeshHitsNameTheMeshsTriangleAndPrimitivesNone)
{
    RaycastHit hit;
    // The front face of the mesh is at z = 24.5, so the distance from 22 is 2.5. At (-0.2, -0.2)
    // the ray is 0.3 along each edge from corner 0 at (-0.5, -0.5), inside triangle (0, 2, 1),
    // which gives 0.3 for both barycentric coordinates.
    ASSERT_TRUE(Query().Raycast(Scene(), Vector3f(-0.2f, -0.2f, 22), kForward, kInfinity, hit, kEveryLayer,
                                QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(NameOf(hit.m_Collider), "Mesh");
    EXPECT_EQ(hit.m_FaceID, 1) << "the kit's first triangle is the mesh's second";
    EXPECT_NEAR(hit.m_Distance, 2.5f, 1e-5f);
    EXPECT_NEAR(hit.m_UV.x, 0.3f, 1e-5f) << "barycentric coordinates of the hit";
    EXPECT_NEAR(hit.m_UV.y, 0.3f, 1e-5f);
    // (0.2, 0.2) lies across the diagonal of the same face, in triangle (1, 2, 3), so the expected
    // index goes up by one.
    ASSERT_TRUE(Query().Raycast(Scene(), Vector3f(0.2f, 0.2f, 22), kForward, kInfinity, hit, kEveryLayer,
                                QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(hit.m_FaceID, 2);

    ASSERT_TRUE(Query().Raycast(Scene(), Vector3f(0, 0, 0), kForward, kInfinity, hit, kEveryLayer,
                                QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(NameOf(hit.m_Collider), "Plain");
    // A box has no triangles, so its hit holds -1 as the face and zero as the coordinates, also
    // when the record was used for a mesh hit before, as here.
    EXPECT_EQ(hit.m_FaceID, -1);
    EXPECT_EQ(hit.m_UV, Vector2f(0, 0));
    EXPECT_EQ(hit.m_Point, Vector3f(0, 0, 4.5f));
    EXPECT_EQ(hit.m_Normal, Vector3f(0, 0, -1));

    RaycastHit own;
    ASSERT_TRUE(m_Mesh->Raycast(Vector3f(-0.2f, -0.2f, 22), kForward, kInfinity, own));
    EXPECT_EQ(own.m_FaceID, 1) << "a collider's own ray cast maps the face too";

    // The sphere touches the face one radius early: 2.5 - 0.05 = 2.45. The wider tolerance allows
    // for the sweep being less exact than a ray.
    const dynamic_array<RaycastHit> swept = Query().SphereCastAll(Scene(), Vector3f(-0.2f, -0.2f, 22), 0.05f, kForward,
                                                                  kInfinity, kEveryLayer, QueryTriggerInteraction::Ignore);
    ASSERT_EQ(swept.size(), 1u);
    EXPECT_EQ(swept[0].m_FaceID, 1);
    EXPECT_NEAR(swept[0].m_Distance, 2.45f, 1e-3f);
    EXPECT_EQ(swept[0].m_UV, Vector2f(0, 0)) << "sweeps carry no texture coordinate";
}

TEST_F(PhysicsQueryTest, CapsulesAndOverlapSpheresAreBuiltAsTheKitNeedsThem)
{
    uint32_t bits = 0;
    // Comparing the bits pins the constant to its exact float value, where a decimal comparison
    // could hide a rounding difference.
    std::memcpy(&bits, &PhysicsQuery::kMaxOverlapRadius, sizeof(bits));
    EXPECT_EQ(bits, 0x5A60B17Fu);
    // The square of 1e20 is beyond the largest float, about 3.4e38, so this radius cannot be
    // squared in single precision. The query must still find the four colliders that can be
    // detected.
    const dynamic_array<Collider*> everything =
        Query().OverlapSphere(Scene(), Vector3f(0, 0, 0), 1e20f, kEveryLayer, QueryTriggerInteraction::Collide);
    Names overlapped;
    for (Collider* collider : everything)
        overlapped.insert(collider->GetGameObject().GetName());
    EXPECT_EQ(overlapped, (Names{"Plain", "Trigger", "Layer31", "Mesh"})) << "a huge sphere holds every collider";

    physx::PxCapsuleGeometry capsule;
    physx::PxTransform pose;
    // Both ends coincide, so the segment has no direction to turn the capsule to. The result must
    // still be a valid pose: no half height, the point itself as the centre, and a fixed rotation.
    PhysicsQuery::CapsuleFromSegment(Vector3f(1, 2, 3), Vector3f(1, 2, 3), 0.5f, capsule, pose);
    EXPECT_EQ(capsule.halfHeight, 0.0f);
    EXPECT_EQ(pose.p, physx::PxVec3(1, 2, 3));
    EXPECT_EQ(pose.q.z, 1.0f);
    // The sign bit is read because -0.0f == 0.0f is true, so a plain comparison could not tell the
    // two zeros apart.
    EXPECT_TRUE(std::signbit(pose.q.x)) << "half a turn about z, as (-0, 0, 1, 0)";
    // The half height is half the segment's length, 4 / 2 = 2, and leaves out the radius of 0.5.
    PhysicsQuery::CapsuleFromSegment(Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.5f, capsule, pose);
    EXPECT_EQ(capsule.halfHeight, 2.0f);
    const physx::PxVec3 axis = pose.q.rotate(physx::PxVec3(1, 0, 0));
    EXPECT_NEAR(axis.y, 1.0f, 1e-6f) << "the kit's x axis turned onto the segment";

    // A capsule without length must sweep like a sphere. At x = 0.7 the centre passes 0.2 outside
    // the side of the boxes at 0.5, so a radius of 0.25 catches their edges: contact with the
    // plain box comes sqrt(0.25² - 0.2²) = 0.15 before its front face, at a distance of 4.35.
    const dynamic_array<RaycastHit> capsuleHits = Query().CapsuleCastAll(
        Scene(), Vector3f(0.7f, 0, 0), Vector3f(0.7f, 0, 0), 0.25f, kForward, kInfinity, kEveryLayer,
        QueryTriggerInteraction::UseGlobal);
    const dynamic_array<RaycastHit> sphereHits = Query().SphereCastAll(
        Scene(), Vector3f(0.7f, 0, 0), 0.25f, kForward, kInfinity, kEveryLayer, QueryTriggerInteraction::UseGlobal);
    ASSERT_EQ(capsuleHits.size(), sphereHits.size());
    for (size_t i = 0; i < capsuleHits.size(); ++i)
    {
        EXPECT_EQ(capsuleHits[i].m_Collider, sphereHits[i].m_Collider);
        EXPECT_NEAR(capsuleHits[i].m_Distance, sphereHits[i].m_Distance, 1e-3f);
    }
    EXPECT_EQ(HitNames(capsuleHits), (Names{"Plain", "Trigger", "Layer31", "Mesh"}));
}

TEST_F(PhysicsQueryTest, TheBoxCollectorReceivesEveryShapeAndUnknownScenesAnswerNothing)
{
    struct Gather final : PhysicsColliderCollector
    {
        void Collect(Collider& collider) override { names.insert(collider.GetGameObject().GetName()); }
        Names names;
    } gather;
    // The half extent of 11 about z = 15 covers 4 to 26, the whole row. Mask 0 and Ignore make the
    // returned answer false, yet the collector is given all five colliders, including the trigger
    // and the one with detection off. A caller that needs the filter has to go by the return value
    // or filter in Collect.
    EXPECT_FALSE(Query().OverlapBoxCollect(Scene(), Vector3f(0, 0, 15), Vector3f(1, 1, 11), Quaternionf::Identity(), 0,
                                           QueryTriggerInteraction::Ignore, gather));
    EXPECT_EQ(gather.names, (Names{"Plain", "Trigger", "Layer31", "Undetected", "Mesh"}))
        << "the collector is not filtered";

    // A handle that names no scene must give the empty answer of each query: false, zero hits, an
    // empty list, or a collector that is not called.
    const int32_t unknown = 987654;
    RaycastHit hit;
    RaycastHit array[2];
    Gather none;
    EXPECT_FALSE(Query().RaycastTest(unknown, Vector3f(0, 0, 0), kForward, kInfinity, kEveryLayer,
                                     QueryTriggerInteraction::UseGlobal));
    EXPECT_FALSE(Query().Raycast(unknown, Vector3f(0, 0, 0), kForward, kInfinity, hit, kEveryLayer,
                                 QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(Query().RaycastNonAlloc(unknown, Vector3f(0, 0, 0), kForward, array, 2, kInfinity, kEveryLayer,
                                      QueryTriggerInteraction::UseGlobal),
              0);
    EXPECT_TRUE(Query().RaycastAll(unknown, Vector3f(0, 0, 0), kForward, kInfinity, kEveryLayer,
                                   QueryTriggerInteraction::UseGlobal)
                    .empty());
    EXPECT_TRUE(Query().OverlapSphere(unknown, Vector3f(0, 0, 0), 100, kEveryLayer, QueryTriggerInteraction::UseGlobal)
                    .empty());
    EXPECT_FALSE(Query().OverlapBoxCollect(unknown, Vector3f(0, 0, 15), Vector3f(1, 1, 11), Quaternionf::Identity(),
                                           kEveryLayer, QueryTriggerInteraction::UseGlobal, none));
    EXPECT_TRUE(none.names.empty());
}

TEST_F(PhysicsQueryTest, QueriesSeeMovedTransformsAndSteppedBodies)
{
    m_Manager->SetAutoSyncTransforms(false);
    // Moved to y = 50, where no other collider lies, so a hit on this ray can come from the new
    // pose alone.
    m_Plain->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 50, 5));
    RaycastHit hit;
    EXPECT_FALSE(Query().Raycast(Scene(), Vector3f(0, 50, 0), kForward, kInfinity, hit, kEveryLayer,
                                 QueryTriggerInteraction::UseGlobal))
        << "without automatic sync the kit keeps the old pose";
    m_Manager->SetAutoSyncTransforms(true);
    ASSERT_TRUE(Query().Raycast(Scene(), Vector3f(0, 50, 0), kForward, kInfinity, hit, kEveryLayer,
                                QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(NameOf(hit.m_Collider), "Plain") << "the transform change is pushed before the query";

    GameObject& falling = MakeObject("Falling", Vector3f(0, 80, 5));
    Add<BoxCollider>(falling);
    Add<Rigidbody>(falling);
    // 25 steps of 0.02 are half a second, a drop of roughly 1.3 under a gravity of 9.81.
    for (int i = 0; i < 25; ++i)
        Simulate(0.02f);
    const float y = falling.QueryTransform()->GetPosition().y;
    // At its start the box covered y = 79.5 to 80.5. A ray below 79 would miss that pose, so the
    // hit that follows proves the query sees the stepped body.
    ASSERT_LT(y, 79.0f);
    ASSERT_TRUE(Query().Raycast(Scene(), Vector3f(0, y, 0), kForward, kInfinity, hit, kEveryLayer,
                                QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(NameOf(hit.m_Collider), "Falling") << "the body is found where the step left it";
}
} // namespace PhysicsTests

// The ray-cast interface other areas reach: particles touching, inside and passing colliders, the
// trigger and dynamic-collider rules, height fields past the candidate cap, the forces particle impacts
// give bodies (none while the world is stopped), particle segments against a collider list, and the
// ray casts with the hit's game object.
#include "Modules/Physics/CollisionMeshCreation.h"
#include "Modules/Physics/KitConversions.h"
#include "Modules/Physics/PhysXRaycast.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace PhysicsTests
{
namespace
{
constexpr float kRadius = 0.1f;

// One particle per block, in lane 0; the other lanes carry indices past any count.
ParticleSegmentBlock Segment(const Vector3f& start, const Vector3f& end, int32_t index = 0, float radius = kRadius)
{
    ParticleSegmentBlock block{};
    // The helper below passes a count of 100, so the indices 1001 to 1003 leave lanes 1 to 3
    // without a particle. A test that wants a second particle overwrites a lane.
    for (int lane = 0; lane < 4; ++lane)
        block.m_Index[lane] = 1000 + lane;
    block.m_Index[0] = index;
    block.m_StartX[0] = start.x;
    block.m_StartY[0] = start.y;
    block.m_StartZ[0] = start.z;
    block.m_EndX[0] = end.x;
    block.m_EndY[0] = end.y;
    block.m_EndZ[0] = end.z;
    for (float& r : block.m_Radius)
        r = radius;
    // The idle lanes become points at lane 0's start. Left zeroed, they would lie at the origin,
    // which is inside the ground box. A test that fills lane 1 partly can also rely on the
    // coordinates copied here.
    for (int lane = 1; lane < 4; ++lane)
    {
        block.m_StartX[lane] = block.m_EndX[lane] = start.x;
        block.m_StartY[lane] = block.m_EndY[lane] = start.y;
        block.m_StartZ[lane] = block.m_EndZ[lane] = start.z;
    }
    return block;
}

bool NearVector(const Vector3f& a, const Vector3f& b, float tolerance = 1e-4f)
{
    // Each axis is compared by itself, and a NaN in either vector makes the result false.
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

// The world stopped for the scope.
class WorldStopped
{
public:
    WorldStopped() { SetIsPlaying(false); }
    // The world is set playing again whatever its state was before, so the guard expects a playing
    // world and does not nest.
    ~WorldStopped() { SetIsPlaying(true); }
    // A copy's destructor would start the world again while the first guard is still in scope.
    WorldStopped(const WorldStopped&) = delete;
    WorldStopped& operator=(const WorldStopped&) = delete;
};

// A unit box on the ground at the origin (top at y = 0.5) and the interface under test.
class ParticleCollisionTest : public BodyTest
{
protected:
    void SetUp() override
    {
        BodyTest::SetUp();
        m_Ground = &Add<BoxCollider>(MakeObject("Ground"));
        m_Settings.m_MaxCandidates = 16;
        // All bits set, so colliders on every layer are candidates until a test narrows the mask.
        m_Settings.m_LayerMask = -1;
    }

    void Collide(const ParticleSegmentBlock* blocks, size_t count)
    {
        // Emptied first, so that a test calling this several times sees the records of the last
        // call alone.
        m_Collisions.clear();
        m_Forces.clear();
        // One time step per lane, not per block.
        const float steps[4] = {0.02f, 0.02f, 0.02f, 0.02f};
        m_Raycast.CollideParticles(m_Manager->GetDefaultPhysicsSceneHandle(), steps, blocks, count, 100, m_Settings,
                                   m_Collisions, m_Forces);
    }
    void Collide(const ParticleSegmentBlock& block) { Collide(&block, 1); }

    BoxCollider* m_Ground = nullptr;
    PhysXRaycast m_Raycast;
    ParticleCollisionSettings m_Settings;
    dynamic_array<ParticleCollisionRecord> m_Collisions{kMemTempAlloc};
    dynamic_array<ParticleForceRecord> m_Forces{kMemTempAlloc};
};
} // namespace

TEST_F(ParticleCollisionTest, AParticleFallingOntoABoxCollidesWhereItsSurfaceIs)
{
    // The centre falls from 1.0 to 0.2 and meets the top at 0.6, halfway along the path. Index 7
    // in lane 0 shows that the record carries the particle's index and not its lane.
    Collide(Segment(Vector3f(0, 1.0f, 0), Vector3f(0, 0.2f, 0), 7));
    ASSERT_EQ(m_Collisions.size(), 1u);
    const ParticleCollisionRecord& record = m_Collisions[0];
    EXPECT_EQ(record.m_ParticleIndex, 7);
    EXPECT_EQ(record.m_Collider, m_Ground->GetInstanceID());
    EXPECT_EQ(record.m_BodyOrCollider, m_Ground->GetInstanceID()) << "no body: the collider";
    EXPECT_TRUE(NearVector(record.m_Normal, Vector3f(0, 1, 0)));
    EXPECT_TRUE(NearVector(record.m_Direction, Vector3f(0, -1, 0)));
    EXPECT_TRUE(NearVector(record.m_Position, Vector3f(0, 0.5f + kRadius, 0), 1e-3f)) << "the centre resting on the top";
    EXPECT_TRUE(m_Forces.empty()) << "no body to push";

    Collide(Segment(Vector3f(3, 1.0f, 0), Vector3f(3, 0.2f, 0)));
    EXPECT_TRUE(m_Collisions.empty()) << "beside the box";
    m_Settings.m_LayerMask = 0;
    Collide(Segment(Vector3f(0, 1.0f, 0), Vector3f(0, 0.2f, 0)));
    EXPECT_TRUE(m_Collisions.empty()) << "not on the layers";
}

TEST_F(ParticleCollisionTest, TouchingAtTheStartIsNoCollisionAndInsideIsPushedOutAtOnce)
{
    // A second box below the path, met before the touch when the kit lists it first.
    Add<BoxCollider>(MakeObject("Below", Vector3f(0, -2, 0)));
    // The sweep uses a radius reduced by the skin share. With the centre this far above the top,
    // the reduced sphere touches the box at distance zero, which is the case under test.
    const float swept = kRadius - PhysXRaycast::kSkinShare * kRadius;
    // The path runs on through the ground box to y = -3, and the second box has its top at -1.5.
    // The touch at the start must cancel that later hit as well, in whichever order the kit lists
    // the two.
    Collide(Segment(Vector3f(0, 0.5f + swept, 0), Vector3f(0, -3.0f, 0)));
    EXPECT_TRUE(m_Collisions.empty()) << "a particle touching a collider at its start collides with nothing";

    // The centre starts 0.1 below the top but 0.4 from the nearest side, so the shortest way out
    // is up. It ends at 0.5 + 0.1 = 0.6 with x unchanged, although the particle was moving down.
    Collide(Segment(Vector3f(0.1f, 0.4f, 0), Vector3f(0.1f, 0.3f, 0), 3));
    ASSERT_EQ(m_Collisions.size(), 1u);
    EXPECT_EQ(m_Collisions[0].m_ParticleIndex, 3);
    EXPECT_TRUE(NearVector(m_Collisions[0].m_Normal, Vector3f(0, -1, 0))) << "the way out, reversed";
    EXPECT_TRUE(NearVector(m_Collisions[0].m_Position, Vector3f(0.1f, 0.5f + kRadius, 0), 1e-3f))
        << "pushed out to rest on the top";
}

TEST_F(ParticleCollisionTest, TriggersNeverCollideAndBodiesOnlyWhenDynamicCollidersCount)
{
    // The trigger takes the ground box's place, so the same falling path now meets nothing but the
    // trigger.
    m_Ground->GetGameObject().SetActive(false);
    BoxCollider& trigger = Add<BoxCollider>(MakeObject("Trigger", Vector3f(0, 0, 0)));
    trigger.SetIsTrigger(true);
    // Turned on to show that the particle casts leave triggers out regardless of the setting for
    // queries.
    m_Manager->SetQueriesHitTriggers(true);
    Collide(Segment(Vector3f(0, 1.0f, 0), Vector3f(0, 0.2f, 0)));
    EXPECT_TRUE(m_Collisions.empty()) << "even when the queries hit triggers";

    GameObject& moving = MakeObject("Moving", Vector3f(5, 0, 0));
    BoxCollider& box = Add<BoxCollider>(moving);
    Add<Rigidbody>(moving);
    const ParticleSegmentBlock onBody = Segment(Vector3f(5, 1.0f, 0), Vector3f(5, 0.2f, 0));
    m_Settings.m_CollideWithDynamic = false;
    Collide(onBody);
    EXPECT_TRUE(m_Collisions.empty()) << "a body's collider is no candidate";
    m_Settings.m_CollideWithDynamic = true;
    Collide(onBody);
    ASSERT_EQ(m_Collisions.size(), 1u);
    EXPECT_EQ(m_Collisions[0].m_Collider, box.GetInstanceID());
    // With a body present the record names the body here, where the ground box without one names
    // the collider itself.
    EXPECT_EQ(m_Collisions[0].m_BodyOrCollider, moving.QueryComponent<Rigidbody>()->GetInstanceID());

    m_Settings.m_MaxCandidates = 0;
    Collide(onBody);
    EXPECT_TRUE(m_Collisions.empty()) << "no room for candidates";
    m_Settings.m_MaxCandidates = 16;
    const float steps[4] = {0.02f, 0.02f, 0.02f, 0.02f};
    // Called directly, as the helper passes the default scene. The call before left both lists
    // empty, so a record found now could come from this call alone.
    m_Raycast.CollideParticles(987654, steps, &onBody, 1, 100, m_Settings, m_Collisions, m_Forces);
    EXPECT_TRUE(m_Collisions.empty()) << "an unknown scene";
    // Lane 0 holds the particle and has a step of zero, while the other lanes keep theirs. The
    // time is thus judged lane by lane.
    const float stopped[4] = {0.0f, 0.02f, 0.02f, 0.02f};
    m_Raycast.CollideParticles(m_Manager->GetDefaultPhysicsSceneHandle(), stopped, &onBody, 1, 100, m_Settings,
                               m_Collisions, m_Forces);
    EXPECT_TRUE(m_Collisions.empty()) << "a lane without time";
}

TEST_F(ParticleCollisionTest, HeightFieldsStayCandidatesWhenOtherShapesFillTheCap)
{
    // A flat field 4 by 4 at height 0 beside the ground box, spoken for by a collider far away (the
    // engine's terrain collider is not in this tree).
    m_Ground->GetGameObject().SetActive(false);
    BoxCollider& terrain = Add<BoxCollider>(MakeObject("Terrain", Vector3f(0, -50, 0)));
    physx::PxHeightFieldSample samples[25];
    physx::PxHeightFieldDesc desc;
    // Five samples each way enclose four cells, which gives the 4 by 4 field at the geometry's
    // default scale of 1.
    desc.nbRows = 5;
    desc.nbColumns = 5;
    desc.samples = {sizeof(physx::PxHeightFieldSample), samples};
    physx::PxPhysics& physics = *physx::PxGetPhysics();
    physx::PxHeightField* field =
        GetPhysicsCooking()->createHeightField(desc, physics.getPhysicsInsertionCallback());
    ASSERT_NE(field, nullptr);
    // A height field extends from its corner along positive x and z, so this offset centres it on
    // the origin, under the first particle.
    physx::PxRigidStatic* ground = physics.createRigidStatic(physx::PxTransform(physx::PxVec3(-2, 0, -2)));
    // This borrows a material the kit already has; the test does not own it and must not release
    // it.
    physx::PxMaterial* material = nullptr;
    physics.getMaterials(&material, 1);
    physx::PxShape* shape = ground->createShape(physx::PxHeightFieldGeometry(field), &material, 1,
                                                physx::PxShapeFlags(physx::PxShapeFlag::eSIMULATION_SHAPE |
                                                                    physx::PxShapeFlag::eSCENE_QUERY_SHAPE));
    // The shape holds its own reference, so the field now lives as long as the shape does.
    field->release();
    ASSERT_NE(shape, nullptr);
    // A hit on the shape is traced back to an engine collider through this pointer, so the record
    // below names the terrain object. That object's own box lies at y = -50, away from both paths.
    shape->userData = &terrain;
    physx::PxScene& scene = *m_Manager->GetPhysicsScene(m_Manager->GetDefaultPhysicsSceneHandle())->GetKitScene();
    scene.addActor(*ground);

    // Three boxes under a second particle at x = 10 come first and fill a cap of two.
    for (int i = 0; i < 3; ++i)
        Add<BoxCollider>(MakeObject("Crowd", Vector3f(10, -1.0f - 2.0f * i, 0)));
    // Lane 0 falls onto the field. Lane 1 is filled by hand with a particle that goes from y = 1
    // to -8 at x = 10, through the boxes centred at -1, -3 and -5.
    ParticleSegmentBlock block = Segment(Vector3f(0, 1, 0), Vector3f(0, -0.5f, 0), 4);
    block.m_Index[1] = 5;
    block.m_StartX[1] = block.m_EndX[1] = 10.0f;
    block.m_StartY[1] = 1.0f;
    block.m_EndY[1] = -8.0f;
    block.m_StartZ[1] = block.m_EndZ[1] = 0.0f;
    // Four shapes compete for two places: the three boxes and the field. One box and the field
    // must remain, which gives each particle one collision.
    m_Settings.m_MaxCandidates = 2;
    Collide(block);
    bool fieldMet = false;
    // The records are searched by particle index, since their order is not part of what is tested.
    for (const ParticleCollisionRecord& record : m_Collisions)
        if (record.m_ParticleIndex == 4)
        {
            fieldMet = true;
            EXPECT_EQ(record.m_Collider, terrain.GetInstanceID());
            EXPECT_TRUE(NearVector(record.m_Normal, Vector3f(0, 1, 0)));
            EXPECT_TRUE(NearVector(record.m_Position, Vector3f(0, kRadius, 0), 1e-3f));
        }
    EXPECT_TRUE(fieldMet) << "the field takes the last place of the capped candidates";
    EXPECT_EQ(m_Collisions.size(), 2u) << "and the box left in the first place still collides";
    // The actor was added by hand, so it is taken out by hand, while the collider its shape points
    // to still exists.
    scene.removeActor(*ground);
    ground->release();
}

TEST_F(ParticleCollisionTest, ImpactsPushDynamicBodiesByTheSettings)
{
    GameObject& crate = MakeObject("Crate", Vector3f(0, 3, 0));
    Add<BoxCollider>(crate);
    Rigidbody& body = Add<Rigidbody>(crate);
    // The crate spans y = 2.5 to 3.5, so this particle meets its top with the centre at 3.6 and
    // moves straight against the surface.
    const ParticleSegmentBlock headOn = Segment(Vector3f(0, 4.0f, 0), Vector3f(0, 3.2f, 0));
    // Inside the crate near its top, moving along it.
    const ParticleSegmentBlock along = Segment(Vector3f(-0.2f, 3.45f, 0), Vector3f(0.2f, 3.45f, 0));
    struct Case
    {
        const char* what;
        float force;
        bool byAngle;
        bool bySpeed;
        bool bySize;
        bool kinematic;
        const ParticleSegmentBlock* block;
        // Whether a force record is expected at all. This differs from a magnitude of 0: the
        // particle moving along the surface still gives a record, with a zero force in it.
        bool pushes;
        // Expected length of the force. By size, it is multiplied by the volume of a sphere of the
        // particle's radius: 2 * 4.19 * 0.001, about 0.0084.
        float magnitude;
        bool stopped = false;
    };
    // Both paths that could be measured here take one step of 0.02; the head-on one is 0.8 long,
    // so its speed is 40 and the expected force 2 * 40 = 80.
    const float speed = 0.8f / 0.02f;
    const Case cases[] = {
        {"plain", 2.0f, false, false, false, false, &headOn, true, 2.0f},
        {"head on by angle", 2.0f, true, false, false, false, &headOn, true, 2.0f},
        {"by speed", 2.0f, false, true, false, false, &headOn, true, 2.0f * speed},
        {"by size", 2.0f, false, false, true, false, &headOn, true, 2.0f * 4.1887903f * kRadius * kRadius * kRadius},
        {"along the surface by angle", 2.0f, true, false, false, false, &along, true, 0.0f},
        {"force 0", 0.0f, false, false, false, false, &headOn, false, 0.0f},
        {"kinematic", 2.0f, false, false, false, true, &headOn, false, 0.0f},
        {"the world stopped", 2.0f, false, false, false, false, &headOn, false, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        body.SetIsKinematic(c.kinematic);
        // All the settings are written for each case, so nothing carries over from the one before.
        m_Settings.m_ColliderForce = c.force;
        m_Settings.m_MultiplyByAngle = c.byAngle;
        m_Settings.m_MultiplyBySpeed = c.bySpeed;
        m_Settings.m_MultiplyBySize = c.bySize;
        {
            // The guard is built for the stopped case alone. The inner scope ends it before the
            // assertions, so a failing ASSERT cannot leave the world stopped.
            std::optional<WorldStopped> stopped;
            if (c.stopped)
                stopped.emplace();
            Collide(*c.block);
        }
        // The collision is recorded in every case, even where no force may be given.
        ASSERT_EQ(m_Collisions.size(), 1u);
        ASSERT_EQ(m_Forces.size(), c.pushes ? 1u : 0u);
        if (!c.pushes)
            continue;
        EXPECT_EQ(m_Forces[0].m_Body, &body);
        const Vector3f f = m_Forces[0].m_Force;
        // The fixed part of the tolerance is needed where the magnitude is 0 and the relative part
        // vanishes.
        EXPECT_NEAR(std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z), c.magnitude, c.magnitude * 1e-4f + 1e-4f);
    }

    // Applied: a force at the body's side also turns it.
    body.SetIsKinematic(false);
    dynamic_array<ParticleForceRecord> forces(kMemTempAlloc);
    // The force acts 0.5 to the side of the crate's centre, so the torque about z is 0.5 * -2 =
    // -1.
    forces.push_back(ParticleForceRecord{Vector3f(0, -2, 0), Vector3f(0.5f, 3, 0), &body});
    forces.push_back(ParticleForceRecord{Vector3f(0, 0, 0), Vector3f(0, 3, 0), &body});
    // The target here is a Transform and not a Rigidbody, so its force must be skipped. If it were
    // applied, the pending force would be -4 instead of -2.
    forces.push_back(ParticleForceRecord{Vector3f(0, -2, 0), Vector3f(0, 3, 0), crate.QueryTransform()});
    m_Raycast.ApplyParticleForces(forces);
    // The force and torque are read while pending; no step runs in between to use them up.
    EXPECT_TRUE(NearVector(FromKit(body.GetActor()->getPendingForce()), Vector3f(0, -2, 0)));
    EXPECT_TRUE(NearVector(FromKit(body.GetActor()->getPendingTorque()), Vector3f(0, 0, -1)));
}

TEST_F(ParticleCollisionTest, SegmentsAreTestedAgainstTheListedActiveCollidersOnly)
{
    BoxCollider& away = Add<BoxCollider>(MakeObject("Away", Vector3f(10, 0, 0)));
    GameObject& hidden = MakeObject("Hidden", Vector3f(20, 0, 0));
    BoxCollider& inactive = Add<BoxCollider>(hidden);
    ParticleTestBlock blocks[2];
    blocks[0].m_Segments = Segment(Vector3f(0, 1, 0), Vector3f(0, 0.2f, 0));
    // Lane 1 gets a second particle above the box at x = 10. Its z stays as the helper copied it
    // from lane 0, and it must report no hit because that box is left out of the list.
    blocks[0].m_Segments.m_StartX[1] = blocks[0].m_Segments.m_EndX[1] = 10.0f;
    blocks[0].m_Segments.m_StartY[1] = 1.0f;
    blocks[0].m_Segments.m_EndY[1] = 0.2f;
    blocks[1].m_Segments = Segment(Vector3f(20, 1, 0), Vector3f(20, 0.2f, 0));
    Collider* const listed[] = {m_Ground, &inactive};
    // The collider stays in the list while its object is switched off, so the call itself has to
    // pass over it.
    hidden.SetActive(false);
    m_Raycast.TestParticlesAgainstColliders(blocks, 2, listed, 2);
    EXPECT_EQ(blocks[0].m_Result[0], 1) << "meets the listed ground";
    EXPECT_EQ(blocks[0].m_Result[1], 0) << "the box there is not listed";
    EXPECT_EQ(blocks[1].m_Result[0], 0) << "a listed collider of an inactive object";
    (void)away;
}

TEST_F(ParticleCollisionTest, RayCastsNameTheHitsBodyObject)
{
    GameObject& crate = MakeObject("Crate", Vector3f(0, 5, 0));
    Add<Rigidbody>(crate);
    // The lid is a child of the crate and has the collider, while the crate has the body. The two
    // objects differ, so the test can tell which one a hit is traced to.
    GameObject& lid = MakeObject("Lid", Vector3f(0, 5, 0), &crate);
    Add<BoxCollider>(lid);
    const int32_t scene = m_Manager->GetDefaultPhysicsSceneHandle();
    RaycastHit hit;
    ASSERT_TRUE(m_Raycast.Raycast(scene, Vector3f(0, 10, 0), Vector3f(0, -1, 0), -1, 0, hit,
                                  std::numeric_limits<float>::infinity()));
    EXPECT_EQ(m_Raycast.GetHitGameObject(hit), &crate) << "the body's object, not the collider's";
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    // An empty hit placed first shows that the results are added after it, and also serves as the
    // hit without a collider.
    hits.push_back(RaycastHit());
    m_Raycast.RaycastAll(scene, Vector3f(0, 10, 0), Vector3f(0, -1, 0), -1, 0, hits, 100.0f);
    // The empty hit, the lid and the ground box below it.
    ASSERT_EQ(hits.size(), 3u) << "appended to what was there";
    EXPECT_EQ(m_Raycast.GetHitGameObject(hits[0]), nullptr) << "no collider";
    // Compared as a set, so the test does not depend on the order in which the hits are returned.
    std::set<GameObject*> objects{m_Raycast.GetHitGameObject(hits[1]), m_Raycast.GetHitGameObject(hits[2])};
    EXPECT_EQ(objects, (std::set<GameObject*>{&crate, &m_Ground->GetGameObject()}));
    EXPECT_EQ(GetPhysXRaycast() != nullptr, true) << "published with the manager's class";
}

TEST_F(ParticleCollisionTest, AHugeCandidateMaximumReservesNoMoreThanTheSceneHas)
{
    // The largest maximum a stored module can give: reserving it outright would ask for gigabytes.
    m_Settings.m_MaxCandidates = std::numeric_limits<int32_t>::max();
    // The result must match that of the usual maximum of 16: a limit far above the number of
    // colliders changes nothing about the hit.
    Collide(Segment(Vector3f(0, 1.0f, 0), Vector3f(0, 0.2f, 0), 7));
    ASSERT_EQ(m_Collisions.size(), 1u);
    EXPECT_EQ(m_Collisions[0].m_Collider, m_Ground->GetInstanceID());
}
} // namespace PhysicsTests

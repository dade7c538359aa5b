// The 3D physics script API over its natives: the default scene's ray casts in every form (closest,
// every hit, into the caller's array), their unusable directions and defaults, the hit record's
// faces and what it leads back to (collider, body, transform), the sphere overlap, the single-collider
// ray cast, bodies' velocities and freezes, the contact offset, the shapes' fields, and the null
// rule of instance natives.
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/ReflectionMethodsCache.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Physics.h"
#include "ScriptAPI/Physics/PhysicsModuleScripts.h"
#include "ScriptAPI/Physics/Rigidbody.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace PhysicsScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;
namespace Script = QuarnEngine;

namespace
{
// All 32 bits are set, so this mask also admits layer 2, which the default layers leave out. Tests
// pass it where the layer must not decide the result.
constexpr int32_t kEveryLayer = -1;

Script::Vector3 V(float x, float y, float z)
{
    return Script::Vector3{x, y, z};
}

// The direction is already of unit length, so distances measured along this ray are plain
// differences in z.
Script::Ray RayAlongZ(float x, float y, float z)
{
    Script::Ray ray{};
    ray.Ctor(V(x, y, z), V(0, 0, 1));
    return ray;
}

// The comparison is by bytes, which makes it stricter than comparing fields: a negative zero or a
// faceID of 0xFFFFFFFF would not count as cleared.
bool IsAllZero(const Script::RaycastHit& hit)
{
    const Script::RaycastHit zero{};
    return std::memcmp(&hit, &zero, sizeof(hit)) == 0;
}
} // namespace

// Along +z from the origin: a static box at 5, a box on a kinematic body at 10, a concave cube mesh at
// 25 whose first triangle is degenerate (so the kit numbers its triangles one below the mesh's own).
class PhysicsQueryScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    PhysicsQueryScriptTest() : ScriptAPIFixture({"QuarnEngine.PhysicsModule.dll"}) {}
    // The manager goes into its context slot before the first collider or body is added. The boxes
    // keep their default size of one unit, so the one at 5 spans z 4.5 to 5.5 and the one at 10
    // spans 9.5 to 10.5. Tests below count on these numbers.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Manager = Object::Produce<PhysicsManager>();
        m_Manager->Reset();
        SetManagerInContext(kPhysicsManagerSlot, m_Manager);
        m_Plain = &AddAt<BoxCollider>(MakeAt("Plain", Vector3f(0, 0, 5)));
        GameObject& bodyObject = MakeAt("Body", Vector3f(0, 0, 10));
        m_Body = &AddAt<Rigidbody>(bodyObject);
        // A kinematic body is not moved by gravity or forces, so the box stays at z 10 even in the
        // test that steps the simulation.
        m_Body->SetIsKinematic(true);
        m_BodyBox = &AddAt<BoxCollider>(bodyObject);
        m_Mesh = &AddCubeMesh(Vector3f(0, 0, 25));
    }
    // The mesh is an object of its own rather than a component, so it is destroyed separately. It
    // is looked up by ID, which skips it if it no longer lives. The slot is emptied before the
    // manager is destroyed, so the context never points at a dead manager.
    void TearDown() override
    {
        ScriptAPIFixture::TearDown();
        if (::Object* mesh = FindLiveObject(m_MeshID))
            DestroySingleObject(mesh);
        SetManagerInContext(kPhysicsManagerSlot, nullptr);
        DestroySingleObject(m_Manager);
    }

    GameObject& MakeAt(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.QueryTransform()->SetPosition(position);
        return gameObject;
    }
    // The cast is unchecked and the result is dereferenced at once, so T must be a component class
    // that the game object can accept. The reference is to the component on that object; the
    // caller does not own it.
    template <class T> T& AddAt(GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponent(gameObject, T::GetTypeStatic()));
    }
    MeshCollider& AddCubeMesh(const Vector3f& position)
    {
        std::vector<Vector3f> corners;
        // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. For example i = 5
        // (binary 101) gives (0.5, -0.5, 0.5), and corners 0 to 3 form the face towards negative
        // z.
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
        // Thirteen triangles, the first (0, 0, 1) without area. Triangles 1 (0, 2, 1) and 2 (1, 2,
        // 3) share the face that rays along +z meet: triangle 1 covers the half where x + y is
        // below zero, triangle 2 the half above. The face indices expected by the tests depend on
        // this order.
        const std::vector<uint32_t> indices = {0, 0, 1, 0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        Mesh& mesh = *Mesh::CreateMesh("Cube");
        m_MeshID = mesh.GetInstanceID();
        mesh.SetVertices(corners.data(), corners.size());
        mesh.SetIndices(indices.data(), indices.size(), 0, MeshTopology::Triangles);
        GameObject& gameObject = MakeAt("Mesh", position);
        // The object stays inactive while the collider gets its convex flag and mesh, so it
        // becomes active only once both are in place.
        gameObject.SetActive(false);
        MeshCollider& collider = AddAt<MeshCollider>(gameObject);
        collider.SetConvex(false);
        collider.SetSharedMesh(&mesh);
        gameObject.SetActive(true);
        return collider;
    }
    // Falls back to "none" when the hit leads to no collider, so a failed expectation prints a
    // readable name instead of dereferencing null.
    std::string NameOf(const Script::RaycastHit& hit)
    {
        const Ref<Script::Collider> collider = hit.get_collider();
        return collider ? collider->get_gameObject()->get_name()->ToUtf8() : std::string("none");
    }

    // The manager is created in SetUp and destroyed in TearDown by this class. The other pointers
    // refer to components on the fixture's game objects and must not be destroyed through these
    // fields.
    PhysicsManager* m_Manager = nullptr;
    BoxCollider* m_Plain = nullptr;
    Rigidbody* m_Body = nullptr;
    BoxCollider* m_BodyBox = nullptr;
    MeshCollider* m_Mesh = nullptr;
    int32_t m_MeshID = 0;
};

TEST_F(PhysicsQueryScriptTest, RaysFromScriptReachTheDefaultSceneWithTheirDefaults)
{
    EXPECT_EQ(Script::Physics::get_defaultPhysicsScene().m_Handle, m_Manager->GetDefaultPhysicsSceneHandle());

    Script::RaycastHit hit{};
    ASSERT_TRUE(Script::Physics::Raycast(RayAlongZ(0, 0, 0), Out(hit)));
    EXPECT_EQ(NameOf(hit), "Plain");
    // The centre at 5 less half a unit of depth puts the near face at 4.5.
    EXPECT_FLOAT_EQ(hit.get_distance(), 4.5f);
    EXPECT_FLOAT_EQ(hit.get_point().z, 4.5f);
    EXPECT_FLOAT_EQ(hit.get_normal().z, -1.0f);
    EXPECT_EQ(hit.faceID, 0xFFFFFFFFu) << "a box has no triangles";
    // The direction has length 7 and no distance is given, so this shows that a direction need not
    // be normalised by the caller.
    EXPECT_TRUE(Script::Physics::Raycast(V(0, 0, 0), V(0, 0, 7)));
    EXPECT_FALSE(Script::Physics::Raycast(V(0, 0, 0), V(0, 0, 1), 4.0f)) << "short of the box";
    EXPECT_FALSE(Script::Physics::Raycast(RayAlongZ(0, 0, 0), 100.0f, 0)) << "layer mask 0 hits nothing";

    // The mesh's own triangle index; the kit's would be one lower.
    ASSERT_TRUE(Script::PhysicsScene{m_Manager->GetDefaultPhysicsSceneHandle()}.Raycast(
        V(-0.2f, -0.2f, 22), V(0, 0, 2), Out(hit), Script::Mathf::Infinity, kEveryLayer,
        Script::QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(NameOf(hit), "Mesh");
    // The ray starts at z 22, beyond both boxes. At (-0.2, -0.2) the sum x + y is -0.4, which
    // lands in triangle 1 of the mesh, counting the degenerate triangle as 0.
    EXPECT_EQ(hit.faceID, 1u);

    // A scene handle that names no scene hits nothing.
    EXPECT_FALSE(Script::PhysicsScene{12345}.Raycast(V(0, 0, 0), V(0, 0, 1), Script::Mathf::Infinity, kEveryLayer,
                                                     Script::QueryTriggerInteraction::UseGlobal));
}

TEST_F(PhysicsQueryScriptTest, OverloadsWithoutDistanceCastForeverPastTheIgnoredLayerAndTriggers)
{
    // Along -z: a box on layer 2 (left out of the default layers), a trigger, and a box far away.
    GameObject& ignored = MakeAt("Ignored", Vector3f(0, 0, -5));
    ignored.SetLayer(2);
    AddAt<BoxCollider>(ignored);
    AddAt<BoxCollider>(MakeAt("Trigger", Vector3f(0, 0, -8))).SetIsTrigger(true);
    // Placed this far out so that only a cast with unlimited distance can reach it.
    AddAt<BoxCollider>(MakeAt("Far", Vector3f(0, 0, -100000)));
    m_Manager->SetQueriesHitTriggers(false);

    Script::Ray back{};
    back.Ctor(V(0, 0, 0), V(0, 0, -1));
    Script::RaycastHit hit{};
    // The mask drops the box at -5 and the manager's setting drops the trigger at -8, which leaves
    // the far box as the nearest hit.
    ASSERT_TRUE(Script::Physics::Raycast(back, Out(hit)));
    EXPECT_EQ(NameOf(hit), "Far");
    ASSERT_TRUE(Script::Physics::Raycast(V(0, 0, 0), V(0, 0, -1), Out(hit)));
    EXPECT_EQ(NameOf(hit), "Far");
    // With every layer admitted the box on layer 2 counts again, and it is nearer than the other
    // two.
    ASSERT_TRUE(Script::Physics::Raycast(back, Out(hit), Script::Mathf::Infinity, kEveryLayer));
    EXPECT_EQ(NameOf(hit), "Ignored");
    // An explicit Collide wins over the manager, whose setting is still false here, while the
    // default mask goes on skipping layer 2.
    ASSERT_TRUE(Script::Physics::Raycast(back, Out(hit), Script::Mathf::Infinity, Script::Physics::DefaultRaycastLayers,
                                         Script::QueryTriggerInteraction::Collide));
    EXPECT_EQ(NameOf(hit), "Trigger");
    m_Manager->SetQueriesHitTriggers(true);
    ASSERT_TRUE(Script::Physics::Raycast(back, Out(hit)));
    EXPECT_EQ(NameOf(hit), "Trigger") << "interaction 0 follows the manager";
}

TEST_F(PhysicsQueryScriptTest, UnusableDirectionsNeverReachTheEngine)
{
    Script::RaycastHit hit{};
    // A stale value, so that the clearing of the out hit can be seen.
    hit.distance = 3.0f;
    const Script::Vector3 zero = V(0, 0, 0);
    // The literal rounds to the smallest positive float. It is not equal to zero, but its square
    // underflows to zero, so the vector has no usable length and a plain comparison with zero
    // would miss it.
    const Script::Vector3 denormal = V(1e-45f, 0, 0);
    for (const Script::Vector3& direction : {zero, denormal})
    {
        SCOPED_TRACE(direction.x);
        EXPECT_FALSE(Script::Physics::Raycast(V(0, 0, 0), direction));
        EXPECT_FALSE(Script::Physics::Raycast(V(0, 0, 0), direction, Out(hit)));
        EXPECT_TRUE(IsAllZero(hit)) << "the out hit is cleared first";
        const Ref<System::Array<Script::RaycastHit>> results = System::Array<Script::RaycastHit>::New(2);
        (*results)[0].distance = 8.0f;
        EXPECT_EQ(Script::Physics::RaycastNonAlloc(V(0, 0, 0), direction, results), 0);
        EXPECT_EQ((*results)[0].distance, 8.0f) << "the caller's array is left alone";
        const Ref<System::Array<Script::RaycastHit>> first = Script::Physics::RaycastAll(V(0, 0, 0), direction);
        const Ref<System::Array<Script::RaycastHit>> second = Script::Physics::RaycastAll(V(0, 0, 0), direction);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->Length(), 0);
        // Both references are held at the same time, so neither address can have been reused and
        // equal pointers could only mean one shared array.
        EXPECT_NE(first.Get(), second.Get()) << "a new empty array at each call";
        EXPECT_EQ(Script::Physics::SphereCastAll(V(0, 0, 0), 0.1f, direction, 100.0f, kEveryLayer,
                                                 Script::QueryTriggerInteraction::UseGlobal)
                      ->Length(),
                  0);
    }
    hit.distance = 3.0f;
    // Equal end points leave a zero direction, so a line cast falls under the same rule as the ray
    // casts and must clear its hit too.
    EXPECT_FALSE(Script::Physics::Linecast(V(0, 0, 1), V(0, 0, 1), Out(hit), kEveryLayer,
                                           Script::QueryTriggerInteraction::UseGlobal));
    EXPECT_TRUE(IsAllZero(hit));
    // The segment runs to z 6 and so crosses the static box, whose near face is at 4.5.
    EXPECT_TRUE(Script::Physics::Linecast(V(0, 0, 0), V(0, 0, 6), Out(hit), kEveryLayer,
                                          Script::QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(NameOf(hit), "Plain");
}

TEST_F(PhysicsQueryScriptTest, HitArraysHoldEveryHitAndCallerArraysAtMostTheirLength)
{
    const Ref<System::Array<Script::RaycastHit>> all = Script::Physics::RaycastAll(RayAlongZ(0, 0, 0));
    ASSERT_TRUE(all);
    ASSERT_EQ(all->Length(), 3);
    // In the kit's order, as the engine's query answers, not sorted by distance.
    const dynamic_array<RaycastHit> native = m_Manager->GetPhysicsQuery().RaycastAll(
        m_Manager->GetDefaultPhysicsSceneHandle(), Vector3f(0, 0, 0), Vector3f(0, 0, 1),
        std::numeric_limits<float>::infinity(), -5, QueryTriggerInteraction::UseGlobal);
    ASSERT_EQ(native.size(), 3u);
    std::set<std::string> names;
    for (int32_t i = 0; i < all->Length(); ++i)
    {
        EXPECT_EQ((*all)[i].collider, native[i].m_Collider) << i;
        EXPECT_EQ((*all)[i].distance, native[i].m_Distance) << i;
        names.insert(NameOf((*all)[i]));
    }
    // A set is used because the order of the hits carries no promise about distance; only the
    // three names matter.
    EXPECT_EQ(names, (std::set<std::string>{"Plain", "Body", "Mesh"}));

    const Ref<System::Array<Script::RaycastHit>> empty = System::Array<Script::RaycastHit>::New(0);
    EXPECT_EQ(Script::Physics::RaycastNonAlloc(RayAlongZ(0, 0, 0), empty), 0);
    const Ref<System::Array<Script::RaycastHit>> two = System::Array<Script::RaycastHit>::New(2);
    // Three hits are available but the array has room for two, so the count returned is the number
    // written and not the number found.
    EXPECT_EQ(Script::Physics::RaycastNonAlloc(RayAlongZ(0, 0, 0), two), 2);
    // Index 3 is the first entry after the three hits, so the marker there shows whether the call
    // writes beyond its count.
    const Ref<System::Array<Script::RaycastHit>> five = System::Array<Script::RaycastHit>::New(5);
    (*five)[3].distance = 42.0f;
    EXPECT_EQ(Script::Physics::RaycastNonAlloc(RayAlongZ(0, 0, 0), five), 3);
    EXPECT_EQ((*five)[3].distance, 42.0f) << "entries past the hits are left";
    EXPECT_EQ(RaisedBy([] {
                  Script::Physics::RaycastNonAlloc(RayAlongZ(0, 0, 0), Ref<System::Array<Script::RaycastHit>>());
              }).className,
              "ArgumentNullException");

    // Sweeps: a sphere over the static box, a capsule of two coincident points likewise.
    const Ref<System::Array<Script::RaycastHit>> swept = Script::Physics::SphereCastAll(
        V(0, 0, 0), 0.25f, V(0, 0, 1), 6.0f, kEveryLayer, Script::QueryTriggerInteraction::UseGlobal);
    // The sphere's front reaches at most 6 + 0.25 = 6.25, short of the body's box at 9.5, so just
    // the static box is swept.
    ASSERT_EQ(swept->Length(), 1);
    EXPECT_EQ(NameOf((*swept)[0]), "Plain");
    EXPECT_EQ((*swept)[0].uv.x, 0.0f) << "sweeps have no barycentric coordinate";
    const Ref<System::Array<Script::RaycastHit>> capsule = Script::Physics::CapsuleCastAll(
        V(0, 0, 0), V(0, 0, 0), 0.25f, V(0, 0, 3), 6.0f, kEveryLayer);
    ASSERT_EQ(capsule->Length(), 1);
    // The capsule's direction has length 3 and the sphere's length 1. Equal distances, about 4.5 -
    // 0.25 = 4.25, show that the direction's length does not scale the result.
    EXPECT_NEAR((*capsule)[0].get_distance(), (*swept)[0].get_distance(), 1e-4f);

    // The sphere covers z 4.5 to 10.5 on the axis. Each box has its nearest face 2 units from the
    // centre, and the mesh begins at 24.5, well outside.
    const Ref<System::Array<Script::Collider>> touching = Script::Physics::OverlapSphere(V(0, 0, 7.5f), 3.0f, kEveryLayer);
    ASSERT_TRUE(touching);
    ASSERT_EQ(touching->Length(), 2);
    std::vector<int32_t> ids = {(*touching)[0]->GetInstanceID(), (*touching)[1]->GetInstanceID()};
    // Both ID lists are sorted, so the check does not depend on the order in which the overlap
    // reports its colliders.
    std::sort(ids.begin(), ids.end());
    std::vector<int32_t> expected = {m_Plain->GetInstanceID(), m_BodyBox->GetInstanceID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
}

// The module's offers to the core image's ray-cast cache answer as the script casts do, as records
// (collider, distance, point, normal); into a caller's buffer as many hits as it holds.
TEST_F(PhysicsQueryScriptTest, TheOffersToTheRayCastCacheAnswerAsTheScriptCasts)
{
    using QuarnEngine::ReflectionMethodsCache;
    // The cache is one shared instance. Emptying it first proves that the entries checked below
    // come from the registration call, and emptying it again at the end keeps them from later
    // tests.
    ReflectionMethodsCache::ResetForTests();
    Script::RegisterPhysicsQueryOperations();
    ReflectionMethodsCache& cache = ReflectionMethodsCache::instance();
    ASSERT_TRUE(cache.raycast3DSingle && cache.raycast3DAll && cache.raycast3DNonAlloc);
    EXPECT_FALSE(cache.raycast2DSingle || cache.rayIntersection2DAll) << "the 2D entries are the 2D module's";

    Script::RaycastHit expected{};
    // The mask is given on both sides, so the two calls cannot differ through their defaults.
    ASSERT_TRUE(Script::Physics::Raycast(RayAlongZ(0, 0, 0), Out(expected), Script::Mathf::Infinity, kEveryLayer));
    QuarnEngine::PhysicsRaycastHit nearest{};
    ASSERT_TRUE(cache.raycast3DSingle(RayAlongZ(0, 0, 0), nearest, Script::Mathf::Infinity, kEveryLayer));
    // The record holds the collider object itself while the script hit holds its instance ID,
    // hence the comparison through GetInstanceID.
    EXPECT_EQ(nearest.collider->GetInstanceID(), expected.collider);
    EXPECT_EQ(nearest.distance, expected.distance);
    EXPECT_EQ(nearest.point.z, expected.point.z);
    EXPECT_EQ(nearest.normal.z, expected.normal.z);

    const Ref<System::Array<Script::RaycastHit>> all = Script::Physics::RaycastAll(RayAlongZ(0, 0, 0));
    const Ref<ReflectionMethodsCache::HitArray> records = cache.raycast3DAll(RayAlongZ(0, 0, 0), Script::Mathf::Infinity, kEveryLayer);
    ASSERT_EQ(records->Length(), all->Length());
    for (int32_t i = 0; i < all->Length(); ++i)
    {
        EXPECT_EQ((*records)[i].collider->GetInstanceID(), (*all)[i].collider) << i;
        EXPECT_EQ((*records)[i].distance, (*all)[i].distance) << i;
    }
    // With three hits on the ray, lengths 1 and 2 cut the result short and 8 leaves room, so the
    // expected counts are 1, 2 and 3.
    for (int32_t length : {1, 2, 8})
    {
        SCOPED_TRACE(length);
        const Ref<ReflectionMethodsCache::HitArray> buffer = ReflectionMethodsCache::HitArray::New(length);
        const int32_t count = cache.raycast3DNonAlloc(RayAlongZ(0, 0, 0), buffer, Script::Mathf::Infinity, kEveryLayer);
        EXPECT_EQ(count, std::min(length, all->Length()));
        EXPECT_TRUE(static_cast<bool>((*buffer)[0].collider));
    }
    // The exception differs from that of Physics.RaycastNonAlloc, which raises
    // ArgumentNullException for a null array.
    EXPECT_EQ(RaisedBy([&] {
                  cache.raycast3DNonAlloc(RayAlongZ(0, 0, 0), Ref<ReflectionMethodsCache::HitArray>(), 1.0f, kEveryLayer);
              }).className,
              "NullReferenceException");
    ReflectionMethodsCache::ResetForTests();
}

TEST_F(PhysicsQueryScriptTest, AHitLeadsBackToItsColliderBodyAndTransform)
{
    Script::RaycastHit hit{};
    // Starting at z 7 puts the ray beyond the static box, so the box with a body is the first one
    // met.
    ASSERT_TRUE(Script::Physics::Raycast(RayAlongZ(0, 0, 7), Out(hit)));
    EXPECT_EQ(NameOf(hit), "Body");
    ASSERT_TRUE(hit.get_rigidbody());
    // Pointers are compared, so the hit must return the very wrapper that belongs to the native
    // body and not an equal copy.
    EXPECT_EQ(hit.get_rigidbody().Get(), WrapperOf<Script::Rigidbody>(m_Body).Get());
    EXPECT_EQ(hit.get_transform().Get(), WrapperOf<Script::Transform>(m_Body->GetGameObject().QueryTransform()).Get());

    ASSERT_TRUE(Script::Physics::Raycast(RayAlongZ(0, 0, 0), Out(hit)));
    // Without a body the transform still resolves, through the collider's own game object.
    EXPECT_FALSE(hit.get_rigidbody()) << "a collider without body";
    EXPECT_EQ(hit.get_transform().Get(), WrapperOf<Script::Transform>(m_Plain->GetGameObject().QueryTransform()).Get());

    const Script::RaycastHit none{};
    EXPECT_FALSE(none.get_collider());
    EXPECT_FALSE(none.get_rigidbody());
    EXPECT_FALSE(none.get_transform());
    Script::RaycastHit ofBody{};
    // The ID names a live object of another type, so the lookup has to check the type as well as
    // whether the object exists.
    ofBody.collider = m_Body->GetInstanceID();
    EXPECT_FALSE(ofBody.get_collider()) << "an ID of something that is not a collider";

    EXPECT_FALSE(WrapperOf<Script::Collider>(m_Plain)->get_attachedRigidbody());
    EXPECT_EQ(WrapperOf<Script::Collider>(m_BodyBox)->get_attachedRigidbody().Get(),
              WrapperOf<Script::Rigidbody>(m_Body).Get());

    // The collider's own cast sees only itself and writes the hit through.
    const Ref<Script::Collider> mesh = WrapperOf<Script::Collider>(m_Mesh);
    // The ray at (0.2, 0.2) passes through both boxes first, yet the mesh is reported. Here x + y
    // is 0.4, so the face is triangle 2.
    ASSERT_TRUE(mesh->Raycast(RayAlongZ(0.2f, 0.2f, 0), Out(hit), Script::Mathf::Infinity));
    EXPECT_EQ(NameOf(hit), "Mesh");
    EXPECT_EQ(hit.faceID, 2u);
    // The mesh begins at 24.5, beyond the limit of 10. The hit still holds the previous result, so
    // the miss has to clear it.
    EXPECT_FALSE(mesh->Raycast(RayAlongZ(0.2f, 0.2f, 0), Out(hit), 10.0f));
    EXPECT_TRUE(IsAllZero(hit));
}

TEST_F(PhysicsQueryScriptTest, BodiesReadAndWriteThroughTheirKitActor)
{
    // A body on no game object has no kit actor.
    Rigidbody& actorless = *Object::Produce<Rigidbody>();
    actorless.Reset();
    Keep(&actorless);
    ASSERT_EQ(actorless.GetActor(), nullptr);
    // Reading the velocity without an actor gives zero rather than raising; the log check at the
    // end of the test also requires it to be silent.
    const Script::Vector3 still = WrapperOf<Script::Rigidbody>(&actorless)->get_velocity();
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
    EXPECT_EQ(still.z, 0.0f);

    GameObject& movingObject = MakeAt("Moving", Vector3f(0, 50, 0));
    Rigidbody& moving = AddAt<Rigidbody>(movingObject);
    const Ref<Script::Rigidbody> body = WrapperOf<Script::Rigidbody>(&moving);
    moving.SetConstraints(RigidbodyConstraints::kFreezePositionX);
    body->set_velocity(V(1, 2, 3));
    // No simulation step runs in between, so gravity cannot change Y and exact comparison is
    // possible.
    const Script::Vector3 velocity = body->get_velocity();
    EXPECT_EQ(velocity.x, 0.0f) << "X is frozen";
    EXPECT_EQ(velocity.y, 2.0f);
    EXPECT_EQ(velocity.z, 3.0f);

    body->set_freezeRotation(true);
    // Freezing rotation adds its bits to the position constraint already set, and releasing it
    // must remove just those bits again.
    EXPECT_EQ(moving.GetConstraints(), RigidbodyConstraints::kFreezePositionX | RigidbodyConstraints::kFreezeRotation);
    body->set_angularVelocity(V(1, 1, 1));
    EXPECT_EQ(body->get_angularVelocity().y, 0.0f) << "rotation frozen";
    body->set_freezeRotation(false);
    EXPECT_EQ(moving.GetConstraints(), RigidbodyConstraints::kFreezePositionX);

    body->set_isKinematic(true);
    EXPECT_TRUE(body->get_isKinematic());
    EXPECT_TRUE(moving.GetIsKinematic());
    // The position is read back without a step, so the write has to be visible at once.
    body->set_position(V(2, 3, 4));
    EXPECT_EQ(body->get_position().z, 4.0f);
    EXPECT_EQ(body->get_rotation().w, 1.0f);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(PhysicsQueryScriptTest, AForceWithoutModeIsAContinuousForce)
{
    // Three free bodies pushed alike: from script without a mode, natively as a force, natively as an
    // impulse; after one step the first moves as the second.
    std::vector<Rigidbody*> bodies;
    for (const char* name : {"ScriptForce", "NativeForce", "NativeImpulse"})
    {
        Rigidbody& body = AddAt<Rigidbody>(MakeAt(name, Vector3f(static_cast<float>(bodies.size()) * 10.0f, 100, 0)));
        // Without gravity the velocity after the step comes from the push alone.
        body.SetUseGravity(false);
        bodies.push_back(&body);
    }
    WrapperOf<Script::Rigidbody>(bodies[0])->AddForce(V(0, 10, 0));
    bodies[1]->AddForce(Vector3f(0, 10, 0), ForceMode::Force);
    bodies[2]->AddForce(Vector3f(0, 10, 0), ForceMode::Impulse);
    // For equal mass m, a force of 10 over 0.02 seconds adds 0.2 / m to the velocity, while an
    // impulse of 10 adds 10 / m. The two modes are therefore clearly apart after a single step.
    m_Manager->Simulate(m_Manager->GetDefaultPhysicsSceneHandle(), 0.02f);
    // Rules out the case where the script call did nothing, which the comparisons alone would not
    // explain.
    EXPECT_GT(bodies[0]->GetVelocity().y, 0.0f);
    EXPECT_FLOAT_EQ(bodies[0]->GetVelocity().y, bodies[1]->GetVelocity().y);
    EXPECT_NE(bodies[0]->GetVelocity().y, bodies[2]->GetVelocity().y);
}

TEST_F(PhysicsQueryScriptTest, InstanceNativesRefuseADestroyedReceiverWithAnEmptyMessage)
{
    GameObject& gone = MakeAt("Gone", Vector3f(0, -20, 0));
    Rigidbody& body = AddAt<Rigidbody>(gone);
    BoxCollider& box = AddAt<BoxCollider>(gone);
    // The wrappers must be fetched while the components live. The references then outlast the
    // native objects, which is the state under test.
    const Ref<Script::Rigidbody> bodyWrapper = WrapperOf<Script::Rigidbody>(&body);
    const Ref<Script::BoxCollider> boxWrapper = WrapperOf<Script::BoxCollider>(&box);
    DestroyObjectHighLevel(&gone);
    // The four calls cover a getter, a method with an argument, a setter and a getter inherited
    // from Collider, so the rule is checked across both classes.
    for (const ScriptAPIFixtures::Raised& raised :
         {RaisedBy([&] { bodyWrapper->get_velocity(); }), RaisedBy([&] { bodyWrapper->AddForce(V(0, 1, 0)); }),
          RaisedBy([&] { boxWrapper->set_size(V(2, 2, 2)); }),
          RaisedBy([&] { boxWrapper->get_attachedRigidbody(); })})
    {
        EXPECT_EQ(raised.className, "NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
}

TEST_F(PhysicsQueryScriptTest, TheContactOffsetRefusesZeroWithItsMessage)
{
    Script::Physics::set_defaultContactOffset(0.02f);
    EXPECT_FLOAT_EQ(Script::Physics::get_defaultContactOffset(), 0.02f);
    // A refused value is reported in the log and the earlier 0.02 stays in force; the call does
    // not clamp.
    Script::Physics::set_defaultContactOffset(0.0f);
    EXPECT_FLOAT_EQ(Script::Physics::get_defaultContactOffset(), 0.02f);
    EXPECT_NE(m_Log.GetConsoleText().find("The default contact offset must be greater than zero"), std::string::npos)
        << m_Log.GetConsoleText().c_str();
}

TEST_F(PhysicsQueryScriptTest, ShapesReadAndWriteTheirFields)
{
    const Ref<Script::BoxCollider> box = WrapperOf<Script::BoxCollider>(m_Plain);
    box->set_size(V(2, 4, 6));
    box->set_center(V(0, 1, 0));
    EXPECT_EQ(box->get_size().z, 6.0f);
    EXPECT_EQ(box->get_center().y, 1.0f);
    EXPECT_EQ(m_Plain->GetSize(), Vector3f(2, 4, 6));
    // A depth of 6 around z 5 moves the near face from 4.5 to 2, inside the limit of 2.5. With the
    // centre raised by 1 and a height of 4 the box spans y -1 to 3, so the ray at y 0 still meets
    // it.
    EXPECT_TRUE(Script::Physics::Raycast(V(0, 0, 0), V(0, 0, 1), 2.5f)) << "the shape grew towards the origin";

    GameObject& round = MakeAt("Round", Vector3f(0, -10, 0));
    SphereCollider& sphere = AddAt<SphereCollider>(round);
    // Here the values are set natively and read from script, the opposite direction to the box
    // above.
    sphere.SetRadius(0.75f);
    sphere.SetCenter(Vector3f(1, 0, 0));
    EXPECT_EQ(WrapperOf<Script::SphereCollider>(&sphere)->get_radius(), 0.75f);
    EXPECT_EQ(WrapperOf<Script::SphereCollider>(&sphere)->get_center().x, 1.0f);
    CapsuleCollider& capsule = AddAt<CapsuleCollider>(MakeAt("Pill", Vector3f(0, -20, 0)));
    capsule.SetDirection(0);
    capsule.SetHeight(3.0f);
    const Ref<Script::CapsuleCollider> pill = WrapperOf<Script::CapsuleCollider>(&capsule);
    EXPECT_EQ(pill->get_direction(), 0);
    EXPECT_EQ(pill->get_height(), 3.0f);
    // Radius and centre were never set, so these two lines check the defaults as script sees them.
    EXPECT_EQ(pill->get_radius(), 0.5f);
    EXPECT_EQ(pill->get_center().x, 0.0f);

    const Ref<Script::MeshCollider> mesh = WrapperOf<Script::MeshCollider>(m_Mesh);
    const Ref<Script::Mesh> cube = mesh->get_sharedMesh();
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->GetInstanceID(), m_MeshID);
    // Clearing the reference drops the collider's shape but not the mesh, so the same wrapper can
    // be assigned again below and the shape is rebuilt.
    mesh->set_sharedMesh(Ref<Script::Mesh>());
    EXPECT_FALSE(mesh->get_sharedMesh());
    EXPECT_EQ(m_Mesh->GetShape(), nullptr) << "no mesh, no shape";
    mesh->set_sharedMesh(cube);
    EXPECT_NE(m_Mesh->GetShape(), nullptr);
}
} // namespace PhysicsScriptTests

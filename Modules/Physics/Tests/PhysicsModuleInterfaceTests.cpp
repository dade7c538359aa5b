// The module's interface as other areas reach it: its operations' order, collider descriptions,
// colliders in a hierarchy, body state and velocity, automatic sync, cooked meshes, height fields and
// cooked blocks, and the scene manager's own physics scenes.
#include "Modules/Physics/CollisionMeshCreation.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace PhysicsTests
{
namespace
{
// Compares each axis with an absolute tolerance, because scale and rotation leave rounding errors.
// A NaN on any axis fails, since its comparison with the tolerance is false.
bool Close(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

class ModuleInterfaceTest : public BodyTest
{
protected:
    // The test's own instance, called directly. Code that looks the module up through
    // GetPhysicsModule does not see it until a test installs it.
    PhysicsModule m_Module;
};

// The virtual table slot of an operation, from its member pointer as the C++ ABI of this platform
// spells it (the slot's byte offset, plus one on x86-64 where the low bit marks a virtual member).
template <class Member> std::ptrdiff_t SlotOf(Member member)
{
    // A member pointer is two words in this ABI: the function word and an adjustment of the object
    // pointer. The assertion stops the build where that layout does not hold.
    static_assert(sizeof(member) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    // The language has no cast from a member pointer to an integer, so its bytes are copied out.
    std::memcpy(words, &member, sizeof(words));
#if defined(__aarch64__) || defined(__arm__)
    // On ARM the virtual mark sits in the second word, so the first is the plain byte offset.
    const std::ptrdiff_t offset = words[0];
#else
    const std::ptrdiff_t offset = words[0] - 1;
#endif
    // With 8-byte pointers, an offset of 16 is slot 2. On x86-64 the stored word would be 17, and
    // the subtraction above brings it back to 16.
    return offset / static_cast<std::ptrdiff_t>(sizeof(void*));
}
} // namespace

TEST(PhysicsModuleInterface, OperationsTakeConsecutiveSlotsInTheTablesOrder)
{
    // The order of this list is the order that callers built against the table depend on. Moving
    // an operation in IPhysics, or inserting a virtual one between two of these, makes the check
    // fail from that point on.
    const std::ptrdiff_t slots[] = {
        SlotOf(&IPhysics::OverlapBox),
        SlotOf(&IPhysics::GetColliderGeometry),
        SlotOf(&IPhysics::GetCollidersInChildren),
        SlotOf(&IPhysics::SetRigidbodyState),
        SlotOf(&IPhysics::GetRigidbodyState),
        SlotOf(&IPhysics::GetRigidbodyVelocity),
        SlotOf(&IPhysics::GetGravity),
        SlotOf(&IPhysics::IsRigidbodyKinematic),
        SlotOf(&IPhysics::SetCapsuleColliderHeight),
        SlotOf(&IPhysics::CreateScriptCollision),
        SlotOf(&IPhysics::GetColliderMaterial),
        SlotOf(&IPhysics::GetMeshColliderMesh),
        SlotOf(&IPhysics::CreateCollisionMesh),
        SlotOf(&IPhysics::CookCollisionMesh),
        SlotOf(&IPhysics::NoOperation),
        SlotOf(&IPhysics::ReleaseKitObject),
        SlotOf(&IPhysics::CreateHeightField),
        SlotOf(&IPhysics::ReleaseTriangleMesh),
        SlotOf(&IPhysics::ReleaseConvexMesh),
        SlotOf(&IPhysics::CreateCollisionMeshFromCookedData),
        SlotOf(&IPhysics::FreeCookedData),
        SlotOf(&IPhysics::SyncTransformsIfAuto),
        SlotOf(&IPhysics::GetAutoSyncTransforms),
        SlotOf(&IPhysics::SetAutoSyncTransforms),
        SlotOf(&IPhysics::CreatePhysicsScene),
        SlotOf(&IPhysics::ReleasePhysicsScene),
        SlotOf(&IPhysics::IsDefaultPhysicsScene),
        SlotOf(&IPhysics::GetDefaultPhysicsScene),
        SlotOf(&IPhysics::GetPhysicsSceneHandle),
    };
    // Slots are compared relative to the first entry, so virtual functions declared ahead of it,
    // such as a destructor, do not matter. The message counts from 1: index 1 is operation 2.
    for (size_t i = 1; i < std::size(slots); ++i)
        EXPECT_EQ(slots[i], slots[0] + static_cast<std::ptrdiff_t>(i)) << "operation " << i + 1;
}

TEST_F(ModuleInterfaceTest, MeshesCookWithTheirOptionsAndHeightFieldsAndCookedBlocksComeAndGo)
{
    Mesh& cube = *Mesh::CreateMesh("Cube");
    // The three low bits of the index choose the sides: bit 0 for x, bit 1 for y, bit 2 for z.
    // Corner 5 (binary 101) is (0.5, -0.5, 0.5).
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    // Two triangles for each of the six faces. The first six indices form the face at z = -0.5 and
    // use corners 0 to 3 only, which lets the flat mesh below share them.
    const std::vector<uint32_t> triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                             2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    cube.SetVertices(corners.data(), corners.size());
    cube.SetIndices(triangles.data(), triangles.size(), 0, MeshTopology::Triangles);
    // A single square without volume, from which no convex hull can be built.
    Mesh& flat = *Mesh::CreateMesh("Flat");
    flat.SetVertices(corners.data(), 4);
    flat.SetIndices(triangles.data(), 6, 0, MeshTopology::Triangles);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Options of 0 set no flag, and the check after it expects the kit to be asked for cooking
    // performance.
    ASSERT_TRUE(m_Module.CookCollisionMesh(cube, true, 0, bytes));
    EXPECT_EQ(GetPhysicsCooking()->getParamsOfLastCook().meshCookingHint,
              physx::PxMeshCookingHint::eCOOKING_PERFORMANCE)
        << "the options' hint";
    physx::PxBase* hull = m_Module.CreateCollisionMeshFromCookedData(true, bytes.data(), bytes.size());
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getConcreteType(), physx::PxConcreteType::eCONVEX_MESH);
    m_Module.ReleaseKitObject(hull);
    // Releasing null must do nothing.
    m_Module.ReleaseKitObject(nullptr);
    // The buffer still holds the cube's hull from the successful cook, so finding it empty
    // afterwards shows that a failure clears the caller's array.
    EXPECT_FALSE(m_Module.CookCollisionMesh(flat, true, MeshCookingOptions::kDefault, bytes));
    EXPECT_TRUE(bytes.empty()) << "a failed cook leaves no bytes";
    m_Module.NoOperation();

    physx::PxHeightFieldSample samples[4];
    // Samples run row by row, so in a field of two rows and two columns index 3 is row 1, column
    // 1, the place getHeight(1, 1) reads below.
    samples[3].height = 7;
    physx::PxHeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 2;
    desc.samples = {sizeof(physx::PxHeightFieldSample), samples};
    physx::PxBase* field = m_Module.CreateHeightField(desc);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->getConcreteType(), physx::PxConcreteType::eHEIGHTFIELD);
    EXPECT_FLOAT_EQ(static_cast<physx::PxHeightField*>(field)->getHeight(1, 1), 7.0f);
    m_Module.ReleaseKitObject(field);
    // The rest of the description stays valid, so the missing samples alone must cause the
    // refusal.
    desc.samples.data = nullptr;
    EXPECT_EQ(m_Module.CreateHeightField(desc), nullptr) << "a description without samples";

    BaseAllocator& physicsMemory = *GetMemoryManager().GetAllocator(kMemPhysics);
    // Counting the allocations under the physics label shows that FreeCookedData gives the block
    // back to the same allocator. The count rises by one, then returns to its start, and the null
    // call must not change it.
    const int blocksBefore = physicsMemory.GetNumberOfAllocations();
    void* block = QUARN_MALLOC(kMemPhysics, 64);
    EXPECT_EQ(physicsMemory.GetNumberOfAllocations(), blocksBefore + 1);
    m_Module.FreeCookedData(block);
    m_Module.FreeCookedData(nullptr);
    EXPECT_EQ(physicsMemory.GetNumberOfAllocations(), blocksBefore);
    // The meshes were created directly and not through the fixture's helpers, so the test destroys
    // them.
    DestroySingleObject(&cube);
    DestroySingleObject(&flat);
}

TEST_F(ModuleInterfaceTest, CollidersAreDescribedInWorldSpace)
{
    GameObject& gameObject = MakeObject("Shapes", Vector3f(1, 2, 3));
    // The negative z scale checks that sizes come out positive.
    gameObject.QueryTransform()->SetLocalScale(Vector3f(2, 3, -4));
    BoxCollider& box = Add<BoxCollider>(gameObject);
    box.SetSize(Vector3f(1, 2, 3));
    box.SetCenter(Vector3f(0.5f, 0, 0));
    PhysicsColliderGeometry out;
    ASSERT_TRUE(m_Module.GetColliderGeometry(&box, out));
    EXPECT_EQ(out.m_Kind, PhysicsColliderGeometry::Kind::Box);
    EXPECT_EQ(out.m_Collider, &box);
    // The centre is scaled before it is added to the object's position: 1 + 0.5 * 2 = 2 on x, with
    // y and z unmoved.
    EXPECT_TRUE(Close(out.m_Position, Vector3f(2, 2, 3)));
    // Size times the absolute scale per axis: 1 * 2, 2 * 3 and 3 * 4.
    EXPECT_TRUE(Close(out.m_Size, Vector3f(2, 6, 12))) << "twice the world half extents";

    GameObject& round = MakeObject("Sphere", Vector3f(0, 5, 0));
    round.QueryTransform()->SetLocalScale(Vector3f(1, -3, 2));
    SphereCollider& sphere = Add<SphereCollider>(round);
    sphere.SetRadius(0.5f);
    ASSERT_TRUE(m_Module.GetColliderGeometry(&sphere, out));
    EXPECT_EQ(out.m_Kind, PhysicsColliderGeometry::Kind::Sphere);
    // A sphere cannot stretch, so one scale serves all axes: the largest in absolute value, 3 from
    // the -3 on y. The diameter is 2 * 0.5 * 3 = 3.
    EXPECT_TRUE(Close(out.m_Size, Vector3f(3, 3, 3))) << "the diameter at the largest scale";

    struct Case
    {
        int32_t direction;
        Vector3f axis;
    };
    for (const Case& c : {Case{0, Vector3f(1, 0, 0)}, Case{1, Vector3f(0, 1, 0)}, Case{2, Vector3f(0, 0, 1)}})
    {
        SCOPED_TRACE(c.direction);
        GameObject& pill = MakeObject("Capsule");
        CapsuleCollider& capsule = Add<CapsuleCollider>(pill);
        capsule.SetDirection(c.direction);
        capsule.SetRadius(0.5f);
        capsule.SetHeight(3.0f);
        ASSERT_TRUE(m_Module.GetColliderGeometry(&capsule, out));
        EXPECT_EQ(out.m_Kind, PhysicsColliderGeometry::Kind::Capsule);
        // The h in the message is the straight part between the caps, not the collider's height: 3
        // - 2 * 0.5 = 2, and adding the two radii gives 3 again. The size is the same for all
        // three directions because the long side is described along y.
        EXPECT_TRUE(Close(out.m_Size, Vector3f(1, 3, 1))) << "2r, h + 2r, 2r";
        // The direction is carried by the rotation alone, which turns y onto the capsule's axis.
        EXPECT_TRUE(Close(RotateVectorByQuaternion(out.m_Rotation, Vector3f(0, 1, 0)), c.axis))
            << "the description's long axis lies along the capsule's";
    }

    GameObject& hollow = MakeObject("NoMesh");
    MeshCollider& meshCollider = Add<MeshCollider>(hollow);
    EXPECT_FALSE(m_Module.GetColliderGeometry(&meshCollider, out)) << "a mesh collider without mesh";
    EXPECT_FALSE(m_Module.GetColliderGeometry(nullptr, out));
}

// The disabled collider sits between two enabled ones, so leaving it out must not stop the search
// from going on to the grandchild.
TEST_F(ModuleInterfaceTest, CollidersInChildrenLeaveDisabledOnesOutUnlessAsked)
{
    GameObject& root = MakeObject("Root");
    BoxCollider& first = Add<BoxCollider>(root);
    GameObject& child = MakeObject("Child", Vector3f(0, 0, 0), &root);
    BoxCollider& disabled = Add<BoxCollider>(child);
    disabled.SetEnabled(false);
    GameObject& grandchild = MakeObject("Grandchild", Vector3f(0, 0, 0), &child);
    SphereCollider& last = Add<SphereCollider>(grandchild);

    dynamic_array<Collider*> colliders(kMemTempAlloc);
    m_Module.GetCollidersInChildren(root, false, true, colliders);
    EXPECT_EQ(colliders.size(), 3u);
    // The same array is passed again. A size of 2 and not 5 shows that the call replaces the
    // earlier contents.
    m_Module.GetCollidersInChildren(root, false, false, colliders);
    ASSERT_EQ(colliders.size(), 2u);
    // Membership is checked without assuming an order of the results.
    EXPECT_NE(std::find(colliders.begin(), colliders.end(), &first), colliders.end());
    EXPECT_NE(std::find(colliders.begin(), colliders.end(), &last), colliders.end());
}

TEST_F(ModuleInterfaceTest, BodiesAnswerTheirStateAndOtherComponentsNone)
{
    GameObject& gameObject = MakeObject("Body", Vector3f(0, 10, 0));
    Add<BoxCollider>(gameObject);
    Rigidbody& body = Add<Rigidbody>(gameObject);
    PhysicsRigidbodyState state;
    state.m_Position = Vector3f(1, 2, 3);
    state.m_Velocity = Vector3f(4, 0, 0);
    state.m_AngularVelocity = Vector3f(0, 1, 0);
    // Set while the body is still dynamic; it is made kinematic only after the velocities have
    // been read back.
    m_Module.SetRigidbodyState(&body, state);
    PhysicsRigidbodyState read;
    m_Module.GetRigidbodyState(&body, read);
    EXPECT_TRUE(Close(read.m_Position, state.m_Position));
    EXPECT_TRUE(Close(read.m_Velocity, state.m_Velocity));
    EXPECT_TRUE(Close(read.m_AngularVelocity, state.m_AngularVelocity));
    EXPECT_TRUE(Close(m_Module.GetRigidbodyVelocity(&body), Vector3f(4, 0, 0)));
    EXPECT_FALSE(m_Module.IsRigidbodyKinematic(&body));
    body.SetIsKinematic(true);
    EXPECT_TRUE(m_Module.IsRigidbodyKinematic(&body));

    // The interface takes any component, so it has to check the type itself. A transform and null
    // both answer with a zero velocity.
    Quarn::Component* notABody = gameObject.QueryTransform();
    EXPECT_EQ(m_Module.GetRigidbodyVelocity(notABody), Vector3f(0, 0, 0));
    EXPECT_EQ(m_Module.GetRigidbodyVelocity(nullptr), Vector3f(0, 0, 0));
    EXPECT_FALSE(m_Module.IsRigidbodyKinematic(notABody));

    // A body that has no kit actor has nothing to ask for a velocity, so the module must answer
    // zero without reaching for one.
    Rigidbody& withoutActor = MakeLoose<Rigidbody>();
    EXPECT_EQ(withoutActor.GetActor(), nullptr);
    EXPECT_EQ(m_Module.GetRigidbodyVelocity(&withoutActor), Vector3f(0, 0, 0)) << "no kit actor, no velocity";

    // Both values are set and read, so the check does not depend on the state before it.
    m_Module.SetAutoSyncTransforms(true);
    EXPECT_TRUE(m_Module.GetAutoSyncTransforms());
    m_Module.SetAutoSyncTransforms(false);
    EXPECT_FALSE(m_Module.GetAutoSyncTransforms());
}

TEST_F(ModuleInterfaceTest, ScenesReleaseTheirOwnPhysicsSceneButNeverTheDefaultOne)
{
    IPhysics* previous = GetPhysicsModule();
    // A scene takes no module as an argument when it is released, so the test's module has to be
    // the installed one for the release to reach m_Manager. The previous module is put back at the
    // end.
    SetPhysicsModule(&m_Module);
    const int32_t defaultHandle = m_Module.GetDefaultPhysicsScene();
    const int32_t own = m_Module.CreatePhysicsScene();
    ASSERT_NE(m_Manager->GetPhysicsScene(own), nullptr);
    EXPECT_FALSE(m_Module.IsDefaultPhysicsScene(own));
    EXPECT_TRUE(m_Module.IsDefaultPhysicsScene(defaultHandle));

    QuarnScene* withOwn = QuarnScene::Create(-2001, kMemTempAlloc, "Assets/Own.quarn", -1);
    // From here on the physics scene goes with this scene: releasing withOwn is expected to
    // release the handle too.
    withOwn->SetPhysicsScene3D(own);
    GameObject& root = MakeObject("Root");
    GameObject& child = MakeObject("Child", Vector3f(0, 0, 0), &root);
    // The root leaves its current scene before it is added to the other, so that it is not listed
    // in two at once.
    QuarnScene::RemoveRootTransform(*root.QueryTransform());
    QuarnScene::AddRootTransform(*withOwn, *root.QueryTransform());
    // The child was not added to withOwn itself, so the lookup has to climb to the root to find
    // the scene.
    EXPECT_EQ(m_Module.GetPhysicsSceneHandle(child), own) << "the root's scene decides";
    GameObject& loose = MakeObject("Loose");
    EXPECT_EQ(m_Module.GetPhysicsSceneHandle(loose), defaultHandle);
    // Taken out first, so that the root is not still listed in a scene that is being released.
    QuarnScene::RemoveRootTransform(*root.QueryTransform());
    withOwn->Release();
    EXPECT_EQ(m_Manager->GetPhysicsScene(own), nullptr) << "released with its scene";

    QuarnScene* holdingDefault = QuarnScene::Create(-2003, kMemTempAlloc, "Assets/Default.quarn", -1);
    // The default handle is stored just as an own one would be, so the release has to recognise it
    // and leave it alone.
    holdingDefault->SetPhysicsScene3D(defaultHandle);
    holdingDefault->Release();
    EXPECT_NE(m_Manager->GetPhysicsScene(defaultHandle), nullptr) << "the default scene stays";
    SetPhysicsModule(nullptr);
    QuarnScene* withoutModule = QuarnScene::Create(-2005, kMemTempAlloc, "Assets/None.quarn", -1);
    // Any handle other than the default would lead to a release through the module. With none
    // installed, the scene must go without calling it.
    withoutModule->SetPhysicsScene3D(12345);
    withoutModule->Release();
    SetPhysicsModule(previous);
}
} // namespace PhysicsTests

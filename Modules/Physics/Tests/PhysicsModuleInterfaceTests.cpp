// The module's interface as other areas reach it: collider descriptions, colliders in a hierarchy,
// body state and velocity, automatic sync, and the scene manager's own physics scenes.
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace PhysicsTests
{
namespace
{
bool Close(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

class ModuleInterfaceTest : public BodyTest
{
protected:
    PhysicsModule m_Module;
};
} // namespace

TEST_F(ModuleInterfaceTest, CollidersAreDescribedInWorldSpace)
{
    GameObject& gameObject = MakeObject("Shapes", Vector3f(1, 2, 3));
    gameObject.QueryTransform()->SetLocalScale(Vector3f(2, 3, -4));
    BoxCollider& box = Add<BoxCollider>(gameObject);
    box.SetSize(Vector3f(1, 2, 3));
    box.SetCenter(Vector3f(0.5f, 0, 0));
    PhysicsColliderGeometry out;
    ASSERT_TRUE(m_Module.GetColliderGeometry(&box, out));
    EXPECT_EQ(out.m_Kind, PhysicsColliderGeometry::Kind::Box);
    EXPECT_EQ(out.m_Collider, &box);
    EXPECT_TRUE(Close(out.m_Position, Vector3f(2, 2, 3)));
    EXPECT_TRUE(Close(out.m_Size, Vector3f(2, 6, 12))) << "twice the world half extents";

    GameObject& round = MakeObject("Sphere", Vector3f(0, 5, 0));
    round.QueryTransform()->SetLocalScale(Vector3f(1, -3, 2));
    SphereCollider& sphere = Add<SphereCollider>(round);
    sphere.SetRadius(0.5f);
    ASSERT_TRUE(m_Module.GetColliderGeometry(&sphere, out));
    EXPECT_EQ(out.m_Kind, PhysicsColliderGeometry::Kind::Sphere);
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
        EXPECT_TRUE(Close(out.m_Size, Vector3f(1, 3, 1))) << "2r, h + 2r, 2r";
        EXPECT_TRUE(Close(RotateVectorByQuaternion(out.m_Rotation, Vector3f(0, 1, 0)), c.axis))
            << "the description's long axis lies along the capsule's";
    }

    GameObject& hollow = MakeObject("NoMesh");
    MeshCollider& meshCollider = Add<MeshCollider>(hollow);
    EXPECT_FALSE(m_Module.GetColliderGeometry(&meshCollider, out)) << "a mesh collider without mesh";
    EXPECT_FALSE(m_Module.GetColliderGeometry(nullptr, out));
}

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
    m_Module.GetCollidersInChildren(root, false, false, colliders);
    ASSERT_EQ(colliders.size(), 2u);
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

    Quarn::Component* notABody = gameObject.QueryTransform();
    EXPECT_EQ(m_Module.GetRigidbodyVelocity(notABody), Vector3f(0, 0, 0));
    EXPECT_EQ(m_Module.GetRigidbodyVelocity(nullptr), Vector3f(0, 0, 0));
    EXPECT_FALSE(m_Module.IsRigidbodyKinematic(notABody));

    Rigidbody& withoutActor = MakeLoose<Rigidbody>();
    EXPECT_EQ(withoutActor.GetActor(), nullptr);
    EXPECT_EQ(m_Module.GetRigidbodyVelocity(&withoutActor), Vector3f(0, 0, 0)) << "no kit actor, no velocity";

    m_Module.SetAutoSyncTransforms(true);
    EXPECT_TRUE(m_Module.GetAutoSyncTransforms());
    m_Module.SetAutoSyncTransforms(false);
    EXPECT_FALSE(m_Module.GetAutoSyncTransforms());
}

TEST_F(ModuleInterfaceTest, ScenesReleaseTheirOwnPhysicsSceneButNeverTheDefaultOne)
{
    IPhysics* previous = GetPhysicsModule();
    SetPhysicsModule(&m_Module);
    const int32_t defaultHandle = m_Module.GetDefaultPhysicsScene();
    const int32_t own = m_Module.CreatePhysicsScene();
    ASSERT_NE(m_Manager->GetPhysicsScene(own), nullptr);
    EXPECT_FALSE(m_Module.IsDefaultPhysicsScene(own));
    EXPECT_TRUE(m_Module.IsDefaultPhysicsScene(defaultHandle));

    QuarnScene* withOwn = QuarnScene::Create(-2001, kMemTempAlloc, "Assets/Own.quarn", -1);
    withOwn->SetPhysicsScene3D(own);
    GameObject& root = MakeObject("Root");
    GameObject& child = MakeObject("Child", Vector3f(0, 0, 0), &root);
    QuarnScene::RemoveRootTransform(*root.QueryTransform());
    QuarnScene::AddRootTransform(*withOwn, *root.QueryTransform());
    EXPECT_EQ(m_Module.GetPhysicsSceneHandle(child), own) << "the root's scene decides";
    GameObject& loose = MakeObject("Loose");
    EXPECT_EQ(m_Module.GetPhysicsSceneHandle(loose), defaultHandle);
    QuarnScene::RemoveRootTransform(*root.QueryTransform());
    withOwn->Release();
    EXPECT_EQ(m_Manager->GetPhysicsScene(own), nullptr) << "released with its scene";

    QuarnScene* holdingDefault = QuarnScene::Create(-2003, kMemTempAlloc, "Assets/Default.quarn", -1);
    holdingDefault->SetPhysicsScene3D(defaultHandle);
    holdingDefault->Release();
    EXPECT_NE(m_Manager->GetPhysicsScene(defaultHandle), nullptr) << "the default scene stays";
    SetPhysicsModule(nullptr);
    QuarnScene* withoutModule = QuarnScene::Create(-2005, kMemTempAlloc, "Assets/None.quarn", -1);
    withoutModule->SetPhysicsScene3D(12345);
    withoutModule->Release();
    SetPhysicsModule(previous);
}
} // namespace PhysicsTests

// The camera's mouse-event rays through the script class: the nearest 3D collider's object (its body's
// when it has one), null without the 3D physics module, and null or destroyed cameras.
#include "ScriptAPI/InputLegacy/Tests/MouseDispatchTestWorld.h"

#include "Modules/Physics/Public/Rigidbody.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "ScriptAPI/InputLegacy/CameraRaycastHelper.h"

#include <gtest/gtest.h>

namespace InputLegacyTests
{
using QuarnEngine::CameraRaycastHelper;
using ScriptAPIFixtures::RaisedBy;

class CameraRaycastHelperTest : public MouseDispatchTest
{
protected:
    // The ray starts at z -10, so a unit box centred at z 5 has its near face at z 4.5, 14.5 units
    // along it.
    QuarnEngine::Ray Forward(float x) { return QuarnEngine::Ray{{x, 0, -10}, {0, 0, 1}}; }
    // The tests compare wrappers by pointer, so this must yield the same wrapper the cast returns
    // for that object.
    Ref<QuarnEngine::GameObject> Wrapped(GameObject& gameObject)
    {
        return WrapperOf<QuarnEngine::GameObject>(&gameObject);
    }
};

TEST_F(CameraRaycastHelperTest, RaycastTryAnswersTheNearestObjectOrItsBodysAndNullWithoutThe3DModule)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    const Ref<QuarnEngine::Camera> script = WrapperOf<QuarnEngine::Camera>(&camera);
    GameObject& nearer = Box3D("Nearer", Vector3f(0, 0, 5));
    Box3D("Farther", Vector3f(0, 0, 10));
    // The body has no collider of its own: only its child Part does, so a hit on Part has to be
    // answered with Body. At x 4 it is clear of the ray at x 0.
    GameObject& body = MakeAt("Body", Vector3f(4, 0, 5));
    static_cast<Rigidbody*>(AddComponent(body, Rigidbody::GetTypeStatic()))->SetIsKinematic(true);
    GameObject& part = MakeGameObject("Part", body.QueryTransform());
    part.QueryTransform()->SetPosition(Vector3f(4, 0, 5));
    AddComponent(part, BoxCollider::GetTypeStatic());

    EXPECT_EQ(CameraRaycastHelper::RaycastTry(script, Forward(0), 100.0f, -1).Get(), Wrapped(nearer).Get());
    EXPECT_EQ(CameraRaycastHelper::RaycastTry(script, Forward(4), 100.0f, -1).Get(), Wrapped(body).Get());
    // A length of 10 ends at z 0, before Nearer's face at 4.5.
    EXPECT_TRUE(CameraRaycastHelper::RaycastTry(script, Forward(0), 10.0f, -1).IsNull()) << "short of it";
    EXPECT_TRUE(CameraRaycastHelper::RaycastTry(script, Forward(0), 1e-8f, -1).IsNull()) << "below the least";
    EXPECT_TRUE(CameraRaycastHelper::RaycastTry(script, QuarnEngine::Ray{{0, 0, -10}, {0, 0, 1e-6f}}, 100.0f, -1)
                    .IsNull())
        << "too short a direction";
    // The mask argument -1 still admits layer 5, so it is the camera's event mask that drops
    // Nearer and lets the ray go on to Farther. This follows the checks that need Nearer to be
    // hit.
    nearer.SetLayer(5);
    camera.SetEventMask(~(1u << 5));
    EXPECT_EQ(CameraRaycastHelper::RaycastTry(script, Forward(0), 100.0f, -1)->get_name()->ToUtf8(), "Farther");

    // The interface is shared by the whole test binary, so it is saved and put back. The check
    // between is an EXPECT, which lets a failure still reach the restore.
    IRaycast* raycast = GetPhysXRaycast();
    SetPhysXRaycast(nullptr);
    EXPECT_TRUE(CameraRaycastHelper::RaycastTry(script, Forward(4), 100.0f, -1).IsNull());
    SetPhysXRaycast(raycast);
}

TEST_F(CameraRaycastHelperTest, ANullOrDestroyedCameraRaisesNullReferenceFromEitherCast)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    // The wrapper is taken while the camera lives, giving a reference that is not null but whose
    // native object is gone.
    const Ref<QuarnEngine::Camera> destroyed = WrapperOf<QuarnEngine::Camera>(&camera);
    DestroyObjectHighLevel(&camera);
    for (const Ref<QuarnEngine::Camera>& cam : {Ref<QuarnEngine::Camera>(), destroyed})
    {
        SCOPED_TRACE(cam.IsNull() ? "null" : "destroyed");
        EXPECT_EQ(RaisedBy([&] { CameraRaycastHelper::RaycastTry(cam, Forward(0), 100.0f, -1); }).className,
                  "NullReferenceException");
        EXPECT_EQ(RaisedBy([&] { CameraRaycastHelper::RaycastTry2D(cam, Forward(0), 100.0f, -1); }).className,
                  "NullReferenceException");
    }
}
} // namespace InputLegacyTests

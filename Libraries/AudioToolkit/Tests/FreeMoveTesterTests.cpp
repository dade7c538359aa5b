// The free-move test component: one update per case, the forward axis ramped fully by its keys and
// the turn keys held, read back as the object's position and yaw.
#include "Libraries/AudioToolkit/FreeMoveTester.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace AudioToolkitTests
{
using OstrevanAudio::FreeMoveTester;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
// E raises the yaw (90 to 95 in the table) and Q lowers it (90 to 85).
constexpr int32_t kTurnLeftKey = 101;  // E
constexpr int32_t kTurnRightKey = 113; // Q
constexpr int32_t kForwardKey = 273; // up arrow, the positive key of "Vertical"
constexpr int32_t kBackKey = 274;    // down arrow
// Long enough for a key axis to ramp all the way.
constexpr float kRampTime = 1.0f;
} // namespace

class FreeMoveTesterTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

TEST_F(FreeMoveTesterTest, MovesAlongItsYawPerFrameAndTurnsOnlyWithOneTurnKey)
{
    // One update from a known pose. Only the sign of forward matters, since it picks which arrow
    // key is held; 0 holds neither. The moved field is the change in position, not the final
    // position.
    struct Case
    {
        const char* what;
        float yaw;
        float forward;
        bool left, right;
        Vector3 moved;
        float yawAfter;
    };
    // The heading is scaled by a separate speed for world x and z, 2 and 3 here. Yaw 90 points
    // along +x and gives 2, yaw 0 along +z gives 3, and going back at yaw 180 reverses -z into +3.
    // Held together, the turn keys leave the yaw alone.
    const std::vector<Case> cases = {
        {"yaw 90, forward", 90.0f, 1.0f, false, false, {2.0f, 0.0f, 0.0f}, 90.0f},
        {"yaw 0, forward", 0.0f, 1.0f, false, false, {0.0f, 0.0f, 3.0f}, 0.0f},
        {"yaw 180, back", 180.0f, -1.0f, false, false, {0.0f, 0.0f, 3.0f}, 180.0f},
        {"E and Q together", 90.0f, 1.0f, true, true, {2.0f, 0.0f, 0.0f}, 90.0f},
        {"E alone", 90.0f, 0.0f, true, false, {0.0f, 0.0f, 0.0f}, 95.0f},
        {"Q alone", 90.0f, 0.0f, false, true, {0.0f, 0.0f, 0.0f}, 85.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Ref<QuarnEngine::GameObject> object = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("mover"));
        const Ref<FreeMoveTester> mover = object->AddComponent<FreeMoveTester>();
        mover->moveSpeedX = 2.0f;
        mover->moveSpeedZ = 3.0f;
        mover->turnAngle = 5.0f;
        // A start away from the origin shows that the step is added to the position and that the
        // height of 4 is kept.
        const Vector3 start{1.0f, 4.0f, -1.0f};
        object->get_transform()->set_position(start);
        object->get_transform()->set_eulerAngles(Vector3{0.0f, c.yaw, 0.0f});
        m_Input->SetKeyState(kForwardKey, c.forward > 0.0f);
        m_Input->SetKeyState(kBackKey, c.forward < 0.0f);
        m_Input->SetKeyState(kTurnLeftKey, c.left);
        m_Input->SetKeyState(kTurnRightKey, c.right);
        // This has to follow the key changes and precede the update: the axis ramps from the held
        // keys, and the mover would otherwise read it before it reached full value.
        m_Input->UpdateAxes(kRampTime);
        mover->Update();
        const Vector3 moved = object->get_transform()->get_position() - start;
        // A tolerance for x and z, because the sine and cosine of a yaw such as 90 degrees are not
        // exact in floats; y must not change at all.
        EXPECT_NEAR(moved.x, c.moved.x, 1e-4f);
        EXPECT_EQ(moved.y, 0.0f);
        EXPECT_NEAR(moved.z, c.moved.z, 1e-4f);
        EXPECT_NEAR(object->get_transform()->get_eulerAngles().y, c.yawAfter, 1e-3f);
        // The input manager outlives the case, so the keys are released, the frame ended and the
        // axes reset; a leftover key or ramped axis would move the next case's object.
        for (const int32_t key : {kForwardKey, kBackKey, kTurnLeftKey, kTurnRightKey})
            m_Input->SetKeyState(key, false);
        m_Input->InputEndFrame();
        m_Input->ResetInputAxes();
        QuarnEngine::Object::DestroyImmediate(object);
    }
}
} // namespace AudioToolkitTests

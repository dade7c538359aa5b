// The mouse ray caster: a camera at the origin looking along +z, the pointer at the screen's centre, a
// box ahead. Which receiver calls each frame of a button sequence gives, and the cases that call nothing.
#include "Libraries/Diagnostics/DebugGui/Tests/GuiTestScreen.h"
#include "Libraries/Plugins/Input/MouseRayCaster.h"
#include "Libraries/Plugins/Tests/FollowerTestScripts.h"
#include "Libraries/Plugins/Tests/MouseRayTestScripts.h"
#include "Libraries/Plugins/Tests/SteppedClockFixture.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace PluginsTests
{
using OstrevanPlugins::MouseRayCaster;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
constexpr int32_t kPrimaryMouseKey = 323; // "mouse 0", one of the primary button's keys
constexpr int32_t kSecondaryMouseKey = 324;
} // namespace

// Calls the caster's Update by hand, with no player loop. A receiver script on the box notes the
// calls it gets as words in a string, and the tests compare those strings frame by frame.
class MouseRayCasterTest : public SteppedClockFixture
{
protected:
    MouseRayCasterTest()
        : SteppedClockFixture({"Ostrevan.Plugins.dll", "QuarnEngine.PhysicsModule.dll", "PluginsTests.dll"})
    {
    }
    // Runs once before the first fixture is built, so the test scripts are registered ahead of the
    // constructor that names their assembly.
    static void SetUpTestSuite()
    {
        RegisterFollowerTestScriptsOnce();
    }
    void SetUp() override
    {
        SteppedClockFixture::SetUp();
        m_Screen.emplace(800, 480);
        // Every test gets a fresh physics manager. It has to be in its slot before BoxAt adds a
        // collider.
        PhysicsManager* physics = Object::Produce<PhysicsManager>();
        physics->Reset();
        SetManagerInContext(kPhysicsManagerSlot, physics);
        // Half of 800 by 480, so the ray leaves the camera along its forward axis and meets a box
        // on the z axis.
        GetInputManager().SetMousePosition(Vector2f(400.0f, 240.0f));
    }
    void TearDown() override
    {
        for (const Ref<QuarnEngine::GameObject>& object : m_Objects)
            if (QuarnEngine::Object::op_Implicit(Ref<QuarnEngine::Object>(object.Get())))
                QuarnEngine::Object::DestroyImmediate(object);
        m_Objects.clear();
        m_Screen.reset();
        SteppedClockFixture::TearDown();
    }
    Ref<QuarnEngine::GameObject> Make(const char* name)
    {
        m_Objects.push_back(ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name)));
        return m_Objects.back();
    }
    // Without a camera the caster sits alone on its object, which is one of the cases where
    // nothing may be called.
    Ref<MouseRayCaster> Caster(bool withCamera)
    {
        const Ref<QuarnEngine::GameObject> camera = Make("camera");
        if (withCamera)
            camera->AddComponent<QuarnEngine::Camera>();
        return camera->AddComponent<MouseRayCaster>();
    }
    Ref<QuarnEngine::GameObject> BoxAt(float z)
    {
        const Ref<QuarnEngine::GameObject> box = Make("box");
        // The box is moved before it gets its collider, so the collider is created at the distance
        // the test asks for.
        box->get_transform()->set_position(Vector3{0.0f, 0.0f, z});
        // The collider is added to the engine object behind the script handle, not through the
        // script-side AddComponent.
        AddComponent(*static_cast<::GameObject*>(box->GetCachedPtr()), BoxCollider::GetTypeStatic());
        return box;
    }
    // One frame per step: the mouse buttons' key states, then the caster's update.
    std::vector<std::string> Run(const Ref<MouseRayCaster>& caster, const Ref<RecordingRayReceiver>& receiver,
                                 const std::vector<std::pair<bool, bool>>& frames)
    {
        std::vector<std::string> calls;
        for (const auto& [primary, secondary] : frames)
        {
            // Both states are written in every frame, so the pairs in the list describe the
            // buttons completely and nothing carries over from the frame before.
            GetInputManager().SetKeyState(kPrimaryMouseKey, primary);
            GetInputManager().SetKeyState(kSecondaryMouseKey, secondary);
            if (receiver)
                receiver->calls.clear();
            caster->Update();
            // Without a receiver the entry is an empty string, which keeps one entry for each
            // frame.
            calls.push_back(receiver ? receiver->calls : std::string());
            // Ends the frame after the update. Without it a button held over two frames would
            // still count as just pressed in the second.
            GetInputManager().InputEndFrame();
        }
        return calls;
    }

    // Optional so that it can be created in SetUp after the base and dropped in TearDown before
    // it.
    std::optional<DiagnosticsTestSupport::GuiTestScreen> m_Screen;
    std::vector<Ref<QuarnEngine::GameObject>> m_Objects;
};

TEST_F(MouseRayCasterTest, EachButtonGivesDownThenHeldThenUpOneCallAFrameBeforeTheOverCall)
{
    const Ref<RecordingRayReceiver> receiver = BoxAt(5.0f)->AddComponent<RecordingRayReceiver>();
    const Ref<MouseRayCaster> caster = Caster(true);
    const std::vector<std::string> calls =
        Run(caster, receiver, {{false, false}, {true, false}, {true, true}, {true, true}, {false, false}, {false, false}});
    // Each button adds its own word with down, nothing or up after it, the primary one first. The
    // third entry therefore reads as primary held, secondary just pressed, then over.
    const std::vector<std::string> expected = {
        "over ",
        "primary down over ",
        "primary secondary down over ",
        "primary secondary over ",
        "primary up secondary up over ",
        "over ",
    };
    EXPECT_EQ(calls, expected);
}

// Each case spoils one condition of a setup that would otherwise work: a camera, a receiver, a box
// 5 away, a reach of 1000 and a mask of -1, which has every layer bit set. A box at 50 lies past a
// reach of 10, and a mask of 0 lets no layer through.
TEST_F(MouseRayCasterTest, NothingIsCalledWithoutACameraAReceiverOrAHitWithinReach)
{
    struct Case
    {
        const char* what;
        bool camera;
        bool receiver;
        float boxDistance;
        float maxDistance;
        int32_t layerMask;
    };
    const std::vector<Case> cases = {
        {"no camera on the caster's object", false, true, 5.0f, 1000.0f, -1},
        {"a hit object without a receiver", true, false, 5.0f, 1000.0f, -1},
        {"a box beyond the ray's length", true, true, 50.0f, 10.0f, -1},
        {"a box outside the layer mask", true, true, 5.0f, 1000.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Ref<QuarnEngine::GameObject> box = BoxAt(c.boxDistance);
        // With no receiver Run returns empty strings whatever happens, so this case only shows
        // that the update copes with such an object.
        const Ref<RecordingRayReceiver> receiver = c.receiver ? box->AddComponent<RecordingRayReceiver>() : nullptr;
        const Ref<MouseRayCaster> caster = Caster(c.camera);
        caster->maxDistance = c.maxDistance;
        caster->layerMask = c.layerMask;
        // The sequence has a press, a hold and a release, so none of the three kinds of call may
        // slip out, nor the over call.
        for (const std::string& frame : Run(caster, receiver, {{true, false}, {true, true}, {false, false}}))
            EXPECT_EQ(frame, "");
        // The box and the caster go before the next case, or its ray could hit a box left over
        // from this one.
        QuarnEngine::Object::DestroyImmediate(box);
        QuarnEngine::Object::DestroyImmediate(caster->get_gameObject());
    }
}
} // namespace PluginsTests

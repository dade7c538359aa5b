#pragma once
// A world for the mouse dispatch's tests over the script API fixture: an 800 x 600 screen, the 2D
// physics module with its default scene (test box colliders), the 3D physics manager (box colliders),
// cameras looking along +z, and frames stepped by hand: the mouse placed and button 0 set, the
// dispatch run as the engine runs it, what the recorders received in the frame returned.
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/InputLegacy/SendMouseEvents.h"
#include "ScriptAPI/InputLegacy/Tests/InputLegacyTestScripts.h"

#include <string>
#include <vector>

namespace InputLegacyTests
{
using ScriptRuntime::Ref;

constexpr float kScreenWidth = 800.0f;
constexpr float kScreenHeight = 600.0f;
constexpr int32_t kMouseButton0 = 323;

inline Vector2f TestScreen()
{
    return Vector2f(kScreenWidth, kScreenHeight);
}

class MouseDispatchTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    MouseDispatchTest()
        : ScriptAPIFixture({"QuarnEngine.Physics2DModule.dll", "QuarnEngine.PhysicsModule.dll",
                            "QuarnEngine.InputLegacyModule.dll", "InputLegacyTests.dll"})
    {
    }

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_PreviousScreen = SetCameraScreenSizeSource(&TestScreen);
        m_MadeScreenManager = GetScreenManagerPtr() == nullptr;
        if (m_MadeScreenManager)
            CreateScreenManager();
        ReportResizeView(static_cast<uint32_t>(kScreenWidth), static_cast<uint32_t>(kScreenHeight), 3);
        SetCurrentResolution(static_cast<int32_t>(kScreenWidth), static_cast<int32_t>(kScreenHeight));
        m_Settings = Object::Produce<Physics2DSettings>();
        m_Settings->Reset();
        SetManagerInContext(kPhysics2DSettingsSlot, m_Settings);
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        StartPhysics2DModule();
        InitializePhysics2DManager();
        m_Physics = Object::Produce<PhysicsManager>();
        m_Physics->Reset();
        SetManagerInContext(kPhysicsManagerSlot, m_Physics);
        ResetDispatch();
    }
    void TearDown() override
    {
        ResetDispatch();
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (::Object* object = FindLiveObject(*it))
                DestroyObjectHighLevel(object);
        CleanupPhysics2DManager();
        StopPhysics2DModule();
        SetManagerInContext(kPhysics2DSettingsSlot, nullptr);
        SetManagerInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(m_Settings);
        DestroySingleObject(m_Time);
        ScriptAPIFixture::TearDown();
        SetManagerInContext(kPhysicsManagerSlot, nullptr);
        DestroySingleObject(m_Physics);
        if (m_MadeScreenManager)
            DestroyScreenManager();
        SetCameraScreenSizeSource(m_PreviousScreen);
    }

    // The dispatch's state as the process starts, the button up and no messages recorded.
    void ResetDispatch()
    {
        using QuarnEngine::SendMouseEvents;
        SendMouseEvents::mouseUsed = false;
        SendMouseEvents::lastHits = nullptr;
        SendMouseEvents::mouseDownHits = nullptr;
        SendMouseEvents::currentHits = nullptr;
        SendMouseEvents::cameras = nullptr;
        if (m_Held)
            m_Input->SetKeyState(kMouseButton0, false);
        m_Input->InputEndFrame();
        m_Held = false;
        InputLegacyTestScripts::MouseMessageRecorder::s_Received.clear();
    }

    GameObject& MakeAt(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = MakeGameObject(name);
        m_Objects.push_back(gameObject.GetInstanceID());
        gameObject.QueryTransform()->SetPosition(position);
        return gameObject;
    }
    // A camera at the position looking along +z (perspective, near 0.3, far 1000), seeing every layer.
    Camera& MakeCamera(const char* name, const Vector3f& position, float depth = 0.0f)
    {
        Camera& camera = *static_cast<Camera*>(AddComponent(MakeAt(name, position), Camera::GetTypeStatic()));
        camera.SetCullingMask(~0u);
        camera.SetEventMask(~0u);
        camera.SetDepth(depth);
        return camera;
    }
    void Record(GameObject& gameObject)
    {
        WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<InputLegacyTestScripts::MouseMessageRecorder>();
    }
    // A 1 x 1 2D box at (x, y) that records its messages.
    GameObject& Box2D(const char* name, float x, float y)
    {
        GameObject& gameObject = MakeAt(name, Vector3f(x, y, 0.0f));
        gameObject.SetActive(false);
        AddComponent(gameObject, Physics2DTests::TestCollider2D::GetTypeStatic());
        gameObject.SetActive(true);
        Record(gameObject);
        GetPhysicsManager2D()->Simulate(GetPhysicsManager2D()->GetDefaultScene(), 0.02f);
        return gameObject;
    }
    // A 1 x 1 x 1 3D box at the position that records its messages.
    GameObject& Box3D(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = MakeAt(name, position);
        AddComponent(gameObject, BoxCollider::GetTypeStatic());
        Record(gameObject);
        return gameObject;
    }
    // The screen point at which the camera sees the world point.
    Vector2f ScreenPointOf(Camera& camera, const Vector3f& world)
    {
        const QuarnEngine::Vector3 point = WrapperOf<QuarnEngine::Camera>(&camera)->WorldToScreenPoint(
            QuarnEngine::Vector3{world.x, world.y, world.z});
        return Vector2f(point.x, point.y);
    }

    // One frame as the engine runs it: the previous frame's button edges end, the mouse moves, button 0
    // is held or not, the dispatch runs; the messages the recorders received in it, "; " between them.
    std::string Frame(const Vector2f& mouse, bool held, int32_t skipRTCameras = 1)
    {
        m_Input->InputEndFrame();
        m_Input->SetMousePosition(mouse);
        if (held != m_Held)
            m_Input->SetKeyState(kMouseButton0, held);
        m_Held = held;
        std::vector<std::string>& received = InputLegacyTestScripts::MouseMessageRecorder::s_Received;
        received.clear();
        QuarnEngine::SendMouseEvents::DoSendMouseEvents(skipRTCameras);
        std::string text;
        for (const std::string& each : received)
            text += (text.empty() ? "" : "; ") + each;
        return text;
    }

    Physics2DSettings* m_Settings = nullptr;
    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Physics = nullptr;
    std::vector<int32_t> m_Objects;
    CameraScreenSizeSource m_PreviousScreen = nullptr;
    bool m_MadeScreenManager = false;
    bool m_Held = false;
};
} // namespace InputLegacyTests

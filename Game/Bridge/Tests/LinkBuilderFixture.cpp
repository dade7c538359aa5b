/*
 * Sets up the scene the link builder tests share and takes it down again. MakeBuilderScene enters
 * the building state, replaces the camera's screen size source, places the camera and gives one
 * object the settings and the builder; tests then aim at model points through ScreenOf.
 * MakeDeviceScreen is a separate, optional step. m_ScreenSet and m_MadeScreen record which global
 * screen state was changed, so that TearDown undoes just that.
 */
#include "Game/Bridge/Tests/LinkBuilderFixture.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "ScriptAPI/Core/Camera.h"

namespace GameTests
{
void LinkBuilderFixture::TearDown()
{
    if (m_ScreenSet)
        SetCameraScreenSizeSource(m_PreviousScreen);
    m_Builder = nullptr;
    m_Settings = nullptr;
    BridgeSceneFixture::TearDown();
    // The screen manager goes after the base tear-down, and only if MakeDeviceScreen created it;
    // one that stood before stays.
    if (m_MadeScreen)
    {
        ResetScreenState();
        DestroyScreenManager();
        m_MadeScreen = false;
    }
}

void LinkBuilderFixture::MakeDeviceScreen()
{
    if (GetScreenManagerPtr() == nullptr)
    {
        CreateScreenManager();
        m_MadeScreen = true;
    }
    ReportResizeView(800, 800, 3);
    SetCurrentResolution(800, 800);
}

void LinkBuilderFixture::MakeBuilderScene(const std::function<void(Brenvik::BridgeController&)>& configure)
{
    MakeBridgeScene(configure);
    m_Broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    // The earlier source is kept for TearDown. A test may never get here, and then m_ScreenSet
    // stays false and nothing is put back.
    m_PreviousScreen = SetCameraScreenSizeSource([] { return Vector2f(800.0f, 800.0f); });
    m_ScreenSet = true;
    Ref<QuarnEngine::GameObject> eye = Make("eye");
    Ref<QuarnEngine::Camera> camera = eye->AddComponent<QuarnEngine::Camera>();
    eye->get_transform()->set_position(QuarnEngine::Vector3{0.0f, 0.0f, -10.0f});
    camera->set_orthographic(true);
    // Ten world units of height over 800 points give 80 points per unit, so the 160 of ScreenOf
    // counts a model unit as two world units.
    camera->set_orthographicSize(5.0f);
    camera->set_aspect(1.0f);
    m_Controller->rayCamera->targetCamera = camera;
    Ref<QuarnEngine::GameObject> plane = Make("plane");
    m_Controller->planeReference = plane->get_transform();

    Ref<QuarnEngine::GameObject> host = Make("builder");
    m_Settings = host->AddComponent<Brenvik::BuildingSettings>();
    m_Builder = host->AddComponent<Brenvik::LinkBuilder>();
    m_Builder->plane = plane->get_transform();
    m_Builder->rayCamera = m_Controller->rayCamera;
    for (int frame = 0; frame < 2; ++frame)
        RunFrame(); // the builder starts
}

Ref<TestCursor> LinkBuilderFixture::AddModelCursor(QuarnEngine::GameObject& host)
{
    Ref<TestCursor> cursor = host.AddComponent<TestCursor>();
    cursor->pick = [](QuarnEngine::Vector2 screenPoint) -> Ref<System::Object> {
        if (!Brenvik::BridgeController::DoesInstanceExist())
            return nullptr;
        Ref<Brenvik::BridgeController> bridge = Brenvik::BridgeController::get_Instance();
        const QuarnEngine::Vector2 point = bridge->ScreenToModel(QuarnEngine::Vector3{screenPoint.x, screenPoint.y, 0.0f});
        QuarnEngine::Vector2 found{};
        // Joints are tried first and win near a link's end. At the middle of a link from (0, 0) to
        // (2, 0) both joints are 1 away, beyond 0.49, so the link is found.
        if (Ref<Brenvik::BridgeJoint> joint = bridge->Structure().FindNearestJoint(point, 0.49f, found))
            return joint;
        return bridge->Structure().FindNearestLink(point, 0.3f, found);
    };
    return cursor;
}

QuarnEngine::Vector3 LinkBuilderFixture::ScreenOf(QuarnEngine::Vector2 model)
{
    return QuarnEngine::Vector3{400.0f + 160.0f * model.x, 400.0f + 160.0f * model.y, 0.0f};
}

Ref<Brenvik::BridgeJoint> LinkBuilderFixture::Joint(QuarnEngine::Vector2 point)
{
    Ref<Brenvik::BridgeJoint> joint = m_Controller->Editing().CreateJoint(false, point);
    if (joint)
        joint->anchored = true;
    return joint;
}
} // namespace GameTests

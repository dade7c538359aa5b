/*
 * Puts a size chosen by the test in place of the engine's screen and assembles camera rigs that
 * wake only when complete. Each rig is built on an inactive object, given its components and
 * settings, then activated and run for three frames. The control rig goes through the same path,
 * adding its bounds, mover and input controller by callback before the rig wakes. Objects the base
 * scene already has, such as the level state, are reused instead of duplicated.
 */
#include "Game/Camera/Tests/CameraSceneFixture.h"

#include "Game/Camera/BoundaryMarker.h"
#include "Game/UiState/UiStateModel.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "ScriptAPI/Core/Transform.h"

namespace GameTests
{
namespace
{
// The engine takes a plain function as its size source, which cannot carry a fixture, so the size
// lives at file level. It outlasts a test, which is why SetUp resets it.
Vector2f s_Screen(1920.0f, 1080.0f);

Vector2f TestScreen()
{
    return s_Screen;
}
} // namespace

template <class Base> void CameraScene<Base>::SetUp()
{
    SetScreen(1920.0f, 1080.0f);
    // Installed before the base's set-up, so cameras created there already read the test's size.
    // The previous source is kept for TearDown to restore.
    m_PreviousSource = reinterpret_cast<void*>(SetCameraScreenSizeSource(&TestScreen));
    Base::SetUp();
}

template <class Base> void CameraScene<Base>::TearDown()
{
    // The references are dropped before the base tears the scene down, so the fixture does not
    // hold on to objects from a finished test.
    m_Rig = nullptr;
    m_Camera = nullptr;
    m_Projection = nullptr;
    m_View = nullptr;
    m_GameCamera = nullptr;
    m_Broadcaster = nullptr;
    m_Input = nullptr;
    m_Mover = nullptr;
    m_BuildingBounds = nullptr;
    m_SimulationBounds = nullptr;
    m_Gate = nullptr;
    m_Permissions = nullptr;
    m_Cursor = nullptr;
    m_Pointer = nullptr;
    Base::TearDown();
    // Restored last, so the test's size stays in force while the base tears down.
    SetCameraScreenSizeSource(reinterpret_cast<CameraScreenSizeSource>(m_PreviousSource));
}

template <class Base> void CameraScene<Base>::SetScreen(float width, float height)
{
    // Changes only the stored size and tells no listener; code that reacts to the change event
    // needs ChangeScreen.
    s_Screen = Vector2f(width, height);
}

template <class Base> void CameraScene<Base>::ChangeScreen(float width, float height)
{
    SetScreen(width, height);
    GetGlobalCallbacks().screenSizeChanged.Invoke();
}

template <class Base>
Ref<QuarnEngine::GameObject> CameraScene<Base>::MakeCameraRig(float z, float fieldOfView,
                                                               const std::function<void(QuarnEngine::GameObject&)>& extra)
{
    // The view controller follows the level state.
    if (!m_Broadcaster)
        m_Broadcaster = Brenvik::StateBroadcaster::DoesInstanceExist() ? Brenvik::StateBroadcaster::get_Instance()
                                                                        : this->MakeLevelState(0);
    m_Rig = this->Make("camera");
    // Kept inactive so that no component wakes before its neighbours exist and its fields are set.
    m_Rig->SetActive(false);
    m_Rig->get_transform()->set_position(QuarnEngine::Vector3{0.0f, 0.0f, z});
    m_Camera = m_Rig->AddComponent<QuarnEngine::Camera>();
    m_Camera->set_fieldOfView(fieldOfView);
    m_Projection = m_Rig->AddComponent<OstrevanAudio::CameraProjectionController>();
    m_View = m_Rig->AddComponent<Brenvik::CameraViewController>();
    // Limits wide enough for any zoom the mapping tests ask for; the zoom-limit tests set their own.
    m_View->minHalfHeight = 0.01f;
    m_View->maxHalfHeight = 10000.0f;
    m_GameCamera = m_Rig->AddComponent<Brenvik::GameCamera>();
    // By now m_Rig and m_View are set and the rig is still asleep, so the callback can parent
    // objects to it and replace the zoom limits above.
    if (extra)
        extra(*m_Rig);
    m_Rig->SetActive(true);
    RunFrames(3); // the initialisations run
    return m_Rig;
}

template <class Base> void CameraScene<Base>::MakeControlRig(float width, float height)
{
    SetScreen(width, height);
    // A level state may already exist from the base scene or the test, and it is reused.
    // MakeCameraRig then finds m_Broadcaster set and makes no other.
    m_Broadcaster = Brenvik::StateBroadcaster::DoesInstanceExist() ? Brenvik::StateBroadcaster::get_Instance()
                                                                    : this->MakeLevelState(0);
    Ref<QuarnEngine::GameObject> flags = this->Make("camera flags");
    m_Gate = flags->AddComponent<Brenvik::CameraInputGate>();
    flags->AddComponent<Brenvik::CameraInputOverride>();
    m_Permissions = flags->AddComponent<Brenvik::TutorialPermissions>();
    // Everything starts permitted, so a test withdraws just the permission it is about.
    m_Permissions->SetAll(true);
    flags->AddComponent<Brenvik::UiStateModel>();
    flags->AddComponent<Brenvik::FrameRateController>();
    m_Cursor = QuarnEngine::Object::FindObjectOfType<TestCursor>();
    if (!m_Cursor)
        m_Cursor = flags->AddComponent<TestCursor>();
    m_Pointer = Brenvik::VirtualPointer::DoesInstanceExist() ? Brenvik::VirtualPointer::get_Instance()
                                                                     : flags->AddComponent<Brenvik::VirtualPointer>();
    // At 10 units from the plane, half of a 90 degree lens gives a half-height of 10 x tan 45 =
    // 10, inside the limits of 5 and 100 set below.
    MakeCameraRig(-10.0f, 90.0f, [this](QuarnEngine::GameObject& rig) {
        m_View->minHalfHeight = 5.0f;
        m_View->maxHalfHeight = 100.0f;
        // As children of the sleeping rig, the bounds wake together with it. The template keyword
        // is needed because the type Make returns depends on Base.
        m_BuildingBounds = this->Make("building bounds", m_Rig)->template AddComponent<Brenvik::WholeAreaCameraBounds>();
        m_SimulationBounds = this->Make("simulation bounds", m_Rig)->template AddComponent<Brenvik::WholeAreaCameraBounds>();
        m_Mover = rig.AddComponent<Brenvik::CameraMover>();
        m_Input = rig.AddComponent<Brenvik::CameraInputController>();
        // Assigned before the rig wakes, so the controller has both bounds when it initialises.
        m_Input->buildingBounds = m_BuildingBounds;
        m_Input->simulationBounds = m_SimulationBounds;
    });
}

template <class Base> void CameraScene<Base>::MakeBoundaryMarker(float x, float y)
{
    // A test finds the markers by this name to switch them off, so the two must change together.
    Ref<QuarnEngine::GameObject> marker = this->Make("extent");
    marker->get_transform()->set_position(QuarnEngine::Vector3{x, y, 0.0f});
    marker->AddComponent<Brenvik::BoundaryMarker>();
}

template <class Base> void CameraScene<Base>::RunFrames(int count)
{
    for (int frame = 0; frame < count; ++frame)
        this->RunFrame();
}

// The member definitions are visible only here, so a further base needs an instantiation here and
// a matching extern declaration in the header.
template class CameraScene<SimulationSceneFixture>;
template class CameraScene<PointerSceneFixture>;
} // namespace GameTests

/*
 * Adds a tag manager and a complete bridge scene to the simulation fixture and takes both down
 * again. SetUp installs the tag manager, so tests can register tags before they build anything.
 * MakeBridgeScene then fills m_Broadcaster and m_Controller, and Link works only after it, because
 * it goes through m_Controller. StartWorld comes between the two when the links need bodies.
 * TearDown also empties state that is reached statically and would otherwise carry over into the
 * next test.
 */
#include "Game/Bridge/Tests/BridgeSceneFixture.h"

#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/BridgeData/BuildOverlay.h"
#include "Game/LevelData/LevelData.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"

namespace GameTests
{
using Brenvik::BridgeController;

void BridgeSceneFixture::SetUp()
{
    SimulationSceneFixture::SetUp();
    m_Tags = Object::Produce<TagManager>();
    m_Tags->Reset();
    SetManagerInContext(kTagManagerSlot, m_Tags);
}

void BridgeSceneFixture::TearDown()
{
    // Null when the test never built a scene; the steps below then still run.
    if (Ref<BridgeController> controller = m_Controller)
        QuarnEngine::Object::DestroyImmediate(controller->get_gameObject());
    m_Controller = nullptr;
    m_Broadcaster = nullptr;
    if (Ref<Brenvik::ContainerRegistry> registry = Brenvik::ContainerRegistry::get_ExistingInstance())
        QuarnEngine::Object::DestroyImmediate(registry->get_gameObject());
    // The lists are static and do not go away with the registry's object, so they are emptied
    // separately.
    if (Brenvik::ContainerRegistry::containers)
        Brenvik::ContainerRegistry::containers->Clear();
    if (Brenvik::ContainerRegistry::pendingDestroys)
        Brenvik::ContainerRegistry::pendingDestroys->Clear();
    Ostrevan::ObjectPoolController::ResetForTests();
    OstrevanAudio::AudioController::ClearPlayed();
    SimulationSceneFixture::TearDown();
    // The slot is emptied before the manager is destroyed, so the context never holds a dangling
    // pointer. Both wait until the base fixture has taken down its own objects.
    SetManagerInContext(kTagManagerSlot, nullptr);
    DestroySingleObject(m_Tags);
}

Ref<QuarnEngine::GameObject> BridgeSceneFixture::MakePrefab(const char* name, bool joint)
{
    Ref<QuarnEngine::GameObject> prefab = Make(name);
    // Switched off before the components are added, so that they do not wake on the prefab itself.
    prefab->SetActive(false);
    Ref<Brenvik::FarseerRigidbody> body = prefab->AddComponent<Brenvik::FarseerRigidbody>();
    body->bodyType = 1;
    if (joint)
        prefab->AddComponent<Brenvik::BridgeJoint>();
    else
        prefab->AddComponent<Brenvik::BridgeLink>();
    return prefab;
}

void BridgeSceneFixture::MakeBridgeScene(const std::function<void(BridgeController&)>& configure)
{
    m_Broadcaster = MakeLevelState(0);
    MakeSimulation();
    Make("undo")->AddComponent<Brenvik::UndoHistory>();
    Make("overlay")->AddComponent<Brenvik::BuildOverlay>();
    Make("level")->AddComponent<Brenvik::LevelData>();
    Ref<QuarnEngine::GameObject> jointPrefab = MakePrefab("joint prefab", true);
    Ref<QuarnEngine::GameObject> linkPrefab = MakePrefab("link prefab", false);
    Ref<QuarnEngine::GameObject> host = Make("bridge");
    // The host stays inactive until the prefabs are assigned and configure has run; a controller
    // added to an active object would wake without them.
    host->SetActive(false);
    host->AddComponent<OstrevanAudio::CameraProjectionController>(); // found on the controller's own object
    m_Controller = host->AddComponent<BridgeController>();
    m_Controller->jointPrefab = jointPrefab;
    // All slots share one prefab, so a link of a different type still gets the same object.
    for (int32_t i = 0; i < m_Controller->linkPrefabs->Length(); ++i)
        m_Controller->linkPrefabs->Data()[i] = linkPrefab;
    if (configure)
        configure(*m_Controller);
    host->SetActive(true);
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(); // the initialisations run
}

void BridgeSceneFixture::StartWorld()
{
    m_Stepper->ResetSimulation(true);
}

Ref<Brenvik::BridgeLink> BridgeSceneFixture::Link(Brenvik::LinkType type, QuarnEngine::Vector2 a,
                                                  QuarnEngine::Vector2 b)
{
    return m_Controller->Editing().CreateLink({.type = type,
                                               .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                               .pointA = a,
                                               .pointB = b,
                                               .takeMode = true});
}
} // namespace GameTests

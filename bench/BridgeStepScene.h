#pragma once
// The game's side of the bridge step benchmarks: a bridge of 200 drivable type 2 links on a pillar joint every
// four links (BridgeStepPeer's constants), built through the game's bridge controller from pooled prefabs, as
// the level scene's (the links with their decks), with links that cannot break (the bridge sags a little; a timed step must not change its
// shape) and started; the caller settles it.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "bench/BridgeStepPeer.h"
#include "bench/GameBenchEngine.h"

namespace BridgeStepScene
{
using namespace BridgeStepPeer;

constexpr int32_t kPoolCapacity = 256; // the level scene's prefabs'
constexpr float kDeckThickness = 0.1f; // the level scene's drivable links'

// As the level scene makes its bridge prefabs: pooled, with a kinematic body, under an inactive holder (the
// pool leaves a prefab active once it has made a copy, and a prefab outside an inactive parent would then
// take part itself).
inline Ref<QuarnEngine::GameObject> MakePrefab(const char* name, bool joint, const Ref<QuarnEngine::GameObject>& holder)
{
    Ref<QuarnEngine::GameObject> prefab = MakeObject(name);
    prefab->get_transform()->SetParent(holder->get_transform());
    prefab->AddComponent<Ostrevan::PoolableObject>()->capacity = kPoolCapacity;
    prefab->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 1;
    if (joint)
        prefab->AddComponent<Brenvik::BridgeJoint>();
    else
    {
        // The level scene's drivable link: a deck along it, its x scale twice its length from its start.
        Ref<Brenvik::FarseerBoxCollider> deck = prefab->AddComponent<Brenvik::FarseerBoxCollider>();
        deck->offset = Vector2{0.5f, 0.0f};
        deck->size = Vector2{1.0f, kDeckThickness};
        prefab->AddComponent<Brenvik::BridgeLink>();
    }
    return prefab;
}

struct GameBridge
{
    Ref<Brenvik::FarseerWorld> owner;
    Ref<Brenvik::SimulationStepper> stepper;
    Ref<Brenvik::BridgeController> controller;

    void Create()
    {
        GameBenchEngine::Start();
        StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        GetTimeManager().SetFixedDeltaTime(kStep);
        owner = MakeObject("world")->AddComponent<Brenvik::FarseerWorld>();
        stepper = MakeObject("stepper")->AddComponent<Brenvik::SimulationStepper>();
        Ref<QuarnEngine::GameObject> host = MakeObject("bridge");
        host->SetActive(false);
        controller = host->AddComponent<Brenvik::BridgeController>();
        Ref<QuarnEngine::GameObject> prefabs = MakeObject("bridge prefabs");
        prefabs->SetActive(false);
        controller->jointPrefab = MakePrefab("joint prefab", true, prefabs);
        Ref<QuarnEngine::GameObject> linkPrefab = MakePrefab("link prefab", false, prefabs);
        for (int32_t i = 0; i < controller->linkPrefabs->Length(); ++i)
            controller->linkPrefabs->Data()[i] = linkPrefab;
        controller->linksCanBreak = false;
        host->SetActive(true);
        controller->stepper = stepper;
        controller->SetUpLevel();
        // Anchors first, so the links find them.
        for (int i = 0; i < kJointCount; i += kAnchorSpacing)
            controller->Editing().CreateJoint(false, Vector2{kLinkLength * i, 0.0f})->anchored = true;
        for (int i = 0; i < kLinkCount; ++i)
            controller->Editing().CreateLink({.type = Brenvik::LinkType::Road,
                                              .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::Drivable,
                                              .pointA = Vector2{kLinkLength * i, 0.0f},
                                              .pointB = Vector2{kLinkLength * (i + 1), 0.0f},
                                              .takeMode = true});
        stepper->ResetSimulation(true);
        controller->Simulation().Start();
    }
};
} // namespace BridgeStepScene

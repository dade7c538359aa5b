#pragma once
// The game's side of the bridge step benchmarks: a bridge of 200 type 2 links on a pillar joint every four
// links (BridgeStepPeer's constants), built through the game's bridge controller with links that cannot
// break (the bridge sags a little; a timed step must not change its shape) and started; the caller settles it.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "bench/BridgeStepPeer.h"
#include "bench/GameBenchEngine.h"

namespace BridgeStepScene
{
using namespace BridgeStepPeer;

inline Ref<QuarnEngine::GameObject> MakePrefab(const char* name, bool joint)
{
    Ref<QuarnEngine::GameObject> prefab = MakeObject(name);
    prefab->SetActive(false);
    prefab->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 1;
    if (joint)
        prefab->AddComponent<Brenvik::BridgeJoint>();
    else
        prefab->AddComponent<Brenvik::BridgeLink>();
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
        controller->jointPrefab = MakePrefab("joint prefab", true);
        Ref<QuarnEngine::GameObject> linkPrefab = MakePrefab("link prefab", false);
        for (int32_t i = 0; i < controller->linkPrefabs->Length(); ++i)
            controller->linkPrefabs->Data()[i] = linkPrefab;
        controller->linksCanBreak = false;
        host->SetActive(true);
        controller->stepper = stepper;
        controller->SetUpLevel();
        // Anchors first, so the links find them.
        for (int i = 0; i < kJointCount; i += kAnchorSpacing)
            controller->CreateJoint(false, Vector2{kLinkLength * i, 0.0f})->anchored = true;
        for (int i = 0; i < kLinkCount; ++i)
            controller->CreateLink({.type = Brenvik::LinkType::Road,
                                    .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                    .pointA = Vector2{kLinkLength * i, 0.0f},
                                    .pointB = Vector2{kLinkLength * (i + 1), 0.0f},
                                    .takeMode = true});
        stepper->ResetSimulation(true);
        controller->StartSimulation();
    }
};
} // namespace BridgeStepScene

#pragma once
// The bridge level of the game's bridge benchmarks: the engine started with the game's modules, 2D physics
// and the level's ground tag, the world owner and the stepper, a bridge controller over pooled joint and
// link prefabs (a link carries a deck collider as a level's links do), 50 ground colliders along the
// bottom and up the two banks, and the 200-segment truss model of 50 bays, two model units wide and high
// (chords, posts, one diagonal a bay). Main thread.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/GameBenchEngine.h"

#include <cstdint>
#include <vector>

namespace TrussBridgeLevel
{
using KolvaneProtocolBuffersModel::BridgeModelMessage;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
constexpr int kColumns = 50; // truss bays: 51 joints below, 51 above
constexpr int kGroundColliders = 50;
constexpr uint16_t kGroundTag = 20000;

// The prefabs' parent, inactive as the level's prefab holder is: the pool leaves a prefab active once it
// has made a copy, and a prefab outside an inactive parent would then take part itself (a body and a
// deck of its own in the world, woken and put to sleep again around every copy made from it).
inline Ref<QuarnEngine::Transform> PrefabHolder()
{
    static Ref<QuarnEngine::GameObject> s_Holder;
    if (!s_Holder)
    {
        s_Holder = GameBenchEngine::MakeObject("bridge prefabs");
        s_Holder->SetActive(false);
    }
    return s_Holder->get_transform();
}

// Inactive, with a kinematic body, under the prefab holder; pooled with room for the whole bridge (made
// when the level starts).
inline Ref<QuarnEngine::GameObject> MakePrefab(const char* name, bool joint, bool pooled)
{
    Ref<QuarnEngine::GameObject> prefab = GameBenchEngine::MakeObject(name);
    prefab->SetActive(false);
    prefab->get_transform()->SetParent(PrefabHolder(), false);
    if (pooled)
    {
        Ref<Ostrevan::PoolableObject> poolable = prefab->AddComponent<Ostrevan::PoolableObject>();
        poolable->capacity = 400;
        poolable->warmCount = joint ? 120 : 220;
    }
    prefab->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 1;
    if (joint)
        prefab->AddComponent<Brenvik::BridgeJoint>();
    else
    {
        // A deck along the link: its x scale is twice its length from its start.
        Ref<Brenvik::FarseerBoxCollider> deck = prefab->AddComponent<Brenvik::FarseerBoxCollider>();
        deck->offset = Vector2{0.5f, 0.0f};
        deck->size = Vector2{1.0f, 0.1f};
        prefab->AddComponent<Brenvik::BridgeLink>();
    }
    return prefab;
}

// A road segment (type 2, not drivable) of the model.
inline void AddSegment(BridgeModelMessage& model, Vector2 a, Vector2 b)
{
    using KolvaneProtocolBuffersModel::Vector2Message;
    model.Segments->Add(ScriptRuntime::New<KolvaneProtocolBuffersModel::PackedSegment>(
        2, Vector2Message::FromVector(a.x, a.y), Vector2Message::FromVector(b.x, b.y), 2));
}

inline Ref<BridgeModelMessage> MakeTruss()
{
    Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
    model->Shift = KolvaneProtocolBuffersModel::ShiftState::Shifted;
    for (int i = 0; i < kColumns; ++i)
    {
        const float x = 2.0f * static_cast<float>(i);
        AddSegment(*model, Vector2{x, 0}, Vector2{x + 2, 0});
        AddSegment(*model, Vector2{x, 2}, Vector2{x + 2, 2});
        AddSegment(*model, Vector2{x, 0}, Vector2{x, 2});
        if (i + 1 < kColumns)
            AddSegment(*model, Vector2{x, 0}, Vector2{x + 2, 2});
    }
    AddSegment(*model, Vector2{2.0f * kColumns, 0}, Vector2{2.0f * kColumns, 2});
    return model;
}

struct Level
{
    Ref<Brenvik::FarseerWorld> owner;
    Ref<Brenvik::SimulationStepper> stepper;
    Ref<Brenvik::BridgeController> controller;
    std::vector<Ref<Brenvik::FarseerRigidbody>> ground;

    // The level without a bridge: the controller set up, the world built, the ground placed.
    void Create()
    {
        GameBenchEngine::Start();
        StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        StandardScriptsBenchEngine::MakeManager<TagManager>(kTagManagerSlot)
            ->RegisterTag(kGroundTag, Brenvik::LevelNames::kGroundTag);
        GetTimeManager().SetFixedDeltaTime(0.02f);
        owner = GameBenchEngine::MakeObject("world")->AddComponent<Brenvik::FarseerWorld>();
        stepper = GameBenchEngine::MakeObject("stepper")->AddComponent<Brenvik::SimulationStepper>();
        Ref<QuarnEngine::GameObject> host = GameBenchEngine::MakeObject("bridge");
        host->SetActive(false);
        controller = host->AddComponent<Brenvik::BridgeController>();
        controller->jointPrefab = MakePrefab("joint prefab", true, true);
        Ref<QuarnEngine::GameObject> linkPrefab = MakePrefab("link prefab", false, true);
        for (int32_t i = 0; i < controller->linkPrefabs->Length(); ++i)
            controller->linkPrefabs->Data()[i] = linkPrefab;
        controller->maxLinkCount = 1000;
        host->SetActive(true);
        controller->stepper = stepper;
        controller->SetUpLevel();
        stepper->ResetSimulation(true);
        for (int i = 0; i < kGroundColliders; ++i)
        {
            Ref<QuarnEngine::GameObject> box = GameBenchEngine::MakeObject("ground");
            box->SetActive(false);
            static_cast<::GameObject*>(box->GetCachedPtr())->SetTag(kGroundTag);
            const float x = i < 40 ? 5.0f * static_cast<float>(i) - 20.0f : (i < 45 ? -6.0f : 206.0f);
            const float y = i < 40 ? -8.0f : 2.0f * static_cast<float>(i % 5) - 6.0f;
            box->get_transform()->set_position(QuarnEngine::Vector3{x, y, 0.0f});
            Ref<Brenvik::FarseerRigidbody> body = box->AddComponent<Brenvik::FarseerRigidbody>();
            body->bodyType = 0;
            box->AddComponent<Brenvik::FarseerBoxCollider>()->size = Vector2{4.0f, 2.0f};
            box->SetActive(true);
            ground.push_back(body);
        }
    }
};
} // namespace TrussBridgeLevel

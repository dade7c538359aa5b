#pragma once
// What the placement snapper snaps to, made in a simulation scene fixture: a static open chain through
// points (a terrain edge), and a static holder whose box of the width, 1 high, is centred at (x, y), its
// top edge at y + 0.5. Both are made inactive and woken once their collider is on.
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerChainCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Transform.h"

#include <initializer_list>

namespace GameTests
{
inline void MakeSnapChain(SimulationSceneFixture& scene, std::initializer_list<QuarnEngine::Vector2> points)
{
    Ref<QuarnEngine::GameObject> go = scene.MakeBody("Terrain", 0.0f, 0.0f, 0)->get_gameObject();
    go->SetActive(false); // the body is made; the collider joins it on the next enable
    auto list = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::Vector2>>();
    for (QuarnEngine::Vector2 p : points)
        list->Add(p);
    go->AddComponent<Brenvik::FarseerChainCollider>()->SetPoints(list);
    go->SetActive(true);
}

inline Ref<Brenvik::ElementHolder> MakeSnapHolder(SimulationSceneFixture& scene, float x, float y, float width)
{
    Ref<QuarnEngine::GameObject> go = scene.MakeBody("Holder", x, y, 0)->get_gameObject();
    go->SetActive(false);
    Ref<Brenvik::ElementHolder> holder = go->AddComponent<Brenvik::ElementHolder>();
    holder->holdTransform = scene.Make("Hold", go)->get_transform();
    go->AddComponent<Brenvik::FarseerBoxCollider>()->size = QuarnEngine::Vector2{width, 1.0f};
    go->SetActive(true);
    return holder;
}
} // namespace GameTests

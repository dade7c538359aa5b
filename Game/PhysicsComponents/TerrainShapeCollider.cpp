#include "Game/PhysicsComponents/TerrainShapeCollider.h"

#include "Game/PhysicsComponents/FarseerChainCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/TerrainShape.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
namespace TerrainShapeColliderCpp
{

void ApplyCollider(TerrainShape& shape, Ref<System::Collections::Generic::List<Vector2>> points, bool closed)
{
    Ref<QuarnEngine::GameObject> owner = shape.get_gameObject();
    // Terrain never moves: a shape without a body of its own or above it gets a static one, which its
    // collider then joins (a collider without a body collides with nothing).
    if (!owner->GetComponentInParent<FarseerRigidbody>())
        owner->AddComponent<FarseerRigidbody>(); // static: the body type's default
    Ref<FarseerChainCollider> collider = owner->GetComponent<FarseerChainCollider>();
    if (!collider)
        collider = owner->AddComponent<FarseerChainCollider>();
    // The collider keeps the list it is given: a copy, with the first point repeated to close the loop.
    Ref<System::Collections::Generic::List<Vector2>> chain =
        ScriptRuntime::New<System::Collections::Generic::List<Vector2>>(points->Count() + 1);
    for (int32_t i = 0; i < points->Count(); ++i)
        chain->Add((*points)[i]);
    if (closed)
        chain->Add((*points)[0]);
    collider->SetPoints(chain);
    collider->RefreshShape();
}

constinit const TerrainShapeHooks kHooks{&ApplyCollider};
} // namespace TerrainShapeColliderCpp

void InstallTerrainShapeCollider()
{
    TerrainShape::SetHooks(&TerrainShapeColliderCpp::kHooks);
}
} // namespace Brenvik

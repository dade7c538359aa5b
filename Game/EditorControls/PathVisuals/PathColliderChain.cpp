/*
 * Keeps a row of box colliders under this object in line with the points of a polyline found among
 * its parents. Initialisation fetches the shape and the owner, subscribes and builds once;
 * afterwards the shape's Changed event calls Build, which discards the old boxes and makes new
 * ones. The subscription is held only while the component is enabled.
 */
#include "Game/EditorControls/PathVisuals/PathColliderChain.h"

#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;

using QuarnEngine::Vector3;

Ref<System::Object> PathColliderChain::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> PathColliderChain::InitializeSteps()
{
    // The shape has to be there; the reference is taken from the parents below.
    Ref<PolylineShape> shape;
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<PolylineShape>(this, shape, nullptr, true, true, false));
    owner = GetComponentInParent<LevelEditorObject>();
    pathShape = GetComponentInParent<PolylineShape>();
    // Subscribe does nothing while pathShape is null, so an OnEnable before this point had no
    // effect and the call is repeated now that the shape is known.
    Subscribe(get_isActiveAndEnabled());
    Build();
}

void PathColliderChain::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    Subscribe(true);
}

void PathColliderChain::OnDisable()
{
    Subscribe(false);
    Ostrevan::ExtendedBehaviour::OnDisable();
}

void PathColliderChain::Subscribe(bool subscribe)
{
    // Adding Build twice would rebuild the chain twice per change; the flag also skips a removal
    // with nothing added.
    if (!pathShape || subscribe == m_Subscribed)
        return;
    if (!m_OnChanged)
        m_OnChanged = System::Action<>::Bind<&PathColliderChain::Build>(this);
    if (subscribe)
        pathShape->add_Changed(m_OnChanged);
    else
        pathShape->remove_Changed(m_OnChanged);
    m_Subscribed = subscribe;
}

void PathColliderChain::Build()
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    // All children are removed, so anything else placed under this object is lost at the next
    // build.
    while (transform->get_childCount() > 0)
        QuarnEngine::Object::DestroyImmediate(transform->GetChild(0)->get_gameObject());
    if (pathShape)
    {
        // The colliders initialise when the batch ends, with their sizes set.
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        const int32_t layer = get_gameObject()->get_layer();
        // Four points give three segments; an empty list or a single point gives none.
        for (int32_t i = 0; i + 1 < pathShape->points->Count(); ++i)
        {
            const Vector2 a = (*pathShape->points)[i]->position;
            const Vector2 b = (*pathShape->points)[i + 1]->position;
            Ref<QuarnEngine::GameObject> segment = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kSegmentName));
            segment->get_transform()->SetParent(transform, false);
            Ref<FarseerBoxCollider> box = segment->AddComponent<FarseerBoxCollider>();
            const Vector2 middle = (a + b) * 0.5f;
            segment->get_transform()->set_localPosition(Vector3{middle.x, middle.y, 0.0f});
            const Vector2 along = (b - a).get_normalized();
            segment->get_transform()->set_right(Vector3{along.x, along.y, 0.0f});
            // The box is centred on the segment, so the default extraLength of 0.5 reaches 0.25
            // past each point and neighbouring boxes overlap at the joint.
            box->size = Vector2{(b - a).get_magnitude() + extraLength, thickness};
            segment->set_layer(layer);
            // A fixture made later takes its filter from the layer itself.
            if (box->get_hasFixture())
                box->ApplyLayerFilter();
        }
    }
    // This also runs without a shape, since the old boxes have been removed either way.
    if (owner)
        owner->RefreshPhysics();
}
} // namespace Brenvik

/*
 * Keeps the link between a holder and its object in three places: held, the object's attachedTo,
 * and the transform hierarchy. Attach and Detach change all three together, while occupancy is
 * judged from the hierarchy alone.
 */
#include "Game/LevelEditor/ElementHolder.h"

#include "Game/LevelEditor/LevelEditorObject.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void ElementHolder::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    excludedKinds = ScriptRuntime::New<System::Collections::Generic::HashSet<int32_t>>();
}

bool ElementHolder::get_IsOccupied()
{
    return holdTransform && holdTransform->get_childCount() > 0;
}

bool ElementHolder::CanAccept(Ref<LevelEditorObject> candidate)
{
    return !get_IsOccupied() && candidate && !excludedKinds->Contains(EditorObjectKinds::ToNumber(candidate->kind));
}

void ElementHolder::AdoptChild()
{
    if (!get_IsOccupied())
        return;
    // Occupancy guarantees child 0. Only the two references are set here, as the child already
    // lies in place.
    held = holdTransform->GetChild(0)->get_gameObject()->GetComponent<LevelEditorObject>();
    if (held)
        held->set_attachedTo(Ref<System::Object>(this));
}

Ref<QuarnEngine::Transform> ElementHolder::RootOf(const Ref<LevelEditorObject>& object)
{
    return object->snapAnchor && object->snapAnchor->pivot ? object->snapAnchor->pivot : object->get_transform();
}

void ElementHolder::MoveUnder(const Ref<LevelEditorObject>& object, Ref<QuarnEngine::Transform> parent)
{
    Ref<QuarnEngine::Transform> root = RootOf(object);
    // The scale is read before the new parent is set and written back after it; physics is
    // refreshed last, from the final placement.
    const QuarnEngine::Vector3 scale = root->get_localScale();
    root->SetParent(parent, false);
    root->set_localScale(scale);
    object->RefreshPhysics();
}

void ElementHolder::Attach(Ref<LevelEditorObject> candidate)
{
    if (!CanAccept(candidate))
        return;
    held = candidate;
    candidate->set_attachedTo(Ref<System::Object>(this));
    MoveUnder(candidate, holdTransform);
}

void ElementHolder::Detach(Ref<LevelEditorObject> candidate)
{
    if (!held || held.Get() != candidate.Get())
        return;
    held->set_attachedTo(nullptr);
    // MoveUnder takes held by reference, so held may be cleared only after this call.
    MoveUnder(held, get_transform()->get_parent());
    held = nullptr;
}
} // namespace Brenvik

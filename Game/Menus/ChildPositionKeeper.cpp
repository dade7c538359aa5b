/*
 * Cancels an object's movement for its direct children by shifting their local positions the
 * opposite way. Register records the starting position and enters the keeper in its parent's list,
 * if the parent has one. From then on Update drives the work from the top keeper, and registered
 * children wait to be called.
 */
#include "Game/Menus/ChildPositionKeeper.h"

#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void ChildPositionKeeper::Ctor()
{
    children = ScriptRuntime::New<System::Collections::Generic::List<ChildPositionKeeper>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> ChildPositionKeeper::OnInitialize()
{
    // Registration happens during this call, without waiting for the returned routine to finish.
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    Register();
    return base;
}

Ref<ChildPositionKeeper> ChildPositionKeeper::ParentKeeper()
{
    Ref<QuarnEngine::Transform> parent = get_transform()->get_parent();
    return parent ? parent->GetComponent<ChildPositionKeeper>() : Ref<ChildPositionKeeper>();
}

void ChildPositionKeeper::Register()
{
    if (initialized)
        return;
    initialized = true;
    recordedPosition = get_transform()->get_position();
    if (Ref<ChildPositionKeeper> parent = ParentKeeper())
    {
        // The parent's list exists from its Ctor on, so a child may register before the parent
        // does.
        parent->children->Add(Ref<ChildPositionKeeper>(this));
        isChild = true;
    }
}

void ChildPositionKeeper::Update()
{
    if (!initialized || isChild)
        return;
    // The parent goes first: its correction shifts the child keepers back before they measure
    // their own movement.
    Compensate();
    for (int32_t i = 0; i < children->Count(); ++i)
        if ((*children)[i])
            (*children)[i]->Compensate();
}

void ChildPositionKeeper::Compensate()
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    const QuarnEngine::Vector3 now = transform->get_position();
    // Moving from x 5 to 7 gives -2: with no rotation or scaling, a child at local x 1 goes to -1
    // and stays at world x 6.
    const QuarnEngine::Vector3 delta = recordedPosition - now;
    if (delta.get_magnitude() <= kMinimumMove)
        return;
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        Ref<QuarnEngine::Transform> child = transform->GetChild(i);
        child->set_localPosition(child->get_localPosition() + delta);
    }
    recordedPosition = now;
}

void ChildPositionKeeper::OnDestroy()
{
    if (initialized)
        if (Ref<ChildPositionKeeper> parent = ParentKeeper())
            parent->children->Remove(Ref<ChildPositionKeeper>(this));
    Ostrevan::ExtendedBehaviour::OnDestroy();
}
} // namespace Brenvik

/*
 * Waits for the object's path, then subscribes Rebuild to its changes and rebuilds once. Later
 * changes go straight to the collider until OnDestroy unsubscribes.
 */
#include "Game/EditorControls/ColliderRebuildOnChange.h"

#include "Game/LevelData/PolylinePath.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> ColliderRebuildOnChange::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ColliderRebuildOnChange::InitializeSteps()
{
    // The path only has to be there: the reference is taken from the object below.
    Ref<PolylinePath> path;
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<PolylinePath>(this, path, nullptr, false, true, false));
    // Looked up only after the wait above; either reference may be null, and Rebuild checks the
    // collider.
    collider = GetComponent<FarseerCollider>();
    shape = GetComponent<PolylinePath>();
    if (shape)
    {
        // Kept in a member so that OnDestroy removes the same delegate.
        m_OnChanged = System::Action<>::Bind<&ColliderRebuildOnChange::Rebuild>(this);
        shape->add_Changed(m_OnChanged);
    }
    Rebuild();
}

void ColliderRebuildOnChange::OnDestroy()
{
    // Both are still null when the object goes before its initialisation got this far.
    if (shape && m_OnChanged)
        shape->remove_Changed(m_OnChanged);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void ColliderRebuildOnChange::Rebuild()
{
    if (collider && collider->get_hasFixture())
        collider->RefreshShape();
}
} // namespace Brenvik

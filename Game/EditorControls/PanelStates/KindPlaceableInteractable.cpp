/*
 * Keeps a group's interactable flag in step with whether the registry accepts another object of
 * the source's kind. After the lookups finish it subscribes to additions and removals; these
 * events and each refresh lead to the same UpdateInteractable.
 */
#include "Game/EditorControls/PanelStates/KindPlaceableInteractable.h"

#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> KindPlaceableInteractable::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> KindPlaceableInteractable::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of3(CanvasGroupInteractable::OnInitialize(),
                                       ResolveComponent<EditorObjectRegistry>(this, registry),
                                       ResolveComponent<KindSource>(this, kindSource));
    if (registry)
    {
        // One delegate serves both events, since either can change the answer of CanPlace;
        // OnDestroy needs it again to unsubscribe.
        m_OnChanged = EditorObjectEvent::Bind<&KindPlaceableInteractable::OnRegistryChanged>(this);
        registry->add_ObjectAdded(m_OnChanged);
        registry->add_ObjectRemoved(m_OnChanged);
    }
    // Sets the starting state, also when no registry was found and nothing was subscribed.
    UpdateInteractable();
}

void KindPlaceableInteractable::OnDestroy()
{
    if (registry && m_OnChanged)
    {
        registry->remove_ObjectAdded(m_OnChanged);
        registry->remove_ObjectRemoved(m_OnChanged);
    }
    CanvasGroupInteractable::OnDestroy();
}

void KindPlaceableInteractable::OnRefresh()
{
    CanvasGroupInteractable::OnRefresh();
    UpdateInteractable();
}

void KindPlaceableInteractable::UpdateInteractable()
{
    Ref<EditorObjectKind> kind = kindSource ? kindSource->get_Value() : Ref<EditorObjectKind>();
    // A missing kind or registry makes the group unusable, and CanPlace is reached only when both
    // exist.
    SetInteractable(kind && registry && registry->CanPlace(kind->id));
}
} // namespace Brenvik

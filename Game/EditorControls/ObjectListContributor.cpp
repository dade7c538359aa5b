/*
 * Adds its own items to a shared object list on activation and takes them out again on
 * deactivation, notifying the list once after each batch instead of once per item. Without a
 * resolved target neither step touches anything.
 */
#include "Game/EditorControls/ObjectListContributor.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

#include <cstdint>

namespace Brenvik
{
void ObjectListContributor::Ctor()
{
    // OnActivate and OnDeactivate read the count without a null check, so the list has to exist
    // from construction on.
    items = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::GameObject>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> ObjectListContributor::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<SharedObjectList>(this, target));
}

void ObjectListContributor::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    if (!target)
        return;
    for (int32_t i = 0; i < items->Count(); ++i)
        target->objects->Add((*items)[i]);
    target->NotifyChanged();
}

void ObjectListContributor::OnDeactivate()
{
    Ostrevan::ExtendedBehaviour::OnDeactivate();
    if (!target)
        return;
    for (int32_t i = 0; i < items->Count(); ++i)
        target->objects->Remove((*items)[i]);
    target->NotifyChanged();
}
} // namespace Brenvik

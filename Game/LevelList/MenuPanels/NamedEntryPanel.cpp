/*
 * Fills a default list of names at construction, resolves the entry source at initialization, and
 * searches the list for the current entry's id at each refresh.
 */
#include "Game/LevelList/MenuPanels/NamedEntryPanel.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

void NamedEntryPanel::Ctor()
{
    names = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    names->Add(System::String::FromUtf8(kFirstName));
    names->Add(System::String::FromUtf8(kSecondName));
    UiVisibilityController::Ctor();
}

Ref<System::Object> NamedEntryPanel::OnInitialize()
{
    return RoutineSet::Of(UiVisibilityController::OnInitialize(),
                          Ref<System::Object>(ResolveComponent<NamedEntryHolder>(this, source)));
}

void NamedEntryPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<PlayableEntry> entry = source->get_CurrentEntry();
    // The source must have a current entry by the first refresh; a null one throws before
    // visibility is set.
    if (!entry)
        ScriptRuntime::ThrowNullReference();
    bool named = false;
    // Ends at the first match; with no names, named stays false and the panel hides.
    for (int32_t i = 0; i < names->Count() && !named; ++i)
        named = System::String::Equals((*names)[i].Get(), entry->get_Id().Get());
    SetVisible(named);
}
} // namespace Brenvik

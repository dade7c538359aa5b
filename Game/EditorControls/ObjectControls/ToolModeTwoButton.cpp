/*
 * Enables a button by the entry source's indexed component and, on click, opens the path tool for
 * the owner's component. The two paths differ: refresh reads entrySource, while a click searches
 * the owner's children.
 */
#include "Game/EditorControls/ObjectControls/ToolModeTwoButton.h"

#include "Game/EditorControls/ObjectControls/ObjectRowSources.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using namespace ObjectRowSources;

Ref<System::Object> ToolModeTwoButton::OnInitialize()
{
    // The separate statement makes the base start before the two lookups; as call arguments their
    // order would be unspecified.
    Ref<System::Object> base = TargetedButton<IEditorSelectionSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of3(base, ResolveComponent<IndexedComponentHolder>(this, targetPanel),
                                     ResolveComponent<Ostrevan::ValueNode<IndexedComponent>>(this, entrySource));
}

void ToolModeTwoButton::OnRefresh()
{
    TargetedButton<IEditorSelectionSource>::OnRefresh();
    // The readiness check has to come before entrySource is dereferenced below.
    if (!button || !DependencyReadiness::IsDependencyReady(this, entrySource.GetObject()))
        return;
    Ref<IndexedComponent> entry = entrySource->get_Value();
    const bool usable = entry && entry->HasIndex();
    button->set_interactable(usable);
    // A missing entry only disables the button, while one that is present without an index is also
    // reset.
    if (!usable && entry)
        entry->ResetEntries();
}

void ToolModeTwoButton::OnClick()
{
    Ref<LevelEditorObject> owner = OwnerOf(target);
    Ref<IndexedComponent> entry =
        owner ? owner->GetComponentInChildren<IndexedComponent>(true) : Ref<IndexedComponent>();
    if (!entry)
        return;
    // The panel receives the component before the mode changes, so it is already set when the path
    // tool becomes active. Without a panel the mode still changes.
    if (targetPanel)
        targetPanel->SetValue(entry);
    if (LevelEditor::DoesInstanceExist())
        LevelEditor::get_Instance()->set_Mode(EditorToolMode::Paths);
}
} // namespace Brenvik

/*
 * Drives the controls of a level object's editor interface: visibilities and frames that decide in
 * OnRefresh, and buttons that pass clicks on to the editor's state or tools. The OnInitialize
 * methods combine the base start-up or the default child state with lookups that fill the
 * reference fields. Refreshes and clicks then read those fields and test them for null first, as a
 * lookup may not have delivered yet. Controls that act on an object reach it through OwnerOf.
 */
#include "Game/EditorControls/ObjectEditorControls.h"

#include "Game/Input/EditorInputGate.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectFlipTool.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
// A null source gives a null owner, so callers need to handle only one empty case.
Ref<LevelEditorObject> ObjectEditorOwner::OwnerOf(const Ref<IEditorSelectionSource>& source)
{
    return source ? source->get_SelectedObject() : Ref<LevelEditorObject>();
}
using ObjectEditorOwner::OwnerOf;

Ref<System::Object> SelectedObjectFrame::OnInitialize()
{
    // The default child state is applied together with the lookups, and the base OnInitialize is
    // not called.
    return Ostrevan::RoutineSet::Of3(ApplyDefaultChildState(), ResolveComponent<IEditorSelectionSource>(this, selectionSource),
                                     ResolveComponent<Session::SelectionManager>(this, selection));
}

void SelectedObjectFrame::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<LevelEditorObject> owner = OwnerOf(selectionSource);
    System::Object* own = owner.Get();
    // The owner test comes first because a null owner would otherwise equal an empty selection or
    // focus and show the frame.
    SetVisible(owner && selection && (selection->get_Selected().Get() == own || selection->get_Focused().Get() == own));
}

void InteractionModeVisibility::Ctor()
{
    // The list is created before the base constructor step, and refresh relies on it being there.
    visibleModes = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    UiVisibilityController::Ctor();
}

Ref<System::Object> InteractionModeVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<EditorInteractionState>(this, editorState));
}

void InteractionModeVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // The mode is cast because the list holds plain integers. With only 2 listed, mode 2 shows the
    // controls and mode 0 hides them.
    SetVisible(editorState && visibleModes->Contains(static_cast<int32_t>(editorState->get_Mode())));
}

Ref<System::Object> IdleVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ApplyDefaultChildState(), ResolveComponent<EditorInteractionState>(this, editorState));
}

void IdleVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // Without a resolved state the controls are hidden, just as when the editor is not idle.
    SetVisible(editorState && editorState->get_Idle());
}

Ref<System::Object> KindActionVisibility::OnInitialize()
{
    // Calling the base in its own statement fixes its place before the level editor lookup, since
    // C++ leaves the order of call arguments open.
    Ref<System::Object> base = TypedUiVisibilityController<IEditorSelectionSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LevelEditor>(this, levelEditor));
}

void KindActionVisibility::OnRefresh()
{
    TypedUiVisibilityController<IEditorSelectionSource>::OnRefresh();
    if (!target || !target->get_IsInitialized())
        SetVisible(defaultVisible);
    Ref<LevelEditorObject> owner = OwnerOf(target);
    // With no owner or no level editor there is no kind to ask, and the visibility is not changed
    // further.
    if (!owner || !levelEditor)
        return;
    Ref<EditorObjectKind> kind = levelEditor->FindObjectKind(owner->kind);
    // A kind that is not found counts as one without an action.
    SetVisible(kind && kind->AllowsAction());
}

Ref<System::Object> CloseContextMenuButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                    ResolveComponent<EditorInteractionState>(this, editorState));
}

void CloseContextMenuButton::OnClick()
{
    // Before the interaction state is resolved, a click has no effect.
    if (editorState)
        editorState->CloseContextMenu();
}

Ref<System::Object> FlipObjectButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(ButtonClickHandler::OnInitialize(),
                                     ResolveComponent<IEditorSelectionSource>(this, selectionSource),
                                     ResolveComponent<ObjectFlipTool>(this, flipTool));
}

void FlipObjectButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    // The button keeps its state until the tool is resolved; after that the tool alone decides,
    // also for a null owner.
    if (button && flipTool)
        button->set_interactable(flipTool->CanFlip(OwnerOf(selectionSource)));
}

void FlipObjectButton::OnClick()
{
    // The owner is fetched again at the click, so a selection that changed since the last refresh
    // is respected.
    if (flipTool)
        flipTool->Flip(OwnerOf(selectionSource));
}
} // namespace Brenvik

/*
 * Ties a set of buttons, groups and visibilities to the object the selection source currently
 * names. In most of them OnInitialize joins the base routine and the component lookups into one
 * routine set, and OnRefresh recomputes the control from current state. The two row buttons
 * instead run a coroutine, because their row can be found only through a source that has already
 * resolved. Missing owners, rows or components are tolerated throughout: the control turns
 * unusable or hidden, keeps its state, or ignores the click.
 */
#include "Game/EditorControls/ObjectRowControls.h"

#include "Game/EditorControls/ObjectEditorControls.h"
#include "Game/EditorHandles/ConnectionTool.h"
#include "Game/EditorTools/ObjectDeleteTool.h"
#include "Game/Highlights/HighlightElement.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/Session/SelectionManager.h"
#include "Game/Switches/BoolState.h"
#include "Game/Switches/IndexedComponent.h"
#include "Game/Switches/SwitchableRow.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
namespace ObjectRowControlsCpp
{
using ObjectEditorOwner::OwnerOf;
using Ostrevan::DependencyReadiness;

bool IsInitialized(const Ref<IEditorSelectionSource>& source)
{
    return source && source->get_IsInitialized();
}

// Passing true extends the search to inactive children, so a row that is hidden at lookup time is
// still found. Without an owner the result is a null row, which the callers test for.
Ref<SwitchableRow> RowOf(const Ref<IEditorSelectionSource>& source)
{
    Ref<LevelEditorObject> owner = OwnerOf(source);
    return owner ? owner->GetComponentInChildren<SwitchableRow>(true) : Ref<SwitchableRow>();
}
} // namespace ObjectRowControlsCpp
using namespace ObjectRowControlsCpp;

Ref<System::Object> SelectedByEditorVisibility::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(ApplyDefaultChildState(),
                                     ResolveComponent<IEditorSelectionSource>(this, selectionSource),
                                     ResolveComponent<Session::SelectionManager>(this, selection));
}

void SelectedByEditorVisibility::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<System::Object> selected = selection ? selection->get_Selected() : Ref<System::Object>();
    // The test for a selected object comes first because two null references would compare equal:
    // with nothing selected and no owner, the identity check alone would show the frame.
    SetVisible(selected && IsInitialized(selectionSource) &&
               selected.Get() == static_cast<System::Object*>(OwnerOf(selectionSource).Get()));
}

Ref<System::Object> AddRowItemButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> AddRowItemButton::InitializeSteps()
{
    // The row lookup below reads selectionSource, so the coroutine waits here until the base
    // initialisation and the lookup have finished.
    co_yield Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                      ResolveComponent<IEditorSelectionSource>(this, selectionSource));
    itemRow = RowOf(selectionSource);
    if (itemRow)
        itemRow->AddChangeListener(Ostrevan::ChangeCallback::Bind<&AddRowItemButton::OnRowChanged>(this));
    // The listener reports only later changes of the row, so the starting state is set by hand.
    UpdateInteractable();
}

void AddRowItemButton::UpdateInteractable()
{
    if (button && itemRow)
        button->set_interactable(itemRow->CanAdd());
}

void AddRowItemButton::OnClick()
{
    // The row is asked again at the click, so Add does not depend on the button's flag being
    // current.
    if (itemRow && itemRow->CanAdd())
        itemRow->Add();
}

Ref<System::Object> RemoveRowItemButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> RemoveRowItemButton::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                      ResolveComponent<IEditorSelectionSource>(this, selectionSource));
    // The row is looked up once and kept; no listener is registered, and CanRemove is read at the
    // click instead.
    itemRow = RowOf(selectionSource);
}

void RemoveRowItemButton::OnClick()
{
    if (itemRow && itemRow->CanRemove())
        itemRow->RemoveLast();
}

Ref<System::Object> DeleteObjectButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(ButtonClickHandler::OnInitialize(),
                                     ResolveComponent<ObjectDeleteTool>(this, deleteTool),
                                     ResolveComponent<IEditorSelectionSource>(this, selectionSource));
}

void DeleteObjectButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    Ref<LevelEditorObject> owner = OwnerOf(selectionSource);
    // For an owner of another kind the button's interactable flag is left exactly as it was; the
    // row rule is applied to buried links alone.
    if (!button || !IsInitialized(selectionSource) || !owner || owner->kind != EditorObjectKindId::BuriedLink)
        return;
    Ref<SwitchableRow> row = owner->GetComponentInParent<SwitchableRow>();
    // A link without a row among its parents counts as not removable, so the button is switched
    // off.
    button->set_interactable(row && row->CanRemove());
}

void DeleteObjectButton::OnClick()
{
    if (deleteTool)
        deleteTool->Delete(OwnerOf(selectionSource));
}

Ref<System::Object> ToolModeTwoButton::OnInitialize()
{
    // The base call has its own statement so that it runs before the two lookups; C++ leaves the
    // evaluation order of function arguments open.
    Ref<System::Object> base = TargetedButton<IEditorSelectionSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of3(base, ResolveComponent<IndexedComponentHolder>(this, targetPanel),
                                     ResolveComponent<Ostrevan::ValueNode<IndexedComponent>>(this, entrySource));
}

void ToolModeTwoButton::OnRefresh()
{
    TargetedButton<IEditorSelectionSource>::OnRefresh();
    // Until the entry source is ready its value is not read and the button keeps its present
    // state.
    if (!button || !DependencyReadiness::IsDependencyReady(this, entrySource.GetObject()))
        return;
    Ref<IndexedComponent> entry = entrySource->get_Value();
    const bool usable = entry && entry->HasIndex();
    button->set_interactable(usable);
    if (!usable && entry)
        entry->ResetEntries();
}

void ToolModeTwoButton::OnClick()
{
    Ref<LevelEditorObject> owner = OwnerOf(target);
    // The component handed over comes from the owner's own children, whereas OnRefresh judges the
    // one held by entrySource.
    Ref<IndexedComponent> entry =
        owner ? owner->GetComponentInChildren<IndexedComponent>(true) : Ref<IndexedComponent>();
    if (!entry)
        return;
    // The panel gets its component before the mode changes, so code reacting to the mode change
    // already finds it there.
    if (targetPanel)
        targetPanel->SetValue(entry);
    if (LevelEditor::DoesInstanceExist())
        LevelEditor::get_Instance()->set_Mode(EditorToolMode::Paths);
}

Ref<System::Object> ConnectableGroup::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(CanvasGroupInteractable::OnInitialize(),
                                     ResolveComponent<IEditorSelectionSource>(this, selectionSource),
                                     ResolveComponent<ConnectionTool>(this, connectionTool));
}

void ConnectableGroup::OnDependenciesReset()
{
    cachedElement = nullptr;
    SetInteractable(false);
}

// Emptying the cache before each refresh is what lets OnRefresh evaluate again; with a filled
// cache it returns early and the flag stays as last set.
void ConnectableGroup::OnPreRefresh()
{
    CanvasGroupInteractable::OnPreRefresh();
    OnDependenciesReset();
}

void ConnectableGroup::OnDeactivate()
{
    OnDependenciesReset();
    CanvasGroupInteractable::OnDeactivate();
}

void ConnectableGroup::OnRefresh()
{
    CanvasGroupInteractable::OnRefresh();
    Ref<LevelEditorObject> owner = OwnerOf(selectionSource);
    // Returning here for a missing owner or another kind leaves the group unusable, as the reset
    // in OnPreRefresh set it.
    if (!owner || owner->kind != EditorObjectKindId::Portal || cachedElement)
        return;
    cachedElement = owner->GetComponentInChildren<HighlightElement>(true);
    // Three elements of the owner's class are not enough, four are. A missing element or tool also
    // gives false.
    SetInteractable(cachedElement && connectionTool && connectionTool->HasMoreThanThree(cachedElement));
}

Ref<System::Object> ComponentFlagGroup::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(CanvasGroupInteractable::OnInitialize(),
                                    ResolveComponent<IEditorSelectionSource>(this, selectionSource));
}

void ComponentFlagGroup::OnRefresh()
{
    CanvasGroupInteractable::OnRefresh();
    // An uninitialised source is treated like a missing owner; from there a null owner gives a
    // null flag, and a null flag makes the group unusable, so one call covers each case.
    Ref<LevelEditorObject> owner = IsInitialized(selectionSource) ? OwnerOf(selectionSource) : Ref<LevelEditorObject>();
    Ref<BoolState> flag = owner ? owner->GetComponentInChildren<BoolState>(true) : Ref<BoolState>();
    SetInteractable(flag && flag->get_State());
}

Ref<System::Object> CapabilityChildSwitch::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<IEditorSelectionSource>(this, selectionSource));
}

void CapabilityChildSwitch::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    Ref<LevelEditorObject> owner = OwnerOf(selectionSource);
    if (!owner || !DependencyReadiness::IsDependencyReady(this, selectionSource.GetObject()))
        return;
    // The pairing is crossed: an owner that shows group 2 but not group 1 gets secondChild
    // deactivated, while firstChild keeps its state.
    if (firstChild && !owner->get_ShowsHandleGroup2())
        firstChild->SetActive(false);
    if (secondChild && !owner->get_ShowsHandleGroup1())
        secondChild->SetActive(false);
}

Ref<LevelEditorObject> Kind97ObjectSource::Transform(Ref<EditorObjectRegistry> registry)
{
    if (!registry)
        return nullptr;
    // Null entries are skipped and the scan stops at the first match: for kinds 4, 97, 97 the
    // object at index 1 is returned.
    for (int32_t i = 0; i < registry->objects->Count(); ++i)
        if (Ref<LevelEditorObject> object = (*registry->objects)[i]; object && object->kind == kSoughtKind)
            return object;
    return nullptr;
}
} // namespace Brenvik

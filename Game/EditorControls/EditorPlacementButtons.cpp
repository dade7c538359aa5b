/*
 * Starts, cancels and follows object placement from buttons and toggles, and swaps a selected
 * object for another variant. A click or a toggle switched on goes through the shared
 * KindPlacement helpers to the placement tool, whose placementChanged event comes back to the
 * control and may return the editor to its previous tool. Controls listen to that event while
 * active, and a flag keeps adding and removing in step. Where a control itself causes a change
 * that would come back to it, it detaches its own handler first. The variant swap stands apart: it
 * builds the new object, copies the placement over and then destroys the old one.
 */
#include "Game/EditorControls/EditorPlacementButtons.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/Input/EditorInputGate.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelState/ICurrentLevelSource.h"
#include "Game/LevelState/ILevelProvider.h"
#include "Game/SceneComponents/TwoPointConnector.h"
#include "Game/Selection/SelectionManager.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"

#include <algorithm>

namespace Brenvik
{
Ref<System::Object> DeselectButton::OnInitialize()
{
    return Ostrevan::RoutineSet::Of4(ButtonClickHandler::OnInitialize(),
                                     ResolveComponent<EditorInteractionState>(this, editorState),
                                     ResolveComponent<Session::SelectionManager>(this, selection),
                                     ResolveComponent<ObjectPlacementTool>(this, placementTool));
}

void DeselectButton::OnClick()
{
    if (!editorState)
        return;
    // The mode decides what the click lets go of: the selection when idle, the object in hand when
    // placing. In any other mode, or when idle with nothing selected, the click does nothing.
    const EditorMode mode = editorState->get_Mode();
    if (mode == EditorMode::Idle && selection && selection->get_Selected())
        selection->SetSelected(nullptr);
    else if (mode == EditorMode::Placing && placementTool)
        placementTool->Release();
}

// The common start for the button and the toggle. It does nothing, without a message, if a
// reference is missing, the source has no kind, or the registry does not allow another object of
// that kind.
void KindPlacement::BeginPlacingKind(const Ref<KindSource>& kindSource, const Ref<EditorObjectRegistry>& registry,
                                     const Ref<ObjectPlacementTool>& placementTool)
{
    Ref<EditorObjectKind> kind = kindSource ? kindSource->get_Value() : Ref<EditorObjectKind>();
    if (!kind || !registry || !placementTool || !registry->CanPlace(kind->id))
        return;
    // Placement starts from where the pointer is at this moment, and only its x and y are passed
    // on.
    const QuarnEngine::Vector3 pointer = QuarnEngine::Input::get_mousePosition();
    placementTool->BeginPlacement(kind, false, 0, pointer.x, pointer.y);
}

void KindPlacement::ShowKindHint(const Ref<EditorObjectKindHolder>& holder, const Ref<KindSource>& kindSource)
{
    if (holder && kindSource)
        holder->SetKind(kindSource->get_Value());
}

// Clears the hint only if it still shows this source's kind. If the pointer enters button B before
// the exit from button A arrives, the holder already has B's kind, so A's exit leaves it in place.
void KindPlacement::ClearKindHint(const Ref<EditorObjectKindHolder>& holder, const Ref<KindSource>& kindSource)
{
    if (holder && kindSource && holder->get_Value() == kindSource->get_Value())
        holder->SetKind(nullptr);
}

// Makes repeated requests harmless: the handler is added or removed only when the wanted state
// differs from the flag. Two activations in a row therefore subscribe once, and the handler does
// not run twice per change. Without a tool the flag stays unchanged, so it never claims a
// subscription that was not made.
void KindPlacement::SetListening(const Ref<ObjectPlacementTool>& tool, const Ref<System::Action<>>& handler,
                                 bool& listening, bool on)
{
    if (!tool || listening == on)
        return;
    if (on)
        tool->add_placementChanged(handler);
    else
        tool->remove_placementChanged(handler);
    listening = on;
}

// Tells only that the source has finished initialising, after which callers compare its value with
// the current tool.
bool KindPlacement::IsToolKnown(const Ref<ToolSource>& toolSource)
{
    return toolSource && Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(toolSource.Get()));
}

using KindPlacement::SetListening;

namespace
{
// Resolved without becoming a dependency: only the controller's and the level's changes refresh.
Ostrevan::ExtendedBehaviour::ResolveOptions Untracked()
{
    Ostrevan::ExtendedBehaviour::ResolveOptions options;
    options.record = false;
    return options;
}
} // namespace

Ref<System::Object> KindPlacementButton::OnInitialize()
{
    // Bound once and kept, because SetListening must remove the same handler that it added.
    m_OnPlacementChanged = System::Action<>::Bind<&KindPlacementButton::OnPlacementChanged>(this);
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(ButtonClickHandler::OnInitialize());
    // The empty name asks for no particular source; only the hint holder below is looked up by
    // name.
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ObjectPlacementTool>(this, placementTool, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorInteractionState>(this, editorState, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<KindSource>(this, kindSource, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<BridgeController>(this, buildingController));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorObjectRegistry>(this, registry, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(
        steps, ResolveComponent<EditorObjectKindHolder>(
                   this, kindHolder, System::String::FromUtf8(KindPlacement::kKindHintName), Untracked()));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ICurrentLevelSource>(this, levelProvider));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ToolSource>(this, toolSource, any, Untracked()));
    return Ostrevan::RoutineSet::Complete(steps);
}

void KindPlacementButton::OnActivate()
{
    ButtonClickHandler::OnActivate();
    SetListening(placementTool, m_OnPlacementChanged, listening, true);
}

void KindPlacementButton::OnDeactivate()
{
    ButtonClickHandler::OnDeactivate();
    SetListening(placementTool, m_OnPlacementChanged, listening, false);
}

// Cancels the running interaction when the controller's tool is no longer this button's and the
// editor is not idle. If a needed reference is missing or the tool source is not initialised,
// nothing is cancelled.
void KindPlacementButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    if (!KindPlacement::IsToolKnown(toolSource) || !buildingController || !editorState ||
        buildingController->currentTool == toolSource->get_Value() || editorState->get_Mode() == EditorMode::Idle)
        return;
    const bool wasListening = listening;
    // The handler is detached during the cancel, since a placementChanged raised by it could
    // otherwise reach OnPlacementChanged and select the previous tool over the one just chosen.
    SetListening(placementTool, m_OnPlacementChanged, listening, false);
    if (placementTool)
        placementTool->CancelInteraction();
    // Restores the earlier state instead of always subscribing, so a button that was not listening
    // stays that way.
    SetListening(placementTool, m_OnPlacementChanged, listening, wasListening);
}

void KindPlacementButton::OnClick()
{
    KindPlacement::BeginPlacingKind(kindSource, registry, placementTool);
    // The null argument marks this as the button's own call, which OnPointerUp treats differently
    // from a real pointer event.
    OnPointerUp(nullptr);
}

// Once the editor is idle again, goes back to the tool used before, but only in a catalogue level
// of the editor-made kind. In other levels the current tool stays selected, so the next object can
// follow.
void KindPlacementButton::OnPlacementChanged()
{
    if (!levelProvider || !buildingController || !editorState || editorState->get_Mode() != EditorMode::Idle ||
        !Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(levelProvider.GetObject())))
        return;
    Ref<PlayableEntry> level = levelProvider->GetCurrentLevel();
    if (ScriptRuntime::As<LevelEntry>(level) && level->get_Kind() == LevelTypes::kEditorMade)
        buildingController->SelectTool(buildingController->previousTool);
}

void KindPlacementButton::OnPointerEnter(Ref<QuarnEngine::UI::PointerEventData> eventData)
{
    KindPlacement::ShowKindHint(kindHolder, kindSource);
}

void KindPlacementButton::OnPointerExit(Ref<QuarnEngine::UI::PointerEventData> eventData)
{
    KindPlacement::ClearKindHint(kindHolder, kindSource);
}

// A call with event data ends here. A null, as passed by OnClick, sends the button a pointer-up
// with fresh event data, so its press ends even though placement has begun.
void KindPlacementButton::OnPointerUp(Ref<QuarnEngine::UI::PointerEventData> eventData)
{
    if (!button || eventData)
        return;
    button->OnPointerUp(ScriptRuntime::New<QuarnEngine::UI::PointerEventData>());
}

Ref<System::Object> KindPlacementToggle::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> KindPlacementToggle::InitializeSteps()
{
    // Both handlers are bound before the routine first waits, and they stay the same objects for
    // every later add and remove.
    m_OnToggleChanged = System::Action<bool>::Bind<&KindPlacementToggle::OnToggleChanged>(this);
    m_OnPlacementChanged = System::Action<>::Bind<&KindPlacementToggle::OnPlacementChanged>(this);
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(Ostrevan::ExtendedBehaviour::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ObjectPlacementTool>(this, placementTool, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<KindSource>(this, kindSource, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorObjectRegistry>(this, registry, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorInteractionState>(this, editorState, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<BridgeController>(this, buildingController));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ToolSource>(this, toolSource, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(
        steps, ResolveComponent<EditorObjectKindHolder>(
                   this, kindHolder, System::String::FromUtf8(KindPlacement::kKindHintName), Untracked()));
    co_yield Ostrevan::RoutineSet::Complete(steps);
    // Until this line has run toggle is null, which is why the other methods test it before use.
    toggle = GetComponent<QuarnEngine::UI::Toggle>();
}

void KindPlacementToggle::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    if (toggle)
        toggle->onValueChanged->AddListener(m_OnToggleChanged);
    SetListening(placementTool, m_OnPlacementChanged, listening, true);
}

void KindPlacementToggle::OnDeactivate()
{
    Ostrevan::ExtendedBehaviour::OnDeactivate();
    if (toggle)
        toggle->onValueChanged->RemoveListener(m_OnToggleChanged);
    SetListening(placementTool, m_OnPlacementChanged, listening, false);
}

void KindPlacementToggle::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Follows the controller in one direction only: the toggle is switched on when its tool
    // becomes current, but is not switched off here. The listener stays attached, so a change
    // event from set_isOn reaches OnToggleChanged and begins placement. Testing get_isOn first
    // avoids setting a toggle that is already on.
    if (toggle && !toggle->get_isOn() && KindPlacement::IsToolKnown(toolSource) && buildingController &&
        buildingController->currentTool == toolSource->get_Value())
        toggle->set_isOn(true);
}

void KindPlacementToggle::OnToggleChanged(bool on)
{
    if (on)
        KindPlacement::BeginPlacingKind(kindSource, registry, placementTool);
    else if (placementTool)
        placementTool->CancelInteraction();
}

// Returns to the previous tool once the editor is idle and this toggle is on. Unlike the button,
// it does not look at the kind of level.
void KindPlacementToggle::OnPlacementChanged()
{
    if (!toggle)
        return;
    // Detached while the tool changes: if that switches the toggle off, OnToggleChanged would
    // otherwise call CancelInteraction from within the tool's own event.
    toggle->onValueChanged->RemoveListener(m_OnToggleChanged);
    if (toggle->get_isOn() && editorState && editorState->get_Mode() == EditorMode::Idle && buildingController)
        buildingController->SelectTool(buildingController->previousTool);
    toggle->onValueChanged->AddListener(m_OnToggleChanged);
}

Ref<System::Object> ReplaceWithVariantButton::OnInitialize()
{
    // A separate statement fixes the order, so the base start-up begins before the variant lookup.
    Ref<System::Object> base = TargetedButton<IEditorSelectionSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<VariantSource>(this, variantSource));
}

void ReplaceWithVariantButton::OnClick()
{
    using Ostrevan::DependencyReadiness;
    // Both sources must have initialised before their values are read below.
    if (!target || !variantSource || !target->get_IsInitialized() ||
        !DependencyReadiness::IsInitializationComplete(Ref<System::Object>(variantSource.Get())))
        return;
    Ref<LevelEditorObject> old = target->get_SelectedObject();
    Ref<EditorObjectVariant> variant = variantSource->get_Value();
    if (!old || !variant || !EditorObjectFactory::DoesInstanceExist())
        return;
    // Creation, copying and destruction all fall inside one batch, which is closed before the
    // click returns.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    Replace(old, variant);
    batch.Dispose();
}

// Creates the new object first and destroys the old one last, so a failed creation leaves the
// level as it was. In between, the old object supplies the positions and the held element.
void ReplaceWithVariantButton::Replace(const Ref<LevelEditorObject>& old, const Ref<EditorObjectVariant>& variant)
{
    Ref<EditorObjectFactory> factory = EditorObjectFactory::get_Instance();
    // A copy without a level editor object is destroyed by the factory, which then gives none.
    Ref<LevelEditorObject> made = factory->Create(variant->prefabKey);
    if (!made)
    {
        QuarnEngine::Debug::LogError(
            System::String::FromUtf8("ReplaceWithVariantButton: the variant \"" +
                                     (variant->prefabKey ? variant->prefabKey->ToUtf8() : std::string()) +
                                     "\" has no LevelEditorObject; nothing was replaced."));
        return;
    }
    // The new object's kind decides whether the connector and the held element are dealt with.
    const bool holder = made->kind == EditorObjectKindId::Holder;
    Ref<TwoPointConnector> connector = holder ? made->GetComponentInChildren<TwoPointConnector>(true) : nullptr;
    // The edit is opened before any pivot moves and closed after the last one, so the connector's
    // ends are moved within a single edit.
    if (connector)
        connector->BeginEdit();
    if (made->snapAnchor && old->snapAnchor && made->snapAnchor->pivot && old->snapAnchor->pivot)
        Ostrevan::ComponentExtensions::CopyTransform(made->snapAnchor->pivot, old->snapAnchor->pivot);
    // The variants may differ in their number of parts, and only the common indices are copied.
    // With 3 old parts and 2 new ones, indices 0 and 1 are copied and the third old part has no
    // counterpart; extra new parts keep the pose they were created with.
    const int32_t shared = std::min(old->parts->Count(), made->parts->Count());
    for (int32_t i = 0; i < shared; ++i)
    {
        Ref<SnapAnchor> from = (*old->parts)[i];
        Ref<SnapAnchor> to = (*made->parts)[i];
        // Parts are paired by index, and a pair lacking an anchor or a pivot on either side is
        // skipped. The destination is the first argument.
        if (from && to && from->pivot && to->pivot)
            Ostrevan::ComponentExtensions::CopyTransform(to->pivot, from->pivot);
    }
    if (connector)
        connector->EndEdit();
    if (holder)
    {
        Ref<ElementHolder> oldHolder = old->GetComponentInChildren<ElementHolder>(true);
        Ref<ElementHolder> newHolder = made->GetComponentInChildren<ElementHolder>(true);
        if (Ref<LevelEditorObject> element = oldHolder ? oldHolder->get_Held() : nullptr; element && newHolder)
        {
            // The element leaves the old holder before it joins the new one, and both steps come
            // before the old object is destroyed, so it is no longer attached there when that
            // happens.
            oldHolder->Detach(element);
            newHolder->Attach(element);
        }
    }
    factory->Destroy(old);
    // Comes last, when the pivots have their final poses and the held element has been handed
    // over.
    made->RefreshPhysics();
}
} // namespace Brenvik

/*
 * Starts a placement on a click and keeps it in step with the building controller's tool. The
 * click goes through KindPlacement to the placement tool, whose placementChanged event comes back
 * to OnPlacementChanged and may restore the previous building tool. A refresh works the other way:
 * when the controller has moved to another tool, it cancels the interaction. The listening flag is
 * shared by activation, deactivation and refresh, so the handler is added once at most.
 */
#include "Game/EditorControls/Placement/KindPlacementButton.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelState/ICurrentLevelSource.h"
#include "Game/LevelState/ILevelProvider.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"

namespace Brenvik
{
using KindPlacement::SetListening;
using KindPlacement::Untracked;

Ref<System::Object> KindPlacementButton::OnInitialize()
{
    // This one delegate is used for adding as well as removing the handler.
    m_OnPlacementChanged = System::Action<>::Bind<&KindPlacementButton::OnPlacementChanged>(this);
    const Ref<System::String> any;
    Ref<Ostrevan::RoutineSet> steps = Ostrevan::RoutineSet::From(ButtonClickHandler::OnInitialize());
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<ObjectPlacementTool>(this, placementTool, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<EditorInteractionState>(this, editorState, any, Untracked()));
    Ostrevan::RoutineSet::AddStep(steps, ResolveComponent<KindSource>(this, kindSource, any, Untracked()));
    // The controller is resolved with the default options, unlike the untracked lookups around it,
    // so that a change of its tool leads to OnRefresh.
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

void KindPlacementButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    // IsToolKnown stands first because it guards the read of the source's value. If that value is
    // 3, a current tool of 3 returns here, while 5 goes on to cancel unless the editor is idle.
    if (!KindPlacement::IsToolKnown(toolSource) || !buildingController || !editorState ||
        buildingController->currentTool == toolSource->get_Value() || editorState->get_Mode() == EditorMode::Idle)
        return;
    const bool wasListening = listening;
    // A placementChanged raised by the cancel would otherwise reach OnPlacementChanged, which
    // could select the previous tool over the one just taken. Restoring wasListening instead of
    // true keeps an inactive button unsubscribed.
    SetListening(placementTool, m_OnPlacementChanged, listening, false);
    if (placementTool)
        placementTool->CancelInteraction();
    SetListening(placementTool, m_OnPlacementChanged, listening, wasListening);
}

void KindPlacementButton::OnClick()
{
    KindPlacement::BeginPlacingKind(kindSource, registry, placementTool);
    OnPointerUp(nullptr);
}

void KindPlacementButton::OnPlacementChanged()
{
    // A change that leaves the editor in another mode, such as the start of a placement, is not an
    // end and must not switch tools.
    if (!levelProvider || !buildingController || !editorState || editorState->get_Mode() != EditorMode::Idle ||
        !Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(levelProvider.GetObject())))
        return;
    Ref<PlayableEntry> level = levelProvider->GetCurrentLevel();
    // A level that fails the cast is turned away before its kind is read.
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

void KindPlacementButton::OnPointerUp(Ref<QuarnEngine::UI::PointerEventData> eventData)
{
    // A call that carries event data does nothing; the null passed by OnClick leads to a release
    // with a fresh event.
    if (!button || eventData)
        return;
    button->OnPointerUp(ScriptRuntime::New<QuarnEngine::UI::PointerEventData>());
}
} // namespace Brenvik

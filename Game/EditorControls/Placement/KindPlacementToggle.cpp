/*
 * Ties a toggle's on state to placing one kind of object and to one building tool. Taking the tool
 * switches the toggle on during a refresh, its value change starts the placement, and switching it
 * off cancels. When the placement tool reports a change and the editor is idle again, the
 * controller gets its previous tool back. The toggle listener and the placement subscription are
 * both held between activation and deactivation.
 */
#include "Game/EditorControls/Placement/KindPlacementToggle.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
using KindPlacement::SetListening;
using KindPlacement::Untracked;

Ref<System::Object> KindPlacementToggle::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> KindPlacementToggle::InitializeSteps()
{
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
    // The toggle is fetched once the lookups are complete; until then it is null, which the other
    // methods check for.
    co_yield Ostrevan::RoutineSet::Complete(steps);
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
    // Setting isOn while the listener is attached runs OnToggleChanged and so starts the
    // placement. The test for a toggle that is still off keeps later refreshes from starting it
    // again. Another tool being current changes nothing here.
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

void KindPlacementToggle::OnPlacementChanged()
{
    if (!toggle)
        return;
    // Selecting a tool may change the toggle, and with the listener attached an off value would
    // run CancelInteraction from inside this handler. There must be no return between the removal
    // and the adding below, or the toggle would stop responding.
    toggle->onValueChanged->RemoveListener(m_OnToggleChanged);
    // With current tool 4 and previous tool 1, the end of a placement selects 1; a toggle that is
    // already off leaves the controller alone.
    if (toggle->get_isOn() && editorState && editorState->get_Mode() == EditorMode::Idle && buildingController)
        buildingController->SelectTool(buildingController->previousTool);
    toggle->onValueChanged->AddListener(m_OnToggleChanged);
}
} // namespace Brenvik

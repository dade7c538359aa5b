#pragma once
// The kind placement toggle of the editor's panels, which places its kind source's kind under the pointer while on and
// stands for one building tool. Main thread.
#include "Game/EditorControls/Placement/KindPlacement.h"
#include "Game/EditorTools/KindPalette/EditorObjectKindHolder.h"
#include "ScriptAPI/UI/Toggle.h"

namespace Brenvik
{
class BridgeController;
class EditorInteractionState;
class EditorObjectRegistry;
class ObjectPlacementTool;

// Switches on (placing) when its building tool is taken and cancels the placement when switched off; when
// a placement ends while it is on and the editor is idle, the building controller gets its previous tool
// back.
class KindPlacementToggle final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(KindPlacementToggle, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // On while the building controller's tool is the toggle's.
    void OnRefresh() override;
    // On: placing starts; off: the placement is cancelled.
    void OnToggleChanged(bool on);
    void OnPlacementChanged();
    void ShowKindHint() { KindPlacement::ShowKindHint(kindHolder, kindSource); }
    void ClearKindHint() { KindPlacement::ClearKindHint(kindHolder, kindSource); }

    Ref<KindSource> kindSource;
    Ref<EditorObjectKindHolder> kindHolder;
    Ref<EditorInteractionState> editorState;
    Ref<ObjectPlacementTool> placementTool;
    Ref<EditorObjectRegistry> registry;
    Ref<BridgeController> buildingController;
    Ref<QuarnEngine::UI::Toggle> toggle;
    Ref<ToolSource> toolSource;
    bool listening = false;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN Ref<System::Action<bool>> m_OnToggleChanged;
    SCRIPT_HIDDEN Ref<System::Action<>> m_OnPlacementChanged;
};
} // namespace Brenvik

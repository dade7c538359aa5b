#pragma once
// The kind placement button of the editor's panels, which places its kind source's kind under the pointer and stands
// for one building tool. Main thread.
#include "Game/EditorControls/Placement/KindPlacement.h"
#include "Game/EditorTools/KindPalette/EditorObjectKindHolder.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"

namespace Brenvik
{
class BridgeController;
class EditorInteractionState;
class EditorObjectRegistry;
class ICurrentLevelSource;
class ObjectPlacementTool;

// Cancels its placement when another building tool is taken; when a placement ends while the editor is
// idle in a catalogue level made with the editor, the building controller gets its previous tool back.
// The kind hint shows its kind while the pointer is over it.
class KindPlacementButton final : public ButtonClickHandler,
                                  public QuarnEngine::UI::IPointerEnterHandler,
                                  public QuarnEngine::UI::IPointerExitHandler
{
    SCRIPT_CLASS(KindPlacementButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnRefresh() override;
    // Placing starts (when the kind may be placed), and the button looks released either way.
    void OnClick() override;
    void OnPlacementChanged();
    void OnPointerEnter(Ref<QuarnEngine::UI::PointerEventData> eventData) override;
    void OnPointerExit(Ref<QuarnEngine::UI::PointerEventData> eventData) override;
    // The button's own release: without event data the engine button is released as by the primary
    // button.
    void OnPointerUp(Ref<QuarnEngine::UI::PointerEventData> eventData);

    Ref<KindSource> kindSource;
    Ref<EditorObjectKindHolder> kindHolder;
    Ref<EditorInteractionState> editorState;
    Ref<ObjectPlacementTool> placementTool;
    Ref<EditorObjectRegistry> registry;
    Ref<BridgeController> buildingController;
    Ref<ICurrentLevelSource> levelProvider;
    Ref<ToolSource> toolSource;
    bool listening = false;

private:
    SCRIPT_HIDDEN Ref<System::Action<>> m_OnPlacementChanged;
};
} // namespace Brenvik

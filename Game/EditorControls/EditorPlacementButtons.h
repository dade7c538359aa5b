#pragma once
// The placement and selection buttons of the editor's panels: the deselect button; the kind placement
// button and toggle, which place their kind source's kind under the pointer and stand for one building
// tool; and the replacement of the selected object by another variant of its kind. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Menus/TargetedButton.h"
#include "Game/EditorTools/KindSources.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"
#include "ScriptAPI/UI/Toggle.h"

#include <cstdint>

namespace Brenvik
{
class BridgeController;
class EditorInteractionState;
class EditorObjectRegistry;
class ICurrentLevelSource;
class IEditorSelectionSource;
class ObjectPlacementTool;
namespace Session
{
class SelectionManager;
}

using ToolSource = Ostrevan::ValueNode<int32_t>;

// Clears the selection while nothing is under way and drops the held object while one is being placed;
// in any other interaction mode it does nothing.
class DeselectButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(DeselectButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<EditorInteractionState> editorState;
    Ref<ObjectPlacementTool> placementTool;
    Ref<Session::SelectionManager> selection;
};

// What the two placement components share.
namespace KindPlacement
{
// The name of the kind hint holder both find.
constexpr const char* kKindHintName = "Kind Hint";

void BeginPlacingKind(const Ref<KindSource>& kindSource, const Ref<EditorObjectRegistry>& registry,
                      const Ref<ObjectPlacementTool>& placementTool);
void ShowKindHint(const Ref<EditorObjectKindHolder>& holder, const Ref<KindSource>& kindSource);
// Only while the holder shows this source's kind.
void ClearKindHint(const Ref<EditorObjectKindHolder>& holder, const Ref<KindSource>& kindSource);
// Subscribes or unsubscribes the handler to the tool's placementChanged once, keeping listening.
void SetListening(const Ref<ObjectPlacementTool>& tool, const Ref<System::Action<>>& handler, bool& listening, bool on);
// Whether the tool source finished initialising.
bool IsToolKnown(const Ref<ToolSource>& toolSource);
} // namespace KindPlacement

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

// Replaces the selected object by a copy of the chosen variant at its place, orientation and part poses.
class ReplaceWithVariantButton final : public TargetedButton<IEditorSelectionSource>
{
    SCRIPT_CLASS(ReplaceWithVariantButton, TargetedButton<IEditorSelectionSource>)

public:
    Ref<System::Object> OnInitialize() override;
    // While both sources are initialised: the selected object's replacement, made in one initialisation
    // batch.
    void OnClick() override;

    Ref<VariantSource> variantSource;

private:
    SCRIPT_HIDDEN void Replace(const Ref<LevelEditorObject>& old, const Ref<EditorObjectVariant>& variant);
};
} // namespace Brenvik

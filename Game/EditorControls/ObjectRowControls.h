#pragma once
// More of a level object's editor interface (the owner is the selection source's selected object): the
// frame shown while the editor selected the owner, the row buttons that add and remove the owner's row
// items, the delete button, the button that hands the owner's indexed component to the path tool and the
// adapter that passes such a component on, the canvas groups usable while a portal can still connect or
// while the owner's state is on, the switch that hides the handle groups the owner does not show, and the
// source of the registry's first object of the sought kind. Each re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Menus/CanvasGroupInteractable.h"
#include "Game/Menus/TargetedButton.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/Switches/IndexedComponent.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/StandardScripts/Values/ComponentValueNode.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

#include <cstdint>

namespace Brenvik
{
class ConnectionTool;
class EditorObjectRegistry;
class IHighlightElement;
class ObjectDeleteTool;
class SwitchableRow;
namespace Session
{
class SelectionManager;
}

// Shown while the editor's selection is set and is the owner, once the source initialised.
class SelectedByEditorVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(SelectedByEditorVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<Session::SelectionManager> selection;
};

// Takes the owner's row once the source resolved, and is interactable while the row can take one more
// item (re-evaluated at every change of the row).
class AddRowItemButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(AddRowItemButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void UpdateInteractable();
    void OnClick() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<SwitchableRow> itemRow;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void OnRowChanged(Ostrevan::IChangeSource* row) { UpdateInteractable(); }
};

class RemoveRowItemButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(RemoveRowItemButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    // The row's last item, when it has one.
    void OnClick() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<SwitchableRow> itemRow;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};

// For a buried link (kind 98), interactable while the row among its parents holds an item.
class DeleteObjectButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(DeleteObjectButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnClick() override;

    Ref<ObjectDeleteTool> deleteTool;
    Ref<IEditorSelectionSource> selectionSource;
};

// Holds an indexed component for the path tool's panel.
class IndexedComponentHolder final : public Ostrevan::ValueNode<IndexedComponent>
{
    SCRIPT_CLASS(IndexedComponentHolder, Ostrevan::ValueNode<IndexedComponent>)

public:
    Ref<IndexedComponent> Compute() override { return currentValue; }
};

using IndexedComponentPassThroughNode = Ostrevan::OneSourceValueNode<IndexedComponent, IndexedComponent>;

// Its source's indexed component unchanged: the path tool's button reads the panel's component from
// another object.
class IndexedComponentPassThroughAdapter final : public IndexedComponentPassThroughNode
{
    SCRIPT_CLASS(IndexedComponentPassThroughAdapter, IndexedComponentPassThroughNode)

public:
    Ref<IndexedComponent> Transform(Ref<IndexedComponent> component) override { return component; }
};

// Interactable while the entry source's indexed component names an entry (one that names none is reset);
// a click hands the owner's indexed component to the panel and switches the editor to its path tool.
class ToolModeTwoButton final : public TargetedButton<IEditorSelectionSource>
{
    SCRIPT_CLASS(ToolModeTwoButton, TargetedButton<IEditorSelectionSource>)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnClick() override;

    Ref<IndexedComponentHolder> targetPanel;
    Ref<Ostrevan::ValueNode<IndexedComponent>> entrySource;
};

// For a portal (kind 4): usable while the highlight registry holds more than three elements of the
// owner's element class. The element is cached until the next change or deactivation.
class ConnectableGroup final : public CanvasGroupInteractable
{
    SCRIPT_CLASS(ConnectableGroup, CanvasGroupInteractable)

public:
    Ref<System::Object> OnInitialize() override;
    // Clears the cached element and makes the group unusable.
    void OnDependenciesReset();
    void OnPreRefresh() override;
    void OnDeactivate() override;
    void OnRefresh() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<ConnectionTool> connectionTool;
    Ref<IHighlightElement> cachedElement;
};

// Usable while the owner's bool state is on; unusable before the source initialised.
class ComponentFlagGroup final : public CanvasGroupInteractable
{
    SCRIPT_CLASS(ComponentFlagGroup, CanvasGroupInteractable)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<IEditorSelectionSource> selectionSource;
};

// Hides firstChild unless the owner shows its second handle group, secondChild unless it shows its first;
// it never shows either.
class CapabilityChildSwitch final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CapabilityChildSwitch, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<QuarnEngine::GameObject> firstChild;
    Ref<QuarnEngine::GameObject> secondChild;
};

using RegistryObjectNode = Ostrevan::ComponentValueNode<EditorObjectRegistry, LevelEditorObject>;

// The first object of the registry, in its list order, whose kind is 97; none when there is none.
class Kind97ObjectSource final : public RegistryObjectNode
{
    SCRIPT_CLASS(Kind97ObjectSource, RegistryObjectNode)

public:
    SCRIPT_HIDDEN static constexpr EditorObjectKindId kSoughtKind = EditorObjectKinds::FromNumber(97);

    Ref<LevelEditorObject> Transform(Ref<EditorObjectRegistry> registry) override;
};
} // namespace Brenvik

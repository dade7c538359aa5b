#pragma once
// Small components of the editor scene: ObjectListContributor puts its objects into a shared object list
// while it is enabled; TouchTargetScaler widens its object by half while the player uses touch, so that a
// finger hits it, and has its box colliders rebuilt after each change; SelectionKindVisibility shows its
// children only while the selected object is of one of its kinds; and two value types: a source passing
// its input object on unchanged and a holder of an object. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
class FarseerBoxCollider;
class InputModeController;

// The shared list the contributors fill; its change listeners hear of every contribution and removal.
class SharedObjectList final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SharedObjectList, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> objects;
};

class ObjectListContributor final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ObjectListContributor, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    // The items join the target's list, which then notifies.
    void OnActivate() override;
    // Each item leaves the target's list (its first equal entry, when there is one); the list notifies
    // also when none was there.
    void OnDeactivate() override;

    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> items;
    Ref<SharedObjectList> target;
};

class TouchTargetScaler final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TouchTargetScaler, Ostrevan::ExtendedBehaviour)

public:
    // The x scale while the input is touch.
    SCRIPT_HIDDEN static constexpr float kTouchWidening = 1.5f;

    // Keeps the scale and the child box colliders, which stay off until a body is there for them.
    void Awake() override;
    Ref<System::Object> OnInitialize() override;
    // The width by the input mode, then every collider's shape again.
    void OnRefresh() override;

    Ref<InputModeController> inputMode;
    Ref<System::Array<FarseerBoxCollider>> colliders;
    QuarnEngine::Vector3 baseScale{1.0f, 1.0f, 1.0f};

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};

class SelectionKindVisibility final : public TypedUiVisibilityController<IEditorSelectionSource>
{
    SCRIPT_CLASS(SelectionKindVisibility, TypedUiVisibilityController<IEditorSelectionSource>)

public:
    void Ctor();
    // Shown while the source is initialised and its selected object's kind is listed.
    void OnRefresh() override;

    Ref<System::Collections::Generic::List<int32_t>> kinds;
};

using EditorObjectPassThroughNode = Ostrevan::OneSourceValueNode<LevelEditorObject, LevelEditorObject>;

class PassThroughSource final : public EditorObjectPassThroughNode
{
    SCRIPT_CLASS(PassThroughSource, EditorObjectPassThroughNode)

public:
    Ref<LevelEditorObject> Transform(Ref<LevelEditorObject> value) override { return value; }
};

// A recompute keeps the value it was given.
class EditorValueHolder final : public Ostrevan::ValueNode<QuarnEngine::GameObject>
{
    SCRIPT_CLASS(EditorValueHolder, Ostrevan::ValueNode<QuarnEngine::GameObject>)

public:
    Ref<QuarnEngine::GameObject> Compute() override { return currentValue; }
};
} // namespace Brenvik

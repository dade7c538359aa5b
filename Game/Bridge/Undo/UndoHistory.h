#pragma once
// UndoHistory: the bridge's undo steps. A step is a group of records (links created or removed); undoing a
// step replays its records newest first against the bridge controller. A group may be opened at a touch
// position so that the next deletions at the same place join it. A snapshot keeps the steps across a
// rebuild of the bridge. Every change of the steps (a record outside a group, a closed group, an undo, a
// clear) raises Changed; an end without its begin is refused with a warning. Main thread only.
#include "Game/Bridge/Undo/UndoStep.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class BridgeController;

class UndoHistory final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(UndoHistory, Ostrevan::ExtendedBehaviour)

public:
    // One a scene: the bridge controller finds it by its type.
    bool IsSingletonObject() override { return true; }
    void Ctor();

    int32_t get_StepCount();
    // Into the open group, else as a step of its own.
    void Push(Ref<UndoRecord> record);
    // Replays the newest step; false when there is none.
    bool Undo();
    void Clear();
    // With continuePrevious (and a step to join) the coming records join the newest step.
    void BeginGroup(bool continuePrevious, QuarnEngine::Vector2 position, bool hasPosition);
    void EndGroup();
    bool TryGetLastGroupPosition(ScriptRuntime::Out<QuarnEngine::Vector2> position);
    void TakeSnapshot();
    void RestoreSnapshot();
    bool HasSnapshot() { return static_cast<bool>(snapshot); }

    Ref<System::Collections::Generic::List<UndoStep>> steps;
    Ref<System::Collections::Generic::List<UndoStep>> snapshot;
    Ref<UndoStep> openGroup;
    int32_t groupDepth = 0;
    QuarnEngine::Vector2 lastGroupPosition{};
    bool hasLastGroupPosition = false;
    SCRIPT_EVENT(Changed, System::Action<>)

private:
    SCRIPT_HIDDEN void RaiseChanged();
};
} // namespace Brenvik

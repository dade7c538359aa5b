/*
 * Keeps the undo steps in a list, oldest first, and replays them from its end. A pushed record
 * joins the open group or becomes a step of its own. Groups nest by a depth count, so just the
 * outermost begin and end open and close one. Snapshots copy the list but share the steps in it.
 */
#include "Game/Bridge/Undo/UndoHistory.h"

#include "Game/Bridge/BridgeController.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
using Records = System::Collections::Generic::List<UndoRecord>;
using Steps = System::Collections::Generic::List<UndoStep>;
using QuarnEngine::Vector2;

void UndoHistory::Ctor()
{
    steps = ScriptRuntime::New<Steps>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

int32_t UndoHistory::get_StepCount()
{
    return steps->Count();
}

void UndoHistory::Push(Ref<UndoRecord> record)
{
    // The open group is already in the list, so the record needs no step of its own, and Changed
    // waits for EndGroup.
    if (openGroup)
    {
        openGroup->records->Add(record);
        return;
    }
    Ref<UndoStep> step = ScriptRuntime::New<UndoStep>();
    step->records->Add(record);
    steps->Add(step);
    RaiseChanged();
}

bool UndoHistory::Undo()
{
    if (steps->Count() == 0)
        return false;
    Ref<UndoStep> step = (*steps)[steps->Count() - 1];
    steps->RemoveAt(steps->Count() - 1);
    // Order matters when records touch the same link: after "created, removed", the replay creates
    // it again and then removes it, which leaves no link, as before the step.
    for (int32_t i = step->records->Count() - 1; i >= 0; --i)
        (*step->records)[i]->Revert();
    // TryGetLastGroupPosition now answers false until a group is begun with a position.
    hasLastGroupPosition = false;
    RaiseChanged();
    return true;
}

void UndoHistory::Clear()
{
    steps->Clear();
    openGroup = nullptr;
    groupDepth = 0;
    hasLastGroupPosition = false;
    RaiseChanged();
}

void UndoHistory::BeginGroup(bool continuePrevious, Vector2 position, bool hasPosition)
{
    // Depth 0 to 1 opens the group; a nested begin, 1 to 2, is just counted and its arguments are
    // ignored.
    if (groupDepth++ > 0)
        return;
    if (continuePrevious && steps->Count() > 0)
        openGroup = (*steps)[steps->Count() - 1];
    else
    {
        openGroup = ScriptRuntime::New<UndoStep>();
        // Listed at once, while still empty; EndGroup takes it out again if nothing was recorded.
        steps->Add(openGroup);
    }
    lastGroupPosition = position;
    hasLastGroupPosition = hasPosition;
}

void UndoHistory::EndGroup()
{
    if (groupDepth == 0)
    {
        QuarnEngine::Debug::LogWarning(SCRIPT_STR("Undo history: a group was ended that was never begun."), Ref<QuarnEngine::Object>(this));
        return;
    }
    if (--groupDepth > 0)
        return;
    // A group that recorded nothing is no step.
    if (openGroup && openGroup->records->Count() == 0)
        steps->Remove(openGroup);
    openGroup = nullptr;
    RaiseChanged();
}

void UndoHistory::RaiseChanged()
{
    if (Ref<System::Action<>> changed = Changed)
        changed->Invoke();
}

bool UndoHistory::TryGetLastGroupPosition(ScriptRuntime::Out<Vector2> position)
{
    // Written even when the answer is false, so callers must go by the result.
    position = lastGroupPosition;
    return hasLastGroupPosition;
}

void UndoHistory::TakeSnapshot()
{
    snapshot = ScriptRuntime::New<Steps>();
    for (int32_t i = 0; i < steps->Count(); ++i)
        snapshot->Add((*steps)[i]);
}

void UndoHistory::RestoreSnapshot()
{
    if (!snapshot)
        return;
    steps->Clear();
    for (int32_t i = 0; i < snapshot->Count(); ++i)
        steps->Add((*snapshot)[i]);
}
} // namespace Brenvik

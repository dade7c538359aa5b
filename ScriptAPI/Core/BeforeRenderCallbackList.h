#pragma once
// QuarnEngine.BeforeRenderCallbackList: the actions the player runs once per frame just before it
// renders (the player loop's frame-started step calls Application.InvokeOnBeforeRender), in ascending
// order; actions of equal order run in the order they were added. The list may change while it runs
// (the rules: at the class). Threads: any thread; one lock (re-entrant, for actions that change the
// list) orders the changes and the run.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// An action added from inside a running action joins from the next run (so no action runs twice, or
// out of order, in one frame), and a removed action that has not run in this frame does not run. An
// exception leaving an action ends the run (the engine logs it); the next frame runs the whole list
// again.
class BeforeRenderCallbackList final : public System::Object
{
    SCRIPT_CLASS(BeforeRenderCallbackList, System::Object)

public:
    // One action and its place in the run; a removed action leaves its block with a null callback
    // until the list is compacted.
    class OrderBlock final : public System::Object
    {
        SCRIPT_CLASS(OrderBlock, System::Object)

    public:
        int32_t order = 0;
        ScriptRuntime::Ref<System::Action<>> callback;
    };

    // A null action is ignored. The same action may be added twice; it then runs twice.
    static void Add(int32_t order, ScriptRuntime::Ref<System::Action<>> callback);
    // Removes the last added block of an equal action (also one added in this frame's run); false when
    // there is none.
    static bool Remove(ScriptRuntime::Ref<System::Action<>> callback);
    // Blocks waiting to run, the ones added during a run included.
    static int32_t GetCount();
    // Runs every block's action from the first to the last.
    static void Invoke();

private:
    static void EnsureLists();
    static void InsertOrdered(const ScriptRuntime::Ref<OrderBlock>& block);
    static void FinishRun();

    static inline ScriptRuntime::Ref<System::Collections::Generic::List<OrderBlock>> s_Blocks;
    // Added while the list runs; they join the list when the run ends.
    static inline ScriptRuntime::Ref<System::Collections::Generic::List<OrderBlock>> s_AddedDuringRun;
    // An action that makes the list run again inside its own run finds it running: nothing more runs.
    static inline bool s_Running = false;
};
} // namespace QuarnEngine

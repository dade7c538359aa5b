#pragma once
// The scheduler of the UI element toolkit and its items. An element hands it an action (Execute) and gets
// back an item that runs it on the main thread, from one step of the player loop (after late update,
// with the rect transform step), while the element is attached to a panel: first at the next step, then
// again once its repeat interval (milliseconds of the loop's unscaled time) has passed. Its stop
// condition, asked before each run, ends it for good.
// While the scheduler runs its items (a transaction) additions and removals wait in their own lists; an
// item unscheduled and scheduled again in one transaction stays scheduled. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::UIElements
{
class VisualElement;
class UiScheduler;

// Milliseconds since start-up: the replaceable callback when one is set, else the real time since
// start-up, truncated to whole milliseconds.
class UiTimeSource : public System::Object
{
    SCRIPT_CLASS(UiTimeSource, System::Object)

public:
    static int64_t NowMs();
    static void SetTimeSinceStartup(ScriptRuntime::Ref<System::Func<int64_t()>> source) { s_Source = source; }

    static inline ScriptRuntime::Ref<System::Func<int64_t()>> s_Source;
};

class UiScheduledItem : public System::Object
{
    SCRIPT_CLASS(UiScheduledItem, System::Object)

public:
    // Repeat every interval milliseconds (0: every step); returns the item.
    ScriptRuntime::Ref<UiScheduledItem> Every(int64_t intervalMs);
    // End when the condition answers true; returns the item.
    ScriptRuntime::Ref<UiScheduledItem> Until(ScriptRuntime::Ref<System::Func<bool()>> stopCondition);
    bool get_isActive() { return m_Active; }
    ScriptRuntime::Ref<VisualElement> get_element() { return m_Element; }
    int64_t get_startMs() { return m_StartMs; }
    // Active again from now, scheduled on its scheduler; nothing while active.
    void Resume();
    // Inactive, unscheduled; nothing while inactive.
    void Pause();
    // On: the item follows its element's panel (resumed while the element is in one, paused while not).
    void SetPanelTracking(bool on);
    bool get_isTrackingPanel() { return m_TracksPanel; }
    // Told by the scheduler when the item leaves it.
    virtual void OnItemUnscheduled() { m_Active = false; }

    // One step of the loop at that time: ends, waits or runs (see the file comment).
    SCRIPT_HIDDEN void Step(int64_t nowMs);
    // The element joined or left a panel (through the element's attach and detach callbacks).
    SCRIPT_HIDDEN void OnElementPanelChanged(bool attached);

    // The two shared conditions.
    static bool AlwaysTrue() { return true; }
    static bool AlwaysFalse() { return false; }

    ScriptRuntime::Ref<VisualElement> m_Element;
    ScriptRuntime::Ref<UiScheduler> m_Scheduler;
    ScriptRuntime::Ref<System::Action<>> m_Action;
    ScriptRuntime::Ref<System::Func<bool()>> m_StopCondition;
    int64_t m_IntervalMs = 0;
    int64_t m_LastRunMs = 0;
    int64_t m_StartMs = 0;
    bool m_HasRun = false;
    bool m_Active = true;
    bool m_TracksPanel = false;
};

class UiScheduler : public System::Object
{
    SCRIPT_CLASS(UiScheduler, System::Object)

public:
    void Ctor();
    // A new item running the action for this scheduler's element, scheduled.
    ScriptRuntime::Ref<UiScheduledItem> Execute(ScriptRuntime::Ref<System::Action<>> action);
    // A null item is ignored. Scheduling a held item and unscheduling one the scheduler does not hold
    // raise ArgumentException.
    void Schedule(ScriptRuntime::Ref<UiScheduledItem> item);
    void Unschedule(ScriptRuntime::Ref<UiScheduledItem> item);
    bool IsScheduled(ScriptRuntime::Ref<UiScheduledItem> item);
    // Runs this scheduler's items once inside a transaction, then applies what waited.
    void UpdateScheduledItems();
    int32_t get_scheduledCount() { return m_ScheduledItems->Count(); }
    // Runs the schedulers of every element once.
    static void StepAll();
    // Marks a transaction, as a run of the items does (for code that runs items itself).
    void BeginTransaction() { m_TransactionMode = true; }
    void EndTransaction();

    SCRIPT_HIDDEN VisualElement* m_Element = nullptr; // the owner, which outlives its scheduler

    using ItemList = System::Collections::Generic::List<UiScheduledItem>;
    ScriptRuntime::Ref<ItemList> m_ScheduledItems;
    ScriptRuntime::Ref<ItemList> m_ItemsToAdd;
    ScriptRuntime::Ref<ItemList> m_ItemsToRemove; // a set: an item at most once
    bool m_TransactionMode = false;

    static inline ScriptRuntime::Ref<System::Collections::Generic::List<UiScheduler>> s_Schedulers;
    // StepAll as the callback the player-loop step hands the profiling update hook.
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<System::Action<>> s_StepAllCallback;
};
} // namespace QuarnEngine::UIElements

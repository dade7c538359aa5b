#pragma once
// The scheduler of the UI element toolkit: an element hands it an action and gets back an item that
// runs it on the main thread, from one step of the player loop (after late update, with the rect
// transform step), while the element is attached to a panel: first at the next step, then again once
// its repeat interval (milliseconds of unscaled time) has passed. Its stop condition, asked before each
// run, ends it for good. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::UIElements
{
class VisualElement;

class ScheduledItem : public System::Object
{
    SCRIPT_CLASS(ScheduledItem, System::Object)

public:
    // Repeat every interval milliseconds (0: every step); returns the item.
    ScriptRuntime::Ref<ScheduledItem> Every(int64_t intervalMs);
    // End when the condition answers true; returns the item.
    ScriptRuntime::Ref<ScheduledItem> Until(ScriptRuntime::Ref<System::Func<bool()>> stopCondition);
    bool get_isActive() { return m_Active; }
    ScriptRuntime::Ref<VisualElement> get_element() { return m_Element; }

    // One step of the loop at that time: ends, waits or runs (see the file comment).
    SCRIPT_HIDDEN void Step(int64_t nowMs);

    ScriptRuntime::Ref<VisualElement> m_Element;
    ScriptRuntime::Ref<System::Action<>> m_Action;
    ScriptRuntime::Ref<System::Func<bool()>> m_StopCondition;
    int64_t m_IntervalMs = 0;
    int64_t m_LastRunMs = 0;
    bool m_HasRun = false;
    bool m_Active = true;
};

class Scheduler : public System::Object
{
    SCRIPT_CLASS(Scheduler, System::Object)

public:
    // A new item running the action for this scheduler's element.
    ScriptRuntime::Ref<ScheduledItem> Execute(ScriptRuntime::Ref<System::Action<>> action);
    // Runs the items of attached elements once; ended items are dropped.
    static void StepAll();

    SCRIPT_HIDDEN VisualElement* m_Element = nullptr; // the owner, which outlives its scheduler

    static inline ScriptRuntime::Ref<System::Collections::Generic::List<ScheduledItem>> s_Items;
};
} // namespace QuarnEngine::UIElements

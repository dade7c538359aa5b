/*
 * Keeps the scheduled items of every scheduler in one static list and steps them from a player
 * loop callback. Execute appends an item, StepAll gives each one the same time in milliseconds,
 * and items that have ended are removed after the pass.
 */
#include "ScriptAPI/Core/UIElements/Scheduler.h"

#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/UIElements/VisualElement.h"

#include <cmath>

namespace QuarnEngine::UIElements
{
namespace
{
void StepSchedulers()
{
    Scheduler::StepAll();
}
} // namespace

ScriptRuntime::Ref<ScheduledItem> ScheduledItem::Every(int64_t intervalMs)
{
    m_IntervalMs = intervalMs;
    return ScriptRuntime::Ref<ScheduledItem>(this);
}

ScriptRuntime::Ref<ScheduledItem> ScheduledItem::Until(ScriptRuntime::Ref<System::Func<bool()>> stopCondition)
{
    m_StopCondition = stopCondition;
    return ScriptRuntime::Ref<ScheduledItem>(this);
}

void ScheduledItem::Step(int64_t nowMs)
{
    // A detached item stays in the list and keeps its last run time, so it may run at once when
    // attached again.
    if (!m_Active || !m_Element || !m_Element->get_panel())
        return;
    // Asked at each step while attached, even before the interval has passed, so an item can end
    // between runs.
    if (m_StopCondition && m_StopCondition->Invoke())
    {
        m_Active = false;
        return;
    }
    // With an interval of 100 and a last run at 1000, 1099 waits and 1100 runs; the first run
    // never waits.
    if (m_HasRun && nowMs - m_LastRunMs < m_IntervalMs)
        return;
    m_HasRun = true;
    m_LastRunMs = nowMs;
    if (m_Action)
        m_Action->Invoke();
}

ScriptRuntime::Ref<ScheduledItem> Scheduler::Execute(ScriptRuntime::Ref<System::Action<>> action)
{
    // The first item ever scheduled creates the list and sets up the loop callback.
    if (!s_Items)
    {
        s_Items = ScriptRuntime::New<System::Collections::Generic::List<ScheduledItem>>();
        PlayerLoopCallback& slot = GetPlayerLoopStepTable().callbacks[kPostLateUpdateUpdateRectTransform];
        if (slot == nullptr)
            slot = &StepSchedulers;
    }
    ScriptRuntime::Ref<ScheduledItem> item = ScriptRuntime::New<ScheduledItem>();
    item->m_Element = ScriptRuntime::Ref<VisualElement>(m_Element);
    item->m_Action = action;
    s_Items->Add(item);
    return item;
}

void Scheduler::StepAll()
{
    if (!s_Items)
        return;
    const int64_t now = std::llround(static_cast<double>(Time::get_unscaledTime()) * 1000.0);
    // Items scheduled by a running action wait for the next step.
    const int32_t count = s_Items->Count();
    // The second bound covers a list that gets shorter while an action runs.
    for (int32_t i = 0; i < count && i < s_Items->Count(); ++i)
        (*s_Items)[i]->Step(now);
    // Walked backwards, so a removal does not shift the items still to be checked.
    for (int32_t i = s_Items->Count() - 1; i >= 0; --i)
        if (!(*s_Items)[i]->m_Active)
            s_Items->RemoveAt(i);
}
} // namespace QuarnEngine::UIElements

/*
 * Runs repeating actions for elements from one player-loop callback. The first Execute creates the
 * shared scheduler list and offers StepSchedulers to the loop; that passes StepAll through the
 * profiling hook, and StepAll has each listed scheduler step its own items. During such a pass
 * Schedule and Unschedule leave the main item list alone and queue their changes, which
 * EndTransaction applies. Resume and Pause keep an item's active flag in line with its place in
 * those lists.
 */
#include "ScriptAPI/UIElements/UiScheduler.h"

#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UIElements/UiProfilingHooks.h"
#include "ScriptAPI/UIElements/VisualElement.h"

#include <cmath>

namespace QuarnEngine::UIElements
{
using ScriptRuntime::Ref;

namespace
{
void StepSchedulers()
{
    // Made once and reused, so a frame does not create a new delegate.
    if (!UiScheduler::s_StepAllCallback)
        UiScheduler::s_StepAllCallback = System::Action<>::FromLambda([] { UiScheduler::StepAll(); });
    UiProfilingHooks::Update(UiScheduler::s_StepAllCallback);
}

[[noreturn]] void ThrowItem(const char* what)
{
    ScriptRuntime::ThrowArgument(what, "item");
}
} // namespace

int64_t UiTimeSource::NowMs()
{
    if (s_Source)
        return s_Source->Invoke();
    // Widened to double before scaling, then cut off: 0.0625 s gives 62.5 and so 62, where the
    // rounding in UpdateScheduledItems would give 63.
    return static_cast<int64_t>(std::trunc(static_cast<double>(Time::get_realtimeSinceStartup()) * 1000.0));
}

Ref<UiScheduledItem> UiScheduledItem::Every(int64_t intervalMs)
{
    m_IntervalMs = intervalMs;
    return Ref<UiScheduledItem>(this);
}

Ref<UiScheduledItem> UiScheduledItem::Until(Ref<System::Func<bool()>> stopCondition)
{
    m_StopCondition = stopCondition;
    return Ref<UiScheduledItem>(this);
}

void UiScheduledItem::Resume()
{
    if (m_Active && m_Scheduler && m_Scheduler->IsScheduled(Ref<UiScheduledItem>(this)))
        return;
    m_Active = true;
    m_StartMs = UiTimeSource::NowMs();
    if (m_Scheduler)
        m_Scheduler->Schedule(Ref<UiScheduledItem>(this));
}

void UiScheduledItem::Pause()
{
    if (!m_Active)
        return;
    m_Active = false;
    // Unschedule throws for an item the scheduler does not hold, so membership is asked first.
    if (m_Scheduler && m_Scheduler->IsScheduled(Ref<UiScheduledItem>(this)))
        m_Scheduler->Unschedule(Ref<UiScheduledItem>(this));
}

void UiScheduledItem::SetPanelTracking(bool on)
{
    // Without this exit a repeated call with true would list the item twice among the element's
    // trackers.
    if (on == m_TracksPanel)
        return;
    m_TracksPanel = on;
    if (!m_Element)
        return;
    if (on)
    {
        m_Element->m_PanelTrackers.push_back(Ref<UiScheduledItem>(this));
        // The attach notice for the current panel has already gone out, so the item is resumed
        // here.
        if (m_Element->get_panel())
            Resume();
        return;
    }
    std::erase_if(m_Element->m_PanelTrackers, [this](const Ref<UiScheduledItem>& item) { return item.Get() == this; });
    Pause();
}

void UiScheduledItem::OnElementPanelChanged(bool attached)
{
    if (attached)
        Resume();
    else
        Pause();
}

void UiScheduledItem::Step(int64_t nowMs)
{
    // Outside a panel the item stays active and scheduled; it only skips the step.
    if (!m_Active || !m_Element || !m_Element->get_panel())
        return;
    // Asked ahead of the interval test, so the condition is evaluated even on steps where no run
    // is due.
    if (m_StopCondition && m_StopCondition->Invoke())
    {
        m_Active = false;
        return;
    }
    // With an interval of 100 and a last run at 1000, a step at 1050 waits and one at 1116 runs;
    // the next run is then due at 1216, not 1200. An interval of 0 passes whenever time has not
    // gone back.
    if (m_HasRun && nowMs - m_LastRunMs < m_IntervalMs)
        return;
    m_HasRun = true;
    // Recorded before the action, so a run that throws still counts and waits out its interval.
    m_LastRunMs = nowMs;
    if (m_Action)
        m_Action->Invoke();
}

void UiScheduler::Ctor()
{
    m_ScheduledItems = ScriptRuntime::New<ItemList>();
    m_ItemsToAdd = ScriptRuntime::New<ItemList>();
    m_ItemsToRemove = ScriptRuntime::New<ItemList>();
}

Ref<UiScheduledItem> UiScheduler::Execute(Ref<System::Action<>> action)
{
    if (!s_Schedulers)
    {
        s_Schedulers = ScriptRuntime::New<System::Collections::Generic::List<UiScheduler>>();
        PlayerLoopCallback& slot = GetPlayerLoopStepTable().callbacks[kPostLateUpdateUpdateRectTransform];
        if (slot == nullptr)
            slot = &StepSchedulers;
    }
    if (!s_Schedulers->Contains(Ref<UiScheduler>(this)))
        s_Schedulers->Add(Ref<UiScheduler>(this));
    Ref<UiScheduledItem> item = ScriptRuntime::New<UiScheduledItem>();
    item->m_Element = Ref<VisualElement>(m_Element);
    item->m_Scheduler = Ref<UiScheduler>(this);
    item->m_Action = action;
    item->m_StartMs = UiTimeSource::NowMs();
    Schedule(item);
    return item;
}

bool UiScheduler::IsScheduled(Ref<UiScheduledItem> item)
{
    // Answers as if the waiting changes were already applied.
    return (m_ScheduledItems->Contains(item) && !m_ItemsToRemove->Contains(item)) || m_ItemsToAdd->Contains(item);
}

void UiScheduler::Schedule(Ref<UiScheduledItem> item)
{
    if (!item)
        return;
    if (m_TransactionMode)
    {
        if (m_ItemsToRemove->Remove(item))
            return; // taken back: it stays scheduled
        if (m_ScheduledItems->Contains(item) || m_ItemsToAdd->Contains(item))
            ThrowItem("The item is already scheduled.");
        m_ItemsToAdd->Add(item);
        return;
    }
    if (m_ScheduledItems->Contains(item))
        ThrowItem("The item is already scheduled.");
    m_ScheduledItems->Add(item);
}

void UiScheduler::Unschedule(Ref<UiScheduledItem> item)
{
    if (!item)
        return;
    if (m_TransactionMode)
    {
        if (m_ItemsToRemove->Contains(item))
            ThrowItem("The item is already being unscheduled.");
        // Added in this same transaction, so the item has not reached the main list and dropping
        // the pending entry is enough.
        if (m_ItemsToAdd->Remove(item))
        {
            item->OnItemUnscheduled();
            return;
        }
        if (!m_ScheduledItems->Contains(item))
            ThrowItem("The item is not scheduled here.");
        m_ItemsToRemove->Add(item);
        item->OnItemUnscheduled();
        return;
    }
    if (!m_ItemsToAdd->Remove(item) && !m_ScheduledItems->Remove(item))
        ThrowItem("The item is not scheduled here.");
    item->OnItemUnscheduled();
}

void UiScheduler::EndTransaction()
{
    m_TransactionMode = false;
    for (int32_t i = 0; i < m_ItemsToRemove->Count(); ++i)
        m_ScheduledItems->Remove((*m_ItemsToRemove)[i]);
    m_ItemsToRemove->Clear();
    for (int32_t i = 0; i < m_ItemsToAdd->Count(); ++i)
        m_ScheduledItems->Add((*m_ItemsToAdd)[i]);
    m_ItemsToAdd->Clear();
}

void UiScheduler::UpdateScheduledItems()
{
    // Repeat intervals count the player loop's unscaled time, so a run follows the frames it runs in.
    const int64_t now = std::llround(static_cast<double>(Time::get_unscaledTime()) * 1000.0);
    BeginTransaction();
    // Items scheduled by a running action wait for the next step.
    try
    {
        for (int32_t i = 0; i < m_ScheduledItems->Count(); ++i)
        {
            Ref<UiScheduledItem> item = (*m_ScheduledItems)[i];
            // An earlier action in this pass may have unscheduled this item; it is still in the
            // main list but must not run.
            if (m_ItemsToRemove->Contains(item))
                continue;
            item->Step(now);
            // A stop condition clears m_Active without calling Unschedule, so the removal is
            // queued here. An item that paused itself is already queued, and the second test keeps
            // it from being listed twice.
            if (!item->m_Active && !m_ItemsToRemove->Contains(item))
                m_ItemsToRemove->Add(item);
        }
    }
    catch (...)
    {
        // Leaves transaction mode even on failure, or later changes would stay queued. Items after
        // the failing one wait for the next step.
        EndTransaction();
        throw;
    }
    EndTransaction();
}

void UiScheduler::StepAll()
{
    if (!s_Schedulers)
        return;
    // The count is taken once, so schedulers added by a running action start in the next pass; the
    // second test covers a list that shrinks.
    const int32_t count = s_Schedulers->Count();
    for (int32_t i = 0; i < count && i < s_Schedulers->Count(); ++i)
        (*s_Schedulers)[i]->UpdateScheduledItems();
}
} // namespace QuarnEngine::UIElements

/*
 * Combines the status of several awaitables into one, or produces a status by hand. Both groups
 * subscribe a single bound callback to the items they still wait for and keep those items in a
 * pending list. Once the outcome is decided they leave the remaining items, set their own status
 * and notify. The status is set before StatusChanged runs, because listeners read it from the
 * awaitable they are passed.
 */
#include "Libraries/StandardScripts/Routines/AwaitableGroups.h"

namespace Ostrevan
{
namespace
{
constexpr int32_t kDefaultCapacity = 2;
}

// --- AwaitAll ---
void AwaitAll::Ctor()
{
    Ctor(kDefaultCapacity);
}

void AwaitAll::Ctor(int32_t capacity)
{
    Object::Ctor();
    m_Pending = ScriptRuntime::New<System::Collections::Generic::List<IAwaitable>>(capacity);
    m_ItemCallback = StatusCallback::Bind<&AwaitAll::OnItemStatusChanged>(this);
}

// With an empty array, or one whose items have all completed, the status keeps its initial 2, so
// the group is done without a notification.
void AwaitAll::Ctor(Ref<System::Array<IAwaitable>> items)
{
    Ctor(items->Length());
    for (int32_t i = 0; i < items->Length(); ++i)
        Add((*items)[i]);
}

void AwaitAll::Add(Ref<IAwaitable> item)
{
    if (item.IsNull() || Status == kStatusFailed)
        return;
    int32_t status = item->get_Status();
    if (status == kStatusCompleted)
        return;
    if (status == kStatusFailed)
    {
        // Takes the same path as a later failure: the pending items are left, the status becomes 3
        // and listeners are told.
        OnItemStatusChanged(item.Get());
        return;
    }
    // Also reopens a group that had completed: adding a running item turns status 2 back into 1.
    Status = kStatusRunning; // without a notification
    m_Pending->Add(item);
    item->add_StatusChanged(m_ItemCallback);
}

Ref<AwaitAll> AwaitAll::With(Ref<IAwaitable> item)
{
    Add(item);
    return Ref<AwaitAll>(this);
}

void AwaitAll::OnItemStatusChanged(IAwaitable* item)
{
    int32_t old = Status;
    int32_t status = item->get_Status();
    if (status == kStatusCompleted)
    {
        item->remove_StatusChanged(m_ItemCallback);
        m_Pending->Remove(Ref<IAwaitable>(item));
        // With two items pending, the first completion leaves a count of 1 and status 1, so nobody
        // is notified; the second reaches 0 and sets 2.
        if (m_Pending->Count() == 0)
            Status = kStatusCompleted;
    }
    else if (status == kStatusFailed)
        FailWith();
    if (Status != old && !StatusChanged.IsNull())
        StatusChanged->Invoke(this);
}

// Sets the status without notifying; OnItemStatusChanged compares it with the old one and does
// that.
void AwaitAll::FailWith()
{
    for (int32_t i = 0; i < m_Pending->Count(); ++i)
        (*m_Pending)[i]->remove_StatusChanged(m_ItemCallback);
    m_Pending->Clear();
    Status = kStatusFailed;
}

// --- AwaitAny ---
Ref<StatusCallback> AwaitAny::NothingToDo()
{
    if (s_NothingToDo.IsNull())
        s_NothingToDo = StatusCallback::Static<&AwaitAny::Ignore>();
    return s_NothingToDo;
}

void AwaitAny::Ctor()
{
    Object::Ctor();
    // Installed before any item joins, because an item that is already done leads to Complete,
    // which invokes the list without a null test.
    StatusChanged = NothingToDo();
    m_Pending = ScriptRuntime::New<System::Collections::Generic::List<IAwaitable>>();
    m_ItemCallback = StatusCallback::Bind<&AwaitAny::OnItemStatusChanged>(this);
}

// With an empty array the group stays at status 0 until an item is added. Items after the first
// done one are not subscribed to.
void AwaitAny::Ctor(Ref<System::Array<IAwaitable>> items)
{
    Ctor();
    for (int32_t i = 0; i < items->Length(); ++i)
        Add((*items)[i]);
}

void AwaitAny::Add(Ref<IAwaitable> item)
{
    if (IsDone(this))
        return;
    if (IsDone(item.Get()))
    {
        Complete(item);
        return;
    }
    item->add_StatusChanged(m_ItemCallback);
    m_Pending->Add(item);
}

void AwaitAny::Complete(Ref<IAwaitable> item)
{
    Winner = item;
    for (int32_t i = 0; i < m_Pending->Count(); ++i)
        (*m_Pending)[i]->remove_StatusChanged(m_ItemCallback);
    m_Pending->Clear();
    Status = item->get_Status(); // a null item raises here, after pending was cleared
    StatusChanged->Invoke(this);
}

void AwaitAny::OnItemStatusChanged(IAwaitable* item)
{
    if (!IsDone(item))
        return;
    item->remove_StatusChanged(m_ItemCallback);
    // Only an item still pending can win: once Complete has cleared the list, a late notification
    // finds nothing to remove and the winner stands.
    if (m_Pending->Remove(Ref<IAwaitable>(item)))
        Complete(Ref<IAwaitable>(item));
}

// --- Signal ---
void Signal::Complete()
{
    if (IsDone(this))
        return;
    Status = kStatusCompleted;
    if (!StatusChanged.IsNull())
        StatusChanged->Invoke(this);
}

Ref<Signal> Signal::get_Done()
{
    if (s_Done.IsNull())
    {
        s_Done = ScriptRuntime::New<Signal>();
        s_Done->Complete();
    }
    return s_Done;
}

// --- Trigger ---
void Trigger::Fire()
{
    // Holds the list through the calls, whatever its callbacks do to the field. Without listeners
    // the status never leaves 1.
    Ref<StatusCallback> listeners = StatusChanged;
    if (listeners.IsNull())
        return;
    struct Rearm // also when a listener raises
    {
        Trigger* trigger;
        ~Rearm() { trigger->Status = kStatusRunning; }
    } rearm{this};
    // Listeners such as CompletionRelay test the status of the awaitable they are given, so it has
    // to read 2 while they run.
    Status = kStatusCompleted;
    listeners->Invoke(this);
}

} // namespace Ostrevan

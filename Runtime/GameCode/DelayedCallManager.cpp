/*
 * Keeps delayed callbacks in a multimap sorted by due time, with a hash index from instance ID to
 * the same entries for look-ups and cancels. Immediate requests go straight into both containers,
 * while deferred ones sit in their owner's slot on a waiting list that scheduling, cancelling,
 * queries, updates and clearing turn into entries first. An update walks from the earliest entry
 * to the current time and takes each call it runs out of the containers before calling out, so
 * callbacks can change the set. The walk position is a member that both Erase overloads keep
 * valid. Delayed object destruction at the end is a client of the same schedule.
 */
#include "Runtime/GameCode/DelayedCallManager.h"

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(DelayedCallManager, 98, "", TypeFlags::None)

namespace DelayedCallManagerCpp
{
// Room for a node of the call set (tree links, due time, call) and of the index.
constexpr uint32_t kNodeBlockSize = 128;

// Stays all zero when there is no time manager, so a call made then is due at its bare delay and
// counts frames from 0.
struct Clock
{
    double base = 0.0;
    double now = 0.0;
    int32_t frameCount = 0;
};

Clock ReadClock(int32_t mode)
{
    Clock clock;
    const TimeManager* time = GetTimeManagerIfExists();
    if (time == nullptr)
        return clock;
    const bool fixed = (mode & DelayedCallManager::kDelayedFixedStep) != 0;
    const bool frame = (mode & DelayedCallManager::kDelayedFrame) != 0;
    // A call served by both steps takes the smaller clock, so it is not held back by the one that
    // is ahead. With fixed time 1.98, frame time 2.00 and a delay of 0.5 it is due at 2.48.
    if (fixed && frame)
        clock.base = std::min(time->GetFixedTime(), time->GetFrameTime());
    else if (fixed)
        clock.base = time->GetFixedTime();
    else if (frame)
        clock.base = time->GetFrameTime();
    else
        clock.base = time->GetCurTime();
    clock.now = time->GetCurTime();
    clock.frameCount = time->GetFrameCount();
    return clock;
}

int32_t DestroyObjectCallback(Object* object, void* userData)
{
    DestroyObjectHighLevel(object, false);
    return 0;
}
} // namespace DelayedCallManagerCpp

// The pool must exist before the two containers that allocate from it. The walk position starts at
// end(), which no entry equals, so removals outside an update leave it alone.
DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Nodes(label, "DelayedCallManager", DelayedCallManagerCpp::kNodeBlockSize,
                                              MemoryPool::kBubbleGranularity),
      m_Calls(PoolNodeAllocator<std::pair<const double, ScheduledCall>>(m_Nodes)),
      m_ByObject(0, std::hash<int32_t>(), std::equal_to<int32_t>(),
                 PoolNodeAllocator<std::pair<const int32_t, CallSet::iterator>>(m_Nodes)),
      m_WalkNext(m_Calls.end())
{
}

void DelayedCallManager::ScheduleCall(Callback callback, int32_t objectInstanceID, void* userData,
                                      CleanupFunction cleanup, int32_t mode, float delay, float repeatRate)
{
    const DelayedCallManagerCpp::Clock clock = DelayedCallManagerCpp::ReadClock(mode);
    ScheduledCall call;
    // A call made in frame 40 with the next-frame bit gets 41. Without the bit, -1 lets any frame
    // count pass the check in UpdateCalls.
    call.frame = (mode & kDelayedNextFrame) != 0 ? clock.frameCount + 1 : -1;
    call.repeatRate = repeatRate;
    call.repeat = repeatRate != 0.0f;
    call.userData = userData;
    call.callback = callback;
    call.cleanup = cleanup;
    call.objectInstanceID = objectInstanceID;
    call.mode = mode;
    // Marks the pass in which the call was made. UpdateCalls raises the count before it walks, so
    // a call scheduled by a callback in pass 7 carries 7, is skipped for the rest of that pass and
    // can run from pass 8.
    call.timeStamp = m_PassCount;
    Insert(clock.base + static_cast<double>(delay), call);
}

// The entry receives a copy of the slot's call, so the call still runs after its owner's slot is
// gone.
DelayedCallManager::DeferredCall::~DeferredCall()
{
    if (IsWaiting() && m_Manager != nullptr)
        m_Manager->MakeWaitingEntries();
}

void DelayedCallManager::ScheduleDeferred(DeferredCall& slot, Callback callback, int32_t objectInstanceID, int32_t mode,
                                          float delay)
{
    // The slot holds one call, so the earlier one must become an entry before its fields are
    // overwritten below. This empties the whole waiting list, which keeps the order of scheduling.
    if (slot.IsWaiting())
        slot.m_Manager->MakeWaitingEntries();
    const DelayedCallManagerCpp::Clock clock = DelayedCallManagerCpp::ReadClock(mode);
    ScheduledCall& call = slot.m_Call;
    call = ScheduledCall();
    call.frame = (mode & kDelayedNextFrame) != 0 ? clock.frameCount + 1 : -1;
    call.callback = callback;
    call.objectInstanceID = objectInstanceID;
    call.mode = mode;
    call.timeStamp = m_PassCount;
    slot.m_Time = clock.base + static_cast<double>(delay);
    slot.m_Manager = this;
    m_Waiting.PushBack(slot.m_Node);
    ++m_WaitingCount;
}

// Handles both places a call can be: still on the waiting list, or already in the containers. The
// slot keeps its object ID and callback after its entry is made, because the second case searches
// by them.
void DelayedCallManager::CancelDeferred(DeferredCall& slot)
{
    if (slot.IsWaiting())
    {
        slot.m_Node.RemoveFromList();
        --slot.m_Manager->m_WaitingCount;
    }
    // With no entry made since the last cancel there is nothing to search for, and returning here
    // leaves other owners' waiting calls unconverted. The flag also stays set after the entry has
    // run; the search then just finds nothing.
    if (!slot.m_EntryMayExist)
        return;
    slot.m_EntryMayExist = false;
    CancelCalls(slot.m_Call.objectInstanceID, slot.m_Call.callback);
}

void DelayedCallManager::MakeWaitingEntries()
{
    while (ListNode<DeferredCall>* node = m_Waiting.Front())
    {
        DeferredCall& slot = *node->GetData();
        // Unlinking is what advances the loop, since it always takes the front node. InsertNow is
        // used because Insert would call back into this method.
        slot.m_Node.RemoveFromList();
        --m_WaitingCount;
        slot.m_EntryMayExist = true;
        InsertNow(slot.m_Time, slot.m_Call);
    }
}

void DelayedCallManager::Insert(double time, const ScheduledCall& call)
{
    MakeWaitingEntries();
    InsertNow(time, call);
}

void DelayedCallManager::InsertNow(double time, const ScheduledCall& call)
{
    // Due no earlier than the last entry (the usual case: calls made at the same clock reading), the
    // entry goes at the end without a search.
    const bool last = m_Calls.empty() || !(time < std::prev(m_Calls.end())->first);
    const CallSet::iterator it = last ? m_Calls.emplace_hint(m_Calls.end(), time, call) : m_Calls.emplace(time, call);
    // The number is set on the stored entry, as the caller's call is const. The index can keep the
    // iterator because multimap iterators stay valid until their own element is erased.
    it->second.sequence = m_NextSequence++;
    m_ByObject.emplace(call.objectInstanceID, it);
}

// The index entry goes first, while the iterator can still be read for its object ID. One object
// may have several entries, so the index is searched for the one holding this very iterator.
DelayedCallManager::CallSet::iterator DelayedCallManager::Erase(CallSet::iterator it)
{
    auto [first, last] = m_ByObject.equal_range(it->second.objectInstanceID);
    for (; first != last; ++first)
    {
        if (first->second == it)
        {
            m_ByObject.erase(first);
            break;
        }
    }
    // Erasing invalidates the iterator, so a walk about to visit this entry must step past it
    // beforehand. This is what lets a callback cancel the call that would have run next.
    if (it == m_WalkNext)
        ++m_WalkNext;
    return m_Calls.erase(it);
}

void DelayedCallManager::Erase(const Found& found)
{
    m_ByObject.erase(found.index);
    if (found.call == m_WalkNext)
        ++m_WalkNext;
    m_Calls.erase(found.call);
}

// Looks at every index entry of the object, because the hash index does not keep them in due
// order. Of matches due at 2.0 (sequence 5), 1.5 (sequence 7) and 1.5 (sequence 6), it returns the
// last and a match count of 3.
DelayedCallManager::Found DelayedCallManager::FindFirstIndexed(int32_t objectInstanceID, Callback callback,
                                                               MatchFunction match, void* matchUserData)
{
    Found found{m_Calls.end(), m_ByObject.end(), 0};
    auto [first, last] = m_ByObject.equal_range(objectInstanceID);
    for (; first != last; ++first)
    {
        const CallSet::iterator candidate = first->second;
        const ScheduledCall& call = candidate->second;
        if (call.callback != callback || (match != nullptr && !match(call.userData, matchUserData)))
            continue;
        ++found.matches;
        const bool earlier = found.call == m_Calls.end() || candidate->first < found.call->first ||
                             (candidate->first == found.call->first && call.sequence < found.call->second.sequence);
        if (earlier)
        {
            found.call = candidate;
            found.index = first;
        }
    }
    return found;
}

DelayedCallManager::CallSet::iterator DelayedCallManager::FindFirst(int32_t objectInstanceID, Callback callback,
                                                                    MatchFunction match, void* matchUserData) const
{
    // The index holds mutable iterators; the look-up changes nothing.
    return const_cast<DelayedCallManager*>(this)->FindFirstIndexed(objectInstanceID, callback, match, matchUserData).call;
}

void DelayedCallManager::CancelCalls(int32_t objectInstanceID, Callback callback, MatchFunction match,
                                     void* matchUserData)
{
    MakeWaitingEntries();
    // Earliest first, looked up again after each clean-up: a clean-up may cancel or make entries.
    // Without a clean-up nothing but the erase changed, so the last match needs no look-up after it.
    for (Found found = FindFirstIndexed(objectInstanceID, callback, match, matchUserData); found.matches > 0;
         found = FindFirstIndexed(objectInstanceID, callback, match, matchUserData))
    {
        // Copied because the erase destroys the entry, and the clean-up must run after the erase
        // so that a nested cancel cannot find the same entry again.
        const ScheduledCall call = found.call->second;
        Erase(found);
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
        else if (found.matches == 1)
            break;
    }
}

void DelayedCallManager::CancelCallsEither(int32_t objectInstanceID, Callback callbackA, Callback callbackB)
{
    CancelCalls(objectInstanceID, callbackA);
    CancelCalls(objectInstanceID, callbackB);
}

bool DelayedCallManager::HasScheduledCall(int32_t objectInstanceID, Callback callback, MatchFunction match,
                                          void* matchUserData) const
{
    // A call still waiting in a slot counts as scheduled, so it needs its entry before the search.
    const_cast<DelayedCallManager*>(this)->MakeWaitingEntries();
    return FindFirst(objectInstanceID, callback, match, matchUserData) != m_Calls.end();
}

void DelayedCallManager::Update(int32_t modeMask)
{
    MakeWaitingEntries();
    struct Context
    {
        DelayedCallManager* manager;
        int32_t modeMask;
    };
    Context context{this, modeMask};
    const BehaviourWalkBody body = [](void* data) {
        Context* c = static_cast<Context*>(data);
        c->manager->UpdateCalls(c->modeMask);
    };
    // The script layer installs its scratch-memory scope for walks that call scripts.
    if (const BehaviourWalkScopeFunction scope = GetBehaviourWalkScope())
        scope(body, &context);
    else
        body(&context);
}

// Because entries are sorted, the walk ends at the first one not yet due. Due entries that this
// step does not serve stay in place and are passed over until a matching step comes.
void DelayedCallManager::UpdateCalls(int32_t modeMask)
{
    const DelayedCallManagerCpp::Clock clock = DelayedCallManagerCpp::ReadClock(0);
    ++m_PassCount;
    auto it = m_Calls.begin();
    while (it != m_Calls.end() && clock.now >= it->first)
    {
        // Kept in the member rather than a local, so that Erase can correct it while callbacks and
        // clean-ups run.
        m_WalkNext = std::next(it);
        const ScheduledCall call = it->second;
        const bool runs = (call.mode & modeMask) != 0 && call.timeStamp != m_PassCount && clock.frameCount >= call.frame;
        if (runs)
        {
            // Objects are never loaded for a call: only live ones count.
            Object* object = call.objectInstanceID != 0 ? FindLiveObject(call.objectInstanceID) : nullptr;
            // An instance ID of 0 ends here too. A repeating call is dropped for good, since no
            // next entry is made.
            if (object == nullptr)
            {
                Erase(it);
                if (call.cleanup != nullptr)
                    call.cleanup(call.userData);
            }
            else if (call.repeat)
            {
                // Counted from the previous due time, so the rate does not drift.
                ScheduledCall next = call;
                if ((call.mode & kDelayedNextFrame) != 0)
                    next.frame = clock.frameCount + 1;
                // Read before the erase invalidates the iterator. A call due at 2.0 with a rate of
                // 0.5 that runs at 2.03 is next due at 2.5, not 2.53.
                const double nextTime = it->first + static_cast<double>(call.repeatRate);
                Erase(it);
                // The next repetition is entered before the callback, so a callback that cancels
                // its own call finds and removes it. The clean-up waits until the repetition is
                // cancelled, dropped or cleared.
                Insert(nextTime, next);
                call.callback(object, call.userData);
            }
            else
            {
                // Removed first, so the callback no longer sees this call as scheduled and may
                // schedule it anew. With any result but 1 the clean-up is skipped and the user
                // data is left to the callback.
                Erase(it);
                const int32_t result = call.callback(object, call.userData);
                if (call.cleanup != nullptr && result == 1)
                    call.cleanup(call.userData);
            }
        }
        it = m_WalkNext;
    }
    m_WalkNext = m_Calls.end();
}

// Ignores due times, frames and step modes. The loop ends only when no entry is left, so a
// callback run here must not schedule a fresh kDelayedOnClear call each time. The clean-up runs
// whatever the callback returned.
void DelayedCallManager::RunAndClearAll()
{
    // Always the current first entry: callbacks and clean-ups may remove others or make new ones.
    for (MakeWaitingEntries(); !m_Calls.empty(); MakeWaitingEntries())
    {
        auto first = m_Calls.begin();
        const ScheduledCall call = first->second;
        Erase(first);
        if ((call.mode & kDelayedOnClear) != 0 && call.objectInstanceID != 0)
        {
            if (Object* object = FindLiveObject(call.objectInstanceID))
                call.callback(object, call.userData);
        }
        if (call.cleanup != nullptr)
            call.cleanup(call.userData);
    }
    m_WalkNext = m_Calls.end();
}

// Clearing comes before the base class clean-up and leaves no slot waiting, so a slot destroyed
// after the manager does not reach back to it.
void DelayedCallManager::PreDestroyCleanup()
{
    RunAndClearAll();
    Super::PreDestroyCleanup();
}

DelayedCallManager& GetDelayedCallManager()
{
    return *static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManagerSlot));
}

DelayedCallManager* GetDelayedCallManagerIfExists()
{
    return static_cast<DelayedCallManager*>(GetManagerPtrFromContext(kDelayedCallManagerSlot));
}

namespace DelayedCallManagerCpp
{
void DisableBehavioursOf(GameObject& gameObject)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Behaviour* behaviour = DynamicObjectCast<Behaviour>(gameObject.GetComponentPtrAtIndex(i)))
            behaviour->SetEnabled(false);
}
} // namespace DelayedCallManagerCpp

// Disables behaviours now when the delay is zero or less, but leaves the destruction itself to a
// scheduled call. A null object is scheduled under ID 0, which finds no object and is dropped when
// due.
void DestroyObjectAfterDelay(Object* object, float delay)
{
    using Manager = DelayedCallManager;
    if (object != nullptr && !CheckObjectDestroyableNow(object))
        return;
    // Outside a running player (a tool, a test without the managers) there is no step to destroy it at.
    Manager* manager = GetDelayedCallManagerIfExists();
    QUARN_FAIL_RETURN_VOID_IF(manager == nullptr,
                              "Destroy needs the delayed call manager, which is not running: the object is kept.",
                              object != nullptr ? object->GetInstanceID() : 0);
    // Due at once: what it would do this frame stops now, though the destroy waits for the step.
    if (delay <= 0.0f && object != nullptr)
    {
        if (Behaviour* behaviour = DynamicObjectCast<Behaviour>(object))
            behaviour->SetEnabled(false);
        else if (GameObject* gameObject = DynamicObjectCast<GameObject>(object))
        {
            const int32_t id = gameObject->GetInstanceID();
            DelayedCallManagerCpp::DisableBehavioursOf(*gameObject);
            // Looked up again by ID, because disabling behaviours may have destroyed the game
            // object; the old pointer is only compared until then. The loop below reaches direct
            // children, not deeper descendants.
            Transform* transform = FindLiveObject(id) == gameObject ? gameObject->QueryTransform() : nullptr;
            for (size_t i = 0; transform != nullptr && i < transform->GetChildrenCount(); ++i)
                if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    DelayedCallManagerCpp::DisableBehavioursOf(*child);
        }
    }
    // Only the ID is stored, so an object destroyed earlier by other means makes the call lapse.
    // Having both step bits means whichever step comes first once it is due does the work.
    manager->ScheduleCall(&DelayedCallManagerCpp::DestroyObjectCallback, object != nullptr ? object->GetInstanceID() : 0,
                          nullptr, nullptr,
                          Manager::kDelayedFixedStep | Manager::kDelayedFrame | Manager::kDelayedOnClear, delay, 0.0f);
}

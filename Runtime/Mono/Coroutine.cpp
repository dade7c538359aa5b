/*
 * Runs script enumerators as coroutines: a step calls MoveNext, reads Current, and the yielded
 * value decides what wakes the coroutine next. Records are counted: a delayed call, an
 * asynchronous operation's callback or an awaited coroutine holds a reference, and a record nobody
 * holds has ended. CreateCoroutine takes the first step at once; later ones arrive through
 * ContinueCoroutine or a finishing coroutine that steps its waiter. The script object stores the
 * record's address, and whichever of the two lets go last frees the record.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"

#include <cmath>
#include <cstring>

namespace CoroutineCpp
{
const CoroutineAsyncOperationHooks* s_AsyncHooks = nullptr;
int32_t s_LiveRecords = 0;

constexpr int32_t kModeNextFrame = DelayedCallManager::kDelayedFrame | DelayedCallManager::kDelayedNextFrame;

// The pointer sits at byte 16 of the script object; WriteNativePointer must use the same offset,
// or FromScriptObject reads back something else.
void* ReadNativePointer(ScriptingObjectPtr object)
{
    void* pointer = nullptr;
    std::memcpy(&pointer, reinterpret_cast<const char*>(object) + 16, sizeof(pointer));
    return pointer;
}

void WriteNativePointer(ScriptingObjectPtr object, void* pointer)
{
    std::memcpy(reinterpret_cast<char*>(object) + 16, &pointer, sizeof(pointer));
}

bool IsOrDerives(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return base != nullptr && klass != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
}

ScriptingMethodPtr InterfaceMethod(const char* name)
{
    ScriptingClassPtr enumerator = GetMonoScriptingClasses().iEnumerator;
    return enumerator != nullptr ? ScriptingClassGetMethodByName(enumerator, name, 0) : nullptr;
}

const char* MethodName(ScriptingMethodPtr method)
{
    return method != nullptr ? ScriptingMethodGetName(method) : nullptr;
}

// The asynchronous operation's completion reaches the coroutine through this.
void ContinueFromAsyncOperation(Object* owner, void* record)
{
    Coroutine::ContinueCoroutine(owner, record);
}

struct EnumeratorMatch
{
    ScriptingObjectPtr enumerator;
};
} // namespace CoroutineCpp

// Only the pointer is kept, so the hooks must outlive their use here. Until they are set, a
// yielded async operation is treated as done and the coroutine goes on in the next frame.
void SetCoroutineAsyncOperationHooks(const CoroutineAsyncOperationHooks* hooks)
{
    CoroutineCpp::s_AsyncHooks = hooks;
}

Coroutine::Coroutine()
{
    ++CoroutineCpp::s_LiveRecords;
}

Coroutine::~Coroutine()
{
    --CoroutineCpp::s_LiveRecords;
}

int32_t Coroutine::GetLiveRecordCount()
{
    return CoroutineCpp::s_LiveRecords;
}

Coroutine* Coroutine::FromScriptObject(ScriptingObjectPtr object)
{
    return object != nullptr ? static_cast<Coroutine*>(CoroutineCpp::ReadNativePointer(object)) : nullptr;
}

// A null record, from a start that failed or a coroutine that was over after its first step, gives
// null. The strong handle keeps the script object alive until ReleaseRecord drops it. If no object
// can be made, the coroutine still runs without one.
ScriptingObjectPtr Coroutine::Wrap(Coroutine* record)
{
    if (record == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetCoreScriptingClasses()->coroutine;
    ScriptingObjectPtr object = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (object == nullptr)
        return nullptr;
    record->m_ScriptObject.AcquireStrong(object);
    CoroutineCpp::WriteNativePointer(object, record);
    return object;
}

ScriptingObjectPtr Coroutine::StartCoroutineByName(MonoBehaviour& behaviour, const char* name,
                                                   ScriptingObjectPtr argument)
{
    QUARN_FAIL_RETURN_IF(behaviour.GetGameObjectPtr() == nullptr || !behaviour.GetGameObjectPtr()->IsActive(), nullptr,
                         Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!",
                                name, behaviour.GetName())
                             .c_str(),
                         behaviour.GetInstanceID());
    ScriptingMethodPtr method = behaviour.GetManagedRef().FindMethod(name);
    QUARN_FAIL_RETURN_IF(method == nullptr, nullptr, Format("Coroutine '%s' couldn't be started!", name).c_str(),
                         behaviour.GetInstanceID());
    return Wrap(behaviour.CallMethodOrCoroutine(method, argument));
}

ScriptingObjectPtr Coroutine::StartCoroutineFromEnumerator(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator)
{
    QUARN_FAIL_RETURN_IF(
        behaviour.GetGameObjectPtr() == nullptr || !behaviour.GetGameObjectPtr()->IsActive(), nullptr,
        Format("Coroutine couldn't be started because the the game object '%s' is inactive!", behaviour.GetName())
            .c_str(),
        behaviour.GetInstanceID());
    Coroutine* record = nullptr;
    // Without a method the record has no name for StopCoroutineByName to match. The result can be
    // ignored, because the record stays null on failure.
    CreateCoroutine(behaviour, enumerator, nullptr, &record);
    return Wrap(record);
}

// Decides by the method's declared return type, not by the object returned: a method declared to
// return object gives null here even when its result is an enumerator. The type must be
// IEnumerator itself; a class implementing it doesn't count.
Coroutine* Coroutine::StartIfCoroutine(MonoBehaviour& behaviour, ScriptingMethodPtr method, ScriptingObjectPtr result)
{
    if (method == nullptr || result == nullptr)
        return nullptr;
    ScriptingTypePtr returnType = ScriptingMethodGetReturnType(method);
    ScriptingClassPtr enumeratorClass = GetMonoScriptingClasses().iEnumerator;
    if (returnType == nullptr || enumeratorClass == nullptr || ScriptingTypeGetClass(returnType) != enumeratorClass)
        return nullptr;
    Coroutine* record = nullptr;
    CreateCoroutine(behaviour, result, method, &record);
    return record;
}

// Sets *record only when something still holds the coroutine after its first step. True with a
// null record means it is over already; false means it was refused or its MoveNext threw.
bool Coroutine::CreateCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                                Coroutine** record)
{
    using namespace CoroutineCpp;
    *record = nullptr;
    ScriptingClassPtr enumeratorClass = GetMonoScriptingClasses().iEnumerator;
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    if (enumerator != nullptr && IsOrDerives(ScriptingObjectGetClass(enumerator), enumeratorClass))
    {
        moveNext = ScriptingObjectGetVirtualMethod(enumerator, InterfaceMethod("MoveNext"));
        current = ScriptingObjectGetVirtualMethod(enumerator, InterfaceMethod("get_Current"));
    }
    QUARN_LOG_RETURN_IF(moveNext == nullptr || current == nullptr, false, kLogMessage,
                        (method != nullptr ? Format("Coroutine '%s' couldn't be started!", MethodName(method))
                                           : core::string("Coroutine couldn't be started!"))
                            .c_str(),
                        __FILE__, __LINE__, behaviour.GetInstanceID());
    // The two Start methods check IsActive first, but nested enumerators and StartIfCoroutine come
    // straight here, so a deactivation in progress is checked for all of them in this place.
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    const uint32_t deactivating = GameObject::kDeactivatingChildren | GameObject::kDeactivatingComponents;
    QUARN_FAIL_RETURN_IF(
        gameObject != nullptr && (gameObject->GetActivationState() & deactivating) != 0, false,
        (method != nullptr
             ? Format("Coroutine '%s' couldn't be started because the game object '%s' is being deactivated!",
                      MethodName(method), behaviour.GetName())
             : Format("Coroutine couldn't be started because the game object '%s' is being deactivated!",
                      behaviour.GetName()))
            .c_str(),
        behaviour.GetInstanceID());

    Coroutine* created = QUARN_NEW(Coroutine, kMemScriptManager);
    created->m_Enumerator.AcquireStrong(enumerator);
    created->m_Method = method;
    created->m_MoveNext = moveNext;
    created->m_Current = current;
    created->m_Behaviour = &behaviour;
    created->m_RefCount = 1;
    // Listed before the first step, so that a stop made by the enumerator's own code finds it.
    // StopAllCoroutines called in the first MoveNext clears m_Behaviour; Step then skips
    // ProcessCurrent, the count stays at 1 and the record is released below.
    behaviour.GetActiveCoroutines().PushBack(created->m_ListNode);

    created->m_StepThrew = false;
    created->Step();
    const bool threw = created->m_StepThrew;
    // One reference is this method's own. Yielding null, for example, schedules a call that adds
    // another: the count is 2 here, drops to 1 and the record lives on with that call. A count of
    // 1 means nothing will wake it, so the release ends it.
    if (created->m_RefCount > 1)
    {
        created->ReleaseOne();
        *record = created;
        return true;
    }
    created->ReleaseOne();
    return !threw;
}

Coroutine::StepResult Coroutine::Step()
{
    Retain();
    bool moved = false;
    ScriptingExceptionPtr exception = nullptr;
    {
        ScriptingInvocation invocation(GetCoreScriptingClasses()->setupCoroutineInvokeMoveNext);
        invocation.AddObject(m_Enumerator.Resolve());
        // MoveNext's result comes back through this address. If the helper method is missing,
        // moved stays false and the coroutine finishes as if at its end.
        invocation.AddIntPtr(reinterpret_cast<intptr_t>(&moved));
        if (m_Behaviour != nullptr)
        {
            invocation.SetContextInstanceID(m_Behaviour->GetInstanceID());
            invocation.SetClassContext(m_Behaviour->GetManagedRef().GetScriptClass());
        }
        invocation.SetMethodContext(m_MoveNext);
        if (invocation.GetMethod() != nullptr)
            invocation.Invoke(&exception);
    }
    m_StepThrew = exception != nullptr;
    // Read before the release, which may delete this record. A 1 means the other holders went
    // during the call and only the Retain above was left.
    const int32_t noted = m_RefCount;
    ReleaseOne();
    if (noted == 1)
        return StepResult::Freed;
    // No wake-up is arranged after an exception, so the coroutine ends when its last holder lets
    // go. ReleaseRecord then releases a waiter too: an exception in a nested enumerator also ends
    // the outer one.
    if (exception != nullptr)
        return StepResult::Exists;
    if (moved)
    {
        if (m_Behaviour != nullptr)
            ProcessCurrent();
        return StepResult::Exists;
    }

    Retain();
    if (Coroutine* waiter = m_ContinueWhenFinished)
    {
        // Both links are cut before the waiter steps, because that step may set up its next wait
        // in the same fields.
        m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        if (waiter->m_Behaviour != nullptr)
        {
            // Set before the step so that a waiter yielding this same coroutine again continues at
            // once instead of waiting for something that has ended.
            m_IsFinished = true;
            waiter->Step();
        }
        waiter->ReleaseOne(); // the reference the waiting relation held
    }
    const bool exists = m_RefCount > 1;
    ReleaseOne();
    return exists ? StepResult::Exists : StepResult::Freed;
}

void Coroutine::Schedule(int32_t mode, float delay)
{
    // This reference belongs to the delayed call, whose cleanup is ReleaseRecord.
    Retain();
    const int32_t ownerID = m_Behaviour != nullptr ? m_Behaviour->GetInstanceID() : 0;
    GetDelayedCallManager().ScheduleCall(&Coroutine::ContinueCoroutine, ownerID, this, &Coroutine::ReleaseRecord, mode,
                                         delay, 0.0f);
}

// Turns the yielded value into the next wake-up. A branch that waits takes one reference for
// whatever will wake the coroutine; a return without one lets it end once the caller lets go.
// Needs m_Behaviour set, which Step checks.
void Coroutine::ProcessCurrent()
{
    using namespace CoroutineCpp;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr value = nullptr;
    {
        ScriptingInvocation invocation(m_Enumerator.Resolve(), m_Current);
        invocation.SetContextInstanceID(m_Behaviour->GetInstanceID());
        invocation.SetClassContext(m_Behaviour->GetManagedRef().GetScriptClass());
        invocation.SetMethodContext(m_Current);
        value = invocation.Invoke(&exception);
    }
    if (exception != nullptr)
        return;
    if (value == nullptr)
    {
        Schedule(kModeNextFrame, 0.0f);
        return;
    }
    const CoreScriptingClasses* core = GetCoreScriptingClasses();
    ScriptingClassPtr klass = ScriptingObjectGetClass(value);
    if (klass == core->waitForSeconds && klass != nullptr)
    {
        float seconds = 0.0f;
        std::memcpy(&seconds, reinterpret_cast<const char*>(value) + 16, sizeof(seconds));
        if (std::isnan(seconds))
            ErrorStringObject("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.",
                              m_Behaviour->GetInstanceID());
        Schedule(kModeNextFrame, seconds);
        return;
    }
    if (klass == core->waitForFixedUpdate && klass != nullptr)
    {
        Schedule(DelayedCallManager::kDelayedFixedStep, 0.0f);
        return;
    }
    if (klass == core->waitForEndOfFrame && klass != nullptr)
    {
        Schedule(DelayedCallManager::kDelayedEndOfFrame, -1.0f);
        return;
    }
    if (IsOrDerives(klass, GetMonoScriptingClasses().iEnumerator))
    {
        // This reference is for the wait. CreateCoroutine runs the nested first step before the
        // two are linked, so there are three outcomes: refused or thrown, and this coroutine ends
        // too; still running, and it steps this one when it finishes; over at once, and this one
        // goes on in the next frame.
        Retain();
        Coroutine* nested = nullptr;
        if (!CreateCoroutine(*m_Behaviour, value, nullptr, &nested))
        {
            ReleaseOne();
            return;
        }
        if (nested != nullptr)
        {
            nested->m_IsNested = true;
            m_IsNested = true;
            nested->m_ContinueWhenFinished = this;
            m_WaitingFor = nested;
            return;
        }
        // It finished at once: the reference taken for the wait is the next-frame call's.
        ReleaseOne();
        Schedule(kModeNextFrame, 0.0f);
        return;
    }
    if (klass == core->coroutine && klass != nullptr)
    {
        Coroutine* awaited = FromScriptObject(value);
        // Nothing to wait for, so the next step runs right here in the same frame, with the Retain
        // keeping the record through it. Yielding several finished coroutines in a row nests these
        // calls.
        if (awaited == nullptr || awaited->m_IsFinished)
        {
            Retain();
            ContinueCoroutine(m_Behaviour, this);
            ReleaseOne();
            return;
        }
        // There is room for one waiter: overwriting it would lose the first one's wake-up and its
        // reference. The refused coroutine gets no reference here, so it ends instead of going on.
        QUARN_LOG_RETURN_VOID_IF(
            awaited->m_ContinueWhenFinished != nullptr, kLogMessage,
            "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
            "wait for another coroutine!",
            __FILE__, __LINE__, m_Behaviour->GetInstanceID());
        Retain();
        awaited->m_ContinueWhenFinished = this;
        m_WaitingFor = awaited;
        return;
    }
    if (IsOrDerives(klass, core->asyncOperation))
    {
        void* operation = ReadNativePointer(value);
        const CoroutineAsyncOperationHooks* hooks = s_AsyncHooks;
        if (operation == nullptr || hooks == nullptr || hooks->isDone(operation))
        {
            Schedule(kModeNextFrame, 0.0f);
            return;
        }
        if (hooks->hasCoroutineCallback(operation))
        {
            ErrorStringObject("This asynchronous operation is already being yielded from another coroutine. An "
                              "asynchronous operation can only be yielded once.",
                              m_Behaviour->GetInstanceID());
            Schedule(kModeNextFrame, 0.0f);
            return;
        }
        Retain();
        hooks->setCoroutineCallback(operation, &ContinueFromAsyncOperation, m_Behaviour, this, &Coroutine::ReleaseRecord);
        if (m_AsyncOperation != nullptr)
            hooks->release(m_AsyncOperation);
        m_AsyncOperation = operation;
        hooks->retain(operation);
        return;
    }
    Schedule(kModeNextFrame, 0.0f);
}

// Returns 1 while the record exists and 0 once the step has freed it. A record whose m_Behaviour
// was cleared by Stop, or a call made for another object, is reported and not stepped.
int32_t Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    QUARN_FAIL_RETURN_IF(record->m_Behaviour == nullptr || static_cast<Object*>(record->m_Behaviour) != object, 1,
                         "Coroutine continue failure");
    return record->Step() == StepResult::Exists ? 1 : 0;
}

// Doubles as the cleanup of delayed calls and asynchronous callbacks, so it drops one reference;
// the rest runs only when the count reaches 0.
void Coroutine::ReleaseRecord(void* userData)
{
    using namespace CoroutineCpp;
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (--record->m_RefCount > 0)
        return;
    record->m_IsFinished = true;
    // Step clears this link on a normal finish, so a waiter found here belongs to a coroutine that
    // was cancelled or threw. It is released without a step, which carries the end up a chain of
    // nested coroutines.
    if (Coroutine* waiter = record->m_ContinueWhenFinished)
    {
        record->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        waiter->ReleaseOne();
    }
    if (Coroutine* awaited = record->m_WaitingFor)
    {
        record->m_WaitingFor = nullptr;
        awaited->m_ContinueWhenFinished = nullptr;
    }
    record->m_ListNode.RemoveFromList();
    if (record->m_AsyncOperation != nullptr && s_AsyncHooks != nullptr)
    {
        s_AsyncHooks->setCoroutineCallback(record->m_AsyncOperation, nullptr, nullptr, nullptr, nullptr);
        s_AsyncHooks->release(record->m_AsyncOperation);
    }
    record->m_AsyncOperation = nullptr;
    record->m_Enumerator.Release();
    if (record->m_ScriptObject.HasTarget())
        record->m_ScriptObject.Release(); // the script object's finaliser frees the record
    else
        QUARN_DELETE(record, kMemScriptManager);
}

// The script object's side of the record's end. While the coroutine is still counted, only the
// handle is released, and ReleaseRecord later deletes the record because it finds no target. At 0
// ReleaseRecord has already run and left the deletion to this call.
void Coroutine::ReleaseScriptCoroutine(Coroutine* record)
{
    if (record == nullptr)
        return;
    if (record->m_RefCount != 0)
    {
        record->m_ScriptObject.Release();
        return;
    }
    QUARN_DELETE(record, kMemScriptManager);
}

void Coroutine::CancelDelayedCalls(int32_t ownerID, Coroutine* record)
{
    DelayedCallManager* manager = GetDelayedCallManagerIfExists();
    if (manager == nullptr)
        return;
    manager->CancelCalls(ownerID, &Coroutine::ContinueCoroutine,
                         [](void* entry, void* match) { return entry == match; }, record);
}

// Detaches the record so that it isn't stepped again, without releasing a reference itself. A
// coroutine that is only on a delayed call matches neither branch: the methods below cancel such
// calls before they call this.
void Coroutine::Stop()
{
    const int32_t ownerID = m_Behaviour != nullptr ? m_Behaviour->GetInstanceID() : 0;
    m_ListNode.RemoveFromList();
    m_Behaviour = nullptr;
    if (m_WaitingFor != nullptr)
    {
        // In a nested chain the innermost coroutine holds the pending call. If A waits for B and B
        // for C, deepest ends at C; cancelling C's call releases C, which releases B, which
        // releases A. An awaited coroutine that isn't nested keeps running.
        Coroutine* deepest = this;
        if (m_WaitingFor->m_IsNested)
        {
            deepest = m_WaitingFor;
            while (deepest->m_WaitingFor != nullptr && deepest->m_WaitingFor->m_IsNested)
                deepest = deepest->m_WaitingFor;
        }
        CancelDelayedCalls(ownerID, deepest);
    }
    else if (m_AsyncOperation != nullptr)
    {
        // m_AsyncOperation is kept after the operation completes, so the coroutine may be on a
        // delayed call by now; hence both kinds of wake-up are dealt with.
        if (CoroutineCpp::s_AsyncHooks != nullptr)
            CoroutineCpp::s_AsyncHooks->clearCoroutineOwner(m_AsyncOperation);
        CancelDelayedCalls(ownerID, this);
    }
}

// Cancelling comes first and ends the matching coroutines held only by a delayed call, which also
// takes them off the list. The loop then stops the first match left, such as one that is waiting
// or running now.
void Coroutine::StopCoroutineByName(MonoBehaviour& behaviour, const char* name)
{
    if (name == nullptr)
        return;
    if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
        manager->CancelCalls(
            behaviour.GetInstanceID(), &Coroutine::ContinueCoroutine,
            [](void* entry, void* match) {
                const Coroutine* record = static_cast<const Coroutine*>(entry);
                return record->m_Method != nullptr &&
                       std::strcmp(ScriptingMethodGetName(record->m_Method), static_cast<const char*>(match)) == 0;
            },
            const_cast<char*>(name));
    List<Coroutine>& list = behaviour.GetActiveCoroutines();
    for (ListNode<Coroutine>* node = list.Front(); node != nullptr; node = list.Next(*node))
    {
        Coroutine* record = node->GetData();
        if (record->m_Method != nullptr && std::strcmp(ScriptingMethodGetName(record->m_Method), name) == 0)
        {
            record->Stop();
            return;
        }
    }
}

void Coroutine::StopCoroutineByEnumerator(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
        manager->CancelCalls(
            behaviour.GetInstanceID(), &Coroutine::ContinueCoroutine,
            [](void* entry, void* match) {
                const Coroutine* record = static_cast<const Coroutine*>(entry);
                if (record->m_Enumerator.Resolve() == match)
                    return true;
                // Also matches an enumerator nested directly in the one to stop, since the outer
                // one has no call of its own while it waits; deeper levels are left to the walk in
                // Stop.
                return record->m_IsNested && record->m_ContinueWhenFinished != nullptr &&
                       record->m_ContinueWhenFinished->m_Enumerator.Resolve() == match;
            },
            enumerator);
    List<Coroutine>& list = behaviour.GetActiveCoroutines();
    for (ListNode<Coroutine>* node = list.Front(); node != nullptr; node = list.Next(*node))
    {
        if (node->GetData()->m_Enumerator.Resolve() == enumerator)
        {
            node->GetData()->Stop();
            return;
        }
    }
}

void Coroutine::StopCoroutineRecord(MonoBehaviour& behaviour, Coroutine* record)
{
    // A finished record lives on only for its script object, whose finaliser frees it: stopping it
    // again must neither free it nor touch its counts.
    if (record == nullptr || record->m_IsFinished)
        return;
    record->Retain(); // cancelling may release its last other holder
    if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
        manager->CancelCalls(
            behaviour.GetInstanceID(), &Coroutine::ContinueCoroutine,
            [](void* entry, void* match) {
                const Coroutine* candidate = static_cast<const Coroutine*>(entry);
                return candidate == match || (candidate->m_IsNested && candidate->m_ContinueWhenFinished == match);
            },
            record);
    if (record->m_Behaviour == &behaviour)
        record->Stop();
    record->ReleaseOne();
}

void Coroutine::StopAllCoroutines(MonoBehaviour& behaviour)
{
    List<Coroutine>& list = behaviour.GetActiveCoroutines();
    if (list.IsEmpty())
        return;
    if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
        manager->CancelCalls(behaviour.GetInstanceID(), &Coroutine::ContinueCoroutine);
    // Stop takes the record off the list, so the loop moves on. Records held only by the calls
    // cancelled above have already left it; those found here are waiting for something else or
    // running.
    while (ListNode<Coroutine>* node = list.Front())
        node->GetData()->Stop();
}

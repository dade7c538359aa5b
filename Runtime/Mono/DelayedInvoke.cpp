/*
 * Turns script requests into entries of the delayed-call manager, filed under the behaviour's
 * instance ID and told apart from other users' entries by the InvokeByName callback. Scheduling
 * hands over a heap copy of the name together with FreeName to dispose of it. Cancelling and
 * querying pass the same callback and, for a single name, SameName as the filter. Without a
 * manager, requests are dropped and queries answer false.
 */
#include "Runtime/Mono/DelayedInvoke.h"

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <cstdlib>
#include <cstring>

namespace DelayedInvokeCpp
{
// Mode 3: the fixed and the frame passes.
constexpr int32_t kInvokeModes = DelayedCallManager::kDelayedFixedStep | DelayedCallManager::kDelayedFrame;

int32_t InvokeByName(Object* object, void* userData)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(object);
    const char* name = static_cast<const char*>(userData);
    // The script object may have gone since the request was made, and a request can carry a null
    // name, so both are tested when the call comes due.
    if (behaviour != nullptr && name != nullptr && behaviour->GetInstance() != nullptr)
        behaviour->GetManagedRef().CallMethodByName(*behaviour, name);
    return 1;
}

void FreeName(void* userData)
{
    // Pairs with strdup in InvokeDelayed, which allocates with malloc.
    std::free(userData);
}

// Compares contents, because an entry holds its own copy and the addresses differ. A null on
// either side matches nothing.
bool SameName(void* entryUserData, void* matchUserData)
{
    const char* entry = static_cast<const char*>(entryUserData);
    const char* match = static_cast<const char*>(matchUserData);
    return entry != nullptr && match != nullptr && std::strcmp(entry, match) == 0;
}
} // namespace DelayedInvokeCpp

void InvokeDelayed(MonoBehaviour& behaviour, const char* methodName, float delay, float repeatRate)
{
    using namespace DelayedInvokeCpp;
    DelayedCallManager* manager = GetDelayedCallManagerIfExists();
    if (manager == nullptr)
        return;
    // strdup needs a real string, so a null name is stored as null and InvokeByName then calls
    // nothing.
    manager->ScheduleCall(&InvokeByName, behaviour.GetInstanceID(),
                          methodName != nullptr ? strdup(methodName) : nullptr, &FreeName, kInvokeModes, delay,
                          repeatRate);
}

void CancelInvoke(MonoBehaviour& behaviour, const char* methodName)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
        manager->CancelCalls(behaviour.GetInstanceID(), &DelayedInvokeCpp::InvokeByName, &DelayedInvokeCpp::SameName,
                             const_cast<char*>(methodName));
}

void CancelInvokeAll(MonoBehaviour& behaviour)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
        manager->CancelCalls(behaviour.GetInstanceID(), &DelayedInvokeCpp::InvokeByName);
}

bool IsInvoking(MonoBehaviour& behaviour, const char* methodName)
{
    DelayedCallManager* manager = GetDelayedCallManagerIfExists();
    return manager != nullptr && manager->HasScheduledCall(behaviour.GetInstanceID(), &DelayedInvokeCpp::InvokeByName,
                                                           &DelayedInvokeCpp::SameName, const_cast<char*>(methodName));
}

bool IsInvokingAll(MonoBehaviour& behaviour)
{
    DelayedCallManager* manager = GetDelayedCallManagerIfExists();
    return manager != nullptr && manager->HasScheduledCall(behaviour.GetInstanceID(), &DelayedInvokeCpp::InvokeByName);
}

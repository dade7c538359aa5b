#pragma once
// Direct calls to native code that depends on an animation asset (playables, controllers): each
// subscriber owns a registration, enters it into the asset's list, and is called with a reason when
// the asset clears its runtime data, rebinds, or goes away. Main thread; the lists are not locked.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

enum class NotificationReason : int32_t
{
    kRuntimeDataCleared = 0,
    kOverrideRebinding = 1,
    kDestroyed = 2, // also: an override controller's base or one of its clips changed
};

struct NotificationRegistration;
using NotificationCallback = void (*)(void* userData, NotificationReason reason);

struct NotificationList
{
    dynamic_array<NotificationRegistration*> registrations{kMemAnimation};

    NotificationList() = default;
    // Detaches what is still registered, so that a later Unregister touches nothing freed.
    ~NotificationList();
    NotificationList(const NotificationList&) = delete;
    NotificationList& operator=(const NotificationList&) = delete;
};

// Owned by the subscriber; leaves its list when destroyed.
struct NotificationRegistration
{
    NotificationList* list = nullptr;
    void* userData = nullptr;
    NotificationCallback callback = nullptr;

    NotificationRegistration() = default;
    ~NotificationRegistration();
    NotificationRegistration(const NotificationRegistration&) = delete;
    NotificationRegistration& operator=(const NotificationRegistration&) = delete;
};

void Register(NotificationRegistration& registration, NotificationList& list, void* userData,
              NotificationCallback callback);
// Leaves the list it is in (nothing when none); keeps its user data and callback.
void Unregister(NotificationRegistration& registration);
// Moves target to source's list, user data and callback; nothing when both already agree.
void Assign(NotificationRegistration& target, const NotificationRegistration& source);
// Calls every registration in list order; one that leaves the list during the calls (itself or
// another) is not called afterwards.
void Notify(NotificationList& list, NotificationReason reason);
// Empties the list, calling each registration once with kDestroyed, detached (its list null)
// before its call, so that its owner's later Unregister does nothing.
void NotifyDestroyed(NotificationList& list);

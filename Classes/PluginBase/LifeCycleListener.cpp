/*
 * Ties listeners to the default notification centre with one observer for each operation a
 * listener answers. Both registration calls go through Observe, which walks a range of operation
 * numbers and keeps each observer's id beside its listener in s_Observers. UnregisterListener
 * finds what to remove through that table alone, and nothing locks it.
 */
#include "Classes/PluginBase/LifeCycleListener.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace LifeCycleListenerCpp
{
// By operation, in the enumeration's order.
constexpr const char* kNames[kListenerOperationCount] = {
    kUIApplicationDidFinishLaunchingNotification,
    kUIApplicationDidBecomeActiveNotification,
    kUIApplicationWillResignActiveNotification,
    kUIApplicationDidEnterBackgroundNotification,
    kUIApplicationWillEnterForegroundNotification,
    kUIApplicationWillTerminateNotification,
    kQuarnDidRegisterForRemoteNotificationsWithDeviceToken,
    kQuarnDidFailToRegisterForRemoteNotificationsWithError,
    kQuarnDidReceiveRemoteNotification,
    kQuarnDidReceiveLocalNotification,
    kQuarnOnOpenURL,
    kUIApplicationDidReceiveMemoryWarningNotification,
    kUIApplicationSignificantTimeChangeNotification,
    kUIApplicationWillChangeStatusBarFrameNotification,
    kUIApplicationWillChangeStatusBarOrientationNotification,
    kQuarnWillFinishLaunchingWithOptions,
    kQuarnHandleEventsForBackgroundURLSession,
};

// Every observer a listener was registered with, so that it can be taken off again.
std::vector<std::pair<const LifeCycleListener*, int32_t>> s_Observers;

// The range is half open, and a null listener adds nothing. Earlier registrations are not looked
// up, so registering the same listener twice adds a second set of observers.
void Observe(LifeCycleListener* listener, int32_t first, int32_t end)
{
    if (listener == nullptr)
        return;
    for (int32_t i = first; i < end; ++i)
    {
        const ListenerOperation operation = static_cast<ListenerOperation>(i);
        // Answers is asked once, at registration; a later change of its result has no effect. The
        // callback holds the bare listener pointer, which must stay valid until the observer is
        // removed.
        if (listener->Answers(operation))
            s_Observers.emplace_back(listener, NotificationCenter::Default().AddObserver(
                                                   kNames[i], [listener, operation](const Notification& notification) {
                                                       listener->OnNotification(operation, notification);
                                                   }));
    }
}
} // namespace LifeCycleListenerCpp

const char* NotificationOfListenerOperation(ListenerOperation operation)
{
    const int32_t index = static_cast<int32_t>(operation);
    // The range check guards values cast from outside the enumeration: -1 or 17 gives null, 16 the
    // last name.
    return index >= 0 && index < kListenerOperationCount ? LifeCycleListenerCpp::kNames[index] : nullptr;
}

void RegisterLifeCycleListener(LifeCycleListener* listener)
{
    LifeCycleListenerCpp::Observe(listener, 0, kLifeCycleOperationCount);
}

void RegisterAppDelegateListener(AppDelegateListener* listener)
{
    RegisterLifeCycleListener(listener);
    // Continues at 6 and stops after 16; the call above covered 0 to 5, so one registration
    // observes no operation twice.
    LifeCycleListenerCpp::Observe(listener, kLifeCycleOperationCount, kListenerOperationCount);
}

void UnregisterListener(const LifeCycleListener* listener)
{
    auto& observers = LifeCycleListenerCpp::s_Observers;
    for (const auto& entry : observers)
        if (entry.first == listener)
            NotificationCenter::Default().RemoveObserver(entry.second);
    // Erased only after the loop, which needs the stored ids. An unknown listener matches no entry
    // and changes nothing.
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [listener](const auto& entry) { return entry.first == listener; }),
                    observers.end());
}

/*
 * Subscribes listeners to the application's notifications by operation number. Both Register
 * functions go through Observe, which adds a callback for each operation the listener answers; the
 * callback hands the notification to OnNotification with that operation. Names are looked up by
 * enumeration value, so a new operation needs its name at the same position in the table.
 */
#include "Classes/QuarnAppController+Notifications.h"

#include "Classes/QuarnAppController.h"

namespace QuarnAppControllerNotificationsCpp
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

void Observe(LifeCycleListener* listener, int32_t first, int32_t end)
{
    if (listener == nullptr)
        return;
    for (int32_t i = first; i < end; ++i)
    {
        const ListenerOperation operation = static_cast<ListenerOperation>(i);
        // Answers is asked only now, so a later change of answer has no effect on this
        // registration. The callback keeps a bare pointer, so the listener must be unregistered
        // before it is destroyed.
        if (listener->Answers(operation))
            NotificationCenter::Default().AddObserver(
                kNames[i], [listener, operation](const Notification& notification) {
                    listener->OnNotification(operation, notification);
                });
    }
}
} // namespace QuarnAppControllerNotificationsCpp

const char* NotificationOfListenerOperation(ListenerOperation operation)
{
    const int32_t index = static_cast<int32_t>(operation);
    // Negative values and those past the table give null.
    return index >= 0 && index < kListenerOperationCount ? QuarnAppControllerNotificationsCpp::kNames[index] : nullptr;
}

void RegisterLifeCycleListener(LifeCycleListener* listener)
{
    QuarnAppControllerNotificationsCpp::Observe(listener, 0, kLifeCycleOperationCount);
}

void RegisterAppDelegateListener(AppDelegateListener* listener)
{
    // The two ranges meet without overlap: the second begins at the index where the first stops,
    // so no operation is observed twice.
    RegisterLifeCycleListener(listener);
    QuarnAppControllerNotificationsCpp::Observe(listener, kLifeCycleOperationCount, kListenerOperationCount);
}

#pragma once
// Native components (plug-ins) follow the application's life by registering a listener: each
// operation the listener answers observes its notification on the default notification centre, the
// platform's application notifications and the controller's own (kQuarn...). A registered listener
// stays observed until UnregisterListener takes it off: one that goes first unregisters itself.
//
// Threads: main thread.
#include "StandIns/UIKit/NotificationCenter.h"

#include <cstdint>

// The platform's application notifications (the controller posts them on this host).
constexpr const char* kUIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
constexpr const char* kUIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
constexpr const char* kUIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
constexpr const char* kUIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
constexpr const char* kUIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
constexpr const char* kUIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
constexpr const char* kUIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
constexpr const char* kUIApplicationSignificantTimeChangeNotification = "UIApplicationSignificantTimeChangeNotification";
constexpr const char* kUIApplicationWillChangeStatusBarFrameNotification =
    "UIApplicationWillChangeStatusBarFrameNotification";
constexpr const char* kUIApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";
// The notifications the application controller posts, with itself as the object.
constexpr const char* kQuarnWillFinishLaunchingWithOptions = "kQuarnWillFinishLaunchingWithOptions";
constexpr const char* kQuarnDidReceiveLocalNotification = "kQuarnDidReceiveLocalNotification";
constexpr const char* kQuarnOnOpenURL = "kQuarnOnOpenURL";
constexpr const char* kQuarnHandleEventsForBackgroundURLSession = "kQuarnHandleEventsForBackgroundURLSession";
// The controller's other notifications.
constexpr const char* kQuarnDidRegisterForRemoteNotificationsWithDeviceToken =
    "kQuarnDidRegisterForRemoteNotificationsWithDeviceToken";
constexpr const char* kQuarnDidFailToRegisterForRemoteNotificationsWithError =
    "kQuarnDidFailToRegisterForRemoteNotificationsWithError";
constexpr const char* kQuarnDidReceiveRemoteNotification = "kQuarnDidReceiveRemoteNotification";

// The operations a listener may answer, life-cycle ones first.
enum class ListenerOperation : int32_t
{
    DidFinishLaunching,
    DidBecomeActive,
    WillResignActive,
    DidEnterBackground,
    WillEnterForeground,
    WillTerminate,
    DidRegisterForRemoteNotificationsWithDeviceToken,
    DidFailToRegisterForRemoteNotificationsWithError,
    DidReceiveRemoteNotification,
    DidReceiveLocalNotification,
    OnOpenURL,
    ApplicationDidReceiveMemoryWarning,
    ApplicationSignificantTimeChange,
    ApplicationWillChangeStatusBarFrame,
    ApplicationWillChangeStatusBarOrientation,
    ApplicationWillFinishLaunchingWithOptions,
    OnHandleEventsForBackgroundURLSession,
};
constexpr int32_t kLifeCycleOperationCount = 6;
constexpr int32_t kListenerOperationCount = 17;

// The notification an operation observes.
const char* NotificationOfListenerOperation(ListenerOperation operation);

class LifeCycleListener
{
public:
    virtual ~LifeCycleListener() = default;
    // Whether the listener answers the operation: only those are observed.
    virtual bool Answers(ListenerOperation operation) const = 0;
    // The notification heard for an answered operation.
    virtual void OnNotification(ListenerOperation operation, const Notification& notification) = 0;
};
// The same protocol; the delegate's operations come on top of the life-cycle ones.
using AppDelegateListener = LifeCycleListener;

// Observes the six life-cycle notifications the listener answers.
void RegisterLifeCycleListener(LifeCycleListener* listener);
// The life-cycle ones, then the eleven delegate ones the listener answers.
void RegisterAppDelegateListener(AppDelegateListener* listener);
// Takes every observation the listener's registrations made off the notification centre (a listener
// that goes before the process does).
void UnregisterListener(const LifeCycleListener* listener);

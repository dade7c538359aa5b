/*
 * Keeps received notifications in one growing vector that the recording, lookup and clearing
 * functions share without a lock.
 */
#include "PlatformDependent/PlatformServices/LocalNotifications.h"

#include <vector>

namespace LocalNotificationsCpp
{
std::vector<UILocalNotification>& Received()
{
    static std::vector<UILocalNotification> s_Received;
    return s_Received;
}
} // namespace LocalNotificationsCpp

void RecordLocalNotification(const UILocalNotification& notification)
{
    LocalNotificationsCpp::Received().push_back(notification);
}

size_t GetLocalNotificationCount()
{
    return LocalNotificationsCpp::Received().size();
}

const UILocalNotification* GetLocalNotification(size_t index)
{
    const std::vector<UILocalNotification>& received = LocalNotificationsCpp::Received();
    // The pointer goes into the vector, so a later record (which may reallocate) or a clear
    // invalidates it.
    return index < received.size() ? &received[index] : nullptr;
}

void ClearLocalNotifications()
{
    LocalNotificationsCpp::Received().clear();
}

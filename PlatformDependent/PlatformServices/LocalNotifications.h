#pragma once
// The local notifications the application received (the one that launched it, then each one that
// arrived while it ran), each a copy kept in arrival order for the script API until the process ends:
// the platform's object belongs to its sender.
//
// Threads: main thread.
#include "StandIns/UIKit/LocalNotification.h"

#include <cstddef>

void RecordLocalNotification(const UILocalNotification& notification);
size_t GetLocalNotificationCount();
// Null at or past the count.
const UILocalNotification* GetLocalNotification(size_t index);
// Forgets the list (tests).
void ClearLocalNotifications();

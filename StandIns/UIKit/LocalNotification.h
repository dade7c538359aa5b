#pragma once
// Stands in for UIKit's local notification object on this headless host: the texts, the fire date
// and the user information a scheduled notification carries, as plain values (a copy is a full
// copy). Left out: scheduling, repeat intervals, regions, categories and the system's alert.
//
// Threads: main thread.
#include "StandIns/UIKit/NotificationCenter.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct UILocalNotification
{
    core::string alertBody;
    core::string alertAction;
    core::string soundName;
    double fireDate = 0.0; // seconds since the platform's reference date; 0 when none
    int32_t applicationIconBadgeNumber = 0;
    dynamic_array<NotificationEntry> userInfo{kMemUtility};
};

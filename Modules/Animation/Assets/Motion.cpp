/*
 * Drops a motion's users before its destruction callbacks run, and leaves the base class cleanup
 * for last.
 */
#include "Modules/Animation/Assets/Motion.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

QUARN_IMPLEMENT_OBJECT(Motion, 207, "", TypeFlags::Abstract)

void Motion::PreDestroyCleanup()
{
    RemoveAllUsers();
    NotifyDestroyed(m_NotificationList);
    Super::PreDestroyCleanup();
}

/*
 * Keeps one flag, false at start, that the setter overwrites and the getter returns without
 * locking.
 */
#include "Runtime/Input/MouseEventsSwitch.h"

namespace MouseEventsSwitchCpp
{
bool s_UsesOnMouseEvents = false;
} // namespace MouseEventsSwitchCpp

void SetUsesOnMouseEvents(bool uses)
{
    MouseEventsSwitchCpp::s_UsesOnMouseEvents = uses;
}

bool GetUsesOnMouseEvents()
{
    return MouseEventsSwitchCpp::s_UsesOnMouseEvents;
}

/*
 * Holds the GUI event queue and the joystick name registry as two file-level runtime statics,
 * enters both for creation at start-up, and hands each out by reference, so that all callers of an
 * accessor share one object.
 */
#include "Runtime/Input/InputStatics.h"

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace InputStaticsCpp
{
RuntimeStatic<GUIEventManager, RuntimeStaticCreation::AtStartup> s_GUIEventManager(kMemManager);
RuntimeStatic<JoystickNameRegistry, RuntimeStaticCreation::AtStartup> s_JoystickNames(kMemInput);
} // namespace InputStaticsCpp

void RegisterInputStatics()
{
    using namespace InputStaticsCpp;
    s_GUIEventManager.SetAllocationNames("Managers", "GUIEventManager");
    s_GUIEventManager.Register();
    s_JoystickNames.Register();
}

GUIEventManager& GetGUIEventManager()
{
    return *InputStaticsCpp::s_GUIEventManager;
}

JoystickNameRegistry& GetJoystickNameRegistry()
{
    return *InputStaticsCpp::s_JoystickNames;
}

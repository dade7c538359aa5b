/*
 * Keeps the listeners in one startup static and registers the registry's static too, because the
 * XRInputManager constructor needs a registry to add itself to.
 */
#include "Modules/XR/Subsystems/Input/XRInputStatics.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace XRInputStaticsCpp
{
constinit RuntimeStatic<XRInputListenerSet, RuntimeStaticCreation::AtStartup> s_Listeners(kMemVR);
} // namespace XRInputStaticsCpp

XRInputListenerSet& GetXRInputListeners()
{
    return *XRInputStaticsCpp::s_Listeners;
}

void RegisterXRInputStatics()
{
    RegisterXRInputSubsystemRegistryStatic();
    XRInputStaticsCpp::s_Listeners.SetAllocationNames("VR", "XRInputListeners");
    XRInputStaticsCpp::s_Listeners.Register();
}

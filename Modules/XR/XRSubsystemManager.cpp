/*
 * Holds the subsystem manager and the device shim as runtime statics created at start-up, and
 * carries out the manager's teardown. The destructor works from the users towards what they use:
 * script side, instances, providers, libraries, descriptors, then the owned objects.
 */
#include "Modules/XR/XRSubsystemManager.h"

#include "Modules/XR/Generated/XRScriptingClasses.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace XRSubsystemManagerCpp
{
constinit RuntimeStatic<XRSubsystemManager, RuntimeStaticCreation::AtStartup> s_Manager(kMemVR);
constinit RuntimeStatic<IVRDeviceShim, RuntimeStaticCreation::AtStartup> s_DeviceShim(kMemVR);
} // namespace XRSubsystemManagerCpp

XRSubsystemManager::~XRSubsystemManager()
{
    // Without scripting there is no script side to clear, and no table to build.
    if (GetScriptingManagerPtr() != nullptr)
    {
        // The script side lets go of its descriptors and instances while the native ones still
        // exist.
        Scripting::QuarnEngine::Internal_SubsystemDescriptorsProxy::Internal_ClearManagedDescriptors();
        Scripting::QuarnEngine::Internal_SubsystemInstancesProxy::Internal_ClearManagedInstances();
    }
    // Every instance is stopped before the first is deleted, so a Stop that reaches another
    // instance still finds it alive.
    for (XRSubsystemInstance* instance : m_Instances)
        instance->Stop();
    for (XRSubsystemInstance* instance : m_Instances)
    {
        // The handle is fetched while the instance is alive and blanked before the delete, so a
        // script object reaching through it finds null words and no freed instance.
        if (XRSubsystemHandle* handle = instance->GetHandle())
            *handle = XRSubsystemHandle();
        QUARN_DELETE(instance, kMemVR);
    }
    // Emptied straight after the deletes, so the list holds no dangling pointers while the
    // remaining steps run.
    m_Instances.clear();
    m_Started = false;
    // Providers are stopped but not deleted, as the manager doesn't own them; they must therefore
    // outlive this destructor.
    for (IXRSubsystemProvider* provider : m_Providers)
        provider->Stop();
    for (XRLibraryRecord* library : m_Libraries)
        QUARN_DELETE(library, kMemVR);
    m_Libraries.clear();
    for (XRSubsystemDescriptorBase* descriptor : m_Descriptors)
        QUARN_DELETE(descriptor, kMemVR);
    m_Descriptors.clear();
    m_Providers.clear();
    m_Scratch.clear();
    for (XRManagedObject* object : m_OwnedObjects)
        QUARN_DELETE(object, kMemVR);
    m_OwnedObjects.clear_dealloc();
    m_Libraries.clear_dealloc();
    m_Descriptors.clear_dealloc();
    m_Providers.clear_dealloc();
    m_Scratch.clear_dealloc();
    m_Instances.clear_dealloc();
    m_SecondScratch.clear_dealloc();
}

XRSubsystemManager& GetXRSubsystemManager()
{
    return *XRSubsystemManagerCpp::s_Manager;
}

IVRDeviceShim& GetVRDeviceShim()
{
    return *XRSubsystemManagerCpp::s_DeviceShim;
}

void RegisterXRSubsystemManagerStatics()
{
    using namespace XRSubsystemManagerCpp;
    // The shim is registered ahead of the manager, so at exit it is destroyed after it.
    s_DeviceShim.SetAllocationNames("VR", "IVRDeviceShim");
    s_DeviceShim.Register();
    s_Manager.SetAllocationNames("VR", "XRSubsystemManager");
    s_Manager.Register();
}

#pragma once
// The owner of loaded XR libraries, subsystem descriptors and subsystem instances, and the empty
// device shim. No XR plug-in is loaded through the manager here, so its lists stay empty and only
// its teardown runs, at exit. The teardown's two script calls, made only while scripting is available,
// go through the XR script class table (Modules/XR/Generated/XRScriptingClasses.h), which the first of
// them builds; the XR script module is absent here, so its slots are null and each call logs the
// missing method. Main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

// A loaded library's handle; cleared when the library record goes.
class XRLibrary
{
public:
    XRLibrary() = default;
    XRLibrary(const XRLibrary&) = delete;
    XRLibrary& operator=(const XRLibrary&) = delete;
    virtual ~XRLibrary() { m_Handle[0] = m_Handle[1] = nullptr; }
    void* m_Handle[2] = {nullptr, nullptr};
};

struct XRLibraryRecord
{
    core::string m_Name{kMemVR};
    core::string m_Path{kMemVR};
    core::string m_Identifier{kMemVR};
    core::string m_Version{kMemVR};
    std::map<core::string, core::string> m_Metadata;
    XRLibrary m_Library;
};

// Any object the manager owns and destroys last.
class XRManagedObject
{
public:
    virtual ~XRManagedObject() = default;
};

class XRSubsystemDescriptorBase
{
public:
    virtual ~XRSubsystemDescriptorBase() = default;
};

class IXRSubsystemProvider
{
public:
    virtual void Stop() = 0;

protected:
    ~IXRSubsystemProvider() = default;
};

// The handle a subsystem instance's script object reaches it through; cleared on teardown.
struct XRSubsystemHandle
{
    void* m_Words[2] = {nullptr, nullptr};
};

class XRSubsystemInstance
{
public:
    virtual ~XRSubsystemInstance() = default;
    virtual void Stop() = 0;
    // Null when the instance has no script-side handle.
    virtual XRSubsystemHandle* GetHandle() = 0;
};

class XRSubsystemManager
{
public:
    XRSubsystemManager() = default;
    XRSubsystemManager(const XRSubsystemManager&) = delete;
    XRSubsystemManager& operator=(const XRSubsystemManager&) = delete;
    // The teardown: while scripting is available, the script side's descriptors and managed instances
    // cleared; every instance stopped, then each cleared, destroyed and freed; the providers stopped;
    // the libraries, the descriptors, and last the owned objects.
    virtual ~XRSubsystemManager();

    // The manager owns what it is handed, except the providers.
    void AddLibrary(XRLibraryRecord* library) { m_Libraries.push_back(library); }
    void AddOwnedObject(XRManagedObject* object) { m_OwnedObjects.push_back(object); }
    void AddDescriptor(XRSubsystemDescriptorBase* descriptor) { m_Descriptors.push_back(descriptor); }
    void AddProvider(IXRSubsystemProvider* provider) { m_Providers.push_back(provider); }
    void AddInstance(XRSubsystemInstance* instance) { m_Instances.push_back(instance); }
    void SetStarted(bool started) { m_Started = started; }
    bool IsStarted() const { return m_Started; }

private:
    dynamic_array<XRLibraryRecord*> m_Libraries{kMemVR};
    dynamic_array<XRManagedObject*> m_OwnedObjects{kMemVR};
    dynamic_array<XRSubsystemDescriptorBase*> m_Descriptors{kMemVR};
    dynamic_array<IXRSubsystemProvider*> m_Providers{kMemVR};
    dynamic_array<void*> m_Scratch{kMemVR};
    dynamic_array<XRSubsystemInstance*> m_Instances{kMemVR};
    dynamic_array<void*> m_SecondScratch{kMemVR};
    bool m_Started = false;
};

// A placeholder nothing reads.
class IVRDeviceShim
{
public:
    IVRDeviceShim() = default;
    IVRDeviceShim(const IVRDeviceShim&) = delete;
    IVRDeviceShim& operator=(const IVRDeviceShim&) = delete;
    virtual ~IVRDeviceShim() = default;

    void* m_Words[3] = {nullptr, nullptr, nullptr};
};

XRSubsystemManager& GetXRSubsystemManager();
IVRDeviceShim& GetVRDeviceShim();
void RegisterXRSubsystemManagerStatics();

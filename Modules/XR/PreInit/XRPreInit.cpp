/*
 * Lets a plug-in library answer early XR queries. Just before the graphics device is created, a
 * global callback runs RunXRPreInitialization, which publishes the registration interface, loads
 * the library named in the boot configuration and calls its entry. The entry can then register a
 * provider, which is copied into the singleton. Later queries go to that copy under the mutex, and
 * a callback the provider leaves null falls back to a default answer.
 */
#include "Modules/XR/PreInit/XRPreInit.h"

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <sys/stat.h>

namespace XRPreInitCpp
{
constinit RuntimeStatic<XRPreInit, RuntimeStaticCreation::AtStartup> s_PreInit(kMemVR);

void RegisterProvider(const XRPreInitProvider* provider)
{
    GetXRPreInitObject().RegisterProvider(provider);
}

// The interface registry is given this table's address, so it has static storage and outlives
// every plug-in call.
const XRPreInitInterface s_Interface{&RegisterProvider};

bool DefaultNames(uint32_t capacity, uint32_t* count, char* buffer)
{
    if (capacity != 0 && buffer != nullptr)
    {
        buffer[0] = '\0';
        if (count != nullptr)
            *count = 1;
    }
    else if (count != nullptr)
        *count = 0;
    return true;
}

core::string ApplicationContentsFolder()
{
    // Without a local handler the folder is empty, which makes ResolveXRPreInitLibraryPath fall
    // back to the bare library name.
    LocalFileSystemHandler* local = GetFileSystem().GetLocalHandler();
    return local != nullptr ? local->GetProgramContentsPath() : core::string();
}

void BeforeGfxDeviceCreation()
{
    // Held in a local so that the c_str() pointer stays valid for the whole call.
    const core::string contents = ApplicationContentsFolder();
    RunXRPreInitialization(GetBootConfig(), contents.c_str());
}
} // namespace XRPreInitCpp

XRPreInit::XRPreInit()
{
    SetXRPreInit(this);
    CallbackArray<>& list = GetGlobalCallbacks().beforeGfxDeviceCreation;
    // The destructor leaves the handler registered, so an object constructed later would add it a
    // second time without this check, and the library would be loaded and entered twice.
    if (!list.IsRegistered(&XRPreInitCpp::BeforeGfxDeviceCreation))
        list.Register(&XRPreInitCpp::BeforeGfxDeviceCreation);
}

XRPreInit::~XRPreInit()
{
    // The handler stays: it only makes sure an object exists when the notification comes.
    if (GetXRPreInit() == this)
        SetXRPreInit(nullptr);
}

bool XRPreInit::QueryValue(uint64_t* value)
{
    // The lock is held during the provider's callback as well, so RegisterProvider on another
    // thread can't swap the function and its user data midway. A slow callback therefore holds up
    // every other query.
    Mutex::AutoLock lock(m_Mutex);
    if (m_Provider.QueryValue != nullptr)
        return m_Provider.QueryValue(m_Provider.userData, value);
    if (value != nullptr)
        *value = 0;
    return true;
}

bool XRPreInit::QueryValueFor(uint64_t first, uint64_t second, uint64_t* value)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Provider.QueryValueFor != nullptr)
        return m_Provider.QueryValueFor(m_Provider.userData, first, second, value);
    if (value != nullptr)
        *value = 0;
    return false;
}

bool XRPreInit::QueryNamesA(uint32_t capacity, uint32_t* count, char* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Provider.QueryNamesA != nullptr)
        return m_Provider.QueryNamesA(m_Provider.userData, capacity, count, buffer);
    return XRPreInitCpp::DefaultNames(capacity, count, buffer);
}

bool XRPreInit::QueryNamesB(uint32_t capacity, uint32_t* count, char* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Provider.QueryNamesB != nullptr)
        return m_Provider.QueryNamesB(m_Provider.userData, capacity, count, buffer);
    return XRPreInitCpp::DefaultNames(capacity, count, buffer);
}

void XRPreInit::RegisterProvider(const XRPreInitProvider* provider)
{
    if (provider == nullptr)
        return;
    Mutex::AutoLock lock(m_Mutex);
    // The structure is copied, so the plug-in may free its own after the call, but the functions
    // and the user data it points to must stay valid. The whole structure is replaced: callbacks
    // that are null in the new provider don't keep their old values.
    m_Provider = *provider;
}

bool XRPreInit::HasProvider()
{
    Mutex::AutoLock lock(m_Mutex);
    // One callback is enough to count as a provider; user data alone is not.
    return m_Provider.QueryValue != nullptr || m_Provider.QueryValueFor != nullptr ||
           m_Provider.QueryNamesA != nullptr || m_Provider.QueryNamesB != nullptr;
}

XRPreInit& GetXRPreInitObject()
{
    return *XRPreInitCpp::s_PreInit;
}

core::string ResolveXRPreInitLibraryPath(const char* contentsFolder, const char* name)
{
    if (contentsFolder != nullptr && contentsFolder[0] != '\0')
    {
        // For contents folder "/Game/Contents" and name "Foo" this gives
        // "/Game/Contents/Frameworks/Foo.bundle".
        const core::string bundle =
            AppendPathNameExtension(AppendPathName(AppendPathName(contentsFolder, "Frameworks"), name), "bundle");
        struct stat info;
        // stat succeeds for directories as well as files, which matters because a macOS bundle is
        // a directory.
        if (stat(bundle.c_str(), &info) == 0)
            return bundle;
    }
    return core::string(name);
}

void* RunXRPreInitialization(const BootConfig& config, const char* contentsFolder)
{
    // Called for its effect: the object has to exist before the library's entry can register a
    // provider with it.
    GetXRPreInitObject();
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    // Added before the boot key is examined, so plug-ins loaded by other means can find the
    // interface even when no library is named. It must also precede the entry call, which looks it
    // up.
    registry->AddInterface(kXRPreInitInterfaceGUID, const_cast<XRPreInitInterface*>(&XRPreInitCpp::s_Interface));
    if (!config.HasKey(kXRPreInitBootKey))
        return nullptr;
    const char* name = config.GetValue(kXRPreInitBootKey);
    if (name == nullptr)
        return nullptr;
    const core::string path = ResolveXRPreInitLibraryPath(contentsFolder, name);
    void* library = LoadPluginLibrary(path.c_str());
    if (library == nullptr)
        return nullptr;
    // A library without the entry symbol isn't treated as a failure: it stays loaded and its
    // handle is returned.
    if (auto entry = reinterpret_cast<XRPreInitEntryFunction>(LookupPluginSymbol(library, kXRPreInitEntryName)))
        entry(registry);
    return library;
}

void RegisterXRPreInitStatic()
{
    XRPreInitCpp::s_PreInit.SetAllocationNames("VR", "XRPreInit");
    XRPreInitCpp::s_PreInit.Register();
}

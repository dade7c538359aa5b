#pragma once
// Pre-initialisation: a plug-in library named by the boot key "xrsdk-pre-init-library" runs before
// the graphics device exists. It finds XRPreInitInterface in the plug-in interface registry,
// registers a provider through it, and the engine's later queries go to that provider; without one
// they answer fixed defaults. The object is a runtime static, published in the global XR
// pre-initialisation slot while it lives. Queries and RegisterProvider come from any thread and
// serialise on the object's recursive mutex; the start-up pass runs on the main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <cstdint>

class BootConfig;

// What a plug-in hands in: its user data and four callbacks, each returning success.
struct XRPreInitProvider
{
    void* userData = nullptr;
    bool (*QueryValue)(void* userData, uint64_t* value) = nullptr;
    bool (*QueryValueFor)(void* userData, uint64_t first, uint64_t second, uint64_t* value) = nullptr;
    bool (*QueryNamesA)(void* userData, uint32_t capacity, uint32_t* count, char* buffer) = nullptr;
    bool (*QueryNamesB)(void* userData, uint32_t capacity, uint32_t* count, char* buffer) = nullptr;
};

// The table plug-ins find under kXRPreInitInterfaceGUID.
struct XRPreInitInterface
{
    // A null provider is ignored; another replaces the one held.
    void (*RegisterProvider)(const XRPreInitProvider* provider);
};
inline constexpr PluginInterfaceGUID kXRPreInitInterfaceGUID{0x4e5eb567159f4848ull, 0x9969601f505a455eull};

// The symbol a pre-initialisation library exports; called with the plug-in interface registry.
inline constexpr const char* kXRPreInitEntryName = "XRSDKPreInit";
using XRPreInitEntryFunction = void (*)(PluginInterfaceRegistry* registry);
inline constexpr const char* kXRPreInitBootKey = "xrsdk-pre-init-library";

class IXRPreInit
{
public:
    virtual ~IXRPreInit() = default;
    virtual bool QueryValue(uint64_t* value) = 0;
    virtual bool QueryValueFor(uint64_t first, uint64_t second, uint64_t* value) = 0;
    virtual bool QueryNamesA(uint32_t capacity, uint32_t* count, char* buffer) = 0;
    virtual bool QueryNamesB(uint32_t capacity, uint32_t* count, char* buffer) = 0;
};

class XRPreInit final : public IXRPreInit
{
public:
    XRPreInit();
    ~XRPreInit() override;
    XRPreInit(const XRPreInit&) = delete;
    XRPreInit& operator=(const XRPreInit&) = delete;

    // Without a provider: the value 0 and true.
    bool QueryValue(uint64_t* value) override;
    // Without a provider: the value 0 and false.
    bool QueryValueFor(uint64_t first, uint64_t second, uint64_t* value) override;
    // Without a provider: with a capacity and a buffer, one terminating zero written and a count of
    // 1; otherwise a count of 0. True either way. The count and the buffer may be null.
    bool QueryNamesA(uint32_t capacity, uint32_t* count, char* buffer) override;
    bool QueryNamesB(uint32_t capacity, uint32_t* count, char* buffer) override;

    void RegisterProvider(const XRPreInitProvider* provider);
    bool HasProvider();

private:
    Mutex m_Mutex;
    XRPreInitProvider m_Provider;
};

XRPreInit& GetXRPreInitObject();

// The library path: the application contents folder's "Frameworks/<name>.bundle" when it exists,
// else the bare name, which the loader searches for.
core::string ResolveXRPreInitLibraryPath(const char* contentsFolder, const char* name);
// The before-graphics-device work: registers XRPreInitInterface, then, when the configuration names
// a library, opens it (from contentsFolder's "Frameworks" when bundled there) and calls its entry
// with the plug-in interface registry. Returns the library handle, or null when none was opened
// (the library stays open for the run).
void* RunXRPreInitialization(const BootConfig& config, const char* contentsFolder);
void RegisterXRPreInitStatic();

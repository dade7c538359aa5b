#pragma once
// PlatformServiceModule: the base of the platform-service modules, a script component. It declares the
// operations a service module answers: status queries, yes/no queries, two texts, a two-argument
// configuration, a result-object factory and an empty value. Its own answers are those of no service at
// all (0, false, null); a platform's module overrides them. The first two fields keep the last
// configuration's key and value. The services layer above picks the module for a platform. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

// What a service operation hands back; empty in a new one.
class ServiceResult final : public System::Object
{
    SCRIPT_CLASS(ServiceResult, System::Object)

public:
    int32_t code = 0;
    Ref<System::String> message;
};

struct ServiceValue
{
    SCRIPT_STRUCT(ServiceValue)
    int32_t id;
    float amount;
};

class PlatformServiceModule : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PlatformServiceModule, QuarnEngine::MonoBehaviour)

public:
    // The service's texts.
    virtual Ref<System::String> GetServiceName() { return {}; }
    virtual Ref<System::String> GetVersionText() { return {}; }
    // Yes/no queries.
    virtual bool IsAvailable() { return false; }
    virtual bool IsSignedIn() { return false; }
    virtual bool IsPending() { return false; }
    // The two-argument configuration; its status.
    virtual int32_t Configure(Ref<System::String> key, Ref<System::String> value) { return 0; }
    virtual void Begin() {}
    virtual void End() {}
    // Status queries.
    virtual int32_t GetStatus() { return 0; }
    virtual int32_t RequestSignIn() { return 0; }
    virtual int32_t Submit() { return 0; }
    virtual int32_t GetErrorCode() { return 0; }
    virtual int32_t Open() { return 0; }
    virtual int32_t Close() { return 0; }
    virtual int32_t Sync() { return 0; }
    virtual int32_t Flush() { return 0; }
    virtual int32_t Query() { return 0; }
    virtual int32_t Validate() { return 0; }
    virtual int32_t Reset() { return 0; }
    virtual int32_t Restore() { return 0; }
    // Asks the service again (a module may forward it to another of its operations).
    virtual void Refresh() {}
    virtual Ref<ServiceResult> CreateResult() { return {}; }
    virtual ServiceValue GetEmptyValue() { return {}; }

    Ref<System::String> configuredKey;
    Ref<System::String> configuredValue;
};
} // namespace OstrevanPlugins

#pragma once
// Service modules for platforms without the service: fixed answers to every operation of the base.
// ServiceStubA reports success (1, true where asked to act) and keeps its configuration; ServiceStubB
// and ServiceStubC report the status 3 and no to their yes/no queries. Main thread.
#include "Libraries/Plugins/Services/PlatformServiceModule.h"

namespace OstrevanPlugins
{
class ServiceStubA final : public PlatformServiceModule
{
    SCRIPT_CLASS(ServiceStubA, PlatformServiceModule)

public:
    SCRIPT_HIDDEN static constexpr const char* kName = "Local service";
    SCRIPT_HIDDEN static constexpr const char* kVersion = "Local service 1.0";
    static constexpr int32_t kSuccess = 1;

    Ref<System::String> GetServiceName() override { return System::String::FromUtf8(kName); }
    bool IsSignedIn() override { return false; }
    int32_t Configure(Ref<System::String> key, Ref<System::String> value) override;
    int32_t GetStatus() override { return kSuccess; }
    int32_t RequestSignIn() override { return kSuccess; }
    bool IsPending() override { return false; }
    int32_t Submit() override { return kSuccess; }
    void Refresh() override { RequestSignIn(); }
    int32_t GetErrorCode() override { return 0; }
    int32_t Open() override { return kSuccess; }
    int32_t Close() override { return kSuccess; }
    Ref<System::String> GetVersionText() override { return System::String::FromUtf8(kVersion); }
    Ref<ServiceResult> CreateResult() override { return ScriptRuntime::New<ServiceResult>(); }
    ServiceValue GetEmptyValue() override { return {}; }
};

// The answers ServiceStubB and ServiceStubC share: status 3, no to every yes/no query, two fixed texts;
// each keeps an entries list of its own kind, empty.
class UnavailableService : public PlatformServiceModule
{
    SCRIPT_CLASS(UnavailableService, PlatformServiceModule)

public:
    SCRIPT_HIDDEN static constexpr const char* kName = "No service";
    SCRIPT_HIDDEN static constexpr const char* kVersion = "No service on this platform";
    static constexpr int32_t kUnavailable = 3;
    static constexpr int32_t kNoError = 1;

    bool IsAvailable() override { return false; }
    int32_t Configure(Ref<System::String>, Ref<System::String>) override { return kUnavailable; }
    void Begin() override {}
    void End() override {}
    bool IsPending() override { return false; }
    Ref<System::String> GetServiceName() override { return System::String::FromUtf8(kName); }
    Ref<System::String> GetVersionText() override { return System::String::FromUtf8(kVersion); }
    int32_t GetStatus() override { return kUnavailable; }
    int32_t GetErrorCode() override { return kNoError; }
    int32_t Open() override { return kUnavailable; }
    int32_t Close() override { return kUnavailable; }
    int32_t Sync() override { return kUnavailable; }
};

class ServiceStubB final : public UnavailableService
{
    SCRIPT_CLASS(ServiceStubB, UnavailableService)

public:
    void Ctor();

    Ref<System::Collections::Generic::List<System::String>> entries;
};

class ServiceStubC final : public UnavailableService
{
    SCRIPT_CLASS(ServiceStubC, UnavailableService)

public:
    void Ctor();
    int32_t Flush() override { return kUnavailable; }
    int32_t Query() override { return kUnavailable; }
    int32_t Validate() override { return kUnavailable; }
    int32_t Reset() override { return kUnavailable; }
    int32_t Restore() override { return kUnavailable; }

    Ref<System::Collections::Generic::List<ServiceResult>> entries;
};
} // namespace OstrevanPlugins

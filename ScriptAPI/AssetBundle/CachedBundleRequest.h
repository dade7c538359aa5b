#pragma once
// QuarnEngine.CachedBundleRequest: an asset bundle fetched from an address, keyed by a content version.
// Nothing downloads bundles in this build: a "file://" address opens the file it names (as
// AssetBundle.LoadFromFileAsync; the version is kept and unused), and any other address fails at once, its error naming the address. The error is null while
// the request runs and when it succeeded; a file that did not open gives an error naming its path. The
// progress is the file open's (negative values read as 0), 1 for a failed address. Polled by its owner;
// main thread.
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/AssetBundle/AssetBundleCreateRequest.h"

#include <cstdint>

namespace QuarnEngine
{
class CachedBundleRequest final : public System::Object
{
    SCRIPT_CLASS(CachedBundleRequest, System::Object)

public:
    SCRIPT_HIDDEN static constexpr const char* kFileScheme = "file://";

    // Starts the request. A null address raises ArgumentNullException.
    void Ctor(ScriptRuntime::Ref<System::String> url, int32_t version_);

    bool get_isDone();
    float get_progress();
    ScriptRuntime::Ref<System::String> get_error();
    // The bundle once done without an error, else null.
    ScriptRuntime::Ref<AssetBundle> get_assetBundle();
    ScriptRuntime::Ref<System::String> get_url() { return address; }
    int32_t get_version() { return version; }

    ScriptRuntime::Ref<System::String> address;
    int32_t version = 0;
    ScriptRuntime::Ref<AssetBundleCreateRequest> fileRequest;
    ScriptRuntime::Ref<System::String> failure;
};
} // namespace QuarnEngine

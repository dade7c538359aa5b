#include "ScriptAPI/UIModule/UISystemProfilerApi.h"

#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <atomic>

namespace QuarnEngine
{
namespace
{
using SampleCall = void(int32_t type);
using MarkerCall = void(ScriptingStringPtr name, ScriptingObjectPtr obj);

// The native behind the text, or null while the canvas module has none. Found once and kept in the
// call's own slot (the table never loses an entry); a signature found unbound is asked again.
template <class Function> Function* Native(const char* signature, std::atomic<const void*>& kept)
{
    const void* function = kept.load(std::memory_order_acquire);
    if (function == nullptr)
    {
        function = ScriptRuntime::FindInternalCall(signature);
        if (function != nullptr)
            kept.store(function, std::memory_order_release);
    }
    return reinterpret_cast<Function*>(const_cast<void*>(function));
}

std::atomic<const void*> s_BeginSample{nullptr};
std::atomic<const void*> s_EndSample{nullptr};
std::atomic<const void*> s_AddMarker{nullptr};
} // namespace

void UISystemProfilerApi::BeginSample(SampleType type)
{
    if (SampleCall* call = Native<SampleCall>("QuarnEngine.UISystemProfilerApi::BeginSample(QuarnEngine.UISystemProfilerApi/SampleType)", s_BeginSample))
    {
        ScriptRuntime::NativeCallScope scope;
        call(static_cast<int32_t>(type));
    }
}

void UISystemProfilerApi::EndSample(SampleType type)
{
    if (SampleCall* call = Native<SampleCall>("QuarnEngine.UISystemProfilerApi::EndSample(QuarnEngine.UISystemProfilerApi/SampleType)", s_EndSample))
    {
        ScriptRuntime::NativeCallScope scope;
        call(static_cast<int32_t>(type));
    }
}

void UISystemProfilerApi::AddMarker(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<QuarnEngine::Object> obj)
{
    if (MarkerCall* call = Native<MarkerCall>("QuarnEngine.UISystemProfilerApi::AddMarker(System.String,QuarnEngine.Object)", s_AddMarker))
    {
        ScriptRuntime::NativeCallScope scope;
        call(name.Get(), obj.Get());
    }
}
} // namespace QuarnEngine

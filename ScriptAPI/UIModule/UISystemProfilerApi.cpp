#include "ScriptAPI/UIModule/UISystemProfilerApi.h"

#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

namespace QuarnEngine
{
namespace
{
using SampleCall = void(int32_t type);
using MarkerCall = void(ScriptingStringPtr name, ScriptingObjectPtr obj);

// The native behind the text, or null while the canvas module has none.
template <class Function> Function* Native(const char* signature)
{
    return reinterpret_cast<Function*>(const_cast<void*>(ScriptRuntime::FindInternalCall(signature)));
}
} // namespace

void UISystemProfilerApi::BeginSample(SampleType type)
{
    if (SampleCall* call = Native<SampleCall>("QuarnEngine.UISystemProfilerApi::BeginSample(QuarnEngine.UISystemProfilerApi/SampleType)"))
    {
        ScriptRuntime::NativeCallScope scope;
        call(static_cast<int32_t>(type));
    }
}

void UISystemProfilerApi::EndSample(SampleType type)
{
    if (SampleCall* call = Native<SampleCall>("QuarnEngine.UISystemProfilerApi::EndSample(QuarnEngine.UISystemProfilerApi/SampleType)"))
    {
        ScriptRuntime::NativeCallScope scope;
        call(static_cast<int32_t>(type));
    }
}

void UISystemProfilerApi::AddMarker(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<QuarnEngine::Object> obj)
{
    if (MarkerCall* call = Native<MarkerCall>("QuarnEngine.UISystemProfilerApi::AddMarker(System.String,QuarnEngine.Object)"))
    {
        ScriptRuntime::NativeCallScope scope;
        call(name.Get(), obj.Get());
    }
}
} // namespace QuarnEngine

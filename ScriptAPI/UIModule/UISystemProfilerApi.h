#pragma once
// The UI system's profiler samples and markers. A build whose canvas module has no profiler natives
// takes no samples: a sample is diagnostic and never stops the frame it brackets. Main thread.
#include "ScriptAPI/Core/Object.h"

#include <cstdint>

namespace QuarnEngine
{
class UISystemProfilerApi : public System::Object
{
    SCRIPT_CLASS(UISystemProfilerApi, System::Object)

public:
    enum class SampleType : int32_t
    {
        Layout = 0,
        Render = 1,
    };

    static void BeginSample(SampleType type);
    static void EndSample(SampleType type);
    static void AddMarker(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<QuarnEngine::Object> obj);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::UISystemProfilerApi::SampleType)

#pragma once
// QuarnEngine.Profiling.CustomSampler: a sampler script code makes by name, over the engine's profiler
// marker of that name (made on first use, in the scripts category); Begin and End reach the marker's
// callbacks and recorders. Without a profiler manager every name gives the one invalid custom
// sampler, whose Begin and End raise ArgumentNullException. Main thread.
#include "ScriptAPI/Core/Sampler.h"

namespace QuarnEngine::Profiling
{
class CustomSampler final : public Sampler
{
    SCRIPT_CLASS(CustomSampler, Sampler)

public:
    // A null name raises ArgumentNullException.
    static ScriptRuntime::Ref<CustomSampler> Create(ScriptRuntime::Ref<System::String> name);
    void Begin();
    void End();

    // Made once by the class's static initialisation, with a zero pointer.
    static inline ScriptRuntime::Ref<CustomSampler> s_InvalidCustomSampler;
};
} // namespace QuarnEngine::Profiling

#pragma once
// QuarnEngine.Profiling.Sampler: a profiler sampler as script code holds it, the engine's marker it
// names in its first field (zero: the invalid sampler, which names none). Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Profiling
{
class Sampler : public System::Object
{
    SCRIPT_CLASS(Sampler, System::Object)

public:
    bool get_isValid() const { return m_Ptr != nullptr; }
    // The base class's one invalid sampler, made by its static initialisation.
    static ScriptRuntime::Ref<Sampler> get_invalidSampler();

    void* m_Ptr = nullptr;

    static inline ScriptRuntime::Ref<Sampler> s_InvalidSampler;
};
} // namespace QuarnEngine::Profiling

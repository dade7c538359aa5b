/*
 * Makes named profiler samplers for scripts and forwards their begin and end calls to the engine.
 * Create stores the native pointer it gets for the name in a new sampler; when the native gives
 * none, callers share one placeholder object.
 */
#include "ScriptAPI/Core/CustomSampler.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine::Profiling
{
namespace CustomSamplerCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_Profiling_CustomSampler__CreateInternal>
    s_CreateInternal("QuarnEngine.Profiling.CustomSampler::CreateInternal(System.String)");
constinit InternalCall<QuarnEngine_Profiling_CustomSampler__Begin>
    s_Begin("QuarnEngine.Profiling.CustomSampler::Begin()");
constinit InternalCall<QuarnEngine_Profiling_CustomSampler__End> s_End("QuarnEngine.Profiling.CustomSampler::End()");
} // namespace CustomSamplerCpp

ScriptRuntime::Ref<CustomSampler> CustomSampler::Create(ScriptRuntime::Ref<System::String> name)
{
    // Made before the native call, so the placeholder is ready on the null path; its m_Ptr is not
    // assigned here.
    if (!s_InvalidCustomSampler)
        s_InvalidCustomSampler = ScriptRuntime::New<CustomSampler>();
    void* native = CustomSamplerCpp::s_CreateInternal(name.Get());
    if (native == nullptr)
        return s_InvalidCustomSampler;
    ScriptRuntime::Ref<CustomSampler> sampler = ScriptRuntime::New<CustomSampler>();
    sampler->m_Ptr = native;
    return sampler;
}

void CustomSampler::Begin()
{
    CustomSamplerCpp::s_Begin(this);
}

void CustomSampler::End()
{
    CustomSamplerCpp::s_End(this);
}
} // namespace QuarnEngine::Profiling

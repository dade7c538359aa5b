/*
 * Creates the shared invalid sampler on first request, then keeps returning that same object.
 */
#include "ScriptAPI/Core/Sampler.h"

namespace QuarnEngine::Profiling
{
ScriptRuntime::Ref<Sampler> Sampler::get_invalidSampler()
{
    if (!s_InvalidSampler)
        s_InvalidSampler = ScriptRuntime::New<Sampler>();
    return s_InvalidSampler;
}
} // namespace QuarnEngine::Profiling

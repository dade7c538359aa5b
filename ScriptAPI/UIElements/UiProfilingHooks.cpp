/*
 * Builds the sampler and its three delegates on first use. Each public entry calls
 * InitializeStatics before it touches a static, so callers need no set-up order. The delegates
 * read the sampler from the static when they run.
 */
#include "ScriptAPI/UIElements/UiProfilingHooks.h"

#include "StandIns/ScriptRuntime/Exception.h"

namespace QuarnEngine::UIElements
{
using ScriptRuntime::Ref;

void UiProfilingHooks::InitializeStatics()
{
    // s_Update is assigned last, so a non-null value means the sampler and the other two delegates
    // exist too.
    if (s_Update)
        return;
    s_UpdateSampler = Profiling::CustomSampler::Create(System::String::FromUtf8("UIElements.Update"));
    s_BeginSample = System::Action<>::FromLambda([] { s_UpdateSampler->Begin(); });
    s_EndSample = System::Action<>::FromLambda([] { s_UpdateSampler->End(); });
    s_Update = UpdateHook::FromLambda(
        [](Ref<System::Action<>> callback)
        {
            // Tested before Begin, so a null callback leaves no open span.
            if (!callback)
                ScriptRuntime::ThrowArgumentNull("callback");
            s_UpdateSampler->Begin();
            try
            {
                callback->Invoke();
            }
            catch (...)
            {
                s_UpdateSampler->End();
                throw;
            }
            s_UpdateSampler->End();
        });
}

void UiProfilingHooks::BeginSample()
{
    InitializeStatics();
    s_BeginSample->Invoke();
}

void UiProfilingHooks::EndSample()
{
    InitializeStatics();
    s_EndSample->Invoke();
}

void UiProfilingHooks::Update(Ref<System::Action<>> callback)
{
    InitializeStatics();
    s_Update->Invoke(callback);
}

Ref<Profiling::CustomSampler> UiProfilingHooks::get_updateSampler()
{
    InitializeStatics();
    return s_UpdateSampler;
}
} // namespace QuarnEngine::UIElements

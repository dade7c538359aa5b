#pragma once
// The toolkit's three profiling hooks: static callbacks made once by the class's static initialisation,
// with the custom sampler "UIElements.Update" made at the same time. The begin and end hooks mark a span
// of the toolkit's work on the sampler; the update hook runs its callback between the sampler's Begin and
// End (End also when the callback throws, which then goes on to the caller). The schedulers' player-loop
// step runs through the update hook. Main thread.
#include "ScriptAPI/Core/CustomSampler.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::UIElements
{
class UiProfilingHooks : public System::Object
{
    SCRIPT_CLASS(UiProfilingHooks, System::Object)

public:
    using UpdateHook = System::Action<ScriptRuntime::Ref<System::Action<>>>;

    static void BeginSample();
    static void EndSample();
    static void Update(ScriptRuntime::Ref<System::Action<>> callback);
    static ScriptRuntime::Ref<Profiling::CustomSampler> get_updateSampler();

    static inline ScriptRuntime::Ref<Profiling::CustomSampler> s_UpdateSampler;
    static inline ScriptRuntime::Ref<System::Action<>> s_BeginSample;
    static inline ScriptRuntime::Ref<System::Action<>> s_EndSample;
    static inline ScriptRuntime::Ref<UpdateHook> s_Update;

private:
    static void InitializeStatics();
};
} // namespace QuarnEngine::UIElements

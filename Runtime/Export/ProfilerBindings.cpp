// The natives of QuarnEngine.Profiling.CustomSampler over the engine's profiler: a custom sampler is the
// profiler marker of its name (made on first use in the scripts category, kept by the manager; an engine
// marker of that name is the one it samples into); Begin and End are the marker's.
// Without a manager no sampler exists (zero). A receiver with no marker raises ArgumentNullException
// for "_quarn_self". Main thread.
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace ProfilerBindingsCpp
{
const ProfilerMarker& MarkerOf(ScriptingObjectPtr self)
{
    const ProfilerMarker* marker =
        self != nullptr ? ScriptingObjectWithIntPtrField<ProfilerMarker>(self).GetPtr() : nullptr;
    if (marker == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    return *marker;
}
} // namespace ProfilerBindingsCpp

namespace ProfilerBindings
{
void* CreateCustomSamplerInternal(ScriptingStringPtr name)
{
    if (name == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("name"));
    ProfilerManager* manager = GetProfilerManager();
    if (manager == nullptr)
        return nullptr;
    const core::string text = ScriptingStringToCoreString(name);
    if (ProfilerMarker* marker = manager->FindMarker(text))
        return marker;
    return manager->CreateMarker(kProfilerCategoryScripts, text.c_str(), 0);
}

void CustomSampler_Begin(ScriptingObjectPtr self)
{
    ProfilerMarker::Begin(ProfilerBindingsCpp::MarkerOf(self));
}

void CustomSampler_End(ScriptingObjectPtr self)
{
    ProfilerMarker::End(ProfilerBindingsCpp::MarkerOf(self));
}
} // namespace ProfilerBindings

// The natives of the script class QuarnEngine.UISystemProfilerApi. The UI's samples and markers go to
// the canvas module's profiler, which records none on this host: each call returns at once, so the
// frame a sample brackets never waits on it. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace UISystemProfilerApiBindings
{
void BeginSample(int32_t) {}

void EndSample(int32_t) {}

void AddMarker(ScriptingStringPtr, ScriptingObjectPtr) {}
} // namespace UISystemProfilerApiBindings

/*
 * Registers the two native test types and passes exceptions logged by scripts to a hook that the
 * test sets.
 */
#include "Runtime/Scripting/Tests/WrapperTestClasses.h"

#include "Runtime/Scripting/Tests/WrapperTestEngineScripts.h"

namespace WrapperTests
{
QUARN_IMPLEMENT_OBJECT(MonoBehaviour, 930110, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(PlainBehaviour, 930111, "", TypeFlags::None)

void RegisterWrapperTestClasses()
{
    MonoBehaviour::RegisterClass("Core");
    PlainBehaviour::RegisterClass("Core");
}
} // namespace WrapperTests

void QuarnEngine::RecordingLogHandler::LogException(ScriptRuntime::Ref<System::Exception> exception,
                                                    ScriptRuntime::Ref<QuarnEngine::Object> context)
{
    // Without a hook the exception is dropped; the hook receives bare pointers, not counted
    // references.
    if (s_Handler != nullptr)
        s_Handler(exception.Get(), context.Get());
}

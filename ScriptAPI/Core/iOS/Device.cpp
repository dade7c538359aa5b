/*
 * Forwards both calls to engine natives found by their signature text; each lookup object is a
 * function-local static, built once on the first call and reused afterwards, so later calls skip
 * that set-up.
 */
#include "ScriptAPI/Core/iOS/Device.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine::iOS
{
void Device::SetNoBackupFlag(ScriptRuntime::Ref<System::String> path)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_iOS_Device__SetNoBackupFlag> s_Call(
        "QuarnEngine.iOS.Device::SetNoBackupFlag(System.String)");
    s_Call.Get()(path.Get());
}

int32_t Device::get_generation()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_iOS_Device__get_generation> s_Call(
        "QuarnEngine.iOS.Device::get_generation()");
    return s_Call.Get()();
}
} // namespace QuarnEngine::iOS

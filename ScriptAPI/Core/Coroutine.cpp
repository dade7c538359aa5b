#include "ScriptAPI/Core/Coroutine.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Logging/LogAssert.h"

#include <string>

namespace QuarnEngine
{
// The finaliser: runs at a safe point on the main thread, never inside the call that dropped the object.
// A destructor may not throw, so a failed release (a native that is not registered) is logged instead of
// raised.
Coroutine::~Coroutine()
{
    void* record = m_Ptr;
    m_Ptr = nullptr;
    if (record == nullptr)
        return;
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Coroutine__ReleaseCoroutine> s_Call(
        "QuarnEngine.Coroutine::ReleaseCoroutine(System.IntPtr)");
    try
    {
        s_Call.Get()(record);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        ScriptRuntime::Ref<System::String> text = exception.Get()->ToString();
        const std::string message = "A coroutine's native record could not be released: " + text->ToUtf8();
        ErrorString(message.c_str());
    }
}
} // namespace QuarnEngine

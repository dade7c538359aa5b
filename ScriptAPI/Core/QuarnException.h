#pragma once
// QuarnEngine.QuarnException: the engine's own script exception, raised by natives and script-side
// classes when the engine refuses something the caller asked for. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class QuarnException : public System::SystemException
{
    SCRIPT_CLASS(QuarnException, System::SystemException)

public:
    // The result code both message constructors set (E_POINTER, as the class library's code for it).
    SCRIPT_HIDDEN static constexpr int32_t kResult = static_cast<int32_t>(0x80004003u);

    void Ctor();
    void Ctor(ScriptRuntime::Ref<System::String> message);
    void Ctor(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::Exception> innerException);
};
} // namespace QuarnEngine

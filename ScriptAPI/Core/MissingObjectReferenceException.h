#pragma once
// QuarnEngine.MissingObjectReferenceException: raised when script code uses a reference to an engine
// object that has been destroyed. Its result code is the one of null-reference errors (E_POINTER).
// Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class MissingObjectReferenceException : public System::SystemException
{
    SCRIPT_CLASS(MissingObjectReferenceException, System::SystemException)

public:
    SCRIPT_HIDDEN static constexpr int32_t kResult = static_cast<int32_t>(0x80004003u);

    void Ctor();
    void Ctor(ScriptRuntime::Ref<System::String> message);
    void Ctor(ScriptRuntime::Ref<System::String> message, ScriptRuntime::Ref<System::Exception> innerException);
};
} // namespace QuarnEngine

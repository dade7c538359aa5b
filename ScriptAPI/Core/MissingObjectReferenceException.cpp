/*
 * Each constructor runs the matching base constructor first and sets the result code after it, so
 * kResult replaces whatever code the base left.
 */
#include "ScriptAPI/Core/MissingObjectReferenceException.h"

#include <utility>

namespace QuarnEngine
{
void MissingObjectReferenceException::Ctor()
{
    System::SystemException::Ctor(SCRIPT_STR("The object referenced has been destroyed, but is still being used."));
    set_HResult(kResult);
}

void MissingObjectReferenceException::Ctor(ScriptRuntime::Ref<System::String> message)
{
    System::SystemException::Ctor(std::move(message));
    set_HResult(kResult);
}

void MissingObjectReferenceException::Ctor(ScriptRuntime::Ref<System::String> message,
                                           ScriptRuntime::Ref<System::Exception> innerException)
{
    // Both references are moved from, so neither parameter may be read after this call.
    System::SystemException::Ctor(std::move(message), std::move(innerException));
    set_HResult(kResult);
}
} // namespace QuarnEngine

/*
 * Builds the exception by running the matching System::SystemException constructor first, handing
 * it the text and any inner exception.
 */
#include "ScriptAPI/Core/QuarnException.h"

#include <utility>

namespace QuarnEngine
{
void QuarnException::Ctor()
{
    System::SystemException::Ctor(SCRIPT_STR("The engine refused the operation."));
    // Set after the base constructor, so kResult stands whatever code that one stored.
    set_HResult(kResult);
}

void QuarnException::Ctor(ScriptRuntime::Ref<System::String> message)
{
    System::SystemException::Ctor(std::move(message));
    set_HResult(kResult);
}

void QuarnException::Ctor(ScriptRuntime::Ref<System::String> message,
                          ScriptRuntime::Ref<System::Exception> innerException)
{
    System::SystemException::Ctor(std::move(message), std::move(innerException));
}
} // namespace QuarnEngine

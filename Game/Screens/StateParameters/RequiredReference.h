#pragma once
// A reference the state parameter components cannot go without: a missing one raises the runtime's
// null-reference exception with the text given.
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Ref.h"

namespace Brenvik
{
namespace RequiredReference
{
template <class T> ScriptRuntime::Ref<T> Required(ScriptRuntime::Ref<T> found, const char* what)
{
    if (!found)
        ScriptRuntime::RaiseNew<System::NullReferenceException>(what);
    return found;
}
} // namespace RequiredReference
} // namespace Brenvik

#pragma once
// A new instance of a type argument made through its one-argument script constructor. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <utility>

namespace Ostrevan
{
class TypeFactory : public System::Object
{
    SCRIPT_CLASS(TypeFactory, System::Object)

public:
    template <class T, class A> static ScriptRuntime::Ref<T> Create(A argument)
    {
        return ScriptRuntime::New<T>(std::move(argument));
    }
};
} // namespace Ostrevan

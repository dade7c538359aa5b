#include "StandIns/ScriptRuntime/Object.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdint>

namespace ScriptRuntime::Detail
{
bool ConsumeExpectedConstruction(void* object);
}

namespace System
{
Object::Object()
{
    // Catches script objects made on the stack, as members or with new: only the runtime allocates them.
    if (!ScriptRuntime::Detail::ConsumeExpectedConstruction(this))
        FatalErrorString("A script object was constructed outside the managed heap; create script objects with "
                         "ScriptRuntime::New<T>()");
}

Object::~Object() = default;

bool Object::Equals(Object* other)
{
    return this == other;
}

int32_t Object::GetHashCode()
{
    // Objects never move, so the address is a stable identity hash.
    uintptr_t address = reinterpret_cast<uintptr_t>(this) >> 4;
    return static_cast<int32_t>(address ^ (address >> 32));
}

ScriptRuntime::Ref<String> Object::ToString()
{
    return String::FromUtf8(m_Class ? m_Class->GetFullName() : "System.Object");
}

ScriptRuntime::Ref<Type> Object::GetType()
{
    return ScriptRuntime::Ref<Type>(m_Class ? m_Class->GetSystemType() : nullptr);
}

void Object::operator delete(void*) noexcept
{
    FatalErrorString("delete on a script object: the runtime frees script objects when their last reference goes");
}
} // namespace System

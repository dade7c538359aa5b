#include "StandIns/ScriptRuntime/Object.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/SystemType.h"
#include "StandIns/ScriptRuntime/Type.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdint>
#include <cstring>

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

ScriptRuntime::Ref<Object> Object::MemberwiseClone()
{
    ScriptRuntime::Class* cls = GetClass();
    if (cls->IsArray() || cls->GetKind() == ScriptRuntime::ClassKind::String)
        ScriptRuntime::ThrowNotSupported("MemberwiseClone copies neither strings nor arrays.");
    Object* copy = ScriptRuntime::AllocateObject(cls); // owned by the deferred list until counted
    if (copy == nullptr)
        ScriptRuntime::Detail::ThrowOutOfMemory();
    const char* from = reinterpret_cast<const char*>(this);
    char* to = reinterpret_cast<char*>(copy);
    for (ScriptRuntime::Class* level = cls; level != nullptr; level = level->GetParent())
    {
        for (const ScriptRuntime::Field* field : level->GetFields())
        {
            if (field->IsStatic() || field->GetOffset() < 0)
                continue;
            ScriptRuntime::Class* fieldClass = field->GetType()->GetClass();
            const size_t offset = static_cast<size_t>(field->GetOffset());
            if (!fieldClass->IsValueType())
            {
                // A reference slot is one counted object pointer, whatever the declared class.
                *reinterpret_cast<ScriptRuntime::Ref<Object>*>(to + offset) =
                    *reinterpret_cast<const ScriptRuntime::Ref<Object>*>(from + offset);
                continue;
            }
            // The fresh copy's struct holds null references: the bytes come over, then each
            // reference inside counts once more (traced offsets are those of a boxed copy).
            std::memcpy(to + offset, from + offset, static_cast<size_t>(fieldClass->GetValueSize()));
            for (uint32_t traced : fieldClass->GetTracedOffsets())
                if (Object* held = *reinterpret_cast<Object**>(to + offset + traced - 16))
                    ScriptRuntime::AddReference(held);
        }
    }
    return ScriptRuntime::Ref<Object>(copy);
}

void Object::operator delete(void*) noexcept
{
    FatalErrorString("delete on a script object: the runtime frees script objects when their last reference goes");
}
} // namespace System

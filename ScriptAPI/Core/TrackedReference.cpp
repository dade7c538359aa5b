/*
 * Compares references by the native address they hold: Equals casts its argument and defers to
 * op_Equality, and the hash comes from the same address, so two equal references hash alike.
 */
#include "ScriptAPI/Core/TrackedReference.h"

#include <cstdint>

namespace QuarnEngine
{
bool TrackedReference::op_Equality(TrackedReference* x, TrackedReference* y)
{
    if (x == nullptr && y == nullptr)
        return true;
    if (x == nullptr)
        return y->m_Ptr == nullptr;
    if (y == nullptr)
        return x->m_Ptr == nullptr;
    return x->m_Ptr == y->m_Ptr;
}

bool TrackedReference::Equals(System::Object* other)
{
    return op_Equality(this, ScriptRuntime::As<TrackedReference>(other).Get());
}

int32_t TrackedReference::GetHashCode()
{
    // Keeps the low 32 bits; unequal addresses may share a hash.
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_Ptr));
}
} // namespace QuarnEngine

/*
 * Looks up one contact of a collision by index.
 */
#include "ScriptAPI/Physics2D/Collision2D.h"

namespace QuarnEngine
{
ContactPoint2D Collision2D::GetContact(int32_t index)
{
    // The bound is the collision's own count, because a shared array can be longer: with 2
    // contacts in 8 slots, index 2 raises.
    if (index < 0 || index >= m_ContactCount)
        ScriptRuntime::Raise(ScriptRuntime::New<System::IndexOutOfRangeException>().Get());
    // The shared array wins whenever it is set.
    const ScriptRuntime::Ref<System::Array<ContactPoint2D>>& contacts =
        m_ReusedContacts ? m_ReusedContacts : m_LegacyContacts;
    return (*contacts)[index];
}
} // namespace QuarnEngine

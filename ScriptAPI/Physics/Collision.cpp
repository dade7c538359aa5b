/*
 * Hands scripts a collision's contact points, one at a time from the engine's array or as a cached
 * copy.
 */
#include "ScriptAPI/Physics/Collision.h"

namespace QuarnEngine
{
ContactPoint Collision::GetContact(int32_t index)
{
    // Checked against the count and not the array's length, because a shared array may be longer
    // than this collision's points.
    if (index < 0 || index >= m_ContactCount || !m_ReusedContacts)
        ScriptRuntime::Raise(ScriptRuntime::New<System::IndexOutOfRangeException>().Get());
    return (*m_ReusedContacts)[index];
}

ScriptRuntime::Ref<System::Array<ContactPoint>> Collision::get_contacts()
{
    if (m_LegacyContacts)
        return m_LegacyContacts;
    if (!m_ReusedContacts)
        ScriptRuntime::Raise(
            ScriptRuntime::New<System::ArgumentNullException>(SCRIPT_STR("Value cannot be null."), SCRIPT_STR("sourceArray")));
    m_LegacyContacts = System::Array<ContactPoint>::New(m_ContactCount);
    for (int32_t i = 0; i < m_ContactCount; ++i)
        (*m_LegacyContacts)[i] = (*m_ReusedContacts)[i];
    return m_LegacyContacts;
}
} // namespace QuarnEngine

/*
 * Keeps a list of device names in which the position is the joystick index, and merges it with the
 * names of the platform's controllers. Look-ups are linear string comparisons, and connecting or
 * disconnecting changes a flag without moving an entry.
 */
#include "Runtime/Input/JoystickNameRegistry.h"

#include <cstring>

int32_t JoystickNameRegistry::GetOrAddIndex(const char* name, bool add)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // A match returns before the add step and leaves the connected flag alone, so looking up a
        // disconnected device does not reconnect it.
        if (std::strcmp(m_Entries[i].name.c_str(), name) == 0)
            return static_cast<int32_t>(i);
    }
    if (!add)
        return -1;
    Entry entry;
    entry.name = core::string(name, m_Entries.get_memory_label());
    entry.connected = true;
    m_Entries.push_back(entry);
    return static_cast<int32_t>(m_Entries.size() - 1);
}

void JoystickNameRegistry::SetConnected(const char* name, bool connected)
{
    if (name == nullptr)
        return;
    for (Entry& entry : m_Entries)
    {
        if (std::strcmp(entry.name.c_str(), name) == 0)
            entry.connected = connected;
    }
}

void JoystickNameRegistry::GetNames(dynamic_array<core::string>& out) const
{
    out.clear();
    for (const Entry& entry : m_Entries)
        out.push_back(entry.connected ? entry.name : core::string());
}

namespace JoystickNameRegistryCpp
{
ControllerNamesQuery s_ControllerNames = nullptr;
} // namespace JoystickNameRegistryCpp

void SetControllerNamesQuery(ControllerNamesQuery query)
{
    JoystickNameRegistryCpp::s_ControllerNames = query;
}

void CollectJoystickNames(dynamic_array<core::string>& out)
{
    GetJoystickNameRegistry().GetNames(out);
    if (JoystickNameRegistryCpp::s_ControllerNames == nullptr)
        return;
    dynamic_array<core::string> controllers(kMemTempAlloc);
    JoystickNameRegistryCpp::s_ControllerNames(controllers);
    // Padding first makes each out[i] below valid when there are more controllers than registry
    // entries. Registry A, B, C with controllers P, Q gives P, Q, C.
    while (out.size() < controllers.size())
        out.push_back(core::string());
    for (size_t i = 0; i < controllers.size(); ++i)
        out[i] = controllers[i];
}

/*
 * Keeps a list of the objects that use a motion, each listed once, and sends them messages. Users
 * are held as PPtr references, so an entry whose object no longer resolves is skipped when
 * sending.
 */
#include "Modules/Animation/Public/Motion.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(Motion, 207, "", TypeFlags::Abstract)

void Motion::AddUser(Object& user)
{
    const PPtr<Object> entry(&user);
    if (std::find(m_Users.begin(), m_Users.end(), entry) == m_Users.end())
        m_Users.push_back(entry);
}

void Motion::RemoveUser(Object& user)
{
    // Removing an object that isn't listed changes nothing.
    const PPtr<Object> entry(&user);
    m_Users.erase(std::remove(m_Users.begin(), m_Users.end(), entry), m_Users.end());
}

void Motion::SendToUsers(const MessageIdentifier& message, bool withParameter)
{
    // A copy: a user may add or remove users while it handles the message.
    dynamic_array<PPtr<Object>> users(m_Users);
    for (const PPtr<Object>& user : users)
    {
        Object* receiver = user;
        if (receiver == nullptr)
            continue;
        // Fresh data for each receiver; when asked for, it carries this motion as the message's
        // parameter.
        MessageData data;
        if (withParameter)
            data.SetData(static_cast<Object*>(this), GetTypeRecord());
        SendMessageToObject(*receiver, message, data);
    }
}

/*
 * Keeps an ordered list of object references without duplicates and delivers a message to those
 * that still resolve. Membership is a linear search comparing references, so adding and removing
 * cost time in proportion to the list.
 */
#include "Modules/Animation/Assets/AnimationAssetUsers.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <algorithm>

void AnimationAssetUsers::Add(Object& user)
{
    if (!Contains(user))
        m_Users.push_back(PPtr<Object>(&user));
}

void AnimationAssetUsers::Remove(Object& user)
{
    const PPtr<Object> entry(&user);
    m_Users.erase(std::remove(m_Users.begin(), m_Users.end(), entry), m_Users.end());
}

bool AnimationAssetUsers::Contains(const Object& user) const
{
    const PPtr<Object> entry(&user);
    return std::find(m_Users.begin(), m_Users.end(), entry) != m_Users.end();
}

void AnimationAssetUsers::Send(const MessageIdentifier& message, Object* parameter) const
{
    // A copy: a user may add or remove users while it handles the message.
    dynamic_array<PPtr<Object>> users(m_Users, kMemTempAlloc);
    for (const PPtr<Object>& user : users)
    {
        // Resolves the reference just before sending, so a user destroyed by an earlier receiver's
        // handler comes out null here and is skipped.
        Object* receiver = user;
        if (receiver == nullptr)
            continue;
        MessageData data;
        if (parameter != nullptr)
            data.SetData(parameter, parameter->GetTypeRecord());
        SendMessageToObject(*receiver, message, data);
    }
}

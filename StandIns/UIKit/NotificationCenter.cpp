/*
 * Keeps observers in the order they were added and calls the matching ones from inside Post, which
 * returns once they have run. The token from AddObserver is what removes a single observer later.
 */
#include "StandIns/UIKit/NotificationCenter.h"

#include <cstring>

const NotificationEntry* Notification::Find(const char* key) const
{
    // With duplicate keys the first entry wins.
    for (const NotificationEntry& entry : userInfo)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

NotificationCenter& NotificationCenter::Default()
{
    static NotificationCenter s_Center;
    return s_Center;
}

int32_t NotificationCenter::AddObserver(const char* name, NotificationObserver observer)
{
    const int32_t token = m_NextToken++;
    // A null name is stored as an empty one, which Post matches with every notification.
    m_Observers.push_back(Observer{token, core::string(name != nullptr ? name : ""), std::move(observer)});
    return token;
}

void NotificationCenter::RemoveObserver(int32_t token)
{
    for (size_t i = 0; i < m_Observers.size(); ++i)
        if (m_Observers[i].token == token)
        {
            m_Observers.erase(m_Observers.begin() + i);
            // The centre outlives the player's memory: an empty list holds none of it.
            if (m_Observers.empty())
                m_Observers.clear_dealloc();
            return;
        }
}

void NotificationCenter::RemoveAllObservers()
{
    // The token counter is not reset, so a token from before cannot remove an observer added
    // later.
    m_Observers.clear_dealloc();
}

void NotificationCenter::Post(const Notification& notification)
{
    // A copy: an observer may add or remove observers while it hears the notification.
    const dynamic_array<Observer> observers = m_Observers;
    // An observer removed during this loop still hears this notification; one added during it does
    // not.
    for (const Observer& observer : observers)
        if (observer.name.empty() || observer.name == notification.name)
            observer.call(notification);
}

void NotificationCenter::Post(const char* name, const void* object)
{
    Notification notification;
    notification.name = name;
    notification.object = object;
    Post(notification);
}

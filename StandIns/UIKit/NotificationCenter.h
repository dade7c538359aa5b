#pragma once
// Stands in for the platform's default notification centre: observers added for a name (or for every
// name) hear each notification posted with that name, synchronously, in the order they were added. A
// notification carries its name, the object that posted it and a user-info dictionary of entries, each
// a text or an opaque pointer (the platform's objects have no other form here). Left out: queues,
// coalescing, observing one sender only, and distributed notifications.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>

struct NotificationEntry
{
    core::string key;
    core::string text;
    const void* pointer = nullptr; // a platform object; the text is empty then
};

struct Notification
{
    core::string name;
    const void* object = nullptr;
    dynamic_array<NotificationEntry> userInfo{kMemUtility};

    // The entry with the key, or null.
    const NotificationEntry* Find(const char* key) const;
};

using NotificationObserver = std::function<void(const Notification&)>;

class NotificationCenter
{
public:
    static NotificationCenter& Default();

    // A null or empty name observes every notification. Answers the token that removes the observer.
    int32_t AddObserver(const char* name, NotificationObserver observer);
    void RemoveObserver(int32_t token);
    void RemoveAllObservers();
    void Post(const Notification& notification);
    void Post(const char* name, const void* object);

private:
    struct Observer
    {
        int32_t token;
        core::string name;
        NotificationObserver call;
    };
    dynamic_array<Observer> m_Observers{kMemUtility};
    int32_t m_NextToken = 1;
};

#pragma once
// The objects that use an animation asset (animators, controllers, override controllers) and hear
// its changes by message. Held by reference to the user, so a user that is gone is skipped. Main
// thread.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class MessageIdentifier;
class Object;

class AnimationAssetUsers
{
public:
    // Adding one twice keeps one.
    void Add(Object& user);
    void Remove(Object& user);
    void Clear() { m_Users.clear_dealloc(); }
    void Reserve(size_t count) { m_Users.reserve(count); }
    size_t Size() const { return m_Users.size(); }
    bool Contains(const Object& user) const;
    // To every user still alive, in the order they were added, with parameter as the message's
    // data when it is not null. Users may join or leave while they handle it.
    void Send(const MessageIdentifier& message, Object* parameter) const;

private:
    dynamic_array<PPtr<Object>> m_Users{kMemAnimation};
};

#pragma once
// Motion (class ID 207): the abstract base of what an animator state plays: something with a
// duration and speeds that loops or plays once, is humanoid or generic, legacy or not, and lists the
// clips it is made of. The objects that depend on a motion register as its users and hear of its
// changes by message; native code (playables, controllers) registers in its notification list and
// is called with a reason, last when the motion is destroyed. Main thread.
#include "Modules/Animation/Assets/AnimationAssetUsers.h"
#include "Modules/Animation/Assets/NotificationList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MessageIdentifier;

class Motion : public NamedObject
{
    QUARN_DECLARE_OBJECT(Motion, NamedObject)
public:
    Motion(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // The users' links go, then the notification list hears of the destruction and is emptied.
    void PreDestroyCleanup() override;

    virtual float GetDuration() const = 0;
    virtual float GetAverageAngularSpeed() const = 0;
    virtual Vector3f GetAverageSpeed() const = 0;
    virtual float GetApparentSpeed() const = 0;
    virtual bool IsHumanMotion() const = 0;
    virtual bool IsLooping() const = 0;
    // Appends the instance IDs of the clips the motion plays.
    virtual void GetClips(dynamic_array<int32_t>& instanceIDs) const = 0;
    virtual bool IsLegacy() const = 0;
    // Seconds a state takes to play the motion once.
    virtual float GetLength() const = 0;

    // A user hears the motion's messages until it is removed or gone; adding one twice keeps one.
    void AddUser(Object& user) { m_Users.Add(user); }
    void RemoveUser(Object& user) { m_Users.Remove(user); }
    size_t GetUserCount() const { return m_Users.Size(); }
    NotificationList& GetNotificationList() { return m_NotificationList; }

protected:
    ~Motion() override = default;
    // Delivers the message to every user still alive, with this motion as the parameter when
    // withParameter is set.
    void SendToUsers(const MessageIdentifier& message, bool withParameter)
    {
        m_Users.Send(message, withParameter ? this : nullptr);
    }
    void RemoveAllUsers() { m_Users.Clear(); }

private:
    NotificationList m_NotificationList;
    AnimationAssetUsers m_Users;
};

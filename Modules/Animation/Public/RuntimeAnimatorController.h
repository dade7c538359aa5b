#pragma once
// RuntimeAnimatorController (class ID 93): the abstract base of the controllers an animator plays
// from, and what script code reads of any controller (its clips). It keeps the links that tell
// controllers, their clips and their users of each other's changes: its users (animators, override
// controllers) hear "OnDidModifyAnimatorController"; it is a user of each clip it depends on, so the
// clips' messages reach it; native listeners in its change callbacks are told when it goes away.
// Main thread.
#include "Modules/Animation/Public/AnimationAssetUsers.h"
#include "Modules/Animation/Public/NotificationList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class AnimationClip;
class AnimatorController;
class MessageIdentifier;

class RuntimeAnimatorController : public NamedObject
{
    QUARN_DECLARE_OBJECT(RuntimeAnimatorController, NamedObject)
public:
    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // Tells the users ("OnDidModifyAnimatorController") while every link still stands, then drops
    // the clip links and the users, then tells the change callbacks of the destruction.
    void PreDestroyCleanup() override;

    // The clips its states play, each once, in the controller's order (layer by layer, state by state).
    virtual void GetAnimationClips(dynamic_array<AnimationClip*>& clips) const {}
    // The state machine the animator plays; null for a controller that has none.
    virtual const AnimatorController* GetAnimatorController() const { return nullptr; }
    // Every clip reference the controller's content depends on, unresolved ones included.
    virtual void GetDependentClips(dynamic_array<PPtr<AnimationClip>>& clips) const = 0;
    // Replaces the clip links by one per dependent clip that resolves.
    virtual void RegisterClipDependencies();

    // Sends the message to every user.
    void NotifyControllerUsers(const MessageIdentifier& message) const;
    void AddUser(Object& user) { m_UserList.Add(user); }
    void RemoveUser(Object& user) { m_UserList.Remove(user); }
    size_t GetUserCount() const { return m_UserList.Size(); }
    size_t GetClipLinkCount() const { return m_ClipLinks.size(); }
    NotificationList& GetChangeCallbacks() { return m_ChangeCallbacks; }

protected:
    ~RuntimeAnimatorController() override = default;

private:
    void DropClipLinks();

    AnimationAssetUsers m_UserList;
    // The clips whose users this controller joined.
    dynamic_array<PPtr<AnimationClip>> m_ClipLinks{kMemAnimation};
    NotificationList m_ChangeCallbacks;
};

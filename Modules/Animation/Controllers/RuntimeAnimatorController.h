#pragma once
// RuntimeAnimatorController (class ID 93): the abstract base of the controllers an animator plays
// from, and what script code reads of any controller (its clips). It keeps the links that tell
// controllers, their clips and their users of each other's changes: its users (animators, override
// controllers) hear "OnDidModifyAnimatorController"; it is a user of each clip it depends on, so the
// clips' messages reach it; native listeners in its change callbacks are told when it goes away.
// Main thread.
#include "Modules/Animation/Assets/AnimationAssetUsers.h"
#include "Modules/Animation/Assets/NotificationList.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class AnimationClip;
class AnimatorController;
class MessageIdentifier;
class MonoBehaviour;
struct AnimationClipOverride;
struct AnimationSet;
struct AnimationSetBindings;
struct StateMachineBehaviourVectorDescription;
namespace kinetra
{
struct ControllerConstant;
}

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

    // The compiled state graph the animator evaluates; null when there is none. A controller that
    // builds its graph on demand does so when rebuild is set.
    virtual const kinetra::ControllerConstant* GetControllerConstant(bool rebuild) = 0;
    // The clips the graph's leaves index, with their bindings merged; null until built on load.
    virtual const AnimationSet* GetClipSet() const = 0;
    // The bindings of that clip list (null when there are none); a controller may build them here.
    virtual const AnimationSetBindings* GetAnimationSetBindings() = 0;
    // The replacement pairs of an override controller; null for any other.
    virtual const dynamic_array<AnimationClipOverride>* GetClipOverrides() const { return nullptr; }
    // The name a hash of the graph came from; empty for a hash the controller does not know.
    virtual core::string GetStringFromID(uint32_t id) const = 0;
    // The state machine behaviours, and which of them each state (by state ID and layer) runs.
    virtual const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription& GetBehaviourVectorDescription() const = 0;
    // Whether the state machine may be evaluated on a job thread.
    virtual bool GetMultiThreadedStateMachine() const = 0;
    // A copy of the clip list the graph's leaves index, under that list's memory label.
    virtual dynamic_array<PPtr<AnimationClip>> GetAnimationClipsCopy() const = 0;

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

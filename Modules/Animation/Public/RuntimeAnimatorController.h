#pragma once
// RuntimeAnimatorController (class ID 93): the abstract base of the controllers an animator plays
// from; what script code reads of any controller (its clips). Main thread.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
class AnimatorController;

class RuntimeAnimatorController : public NamedObject
{
    QUARN_DECLARE_OBJECT(RuntimeAnimatorController, NamedObject)
public:
    RuntimeAnimatorController(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // The clips its states play, each once, in the controller's order (layer by layer, state by state).
    virtual void GetAnimationClips(dynamic_array<AnimationClip*>& clips) const {}
    // The state machine the animator plays; null for a controller that has none.
    virtual const AnimatorController* GetAnimatorController() const { return nullptr; }

protected:
    ~RuntimeAnimatorController() override = default;
};

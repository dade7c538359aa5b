#pragma once
// The animator as the playables and outputs of its graphs see it: the animator's class sits above
// them and implements this. An output is held in its target's list of bound outputs and has the
// target rebind what changed; a controller playable asks which controller its animator plays, and it
// and the state-machine behaviours reach the animator as the behaviour it is (enabled, instance ID,
// script object, asset user lists). Main thread.
#include "Runtime/BaseClasses/Behaviour.h"

#include <cstdint>

class AnimationPlayableOutput;
class RuntimeAnimatorController;

enum class AnimatorUpdateTiming : int32_t
{
    kUpdateNormal = 0,
    kAnimatePhysics = 1,
    kUpdateUnscaledTime = 2,
};

class IPlayableAnimator
{
public:
    virtual Behaviour& GetBehaviour() = 0;
    virtual RuntimeAnimatorController* GetRuntimeAnimatorController() const = 0;
    virtual AnimatorUpdateTiming GetUpdateMode() const = 0;
    virtual void RebindChangedSubtrees() = 0;
    virtual void AddBoundOutput(AnimationPlayableOutput& output) = 0;
    virtual void RemoveBoundOutput(AnimationPlayableOutput& output) = 0;
    virtual void OnBoundOutputSourceChanged(AnimationPlayableOutput& output) = 0;

protected:
    ~IPlayableAnimator() = default;
};

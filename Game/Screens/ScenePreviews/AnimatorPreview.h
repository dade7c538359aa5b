#pragma once
// A developer tool over the scene states: it takes the animator of one named scene object at start, lists
// its controller's clip names in the controller's order and plays a clip by name from its start, with the
// director's ambience stopped at once.
// The named scene object needs an animator with a controller. Main thread.
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class AnimatorPreview : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(AnimatorPreview, QuarnEngine::MonoBehaviour)

public:
    void Start();
    virtual void PlayClip(Ref<System::String> clipName);
    virtual Ref<System::String> get_PreviewObjectName() = 0;

    Ref<QuarnEngine::Animator> previewAnimator;
    Ref<System::Array<System::String>> clipNames;
};
} // namespace Brenvik

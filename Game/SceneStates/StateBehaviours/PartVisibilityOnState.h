#pragma once
// An animator state behaviour that shows or hides named parts and stage participants.
// It acts when its state is entered; its settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

// Reveals renderers (all under the animator's object for a non-zero mode; with mode 0 those of the stage
// participants under it visible in the animator's scene state), then shows or hides the named parts.
class PartVisibilityOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(PartVisibilityOnState, QuarnEngine::StateMachineBehaviour)

public:
    void Ctor();
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    int32_t mode = 0;
    bool show = false;
    Ref<System::Array<System::String>> partNames;
    bool revealRenderers = true;
    Ref<QuarnEngine::Transform> animatorTransform;
};
} // namespace Brenvik

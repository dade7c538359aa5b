#pragma once
// The animator state behaviours that let an animation step drive the rest of the game: director flags,
// transitions and offsets, presentations, screen fades, sounds, part visibility, behaviour toggles and
// a randomised shared float. Each acts when its state is entered; RandomFloatWindows also on every
// update, where it sets the shared float inside each window of the state's loop and back to 1 outside.
// Settings are scene data. Main thread.
#include "ScriptAPI/Animation/StateMachineBehaviour.h"
#include "ScriptAPI/Core/NativeValueClasses.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Animator;
using QuarnEngine::AnimatorStateInfo;
using ScriptRuntime::Ref;

class DirectorFlagOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(DirectorFlagOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    bool value = false;
};

class PresentationAdvanceOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(PresentationAdvanceOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);
};

// A screen transition through the screen fader, holding value seconds.
class TransitionOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(TransitionOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    float value = 0.0f;
};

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

// One window of the state's loop (normalized time 0 to 1) and the range drawn inside it.
class SCRIPT_ATTR(Serializable) RandomFloatWindow final : public System::Object
{
    SCRIPT_CLASS(RandomFloatWindow, System::Object)

public:
    float start = 0.0f;
    float end = 0.0f;
    float min = 0.0f;
    float max = 0.0f;
};

class RandomFloatWindows final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(RandomFloatWindows, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);
    void OnStateUpdate(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::Array<RandomFloatWindow>> windows;
    bool inWindow = false;
    float fraction = 0.0f;
    int32_t loop = 0;
    int32_t previousLoop = 0;
};

class DirectorTransitionOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(DirectorTransitionOnState, QuarnEngine::StateMachineBehaviour)

public:
    // BeginTransition (first, second as the restart flag, not interrupted).
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    int32_t first = 0;
    int32_t second = 0;
};

class DirectorOffsetOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(DirectorOffsetOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    QuarnEngine::Vector3 cameraOffset{};
    QuarnEngine::Vector3 objectOffset{};
};

class SoundUnlessFlagOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(SoundUnlessFlagOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> soundName;
};

class SoundOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(SoundOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> soundName;
    bool atAnimator = false;
    float delay = 0.0f;
};

// Enables or disables the state-animated object, then the animation event sounds, of the descendant at
// path (a null path raises ArgumentNullException).
class BehaviourToggleOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(BehaviourToggleOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    Ref<System::String> path;
    bool enable = false;
};

class RandomFloatOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(RandomFloatOnState, QuarnEngine::StateMachineBehaviour)

public:
    void Ctor();
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    float min = 1.0f;
    float max = 1.0f;
};

class PresentationRequestOnState final : public QuarnEngine::StateMachineBehaviour
{
    SCRIPT_CLASS(PresentationRequestOnState, QuarnEngine::StateMachineBehaviour)

public:
    void OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex);

    int32_t mode = 0;
    int32_t first = 0;
    int32_t second = 0;
    float delay = 0.0f;
};
} // namespace Brenvik

/*
 * Finds one descendant of the animator's object by path on state entry and sets the enabled flag
 * of up to two components on it.
 */
#include "Game/SceneStates/StateBehaviours/BehaviourToggleOnState.h"

#include "Game/SceneStates/AnimationEventSounds.h"
#include "Game/SceneStates/StateAnimatedObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void BehaviourToggleOnState::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    if (!path)
        ScriptRuntime::ThrowArgumentNull("path");
    Ref<QuarnEngine::Transform> found = animator->get_transform()->Find(path);
    if (!found)
        return;
    Ref<StateAnimatedObject> animated = found->GetComponent<StateAnimatedObject>();
    // Without a StateAnimatedObject the method ends here, so AnimationEventSounds alone on that
    // object keeps its setting.
    if (!animated)
        return;
    animated->set_enabled(enable);
    if (Ref<AnimationEventSounds> sounds = found->GetComponent<AnimationEventSounds>())
        sounds->set_enabled(enable);
}
} // namespace Brenvik

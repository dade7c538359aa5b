/*
 * Plays a configured sound on state entry, at the animator's transform or without one, and at once
 * or after a delay. A null or empty name plays nothing.
 */
#include "Game/SceneStates/StateBehaviours/SoundOnState.h"

#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
void SoundOnState::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    using OstrevanAudio::AudioController;
    if (System::String::IsNullOrEmpty(soundName.Get()))
        return;
    if (atAnimator)
    {
        Ref<QuarnEngine::Transform> transform = animator->get_transform();
        // Zero and negative delays both take the overload without a delay, as in the branch below.
        if (delay <= 0.0f)
            AudioController::PlayAt(soundName, transform);
        else
            AudioController::PlayAt(soundName, transform, 1.0f, delay, 0.0f);
        return;
    }
    if (delay > 0.0f)
        AudioController::Play(soundName, 1.0f, delay, 0.0f);
    else
        AudioController::Play(soundName);
}
} // namespace Brenvik

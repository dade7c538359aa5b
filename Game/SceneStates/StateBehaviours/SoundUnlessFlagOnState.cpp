/*
 * Plays one sound on state entry if the animator's muting parameter is false; the parameter is
 * read only at that moment, and a null or empty name plays nothing.
 */
#include "Game/SceneStates/StateBehaviours/SoundUnlessFlagOnState.h"

#include "Game/SceneStates/SceneStateNames.h"
#include "Libraries/AudioToolkit/AudioController.h"

namespace Brenvik
{
void SoundUnlessFlagOnState::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo, int32_t)
{
    if (animator->GetBool(SceneStateNames::Text(SceneStateNames::kMutingParameter)))
        return;
    if (!System::String::IsNullOrEmpty(soundName.Get()))
        OstrevanAudio::AudioController::Play(soundName);
}
} // namespace Brenvik

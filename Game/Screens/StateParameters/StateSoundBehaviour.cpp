/*
 * Runs the base handler, then asks the audio controller for one fixed sound, the same for every
 * state using this behaviour.
 */
#include "Game/Screens/StateParameters/StateSoundBehaviour.h"

#include "Libraries/AudioToolkit/AudioController.h"

namespace Brenvik
{
void StateSoundBehaviour::OnStateEnter(Ref<Animator> animator, AnimatorStateInfo stateInfo, int32_t layerIndex)
{
    QuarnEngine::StateMachineBehaviour::OnStateEnter(animator, stateInfo, layerIndex);
    OstrevanAudio::AudioController::Play(System::String::FromUtf8(kSound));
}
} // namespace Brenvik

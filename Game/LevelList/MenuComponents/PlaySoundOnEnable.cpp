/*
 * Starts a sound whenever the behaviour is enabled; mode chooses a plain play, one given this
 * transform, or one given just its position at that moment.
 */
#include "Game/LevelList/MenuComponents/PlaySoundOnEnable.h"

#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using OstrevanAudio::AudioController;

void PlaySoundOnEnable::OnEnable()
{
    ExtendedBehaviour::OnEnable();
    switch (static_cast<Mode>(mode))
    {
    case Mode::kPlay: AudioController::Play(soundId); break;
    case Mode::kAttached: AudioController::PlayAt(soundId, get_transform()); break;
    case Mode::kAtPosition:
        AudioController::PlayItem(soundId, Ref<QuarnEngine::Transform>(), get_transform()->get_position());
        break;
    // Another number in mode plays nothing.
    default: break;
    }
}
} // namespace Brenvik

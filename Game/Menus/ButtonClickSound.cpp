/*
 * Ties PlaySound to the button's click event between OnEnable and OnDisable; the field keeps the
 * button that was hooked, so disabling unhooks that same one.
 */
#include "Game/Menus/ButtonClickSound.h"

#include "Libraries/AudioToolkit/AudioController.h"

namespace Brenvik
{
void ButtonClickSound::OnEnable()
{
    button = GetComponent<QuarnEngine::UI::Button>();
    if (button)
        button->get_onClick()->AddListener(System::Action<>::Bind<&ButtonClickSound::PlaySound>(this));
}

void ButtonClickSound::OnDisable()
{
    if (button)
        button->get_onClick()->RemoveListener(System::Action<>::Bind<&ButtonClickSound::PlaySound>(this));
}

void ButtonClickSound::PlaySound()
{
    OstrevanAudio::AudioController::Play(soundId);
}
} // namespace Brenvik

#include "Libraries/AudioToolkit/AudioController.h"

#include "ScriptAPI/Debug.h"

#include <string>

namespace OstrevanAudio
{
using Names = System::Collections::Generic::List<System::String>;

Ref<Names> AudioController::get_PlayedItems()
{
    if (!playedItems)
        playedItems = ScriptRuntime::New<Names>();
    return playedItems;
}

void AudioController::Play(Ref<System::String> itemName)
{
    get_PlayedItems()->Add(itemName);
}

void AudioController::PlayAt(Ref<System::String> itemName, Ref<QuarnEngine::Transform> parent,
                             QuarnEngine::Vector3 worldPosition)
{
    lastPosition = parent ? parent->get_position() : worldPosition;
    get_PlayedItems()->Add(itemName);
}

void AudioController::SetAudioState(int32_t index)
{
    audioState = index;
    QuarnEngine::Debug::Log(System::String::FromUtf8("Audio state " + std::to_string(index)));
}

void AudioController::ClearPlayed()
{
    get_PlayedItems()->Clear();
    lastPosition = QuarnEngine::Vector3{};
    audioState = -1;
}
} // namespace OstrevanAudio

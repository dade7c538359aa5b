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
namespace
{
// The category's place, or -1 after a warning naming it.
int32_t CategoryIndex(const Ref<System::String>& category)
{
    const int32_t index = AudioController::categoryNames ? AudioController::categoryNames->IndexOf(category) : -1;
    if (index < 0)
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8(
            "Audio: no category named \"" + (category ? category->ToUtf8() : std::string("(null)")) + "\""));
    return index;
}
} // namespace

void AudioController::SetCategories(Ref<System::Array<System::String>> names, Ref<System::Array<float>> volumes)
{
    categoryNames = ScriptRuntime::New<Names>();
    categoryVolumes = ScriptRuntime::New<System::Collections::Generic::List<float>>();
    const int32_t count = names ? names->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        categoryNames->Add((*names)[i]);
        categoryVolumes->Add(volumes && i < volumes->Length() ? (*volumes)[i] : 1.0f);
    }
}

float AudioController::GetCategoryVolume(Ref<System::String> category)
{
    const int32_t index = CategoryIndex(category);
    return index < 0 ? 0.0f : (*categoryVolumes)[index];
}

void AudioController::SetCategoryVolume(Ref<System::String> category, float volume)
{
    const int32_t index = CategoryIndex(category);
    if (index >= 0)
        categoryVolumes->Set(index, volume);
}

void AudioController::ClearCategories()
{
    categoryNames = Ref<Names>();
    categoryVolumes = Ref<System::Collections::Generic::List<float>>();
}
} // namespace OstrevanAudio

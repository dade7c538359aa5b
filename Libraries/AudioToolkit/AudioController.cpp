#include "Libraries/AudioToolkit/AudioController.h"

#include "Libraries/AudioToolkit/AudioObject.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <string>

namespace OstrevanAudio
{
using Names = System::Collections::Generic::List<System::String>;
using AudioObjectList = System::Collections::Generic::List<AudioObject>;

Ref<Names> AudioController::get_PlayedItems()
{
    if (!playedItems)
        playedItems = ScriptRuntime::New<Names>();
    return playedItems;
}

Ref<AudioObjectList> AudioController::Playing()
{
    if (!playingObjects)
        playingObjects = ScriptRuntime::New<AudioObjectList>();
    for (int32_t i = playingObjects->Count() - 1; i >= 0; --i)
    {
        Ref<AudioObject> playing = (*playingObjects)[i];
        if (!playing || !playing->IsPlaying())
            playingObjects->RemoveAt(i);
    }
    return playingObjects;
}

Ref<AudioObject> AudioController::StartObject(Ref<System::String> itemName, Ref<QuarnEngine::Transform> parent,
                                              QuarnEngine::Vector3 worldPosition)
{
    get_PlayedItems()->Add(itemName);
    if (System::String::IsNullOrEmpty(itemName.Get()))
        return {};
    Ref<QuarnEngine::GameObject> holder = ScriptRuntime::New<QuarnEngine::GameObject>(
        System::String::FromUtf8("Audio " + itemName->ToUtf8()));
    if (parent)
        holder->get_transform()->SetParent(parent, false);
    holder->get_transform()->set_position(worldPosition);
    Ref<AudioObject> played = holder->AddComponent<AudioObject>();
    played->audioID = itemName;
    played->playing = true;
    Playing()->Add(played);
    return played;
}

Ref<AudioObject> AudioController::Play(Ref<System::String> itemName)
{
    return StartObject(itemName, {}, QuarnEngine::Vector3{});
}

Ref<AudioObject> AudioController::PlayAt(Ref<System::String> itemName, Ref<QuarnEngine::Transform> parent,
                                         QuarnEngine::Vector3 worldPosition)
{
    lastPosition = parent ? parent->get_position() : worldPosition;
    return StartObject(itemName, parent, lastPosition);
}

Ref<AudioObject> AudioController::PlayAtPosition(Ref<System::String> itemName, QuarnEngine::Vector3 worldPosition)
{
    return PlayAt(itemName, {}, worldPosition);
}

Ref<AudioObject> AudioController::PlayItem(Ref<System::String> itemName, Ref<QuarnEngine::Transform> parent,
                                           QuarnEngine::Vector3 worldPosition, float, float, float)
{
    return PlayAt(itemName, parent, worldPosition);
}

Ref<AudioObject> AudioController::PlayDelayed(Ref<System::String> itemName, float, float)
{
    return Play(itemName);
}

Ref<AudioObject> AudioController::PlayMusic(Ref<System::String> itemName, float, float, float)
{
    playlistActive = false;
    if (Ref<AudioObject> previous = get_MusicTrack())
        previous->Stop();
    musicTrack = StartObject(itemName, {}, QuarnEngine::Vector3{});
    return musicTrack;
}

Ref<AudioObject> AudioController::get_MusicTrack()
{
    if (!musicTrack || !musicTrack->IsPlaying())
        musicTrack = Ref<AudioObject>();
    return musicTrack;
}

void AudioController::Stop(Ref<System::String> itemName)
{
    Ref<AudioObjectList> playing = Playing();
    // Stopping one removes nothing from the list (the next look-up drops it): walk it as it is.
    for (int32_t i = 0; i < playing->Count(); ++i)
        if (System::String::Equals((*playing)[i]->audioID.Get(), itemName.Get()))
            (*playing)[i]->Stop();
}

bool AudioController::IsPlaying(Ref<System::String> itemName)
{
    Ref<AudioObjectList> playing = Playing();
    for (int32_t i = 0; i < playing->Count(); ++i)
        if (System::String::Equals((*playing)[i]->audioID.Get(), itemName.Get()))
            return true;
    return false;
}

Ref<Names> AudioController::get_StoppedItems()
{
    if (!stoppedItems)
        stoppedItems = ScriptRuntime::New<Names>();
    return stoppedItems;
}

void AudioController::RecordStop(AudioObject* stopped)
{
    get_StoppedItems()->Add(stopped->audioID);
}

void AudioController::SetAudioState(int32_t index)
{
    audioState = index;
    QuarnEngine::Debug::Log(System::String::FromUtf8("Audio state " + std::to_string(index)));
}

void AudioController::ClearPlayed()
{
    Ref<AudioObjectList> playing = Playing();
    for (int32_t i = 0; i < playing->Count(); ++i)
        (*playing)[i]->Stop();
    playing->Clear();
    musicTrack = Ref<AudioObject>();
    get_StoppedItems()->Clear();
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

void AudioController::AddAudioItem(Ref<System::String> itemName)
{
    if (!audioItems)
        audioItems = ScriptRuntime::New<Names>();
    audioItems->Add(itemName);
}

Ref<System::String> AudioController::GetAudioItem(Ref<System::String> itemName)
{
    if (audioItems)
        for (int32_t i = 0; i < audioItems->Count(); ++i)
            if (System::String::Equals((*audioItems)[i].Get(), itemName.Get()))
                return (*audioItems)[i];
    return {};
}

void AudioController::ClearAudioItems()
{
    audioItems = Ref<Names>();
}
} // namespace OstrevanAudio

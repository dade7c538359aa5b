#include "Libraries/AudioToolkit/AudioController.h"

#include "Libraries/AudioToolkit/AudioObject.h"
#include "ScriptAPI/Core/Debug.h"
#include "Libraries/AudioToolkit/AudioMessages.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "Libraries/StandardScripts/Utilities/SystemExtensions.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"

#include <string>

namespace OstrevanAudio
{
using Names = System::Collections::Generic::List<System::String>;
using AudioObjectList = System::Collections::Generic::List<AudioObject>;

namespace AudioControllerCpp
{
using AudioMessages::Naming;

// A frame longer than the longest one the engine steps, by more than this, is a gap (the application
// suspended, a long load): it counts as one ordinary frame.
constexpr double kClockGapMargin = 0.01;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

void WarnNoCategory(const Ref<System::String>& name)
{
    QuarnEngine::Debug::LogWarning(Naming("Audio: no category named ", name ? name : Text("(null)")));
}

// The first category of that name in the controller's own array, null when none.
Ref<SoundCategory> FirstNamed(const Ref<AudioController>& controller, const Ref<System::String>& name)
{
    const Ref<System::Array<SoundCategory>>& categories = controller->soundCategories;
    if (!categories)
        return {};
    for (int32_t i = 0; i < categories->Length(); ++i)
        if (const Ref<SoundCategory>& category = (*categories)[i];
            category && System::String::Equals(category->name.Get(), name.Get()))
            return category;
    return {};
}
} // namespace AudioControllerCpp


void AudioController::Ctor()
{
    soundCategories = System::Array<SoundCategory>::New(0);
    trackLists = System::Array<TrackList>::New(1);
}

void AudioController::Awake()
{
    SingletonMonoBehaviour::Awake();
    if (ActsAsInstance() && Ostrevan::SingletonRegistry<AudioController>::instance.Get() == this)
        OnBecameInstance();
    if (keepBetweenScenes)
        QuarnEngine::Object::DontDestroyOnLoad(get_gameObject());
}

void AudioController::OnBecameInstance()
{
    AdvanceClock();
    if (!defaultObjectPrefab)
        QuarnEngine::Debug::LogError(AudioControllerCpp::Text("Audio: the audio controller has no default audio-object prefab"), Ref<QuarnEngine::Object>(this));
    else
        CheckObjectPrefab(defaultObjectPrefab);
    EnsureEntryMap();
    if (!trackHistory)
    {
        trackHistory = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
        trackListActive = false;
    }
    if (trackLists && trackLists->Length() > 0 && (*trackLists)[0])
        activeTrackListName = (*trackLists)[0]->name;
}

void AudioController::OnEnable()
{
    Ref<AudioController> self(this);
    if (supplementary)
    {
        if (Ref<AudioController> main = get_ExistingInstance(); main && main.Get() != this)
        {
            main->AttachSupplementary(self);
            return;
        }
        if (!waitingSupplementaries)
            waitingSupplementaries = ScriptRuntime::New<Controllers>();
        waitingSupplementaries->Add(self);
        return;
    }
    if (!waitingSupplementaries || get_ExistingInstance().Get() != this)
        return;
    Ref<Controllers> waiting = waitingSupplementaries;
    waitingSupplementaries = Ref<Controllers>();
    for (int32_t i = 0; i < waiting->Count(); ++i)
        if (Ref<AudioController> other = (*waiting)[i]; other && other->get_isActiveAndEnabled())
            AttachSupplementary(other);
}

void AudioController::OnDisable()
{
    if (!supplementary)
        return;
    if (Ref<AudioController> main = get_ExistingInstance(); main && main.Get() != this)
        main->DetachSupplementary(Ref<AudioController>(this));
}

void AudioController::OnDestroy()
{
    if (releaseClipsOnDestroy)
        ReleaseAllClips();
    SingletonMonoBehaviour::OnDestroy();
}

void AudioController::Update()
{
    if (ActsAsInstance() && get_ExistingInstance().Get() == this)
        AdvanceClock();
}

void AudioController::BuildEntryMap()
{
    if (supplementary)
        return;
    entryMap = ScriptRuntime::New<SoundCategory::EntryMap>();
    AddEntriesOf(Ref<AudioController>(this));
    if (!supplementaryControllers)
        return;
    for (int32_t i = 0; i < supplementaryControllers->Count(); ++i)
        if (Ref<AudioController> other = (*supplementaryControllers)[i])
            AddEntriesOf(other);
}

void AudioController::AddEntriesOf(Ref<AudioController> contributor)
{
    const Ref<System::Array<SoundCategory>> categories = contributor->soundCategories;
    if (!categories)
        return;
    for (int32_t i = 0; i < categories->Length(); ++i)
    {
        Ref<SoundCategory> category = (*categories)[i];
        if (!category)
            continue;
        category->set_controller(contributor);
        category->RegisterEntries(entryMap);
        if (category->objectPrefab)
            CheckObjectPrefab(category->objectPrefab);
    }
}

void AudioController::EnsureEntryMap()
{
    if (entryMapReady)
        return;
    BuildEntryMap();
    entryMapReady = true;
}

Ref<SoundEntry> AudioController::FindEntry(Ref<System::String> entryID)
{
    EnsureEntryMap();
    Ref<SoundEntry> entry;
    if (entryMap && entryID)
        entryMap->TryGetValue(entryID, ScriptRuntime::Out(entry));
    return entry;
}

void AudioController::AttachSupplementary(Ref<AudioController> other)
{
    if (!supplementaryControllers)
        supplementaryControllers = ScriptRuntime::New<Controllers>();
    supplementaryControllers->Add(other);
    entryMapReady = false;
    CopyCategoryLevels(other);
}

void AudioController::DetachSupplementary(Ref<AudioController> other)
{
    if (!supplementaryControllers)
    {
        QuarnEngine::Debug::LogWarning(AudioMessages::Naming("Audio: the supplementary audio controller on ",
                                              other->get_gameObject()->get_name(), " was never registered"));
        return;
    }
    if (supplementaryControllers->Remove(other))
        entryMapReady = false;
}

void AudioController::CopyCategoryLevels(Ref<AudioController> other)
{
    const Ref<System::Array<SoundCategory>> categories = other->soundCategories;
    if (!categories)
        return;
    Ref<AudioController> self(this);
    for (int32_t i = 0; i < categories->Length(); ++i)
        if (Ref<SoundCategory> category = (*categories)[i])
            if (Ref<SoundCategory> own = AudioControllerCpp::FirstNamed(self, category->name))
                category->set_volume(own->volume);
}

void AudioController::CheckObjectPrefab(Ref<QuarnEngine::GameObject> prefab)
{
    if (poolObjects)
    {
        if (!prefab->GetComponent<Ostrevan::PoolableObject>())
            QuarnEngine::Debug::LogWarning(AudioMessages::Naming("Audio: the audio-object prefab ", prefab->get_name(),
                                                  " has no PoolableObject, so it is not pooled"),
                                           prefab);
        else
            Ostrevan::ObjectPoolController::Preload(prefab);
    }
    if (!prefab->GetComponent<AudioObject>())
        QuarnEngine::Debug::LogError(AudioMessages::Naming("Audio: the audio-object prefab ", prefab->get_name(),
                                            " has no AudioObject"),
                                     prefab);
}

void AudioController::AdvanceClock()
{
    const double reading = Ostrevan::SystemExtensions::SecondsSinceStart();
    if (lastClockReading < 0.0)
    {
        clockDelta = 0.0;
        clockTime = 0.0;
    }
    else
    {
        clockDelta = reading - lastClockReading;
        if (clockDelta > QuarnEngine::Time::get_maximumDeltaTime() + AudioControllerCpp::kClockGapMargin)
            clockDelta = QuarnEngine::Time::get_deltaTime();
        clockTime += clockDelta;
    }
    lastClockReading = reading;
}

Ref<SoundCategory> AudioController::FindOwnCategory(Ref<System::String> name)
{
    return AudioControllerCpp::FirstNamed(Ref<AudioController>(this), name);
}

Ref<SoundCategory> AudioController::FindCategory(Ref<System::String> name)
{
    Ref<Categories> found = FindCategoriesEverywhere(name);
    return found->Count() > 0 ? (*found)[0] : Ref<SoundCategory>();
}

Ref<AudioController::Categories> AudioController::FindCategoriesEverywhere(Ref<System::String> name)
{
    Ref<Categories> found = ScriptRuntime::New<Categories>();
    Ref<AudioController> main = get_ExistingInstance();
    if (!main)
        return found;
    if (Ref<SoundCategory> own = AudioControllerCpp::FirstNamed(main, name))
        found->Add(own);
    if (const Ref<Controllers>& others = main->supplementaryControllers)
        for (int32_t i = 0; i < others->Count(); ++i)
            if (Ref<AudioController> other = (*others)[i])
                if (Ref<SoundCategory> theirs = AudioControllerCpp::FirstNamed(other, name))
                    found->Add(theirs);
    return found;
}

void AudioController::SetCategoryLevel(Ref<System::String> name, float volume)
{
    Ref<Categories> found = FindCategoriesEverywhere(name);
    if (found->Count() == 0)
        AudioControllerCpp::WarnNoCategory(name);
    for (int32_t i = 0; i < found->Count(); ++i)
        (*found)[i]->set_volume(volume);
}

float AudioController::GetCategoryLevel(Ref<System::String> name)
{
    Ref<SoundCategory> category = FindCategory(name);
    if (!category)
    {
        AudioControllerCpp::WarnNoCategory(name);
        return 0.0f;
    }
    return category->volume;
}

void AudioController::ReleaseAllClips()
{
    if (!soundCategories)
        return;
    for (int32_t i = 0; i < soundCategories->Length(); ++i)
        if (Ref<SoundCategory> category = (*soundCategories)[i])
            category->UnloadClips();
}

Ref<System::String> AudioController::GetAudioItem(Ref<System::String> itemName)
{
    Ref<AudioController> main = get_ExistingInstance();
    if (!main)
        return {};
    Ref<SoundEntry> entry = main->FindEntry(itemName);
    return entry ? entry->entryID : Ref<System::String>();
}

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
} // namespace OstrevanAudio

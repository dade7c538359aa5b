// Control over what already plays: stopping, pausing and resuming everything or a category's objects
// (the music and ambient objects through their channels), the queries over the registry of live audio
// objects, the controller volume and the effects mute, category fades, and categories and entries added
// or removed while the game runs.
#include "Libraries/AudioToolkit/AudioController.h"

#include "Libraries/AudioToolkit/AudioMessages.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace OstrevanAudio
{
namespace AudioControllerControlCpp
{
using AudioObjectList = System::Collections::Generic::List<AudioObject>;
using AudioMessages::Naming;

enum class Action
{
    Stop,
    Pause,
    Resume,
};

void WarnNoCategory(const Ref<System::String>& name)
{
    QuarnEngine::Debug::LogWarning(Naming("Audio: no category named ", name ? name : System::String::FromUtf8("(null)")));
}

// The action on one object; a stop or pause acts on a playing object, a resume on a paused one.
void Apply(Action action, const Ref<AudioObject>& object, float fadeLength)
{
    switch (action)
    {
    case Action::Stop:
        if (fadeLength < 0.0f)
            object->Stop();
        else
            object->Stop(fadeLength);
        return;
    case Action::Pause:
        object->Pause(fadeLength);
        return;
    case Action::Resume:
        if (object->IsPaused(true))
            object->Unpause(fadeLength);
        return;
    }
}

// The channel's current object acted on through the channel; false when there is none.
bool ApplyToChannel(Action action, AudioChannel channel, float fadeLength)
{
    const bool music = channel == AudioChannel::Music;
    switch (action)
    {
    case Action::Stop:
        return music ? AudioController::MusicStop(fadeLength) : AudioController::AmbientStop(fadeLength);
    case Action::Pause:
        return music ? AudioController::MusicPause(fadeLength) : AudioController::AmbientPause(fadeLength);
    case Action::Resume:
        return music ? AudioController::MusicResume(fadeLength) : AudioController::AmbientResume(fadeLength);
    }
    return false;
}

Ref<AudioObject> ChannelObject(AudioChannel channel)
{
    return channel == AudioChannel::Music ? AudioController::CurrentMusicObject()
                                          : AudioController::CurrentAmbientObject();
}

// Objects already stopped through a channel are left out of the list's pass: a second stop would start
// their fade-out over.
void ApplyToList(Action action, const Ref<AudioObjectList>& objects, float fadeLength, const AudioObject* skipA,
                 const AudioObject* skipB)
{
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        Ref<AudioObject> object = (*objects)[i];
        if (!object)
            continue;
        if (action == Action::Stop && (object.Get() == skipA || object.Get() == skipB))
            continue;
        Apply(action, object, fadeLength);
    }
}

void ApplyEverywhere(Action action, float fadeLength)
{
    Ref<AudioObject> music = AudioController::CurrentMusicObject();
    Ref<AudioObject> ambient = AudioController::CurrentAmbientObject();
    ApplyToChannel(action, AudioChannel::Music, fadeLength);
    ApplyToChannel(action, AudioChannel::Ambient, fadeLength);
    ApplyToList(action, AudioController::ListActiveObjects(action == Action::Resume), fadeLength, music.Get(),
                ambient.Get());
}

void ApplyInCategory(Action action, const Ref<System::String>& name, float fadeLength)
{
    const AudioObject* handled[2] = {nullptr, nullptr};
    int32_t slot = 0;
    for (const AudioChannel channel : {AudioChannel::Music, AudioChannel::Ambient})
    {
        Ref<AudioObject> current = ChannelObject(channel);
        if (!current || !current->category || !System::String::Equals(current->category->name.Get(), name.Get()))
            continue;
        ApplyToChannel(action, channel, fadeLength);
        handled[slot++] = current.Get();
    }
    ApplyToList(action, AudioController::ListActiveObjectsInCategory(name, action == Action::Resume), fadeLength,
                handled[0], handled[1]);
}

// Every category of that name, a warning naming it when none.
Ref<AudioController::Categories> CategoriesNamed(const Ref<System::String>& name)
{
    Ref<AudioController::Categories> found = AudioController::FindCategoriesEverywhere(name);
    if (found->Count() == 0)
        WarnNoCategory(name);
    return found;
}

// A copy of the array one longer, the item last.
template <class T> Ref<System::Array<T>> Appended(const Ref<System::Array<T>>& items, const Ref<T>& item)
{
    const int32_t length = items ? items->Length() : 0;
    Ref<System::Array<T>> grown = System::Array<T>::New(length + 1);
    for (int32_t i = 0; i < length; ++i)
        (*grown)[i] = (*items)[i];
    (*grown)[length] = item;
    return grown;
}

// A copy of the array without the item at that index.
template <class T> Ref<System::Array<T>> Without(const Ref<System::Array<T>>& items, int32_t index)
{
    Ref<System::Array<T>> shrunk = System::Array<T>::New(items->Length() - 1);
    for (int32_t i = 0, to = 0; i < items->Length(); ++i)
        if (i != index)
            (*shrunk)[to++] = (*items)[i];
    return shrunk;
}
} // namespace AudioControllerControlCpp

using AudioObjectList = System::Collections::Generic::List<AudioObject>;
namespace Control = AudioControllerControlCpp;

void AudioController::StopEverything()
{
    StopEverything(-1.0f);
}

void AudioController::StopEverything(float fadeOutLength)
{
    Control::ApplyEverywhere(Control::Action::Stop, fadeOutLength);
}

void AudioController::PauseEverything(float fadeOutLength)
{
    Control::ApplyEverywhere(Control::Action::Pause, fadeOutLength);
}

void AudioController::ResumeEverything(float fadeInLength)
{
    MusicResume(fadeInLength);
    AmbientResume(fadeInLength);
    Ref<AudioObject> music = CurrentMusicObject();
    Ref<AudioObject> ambient = CurrentAmbientObject();
    Ref<AudioObjectList> objects = ListActiveObjects(true);
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        Ref<AudioObject> object = (*objects)[i];
        if (!object->IsPaused(true))
            continue;
        if ((music && object.Get() == music.Get() && !MusicIsOn()) ||
            (ambient && object.Get() == ambient.Get() && !AmbientIsOn()))
            continue;
        object->Unpause(fadeInLength);
    }
}

void AudioController::StopInCategory(Ref<System::String> categoryName, float fadeOutLength)
{
    Control::ApplyInCategory(Control::Action::Stop, categoryName, fadeOutLength);
}

void AudioController::PauseInCategory(Ref<System::String> categoryName, float fadeOutLength)
{
    Control::ApplyInCategory(Control::Action::Pause, categoryName, fadeOutLength);
}

void AudioController::ResumeInCategory(Ref<System::String> categoryName, float fadeInLength)
{
    Control::ApplyInCategory(Control::Action::Resume, categoryName, fadeInLength);
}

Ref<AudioObjectList> AudioController::ListActiveObjects()
{
    return ListActiveObjects(false);
}

Ref<AudioObjectList> AudioController::ListActiveObjectsInCategory(Ref<System::String> categoryName, bool includePaused)
{
    Ref<AudioObjectList> active = ListActiveObjects(includePaused);
    for (int32_t i = active->Count() - 1; i >= 0; --i)
        if (!(*active)[i]->IsInCategory(categoryName))
            active->RemoveAt(i);
    return active;
}

int32_t AudioController::CountActiveObjects(Ref<System::String> entryID, bool includePaused)
{
    return ListActiveObjects(entryID, includePaused)->Count();
}

void AudioController::set_controllerVolume(float value)
{
    if (controllerVolume == value)
        return;
    controllerVolume = value;
    RefreshVolumes();
}

void AudioController::set_effectsMuted(bool value)
{
    effectsMuted = value;
    RefreshVolumes();
}

void AudioController::SetControllerVolume(float volume)
{
    Ref<AudioController> main = MainForPlays();
    if (!main)
        return;
    main->set_controllerVolume(volume);
    if (const Ref<Controllers>& others = main->supplementaryControllers)
        for (int32_t i = 0; i < others->Count(); ++i)
            if (Ref<AudioController> other = (*others)[i])
                other->set_controllerVolume(volume);
}

float AudioController::GetControllerVolume()
{
    Ref<AudioController> main = MainForPlays();
    return main ? main->controllerVolume : 1.0f;
}

void AudioController::MuteEffects(bool muted)
{
    if (Ref<AudioController> main = MainForPlays())
        main->set_effectsMuted(muted);
}

bool AudioController::AreEffectsMuted()
{
    Ref<AudioController> main = MainForPlays();
    return main && main->effectsMuted;
}

void AudioController::RefreshVolumes()
{
    Ref<AudioObjectList> objects = ListActiveObjects(true);
    for (int32_t i = 0; i < objects->Count(); ++i)
        (*objects)[i]->ApplyVolume();
}

void AudioController::FadeCategoryOut(Ref<System::String> categoryName, float fadeOutLength, float startAfter)
{
    Ref<Categories> found = Control::CategoriesNamed(categoryName);
    for (int32_t i = 0; i < found->Count(); ++i)
        (*found)[i]->FadeOut(fadeOutLength, startAfter);
}

void AudioController::FadeCategoryIn(Ref<System::String> categoryName, float fadeInLength, bool cancelFadeOut)
{
    Ref<Categories> found = Control::CategoriesNamed(categoryName);
    for (int32_t i = 0; i < found->Count(); ++i)
        (*found)[i]->FadeIn(fadeInLength, cancelFadeOut);
}

Ref<SoundCategory> AudioController::CreateCategory(Ref<System::String> categoryName)
{
    Ref<AudioController> main = MainForPlays();
    if (!main)
        return {};
    Ref<SoundCategory> category = ScriptRuntime::New<SoundCategory>(main);
    category->name = categoryName;
    category->entries = System::Array<SoundEntry>::New(0);
    main->soundCategories = Control::Appended(main->soundCategories, category);
    main->DropEntryMap();
    return category;
}

void AudioController::DeleteCategory(Ref<System::String> categoryName)
{
    Ref<AudioController> main = MainForPlays();
    const Ref<System::Array<SoundCategory>> categories = main ? main->soundCategories : Ref<System::Array<SoundCategory>>();
    if (categories)
        for (int32_t i = 0; i < categories->Length(); ++i)
            if (const Ref<SoundCategory>& category = (*categories)[i];
                category && System::String::Equals(category->name.Get(), categoryName.Get()))
            {
                main->soundCategories = Control::Without(categories, i);
                main->DropEntryMap();
                return;
            }
    QuarnEngine::Debug::LogError(Control::Naming("Audio: no category to delete named ",
                                        categoryName ? categoryName : System::String::FromUtf8("(null)")));
}

void AudioController::AddEntryToCategory(Ref<SoundCategory> category, Ref<SoundEntry> entry)
{
    category->entries = Control::Appended(category->entries, entry);
    if (Ref<AudioController> main = MainForPlays())
        main->DropEntryMap();
}

Ref<SoundEntry> AudioController::AddEntryToCategory(Ref<SoundCategory> category, Ref<QuarnEngine::AudioClip> clip,
                                                    Ref<System::String> entryID)
{
    Ref<AudioVariant> variant = ScriptRuntime::New<AudioVariant>();
    variant->clip = clip;
    Ref<SoundEntry> entry = ScriptRuntime::New<SoundEntry>();
    entry->entryID = entryID;
    entry->variants = System::Array<AudioVariant>::New(1);
    (*entry->variants)[0] = variant;
    AddEntryToCategory(category, entry);
    return entry;
}

bool AudioController::DeleteEntry(Ref<System::String> entryID)
{
    Ref<AudioController> main = MainForPlays();
    Ref<SoundEntry> entry = main ? main->LookUpEntry(entryID) : Ref<SoundEntry>();
    Ref<SoundCategory> category = entry ? entry->get_category() : Ref<SoundCategory>();
    if (!category || !category->entries)
        return false;
    const int32_t index = category->IndexOfEntry(entry);
    if (index < 0)
        return false;
    category->entries = Control::Without(category->entries, index);
    if (main->entryMapReady && main->entryMap)
        main->entryMap->Remove(entryID);
    return true;
}

void AudioController::DetachAudioObjects(Ref<QuarnEngine::GameObject> gameObject)
{
    if (!gameObject)
        return;
    Ref<System::Array<AudioObject>> objects = gameObject->GetComponentsInChildren<AudioObject>(true);
    for (int32_t i = 0; i < objects->Length(); ++i)
        if (Ref<AudioObject> object = (*objects)[i])
            object->get_transform()->SetParent(Ref<QuarnEngine::Transform>(), true);
}

float AudioController::GetEntryMaxDistance(Ref<System::String> entryID)
{
    Ref<AudioController> main = MainForPlays();
    Ref<SoundEntry> entry = main ? main->LookUpEntry(entryID) : Ref<SoundEntry>();
    if (!entry)
    {
        QuarnEngine::Debug::LogWarning(Control::Naming("Audio: no sound entry ", entryID, " to measure"));
        return 0.0f;
    }
    if (entry->overrideSpatialSettings)
        return entry->maxDistance;
    Ref<SoundCategory> category = entry->get_category();
    Ref<QuarnEngine::GameObject> prefab = category ? category->EffectiveObjectPrefab() : Ref<QuarnEngine::GameObject>();
    if (!prefab)
    {
        Ref<AudioController> owner = main->OwnerOf(entry);
        prefab = owner->defaultObjectPrefab ? owner->defaultObjectPrefab : main->defaultObjectPrefab;
    }
    Ref<QuarnEngine::AudioSource> source = prefab ? prefab->GetComponent<QuarnEngine::AudioSource>()
                                                  : Ref<QuarnEngine::AudioSource>();
    return source ? source->get_maxDistance() : 0.0f;
}
} // namespace OstrevanAudio

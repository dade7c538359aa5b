/*
 * Plays, stops and finds sounds by entry id on behalf of one main controller, which holds the
 * entry map, the clock and the play and stop logs. Play, PlayAt, PlayItem and PlayAtDspTime pass
 * to that instance's StartEntry, which applies the replay guard and the instance limit;
 * StartEntryVariants then picks variants and StartVariant sets up an AudioObject for each, going
 * back to StartEntry when a variant refers to another entry. Supplementary controllers lend their
 * categories to the main one while enabled. Attaching or detaching one marks the map stale, and
 * the next lookup rebuilds it.
 */
#include "Libraries/AudioToolkit/AudioController.h"

#include "Libraries/AudioToolkit/AudioObject.h"
#include "ScriptAPI/Core/Debug.h"
#include "Libraries/AudioToolkit/AudioMessages.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "Libraries/StandardScripts/Utilities/SystemExtensions.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"
#include "Libraries/AudioToolkit/VariantPicker.h"
#include "ScriptAPI/Audio/AudioSettings.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Random.h"

#include <algorithm>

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
// An object over the instance limit by exactly one fades out this long.
constexpr float kLimitFadeOut = 0.2f;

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

// The base goes first, and its outcome is then read from the registry: a controller that is not
// the registered instance skips OnBecameInstance and so builds no map and starts no clock.
void AudioController::Awake()
{
    SingletonMonoBehaviour::Awake();
    if (ActsAsInstance() && Ostrevan::SingletonRegistry<AudioController>::instance.Get() == this)
        OnBecameInstance();
    if (keepBetweenScenes)
        QuarnEngine::Object::DontDestroyOnLoad(get_gameObject());
}

// Prepares what plays rely on. The map is built here so that the first play does not pay for it,
// although LookUpEntry would build it on demand.
void AudioController::OnBecameInstance()
{
    // With no earlier reading this sets the clock to zero, so the first Update has a reading to
    // measure from.
    AdvanceClock();
    // A missing default is reported but does not stop the set-up: entries whose category supplies
    // a prefab can still play, and StartVariant returns null for the rest.
    if (!defaultObjectPrefab)
        QuarnEngine::Debug::LogError(AudioControllerCpp::Text("Audio: the audio controller has no default audio-object prefab"), Ref<QuarnEngine::Object>(this));
    else
        CheckObjectPrefab(defaultObjectPrefab);
    EnsureEntryMap();
    // An existing history is kept together with its active flag; the flag is reset only along with
    // a new list.
    if (!trackHistory)
    {
        trackHistory = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
        trackListActive = false;
    }
    SelectFirstTrackList();
}

// Lets main and supplementary controllers be enabled in either order. A supplementary attaches at
// once when the main one exists and otherwise puts itself on the waiting list, which the main
// controller works through when its own turn comes.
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
    // The list is taken out of the field before the loop, so enabling the main controller again
    // does not attach the same controllers a second time.
    Ref<Controllers> waiting = waitingSupplementaries;
    waitingSupplementaries = Ref<Controllers>();
    // A controller switched off while waiting is still on the list, because OnDisable does not
    // take it off. It is passed over here and attaches itself when it is next enabled.
    for (int32_t i = 0; i < waiting->Count(); ++i)
        if (Ref<AudioController> other = (*waiting)[i]; other && other->get_isActiveAndEnabled())
            AttachSupplementary(other);
}

// Undoes the attachment made in OnEnable. When the main controller is already gone there is
// nothing to detach from.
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

// Only the instance's clock runs. It is the clock StartEntry measures the replay guard with, since
// plays are carried out on that instance.
void AudioController::Update()
{
    if (ActsAsInstance() && get_ExistingInstance().Get() == this)
        AdvanceClock();
}

// Starts from a new map each time, so entries of a detached controller disappear. The main
// controller's entries go in first, then those of the supplementaries in the order they were
// attached. A supplementary controller builds nothing, which is why LookUpEntry has to allow for a
// null map.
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

// Runs on the main controller and fills its map, whichever controller contributes the categories.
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
        // Records where the category came from. OwnerOf reads this at play time, so that a
        // supplementary's sounds follow its own pooling, silence and default prefab settings and
        // not the main controller's.
        category->set_controller(contributor);
        category->RegisterEntries(entryMap);
        if (category->objectPrefab)
            CheckObjectPrefab(category->objectPrefab);
    }
}

// Anything that changes which categories take part has to clear entryMapReady; otherwise lookups
// go on using the old map.
void AudioController::EnsureEntryMap()
{
    if (entryMapReady)
        return;
    BuildEntryMap();
    entryMapReady = true;
}

// Marks the map stale instead of rebuilding it, so several controllers attached in a row cost one
// rebuild at the next lookup.
void AudioController::AttachSupplementary(Ref<AudioController> other)
{
    if (!supplementaryControllers)
        supplementaryControllers = ScriptRuntime::New<Controllers>();
    supplementaryControllers->Add(other);
    entryMapReady = false;
    // Levels may have been set before this controller arrived, so it takes over the current ones
    // at once.
    CopyCategoryLevels(other);
}

void AudioController::DetachSupplementary(Ref<AudioController> other)
{
    // No list means nothing was ever attached, which is reported. A list that merely lacks this
    // controller is passed over quietly, and the map stays valid.
    if (!supplementaryControllers)
    {
        QuarnEngine::Debug::LogWarning(AudioMessages::Naming("Audio: the supplementary audio controller on ",
                                              other->get_gameObject()->get_name(), " was never registered"));
        return;
    }
    if (supplementaryControllers->Remove(other))
        entryMapReady = false;
}

// Brings the newcomer's categories into line with the main controller's by name. With "Music" at
// 0.4 here and 1.0 there, the newcomer's goes to 0.4; a category with no namesake here keeps its
// own volume.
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

// The prefab must not be null; the callers test it first. A prefab without PoolableObject only
// brings a warning, since it can still be used unpooled, but one without AudioObject is an error,
// because StartVariant cannot play through it.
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

// Measures the step from the last reading and adds it to the clock, cutting gaps short. With a
// maximum delta of 0.33 s the threshold is 0.34 s: a step of 0.2 s is added in full, while one of
// 5 s adds only the frame's delta time, say 0.02 s.
void AudioController::AdvanceClock()
{
    const double reading =
        clockFollowsDspTime ? QuarnEngine::AudioSettings::get_dspTime() : Ostrevan::SystemExtensions::SecondsSinceStart();
    // A negative last reading means that none has been taken yet, so there is no step to measure.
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
    // Stored after a gap as well, so the next step is measured from now and the gap is not met
    // again.
    lastClockReading = reading;
}

Ref<SoundCategory> AudioController::FindOwnCategory(Ref<System::String> name)
{
    return AudioControllerCpp::FirstNamed(Ref<AudioController>(this), name);
}

// The main controller's category wins over namesakes in supplementary ones, and among those the
// one attached first.
Ref<SoundCategory> AudioController::FindCategory(Ref<System::String> name)
{
    Ref<Categories> found = FindCategoriesEverywhere(name);
    return found->Count() > 0 ? (*found)[0] : Ref<SoundCategory>();
}

// Gives at most one category per controller, the main one's first. The result is never null:
// without a main controller, or without a match, the list is empty.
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

// Sets every controller's category of that name, which keeps namesakes at one level just as
// CopyCategoryLevels does on attaching. The volume is passed on as given, with no limit applied
// here.
void AudioController::SetCategoryLevel(Ref<System::String> name, float volume)
{
    Ref<Categories> found = FindCategoriesEverywhere(name);
    if (found->Count() == 0)
        AudioControllerCpp::WarnNoCategory(name);
    for (int32_t i = 0; i < found->Count(); ++i)
        (*found)[i]->set_volume(volume);
}

// An unknown name gives 0, the same value as a muted category; the warning is what tells the two
// apart.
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

// Covers this controller's own categories only; those of attached controllers are left loaded.
void AudioController::ReleaseAllClips()
{
    if (!soundCategories)
        return;
    for (int32_t i = 0; i < soundCategories->Length(); ++i)
        if (Ref<SoundCategory> category = (*soundCategories)[i])
            category->UnloadClips();
}

// ---- playing ----

Ref<AudioController> AudioController::MainForPlays()
{
    return get_ExistingInstance();
}

// The cache sits on the main controller, so the search through the scene is repeated only while no
// live listener is known.
Ref<QuarnEngine::AudioListener> AudioController::FindListener()
{
    Ref<AudioController> main = MainForPlays();
    if (!main)
        return {};
    // A listener whose object is gone reads as none.
    if (!main->listenerCache)
        main->listenerCache = QuarnEngine::Object::FindObjectOfType<QuarnEngine::AudioListener>();
    return main->listenerCache;
}

// Puts the point one unit ahead of the listener, as the forward vector has length one: at the
// origin and facing along z this gives (0, 0, 1). When it returns false, position has not been
// written and must not be used.
bool AudioController::InFrontOfListener(const Ref<System::String>& entryID, QuarnEngine::Vector3& position)
{
    Ref<QuarnEngine::AudioListener> listener = FindListener();
    if (!listener)
    {
        QuarnEngine::Debug::LogWarning(AudioMessages::Naming("Audio: no audio listener to play ", entryID, " at"));
        return false;
    }
    Ref<QuarnEngine::Transform> at = listener->get_transform();
    position = at->get_position() + at->get_forward();
    return true;
}

// The position is taken once and no parent is passed, so the sound stays where it started when the
// listener moves on.
Ref<AudioObject> AudioController::PlayAtListener(Ref<System::String> entryID, float volume, float delay, float startTime)
{
    Ref<AudioController> main = MainForPlays();
    QuarnEngine::Vector3 position;
    if (!main || !InFrontOfListener(entryID, position))
        return {};
    return main->StartEntry(entryID, static_cast<int32_t>(AudioChannel::Sound), {}, {}, volume, position, delay,
                                      startTime, 0.0, 1.0f);
}

Ref<AudioObject> AudioController::Play(Ref<System::String> entryID)
{
    return PlayAtListener(entryID, 1.0f, 0.0f, 0.0f);
}

Ref<AudioObject> AudioController::Play(Ref<System::String> entryID, float volume, float delay, float startTime)
{
    return PlayAtListener(entryID, volume, delay, startTime);
}

Ref<AudioObject> AudioController::PlayAt(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent)
{
    return PlayAt(entryID, parent, 1.0f, 0.0f, 0.0f);
}

// With no parent the sound plays at the world's origin.
Ref<AudioObject> AudioController::PlayAt(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent, float volume,
                                         float delay, float startTime)
{
    const QuarnEngine::Vector3 position = parent ? parent->get_position() : QuarnEngine::Vector3{};
    return PlayItem(entryID, parent, position, volume, delay, startTime);
}

Ref<AudioObject> AudioController::PlayItem(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                           QuarnEngine::Vector3 worldPosition)
{
    return PlayItem(entryID, parent, worldPosition, 1.0f, 0.0f, 0.0f);
}

// The 0.0 passed as DSP time means that the play is not scheduled, so the replay guard applies and
// the delay counts from now.
Ref<AudioObject> AudioController::PlayItem(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                           QuarnEngine::Vector3 worldPosition, float volume, float delay, float startTime)
{
    Ref<AudioController> main = MainForPlays();
    if (!main)
        return {};
    return main->StartEntry(entryID, static_cast<int32_t>(AudioChannel::Sound), parent, {}, volume, worldPosition, delay,
                            startTime, 0.0, 1.0f);
}

// A time other than zero gets past the replay guard in StartEntry, so repeats of one entry can be
// queued closely. Passing zero makes this an ordinary play.
Ref<AudioObject> AudioController::PlayAtDspTime(Ref<System::String> entryID, double dspTime,
                                                Ref<QuarnEngine::Transform> parent, QuarnEngine::Vector3 worldPosition,
                                                float volume, float startTime)
{
    Ref<AudioController> main = MainForPlays();
    if (!main)
        return {};
    return main->StartEntry(entryID, static_cast<int32_t>(AudioChannel::Sound), parent, {}, volume, worldPosition, 0.0f,
                            startTime, dspTime, 1.0f);
}

// Schedules an entry for the end of another sound, shifted by delta and placed beside it under the
// same parent. At DSP time 100 with 2.5 s remaining and a delta of -0.1 it starts at 102.4,
// overlapping slightly. The followed object must not be null.
Ref<AudioObject> AudioController::PlayFollowing(Ref<System::String> entryID, Ref<AudioObject> followed, double delta,
                                                float volume, float startTime)
{
    double at = QuarnEngine::AudioSettings::get_dspTime();
    // An object that is not playing has no end to wait for, so the time counts from now.
    if (followed->IsPlaying())
        at += followed->RemainingTime();
    Ref<QuarnEngine::Transform> transform = followed->get_transform();
    return PlayAtDspTime(entryID, at + delta, transform->get_parent(), transform->get_position(), volume, startTime);
}

// Null stands for an unknown id, a null id or a controller without a map. The id is tested first
// because a dictionary does not accept a null key.
Ref<SoundEntry> AudioController::LookUpEntry(Ref<System::String> entryID)
{
    EnsureEntryMap();
    Ref<SoundEntry> entry;
    if (entryMap && entryID)
        entryMap->TryGetValue(entryID, ScriptRuntime::Out(entry));
    return entry;
}

Ref<SoundEntry> AudioController::GetEntry(Ref<System::String> entryID)
{
    Ref<AudioController> main = get_ExistingInstance();
    return main ? main->LookUpEntry(entryID) : Ref<SoundEntry>();
}

bool AudioController::HasEntry(Ref<System::String> entryID)
{
    return static_cast<bool>(GetEntry(entryID));
}

// The gate before any sound is made. It returns null when playback is blocked, the id is unknown
// or the replay guard holds. Variants that refer to another entry come back through here, so that
// entry's own guard and limit apply as well.
Ref<AudioObject> AudioController::StartEntry(Ref<System::String> entryID, int32_t channel,
                                             Ref<QuarnEngine::Transform> parent, Ref<AudioObject> reused, float volume,
                                             QuarnEngine::Vector3 worldPosition, float delay, float startTime,
                                             double dspTime, float initialFade)
{
    if (playbackBlocked)
        return {};
    Ref<SoundEntry> entry = LookUpEntry(entryID);
    if (!entry)
    {
        QuarnEngine::Debug::LogWarning(AudioMessages::Naming("Audio: no sound entry ", entryID, " to play"));
        return {};
    }
    // With a guard of 0.1 s and a last play at 5.00, a play at 5.05 is refused and one at 5.12
    // goes ahead. A last play time of zero counts as not played yet, and scheduled plays are
    // exempt.
    if (dspTime == 0.0 && entry->lastPlayTime > 0.0 &&
        clockTime - entry->lastPlayTime < static_cast<double>(entry->replayGuard))
        return {};
    // A limit below 1 means no limit. At or above it, one older object makes room and the new
    // sound still starts.
    if (entry->instanceLimit >= 1)
    {
        Ref<AudioObjectList> playing = ListActiveObjects(entryID, false);
        const int32_t count = playing->Count();
        if (count >= entry->instanceLimit)
        {
            // With a limit of 3 and three playing, the oldest that is not already fading gets the
            // short fade. Until that ends four objects are playing, so another play in that time
            // finds the count over the limit and stops the oldest with no fade, fading or not.
            const bool atLimit = count == entry->instanceLimit;
            Ref<AudioObject> oldest;
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<AudioObject> candidate = (*playing)[i];
                if (atLimit && candidate->IsFadingOut())
                    continue;
                if (!oldest || candidate->get_startSystemTime() < oldest->get_startSystemTime())
                    oldest = candidate;
            }
            if (oldest)
                oldest->Stop(atLimit ? AudioControllerCpp::kLimitFadeOut : 0.0f);
        }
    }
    return StartEntryVariants(entry, channel, parent, reused, volume, worldPosition, delay, startTime, dspTime,
                              initialFade);
}

// Starts every variant picked for the entry but returns only the last object made. The others keep
// playing and can be reached through ListActiveObjects.
Ref<AudioObject> AudioController::StartEntryVariants(Ref<SoundEntry> entry, int32_t channel,
                                                     Ref<QuarnEngine::Transform> parent, Ref<AudioObject> reused,
                                                     float volume, QuarnEngine::Vector3 worldPosition, float delay,
                                                     float startTime, double dspTime, float initialFade)
{
    // Stamped before the pick, so the replay guard also counts from a play that ends up making no
    // object.
    entry->lastPlayTime = clockTime;
    Ref<System::Array<AudioVariant>> picked = VariantPicker::Pick(entry, reused);
    if (!picked)
        return {};
    // A reused object that already carries an overriding entry keeps the source's own values it saved.
    Ref<SoundEntry> carried = reused ? reused->CarriedEntry() : Ref<SoundEntry>();
    const bool keepSaved = carried && carried->overrideSpatialSettings;
    Ref<AudioObject> result;
    for (int32_t i = 0; i < picked->Length(); ++i)
    {
        Ref<AudioVariant> variant = (*picked)[i];
        if (!variant)
            continue;
        Ref<AudioObject> made =
            StartVariant(variant, channel, parent, reused, volume, worldPosition, delay, startTime, dspTime, initialFade);
        if (!made)
            continue;
        // Set after the variant has started. When the variant refers to another entry, the inner
        // call has already written that entry's id, and this replaces it: the object then counts,
        // and is stopped, under the outer id.
        made->entryID = entry->entryID;
        if (entry->overrideSpatialSettings)
        {
            Ref<QuarnEngine::AudioSource> primary = made->primarySource;
            // Saving again from a reused object would store the override in place of the source's
            // own value. With an own minimum distance of 1 and an override of 5, a second save
            // would record 5 and the 1 would be lost.
            if (!keepSaved || made != reused)
            {
                made->savedMinDistance = primary->get_minDistance();
                made->savedMaxDistance = primary->get_maxDistance();
                made->savedSpatialBlend = primary->get_spatialBlend();
            }
            // StartVariant returns no object without a primary source, so only the secondary one
            // can be null here.
            for (const Ref<QuarnEngine::AudioSource>& source : {primary, made->secondarySource})
                if (source)
                {
                    source->set_minDistance(entry->minDistance);
                    source->set_maxDistance(entry->maxDistance);
                    source->set_spatialBlend(entry->spatialBlend);
                }
        }
        // A play that goes through a reference is logged twice, first under the referenced id and
        // then under the outer one.
        playLog.push_back({entry->entryID ? entry->entryID->ToUtf8() : std::string(),
                           made->get_transform()->get_position(), channel, QuarnEngine::Time::get_frameCount()});
        result = made;
    }
    return result;
}

// Falls back to this controller for a variant without an entry, an entry without a category or a
// category not yet tied to a controller.
Ref<AudioController> AudioController::OwnerOf(const Ref<SoundEntry>& entry)
{
    if (Ref<SoundCategory> category = entry ? entry->get_category() : Ref<SoundCategory>())
        if (Ref<AudioController> owner = category->get_controller())
            return owner;
    return Ref<AudioController>(this);
}

// Turns one variant into a playing object: works out the volume, finds or makes the object, sets
// up its source and starts it. Null means that nothing was started, and the caller moves on to its
// next variant.
Ref<AudioObject> AudioController::StartVariant(Ref<AudioVariant> variant, int32_t channel,
                                               Ref<QuarnEngine::Transform> parent, Ref<AudioObject> reused, float volume,
                                               QuarnEngine::Vector3 worldPosition, float delay, float startTime,
                                               double dspTime, float initialFade)
{
    EnsureEntryMap();
    Ref<SoundEntry> entry = variant->get_entry();
    if (variant->kind == static_cast<int32_t>(AudioVariantKind::EntryReference))
    {
        if (System::String::IsNullOrEmpty(variant->referencedEntryID.Get()))
        {
            QuarnEngine::Debug::LogWarning(AudioMessages::Naming(
                "Audio: a variant of ", entry ? entry->entryID : Ref<System::String>(), " references no entry"));
            return {};
        }
        // The caller's volume and timing are passed on; this variant's own volume, pitch, pan and
        // delay take no part.
        return StartEntry(variant->referencedEntryID, channel, parent, reused, volume, worldPosition, delay, startTime,
                          dspTime, 1.0f);
    }
    Ref<QuarnEngine::AudioClip> clip = variant->clip;
    if (!clip)
        return {};

    // The draws keep a fixed order (volume, start, pitch, delay), so a seeded generator repeats a play.
    float entryVolumeFactor = entry ? entry->volume : 1.0f;
    float played = variant->volume * entryVolumeFactor * volume;
    const float entryVolumeJitter = entry ? entry->volumeJitter : 0.0f;
    // With no jitter on either side nothing is drawn, so such a play does not advance the
    // generator here.
    if (variant->volumeJitter != 0.0f || entryVolumeJitter != 0.0f)
    {
        const float spread = variant->volumeJitter + entryVolumeJitter;
        // A variant at 0.8 in an entry at 0.5, played at 1, gives 0.4; jitters of 0.1 each then
        // move it to between 0.2 and 0.6. The limits of 0 and 1 apply only when there is jitter.
        played = std::clamp(played + QuarnEngine::Random::Range(-spread, spread), 0.0f, 1.0f);
    }
    Ref<SoundCategory> category = entry ? entry->get_category() : Ref<SoundCategory>();
    const float categoryVolume = category ? category->EffectiveVolume() : 1.0f;
    Ref<AudioController> owner = OwnerOf(entry);
    // A play nobody would hear costs no object unless the owner asks for it. The category's volume
    // enters this test but is not multiplied into the played volume, as the object keeps a
    // reference to its category.
    if (!owner->playWhenSilent && (played * categoryVolume <= 0.0f || controllerVolume <= 0.0f))
        return {};

    Ref<QuarnEngine::GameObject> prefab = category ? category->EffectiveObjectPrefab() : Ref<QuarnEngine::GameObject>();
    // The order is the category's prefab, the owner's default, then this controller's default.
    if (!prefab)
        prefab = owner->defaultObjectPrefab ? owner->defaultObjectPrefab : defaultObjectPrefab;
    Ref<AudioObject> object = reused;
    // A reused object keeps its place and parent; worldPosition and parent matter only for a new
    // one.
    if (!object)
    {
        if (!prefab)
            return {};
        Ref<QuarnEngine::GameObject> made =
            owner->poolObjects
                ? Ostrevan::ObjectPoolController::Instantiate(prefab, worldPosition, QuarnEngine::Quaternion::get_identity(),
                                                              Ref<QuarnEngine::Transform>())
                : Ostrevan::ObjectPoolController::InstantiateWithoutPool(
                      prefab, worldPosition, QuarnEngine::Quaternion::get_identity(), Ref<QuarnEngine::Transform>());
        // Prefabs wait inactive in the scene here: the copy wakes only when switched on.
        if (!made->get_activeSelf())
            made->SetActive(true);
        // The second argument keeps the world position given above when the object moves under its
        // parent. Without a parent the object outlives a scene change, unless its entry is marked
        // to end with the scene.
        if (parent)
            made->get_transform()->SetParent(parent, true);
        else if (!entry || !entry->endsWithScene)
            QuarnEngine::Object::DontDestroyOnLoad(made);
        object = made->GetComponent<AudioObject>();
        if (!object)
            return {};
        object->lastVariantIndex = entry ? entry->lastVariantIndex : -1;
    }
    object->variant = variant;
    Ref<QuarnEngine::AudioSource> source = object->primarySource;
    if (!source)
        return {};

    // The clip has to be in place before the time is set, because the time is a position within
    // it.
    source->set_clip(clip);
    object->get_gameObject()->set_name(System::String::Concat(AudioControllerCpp::Text("AudioObject:").Get(),
                                                              clip->get_name().Get()));
    source->SetPitch(AudioObject::SemitonesToPitch(variant->pitchSemitones));
    source->set_panStereo(variant->pan);
    if (variant->startAnywhere)
    {
        // Replaces the caller's start time with a random one inside the playable part. With
        // startAt 2 and endAt 8 the range is 0 to 6, and a draw of 3 starts the clip at 5. An
        // endAt of zero or less means the end of the clip.
        const float length = variant->endAt > 0.0f ? variant->endAt - variant->startAt : clip->get_length() - variant->startAt;
        startTime = QuarnEngine::Random::Range(0.0f, length);
    }
    // Start times count from startAt, not from the beginning of the clip.
    source->set_time(startTime + variant->startAt);
    // Without an entry the mode is 0. Only these two modes make the source itself loop.
    const auto repeatMode = static_cast<RepeatMode>(entry ? entry->repeatMode : 0);
    source->set_loop(repeatMode == RepeatMode::Loop || repeatMode == RepeatMode::ChainLooped);
    // Already includes the caller's volume, which is stored separately below, but not the
    // category's.
    object->entryVolume = played;
    object->callerVolume = volume;
    object->category = category;
    object->channel = channel;
    if (variant->fadeInLength > 0.0f)
        object->FadeIn(variant->fadeInLength);
    object->ApplyPrimaryVolume(initialFade);
    // Without a mixer group the source's output is left as it was.
    if (category)
        if (Ref<QuarnEngine::Audio::AudioMixerGroup> group = category->EffectiveMixerGroup())
            source->set_outputAudioMixerGroup(group);
    const float entryPitchJitter = entry ? entry->pitchJitter : 0.0f;
    if (variant->pitchJitter != 0.0f || entryPitchJitter != 0.0f)
    {
        const float spread = variant->pitchJitter + entryPitchJitter;
        // Multiplies the pitch set earlier instead of replacing it, since a shift in semitones is
        // a ratio.
        source->SetPitch(source->GetPitch() * AudioObject::SemitonesToPitch(QuarnEngine::Random::Range(-spread, spread)));
    }
    // Four delays add up: the caller's, a random share, the variant's and the entry's. 0.5, a draw
    // of 0.2, 0.1 and 0.2 make 1.0 s. The random share only lengthens the wait.
    float wait = delay;
    if (variant->delayJitter > 0.0f)
        wait += QuarnEngine::Random::Range(0.0f, variant->delayJitter);
    const float entryDelay = entry ? entry->delay : 0.0f;
    // Each part is widened before adding so that the sum stays in double: near 100000 s a float
    // moves in steps of about 0.008 s, too coarse for scheduled starts.
    if (dspTime > 0.0)
        object->PlayAtDspTime(dspTime + static_cast<double>(wait) + static_cast<double>(variant->delay) +
                              static_cast<double>(entryDelay));
    else
        object->Play(wait + variant->delay + entryDelay);
    if (variant->fadeInLength > 0.0f)
        object->FadeIn(variant->fadeInLength);
    return object;
}

// ---- control and queries ----

Ref<AudioObjectList> AudioController::ListActiveObjects(bool includePaused)
{
    // The matches go into a new list, so callers may remove items from it, as the overload by id
    // does, or stop objects while walking through it.
    Ref<AudioObjectList> all = Ostrevan::RegisteredComponent::GetAllOf<AudioObject>();
    Ref<AudioObjectList> active = ScriptRuntime::New<AudioObjectList>();
    for (int32_t i = 0; i < all->Count(); ++i)
    {
        Ref<AudioObject> object = (*all)[i];
        if (!object)
            continue;
        if (object->IsPlaying() || (includePaused && object->IsPaused(true)))
            active->Add(object);
    }
    return active;
}

Ref<AudioObjectList> AudioController::ListActiveObjects(Ref<System::String> entryID, bool includePaused)
{
    Ref<AudioObjectList> active = ListActiveObjects(includePaused);
    // Goes backwards because removing an item moves the later ones down by one; going forwards
    // would skip the neighbour of each item removed.
    for (int32_t i = active->Count() - 1; i >= 0; --i)
        if (!System::String::Equals((*active)[i]->entryID.Get(), entryID.Get()))
            active->RemoveAt(i);
    return active;
}

// A negative length asks for the objects' own Stop() without a given fade, unlike 0, which is
// passed on as a length.
bool AudioController::StopEntry(Ref<System::String> entryID)
{
    return StopEntry(entryID, -1.0f);
}

// Returns true when a channel reported a stop or a playing object had the id. An id that is not in
// the map is reported and nothing is stopped.
bool AudioController::StopEntry(Ref<System::String> entryID, float fadeOutLength)
{
    if (!GetEntry(entryID))
    {
        QuarnEngine::Debug::LogWarning(AudioMessages::Naming("Audio: no sound entry ", entryID, " to stop"));
        return false;
    }
    // A channel playing the id leaves its channel; its object is stopped there, once.
    bool stopped = false;
    // Both are read before any stop, while the channels still name their objects. A channel
    // playing some other id is set to null below, so that it excludes nothing in the loop.
    Ref<AudioObject> music = CurrentMusicObject();
    Ref<AudioObject> ambient = CurrentAmbientObject();
    if (music && System::String::Equals(music->entryID.Get(), entryID.Get()))
        stopped |= MusicStop(fadeOutLength);
    else
        music = Ref<AudioObject>();
    if (ambient && System::String::Equals(ambient->entryID.Get(), entryID.Get()))
        stopped |= AmbientStop(fadeOutLength);
    else
        ambient = Ref<AudioObject>();
    Ref<AudioObjectList> playing = ListActiveObjects(entryID, false);
    for (int32_t i = 0; i < playing->Count(); ++i)
    {
        Ref<AudioObject> object = (*playing)[i];
        stopped = true;
        // An object fading out after its channel's stop can still be listed as playing; stopping
        // it again would start a second fade on it. A null channel object matches nothing, since
        // listed objects are not null.
        if (object.Get() == music.Get() || object.Get() == ambient.Get())
            continue;
        if (fadeOutLength < 0.0f)
            object->Stop();
        else
            object->Stop(fadeOutLength);
    }
    return stopped;
}

// Paused objects do not count.
bool AudioController::IsEntryPlaying(Ref<System::String> entryID)
{
    return ListActiveObjects(entryID, false)->Count() > 0;
}

Ref<AudioObject> AudioController::PlayMusic(Ref<System::String> entryID, float volume, float delay, float startTime)
{
    return MusicPlay(entryID, volume, delay, startTime);
}

// A current track that is paused or has ended reads as none.
Ref<AudioObject> AudioController::get_MusicTrack()
{
    Ref<AudioObject> current = MusicCurrent();
    return current && current->IsPlaying() ? current : Ref<AudioObject>();
}

void AudioController::SetAudioState(int32_t index)
{
    audioState = index;
    QuarnEngine::Debug::Log(System::String::FromUtf8("Audio state " + std::to_string(index)));
}

// ---- the play log ----

Ref<Names> AudioController::get_PlayedItems()
{
    // Built anew from the log in play order, so changing the returned list leaves the log as it
    // is.
    Ref<Names> names = ScriptRuntime::New<Names>();
    for (const PlayRecord& record : playLog)
        names->Add(System::String::FromUtf8(record.entryID));
    return names;
}

Ref<Names> AudioController::get_StoppedItems()
{
    Ref<Names> names = ScriptRuntime::New<Names>();
    for (const std::string& id : stopLog)
        names->Add(System::String::FromUtf8(id));
    return names;
}

// An empty log gives the origin, which looks the same as a last play at the origin.
QuarnEngine::Vector3 AudioController::get_LastPosition()
{
    return playLog.empty() ? QuarnEngine::Vector3{} : playLog.back().position;
}

void AudioController::RecordStop(AudioObject& stopped)
{
    // An object without an id is still logged, as an empty string, so the log keeps one line per
    // recorded stop.
    stopLog.push_back(stopped.entryID ? stopped.entryID->ToUtf8() : std::string());
}

// Puts playback back to its starting state: objects are stopped and returned first, then the
// channels let go of them, and the logs are emptied.
void AudioController::ClearPlayed()
{
    Ref<AudioObjectList> all = Ostrevan::RegisteredComponent::GetAllOf<AudioObject>();
    for (int32_t i = 0; i < all->Count(); ++i)
        if (Ref<AudioObject> object = (*all)[i]; object && !object->inactive)
        {
            // Stopped with no fade, because the object goes back to the pool straight afterwards
            // and could not finish one.
            object->Stop(0.0f);
            object->ReturnToPool();
        }
    // The channels must not go on pointing at objects the pool may hand out again for other
    // sounds.
    SetCurrentMusicObject({});
    SetCurrentAmbientObject({});
    // Cleared after the loop, so stops recorded while it runs are dropped too.
    playLog.clear();
    stopLog.clear();
    audioState = -1;
}
} // namespace OstrevanAudio

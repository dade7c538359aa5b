// The audio controller's track lists: the current list found by name, its tracks started one after the
// other on the music channel (in order or shuffled without near repeats, once or looping), the history of
// the indices started, stepping back through it, and the end of a list reported once.
#include "Libraries/AudioToolkit/AudioController.h"

#include "Libraries/AudioToolkit/AudioMessages.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Random.h"

#include <algorithm>
#include <vector>

namespace OstrevanAudio
{
namespace AudioControllerTrackListsCpp
{
using Ids = System::Array<System::String>;
using History = System::Collections::Generic::List<int32_t>;

// A looping shuffled list keeps at least this many (and at most kMostKept) of its tracks open to the next
// pick, a quarter of them in between: the rest, the newest played, wait for a later pick.
constexpr int32_t kFewestKept = 2;
constexpr int32_t kMostKept = 10;

Ref<History> TrackHistory()
{
    if (!AudioController::trackHistory)
        AudioController::trackHistory = ScriptRuntime::New<History>();
    return AudioController::trackHistory;
}

int32_t CountOf(const Ref<Ids>& ids)
{
    return ids ? ids->Length() : 0;
}

Ref<Ids> CopyOf(const Ref<Ids>& ids, int32_t length)
{
    Ref<Ids> copy = Ids::New(length);
    for (int32_t i = 0; i < std::min(length, CountOf(ids)); ++i)
        (*copy)[i] = (*ids)[i];
    return copy;
}

Ref<TrackList> Named(const Ref<System::Array<TrackList>>& lists, const Ref<System::String>& name)
{
    if (!lists)
        return {};
    for (int32_t i = 0; i < lists->Length(); ++i)
        if (const Ref<TrackList>& list = (*lists)[i]; list && System::String::Equals(list->name.Get(), name.Get()))
            return list;
    return {};
}

void DropNewest(const Ref<History>& history, int32_t count)
{
    for (int32_t i = 0; i < count && history->Count() > 0; ++i)
        history->RemoveAt(history->Count() - 1);
}

int32_t NextInOrder(const Ref<History>& history, int32_t count, bool repeat)
{
    if (history->Count() == 0)
        return 0;
    const int32_t last = (*history)[history->Count() - 1];
    if (last + 1 < count)
        return last + 1;
    return repeat ? 0 : -1;
}

int32_t NextShuffled(const Ref<History>& history, int32_t count, bool repeat)
{
    if (count == 0)
        return -1;
    const int32_t played = history->Count();
    int32_t excluded = played;
    if (!repeat)
    {
        if (played >= count)
            return -1;
    }
    else
    {
        const int32_t limit = count - std::clamp(count / 4, kFewestKept, kMostKept);
        if (played > limit)
            excluded = std::max(limit, 1);
    }
    std::vector<bool> open(static_cast<size_t>(count), true);
    for (int32_t i = played - excluded; i < played; ++i)
        if (const int32_t index = (*history)[i]; index >= 0 && index < count)
            open[static_cast<size_t>(index)] = false;
    std::vector<int32_t> candidates;
    for (int32_t index = 0; index < count; ++index)
        if (open[static_cast<size_t>(index)])
            candidates.push_back(index);
    if (candidates.empty())
        return -1;
    return candidates[static_cast<size_t>(QuarnEngine::Random::Range(0, static_cast<int32_t>(candidates.size())))];
}
} // namespace AudioControllerTrackListsCpp

// ---- the static operations ----

Ref<AudioObject> AudioController::PlayTrackList(Ref<System::String> name)
{
    Ref<AudioController> main = MainForPlays();
    if (!main || (!System::String::IsNullOrEmpty(name.Get()) && !SelectTrackList(name)))
        return {};
    return main->BeginTrackList();
}

Ref<AudioObject> AudioController::SkipToNextTrack()
{
    Ref<AudioController> main = MainForPlays();
    return main && IsTrackListActive() ? main->GoToNextTrack(0.0f) : Ref<AudioObject>();
}

Ref<AudioObject> AudioController::SkipToPreviousTrack()
{
    Ref<AudioController> main = MainForPlays();
    return main && IsTrackListActive() ? main->GoToPreviousTrack(0.0f) : Ref<AudioObject>();
}

bool AudioController::IsTrackListActive()
{
    if (!trackListActive)
        return false;
    if (MusicCurrent())
        return true;
    trackListActive = false;
    return false;
}

bool AudioController::SelectTrackList(Ref<System::String> name)
{
    Ref<AudioController> main = MainForPlays();
    if (!main)
        return false;
    if (!main->FindTrackList(name))
    {
        QuarnEngine::Debug::LogError(AudioMessages::Naming("Audio: no track list named ", name, " to select"));
        return false;
    }
    main->activeTrackListName = name;
    return true;
}

Ref<System::Array<System::String>> AudioController::GetTrackIDs(Ref<System::String> name)
{
    Ref<AudioController> main = MainForPlays();
    if (!main)
        return {};
    Ref<TrackList> list =
        System::String::IsNullOrEmpty(name.Get()) ? main->ActiveTrackList() : main->FindTrackList(name);
    if (!list)
        return {};
    return AudioControllerTrackListsCpp::CopyOf(list->entryIDs, AudioControllerTrackListsCpp::CountOf(list->entryIDs));
}

int32_t AudioController::AppendToTrackList(Ref<System::String> entryID)
{
    Ref<AudioController> main = MainForPlays();
    Ref<TrackList> list = main ? main->ActiveTrackList() : Ref<TrackList>();
    if (!list)
        return 0;
    const int32_t count = AudioControllerTrackListsCpp::CountOf(list->entryIDs);
    Ref<System::Array<System::String>> grown = AudioControllerTrackListsCpp::CopyOf(list->entryIDs, count + 1);
    (*grown)[count] = entryID;
    list->entryIDs = grown;
    return count + 1;
}

Ref<TrackList> AudioController::AddTrackList(Ref<System::String> name, Ref<System::Array<System::String>> ids)
{
    Ref<AudioController> main = MainForPlays();
    if (!main)
        return {};
    const int32_t count = main->trackLists ? main->trackLists->Length() : 0;
    Ref<System::Array<TrackList>> grown = System::Array<TrackList>::New(count + 1);
    for (int32_t i = 0; i < count; ++i)
        (*grown)[i] = (*main->trackLists)[i];
    Ref<TrackList> made = ScriptRuntime::New<TrackList>(name, ids);
    (*grown)[count] = made;
    main->trackLists = grown;
    return made;
}

void AudioController::ClearTrackLists()
{
    if (Ref<AudioController> main = MainForPlays())
        main->trackLists = System::Array<TrackList>::New(0);
}

void AudioController::ClearTrackHistory()
{
    AudioControllerTrackListsCpp::TrackHistory()->Clear();
}

void AudioController::DropNewestHistoryEntry()
{
    AudioControllerTrackListsCpp::DropNewest(AudioControllerTrackListsCpp::TrackHistory(), 1);
}

// ---- the main controller's workers ----

Ref<TrackList> AudioController::ActiveTrackList()
{
    return FindTrackList(activeTrackListName);
}

Ref<TrackList> AudioController::FindTrackList(Ref<System::String> name)
{
    if (System::String::IsNullOrEmpty(name.Get()))
        return {};
    if (Ref<TrackList> own = AudioControllerTrackListsCpp::Named(trackLists, name))
        return own;
    if (supplementaryControllers)
        for (int32_t i = 0; i < supplementaryControllers->Count(); ++i)
            if (Ref<AudioController> other = (*supplementaryControllers)[i])
                if (Ref<TrackList> theirs = AudioControllerTrackListsCpp::Named(other->trackLists, name))
                    return theirs;
    return {};
}

Ref<AudioObject> AudioController::BeginTrackList()
{
    ClearTrackHistory();
    return StartTrack(ChooseNextTrack(), 0.0f);
}

Ref<AudioObject> AudioController::StartTrack(int32_t index, float delay)
{
    if (index < 0)
        return {};
    AudioControllerTrackListsCpp::TrackHistory()->Add(index);
    trackListActive = true;
    Ref<TrackList> list = ActiveTrackList();
    if (!list || index >= AudioControllerTrackListsCpp::CountOf(list->entryIDs))
        return {};
    // Through the channel worker, not MusicPlay, which would end the track-list mode.
    Ref<AudioObject> made = BeginMusic((*list->entryIDs)[index], 1.0f, delay, 0.0f);
    if (!made)
        return {};
    made->isTrack = true;
    if (made->primarySource)
        made->primarySource->set_loop(false);
    return made;
}

Ref<AudioObject> AudioController::GoToNextTrack(float delay)
{
    return StartTrack(ChooseNextTrack(), delay);
}

Ref<AudioObject> AudioController::GoToPreviousTrack(float delay)
{
    return StartTrack(ChoosePreviousTrack(), delay);
}

int32_t AudioController::ChooseNextTrack()
{
    Ref<TrackList> list = ActiveTrackList();
    const int32_t count = list ? AudioControllerTrackListsCpp::CountOf(list->entryIDs) : 0;
    if (count == 0)
    {
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8("Audio: no current track list with tracks to play"));
        return -1;
    }
    Ref<AudioControllerTrackListsCpp::History> history = AudioControllerTrackListsCpp::TrackHistory();
    // A single track repeats only in a looping list; played once, a list that does not loop ends.
    if (count == 1)
        return repeatTrackList || history->Count() == 0 ? 0 : -1;
    return shuffleTrackList ? AudioControllerTrackListsCpp::NextShuffled(history, count, repeatTrackList)
                            : AudioControllerTrackListsCpp::NextInOrder(history, count, repeatTrackList);
}

int32_t AudioController::ChoosePreviousTrack()
{
    Ref<TrackList> list = ActiveTrackList();
    if (!list)
        return -1;
    const int32_t count = AudioControllerTrackListsCpp::CountOf(list->entryIDs);
    if (count == 1)
        return 0;
    Ref<AudioControllerTrackListsCpp::History> history = AudioControllerTrackListsCpp::TrackHistory();
    const int32_t played = history->Count();
    // The track that then plays is recorded again by StartTrack, so two entries go.
    if (shuffleTrackList)
    {
        if (played < 2)
            return -1;
        const int32_t previous = (*history)[played - 2];
        AudioControllerTrackListsCpp::DropNewest(history, 2);
        return previous;
    }
    if (played > 1)
    {
        const int32_t last = (*history)[played - 1];
        AudioControllerTrackListsCpp::DropNewest(history, 2);
        if (last - 1 >= 0)
            return last - 1;
    }
    return repeatTrackList ? count - 1 : -1;
}

void AudioController::OnTrackEnded(Ref<AudioObject> track)
{
    track->isTrack = false;
    if (!IsTrackListActive() || CurrentMusicObject().Get() != track.Get())
        return;
    if (GoToNextTrack(trackGap))
        return;
    trackListActive = false;
    if (onTrackListEnded)
        onTrackListEnded->Invoke(ActiveTrackList());
}

void AudioController::MigrateFormerTrackIDs()
{
    const int32_t count = AudioControllerTrackListsCpp::CountOf(formerTrackIDs);
    if (count == 0)
        return;
    if (!trackLists || trackLists->Length() == 0)
        trackLists = System::Array<TrackList>::New(1);
    Ref<TrackList> migrated = ScriptRuntime::New<TrackList>();
    migrated->entryIDs = AudioControllerTrackListsCpp::CopyOf(formerTrackIDs, count);
    (*trackLists)[0] = migrated;
    formerTrackIDs = Ref<System::Array<System::String>>();
}

void AudioController::SelectFirstTrackList()
{
    if (trackLists && trackLists->Length() > 0 && (*trackLists)[0])
        activeTrackListName = (*trackLists)[0]->name;
}
} // namespace OstrevanAudio

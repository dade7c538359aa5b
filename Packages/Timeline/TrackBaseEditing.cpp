// The track's editing operations: clips of accepted types placed after the existing ones, the clip list
// and its sort state, child tracks and their cache, the marker operations that forward to the marker
// list, the track's parameter-curves clip, its bound game object and the gathering of what it animates.
#include "Packages/Timeline/ClipTypeAttribute.h"
#include "Packages/Timeline/CreationUtilities.h"
#include "Packages/Timeline/GenericPlayableTrack.h"
#include "Packages/Timeline/PropertyPreviewSource.h"
#include "Packages/Timeline/SequenceAsset.h"
#include "Packages/Timeline/TrackBase.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Director/PlayableDirector.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;
using ClipList = System::Collections::Generic::List<TrackClip>;
using ScriptableList = System::Collections::Generic::List<ScriptableObject>;
using TrackList = System::Collections::Generic::List<TrackBase>;

namespace
{
// A null type gives a placeholder instead of a failed call, so ThrowIfClipTypeRefused can still
// build its message when the caller passed no type.
std::string TypeName(const Ref<System::Type>& type)
{
    return type.IsNull() ? std::string("(none)") : type->get_Name()->ToUtf8();
}

// Both base types are required: CreateClipOfType instantiates the type as a scriptable object, and
// CreateClipFromAsset reads a playable asset's duration. A null type gives false.
bool IsScriptablePlayableAssetType(const Ref<System::Type>& type)
{
    return type && ScriptRuntime::TypeOf<Playables::PlayableAsset>()->IsAssignableFrom(type) &&
           ScriptRuntime::TypeOf<ScriptableObject>()->IsAssignableFrom(type);
}

Ref<System::Array<System::Object>> ClipTypeAttributes(const Ref<System::Type>& trackType)
{
    // The true argument asks for inherited attributes too, so a derived track class can rely on
    // clip types declared on its base.
    return trackType->GetCustomAttributes(ScriptRuntime::TypeOf<ClipTypeAttribute>(), true);
}
} // namespace

void TrackBase::OnEnable()
{
    // Lists that already hold data are kept; only absent ones are created. The child cache is
    // dropped so that the next GetChildTracks call rebuilds it from m_ChildObjects.
    if (m_ClipList.IsNull())
        m_ClipList = ScriptRuntime::New<ClipList>();
    if (m_ChildObjects.IsNull())
        m_ChildObjects = ScriptRuntime::New<ScriptableList>();
    m_ChildTrackCache = nullptr;
}

// Walks the track type's clip attributes in order and uses the first one whose type can be
// instantiated as a scriptable playable asset. Later attributes are not tried, even if creating
// that clip gives null. The warning is reached only when no attribute qualifies.
Ref<TrackClip> TrackBase::CreateDefaultClip()
{
    for (const Ref<System::Object>& item : *ClipTypeAttributes(GetType()))
    {
        Ref<ClipTypeAttribute> attribute = ScriptRuntime::As<ClipTypeAttribute>(item);
        if (attribute && IsScriptablePlayableAssetType(attribute->inspectedType))
        {
            Ref<TrackClip> clip = CreateClipOfType(attribute->inspectedType);
            if (clip)
                AddClip(clip);
            return clip;
        }
    }
    Debug::LogWarning(System::String::FromUtf8("Cannot create a default clip for the track type " +
                                               TypeName(GetType()) +
                                               ": it names no scriptable playable asset clip type."));
    return nullptr;
}

// Raises an invalid-operation exception naming both types, so the callers need no result test:
// code after the call runs only for an accepted type.
void TrackBase::ThrowIfClipTypeRefused(Ref<System::Type> type)
{
    if (!IsClipTypeAllowed(type))
        ScriptRuntime::ThrowInvalidOperation("Clips of type " + TypeName(type) +
                                             " are not permitted on tracks of type " + TypeName(GetType()) + ".");
}

Ref<TrackClip> TrackBase::CreateClip(Ref<System::Type> type)
{
    ThrowIfClipTypeRefused(type);
    return CreateAndAddNewClipOfType(type);
}

Ref<TrackClip> TrackBase::CreateAndAddNewClipOfType(Ref<System::Type> type)
{
    Ref<TrackClip> clip = CreateClipOfType(type);
    // The TrackClip constructor has already put the clip in this track's list through set_track,
    // so this call normally finds it there and changes nothing.
    if (clip)
        AddClip(clip);
    return clip;
}

// Checks the type itself because CreateDefaultClip comes here directly, without passing through
// CreateClip. The new asset gets its name before CreateClipFromAsset runs, since that name becomes
// the clip's display name.
Ref<TrackClip> TrackBase::CreateClipOfType(Ref<System::Type> type)
{
    ThrowIfClipTypeRefused(type);
    Ref<ScriptableObject> asset = ScriptableObject::CreateInstance(type);
    if (!asset)
        ScriptRuntime::ThrowInvalidOperation("Could not create an instance of the scriptable object type " +
                                             TypeName(type) + ".");
    asset->set_name(type->get_Name());
    CreationUtilities::PropagateHideFlags(asset, this);
    return CreateClipFromAsset(asset);
}

// Wraps an existing asset instead of creating one. The tests run from null, to not scriptable, to
// type refused, each with its own exception, and no clip is made until all have passed.
Ref<TrackClip> TrackBase::CreateClipFromPlayableAsset(Ref<QuarnEngine::Object> asset)
{
    if (asset.IsNull())
        ScriptRuntime::ThrowArgumentNull("asset");
    Ref<ScriptableObject> scriptable = ScriptRuntime::As<ScriptableObject>(asset);
    if (scriptable.IsNull())
        ScriptRuntime::ThrowArgument("The clip's asset must be a scriptable object.", "asset");
    ThrowIfClipTypeRefused(asset->GetType());
    return CreateClipFromAsset(scriptable);
}

Ref<TrackClip> TrackBase::CreateClipFromAsset(Ref<ScriptableObject> asset)
{
    Ref<TrackClip> clip = CreateNewClipContainerInternal();
    clip->set_displayName(asset->get_name());
    clip->set_asset(asset);
    if (Ref<Playables::PlayableAsset> playable = ScriptRuntime::As<Playables::PlayableAsset>(asset))
    {
        // The container starts at the default 5 s, and only a finite, positive duration replaces
        // it. A duration of 0.005 s is raised to 1/60 s and one of 2,000,000 s is cut to 1,000,000
        // s, while zero or infinity leaves the 5 s.
        const double duration = playable->get_duration();
        if (std::isfinite(duration) && duration > 0.0)
            clip->set_length(std::min(std::max(duration, TrackClip::kMinClipLength), TrackClip::kTimeLimit));
    }
    try
    {
        // Runs last, so the hook sees a clip with its name, asset and length set. A managed
        // exception from it is logged against the asset and the caller gets null, which is why
        // callers test the result.
        OnCreateClip(clip);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        Debug::LogError(exception.Get()->GetMessage(), asset);
        return nullptr;
    }
    return clip;
}

Ref<TrackClip> TrackBase::CreateNewClipContainerInternal()
{
    // Taken before the constructor runs, because constructing a TrackClip with this track also
    // adds it to the track. The array therefore holds just the earlier clips.
    Ref<System::Array<TrackClip>> before = get_clips();
    Ref<TrackClip> clip = ScriptRuntime::New<TrackClip>(Ref<TrackBase>(this));
    clip->set_asset(nullptr);
    double start = 0.0;
    for (const Ref<TrackClip>& other : *before)
    {
        // An endless clip counts as 5 s here, otherwise the new start would be infinite. With one
        // clip from 0 to 4 s and an endless one starting at 3 s, the new clip starts at max(4, 3 +
        // 5) = 8 s.
        const double length = std::isinf(other->get_length()) ? TrackClip::kDefaultClipLength : other->get_length();
        start = std::max(start, other->get_startTime() + length);
    }
    clip->set_startTime(start);
    clip->set_fadeInCurve(AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f));
    clip->set_fadeOutCurve(AnimationCurve::EaseInOut(0.0f, 1.0f, 1.0f, 0.0f));
    clip->set_length(TrackClip::kDefaultClipLength);
    clip->set_displayName(SCRIPT_STR("Clip"));
    return clip;
}

// Adding a clip that is already listed does nothing, which lets both the clip's set_track and the
// creation methods call this. It does not set the clip's own track field; set_track does that
// before calling here.
void TrackBase::AddClip(Ref<TrackClip> clip)
{
    if (m_ClipList.IsNull())
        m_ClipList = ScriptRuntime::New<ClipList>();
    if (m_ClipList->Contains(clip))
        return;
    m_ClipList->Add(clip);
    m_ClipsCache = nullptr;
}

// Returns false for a clip that is not listed. The clip's track field is left as it is;
// TrackClip::set_track calls this first and then overwrites the field itself.
bool TrackBase::RemoveClip(Ref<TrackClip> clip)
{
    if (m_ClipList.IsNull())
        return false;
    const bool removed = m_ClipList->Remove(clip);
    m_ClipsCache = nullptr;
    return removed;
}

void TrackBase::ClearClipsInternal()
{
    m_ClipList = ScriptRuntime::New<ClipList>();
    m_ClipsCache = nullptr;
}

void TrackBase::SortClips()
{
    Ref<System::Array<TrackClip>> clips = get_clips();
    if (m_ClipsSorted)
        return;
    // Orders the array from get_clips in place, not m_ClipList, which keeps its own order. The
    // stable sort leaves clips with equal start times in their previous relative order.
    // TrackClip::set_startTime reports changed starts through MarkClipsUnsorted.
    std::stable_sort(clips->Data(), clips->Data() + clips->Length(),
                     [](const Ref<TrackClip>& a, const Ref<TrackClip>& b)
                     { return a->get_startTime() < b->get_startTime(); });
    m_ClipsSorted = true;
}

// A type passes if it is, or derives from, a type named by one of the track's clip attributes. A
// GenericPlayableTrack also takes scriptable playable asset types that no attribute names. Null is
// refused.
bool TrackBase::IsClipTypeAllowed(Ref<System::Type> type)
{
    if (type.IsNull())
        return false;
    for (const Ref<System::Object>& item : *ClipTypeAttributes(GetType()))
    {
        Ref<ClipTypeAttribute> attribute = ScriptRuntime::As<ClipTypeAttribute>(item);
        if (attribute && attribute->inspectedType && attribute->inspectedType->IsAssignableFrom(type))
            return true;
    }
    return ScriptRuntime::Is<GenericPlayableTrack>(this) && IsScriptablePlayableAssetType(type);
}

void TrackBase::AddChild(Ref<TrackBase> child)
{
    if (child.IsNull())
        return;
    if (m_ChildObjects.IsNull())
        m_ChildObjects = ScriptRuntime::New<ScriptableList>();
    // The list entry and the child's owner link must change together, and Invalidate follows so
    // that a cached child list without the new track is not served again.
    m_ChildObjects->Add(child);
    child->m_Owner = this;
    Invalidate();
}

bool TrackBase::RemoveSubTrack(Ref<TrackBase> child)
{
    // Stops before touching the owner when the child is not in this track's list, so a track that
    // belongs to another parent keeps its link.
    if (m_ChildObjects.IsNull() || !m_ChildObjects->Remove(child))
        return false;
    Invalidate();
    child->m_Owner = nullptr;
    return true;
}

void TrackBase::ClearSubTracksInternal()
{
    m_ChildObjects = ScriptRuntime::New<ScriptableList>();
    Invalidate();
}

void TrackBase::MoveLastChildBefore(Ref<TrackBase> child)
{
    // The caches are dropped only if the helper reports that it moved something.
    if (CreationUtilities::MoveLastBefore(m_ChildObjects, child))
        Invalidate();
}

// Builds the typed child list once and keeps it until Invalidate or OnEnable clears it. Entries of
// m_ChildObjects that are not tracks are left out, so the result can be shorter than the stored
// list.
Ref<TrackList> TrackBase::GetChildTracks()
{
    if (!m_ChildTrackCache.IsNull())
        return m_ChildTrackCache;
    if (m_ChildObjects.IsNull() || m_ChildObjects->Count() == 0)
    {
        // Childless tracks share one static empty list, which avoids an allocation for each of
        // them. Callers must not add to the result, as the addition would show up in other tracks.
        if (s_EmptyTracks.IsNull())
            s_EmptyTracks = ScriptRuntime::New<TrackList>();
        m_ChildTrackCache = s_EmptyTracks;
        return m_ChildTrackCache;
    }
    m_ChildTrackCache = ScriptRuntime::New<TrackList>(m_ChildObjects->Count());
    for (const Ref<ScriptableObject>& item : *m_ChildObjects)
        if (Ref<TrackBase> track = ScriptRuntime::As<TrackBase>(item); track)
            m_ChildTrackCache->Add(track);
    return m_ChildTrackCache;
}

// Every change to the child list in this code ends here. The track's own cache goes first, then
// the sequence, if there is one, is told to invalidate as well.
void TrackBase::Invalidate()
{
    m_ChildTrackCache = nullptr;
    if (Ref<SequenceAsset> sequence = get_sequence())
        sequence->Invalidate();
}

Ref<TrackMarker> TrackBase::CreateMarker(Ref<System::Type> type, double time)
{
    // The track passes itself along with the type and time. This and the other marker operations
    // need m_MarkerList to exist already; OnEnable above creates just the clip and child lists.
    return m_MarkerList->CreateMarker(type, time, this);
}

bool TrackBase::DeleteMarker(Ref<TrackMarker> marker)
{
    return m_MarkerList->Remove(marker);
}

bool TrackBase::DeleteMarkerObject(Ref<ScriptableObject> marker)
{
    return m_MarkerList->Remove(marker);
}

Ref<System::Array<ScriptableObject>> TrackBase::GetMarkers()
{
    return m_MarkerList->GetMarkers();
}

int32_t TrackBase::GetMarkerCount()
{
    return m_MarkerList->get_Count();
}

Ref<TrackMarker> TrackBase::GetMarker(int32_t index)
{
    return m_MarkerList->get_Item(index);
}

Ref<ScriptableList> TrackBase::GetMarkerObjects()
{
    return m_MarkerList->GetRawMarkerList();
}

void TrackBase::AddMarker(Ref<ScriptableObject> marker)
{
    m_MarkerList->Add(marker);
}

void TrackBase::ClearMarkers()
{
    m_MarkerList->Clear();
}

bool TrackBase::get_hasNotifications()
{
    return m_MarkerList->get_HasNotifications();
}

int32_t TrackBase::GetItemCountSignature()
{
    const int32_t clips = m_ClipList.IsNull() ? 0 : m_ClipList->Count();
    // Packs two counts into one number for cheap comparison: 3 clips and 2 markers give 3 + 131072
    // = 131075. The counts stay separate while there are fewer than 65536 clips. Swapping one clip
    // for another leaves the value unchanged.
    return clips + 65536 * m_MarkerList->get_Count();
}

void TrackBase::CreateCurves(Ref<System::String> curvesClipName)
{
    // Existing curves are never replaced, so repeated calls are harmless and a later name is
    // ignored. A null or empty name falls back to the default one.
    if (m_ParameterCurves)
        return;
    Ref<System::String> name = curvesClipName;
    if (name.IsNull() || name->GetLength() == 0)
        name = SCRIPT_STR("Track Parameters");
    m_ParameterCurves = CreationUtilities::CreateAnimationClipForTrack(name, this, true);
}

// The binding may be a game object or one of its components; a component is resolved to the object
// that carries it. No director, no binding or a binding of another kind gives null.
Ref<GameObject> TrackBase::GetBoundGameObject(Ref<Playables::PlayableDirector> director)
{
    if (!director)
        return nullptr;
    Ref<QuarnEngine::Object> binding = director->GetGenericBinding(this);
    if (Ref<GameObject> gameObject = ScriptRuntime::As<GameObject>(binding))
        return gameObject;
    if (Ref<Component> component = ScriptRuntime::As<Component>(binding))
        return component->get_gameObject();
    return nullptr;
}

void TrackBase::GatherProperties(Ref<Playables::PlayableDirector> director, Ref<PropertyCollector> collector)
{
    // The bound object is pushed before anything is collected and popped after the child tracks,
    // so children without a binding are gathered under their parent's object. Push and pop depend
    // on the same local, which keeps them paired.
    Ref<GameObject> gameObject = GetBoundGameObject(director);
    if (gameObject)
        collector->PushActiveGameObject(gameObject);
    if (get_hasCurves())
        collector->AddObjectProperties(this, m_ParameterCurves);
    for (const Ref<TrackClip>& clip : *get_clips())
    {
        Ref<QuarnEngine::Object> asset = clip->get_asset();
        Ref<AnimationClip> curves = clip->get_parameterCurves();
        if (curves && asset)
            collector->AddObjectProperties(asset, curves);
        // Independent of the curves test above: an asset that can list its own animated properties
        // is asked even when the clip has no parameter curves.
        if (Ref<PropertyPreviewSource> source = ScriptRuntime::As<PropertyPreviewSource>(asset))
            source->GatherProperties(director, collector);
    }
    for (const Ref<TrackBase>& child : *GetChildTracks())
        child->GatherProperties(director, collector);
    if (gameObject)
        collector->PopActiveGameObject();
}
} // namespace QuarnEngine::Timeline

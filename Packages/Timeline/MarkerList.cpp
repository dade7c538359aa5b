/*
 * Stores a track's markers as scriptable objects and serves reads from a filtered copy. Changes
 * touch the stored list and mark the copy dirty; the next read rebuilds it, along with the flag
 * that tells whether any marker is a notification. Indexes and counts refer to the filtered copy,
 * so they can differ from positions in the stored list.
 */
#include "Packages/Timeline/MarkerList.h"

#include "Packages/Timeline/CreationUtilities.h"
#include "Packages/Timeline/TrackBase.h"
#include "ScriptAPI/Core/Playables/Notifications.h"

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;
using ScriptableList = System::Collections::Generic::List<ScriptableObject>;

void MarkerList::Ctor(int32_t capacity)
{
    System::Object::Ctor();
    m_Objects = ScriptRuntime::New<ScriptableList>(capacity);
    m_Cache = ScriptRuntime::New<ScriptableList>(capacity);
    m_CacheDirty = true;
}

void MarkerList::Add(Ref<ScriptableObject> item)
{
    if (!item)
        return;
    m_Objects->Add(item);
    m_CacheDirty = true;
}

bool MarkerList::Remove(Ref<TrackMarker> marker)
{
    Ref<ScriptableObject> item = ScriptRuntime::As<ScriptableObject>(marker);
    if (item.IsNull())
        ScriptRuntime::ThrowInvalidOperation("Only markers that are scriptable objects can be removed from a track.");
    return Remove(item);
}

bool MarkerList::Remove(Ref<ScriptableObject> item)
{
    // An object that is not in this list is left alone and not destroyed.
    if (!m_Objects->Contains(item))
        return false;
    m_Objects->Remove(item);
    m_CacheDirty = true;
    CreationUtilities::DestroySubAsset(item);
    return true;
}

// Unlike Remove, this only drops the references; the marker objects are not destroyed.
void MarkerList::Clear()
{
    m_Objects->Clear();
    m_CacheDirty = true;
}

int32_t MarkerList::get_Count()
{
    BuildCache();
    return m_Cache->Count();
}

Ref<TrackMarker> MarkerList::get_Item(int32_t index)
{
    BuildCache();
    if (index < 0 || index >= m_Cache->Count())
        ScriptRuntime::ThrowIndexOutOfRange();
    return ScriptRuntime::As<TrackMarker>((*m_Cache)[index]);
}

Ref<System::Array<ScriptableObject>> MarkerList::GetMarkers()
{
    BuildCache();
    // A separate array, so the caller can add or remove markers while going through it.
    return m_Cache->ToArray();
}

bool MarkerList::get_HasNotifications()
{
    BuildCache();
    return m_HasNotifications;
}

void MarkerList::BuildCache()
{
    if (!m_CacheDirty)
        return;
    if (m_Objects.IsNull())
        m_Objects = ScriptRuntime::New<ScriptableList>();
    m_Cache = ScriptRuntime::New<ScriptableList>(m_Objects->Count());
    m_HasNotifications = false;
    for (const Ref<ScriptableObject>& item : *m_Objects)
    {
        // Null entries and objects that are not markers stay in the stored list but are hidden
        // from readers.
        if (!item || !ScriptRuntime::Is<TrackMarker>(item))
            continue;
        m_Cache->Add(item);
        if (ScriptRuntime::Is<Playables::INotification>(item))
            m_HasNotifications = true;
    }
    m_CacheDirty = false;
}

// The type and owner checks come before the instance is made, so a refused request leaves no
// object behind.
Ref<TrackMarker> MarkerList::CreateMarker(Ref<System::Type> type, double time, Ref<TrackBase> owner)
{
    if (type.IsNull() || !ScriptRuntime::TypeOf<ScriptableObject>()->IsAssignableFrom(type) ||
        !ScriptRuntime::TypeOf<TrackMarker>()->IsAssignableFrom(type))
        ScriptRuntime::ThrowInvalidOperation("A marker type must be a scriptable object implementing TrackMarker.");
    if (!owner)
        ScriptRuntime::ThrowArgumentNull("owner");
    // Markers that are not notifications are allowed on every track; only notification types need
    // a track that supports them.
    if (!owner->get_supportsNotifications() &&
        ScriptRuntime::TypeOf<Playables::INotification>()->IsAssignableFrom(type))
        ScriptRuntime::ThrowInvalidOperation(
            "This track cannot carry notifications: its binding type is neither a game object nor a component.");
    Ref<ScriptableObject> made = ScriptableObject::CreateInstance(type);
    Ref<TrackMarker> marker = ScriptRuntime::As<TrackMarker>(made);
    if (marker.IsNull())
        ScriptRuntime::ThrowInvalidOperation("The marker could not be made.");
    marker->set_time(time);
    CreationUtilities::PropagateHideFlags(made, owner);
    Add(made);
    // Comes last, so that the marker already has its time and hide flags and is in the list when
    // its own set-up runs.
    marker->Initialize(owner);
    return marker;
}
} // namespace QuarnEngine::Timeline

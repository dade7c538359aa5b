#pragma once
// The markers of one track: the stored marker objects and a view of the present ones as markers, rebuilt
// when the list changed or was loaded, together with whether any of them is a notification. Stored inside
// its track; only the object list is saved. Main thread.
#include "Packages/Timeline/TrackMarker.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{
class TrackBase;

class SCRIPT_ATTR(Serializable) MarkerList final : public System::Object
{
    SCRIPT_CLASS(MarkerList, System::Object)

public:
    void Ctor(int32_t capacity);

    // A missing object is ignored (the list stays clean).
    void Add(ScriptRuntime::Ref<ScriptableObject> item);
    // InvalidOperationException for a marker that is not a scriptable object.
    bool Remove(ScriptRuntime::Ref<TrackMarker> marker);
    // Removes and destroys a stored object; false (nothing destroyed) when it is not stored.
    bool Remove(ScriptRuntime::Ref<ScriptableObject> item);
    void Clear();
    int32_t get_Count();
    // IndexOutOfRangeException outside 0..Count - 1.
    ScriptRuntime::Ref<TrackMarker> get_Item(int32_t index);
    ScriptRuntime::Ref<System::Array<ScriptableObject>> GetMarkers();
    bool get_HasNotifications();
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptableObject>> GetRawMarkerList() { return m_Objects; }
    // A new marker of the type at the time, on the owner: InvalidOperationException for a type that is
    // not a scriptable marker, or a notification on a track that cannot carry notifications.
    ScriptRuntime::Ref<TrackMarker> CreateMarker(ScriptRuntime::Ref<System::Type> type, double time,
                                                 ScriptRuntime::Ref<TrackBase> owner);

    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { m_CacheDirty = true; }

private:
    void BuildCache();

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Collections::Generic::List<ScriptableObject>> m_Objects;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptableObject>> m_Cache;
    bool m_CacheDirty = true;
    bool m_HasNotifications = false;
};
} // namespace QuarnEngine::Timeline

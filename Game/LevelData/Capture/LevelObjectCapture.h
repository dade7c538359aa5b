#pragma once
// The level objects below a level root written into the level's records, for the level editor's save. A level object is
// any object without LevelFolderMarker; its owner is the object of the nearest LevelObjectKey on it or above it.
// Capture walks the root's children through folders (not into those with FolderSkipMarker, not into objects with
// CaptureSkipMarker) and records each level object with its path (the folders between, then its key), name, local
// transform and the saved components of itself and of its parts; level objects nested inside one become its children,
// with paths relative to it. Main thread; Captured may be subscribed from any thread.
#include "Game/LevelData/Capture/LevelObjectEntry.h"
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelObjectKey;

// Which level objects a walk takes.
enum class CollectMode : int32_t
{
    // Every level object (the top-level objects below a root).
    All = 0,
    // Those sharing the walked object's owner: its parts.
    SameOwner = 1,
    // Those with an owner of their own: the level objects nested inside it.
    OtherOwner = 2,
};

class LevelObjectCapture final : public System::Object
{
    SCRIPT_CLASS(LevelObjectCapture, System::Object)

public:
    using Nodes = System::Collections::Generic::List<KolvaneProtocolBuffersModel::SceneNodeMessage>;
    using Entries = System::Collections::Generic::List<LevelObjectEntry>;

    // Replaces the objects of data with the records of the level objects below root and answers true. Parts
    // are the objects below a level object without a key of their own; inside a level object the walk keeps
    // its owner filter through folders, so each object is recorded once and a reload puts it back in place.
    // Placeholder instances are removed for the time of the walk and spawned again afterwards, whatever
    // happens; every CaptureResetFlag below the root is reset and Captured raised after a capture that
    // succeeded. A null data or root, or a level object without a key, logs one error (the object named) and answers
    // false with data as it was and Captured not raised; any other failure of the walk (a saved member
    // that does not capture) raises after the placeholders were spawned again, data as it was.
    static bool Capture(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> data, Ref<QuarnEngine::GameObject> root);
    static void CollectLevelObjects(Ref<QuarnEngine::GameObject> gameObject, Ref<Entries> list, CollectMode mode);
    static void MakeRecord(Ref<LevelObjectEntry> entry, Ref<QuarnEngine::GameObject> owner, Ref<Nodes> target);
    static void CaptureObject(Ref<QuarnEngine::GameObject> gameObject, Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> record);
    // The folder names between owner and the entry's object, each followed by "/", then the entry's key.
    static Ref<System::String> RecordPath(Ref<LevelObjectEntry> entry, Ref<QuarnEngine::GameObject> owner);
    // Empty for the owner, else the parent's path, the object's name and "/"; an object not below the owner
    // runs off the top of the hierarchy (NullReferenceException).
    static Ref<System::String> PathFromOwner(Ref<QuarnEngine::GameObject> gameObject, Ref<QuarnEngine::GameObject> owner);
    // The object of the nearest LevelObjectKey on the object or its ancestors; null when none.
    static Ref<QuarnEngine::GameObject> OwnerOf(Ref<QuarnEngine::GameObject> gameObject);
    // The key of that nearest LevelObjectKey; none logs one error naming the object and raises
    // NullReferenceException.
    static Ref<System::String> KeyOf(Ref<QuarnEngine::GameObject> gameObject);
    static bool SameOwner(Ref<QuarnEngine::GameObject> a, Ref<QuarnEngine::GameObject> b);
    static bool IsLevelObject(Ref<QuarnEngine::GameObject> gameObject);

    // Appends one stored field per saved member of the component (SaveableMembers: fields first, then
    // properties), each value in its own FieldValueStream with the member's id and its marker's hash flag,
    // whatever the value (a type the stream has no row for is logged by the stream and stored as the bytes it
    // wrote; a null value raises NullReferenceException).
    static void CaptureMembers(Ref<QuarnEngine::Component> component, Ref<KolvaneProtocolBuffersModel::ComponentMessage> data);
    // The copy the level's content hash is taken of: the flag cleared, stored fields marked excludeFromHash
    // left out and components left empty by that dropped; the other values are shared with the original,
    // not copied. CloneObject does the same for one node.
    static Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage>
    CloneForHash(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> data);
    static Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> CloneObject(Ref<KolvaneProtocolBuffersModel::SceneNodeMessage> node);

    // Diagnostics. The record (a level document, node, component or stored field) as XML, one element per registered
    // field, written to path in UTF-8 without a byte-order mark, replacing the file atomically; a failed
    // write raises the IO exception of the runtime's File.
    static void ExportXml(Ref<System::Object> value, Ref<System::String> path);
    // One log message: a line per record, depth first, indented by its depth, its path, " : ", its name.
    static void LogTree(Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> data);
    // The text LogTree logs.
    SCRIPT_HIDDEN static std::string TreeText(const Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage>& data);

    // The key a saved component is stored under in its level object's record: PathBelow, the class's full
    // name and the discriminator field's value (an InvalidCastException when it holds no string). Shared
    // with the level object loader, which applies the state under the same keys.
    SCRIPT_HIDDEN static Ref<System::String> ComponentKey(Ref<QuarnEngine::GameObject> owner, Ref<QuarnEngine::Component> component);
    // "/" for the owner, else the parent's path, the object's name and "/"; an object not below the owner
    // runs off the top of the hierarchy (NullReferenceException).
    SCRIPT_HIDDEN static Ref<System::String> PathBelow(Ref<QuarnEngine::GameObject> gameObject, Ref<QuarnEngine::GameObject> owner);
    // The public string field that tells two saved components of one class on one object apart.
    SCRIPT_HIDDEN static constexpr const char* kDiscriminatorField = "saveDiscriminator";

    SCRIPT_STATIC_EVENT_ON(Captured, Captured, System::Action<>)
    static inline Ref<System::Action<>> Captured;

private:
    // CollectLevelObjects below an object whose nearest LevelObjectKey is known.
    SCRIPT_HIDDEN static void CollectBelow(const Ref<QuarnEngine::GameObject>& gameObject, const Ref<LevelObjectKey>& nearestKey,
                                           const Ref<Entries>& list, CollectMode mode);
    // How many level objects KeyOf found without a key: Capture tells that failure from others by it.
    SCRIPT_HIDDEN static inline int32_t missingKeys = 0;
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::CollectMode)

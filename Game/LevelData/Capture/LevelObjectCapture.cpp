#include "Game/LevelData/Capture/LevelObjectCapture.h"

#include "Game/LevelData/Capture/CaptureSkipMarker.h"
#include "Game/LevelData/Capture/FolderSkipMarker.h"
#include "Game/LevelData/Capture/LevelObjectEntry.h"
#include "Game/LevelData/FieldValueStream.h"
#include "Game/LevelData/LevelFolderMarker.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelData/RecordXmlWriter.h"
#include "Game/LevelData/Saveables/SaveableMembers.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/Plugins/CaptureResetFlag.h"
#include "Libraries/StandardScripts/Pooling/PrefabPlaceholder.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/File.h"

#include <vector>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;
using QuarnEngine::GameObject;
using QuarnEngine::Transform;
using System::Collections::Generic::List;

namespace LevelObjectCaptureCpp
{
void AppendMember(const Ref<ComponentMessage>& data, const Ref<SaveableMemberAttribute>& marker,
                  const Ref<System::Object>& value)
{
    Ref<FieldValueStream> stream = ScriptRuntime::New<FieldValueStream>();
    FieldValueStream::WriteValue(value);
    Ref<ComponentFieldMessage> member = ScriptRuntime::New<ComponentFieldMessage>();
    member->Id = marker->id;
    member->Data = stream->get_Bytes();
    member->Flag = marker->excludeFromHash;
    data->Fields->Add(member);
}

std::string CapturedText(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}

Ref<System::String> CaptureText(const std::string& text)
{
    return System::String::FromUtf8(text);
}

void LogCaptureError(const std::string& text, const Ref<QuarnEngine::Object>& context = {})
{
    QuarnEngine::Debug::LogError(Ref<System::Object>(CaptureText(text).Get()), context);
}

Ref<Vector3Message> MessageOf(QuarnEngine::Vector3 v)
{
    return Vector3Message::FromVector(v.x, v.y, v.z);
}

Ref<LevelObjectKey> NearestKey(Ref<GameObject> gameObject)
{
    for (Ref<Transform> at = gameObject->get_transform(); at; at = at->get_parent())
        if (Ref<LevelObjectKey> key = at->get_gameObject()->GetComponent<LevelObjectKey>())
            return key;
    return Ref<LevelObjectKey>();
}

// The names from below owner down to the object, each followed by "/"; empty for the owner. An object not
// below the owner runs off the top of the hierarchy (NullReferenceException).
std::string NamesBelow(Ref<GameObject> gameObject, const Ref<GameObject>& owner)
{
    std::vector<Ref<GameObject>> below;
    for (Ref<GameObject> at = gameObject; at.Get() != owner.Get();)
    {
        below.push_back(at);
        Ref<Transform> parent = at->get_transform()->get_parent();
        if (!parent)
            ScriptRuntime::ThrowNullReference();
        at = parent->get_gameObject();
    }
    std::string names;
    for (size_t i = below.size(); i-- > 0;)
        names += CapturedText(below[i]->get_name()) + "/";
    return names;
}

// The placeholders below root whose instances stand in the scene, their instances removed until
// SpawnAgain.
class RemovedInstances
{
public:
    explicit RemovedInstances(const Ref<GameObject>& root)
    {
        Ref<System::Array<Ostrevan::PrefabPlaceholder>> all = root->GetComponentsInChildren<Ostrevan::PrefabPlaceholder>(true);
        for (int32_t i = 0; i < all->Length(); ++i)
        {
            Ref<Ostrevan::PrefabPlaceholder> placeholder = (*all)[i];
            if (!placeholder || !placeholder->get_HasInstance())
                continue; // gone with an instance removed before it, or nothing spawned
            placeholder->Despawn();
            m_Removed.push_back(placeholder);
        }
    }
    void SpawnAgain()
    {
        for (const Ref<Ostrevan::PrefabPlaceholder>& placeholder : m_Removed)
            if (placeholder)
                placeholder->Spawn();
    }

private:
    std::vector<Ref<Ostrevan::PrefabPlaceholder>> m_Removed;
};

// The walks over records and objects below use stacks of their own: a level's tree may be deeper than
// calls could nest.

void AppendTree(std::string& text, const Ref<List<SceneNodeMessage>>& top)
{
    struct Level
    {
        Ref<List<SceneNodeMessage>> nodes;
        int32_t next;
    };
    std::vector<Level> levels;
    if (!top.IsNull())
        levels.push_back(Level{top, 0});
    while (!levels.empty())
    {
        Level& level = levels.back();
        if (level.next >= level.nodes->Count())
        {
            levels.pop_back();
            continue;
        }
        Ref<SceneNodeMessage> node = (*level.nodes)[level.next++];
        text.append(4 * (levels.size() - 1), ' ');
        text += CapturedText(node->Path) + " : " + CapturedText(node->Name) + "\n";
        if (!node->Children.IsNull())
            levels.push_back(Level{node->Children, 0});
    }
}

// What is left of a capture, taken from the back: a level object to record (kRecord: entry, owner,
// target), a record to append once everything inside it was captured (kAppend: record, target), an
// object whose components and parts go into a record (kObject: gameObject, record), and the level objects
// nested in such an object, collected once its parts were done (kNested: gameObject, owner, record).
struct CaptureWork
{
    enum class Step
    {
        kRecord,
        kAppend,
        kObject,
        kNested,
    };
    Step step;
    Ref<GameObject> gameObject;
    Ref<LevelObjectEntry> entry;
    Ref<GameObject> owner;
    Ref<SceneNodeMessage> record;
    Ref<LevelObjectCapture::Nodes> target;
};

// MakeRecord and CaptureObject as calls into each other would be, in the same order: a record's
// components, then each part's (with the parts' own parts and nested objects), then the nested objects,
// each record appended to its list once its contents are captured.
void RunCapture(std::vector<CaptureWork>& work);
} // namespace LevelObjectCaptureCpp

using namespace LevelObjectCaptureCpp;

bool LevelObjectCapture::Capture(Ref<LevelDocumentMessage> data, Ref<GameObject> root)
{
    if (data.IsNull())
    {
        LogCaptureError("Level object capture: there is no level data to capture into");
        return false;
    }
    if (!root)
    {
        LogCaptureError("Level object capture: there is no level root; the level data is left as it was");
        return false;
    }
    Ref<Nodes> objects = ScriptRuntime::New<Nodes>();
    RemovedInstances removed(root);
    const int32_t missingKeysBefore = missingKeys;
    try
    {
        Ref<Entries> entries = ScriptRuntime::New<Entries>();
        CollectLevelObjects(root, entries, CollectMode::All);
        for (int32_t i = 0; i < entries->Count(); ++i)
            MakeRecord((*entries)[i], root, objects);
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        // Whatever ended the walk, the placeholders stand again and the data keeps its records; any
        // failure but the missing key KeyOf has named goes on to the caller.
        removed.SpawnAgain();
        if (missingKeys == missingKeysBefore)
            throw;
        return false;
    }
    removed.SpawnAgain();
    data->Nodes = objects;
    Ref<System::Array<OstrevanPlugins::CaptureResetFlag>> flags = root->GetComponentsInChildren<OstrevanPlugins::CaptureResetFlag>(true);
    for (int32_t i = 0; i < flags->Length(); ++i)
        (*flags)[i]->ResetFlag();
    if (Ref<System::Action<>> captured = Captured.LoadAtomic())
        captured->Invoke();
    return true;
}

void LevelObjectCapture::CollectLevelObjects(Ref<GameObject> gameObject, Ref<Entries> list, CollectMode mode)
{
    CollectBelow(gameObject, NearestKey(gameObject), list, mode);
}

void LevelObjectCapture::CollectBelow(const Ref<GameObject>& gameObject, const Ref<LevelObjectKey>& nearestKey,
                                      const Ref<Entries>& list, CollectMode mode)
{
    // Children by index, the count read each time; a folder's children before the next sibling's.
    struct Level
    {
        Ref<Transform> transform;
        Ref<LevelObjectKey> nearestKey;
        int32_t next;
    };
    std::vector<Level> levels;
    levels.push_back(Level{gameObject->get_transform(), nearestKey, 0});
    while (!levels.empty())
    {
        Level& level = levels.back();
        if (level.next >= level.transform->get_childCount())
        {
            levels.pop_back();
            continue;
        }
        Ref<GameObject> child = level.transform->GetChild(level.next++)->get_gameObject();
        if (child->GetComponent<CaptureSkipMarker>())
            continue;
        // The child's nearest key is its own, or else the walked object's: SameOwner without the walk up.
        Ref<LevelObjectKey> ownKey = child->GetComponent<LevelObjectKey>();
        Ref<LevelObjectKey> childKey = ownKey ? ownKey : level.nearestKey;
        if (!IsLevelObject(child))
        {
            // Folders keep the walk's filter: below a level object they hold its parts or nested objects.
            if (!child->GetComponent<FolderSkipMarker>())
                levels.push_back(Level{child->get_transform(), childKey, 0});
            continue;
        }
        const bool sameOwner = childKey.Get() == level.nearestKey.Get();
        const bool take = mode == CollectMode::All || (mode == CollectMode::SameOwner && sameOwner) ||
                          (mode == CollectMode::OtherOwner && !sameOwner);
        if (!take)
            continue;
        Ref<LevelObjectEntry> entry = ScriptRuntime::New<LevelObjectEntry>();
        entry->gameObject = child;
        entry->key = childKey ? childKey->key : KeyOf(child);
        list->Add(entry);
    }
}

void LevelObjectCapture::MakeRecord(Ref<LevelObjectEntry> entry, Ref<GameObject> owner, Ref<Nodes> target)
{
    std::vector<CaptureWork> work;
    work.push_back(CaptureWork{CaptureWork::Step::kRecord, {}, entry, owner, {}, target});
    RunCapture(work);
}

void LevelObjectCapture::CaptureObject(Ref<GameObject> gameObject, Ref<SceneNodeMessage> record)
{
    std::vector<CaptureWork> work;
    work.push_back(CaptureWork{CaptureWork::Step::kObject, gameObject, {}, {}, record, {}});
    RunCapture(work);
}

void LevelObjectCaptureCpp::RunCapture(std::vector<CaptureWork>& work)
{
    using Entries = LevelObjectCapture::Entries;
    using Step = CaptureWork::Step;
    while (!work.empty())
    {
        CaptureWork next = std::move(work.back());
        work.pop_back();
        switch (next.step)
        {
            case Step::kRecord:
            {
                Ref<SceneNodeMessage> record = ScriptRuntime::New<SceneNodeMessage>();
                record->Path = LevelObjectCapture::RecordPath(next.entry, next.owner);
                Ref<Transform> transform = next.entry->gameObject->get_transform();
                record->Position = MessageOf(transform->get_localPosition());
                record->Rotation = MessageOf(transform->get_localEulerAngles());
                record->Scale = MessageOf(transform->get_localScale());
                record->Components = ScriptRuntime::New<List<ComponentMessage>>();
                record->Name = next.entry->gameObject->get_name();
                work.push_back(CaptureWork{Step::kAppend, {}, {}, {}, record, next.target});
                work.push_back(CaptureWork{Step::kObject, next.entry->gameObject, {}, {}, record, {}});
                break;
            }
            case Step::kAppend:
                next.target->Add(next.record);
                break;
            case Step::kObject:
            {
                Ref<GameObject> owner = LevelObjectCapture::OwnerOf(next.gameObject);
                Ref<System::Array<QuarnEngine::MonoBehaviour>> components =
                    next.gameObject->GetComponents<QuarnEngine::MonoBehaviour>();
                for (int32_t i = 0; i < components->Length(); ++i)
                {
                    Ref<QuarnEngine::MonoBehaviour> component = (*components)[i];
                    if (!component || !SaveableMembers::IsSaveable(Ref<System::Object>(component.Get())->GetType()))
                        continue;
                    Ref<ComponentMessage> saved = ScriptRuntime::New<ComponentMessage>();
                    saved->Name = LevelObjectCapture::ComponentKey(owner, Ref<QuarnEngine::Component>(component.Get()));
                    LevelObjectCapture::CaptureMembers(Ref<QuarnEngine::Component>(component.Get()), saved);
                    if (saved->Fields->Count() > 0)
                        next.record->Components->Add(saved);
                }
                Ref<Entries> parts = ScriptRuntime::New<Entries>();
                LevelObjectCapture::CollectLevelObjects(next.gameObject, parts, CollectMode::SameOwner);
                work.push_back(CaptureWork{Step::kNested, next.gameObject, {}, owner, next.record, {}});
                for (int32_t i = parts->Count(); i-- > 0;)
                    work.push_back(CaptureWork{Step::kObject, (*parts)[i]->gameObject, {}, {}, next.record, {}});
                break;
            }
            case Step::kNested:
            {
                Ref<Entries> nested = ScriptRuntime::New<Entries>();
                LevelObjectCapture::CollectLevelObjects(next.gameObject, nested, CollectMode::OtherOwner);
                for (int32_t i = nested->Count(); i-- > 0;)
                    work.push_back(CaptureWork{Step::kRecord, {}, (*nested)[i], next.owner, {}, next.record->Children});
                break;
            }
        }
    }
}

Ref<System::String> LevelObjectCapture::RecordPath(Ref<LevelObjectEntry> entry, Ref<GameObject> owner)
{
    std::string path = CapturedText(PathFromOwner(entry->gameObject, owner));
    path.pop_back(); // the entry is below the owner: its path ends in its own name and "/"
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return entry->key;
    return CaptureText(path.substr(0, slash + 1) + CapturedText(entry->key));
}

Ref<System::String> LevelObjectCapture::PathFromOwner(Ref<GameObject> gameObject, Ref<GameObject> owner)
{
    return CaptureText(NamesBelow(gameObject, owner));
}

Ref<GameObject> LevelObjectCapture::OwnerOf(Ref<GameObject> gameObject)
{
    Ref<LevelObjectKey> key = NearestKey(gameObject);
    return key ? key->get_gameObject() : Ref<GameObject>();
}

Ref<System::String> LevelObjectCapture::KeyOf(Ref<GameObject> gameObject)
{
    Ref<LevelObjectKey> key = NearestKey(gameObject);
    if (!key)
    {
        ++missingKeys;
        LogCaptureError(CapturedText(gameObject->get_name()) +
                            ": this level object has no LevelObjectKey, so its prefab is unknown; the level is not captured",
                        Ref<QuarnEngine::Object>(gameObject.Get()));
        ScriptRuntime::ThrowNullReference();
    }
    return key->key;
}

bool LevelObjectCapture::SameOwner(Ref<GameObject> a, Ref<GameObject> b)
{
    return NearestKey(a).Get() == NearestKey(b).Get();
}

bool LevelObjectCapture::IsLevelObject(Ref<GameObject> gameObject)
{
    return !gameObject->GetComponent<LevelFolderMarker>();
}

void LevelObjectCapture::CaptureMembers(Ref<QuarnEngine::Component> component, Ref<ComponentMessage> data)
{
    Ref<System::Object> target(component.Get());
    Ref<System::Type> type = target->GetType();
    Ref<List<FieldAttributePair>> fields = SaveableMembers::GetFields(type);
    for (int32_t i = 0; i < fields->Count(); ++i)
        AppendMember(data, (*fields)[i]->attribute, (*fields)[i]->field->GetValue(target));
    Ref<List<PropertyAttributePair>> properties = SaveableMembers::GetProperties(type);
    for (int32_t i = 0; i < properties->Count(); ++i)
        AppendMember(data, (*properties)[i]->attribute, (*properties)[i]->getter->Invoke(target, System::Array<System::Object>::New(0)));
}

Ref<LevelDocumentMessage> LevelObjectCapture::CloneForHash(Ref<LevelDocumentMessage> data)
{
    Ref<LevelDocumentMessage> copy = ScriptRuntime::New<LevelDocumentMessage>();
    copy->Flag = false;
    copy->Text = data->Text;
    copy->FirstValue = data->FirstValue;
    copy->SecondValue = data->SecondValue;
    for (int32_t i = 0; i < data->Nodes->Count(); ++i)
        copy->Nodes->Add(CloneObject((*data->Nodes)[i]));
    return copy;
}

Ref<SceneNodeMessage> LevelObjectCapture::CloneObject(Ref<SceneNodeMessage> node)
{
    // Each node's copy is made before its children's, which are appended to it in order.
    struct Pending
    {
        Ref<SceneNodeMessage> node;
        Ref<SceneNodeMessage> copyParent;
    };
    Ref<SceneNodeMessage> top;
    std::vector<Pending> pending;
    pending.push_back(Pending{node, {}});
    while (!pending.empty())
    {
        Pending next = std::move(pending.back());
        pending.pop_back();
        Ref<SceneNodeMessage> copy = ScriptRuntime::New<SceneNodeMessage>();
        copy->Path = next.node->Path;
        copy->Name = next.node->Name;
        copy->Position = next.node->Position;
        copy->Rotation = next.node->Rotation;
        copy->Scale = next.node->Scale;
        for (int32_t i = 0; i < next.node->Components->Count(); ++i)
        {
            Ref<ComponentMessage> component = (*next.node->Components)[i];
            Ref<ComponentMessage> kept = ScriptRuntime::New<ComponentMessage>();
            kept->Name = component->Name;
            for (int32_t j = 0; j < component->Fields->Count(); ++j)
                if (!(*component->Fields)[j]->Flag)
                    kept->Fields->Add((*component->Fields)[j]);
            if (kept->Fields->Count() > 0)
                copy->Components->Add(kept);
        }
        if (next.copyParent)
            next.copyParent->Children->Add(copy);
        else
            top = copy;
        for (int32_t i = next.node->Children->Count(); i-- > 0;)
            pending.push_back(Pending{(*next.node->Children)[i], copy});
    }
    return top;
}

void LevelObjectCapture::ExportXml(Ref<System::Object> value, Ref<System::String> path)
{
    System::IO::File::WriteAllText(path, CaptureText(RecordXmlWriter::Write(value)));
}

std::string LevelObjectCapture::TreeText(const Ref<LevelDocumentMessage>& data)
{
    std::string text;
    if (!data.IsNull())
        AppendTree(text, data->Nodes);
    return text;
}

void LevelObjectCapture::LogTree(Ref<LevelDocumentMessage> data)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(CaptureText(TreeText(data)).Get()));
}

Ref<System::String> LevelObjectCapture::ComponentKey(Ref<GameObject> owner, Ref<QuarnEngine::Component> component)
{
    Ref<System::Object> target(component.Get());
    Ref<System::Type> type = target->GetType();
    Ref<System::String> key = System::String::Concat(PathBelow(component->get_gameObject(), owner).Get(),
                                                     type->get_FullName().Get());
    if (Ref<System::Reflection::FieldInfo> discriminator = type->GetField(CaptureText(kDiscriminatorField)))
        key = System::String::Concat(key.Get(), ScriptRuntime::Cast<System::String>(discriminator->GetValue(target).Get()).Get());
    return key;
}

Ref<System::String> LevelObjectCapture::PathBelow(Ref<GameObject> gameObject, Ref<GameObject> owner)
{
    return CaptureText("/" + NamesBelow(gameObject, owner));
}
} // namespace Brenvik

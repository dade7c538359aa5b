/*
 * Builds the current level's objects from its stored layout. BuildRoutine waits for a level,
 * checks its hash where that applies, and ObjectLoadRoutine then has the bundle loaded and hands
 * the layout to LoadAll. From there a record passes through RequestPrefab, OnPrefabLoaded and
 * Spawn, which places the object, writes its saved values and pushes its children onto m_Walk, the
 * stack one Walk loop works off. pendingRecords joins the frames together: a record enters before
 * its request and leaves once handled or failed, and the load counts as finished when the list is
 * empty.
 */
#include "Game/LevelLoading/LevelObjectLoader.h"

#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelData/FieldValueStream.h"
#include "Game/LevelData/LevelFolderMarker.h"
#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelData/Saveables/FieldAttributePair.h"
#include "Game/LevelData/Saveables/PropertyAttributePair.h"
#include "Game/LevelData/Saveables/SaveableMembers.h"
#include "Game/LevelLoading/ILevelObjectLoadListener.h"
#include "Game/LevelLoading/LevelRoot.h"
#include "Game/LevelLoading/SceneReturn.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/Time.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace Brenvik
{
using KolvaneProtocolBuffersModel::ComponentFieldMessage;
using KolvaneProtocolBuffersModel::ComponentMessage;
using KolvaneProtocolBuffersModel::LevelDocumentMessage;
using KolvaneProtocolBuffersModel::SceneNodeMessage;
using KolvaneProtocolBuffersModel::Vector3Message;
using QuarnEngine::GameObject;
using QuarnEngine::Quaternion;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
using System::Collections::Generic::List;

namespace LevelObjectLoaderCpp
{
// Null gives an empty string, so messages and path handling need no null check of their own.
std::string RecordText(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}

Ref<System::String> MakeText(const std::string& text)
{
    return System::String::FromUtf8(text);
}

Vector3 VectorOf(const Ref<Vector3Message>& message, Vector3 absent)
{
    return message ? message->ToVector3() : absent;
}

void LogLoaderError(const std::string& text, const Ref<QuarnEngine::Object>& context = {})
{
    QuarnEngine::Debug::LogError(Ref<System::Object>(MakeText(text).Get()), context);
}

void LogTime(const char* what)
{
    char line[96];
    // Gives for example "Level objects: loaded at 12.35 s"; snprintf cuts a longer text to the 95
    // characters that fit.
    std::snprintf(line, sizeof(line), "Level objects: %s at %.2f s", what,
                  static_cast<double>(QuarnEngine::Time::get_realtimeSinceStartup()));
    QuarnEngine::Debug::Log(Ref<System::Object>(MakeText(line).Get()));
}

std::string MessageOf(const ScriptRuntime::ManagedException& raised)
{
    return std::string(raised.Get()->GetClass()->GetName()) + ": " + RecordText(raised.Get()->GetMessage());
}

// The first field with the id wins when it occurs twice. Null means the record holds no value for
// that member, which the callers take as "keep what the prefab has".
Ref<ComponentFieldMessage> FindMember(const Ref<ComponentMessage>& entry, int32_t id)
{
    for (int32_t i = 0; i < entry->Fields->Count(); ++i)
        if ((*entry->Fields)[i]->Id == id)
            return (*entry->Fields)[i];
    return Ref<ComponentFieldMessage>();
}

// The stored value of the member read as the declared type; null, after one error naming the object, the
// key and the id, when its bytes do not read (the member then keeps its prefab value). A type without a
// row is logged by the stream and also gives null.
Ref<System::Object> ReadMember(const Ref<ComponentFieldMessage>& member, const Ref<System::Type>& type,
                               const Ref<QuarnEngine::Component>& component, const Ref<System::String>& key)
{
    try
    {
        ScriptRuntime::New<FieldValueStream>(member->Data);
        return FieldValueStream::ReadValue(type, Ref<System::Object>(component.Get()));
    }
    catch (const ScriptRuntime::ManagedException& raised)
    {
        LogLoaderError("Level objects: " + RecordText(component->get_gameObject()->get_name()) + ": the saved member " +
                     std::to_string(member->Id) + " of \"" + RecordText(key) + "\" does not read (" + MessageOf(raised) +
                     "); it keeps its prefab value",
                 Ref<QuarnEngine::Object>(component.Get()));
        return Ref<System::Object>();
    }
}
} // namespace LevelObjectLoaderCpp
using namespace LevelObjectLoaderCpp;

void LevelObjectLoader::Ctor()
{
    // Created here because the walk adds to the list and ObjectLoadRoutine counts it without a
    // null check.
    pendingRecords = ScriptRuntime::New<Nodes>();
    SequencedBehaviour::Ctor();
}

Ref<System::Object> LevelObjectLoader::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> LevelObjectLoader::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of3(Ref<System::Object>(ResolveComponent<AssetBundleManager>(this, bundleManager)),
                                       Ref<System::Object>(ResolveComponent<LevelSource>(this, levelProvider)),
                                       Ref<System::Object>(ResolveComponentNamed<StateBroadcaster>(this, {})));
    // Set only after the lookups above were waited for, so bundleManager and levelProvider have
    // been resolved by the time instance refers to this loader.
    instance = Ref<LevelObjectLoader>(this);
    co_yield SequencedBehaviour::OnInitialize();
}

Ref<System::Collections::IEnumerator> LevelObjectLoader::RunRoutine(int32_t)
{
    co_yield nullptr;
    // The build runs as a routine of its own and is only polled here: any status but running ends
    // the wait, so a refused level ends the activation just as a finished one does.
    Ref<Ostrevan::RoutineHandle> build = StartRoutine(BuildRoutine());
    while (build->get_Status() == Ostrevan::kStatusRunning)
        co_yield nullptr;
}

Ref<System::Collections::IEnumerator> LevelObjectLoader::BuildRoutine()
{
    // Whoever opened the scene chooses its level, which may take frames, or never come (a level refused
    // before it was chosen): the loader builds nothing until then.
    Ref<PlayableEntry> level;
    while (!(level = levelProvider->get_CurrentLevel()))
        co_yield nullptr;
    // Shared with the callback, which may come after this routine was abandoned.
    auto ready = std::make_shared<bool>(false);
    level->LoadLayout(System::Action<>::FromLambda([ready] { *ready = true; }));
    while (!*ready)
        co_yield nullptr;
    // Must follow LoadLayout, since the layout's Flag decides along with the entry's type whether
    // the hash is judged at all; other levels go straight on to loading.
    if (ScriptRuntime::Is<LevelEntry>(level.Get()) && !level->get_Layout()->Flag)
    {
        // One error names the refusal and its reason; the table's own would repeat it.
        const int32_t judged = hashTable->Judge(level->get_LevelName(), level->get_ContentHash());
        if (judged != LevelHashTable::kMatches)
        {
            LogLoaderError("Level objects: the level " + RecordText(level->get_LevelName()) + " is refused: " +
                               (judged == LevelHashTable::kUnknownLevel ? "the level hash table has no entry for it"
                                                                        : "its content is not the recorded one") +
                               "; back to the menu",
                           Ref<QuarnEngine::Object>(this));
            // Leaves before any root or object was made, so there is nothing to take down again.
            SceneReturn::Load(MakeText(kMenuScene));
            co_return;
        }
    }
    // Asked for before the bundle loads, with a frame in between, so leftovers of earlier content
    // need not share memory with the new level.
    QuarnEngine::Resources::UnloadUnusedAssets();
    co_yield nullptr;
    LogTime("loading began");
    co_yield Ref<System::Object>(ObjectLoadRoutine());
    LogTime("loaded");
}

Ref<System::Collections::IEnumerator> LevelObjectLoader::ObjectLoadRoutine()
{
    // From here on prefabs are requested through the interface alone; it has to be set before
    // LoadAll, whose first request already uses it.
    prefabSource = Ref<IPrefabSource>(bundleManager.Get());
    co_yield Ref<System::Object>(BundleRoutine());
    // Open until every requested prefab was handled; a routine abandoned or failing closes it too.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    LoadAll(levelProvider->get_CurrentLevel()->get_Layout());
    // When every prefab came at once the list is already empty here and no frame is spent waiting.
    // A record that never left it would hold the load open for good, which is why each failure
    // path below removes its record.
    while (pendingRecords->Count() > 0)
        co_yield nullptr;
    if (Ref<System::Action<>> loaded = Ostrevan::AtomicCallbackList::Take(ObjectsLoaded))
        loaded->Invoke();
    // Closed by hand so that the batch ends before the level is announced as built; left to the
    // end of the scope it would close after the announcement.
    batch.Dispose();
    LevelRoot::RaiseBuilt();
}

Ref<System::Collections::IEnumerator> LevelObjectLoader::BundleRoutine()
{
    Ref<System::String> name = System::String::Concat(
        MakeText(kBundlePrefix).Get(), levelProvider->get_CurrentLevel()->get_Layout()->Text.Get());
    // No callback is passed, because yielding the routine already does the waiting.
    co_yield Ref<System::Object>(bundleManager->LoadVariant(name, Ref<System::Action<>>()));
}

void LevelObjectLoader::LoadAll(Ref<LevelDocumentMessage> data)
{
    RecreateRoot();
    root->get_transform()->set_position(Vector3{0.0f, 0.0f, kRootZ});
    // Covers the requests made during this call, including children whose prefabs come at once.
    // Prefabs arriving in later frames fall under the batch that ObjectLoadRoutine holds.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    RequestAll(data->Nodes, root->get_transform());
    batch.Dispose();
}

void LevelObjectLoader::RecreateRoot()
{
    Ref<System::String> name = MakeText(kRootName);
    // Destroyed immediately, so the old root and its objects are gone before a new one of the same
    // name is made and searched for folders.
    if (Ref<GameObject> old = GameObject::Find(name))
        QuarnEngine::Object::DestroyImmediate(old);
    root = ScriptRuntime::New<GameObject>(name);
}

void LevelObjectLoader::RequestAll(Ref<Nodes> records, Ref<Transform> parent)
{
    // The top list has no owner and no listeners: FinishLevel returns before it touches the null
    // listener list, and a failure among these records goes on to the caller.
    PushLevel(records, parent, Ref<SceneNodeMessage>(), Ref<List<ILevelObjectLoadListener>>());
}

// Queues one list of sibling records under a parent. The count is taken now, so records added to
// the list later are not walked. An empty list is pushed as well, since a leaf's owner is finished
// only through its level.
void LevelObjectLoader::PushLevel(Ref<Nodes> records, Ref<Transform> parent, Ref<SceneNodeMessage> owner,
                                  Ref<List<ILevelObjectLoadListener>> listeners)
{
    // For a spawned record this ends in OnPrefabLoaded, which logs the record and stops awaiting
    // it.
    if (records.IsNull())
        ScriptRuntime::ThrowNullReference();
    m_Walk.push_back(WalkLevel{records, records->Count(), 0, parent, owner, listeners});
    // Inside a running walk the push is enough, as the loop takes up the new top next; this keeps
    // deep nesting off the call stack. A prefab that arrives in a later frame finds no walk
    // running and starts one here.
    if (!m_Walking)
        Walk();
}

// Depth first over the lists of m_Walk, the top one first: a request whose prefab comes at once pushes
// the spawned record's children, so they are requested before the record's next sibling. A failure while
// a spawned record's children are requested fails that record as a failure in its Spawn does (logged,
// the rest of its children left out, its listeners not told); outside any spawned record's children it
// leaves the walk to the caller.
void LevelObjectLoader::Walk()
{
    struct EndWalk // also when a failure leaves the walk
    {
        LevelObjectLoader* self;
        ~EndWalk()
        {
            // If the flag stayed set after a failure, later calls of PushLevel would queue lists
            // that nobody walks.
            self->m_Walking = false;
            self->m_Walk.clear();
        }
    } end{this};
    m_Walking = true;
    // With prefabs at once, records A (child A1) and B are requested as A, A1, B. A1's empty list
    // ends first, then A's list, so A1's listeners are told before A's.
    while (!m_Walk.empty())
    {
        const size_t top = m_Walk.size() - 1;
        if (m_Walk[top].next >= m_Walk[top].count)
        {
            // Taken off the stack before it is finished, because listeners run in FinishLevel and
            // may push new levels.
            WalkLevel done = std::move(m_Walk[top]);
            m_Walk.pop_back();
            FinishLevel(done);
            continue;
        }
        // Record and parent are copied and the level is reached by index, since the request below
        // may grow m_Walk and move its elements.
        Ref<SceneNodeMessage> record = (*m_Walk[top].records)[m_Walk[top].next++];
        Ref<Transform> parent = m_Walk[top].parent;
        try
        {
            // Added before the request: a prefab that comes at once may remove the record during
            // the call, and adding it afterwards would leave it pending forever.
            pendingRecords->Add(record);
            // The callback may come frames later, so it holds its own references to the loader,
            // the record and the parent.
            Ref<LevelObjectLoader> self(this);
            RequestPrefab(record, PrefabCallback::FromLambda([self, record, parent](Ref<GameObject> prefab) {
                              self->OnPrefabLoaded(prefab, record, parent);
                          }));
        }
        catch (const ScriptRuntime::ManagedException& raised)
        {
            // The failed record and those whose lists its request pushed are no longer awaited.
            RemovePending(record);
            // Runs from the top of the stack down to the level just above the failing one: with 4
            // levels and top 1 it visits 3 and 2.
            for (size_t i = m_Walk.size(); i-- > top + 1;)
                if (m_Walk[i].owner)
                    RemovePending(m_Walk[i].owner);
            Ref<SceneNodeMessage> owner = m_Walk[top].owner;
            // Rethrown for the top list; EndWalk then empties the stack and resets the flag.
            if (owner.IsNull())
                throw;
            // Drops the failing level together with everything above it; levels below go on with
            // their next sibling.
            m_Walk.resize(top);
            LogNotSpawnedWhole(owner, raised);
            RemovePending(owner);
        }
    }
}

// Called when all children of a record were requested, though prefabs of some may still be on
// their way.
void LevelObjectLoader::FinishLevel(WalkLevel& level)
{
    if (level.owner.IsNull())
        return;
    try
    {
        for (int32_t i = 0; i < level.listeners->Count(); ++i)
        {
            Ref<ILevelObjectLoadListener> listener = (*level.listeners)[i];
            listener->OnLevelObjectSpawned();
            // Registered while the owner is still pending, so ObjectLoadRoutine cannot invoke
            // ObjectsLoaded before this listener is in it. If a listener raises, it and those
            // after it are not registered, while earlier ones stay.
            add_ObjectsLoaded(System::Action<>::FromLambda([listener] { listener->OnLevelObjectsLoaded(); }));
        }
    }
    catch (const ScriptRuntime::ManagedException& raised)
    {
        LogNotSpawnedWhole(level.owner, raised);
    }
    RemovePending(level.owner);
}

// Compares identity, not content, so two records with equal values stay apart. Searching from the
// end suits records handled at once, which were added last. A record no longer in the list is
// ignored, so removing twice does no harm.
void LevelObjectLoader::RemovePending(const Ref<SceneNodeMessage>& record)
{
    for (int32_t i = pendingRecords->Count() - 1; i >= 0; --i)
        if ((*pendingRecords)[i].GetObject() == record.GetObject())
        {
            pendingRecords->RemoveAt(i);
            return;
        }
}

void LevelObjectLoader::LogNotSpawnedWhole(const Ref<SceneNodeMessage>& record, const ScriptRuntime::ManagedException& raised)
{
    LogLoaderError("Level objects: the object \"" + RecordText(record->Name) + "\" (" + RecordText(record->Path) +
                       ") was not spawned whole: " + MessageOf(raised),
                   Ref<QuarnEngine::Object>(this));
}

void LevelObjectLoader::RequestPrefab(Ref<SceneNodeMessage> record, Ref<PrefabCallback> callback)
{
    prefabSource->Load(PrefabKey(record->Path), callback);
}

// Without a prefab the record is dropped and its children are never requested. After a failure in
// Spawn it is dropped too, but an object already placed stays in the scene.
void LevelObjectLoader::OnPrefabLoaded(Ref<GameObject> prefab, Ref<SceneNodeMessage> record, Ref<Transform> parent)
{
    if (prefab)
    {
        try
        {
            Spawn(prefab, record, parent);
            return; // it leaves pendingRecords once its children were requested
        }
        catch (const ScriptRuntime::ManagedException& raised)
        {
            LogNotSpawnedWhole(record, raised);
        }
    }
    RemovePending(record);
}

void LevelObjectLoader::Spawn(Ref<GameObject> prefab, Ref<SceneNodeMessage> record, Ref<Transform> parent)
{
    Ref<GameObject> spawned = Instantiate(prefab, record, parent);
    if (!spawned)
        ScriptRuntime::ThrowNullReference();
    // Collected, inactive ones included, before any child record is spawned, so listeners and
    // saved state concern this prefab's own hierarchy and not the objects nested under it later.
    Ref<System::Array<QuarnEngine::MonoBehaviour>> behaviours =
        spawned->GetComponentsInChildren<QuarnEngine::MonoBehaviour>(true);
    Ref<List<ILevelObjectLoadListener>> listeners = ScriptRuntime::New<List<ILevelObjectLoadListener>>();
    for (int32_t i = 0; i < behaviours->Length(); ++i)
        if (Ref<ILevelObjectLoadListener> listener = ScriptRuntime::As<ILevelObjectLoadListener>((*behaviours)[i].Get()))
            listeners->Add(listener);
    // State comes before the children and before the listeners are told, so OnLevelObjectSpawned
    // sees the loaded values.
    ApplyStateTo(spawned, record, behaviours);
    PushLevel(record->Children, spawned->get_transform(), record, listeners);
}

Ref<GameObject> LevelObjectLoader::Instantiate(Ref<GameObject> prefab, Ref<SceneNodeMessage> record, Ref<Transform> parent)
{
    Ref<Transform> folder = parent;
    const std::string path = RecordText(record->Path);
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
    {
        size_t start = 0;
        const std::string folders = path.substr(0, slash);
        // For "a/b/Crate" folders is "a/b": the first pass takes "a" (0 to 1), the second "b" (2
        // to 3), and start 4 ends the loop, leaving b as the clone's parent. Existing folders are
        // reused, so records with the same path prefix share them.
        while (start <= folders.size())
        {
            const size_t end = std::min(folders.find('/', start), folders.size());
            Ref<System::String> name = MakeText(folders.substr(start, end - start));
            Ref<Transform> child = folder->Find(name);
            if (!child)
            {
                Ref<GameObject> made = ScriptRuntime::New<GameObject>(name);
                // With false the new folder keeps its local identity transform instead of
                // compensating for the parent's placement, so it adds no offset of its own.
                made->get_transform()->SetParent(folder, false);
                made->AddComponent<LevelFolderMarker>();
                child = made->get_transform();
            }
            folder = child;
            start = end + 1;
        }
    }
    const Vector3 position = VectorOf(record->Position, Vector3{});
    const Quaternion rotation = Quaternion::Euler(VectorOf(record->Rotation, Vector3{}));
    // A missing scale must mean one: the zero used for position and rotation would shrink the
    // object to nothing.
    const Vector3 scale = VectorOf(record->Scale, Vector3{1.0f, 1.0f, 1.0f});
    Ref<System::String> name = System::String::IsNullOrEmpty(record->Name.Get()) ? prefab->get_name() : record->Name;
    Ref<GameObject> clone = Ostrevan::PoolExtensions::Instantiate(
        prefab, folder, Ostrevan::PoolExtensions::OptionalVector::Of(position),
        Ostrevan::PoolExtensions::OptionalRotation::Of(rotation), Ostrevan::PoolExtensions::OptionalVector::Of(scale), name,
        Ostrevan::PoolExtensions::kActivateLikePrefab);
    // The key comes from the path and not from the clone's name, which the record may have set to
    // something else.
    LevelObjectKey::Attach(clone, PrefabKey(record->Path));
    return clone;
}

// For callers without a component list; it gathers the components at the time of the call, so
// objects nested under the instance by then are included.
void LevelObjectLoader::ApplyState(Ref<GameObject> instance, Ref<SceneNodeMessage> record)
{
    ApplyStateTo(instance, record, instance->GetComponentsInChildren<QuarnEngine::MonoBehaviour>(true));
}

void LevelObjectLoader::ApplyStateTo(Ref<GameObject> instance, Ref<SceneNodeMessage> record,
                                     Ref<System::Array<QuarnEngine::MonoBehaviour>> components)
{
    if (!record->Components.IsNull() && record->Components->Count() == 0)
        return; // nothing saved: no component to match
    for (int32_t c = 0; c < components->Length(); ++c)
    {
        Ref<QuarnEngine::MonoBehaviour> component = (*components)[c];
        if (!component)
            continue;
        Ref<System::Object> target(component.Get());
        Ref<System::Type> type = target->GetType();
        if (!SaveableMembers::IsSaveable(type))
            continue;
        Ref<System::String> key = ComponentKey(instance, Ref<QuarnEngine::Component>(component.Get()));
        Ref<ComponentMessage> entry;
        // The first entry with the component's key is used; a component without one keeps all its
        // prefab values.
        for (int32_t i = 0; i < record->Components->Count() && entry.IsNull(); ++i)
            if (System::String::Equals((*record->Components)[i]->Name.Get(), key.Get()))
                entry = (*record->Components)[i];
        if (entry.IsNull())
            continue;
        Ref<List<FieldAttributePair>> fields = SaveableMembers::GetFields(type);
        for (int32_t i = 0; i < fields->Count(); ++i)
        {
            Ref<FieldAttributePair> pair = (*fields)[i];
            Ref<ComponentFieldMessage> member = FindMember(entry, pair->attribute->id);
            if (member.IsNull())
                continue;
            Ref<System::Object> value =
                ReadMember(member, pair->field->get_FieldType(), Ref<QuarnEngine::Component>(component.Get()), key);
            if (!value.IsNull())
                pair->field->SetValue(target, value);
        }
        // Properties follow the fields, so a setter that reads saved fields of its component finds
        // them already written.
        Ref<List<PropertyAttributePair>> properties = SaveableMembers::GetProperties(type);
        for (int32_t i = 0; i < properties->Count(); ++i)
        {
            Ref<PropertyAttributePair> pair = (*properties)[i];
            Ref<ComponentFieldMessage> member = FindMember(entry, pair->attribute->id);
            if (member.IsNull() || pair->setter.IsNull())
                continue;
            Ref<System::Object> value =
                ReadMember(member, pair->propertyType, Ref<QuarnEngine::Component>(component.Get()), key);
            if (value.IsNull())
                continue;
            Ref<System::Array<System::Object>> arguments = System::Array<System::Object>::New(1);
            (*arguments)[0] = value;
            // A setter that raises is not caught here: during a spawn the failure reaches
            // OnPrefabLoaded, and the record's children are left out.
            pair->setter->Invoke(target, arguments);
        }
    }
}

// The part after the last slash: "a/b/Crate" gives "Crate", and a path without a slash is the key
// itself. A null path or one ending in a slash gives an empty key.
Ref<System::String> LevelObjectLoader::PrefabKey(Ref<System::String> path)
{
    const std::string text = RecordText(path);
    const size_t slash = text.rfind('/');
    return MakeText(slash == std::string::npos ? text : text.substr(slash + 1));
}
} // namespace Brenvik

/*
 * Unloads engine objects that nothing uses any more, by marking and sweeping. A Collector takes a
 * snapshot of the live objects, leaves out the scene's game objects and transforms, and marks
 * roots from managers, scenes, pending bundle loads, the managed heap and registered callbacks.
 * Draining then follows references from the roots until no new object is reached, and whatever is
 * still unmarked is deleted in one batch. The order is fixed: the ID map must exist before marks
 * arrive by ID, and all roots must be in before the drain. One mutex is held throughout, and the
 * timings and counts are kept as the last report.
 */
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"

#include <atomic>
#include <chrono>
#include <cstring>

namespace GarbageCollectSharedAssetsLocal
{
constexpr uint32_t kNeverUnloadHideFlag = 32;
constexpr int32_t kLivenessBatch = 1024;
// Types whose objects hold no references worth scanning; those not registered here are skipped.
const char* const kNoReferenceTypes[] = {"Texture", "Texture2D", "Texture3D", "Cubemap", "CubemapArray",
                                         "Texture2DArray", "RenderTexture", "LowerResBlitTexture", "Mesh",
                                         "MonoScript", "AssetBundle", "PreloadData", "ResourceManager", "TagManager"};

// Overwritten at the end of each collection.
UnusedAssetsReport s_LastReport;

// One object of the snapshot. The four bit fields add up to 32 bits (29 + 1 + 1 + 1), so an entry
// is a pointer and one word. `root` is decided when the snapshot is taken; `marked` is set later
// and means that the object survives.
struct Entry
{
    Object* object;
    uint32_t typeIndex : 29;
    uint32_t marked : 1;
    uint32_t persistent : 1;
    uint32_t root : 1;
};

// Uses the steady clock, so a change of the system time cannot make a phase look negative.
double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Holds the state of one collection and must be driven in order: FindLiveObjects, FilterAndMap,
// the marking of roots, Drain. It has two faces: outside code marks objects by ID through the
// collector interface, while the pointer-remapping transfer reports each reference through the ID
// functor. Both end in MarkInstanceID.
class Collector final : public GenericSlowGarbageCollector, public GenerateIDFunctor
{
public:
    Collector() : m_Entries(kMemTempAlloc), m_Map(kMemTempAlloc), m_Roots(kMemTempAlloc), m_Stack(kMemTempAlloc)
    {
        // The array has no initialiser, and a stray true would stop a type's references from being
        // followed.
        for (bool& flag : m_NoReferences)
            flag = false;
        // Each name flags exactly its own type, not the types derived from it, which is why both
        // Texture and Texture2D are listed. A derived type missing from the list is simply
        // scanned.
        for (const char* name : kNoReferenceTypes)
            if (const TypeRecord* type = GetTypeManager().FindTypeByName(name))
                if (type->typeIndex < kMaxRuntimeTypeCount)
                    m_NoReferences[type->typeIndex] = true;
    }

    // Marking never loads anything. ID 0 is a null reference, and an ID missing from the map
    // belongs to an object that is already a root, was left out as a scene object or was not in
    // the snapshot; all of these are ignored.
    void MarkInstanceID(int32_t instanceID) override
    {
        if (instanceID == 0)
            return;
        const uint32_t* index = m_Map.find_value(instanceID);
        // The test for `marked` puts an entry on a list at most once, so reference cycles end.
        // Before the drain the entry becomes a root; during it the entry goes to the stack,
        // because Drain fixed its count of roots at the start and would miss later additions.
        if (index != nullptr && !m_Entries[*index].marked)
            MarkEntry(*index, m_Draining ? m_Stack : m_Roots);
    }
    // Hands the ID back unchanged, so the transfer rewrites no reference and serves purely to
    // visit them.
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
    {
        MarkInstanceID(oldInstanceID);
        return oldInstanceID;
    }

    // An object of a type without references is marked but not listed: it survives and is never
    // scanned. A type index outside the table counts as one that needs scanning.
    void MarkEntry(uint32_t index, dynamic_array<uint32_t>& list)
    {
        Entry& entry = m_Entries[index];
        entry.marked = 1;
        if (entry.typeIndex >= kMaxRuntimeTypeCount || !m_NoReferences[entry.typeIndex])
            list.push_back(index);
    }

    // Keeps raw pointers, so the objects must stay alive until the sweep. Nothing is marked yet;
    // roots are only noted.
    void FindLiveObjects(bool nonPersistentAreRoots)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfType(Object::GetTypeStatic(), objects);
        m_Entries.reserve(objects.size());
        for (Object* object : objects)
        {
            Entry entry{};
            entry.object = object;
            entry.typeIndex = object->GetRuntimeTypeIndex();
            entry.persistent = object->IsPersistent();
            // The hide flags are tested as a mask: flags of 36 (32 + 4) make a root, flags of 4 do
            // not.
            entry.root = (object->GetHideFlags() & kNeverUnloadHideFlag) != 0 ||
                         (nonPersistentAreRoots && !object->IsPersistent());
            m_Entries.push_back(entry);
        }
    }

    // Settles which entries take part, then builds the map. The map comes second because removals
    // move entries, and an index is only final once they are over.
    void FilterAndMap()
    {
        const TypeRecord* gameObjectType = GameObject::GetTypeStatic();
        const TypeRecord* transformType = Transform::GetTypeStatic();
        const TypeRecord* componentType = Component::GetTypeStatic();
        for (size_t i = 0; i < m_Entries.size();)
        {
            Entry& entry = m_Entries[i];
            const Object& object = *entry.object;
            // Scene game objects and transforms leave the snapshot altogether, so they are neither
            // followed nor deleted by the sweep. Persistent ones stay and have to be reached like
            // any asset.
            if (!entry.persistent && (object.GetTypeRecord() == gameObjectType || object.IsDerivedFrom(transformType)))
            {
                // With [A, G, B] and G at index 1, B moves to index 1, the size drops to 2 and `i`
                // stays at 1, so B is examined too.
                entry = m_Entries.back(); // removal: the last entry moves here and is looked at next
                m_Entries.pop_back();
                continue;
            }
            // Every other component outside the persistent files is a root, whatever its flags.
            // The index stored here stays valid, because later removals only touch positions at or
            // after the current one.
            if (!entry.persistent && object.IsDerivedFrom(componentType))
                MarkEntry(static_cast<uint32_t>(i), m_Roots);
            else if (entry.root && !entry.marked)
                MarkEntry(static_cast<uint32_t>(i), m_Roots);
            ++i;
        }
        m_Map.resize(m_Entries.size() * 2);
        // Roots are already marked and listed, so they need no lookup and are left out. From here
        // on the entries must not be reordered: the map and both lists refer to them by index.
        for (size_t i = 0; i < m_Entries.size(); ++i)
            if (!m_Entries[i].marked)
                m_Map.insert(m_Entries[i].object->GetInstanceID(), static_cast<uint32_t>(i));
    }

    // Marks what one object refers to directly; the drain supplies the depth. Game objects and
    // transforms are handled by hand and return before the general transfer.
    void MarkDependencies(uint32_t index)
    {
        const Entry entry = m_Entries[index];
        Object& object = *entry.object;
        if (GameObject* gameObject = DynamicObjectCast<GameObject>(&object))
        {
            // A persistent game object keeps its components, its transform among them. Together
            // with the branch below, this means that reaching one object keeps its whole
            // hierarchy.
            if (entry.persistent)
                for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
                    MarkInstanceID(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
            return;
        }
        if (Transform* transform = DynamicObjectCast<Transform>(&object))
        {
            if (entry.persistent && transform->GetGameObjectPtr() != nullptr)
                MarkInstanceID(transform->GetGameObjectPtr()->GetInstanceID());
            // Children and parent are both marked, so marks travel up as well as down. Reaching
            // one child's transform marks the parent's, which marks the sibling's, and each
            // persistent one marks its game object.
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                MarkInstanceID(transform->GetChild(i).GetInstanceID());
            if (transform->GetParent() != nullptr)
                MarkInstanceID(transform->GetParent()->GetInstanceID());
            return;
        }
        // Every other class reports its references through its pointer-remapping transfer.
        RemapPPtrTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        object.TransferRemapPPtr(transfer);
    }

    // Follows references with an explicit stack instead of recursion, so a long chain of objects
    // cannot exhaust the call stack.
    void Drain()
    {
        m_Draining = true;
        // Taken from the end through a counter, so that the root list could be shared by helpers.
        std::atomic<int64_t> next{static_cast<int64_t>(m_Roots.size())};
        // fetch_sub returns the value before the subtraction. With 3 roots the counter gives 3, 2,
        // 1, so indices 2, 1 and 0 are visited, and the next value of 0 gives -1 and ends the
        // loop. Without roots it ends at once.
        for (int64_t i = next.fetch_sub(1) - 1; i >= 0; i = next.fetch_sub(1) - 1)
        {
            MarkDependencies(m_Roots[static_cast<size_t>(i)]);
            // Emptying the stack after each root keeps it from collecting the references of all
            // roots together.
            DrainStack();
        }
        DrainStack();
        m_Draining = false;
    }

    void DrainStack()
    {
        while (!m_Stack.empty())
        {
            // Copied and popped before the call, because MarkDependencies pushes onto this same
            // stack.
            const uint32_t index = m_Stack.back();
            m_Stack.pop_back();
            MarkDependencies(index);
        }
    }

    dynamic_array<Entry> m_Entries;
    // Instance ID to index in m_Entries, for the entries that were unmarked when the map was
    // built.
    core::hash_map<int32_t, uint32_t> m_Map;
    dynamic_array<uint32_t> m_Roots;
    dynamic_array<uint32_t> m_Stack;
    bool m_NoReferences[kMaxRuntimeTypeCount];
    // Decides which list a new mark joins: m_Roots while false, m_Stack while true.
    bool m_Draining = false;
};

// The context handed to the liveness callbacks as untyped user data. It lives on the stack of
// WalkManagedHeap, which ends the calculation before returning.
struct HeapWalk
{
    Collector* collector;
    ScriptingClassPtr engineObjectClass;
};

bool IsEngineWrapper(ScriptingObjectPtr object, ScriptingClassPtr engineObjectClass)
{
    return object != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), engineObjectClass);
}

// The engine object's own strong handle on its wrapper keeps nothing alive for scripts.
int32_t OwnWrapperCount(ScriptingObjectPtr object, void* userData)
{
    const HeapWalk& walk = *static_cast<const HeapWalk*>(userData);
    if (!IsEngineWrapper(object, walk.engineObjectClass))
        return 0;
    Object* native = ScriptingObjectWithIntPtrField<Object>(object).GetPtr();
    if (native == nullptr)
        return 0;
    const ScriptingGCHandle& handle = native->GetScriptHandle();
    // Gives 1 only for a strong handle that refers to this very wrapper. A handle of another kind,
    // or one on a different object, gives 0.
    return handle.GetKind() == ScriptingGCHandleKind::Strong && handle.GetCachedObject() == object ? 1 : 0;
}

// Receives reached wrappers in batches and marks their engine objects. The drain has not begun at
// this point, so they become roots.
void ReportReached(ScriptingObjectPtr* objects, int32_t count, void* userData)
{
    const HeapWalk& walk = *static_cast<const HeapWalk*>(userData);
    for (int32_t i = 0; i < count; ++i)
        walk.collector->MarkInstanceID(GetInstanceIDFromScriptingWrapper(objects[i]));
}

// The managed-heap walk: script objects that statics or outside references hold, and every engine
// wrapper they reach.
void WalkManagedHeap(Collector& collector)
{
    ScriptingClassPtr engineObjectClass = GetOptionalScriptingClass("QuarnEngine.CoreModule.dll", "QuarnEngine", "Object");
    if (engineObjectClass == nullptr)
        return; // no script module loaded: no wrapper can hold anything
    HeapWalk walk{&collector, engineObjectClass};
    // The same state passes through both walks, from the statics and from what is held outside,
    // and the class given here limits the report to engine wrappers.
    ScriptRuntime::LivenessState* state =
        ScriptingLivenessCalculationBegin(engineObjectClass, kLivenessBatch, &ReportReached, &walk, nullptr, nullptr);
    ScriptingLivenessCalculationFromStatics(state);
    ScriptingLivenessCalculationFromExternallyHeld(state, &OwnWrapperCount, &walk);
    ScriptingLivenessCalculationEnd(state);
}
} // namespace GarbageCollectSharedAssetsLocal

// Lets a root callback mark objects while knowing only the collector interface.
void MarkInstanceID(int32_t instanceID, GenericSlowGarbageCollector& collector)
{
    collector.MarkInstanceID(instanceID);
}

// Returns a reference to the shared report, so its contents change with the next collection; copy
// it to keep the values.
const UnusedAssetsReport& GetLastUnusedAssetsReport()
{
    return GarbageCollectSharedAssetsLocal::s_LastReport;
}

// With `followScriptReferences` false the managed heap is not walked, so being held by a script
// alone does not keep an object. With `nonPersistentAreRoots` false, objects created at run time
// that are not components can be unloaded too, unless something reaches them.
void GarbageCollectSharedAssets(bool followScriptReferences, bool nonPersistentAreRoots)
{
    using namespace GarbageCollectSharedAssetsLocal;
    Mutex::AutoLock lock(GetUnloadUnusedAssetsMutex());
    const double start = NowMs();
    // Serves twice: to notice a change in the number of objects during marking, and to work out
    // how many were unloaded.
    const size_t countBefore = GetLiveObjectCount();

    Collector collector;
    collector.FindLiveObjects(nonPersistentAreRoots);
    const double found = NowMs();
    collector.FilterAndMap();
    const double mapped = NowMs();

    // Covers the slots below the first level manager; an empty slot is skipped.
    for (int32_t slot = 0; slot < kFirstLevelManagerSlot; ++slot)
        if (Object* manager = GetManagerPtrFromContext(slot))
            collector.MarkInstanceID(manager->GetInstanceID());
    // A scene's own managers (its render and lightmap settings) live as long as the scene, active or not.
    if (const RuntimeSceneManager* scenes = GetSceneManager())
        for (size_t i = 0; i < scenes->GetSceneCount(); ++i)
            for (int32_t index = 0; index < QuarnScene::kLevelManagerCount; ++index)
                collector.MarkInstanceID(scenes->GetSceneAt(i)->GetLevelManagerID(index));
    // What pending asset loads of bundles will integrate must survive until they do.
    if (IAssetBundle* bundles = GetIAssetBundle())
    {
        dynamic_array<int32_t> pending(kMemTempAlloc);
        bundles->CollectPendingAssetLoads(pending);
        for (int32_t instanceID : pending)
            collector.MarkInstanceID(instanceID);
    }
    // The marks made here are roots; walks and callbacks add theirs to the same list.
    if (followScriptReferences)
        WalkManagedHeap(collector);
    // Must come before the drain, so that what the callbacks mark has its own references followed.
    GetGlobalCallbacks().unusedAssetsMarkRoots.Invoke(collector);
    collector.Drain();
    const double markedTime = NowMs();

    // A changed count is logged and the sweep goes on. An object loaded after the snapshot has no
    // entry, so this sweep does not list it.
    if (GetLiveObjectCount() != countBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");
    // The IDs are gathered completely before the deletion starts, since the entries' pointers are
    // not usable once their objects are gone.
    dynamic_array<int32_t> unused(kMemTempAlloc);
    for (const Entry& entry : collector.m_Entries)
        if (!entry.marked)
            unused.push_back(entry.object->GetInstanceID());
    DeleteObjectsBatched(unused.data(), unused.size());
    const double end = NowMs();

    const size_t countAfter = GetLiveObjectCount();
    UnusedAssetsReport& report = s_LastReport;
    // Taken from the live counts, not from the length of the list: 500 before and 420 after give
    // 80.
    report.unloadedCount = static_cast<int32_t>(countBefore - countAfter);
    report.loadedCountAfter = static_cast<int32_t>(countAfter);
    // The four phases share their boundaries and add up to the total. With times 0, 2, 3, 10 and
    // 14 they are 2, 1, 7 and 4, together 14. The marking phase includes the managed-heap walk and
    // the callbacks.
    report.totalMs = end - start;
    report.findLiveObjectsMs = found - start;
    report.createObjectMappingMs = mapped - found;
    report.markObjectsMs = markedTime - mapped;
    report.deleteObjectsMs = end - markedTime;
    PrintConsoleMessage("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                        report.unloadedCount, report.loadedCountAfter);
    PrintConsoleMessage("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  "
                        "DeleteObjects: %f ms)\n\n",
                        report.totalMs, report.findLiveObjectsMs, report.createObjectMappingMs, report.markObjectsMs,
                        report.deleteObjectsMs);
}

/*
 * Copies an object, or the whole transform subtree below its game object, and wakes the copies.
 * Empty copies are made first under the registry lock, with a table pairing each source ID with
 * its clone's. Fields are then streamed across, and references within the set are redirected
 * through that table, which must be sorted by then. Naming and placement follow, and waking comes
 * last because it may destroy or replace objects. For that reason results are carried across it as
 * instance IDs and looked up again.
 */
#include "Runtime/GameCode/CloneObject.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/BlockMemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacherReadBlocks.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>

namespace CloneObjectCpp
{
// Source instance ID -> clone instance ID; sorted by source once every clone exists.
struct RemapPair
{
    int32_t source;
    int32_t clone;
};
using TempRemapTable = dynamic_array<RemapPair>;
// Only a starting capacity; larger sets grow the table as pairs are added.
constexpr size_t kReservedPairs = 64;

// A binary search, so the table must already be sorted by source. It returns 0 for an ID outside
// the set: with sources 10 and 20, a search for 15 stops at 20, does not match and gives 0.
int32_t FindClone(const TempRemapTable& table, int32_t source)
{
    const auto it = std::lower_bound(table.begin(), table.end(), source,
                                     [](const RemapPair& pair, int32_t id) { return pair.source < id; });
    return it != table.end() && it->source == source ? it->clone : 0;
}

// References to objects of the copied set move to their copies; any other reference stays.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    // A null reference stays null without a search. An ID with no clone is returned unchanged, so
    // a copy goes on sharing outside objects such as materials with its source.
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags metaFlags) override
    {
        const int32_t clone = oldInstanceID != 0 ? FindClone(m_Table, oldInstanceID) : 0;
        return clone != 0 ? clone : oldInstanceID;
    }

private:
    // Held by reference, so the table must outlive the functor.
    const TempRemapTable& m_Table;
};

// The registry lock is held by the caller.
Object* ProduceEmptyCopy(const Object& source)
{
    const TypeRecord* type = source.GetTypeRecord();
    // Uses the source's exact runtime type, so a derived class is copied as itself. The result can
    // be null, and it has its own instance ID but none of the source's fields yet.
    return Object::Produce(type, type, 0, kMemBaseObject, ObjectCreationMode::DefaultNoLock);
}

// Copies the subtree of `root` (into `parent`'s hierarchy, or a new one), makes a game object and
// empty components for every copied transform and records every pair.
void CloneTransformSubtree(Transform& root, Transform* parent, TempRemapTable& table)
{
    const int32_t count = root.CountTransformsInSubtree();
    TransformHierarchy* target = nullptr;
    int32_t parentSlot = -1;
    int32_t after = -1;
    // These defaults suit a new hierarchy, where the copy fills slots 0 to count - 1. Copying into
    // a parent's hierarchy overwrites both with the slots actually taken.
    int32_t first = 0;
    int32_t last = count - 1;
    const TransformSlotCopyFilter filter{GetTypeFilteredChangeSystems(), Transform::GetHasChangedSystemMask(),
                                        GetTypeFilteredHierarchySystems()};
    if (parent != nullptr)
    {
        // Growing may move the source's slots too (cloning within one tree): read them afterwards.
        parent->EnsureHierarchyCapacity(count);
        const TransformAccess parentAccess = parent->GetTransformAccess();
        target = parentAccess.hierarchy;
        parentSlot = static_cast<int32_t>(parentAccess.index);
        // Read before the copy takes its slots: the new subtree is linked in behind what is now
        // the parent's last descendant.
        after = parent->GetLastDescendantSlot();
        const TransformAccess source = root.GetTransformAccess();
        CopySubtreeToFreeSlots(*source.hierarchy, static_cast<int32_t>(source.index), *target, &filter, first, last);
    }
    else
    {
        const TransformAccess source = root.GetTransformAccess();
        target = CreateTransformHierarchy(static_cast<uint32_t>(count), kMemTransform);
        CopySubtreeToNewHierarchy(*source.hierarchy, static_cast<int32_t>(source.index), *target, &filter);
    }
    const TransformHierarchy& sourceHierarchy = *root.GetTransformAccessUnsynced().hierarchy;

    // The copied slots still name their source transforms: record them, and the copy of each slot.
    dynamic_array<const Transform*> sources(kMemTempAlloc);
    sources.resize_uninitialized(static_cast<size_t>(count));
    dynamic_array<int32_t> slotMap(kMemTempAlloc);
    // Indexed by the source's slot, so it is as long as the source hierarchy's capacity rather
    // than the subtree. If source slots 5 and 9 were copied to 0 and 1, entry 5 holds 0, entry 9
    // holds 1 and the rest stay -1.
    slotMap.resize_initialized(sourceHierarchy.slotCapacity, -1);
    int32_t slot = first;
    // Follows the slot links instead of counting upwards, because slots taken from a parent's free
    // list need not be adjacent.
    for (int32_t i = 0; i < count; ++i, slot = target->nextSlot[slot])
    {
        const Transform* source = target->slotTransform[slot];
        // Saved before the slot is overwritten below; the link rebuild after the loop needs the
        // source of every copied slot.
        sources[i] = source;
        slotMap[source->GetTransformAccessUnsynced().index] = slot;

        if (source->GetGameObjectPtr() == nullptr)
        {
            // A transform without a game object (built in code) is copied alone.
            Object* copy = ProduceEmptyCopy(*source);
            table.push_back(RemapPair{source->GetInstanceID(), copy->GetInstanceID()});
            target->slotTransform[slot] = static_cast<Transform*>(copy);
            continue;
        }
        GameObject& sourceObject = source->GetGameObject();
        GameObject* copyObject = static_cast<GameObject*>(ProduceEmptyCopy(sourceObject));
        table.push_back(RemapPair{sourceObject.GetInstanceID(), copyObject->GetInstanceID()});
        copyObject->CopyFrom(sourceObject);
        for (size_t c = 0; c < sourceObject.GetComponentCount(); ++c)
        {
            Component* component = sourceObject.GetComponentPtrAtIndex(c);
            if (component == nullptr)
                continue;
            // A class that cannot be created (stripped from the build) is left out of the copy.
            Component* copy = static_cast<Component*>(ProduceEmptyCopy(*component));
            if (copy == nullptr)
                continue;
            // Added without waking, since the component's fields are still empty. AwakeClones
            // wakes it once they are filled.
            copyObject->AddComponentNoAwake(copy);
            table.push_back(RemapPair{component->GetInstanceID(), copy->GetInstanceID()});
        }
        // The component loop has already made the transform's copy, so the slot takes it from the
        // new game object.
        target->slotTransform[slot] = copyObject->QueryTransform();
    }
    // The root's link to its parent lies outside the copied set. It is the parent's slot, or -1 in
    // a hierarchy of its own.
    target->parentSlot[first] = parentSlot;
    // Runs after the loop because a link may lead to a slot visited later, so both the slot map
    // and the copied transforms must be complete.
    Transform::RebuildClonedHierarchyLinks(*target, sources.data(), slotMap.data(), first, count);

    Transform& rootCopy = *target->slotTransform[first];
    QuarnScene* scene = nullptr;
    if (parent != nullptr)
    {
        parent->AdoptClonedSubtree(rootCopy, after, first, last);
        if (GameObject* copyObject = rootCopy.GetGameObjectPtr())
            copyObject->NoteLinkedBelowParent();
        // A copy under a parent joins the parent's scene, which may differ from the source's;
        // without a parent it stays in the source's scene.
        scene = parent->GetScene();
    }
    else
    {
        scene = root.GetScene();
    }
    if (scene != nullptr && rootCopy.GetGameObjectPtr() != nullptr)
        SetGameObjectScene(rootCopy.GetGameObject(), scene, nullptr);
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->QueueHierarchy(*target);
}

// Fills the table with every source and its empty copy. A component stands for its game object, so
// cloning one component copies the whole object and everything below it. An object that leads to
// no transform, such as an asset, gives a single pair.
void ProduceCloneSet(Object& source, Transform* parent, TempRemapTable& table)
{
    table.reserve(kReservedPairs);
    // Held across all the creation below, as ProduceEmptyCopy creates without taking the lock.
    // There is no return before the unlock, and an added one would leave the registry locked.
    LockObjectRegistry();
    GameObject* gameObject = DynamicObjectCast<GameObject>(&source);
    if (gameObject == nullptr)
    {
        if (Component* component = DynamicObjectCast<Component>(&source))
            gameObject = component->GetGameObjectPtr();
    }
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform != nullptr)
    {
        CloneTransformSubtree(*transform, parent, table);
    }
    else
    {
        // A game object without a transform is copied alone, with its components.
        Object* copy = ProduceEmptyCopy(source);
        if (copy != nullptr)
            table.push_back(RemapPair{source.GetInstanceID(), copy->GetInstanceID()});
        // Comparing with the source leaves out a component whose game object has no transform:
        // that component is copied alone, without its owner.
        if (copy != nullptr && gameObject != nullptr && gameObject == &source)
        {
            GameObject& copyObject = *static_cast<GameObject*>(copy);
            copyObject.CopyFrom(*gameObject);
            for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
            {
                if (Component* component = gameObject->GetComponentPtrAtIndex(c))
                {
                    Component* componentCopy = static_cast<Component*>(ProduceEmptyCopy(*component));
                    if (componentCopy == nullptr)
                        continue;
                    copyObject.AddComponentNoAwake(componentCopy);
                    table.push_back(RemapPair{component->GetInstanceID(), componentCopy->GetInstanceID()});
                }
            }
        }
    }
    UnlockObjectRegistry();
    // Pairs were added in creation order; FindClone needs them ordered by source ID.
    std::sort(table.begin(), table.end(), [](const RemapPair& a, const RemapPair& b) { return a.source < b.source; });
}

// A script component's copy takes its source's script before its fields are read, so they are read
// into an instance of the same class; the read alone would lose a class bound without a script asset.
void CopyScriptOf(Object& original, Object& copy)
{
    const ComponentScriptHooks* hooks = GetComponentScriptHooks();
    Component* source = DynamicObjectCast<Component>(&original);
    // Nothing to do when no script hook is installed or the original is not a component.
    if (hooks == nullptr || hooks->copyScript == nullptr || source == nullptr)
        return;
    core::string error(kMemTempAlloc);
    // A failure is logged against the original and the cloning goes on, so the copy exists but
    // without a script.
    if (!hooks->copyScript(*static_cast<Component*>(&copy), *source, &error))
        ErrorStringObject(Format("The copy of '%s' has no script: %s", original.GetName(), error.c_str()).c_str(),
                          original.GetInstanceID());
}

// Game objects and plain transforms were copied while the set was produced.
bool IsCopiedByFields(const Object& object)
{
    const TypeRecord* type = object.GetTypeRecord();
    // Compares exact types, so a RectTransform is not caught here and its extra fields go through
    // the stream like any other component's.
    return type == GameObject::GetTypeStatic() || type == Transform::GetTypeStatic();
}

// Makes the set, then goes over it twice: once to bind scripts and once to move fields and
// references. It returns the copy of the source itself, still not awake.
Object* CopyObjectGraph(Object& source, Transform* parent, TempRemapTable& table)
{
    ProduceCloneSet(source, parent, table);
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    // Every copy is bound to its script before any copy's references are remapped: a reference to a
    // script component copied later must find that copy's own script object, not make one of its own.
    for (const RemapPair& pair : table)
    {
        Object* original = FindLiveObject(pair.source);
        Object* copy = FindLiveObject(pair.clone);
        if (original != nullptr && copy != nullptr && !IsCopiedByFields(*original))
            CopyScriptOf(*original, *copy);
    }
    for (const RemapPair& pair : table)
    {
        Object* original = FindLiveObject(pair.source);
        Object* copy = FindLiveObject(pair.clone);
        // Either side may have gone by now, so both are looked up by ID on each pass and an
        // incomplete pair is skipped.
        if (original == nullptr || copy == nullptr || IsCopiedByFields(*original))
            continue;
        StreamedBinaryWrite write(kTransferSkipSceneLinks);
        write.GetCachedWriter().InitWrite(writer);
        original->TransferWrite(write);
        write.GetCachedWriter().CompleteWriting();
        // The size is taken only after writing has been completed, and it bounds the read below.
        const size_t size = writer.GetFinalSize();

        MemoryCacherReadBlocks blocks(writer.GetBlocks(), size, BlockMemoryCacheWriter::kBlockSize);
        // The read leaves script callbacks out: the copies are not awake and their references
        // still point at the sources.
        StreamedBinaryRead read(kTransferSkipSceneLinks | kTransferNoScriptCallbacks, copy->GetMemoryLabel());
        read.GetCachedReader().InitRead(blocks, 0, size);
        copy->TransferRead(read);
        read.GetCachedReader().End();

        RemapPPtrTransfer remap(kTransferSkipSceneLinks | kTransferNoScriptCallbacks, true);
        remap.SetGenerateIDFunctor(&functor);
        // Has to follow the read, which fills the copy with the source's own references. If A
        // refers to B and both are in the set, the copy of A now moves from B to the copy of B.
        copy->TransferRemapPPtr(remap);
    }
    return FindLiveObject(FindClone(table, source.GetInstanceID()));
}

// Wakes every copy in the table and returns the result as it stands afterwards, or null if waking
// destroyed it.
Object* AwakeClones(Object* result, const TempRemapTable& table)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(table.size());
    int32_t resultID = result != nullptr ? result->GetInstanceID() : 0;
    // Stays 0 unless the result is a transform with a game object, the one case where a
    // replacement can be found through its owner.
    int32_t rememberedGameObject = 0;
    if (Transform* transform = DynamicObjectCast<Transform>(result))
        rememberedGameObject = transform->GetGameObjectPtr() != nullptr ? transform->GetGameObject().GetInstanceID() : 0;
    for (const RemapPair& pair : table)
    {
        if (Object* copy = FindLiveObject(pair.clone))
        {
            // The copy does not keep the hide flags it took over from its source.
            copy->SetHideFlags(0);
            queue.Add(*copy);
        }
    }
    // Class order (game objects, transforms, ... behaviours by execution order).
    queue.AwakeFromLoadInScriptOrder(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    // Looked up again by ID because the old pointer may be dangling once code has run on waking.
    Object* awake = FindLiveObject(resultID);
    if (awake == nullptr)
        return nullptr;
    if (rememberedGameObject != 0)
    {
        // Waking may have replaced the transform.
        GameObject* gameObject = DynamicObjectCast<GameObject>(FindLiveObject(rememberedGameObject));
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    }
    return awake;
}

void AppendCloneSuffix(Object& clone)
{
    // The suffix is added each time, so a clone of "Lamp(Clone)" is named "Lamp(Clone)(Clone)".
    clone.SetName(Format("%s(Clone)", clone.GetName()).c_str());
}

// Finds the transform to place: the game object's own, or that of a component's owner. Null means
// there is nothing to place, as for an asset or a component without a game object.
Transform* RootTransformOf(Object& clone)
{
    if (GameObject* gameObject = DynamicObjectCast<GameObject>(&clone))
        return gameObject->QueryTransform();
    if (Component* component = DynamicObjectCast<Component>(&clone))
        return component->GetGameObjectPtr() != nullptr ? component->GetGameObject().QueryTransform() : nullptr;
    return nullptr;
}

// Names and places the copy before it is woken, so code that runs on waking already sees the final
// name, position and rotation.
Object* CopyAndPlace(Object& source, Transform* parent, const Vector3f& position, const Quaternionf& rotation,
                     TempRemapTable& table)
{
    Object* clone = CopyObjectGraph(source, parent, table);
    if (clone == nullptr)
        return nullptr;
    AppendCloneSuffix(*clone);
    Transform* root = RootTransformOf(*clone);
    // Position and rotation are ignored for an object without a transform.
    if (root == nullptr)
        return clone;
    if (root->GetTypeRecord() == RectTransform::GetTypeStatic())
    {
        // Its rectangle came through the stream: lay it out before placing it.
        root->AwakeFromLoad(AwakeFromLoadMode::Default);
        root->SetPosition(position);
        root->SetRotation(rotation);
        // Carries out the pending rectangle updates now, so the placement has taken effect before
        // the copies wake.
        RectTransform::UpdateAllPendingPositions();
    }
    else
    {
        root->SetPosition(position);
        root->SetRotation(rotation);
    }
    return clone;
}
} // namespace CloneObjectCpp

// Sets no position: the root keeps the placement values copied from its source.
Object* CloneObject(Object& source)
{
    using namespace CloneObjectCpp;
    TempRemapTable table(kMemTempAlloc);
    Object* clone = CopyObjectGraph(source, nullptr, table);
    if (clone != nullptr)
        AppendCloneSuffix(*clone);
    return AwakeClones(clone, table);
}

Object* CloneObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    using namespace CloneObjectCpp;
    TempRemapTable table(kMemTempAlloc);
    Object* clone = CopyAndPlace(source, nullptr, position, rotation, table);
    return AwakeClones(clone, table);
}

// Clones below the given parent and then tells the parent that its children changed. A parent that
// cannot take children is reported, and the clone is made without one at the same position and
// rotation.
Object* CloneObjectUnder(Object& source, Transform& parent, const Vector3f& position, const Quaternionf& rotation)
{
    using namespace CloneObjectCpp;
    GameObject* parentObject = parent.GetGameObjectPtr();
    // The null check comes first, since a parent transform may have no game object.
    QUARN_FAIL_RETURN_IF(parentObject != nullptr && parentObject->IsDestroying(),
                         CloneObjectAt(source, position, rotation),
                         "Cannot instantiate objects with a parent which is being destroyed. New object will be "
                         "created without a parent.",
                         parentObject->GetInstanceID());
    QUARN_FAIL_RETURN_IF(parent.IsPersistent(), CloneObjectAt(source, position, rotation),
                         "Cannot instantiate objects with a parent which is persistent. New object will be created "
                         "without a parent.",
                         parent.GetInstanceID());
    TempRemapTable table(kMemTempAlloc);
    // Taken before the copies wake, while the parent is certain to exist.
    const int32_t parentID = parent.GetInstanceID();
    Object* clone = AwakeClones(CopyAndPlace(source, &parent, position, rotation, table), table);
    // Waking the copies may have destroyed the parent.
    if (FindLiveObject(parentID) != &parent)
        return clone;
    if (parent.HasHierarchy())
    {
        // Sent after waking, so listeners find the new children complete. The slot is fetched here
        // because earlier access data may be out of date after the copy and the wake.
        if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        {
            const TransformAccess access = parent.GetTransformAccess();
            dispatch->DispatchSelfAndAncestors(*access.hierarchy, static_cast<int32_t>(access.index),
                                               TransformHierarchyChangeKind::kHierarchyChildrenChanged);
        }
    }
    if (parent.GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        // Scripts and components on the parent's game object get their own message, separate from
        // the hierarchy dispatch above.
        parent.GetGameObject().SendMessageAny(kOnTransformChildrenChanged, data);
    }
    return clone;
}

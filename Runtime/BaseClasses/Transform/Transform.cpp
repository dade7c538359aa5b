/*
 * Keeps transforms in a father/children tree and mirrors that tree in a shared TransformHierarchy
 * record, where a transform owns one slot holding its current local position, rotation and scale.
 * The serialized members are copied to the slot after loading and back from it before writing.
 * Changes to the tree follow a fixed order: wait for jobs on the record, edit m_Children and
 * m_Father, move or relink the slots, then mark changed bits, queue the record and send messages.
 * Scene root lists hold the transforms without a father, and a transform below a root finds its
 * scene through that root.
 */
#include "Runtime/BaseClasses/Transform/Transform.h"

#include "Runtime/BaseClasses/ActiveGameObjectLists.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(Transform, 4, "", TypeFlags::None)

namespace TransformCpp
{
// Bit number of the has-changed system within the 64-bit system masks; -1 while it is not
// registered, which GetHasChangedSystemMask turns into an empty mask.
TransformChangeSystemHandle s_HasChangedSystem = -1;
// A path lookup nested deeper than this gives up (cyclic or absurd paths).
constexpr int kMaxPathDepth = 2000;
// Counts the lookups nested on this thread. Relative and absolute lookups can call each other, so
// the depth cannot be kept as a parameter of either one alone.
thread_local int t_PathDepth = 0;
// Transforms whose m_AcyclicStamp equals it reach a root through their fathers. Raised whenever a father
// is set in a way that could tie a loop (data read in, also on a loading thread; merges); re-parenting
// refuses loops.
std::atomic<uint32_t> s_FatherLinksStamp{1};

// Runs for a transform when a component joins its game object. The static_cast holds because the
// callback is registered for the Transform type; an object that is not a Component is ignored.
void OnDidAddComponent(Object* receiver, int32_t, MessageData* data)
{
    if (Component* component = DynamicObjectCast<Component>(data->GetObject()))
        static_cast<Transform*>(receiver)->OnComponentAdded(*component);
}

void OnDidRemoveComponent(Object* receiver, int32_t, MessageData* data)
{
    if (Component* component = DynamicObjectCast<Component>(data->GetObject()))
        static_cast<Transform*>(receiver)->OnComponentRemoved(*component);
}

// Does nothing for a null transform or one without a game object, so SetParent can pass the old
// and the new father without testing them.
void SendToGameObject(Transform* transform, const MessageIdentifier& message)
{
    if (transform == nullptr)
        return;
    if (GameObject* gameObject = transform->GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageAny(message, data);
    }
}

// Gives "" instead of null, so the result can go straight into Format or a path.
const char* GameObjectName(const Transform* transform)
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr ? transform->GetGameObjectPtr()->GetName()
                                                                            : "";
}

bool IsBeingDestroyed(const Transform* transform)
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr &&
           transform->GetGameObjectPtr()->IsDestroying();
}

// True while any in-progress bit of the activation state is set. SetParent refuses to take
// children from or add them to such a parent, because its activation walk may be running over
// them.
bool IsActivating(const Transform* transform)
{
    return transform != nullptr && transform->GetGameObjectPtr() != nullptr &&
           (transform->GetGameObjectPtr()->GetActivationState() & GameObject::kActivationInProgressMask) != 0;
}

bool IsFinite(float value)
{
    return std::isfinite(value);
}

// Brings a stored rotation of finite components to unit length; a length too short to give a
// direction makes it the identity. The components are scaled by the largest first: squaring a
// huge finite one (1e20 and up) would overflow the length to infinity and divide the rotation to
// zero, which the next load turns into the identity.
void RepairRotationLength(Quaternionf& rotation)
{
    const float largest = std::max({std::fabs(rotation.x), std::fabs(rotation.y), std::fabs(rotation.z),
                                    std::fabs(rotation.w)});
    // All four components are zero, so there is no direction to keep and the division below would
    // yield NaN.
    if (largest == 0.0f)
    {
        rotation = Quaternionf::Identity();
        return;
    }
    // For (3, 0, 0, 4) the largest is 4, giving (0.75, 0, 0, 1) with length 1.25. The full length
    // is 5, and dividing the scaled value by 1.25 gives the unit rotation (0.6, 0, 0, 0.8).
    const Quaternionf scaled = rotation / largest;
    const float scaledLength = std::sqrt(Dot(scaled, scaled)); // between 1 and 2
    // This product may still overflow to infinity for huge components. That does no harm: infinity
    // fails the near-one test, and the last branch divides by scaledLength, not by this value. A
    // rotation already within 1e-5 of unit length keeps its exact bits.
    const float length = largest * scaledLength;
    if (length < 1e-5f)
        rotation = Quaternionf::Identity();
    else if (!(std::fabs(length - 1.0f) < 1e-5f))
        rotation = scaled / scaledLength;
}
} // namespace TransformCpp

// --- class set-up ---

void Transform::RegisterHasChangedSystem()
{
    using namespace TransformCpp;
    MessageHandler& handler = GetMessageHandler();
    // The two callbacks keep the record's interest bits in step with the components on the game
    // object. They are registered before the early return below, so they work even without a
    // change dispatch.
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidAddComponent, &OnDidAddComponent,
                                    Component::GetTypeStatic());
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidRemoveComponent, &OnDidRemoveComponent,
                                    Component::GetTypeStatic());
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    // A handle of 0 or more means an earlier call already registered the system; a second
    // registration would take up another bit.
    if (dispatch == nullptr || s_HasChangedSystem >= 0)
        return;
    s_HasChangedSystem =
        dispatch->RegisterSystemForClass("gHasChangedDeprecatedSystem", GetTypeStatic(),
                                         TransformChangeKind::kPositionChanged | TransformChangeKind::kRotationChanged |
                                             TransformChangeKind::kScaleChanged);
    // Nobody collects the flag; it stays set until a script clears it, so it never queues anything.
    dispatch->SetSystemNotQueued(s_HasChangedSystem, true);
}

void Transform::UnregisterHasChangedSystem()
{
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->UnregisterSystem(TransformCpp::s_HasChangedSystem);
    TransformCpp::s_HasChangedSystem = -1;
}

uint64_t Transform::GetHasChangedSystemMask()
{
    // Handle 3 gives mask 8. An unregistered system gives 0, with which GetHasChanged reads false
    // and SetHasChanged selects no bit; shifting by -1 would be undefined.
    return TransformCpp::s_HasChangedSystem >= 0 ? uint64_t{1} << TransformCpp::s_HasChangedSystem : 0;
}

uint64_t GetTypeFilteredChangeSystems()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    return dispatch != nullptr ? dispatch->GetTypeBoundSystems() : 0;
}

uint32_t GetTypeFilteredHierarchySystems()
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    return dispatch != nullptr ? dispatch->GetTypeBoundSystems() : 0;
}

// --- Object overrides ---

Transform::Transform(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

// Sets only the local values to identity, origin and unit scale. The father, the children and the
// hierarchy slot are left as they are.
void Transform::Reset()
{
    Component::Reset();
    m_LocalRotation = Quaternionf::Identity();
    m_LocalPosition = Vector3f();
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

// Takes the transform out of the tree in order: its root list entry, its children, then its own
// slot or the whole record. The children go first, because a root without a father destroys the
// record they would otherwise still point into.
void Transform::PreDestroyCleanup()
{
    // Fetched before any link is cut, since GetScene may have to climb to the root to answer.
    // Orphaned children are then added to this scene.
    QuarnScene* scene = GetScene();
    if (m_Father == nullptr)
        QuarnScene::RemoveRootTransform(*this);
    // Children still linked here (destroyed out of order) become roots of their own; they must not
    // keep a father or a slot in a hierarchy that goes away.
    if (!m_Children.empty())
        NoteChildListChange();
    while (!m_Children.empty())
    {
        // Popping from the back avoids shifting the rest of the array, and the child's father is
        // cleared before MoveSubtree so that the links already describe the new tree.
        Transform* child = m_Children.back();
        m_Children.pop_back();
        child->m_Father = nullptr;
        if (child->HasHierarchy() && HasHierarchy())
            child->MoveSubtree(this, nullptr);
        // Persistent children belong to no scene's root list, so they become roots without being
        // entered in one.
        if (scene != nullptr && !child->IsPersistent())
            QuarnScene::AddRootTransform(*scene, *child);
    }
    if (m_Father != nullptr)
    {
        DetachForDestroy();
    }
    else if (TransformHierarchy* hierarchy = GetTransformAccess().hierarchy)
    {
        // Slot 0 is the root, so this reaches the whole record. It is sent while the slots still
        // name their transforms, which the loop below clears.
        if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
            dispatch->DispatchSubtree(*hierarchy, 0, TransformHierarchyChangeKind::kHierarchyDestroyed);
        // Slots are linked in tree order through nextSlot, and a negative index ends the chain.
        // Every owner still found loses its access before the record is freed, so none is left
        // with a dangling pointer.
        for (int32_t slot = 0; slot >= 0; slot = hierarchy->nextSlot[slot])
        {
            if (Transform* owner = hierarchy->slotTransform[slot])
                owner->SetHierarchySlot(TransformAccess());
            hierarchy->slotTransform[slot] = nullptr;
        }
        DestroyTransformHierarchy(hierarchy);
    }
    SetHierarchySlot(TransformAccess());
    Component::PreDestroyCleanup();
}

// Waits for jobs still working on the record before handing out the slot. Code that reads or
// writes slot data goes through here first; reading m_HierarchySlot directly skips the wait and is
// only right after an earlier call or for data the jobs leave alone.
TransformAccess Transform::GetTransformAccess()
{
    TransformHierarchy* hierarchy = m_HierarchySlot.hierarchy;
    if (hierarchy != nullptr && hierarchy->jobFence.HasJob())
        SyncFence(hierarchy->jobFence);
    return m_HierarchySlot;
}

void Transform::EnsureHasHierarchy()
{
    if (!HasHierarchy())
        RebuildTransformHierarchy();
}

// Makes sure a record exists, publishes the loaded values as a change, and enters a fatherless
// transform in a scene. The record has to come first, because both the copy and the marking need a
// slot.
void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Component::AwakeFromLoad(mode);
    if (!HasHierarchy())
        RebuildTransformHierarchy();
    const TransformAccess access = GetTransformAccess();
    if (mode == AwakeFromLoadMode::Default && access.hierarchy != nullptr)
    {
        CopySerializedToSlot();
        TransformHierarchy& hierarchy = *access.hierarchy;
        // Descendants are marked only for systems interested in position, rotation or scale, since
        // a move here alters their world placement. This transform is also marked for the
        // self-only interests.
        const uint64_t descendants =
            hierarchy.positionInterestMask | hierarchy.rotationInterestMask | hierarchy.scaleInterestMask;
        MarkSubtree(descendants | hierarchy.selfOnlyInterestMask, descendants);
        QueueForChangeDispatch();
    }
    // Only roots that are not persistent and not listed yet are added, so waking up twice does not
    // enter a transform twice.
    if (!IsInSceneRootList() && m_Father == nullptr && !IsPersistent())
    {
        RuntimeSceneManager* manager = GetSceneManager();
        // While a scene is loading, its objects belong to it and not to the active scene, which
        // serves only as the fallback.
        QuarnScene* scene = manager != nullptr ? manager->GetSceneBeingLoaded() : nullptr;
        if (scene == nullptr && manager != nullptr)
            scene = manager->GetActiveScene();
        if (scene != nullptr)
        {
            QuarnScene::AddRootTransform(*scene, *this);
            if (GameObject* gameObject = GetGameObjectPtr())
                manager->NotifyGameObjectChangedScene(*gameObject, scene, nullptr);
        }
    }
}

// Repairs loaded data in the order the steps depend on: father loops first, then the values, then
// the links in both directions, and last the record, which is rebuilt from the repaired links.
void Transform::CheckConsistency()
{
    using TransformCpp::IsFinite;
    using TransformCpp::RepairRotationLength;
    // Broken data can make a transform its own ancestor; every walk up the tree would then never end.
    // Cut before the component check, which can wake this transform and build its tree.
    Transform* cut = CutFatherLoop("CheckConsistency: Transform is its own ancestor; detached from its parent");
    bool linksChanged = cut != nullptr;
    // A loop entered above this transform leaves the transform cut loose with a record of the loop.
    if (cut != nullptr && cut != this && cut->HasHierarchy())
        cut->RebuildTransformHierarchy();
    Component::CheckConsistency();
    // The slot holds the current values while a record exists, so they are fetched before the
    // repair. Otherwise the copy back at the end would overwrite them with stale members.
    if (HasHierarchy())
        CopySlotToSerialized();
    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                       &m_LocalScale.y,    &m_LocalScale.z};
    // NaN and infinity become 0, for scale as well. A rotation left with four zeros is then turned
    // into the identity by RepairRotationLength, which relies on finite input.
    for (float* value : values)
    {
        if (!IsFinite(*value))
            *value = 0.0f;
    }
    RepairRotationLength(m_LocalRotation);

    // The father is known but does not list this transform, so the missing entry is added at the
    // end of its children. m_Father decides which of the two sides is right.
    if (m_Father != nullptr && m_Father->GetChildIndex(*this) < 0)
    {
        m_Father->m_Children.push_back(this);
        linksChanged = true;
    }
    // The index advances only when an entry is kept; after an erase the next entry has moved into
    // position i and must be examined too.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            linksChanged = true;
            continue;
        }
        // m_Father wins over the list here as well: a child that names another father is dropped
        // from this list, and its own link stays unchanged.
        if (child->m_Father != this)
        {
            m_Children.erase(m_Children.begin() + i);
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            linksChanged = true;
            continue;
        }
        bool removed = false;
        // The first entry is kept and later copies go, so [A, B, A] becomes [A, B] and the order
        // of the remaining siblings is preserved.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
                continue;
            }
            ++j;
        }
        if (removed)
        {
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed "
                              "extraneous links from parent",
                              child->GetInstanceID());
            linksChanged = true;
        }
        ++i;
    }
    if (linksChanged)
        NoteChildListChange();
    if (HasHierarchy())
    {
        CopySerializedToSlot();
        // The hierarchy record must describe the repaired links.
        if (linksChanged)
            RebuildTransformHierarchy();
    }
}

// --- the tree ---

int32_t Transform::GetChildIndex(const Transform& child) const
{
    // Linear search by identity; -1 means the child is not listed, which callers use to detect
    // links that disagree.
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        if (m_Children[i] == &child)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Raising the number makes all stored stamps outdated at once, without visiting any transform. It
// must be called after fathers were set without a loop check.
void Transform::ForgetAcyclicFathers()
{
    TransformCpp::s_FatherLinksStamp.fetch_add(1, std::memory_order_relaxed);
}

// Returns the first transform on the way up that lies on a loop, or null when the fathers end at a
// root. A successful walk stamps the transforms it passed, which is why m_AcyclicStamp is written
// from a const method.
Transform* Transform::FindFatherLoopEntry() const
{
    // Floyd's walk: ends on any loop, whether or not it passes through this transform. It also ends at
    // a transform an earlier walk found reaching a root: checking every transform of a deep tree (as
    // loading does) then costs the tree's size rather than its size times its depth.
    const uint32_t stamp = TransformCpp::s_FatherLinksStamp.load(std::memory_order_relaxed);
    const Transform* slow = this;
    const Transform* fast = this;
    // With A below B, B below C and C below B, slow goes A, B, C and fast goes A, C, C, so they
    // meet at C. Had the fathers ended, fast would have run out first.
    while (fast != nullptr && fast->m_Father != nullptr)
    {
        if (fast->m_AcyclicStamp == stamp || fast->m_Father->m_AcyclicStamp == stamp)
        {
            fast = nullptr;
            break;
        }
        slow = slow->m_Father;
        fast = fast->m_Father->m_Father;
        if (slow == fast)
            break;
    }
    if (fast == nullptr || fast->m_Father == nullptr)
    {
        // Stamping stops at the first transform already stamped, since everything above it was
        // stamped by the earlier walk.
        for (const Transform* t = this; t != nullptr && t->m_AcyclicStamp != stamp; t = t->m_Father)
            t->m_AcyclicStamp = stamp;
        return nullptr;
    }
    // As far from this transform as the meeting point is from the loop's entry, round the loop.
    const Transform* entry = this;
    // Continuing the example, entry steps from A to B while slow steps from C to B; they agree on
    // B, where the path from A enters the loop.
    while (entry != slow)
    {
        entry = entry->m_Father;
        slow = slow->m_Father;
    }
    return const_cast<Transform*>(entry);
}

// Cuts the loop at its entry, which becomes a root, and returns that transform or null if there
// was no loop. With the example above B loses its father C, while A and C stay below B. The caller
// must rebuild the record of the returned transform.
Transform* Transform::CutFatherLoop(const char* error)
{
    Transform* entry = FindFatherLoopEntry();
    if (entry == nullptr)
        return nullptr;
    ErrorStringObject(error, entry->GetInstanceID());
    // The father's list is edited before m_Father is cleared, because afterwards the father could
    // no longer be reached from here.
    entry->m_Father->RemoveFromChildren(*entry);
    entry->m_Father = nullptr;
    return entry;
}

// Gives the list size for a child that is not listed, so the result can be used as an end
// position.
size_t Transform::FindChildEntry(const Transform& father, const Transform& child)
{
    const int32_t index = father.GetChildIndex(child);
    return index >= 0 ? static_cast<size_t>(index) : father.m_Children.size();
}

void Transform::RemoveFromChildren(Transform& child)
{
    const int32_t index = GetChildIndex(child);
    if (index >= 0)
    {
        m_Children.erase(m_Children.begin() + index);
        NoteChildListChange();
    }
}

// Counts the transform as a child of itself. The walk ends only if the fathers are free of loops.
bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == &other)
            return true;
    }
    return false;
}

bool Transform::IsBelowOrSame(const Transform& ancestor) const
{
    // A transform below `ancestor` shares its hierarchy, a slot deeper than its own: another hierarchy
    // answers at once (attaching a new object), and within one the walk up stops at the ancestor's depth.
    const TransformHierarchy* hierarchy = m_HierarchySlot.hierarchy;
    if (hierarchy == nullptr || ancestor.m_HierarchySlot.hierarchy == nullptr)
        return IsChildOf(ancestor);
    if (hierarchy != ancestor.m_HierarchySlot.hierarchy)
        return false;
    const int32_t target = static_cast<int32_t>(ancestor.m_HierarchySlot.index);
    const int32_t targetDepth = hierarchy->depth[target];
    int32_t slot = static_cast<int32_t>(m_HierarchySlot.index);
    // With this transform at depth 3 and the ancestor at depth 1, two steps up lead to depth 1.
    // Only the ancestor's own slot counts there; any other slot is a different branch.
    while (slot >= 0 && hierarchy->depth[slot] > targetDepth)
        slot = hierarchy->parentSlot[slot];
    return slot == target;
}

// A root has depth 0. The record stores the depth, and without one the fathers are counted.
int32_t Transform::GetDepth() const
{
    if (m_HierarchySlot.hierarchy != nullptr)
        return m_HierarchySlot.hierarchy->depth[m_HierarchySlot.index];
    int32_t depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

Transform& Transform::GetRoot()
{
    const TransformAccess access = GetTransformAccess();
    // Slot 0 belongs to the root of the record. The climb through the fathers serves transforms
    // that have no record yet.
    if (access.hierarchy != nullptr && access.hierarchy->slotTransform[0] != nullptr)
        return *access.hierarchy->slotTransform[0];
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return *root;
}

int32_t Transform::GetHierarchyTransformCount()
{
    const TransformAccess access = GetTransformAccess();
    return access.hierarchy != nullptr ? static_cast<int32_t>(access.hierarchy->usedSlots)
                                       : GetRoot().CountTransformsInSubtree();
}

// Refusals come before the first change, so a false result leaves the tree as it was. Passing the
// present father returns true without sending messages. Afterwards the steps run in order: notify,
// capture placement, relink, move slots, mark, restore placement, dispatch, update activation and
// scenes.
bool Transform::SetParent(Transform* parent, SetParentMode mode)
{
    using namespace TransformCpp;
    // Called only for its wait: jobs must be finished with both records before slots move between
    // them.
    GetTransformAccess();
    if (parent != nullptr)
        parent->GetTransformAccess();
    Transform* const oldFather = m_Father;
    if (parent == oldFather)
        return true;
    QUARN_FAIL_RETURN_IF(
        IsBeingDestroyed(this), false,
        Format("Cannot set the parent of the GameObject '%s' while it is being destroyed.", GameObjectName(this))
            .c_str());
    QUARN_FAIL_RETURN_IF(
        IsBeingDestroyed(parent), false,
        Format("Cannot set the parent of the GameObject '%s' while its new parent '%s' is being destroyed",
               GameObjectName(this), GameObjectName(parent))
            .c_str());
    QUARN_FAIL_RETURN_IF(
        IsActivating(oldFather) || IsActivating(parent), false,
        Format("Cannot set the parent of the GameObject '%s' while activating or deactivating the parent "
               "GameObject '%s'.",
               GameObjectName(this), GameObjectName(oldFather != nullptr ? oldFather : parent))
            .c_str());
    // A loop would make the tree infinite; the caller learns it from the result alone.
    if (parent != nullptr && parent->IsBelowOrSame(*this))
        return false;

    // Objects built in code or loaded without waking up get their hierarchy now.
    EnsureHasHierarchy();
    if (parent != nullptr)
        parent->EnsureHasHierarchy();

    MessageData noData;
    // Sent while the old father is still in place. The placement is captured only after this, so a
    // handler that moves the transform has its change included.
    SendMessageToHierarchy(kOnBeforeTransformParentChanged, noData);

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    // World values must be read before the links change, because they are computed through the old
    // fathers. In the other mode the local values are kept and the transform may move in the
    // world.
    if (mode == SetParentMode::WorldPositionStays)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        worldScale = GetWorldScaleMatrix();
        RecordWorldPlacement();
    }
    else
    {
        SettleLocalValues();
    }
    // Must be asked before the relink; afterwards a transform without a scene of its own would
    // answer with the new root's scene.
    QuarnScene* const oldScene = GetScene();

    if (oldFather != nullptr)
        oldFather->RemoveFromChildren(*this);
    if (parent != nullptr)
    {
        // The transform becomes the last child of its new father; SetSiblingIndex can move it from
        // there.
        parent->m_Children.push_back(this);
        NoteChildListChange();
    }
    m_Father = parent;
    // The child lists and m_Father already describe the new tree at this point. The returned kind
    // tells the hierarchy listeners below what happened to the subtree.
    const uint32_t kind = MoveSubtree(oldFather, parent);

    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        const uint64_t systems = dispatch->GetSystemsInterestedIn(
            TransformChangeKind::kPositionChanged | TransformChangeKind::kRotationChanged |
            TransformChangeKind::kScaleChanged | TransformChangeKind::kParentChanged);
        // The whole subtree is marked, not just this transform, since a new father can change the
        // world placement of every descendant even when its local values stay the same.
        MarkSubtree(systems, systems);
        QueueForChangeDispatch();
    }
    if (mode == SetParentMode::WorldPositionStays)
    {
        // Turns the captured world placement back into local values under the new father, so it
        // can run only after m_Father and the slots are in their new places.
        SetWorldPositionRotationAndScale(worldPosition, worldRotation, worldScale);
        RestoreWorldPlacement();
        QueueForChangeDispatch();
    }

    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        dispatch->DispatchSubtree(*m_HierarchySlot.hierarchy, static_cast<int32_t>(m_HierarchySlot.index), kind);
        // Both fathers lost or gained a child. Either may be null, when the transform was a root
        // or becomes one.
        for (Transform* father : {oldFather, parent})
        {
            if (father != nullptr && father->HasHierarchy())
                dispatch->DispatchSelfAndAncestors(*father->m_HierarchySlot.hierarchy,
                                                   static_cast<int32_t>(father->m_HierarchySlot.index),
                                                   TransformHierarchyChangeKind::kHierarchyChildrenChanged);
        }
    }

    // An object under an inactive one is inactive, so a new father can switch the subtree on or
    // off. This happens before the handlers of the parent change run.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->RefreshActivation();
    SendMessageToHierarchy(kOnTransformParentChanged, noData);
    SendToGameObject(oldFather, kOnTransformChildrenChanged);
    SendToGameObject(parent, kOnTransformChildrenChanged);

    // The root lists change only when the transform gains or loses root status. A new root stays
    // in the scene it was in; moving from one father to another touches no list.
    if (oldFather != nullptr && m_Father == nullptr)
    {
        if (oldScene != nullptr && !IsPersistent())
            QuarnScene::AddRootTransform(*oldScene, *this);
    }
    else if (oldFather == nullptr)
    {
        QuarnScene::RemoveRootTransform(*this);
    }
    // Asked after the root lists are up to date, since the answer comes from the root. The scene
    // manager is told only if the scene really differs.
    QuarnScene* const newScene = GetScene();
    if (newScene != oldScene)
    {
        RuntimeSceneManager* manager = GetSceneManager();
        if (manager != nullptr && GetGameObjectPtr() != nullptr)
            manager->NotifyGameObjectChangedScene(*GetGameObjectPtr(), newScene, oldScene);
    }
    return true;
}

// Moves a transform among its siblings and relinks its slots to match. Roots are ignored, as their
// order is not kept in a child list. Without notify the order changes, but no system is marked and
// no message is sent.
void Transform::SetSiblingIndex(int32_t index, bool notify)
{
    GetTransformAccess();
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    const int32_t count = static_cast<int32_t>(father->m_Children.size());
    if (index >= 0 && index < count && father->m_Children[index] == this)
        return;
    // A negative index, taken as unsigned, lies past the end as well.
    const size_t target =
        static_cast<uint32_t>(index) >= static_cast<uint32_t>(count) ? static_cast<size_t>(count - 1) : index;
    father->RemoveFromChildren(*this);
    // The target counts positions after the removal: moving A to 2 in [A, B, C, D] gives [B, C, D]
    // and then [B, C, A, D]. The highest target, count - 1, is then the end of the shortened list.
    father->m_Children.insert(father->m_Children.begin() + target, this);
    NoteChildListChange();

    if (HasHierarchy() && father->HasHierarchy())
    {
        TransformHierarchy& hierarchy = *m_HierarchySlot.hierarchy;
        const int32_t slot = static_cast<int32_t>(m_HierarchySlot.index);
        // Slots are chained in pre-order, so the subtree is one unbroken run from its own slot to
        // its last descendant. The end must be found before the run is unlinked.
        const int32_t last = GetLastDescendantSlot();
        UnlinkSlotRange(hierarchy, slot, last);
        // The run goes right behind the father if it is first, or else behind the last descendant
        // of the previous sibling. In the example that is the end of C's subtree, and this needs
        // the child list to be in its new order already.
        const int32_t after = target == 0 ? static_cast<int32_t>(father->m_HierarchySlot.index)
                                          : father->m_Children[target - 1]->GetLastDescendantSlot();
        LinkSlotRangeAfter(hierarchy, after, slot, last);
    }
    if (!notify)
        return;
    if (HasHierarchy())
    {
        if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
            dispatch->DispatchSelfAndAncestors(*father->m_HierarchySlot.hierarchy,
                                               static_cast<int32_t>(father->m_HierarchySlot.index),
                                               TransformHierarchyChangeKind::kHierarchyChildrenChanged);
        if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        {
            const uint64_t systems = dispatch->GetSystemsInterestedIn(TransformChangeKind::kSiblingOrderChanged);
            MarkSubtree(systems, systems);
            QueueForChangeDispatch();
        }
    }
    TransformCpp::SendToGameObject(father, kOnTransformChildrenChanged);
}

// Roots report 0. A transform its father does not list reports the number of children, one past
// the last valid index.
int32_t Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    const int32_t index = m_Father->GetChildIndex(*this);
    return index >= 0 ? index : static_cast<int32_t>(m_Father->m_Children.size());
}

// --- look-up by name and path ---

namespace TransformCpp
{
// The text is a segment inside a longer path and not terminated at its end, so the lengths are
// compared as well; otherwise "Arm" would match the start of "Armor". A transform without a game
// object counts as having an empty name.
bool NameEquals(const Transform& transform, const char* text, size_t length)
{
    const GameObject* gameObject = transform.GetGameObjectPtr();
    const char* name = gameObject != nullptr ? gameObject->GetName() : "";
    return std::strlen(name) == length && std::strncmp(name, text, length) == 0;
}

// Restores the counter on every way out of a lookup, including the early returns.
struct PathDepthScope
{
    PathDepthScope() { ++t_PathDepth; }
    ~PathDepthScope() { --t_PathDepth; }
};
} // namespace TransformCpp

// Resolves one segment and recurses for the rest. For "Arm/Hand" it takes a child named "Arm" and
// looks for "Hand" below it; if that fails, the next sibling also named "Arm" is tried. The result
// is null if no branch matches.
Transform* Transform::FindRelativeTransformWithPath(const char* path, bool activeOnly)
{
    using namespace TransformCpp;
    PathDepthScope depth;
    if (t_PathDepth > kMaxPathDepth)
        return nullptr;
    // The end of the path is reached. This also makes "Arm/" find the same transform as "Arm".
    if (path == nullptr || *path == '\0')
        return this;
    // A leading slash starts over from the root objects. The rest of "Arm//Hand" is "/Hand" and so
    // ends up here as well.
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);
    const char* slash = std::strchr(path, '/');
    const size_t segmentLength = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    // Two dots step up to the father: "../Leg" continues with "Leg" there, and ".." alone returns
    // the father. A root has none, so the lookup fails.
    if (segmentLength == 2 && path[0] == '.' && path[1] == '.')
    {
        if (m_Father == nullptr)
            return nullptr;
        return slash == nullptr ? m_Father : m_Father->FindRelativeTransformWithPath(slash + 1, false);
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (activeOnly && (child->GetGameObjectPtr() == nullptr || !child->GetGameObjectPtr()->IsActive()))
            continue;
        if (!NameEquals(*child, path, segmentLength))
            continue;
        if (slash == nullptr)
            return child;
        // An active-only walk stays active-only below: an object under an inactive one is inactive.
        if (Transform* found = child->FindRelativeTransformWithPath(slash + 1, activeOnly))
            return found;
    }
    return nullptr;
}

// Searches the active game objects for one whose name begins the path, then follows the rest
// through active children. A leading slash admits only roots; without it the first object may sit
// anywhere in a tree.
Transform* FindActiveTransformWithPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const bool absolute = path[0] == '/';
    const char* text = absolute ? path + 1 : path;
    if (*text == '\0')
        return nullptr;
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    Transform* result = nullptr;
    // Reports whether this object led to a match, so a failed one lets the search go on with the
    // next object of the same name.
    auto tryObject = [&](GameObject& gameObject)
    {
        const char* name = gameObject.GetName();
        const size_t length = std::strlen(name);
        if (std::strncmp(name, text, length) != 0)
            return false;
        Transform* transform = gameObject.QueryTransform();
        if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
            return false;
        // For "/Root/Arm" and an object named "Root" the rest is "/Arm"; the slash is dropped so
        // that the relative lookup does not take it for a new absolute path. An empty rest means
        // the object itself is the result.
        const char* rest = text + length;
        if (*rest == '/')
            ++rest;
        result = *rest == '\0' ? transform : transform->FindRelativeTransformWithPath(rest, true);
        return result != nullptr;
    };
    // Tagged objects are searched before untagged ones, which decides the winner when several
    // objects match the same path.
    for (List<GameObject>* list : {&lists->tagged, &lists->untagged})
    {
        for (ListNode<GameObject>* node = list->Front(); node != nullptr; node = list->Next(*node))
        {
            if (tryObject(*node->GetData()))
                return result;
        }
    }
    return nullptr;
}

// Tests this transform first, then its descendants in walk order, inactive ones included. The
// first match wins, and the name is compared whole, so a slash in it has no special meaning.
Transform* Transform::FindDescendantByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    auto named = [name](const Transform& transform)
    {
        const GameObject* gameObject = transform.GetGameObjectPtr();
        return gameObject != nullptr && std::strcmp(gameObject->GetName(), name) == 0;
    };
    if (named(*this))
        return this;
    Transform* found = nullptr;
    WalkDescendants(*this,
                    [&](Transform& child)
                    {
                        if (!named(child))
                            return HierarchyWalkStep::kDescend;
                        found = &child;
                        return HierarchyWalkStep::kStop;
                    });
    return found;
}

// The separator is written only between elements, so "Root" and then "Arm" give "Root/Arm" without
// a leading slash.
void AppendTransformPathElement(core::string& path, const char* name)
{
    if (!path.empty())
        path += "/";
    path += name;
}

// For Hand below Arm below Root, a stop at Root gives "Arm/Hand" and a null stop gives
// "Root/Arm/Hand". A stop that is not an ancestor has the same effect as null, and stopping at the
// transform itself gives an empty path.
core::string Transform::CalculateTransformPath(const Transform* stop) const
{
    core::string path(kMemTransform);
    path.reserve(512);
    if (this == stop)
        return path;
    // Collected bottom-up, written top-down.
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    for (const Transform* t = this; t != nullptr && t != stop; t = t->m_Father)
        chain.push_back(t);
    // Counts down with the decrement inside the test, because an unsigned index would never become
    // negative.
    for (size_t i = chain.size(); i-- > 0;)
        AppendTransformPathElement(path, TransformCpp::GameObjectName(chain[i]));
    return path;
}

// --- scenes and messages ---

QuarnScene* Transform::GetScene()
{
    // A transform below a root normally has no scene of its own and takes the root's. The result
    // can be null when the root is in no scene.
    if (m_Scene != nullptr)
        return m_Scene;
    return GetRoot().m_Scene;
}

// Sends one message to this game object and to those of all descendants. The same data object is
// passed to every receiver, so a handler that alters it affects the later ones.
void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    // A message no class handles reaches nobody; the walk is needed only for the warning each game
    // object gives while messages are disallowed.
    if (!GetMessageHandler().HasAnyMessageCallback(message.messageID) &&
        (GetDisallowedCallFlags() & kDisallowSendMessage) == 0)
        return;
    // Pre-order; children by index with the count read each time: a handler may change the children.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, data);
    WalkDescendants(*this,
                    [&message, &data](Transform& child)
                    {
                        if (GameObject* gameObject = child.GetGameObjectPtr())
                            gameObject->SendMessageAny(message, data);
                        return HierarchyWalkStep::kDescend;
                    });
}

// --- change tracking ---

void Transform::MarkSubtree(uint64_t selfSystems, uint64_t descendantSystems)
{
    // Goes through GetTransformAccess so that no job is still using the changed bits while they
    // are written.
    MarkSlotSubtree(GetTransformAccess(), selfSystems, descendantSystems);
}

// Reads this transform's bit of the has-changed system. Without a record there is no place for the
// bit, and the answer is false.
bool Transform::GetHasChanged()
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return false;
    return (access.hierarchy->changedBits[access.index] & GetHasChangedSystemMask()) != 0;
}

void Transform::SetHasChanged(bool changed)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy != nullptr)
        SetTransformChanged(*access.hierarchy, static_cast<int32_t>(access.index), GetHasChangedSystemMask(), changed);
}

// Only adds interest bits for the new component, since nothing already present can lose its
// interest through an addition. Without a record there is nothing to update.
void Transform::OnComponentAdded(Component& component)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->AddClassInterest(*access.hierarchy, access.index, component);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        dispatch->AddClassInterest(*access.hierarchy, access.index, component);
}

// The interests are computed anew instead of clearing the component's bits, because another
// component on the same game object may want the same system.
void Transform::OnComponentRemoved(Component& component)
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->RecomputeClassInterest(*access.hierarchy, access.index, component);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        dispatch->RecomputeClassInterest(*access.hierarchy, access.index, component);
}

// Computes all interests of this slot anew, for use when the bits cannot be brought up to date one
// component at a time.
void Transform::UpdateSystemInterests()
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->RecomputeClassInterest(*access.hierarchy, access.index);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        dispatch->RecomputeClassInterest(*access.hierarchy, access.index);
}

// Marking sets bits in the record, while this puts the record before the dispatch. Callers mark
// first and queue afterwards.
void Transform::QueueForChangeDispatch()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch != nullptr && m_HierarchySlot.hierarchy != nullptr)
        dispatch->QueueHierarchy(*m_HierarchySlot.hierarchy);
}

// --- serialized values ---

void Transform::CopySerializedToSlot()
{
    // Does nothing without a record; the members then stay the only copy until one is built.
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    SetLocalTRS(*access.hierarchy, static_cast<int32_t>(access.index), m_LocalPosition, m_LocalRotation,
                m_LocalScale);
    // Unmarked for every other system (a read marks nothing), but a write-back must not leave out its next
    // write over values it did not write, nor a layout a local position its rectangle did not lay out.
    const uint64_t written = GetWriteBackSystemMask() | s_PendingMoveWatchMask;
    MarkSubtree(written, written);
}

// Brings the members up to date with the slot, which is where changes made at run time are stored.
// Without a slot the members are already current.
void Transform::CopySlotToSerialized()
{
    const TransformAccess access = GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const TransformTRS& trs = access.hierarchy->localTRS[access.index];
    m_LocalPosition = ToVector3(trs.position);
    m_LocalRotation = trs.rotation;
    m_LocalScale = ToVector3(trs.scale);
}

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    // Writing must see the present values, not those from the last load. Decided at compile time,
    // so reading passes do not contain the copy.
    if constexpr (TransferFunction::IsWriting())
        CopySlotToSerialized();
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation");
    transfer.Transfer(m_LocalPosition, "m_LocalPosition");
    transfer.Transfer(m_LocalScale, "m_LocalScale");
    // A transfer that skips scene links handles only the local values and leaves the father and
    // children as they are.
    if (!transfer.SkipsSceneLinks())
    {
        transfer.Transfer(m_Children, "m_Children", kMetaHidden | kMetaFollowReference);
        // A remapping pass may point the entries at other transforms.
        if constexpr (TransferFunction::IsReadingAny() || TransferFunction::IsRemapping())
            NoteChildListChange();
        TransferDirectReference(transfer, m_Father, "m_Father", kMetaHidden);
    }
    // Reading marks nothing: the values reach the change dispatch when the transform wakes up.
    if constexpr (TransferFunction::IsReadingAny())
    {
        // If the transform already has a slot, the values just read must replace the old ones
        // there, or the next write would copy the old ones back over the members.
        CopySerializedToSlot();
        // The father just read has passed no loop check, so earlier findings that a chain reaches
        // a root no longer hold.
        ForgetAcyclicFathers();
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Transform)

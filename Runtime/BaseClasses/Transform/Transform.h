#pragma once
// Transform (class ID 4): a game object's place in the world, always at index 0 of its component
// list. The component owns the tree (father, ordered children, its place in its scene's root list)
// and a serialized copy of its local position, rotation and scale; the live values sit in the slot
// of the TransformHierarchy shared by its whole tree (m_HierarchySlot); while it loads, the
// serialized fields are authoritative (at the class). It re-parents under the engine's rules with
// their messages, keeps sibling order, finds transforms by name and path, marks changes for the
// change dispatch and reads and writes its fields. Threads: main thread; every operation on slot
// data first completes the hierarchy's job fence.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class MessageIdentifier;
class QuarnScene;
struct MessageData;
struct TransformHierarchy;
struct TransformWriteBack;
struct Vector2f;
namespace TransformHierarchyLinksCpp
{
struct Rebuilder;
}

// While a transform is being loaded it has no hierarchy and its serialized fields are authoritative;
// the accessors then read and write those fields. The hierarchy is built when it wakes up.
class Transform : public Component
{
    QUARN_DECLARE_OBJECT(Transform, Component)
    // m_LocalRotation, m_LocalPosition, m_LocalScale, then (unless the transfer skips scene links)
    // m_Children and m_Father.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    enum class SetParentMode
    {
        WorldPositionStays = 1, // the world placement is kept as far as the new father allows
        LocalValuesStay = 2,    // the local values are kept; the world placement follows the father
    };

    Transform(MemLabelId label, ObjectCreationMode mode);

    // Class set-up: RegisterHasChangedSystem and RegisterWriteBackSystem, and their clean-up.
    static void InitializeClass()
    {
        RegisterHasChangedSystem();
        RegisterWriteBackSystem();
    }
    static void CleanupClass()
    {
        UnregisterWriteBackSystem();
        UnregisterHasChangedSystem();
    }
    // The handlers of "OnDidAddComponent" / "OnDidRemoveComponent" and the never-queued change
    // system "gHasChangedDeprecatedSystem" (kinds 0, 1, 2, bound to the Transform class).
    static void RegisterHasChangedSystem();
    static void UnregisterHasChangedSystem();
    // The single bit of the hasChanged system (0 before the class is initialised).
    static uint64_t GetHasChangedSystemMask();
    // The write-back stamps' never-queued change systems "gWriteBackPositionSystem" (kinds 0 and 4) and
    // "gWriteBackRotationSystem" (kinds 1 and 4), bound to the Transform class (Transform/TransformWriteBack.cpp),
    // and their bits (0 before the class is initialised).
    static void RegisterWriteBackSystem();
    static void UnregisterWriteBackSystem();
    static uint64_t GetWriteBackSystemMask();
    // Counts the changes that may have moved or turned a transform a write-back wrote (its position,
    // rotation, father, or an ancestor's pose or scale, not its own scale; the write-backs' own writes
    // included), through
    // the never-queued system "gWriteBackWatchSystem" each written transform follows. A write-back that
    // finds the count as it left it after its last writes knows that no transform it wrote moved since,
    // without visiting them.
    static uint32_t GetWriteBackWatchedChanges() { return s_WriteBackWatchedChanges.load(std::memory_order_relaxed); }
    // Counts the markings that may have moved a rectangle transform's local position away from its
    // laid-out one, through the never-queued system the rectangle transforms follow (its bit, given by
    // RectTransform's class set-up, 0 without it): the marks of the rectangles' own stores, which keep the
    // laid-out position with the local one, leave it out. While it and the counts of slot and child list
    // changes stand, no subtree read without a pending move has gained one.
    static uint64_t GetPendingMoveWatchMask() { return s_PendingMoveWatchMask; }
    static void SetPendingMoveWatchMask(uint64_t systems) { s_PendingMoveWatchMask = systems; }
    static uint64_t GetPendingMoveWatchedChanges()
    {
        return s_PendingMoveWatchedChanges.load(std::memory_order_relaxed);
    }

    // --- Object overrides ---
    // Identity serialized values; the slot is not touched.
    void Reset() override;
    // Leaves the scene root list; a transform still linked into a tree is taken out of it first (its
    // children become roots of their own) so that no slot or list keeps pointing at it.
    void PreDestroyCleanup() override;
    // Builds the tree's hierarchy when there is none; mode 0 copies the serialized values into the
    // slot and marks them changed; a root that is not persistent joins a scene's root list.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Repairs non-finite values, unnormalised rotations, a father chain that loops back to this
    // transform, and broken child links (each link repair logged).
    void CheckConsistency() override;
    // Called after this transform replaced another one of the game object; derived classes take
    // over what the plain transform cannot carry (a rectangle transform its anchored position).
    virtual void OnReplacedTransform() {}
    // Around a re-parenting that keeps the world placement: a derived class records what the plain
    // transform's world values do not carry and restores it afterwards (a rectangle transform its
    // world rectangle). Called only with SetParentMode::WorldPositionStays.
    virtual void RecordWorldPlacement() {}
    virtual void RestoreWorldPlacement() {}
    // Before a re-parenting that keeps the local values: a derived class settles what it derives from
    // the local values under the old parent (a rectangle transform folds direct moves into its anchored
    // position). Called only with SetParentMode::LocalValuesStay.
    virtual void SettleLocalValues() {}

    // --- the tree ---
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    Transform& GetChild(size_t index) const { return *m_Children[index]; }
    // -1 when `child` is not a direct child.
    int32_t GetChildIndex(const Transform& child) const;
    // Grows whenever any transform's child list may have changed (a child added, removed, reordered,
    // replaced, read or repaired), so that a record of a transform's children kept between frames can
    // tell that it may have gone stale. Read on the main thread; loading threads also count.
    static uint64_t GetChildListChangeCount() { return s_ChildListChanges.load(std::memory_order_relaxed); }
    // The child's position in the father's children, or the child count when it is not there.
    static size_t FindChildEntry(const Transform& father, const Transform& child);
    // True when the father is now `parent`. Refused with an error while this game object or the new
    // father's is being destroyed, or while the old (else the new) father's game object is being
    // activated or deactivated; refused silently when `parent` is this transform or below it. Sends
    // the parent-change messages, keeps the scene root lists and the hierarchy records in step.
    bool SetParent(Transform* parent, SetParentMode mode = SetParentMode::WorldPositionStays);
    // True when `other` is this transform or one of its ancestors.
    bool IsChildOf(const Transform& other) const;
    bool IsChildOrSameTransform(const Transform& ancestor) const { return IsChildOf(ancestor); }
    int32_t GetDepth() const;
    Transform& GetRoot();
    // Number of transforms of the whole tree.
    int32_t GetHierarchyTransformCount();
    // Moves this transform within its father's children (index clamped to the last place); with
    // notify, hierarchy kind 2, change kind 5 and "OnTransformChildrenChanged" follow.
    void SetSiblingIndex(int32_t index, bool notify = true);
    void SetAsFirstSibling() { SetSiblingIndex(0, true); }
    // 0 without father; the child count when not found.
    int32_t GetSiblingIndex() const;

    // --- look-up by name and path ---
    // Path segments separated by "/", ".." for the father, a leading "/" searching the active game
    // objects; null for any unmatched segment or past 2000 nested calls.
    Transform* FindRelativeTransformWithPath(const char* path, bool activeOnly);
    // This transform first, then each child's subtree in order.
    Transform* FindDescendantByName(const char* name);
    // Names from below `stop` (or the root) down to this transform joined by "/".
    core::string CalculateTransformPath(const Transform* stop) const;

    // --- scenes ---
    // Its own scene when listed in a root list, otherwise its root's.
    QuarnScene* GetScene();
    QuarnScene* GetListedScene() const { return m_Scene; }
    bool IsInSceneRootList() const { return m_SceneRootLink.IsInList(); }
    // No father and not persistent.
    bool IsSceneRootCandidate() const { return m_Father == nullptr && !IsPersistent(); }

    // To this game object, then each child's subtree in order.
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

    // --- change tracking ---
    bool GetHasChanged();
    void SetHasChanged(bool changed);
    // Handlers of "OnDidAddComponent" / "OnDidRemoveComponent": the slot's class interests follow.
    void OnComponentAdded(Component& component);
    void OnComponentRemoved(Component& component);
    void UpdateSystemInterests();
    void QueueForChangeDispatch();
    // The marking every setter does, for systems that write slots directly (the animation
    // write-back): the slot gains selfSystems, every other slot of its subtree descendantSystems, each
    // filtered by the slot's interest; nothing is queued. A null access does nothing.
    // Inline: write-backs mark thousands of slots a frame.
    static void MarkSlotSubtree(const TransformAccess& access, uint64_t selfSystems, uint64_t descendantSystems)
    {
        if (access.hierarchy == nullptr)
            return;
        TransformHierarchy& hierarchy = *access.hierarchy;
        const int32_t top = static_cast<int32_t>(access.index);
        const int32_t topDepth = hierarchy.depth[top];
        uint64_t any = 0;
        for (int32_t slot = top; slot >= 0; slot = NextInSubtree(hierarchy, slot, topDepth))
        {
            const uint64_t bits = (slot == top ? selfSystems : descendantSystems) & hierarchy.interestBits[slot];
            hierarchy.changedBits[slot] |= bits;
            any |= bits;
        }
        hierarchy.anyChanged |= any;
        if ((any & s_WriteBackWatchMask) != 0)
            s_WriteBackWatchedChanges.fetch_add(1, std::memory_order_relaxed);
        if ((any & s_PendingMoveWatchMask) != 0)
            s_PendingMoveWatchedChanges.fetch_add(1, std::memory_order_relaxed);
    }

    // MarkSlotSubtree's marking of slots that have no descendants, over one hierarchy: a layout run marks
    // every slot it moves, so the hierarchy's sum and the watch system's count are added once at the end
    // (Apply) and the arrays are taken once.
    class LeafSlotMarks
    {
    public:
        // Its marks are a layout's own moves, which store the laid-out position with the local one: no
        // pending move for the watch to count.
        LeafSlotMarks(TransformHierarchy& hierarchy, uint64_t selfSystems)
            : m_Changed(hierarchy.changedBits), m_Interest(hierarchy.interestBits),
              m_Self(selfSystems & ~s_PendingMoveWatchMask),
              m_Watched(s_WriteBackWatchMask)
        {
        }
        void Mark(int32_t slot) { Mark(slot, m_Self); }
        // The slot marked with selfSystems in place of the marks' own.
        void Mark(int32_t slot, uint64_t selfSystems)
        {
            const uint64_t bits = selfSystems & m_Interest[slot];
            m_Changed[slot] |= bits;
            m_Any |= bits;
            m_WatchedChanges += (bits & m_Watched) != 0 ? 1u : 0u;
        }
        void Apply(TransformHierarchy& hierarchy) const
        {
            hierarchy.anyChanged |= m_Any;
            // Written only when a watched system was marked, as MarkSlotSubtree does: the animation's
            // write-backs of separate hierarchies run on several threads at once.
            if (m_WatchedChanges != 0)
                s_WriteBackWatchedChanges.fetch_add(m_WatchedChanges, std::memory_order_relaxed);
            // Only marks given their own systems (a writer outside the layout, as the animation's
            // write-back) can hold the pending-move watch: the layout's own have it taken out.
            if ((m_Any & s_PendingMoveWatchMask) != 0)
                s_PendingMoveWatchedChanges.fetch_add(1, std::memory_order_relaxed);
        }

    private:
        uint64_t* m_Changed;
        const uint64_t* m_Interest;
        uint64_t m_Self;
        uint64_t m_Watched;
        uint64_t m_Any = 0;
        uint32_t m_WatchedChanges = 0;
    };

    // --- serialized values and the slot ---
    void CopySerializedToSlot();
    void CopySlotToSerialized();
    // Completes a pending job fence of the hierarchy first.
    TransformAccess GetTransformAccess();
    TransformAccess GetTransformAccessUnsynced() const { return m_HierarchySlot; }
    // Grows whenever any transform's slot changes (its hierarchy or its index), so that slots kept
    // beside their transforms (the animation write-back's) can tell that they may have gone stale.
    // Any thread; slots change on the main thread and loading threads.
    static uint64_t GetSlotChangeCount() { return s_SlotChanges.load(std::memory_order_relaxed); }
    bool HasHierarchy() const { return m_HierarchySlot.hierarchy != nullptr; }

    // --- hierarchy maintenance (Transform/TransformHierarchyLinks.cpp) ---
    int32_t CountTransformsInSubtree() const;
    // Grows the hierarchy (to twice the need) before a subtree of `slotsToAdd` arrives.
    void EnsureHierarchyCapacity(int32_t slotsToAdd);
    // A fresh hierarchy of exactly the tree's size, values taken from existing slots or else from
    // the serialized fields.
    void RebuildTransformHierarchy();
    // Rebuilds the trees of several roots at once (their transforms may share old hierarchies).
    static void RebuildTransformHierarchies(Transform* const* roots, size_t count);
    // Writes every slot back into its owner and destroys the hierarchy.
    void TearDownTransformHierarchy();
    void ResizeHierarchy(uint32_t capacity);
    // For `count` slots along the chain from firstSlot (a subtree in pre-order): each owner's
    // m_HierarchySlot, and each slot's parent slot and depth from the owner's m_Father.
    static void UpdateHierarchyLinks(TransformHierarchy& hierarchy, int32_t firstSlot, int32_t count);
    int32_t GetLastDescendantSlot() const;
    // Used by the clone service after the filtered slot copy: `sourceTransforms[i]` is the source
    // of the i-th of the `count` copied slots along the chain from firstSlot, `slotMap` maps source
    // slots to the copy's slots. The copied slots' owners and the first one's parent slot must be set
    // already.
    static void RebuildClonedHierarchyLinks(TransformHierarchy& hierarchy, const Transform* const* sourceTransforms,
                                            const int32_t* slotMap, int32_t firstSlot, int32_t count);
    // The clone service, after copying a subtree into this transform's free slots (first..last,
    // parent slot and links rebuilt): `root` becomes the last child and its slots join the chain after
    // `after` (this transform's last descendant before the copy).
    void AdoptClonedSubtree(Transform& root, int32_t after, int32_t firstSlot, int32_t lastSlot);
    // The destroy path, after a root left its scene's root list.
    void DetachForDestroy();
    // This transform (unattached) takes `old`'s father, children, scene link and slot.
    void TakeOverFrom(Transform& old);
    // Merges this transform into `kept` (which stays): kept takes this one's place under its father
    // unless it has one, adopts its children and its scene; with copyLocal, its local values.
    void MergeInto(Transform& kept, bool copyLocal);

    // --- spatial values (Transform/TransformSpatial.cpp) ---
    Vector3f GetLocalPosition();
    Quaternionf GetLocalRotation();
    Vector3f GetLocalScale();
    Vector3f GetPosition();
    Quaternionf GetRotation();
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation);
    uint8_t GetCombinedScaleClass();
    Matrix4x4f GetLocalToWorldMatrix();
    Matrix4x4f GetWorldToLocalMatrix();
    Matrix4x4f GetLocalToWorldMatrixNoScale();
    Matrix4x4f GetWorldToLocalMatrixNoScale();
    Matrix3x3f GetWorldScaleMatrix();
    Vector3f GetWorldScaleLossy();
    Vector3f TransformPoint(const Vector3f& point);
    Vector3f TransformVector(const Vector3f& vector);
    Vector3f TransformDirection(const Vector3f& direction);
    Vector3f InverseTransformPoint(const Vector3f& point);
    Vector3f InverseTransformVector(const Vector3f& vector);
    Vector3f InverseTransformDirection(const Vector3f& direction);

    void SetLocalPosition(const Vector3f& position);
    void SetPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetRotation(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    // Returns whether the rotation changed.
    bool RotateAroundInternal(const Vector3f& worldAxis, float radians);
    void LookAt(const Vector3f& target, const Vector3f& up);
    // For systems that write many transforms and queue once.
    void SetPositionNoQueue(const Vector3f& position);
    void SetRotationNoQueue(const Quaternionf& rotation);
    void SetLocalPositionExcept(const Vector3f& position, uint64_t excludedSystems);
    void SetLocalPositionMarking(const Vector3f& position, uint64_t extraSystems);
    void SetLocalRotationMarking(const Quaternionf& rotation, uint64_t extraSystems);
    void SetLocalScaleMarking(const Vector3f& scale, uint64_t extraSystems);
    // World placement with a world rotation-and-scale matrix; returns whether anything changed.
    bool SetWorldPositionRotationAndScale(const Vector3f& position, const Quaternionf& rotation,
                                          const Matrix3x3f& worldScale);

    // --- write-backs (Transform/TransformWriteBack.cpp) ---
    // The world position becomes (x, y, the world z it has), as reading the position and writing it with
    // new x and y does, and state.rotation the world rotation after it. Returns false, leaving out the write,
    // when `state` wrote this transform last, with the same x and y bits, and the position stamp says
    // nothing moved it since: the write would store nothing. The rotation is read again only when the
    // rotation stamp says it may have changed.
    bool WriteBackPosition2D(const Vector2f& position, TransformWriteBack& state);
    // WriteBackPosition2D, then the turn about the own z from appliedDegrees to zDegrees as seen from +z
    // (a transform whose world rotation turns +z away turns the other way), as Rotate(0, 0, the
    // difference) in its own space does; none when the angle is the one applied. Returns the degrees
    // applied after it, the angle the next write-back starts from.
    float WriteBackPose2D(const Vector2f& position, float zDegrees, float appliedDegrees, TransformWriteBack& state);

protected:
    ~Transform() override = default;

private:
    friend class QuarnScene;
    friend struct TransformHierarchyLinksCpp::Rebuilder;
    // A hierarchy for a transform that has none (loaded data still asleep, objects built in code).
    void EnsureHasHierarchy();
    void RemoveFromChildren(Transform& child);
    // The first transform on the way up from this one (this one included) that is its own ancestor, or
    // null when the way up reaches a root. Only broken data ties such a loop.
    Transform* FindFatherLoopEntry() const;
    // Cuts the loop the way up from this transform runs into, at the transform where it enters it,
    // logging `error` for that transform; returns it (null when there is no loop).
    Transform* CutFatherLoop(const char* error);
    // After a father was set that could tie a loop: no transform is known to reach a root any more.
    static void ForgetAcyclicFathers();
    // IsChildOf(ancestor) through the hierarchy records when both have one.
    bool IsBelowOrSame(const Transform& ancestor) const;
    // The storage side of a re-parenting (old father already left, new one still without S).
    uint32_t MoveSubtree(Transform* oldFather, Transform* newFather);
    // Marks the kinds on this transform and its descendants, filtered by interest.
    void MarkSubtree(uint64_t selfSystems, uint64_t descendantSystems);
    bool StorePosition(TransformAccess access, const Vector3f& local);
    // SetPosition(x, y, the world z it has). True when writing the same again would store nothing (through
    // identity levels only, with finite values: the stored values give back the written ones).
    bool SetPositionKeepingWorldZ(float x, float y);
    bool StoreRotation(TransformAccess access, const Quaternionf& local);
    void MarkAndQueue(TransformAccess access, uint64_t self, uint64_t descendants, bool queue);

    // The watch system's bit (0 before the class is initialised) and the count of its changes.
    static inline uint64_t s_WriteBackWatchMask = 0;
    static inline std::atomic<uint32_t> s_WriteBackWatchedChanges{0};
    static inline uint64_t s_PendingMoveWatchMask = 0;
    static inline std::atomic<uint64_t> s_PendingMoveWatchedChanges{0};
    static void NoteChildListChange() { s_ChildListChanges.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<uint64_t> s_ChildListChanges{0};
    // Every change of m_HierarchySlot goes through here; the slot takes the layout position beside it.
    void SetHierarchySlot(const TransformAccess& access)
    {
        m_HierarchySlot = access;
        if (access.hierarchy != nullptr)
        {
            access.hierarchy->layoutPosition[access.index] = m_LayoutPosition;
            access.hierarchy->layoutStamp[access.index] = kUnknownLayoutStamp;
        }
        s_SlotChanges.fetch_add(1, std::memory_order_relaxed);
    }
    static inline std::atomic<uint64_t> s_SlotChanges{0};

    TransformAccess m_HierarchySlot;

protected:
    // A rectangle transform's laid-out local position, w 1 (RectTransform); w 0 for any other transform.
    // Kept beside the slot too (TransformHierarchy::layoutPosition): every store goes through here.
    void SetLayoutPosition(const Vector4f& position)
    {
        m_LayoutPosition = position;
        if (m_HierarchySlot.hierarchy != nullptr)
            m_HierarchySlot.hierarchy->layoutPosition[m_HierarchySlot.index] = position;
    }
    // The same store of x and y alone (z and w stay as both copies hold them), from a caller holding the
    // slot's copy: a layout run's loop over one hierarchy.
    void SetLayoutPositionXYBeside(float x, float y, Vector4f& slotCopy)
    {
        m_LayoutPosition.x = x;
        m_LayoutPosition.y = y;
        slotCopy.x = x;
        slotCopy.y = y;
    }
    const Vector4f& GetLayoutPosition() const { return m_LayoutPosition; }

private:
    Vector4f m_LayoutPosition{0.0f};
    // The write-back state whose write came last (compared, never followed), null before any.
    const TransformWriteBack* m_LastWriteBack = nullptr;
    Quaternionf m_LocalRotation = Quaternionf::Identity();
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    dynamic_array<Transform*> m_Children{kMemTransform};
    Transform* m_Father = nullptr;
    ListNode<Transform> m_SceneRootLink{this};
    QuarnScene* m_Scene = nullptr;
    // The stamp of the father-cycle check that saw this transform reach a root (see IsInFatherCycle).
    mutable uint32_t m_AcyclicStamp = 0;
};

// How a walk over a transform's descendants goes on after visiting one.
enum class HierarchyWalkStep
{
    kSkipChildren, // on with the visited transform's next sibling
    kDescend,      // into the visited transform's children first
    kStop,         // the walk ends
};

// Visits the descendants of `top` (not `top` itself) depth first in child order, with a stack of its
// own: a tree may be deeper than calls could nest. Children are taken by index with the count read
// again each time, so a visit may change them. `visit(Transform&)` returns how to go on;
// `leave(Transform&)` runs once a transform's children are done, `top` last. False when a visit stopped
// the walk (then nothing more is left).
template <class Visit, class Leave> bool WalkDescendants(Transform& top, Visit visit, Leave leave)
{
    if (top.GetChildrenCount() == 0)
    {
        leave(top);
        return true;
    }
    struct Frame
    {
        Transform* transform;
        size_t nextChild;
    };
    dynamic_array<Frame> frames(kMemTempAlloc);
    frames.push_back(Frame{&top, 0});
    while (!frames.empty())
    {
        Frame& frame = frames.back();
        if (frame.nextChild >= frame.transform->GetChildrenCount())
        {
            Transform* done = frame.transform;
            frames.pop_back();
            leave(*done);
            continue;
        }
        Transform& child = frame.transform->GetChild(frame.nextChild++);
        switch (visit(child))
        {
            case HierarchyWalkStep::kStop:
                return false;
            case HierarchyWalkStep::kDescend:
                frames.push_back(Frame{&child, 0});
                break;
            case HierarchyWalkStep::kSkipChildren:
                break;
        }
    }
    return true;
}
template <class Visit> bool WalkDescendants(Transform& top, Visit visit)
{
    return WalkDescendants(top, visit, [](Transform&) {});
}

// Appends "/" and the name, or just the name to an empty path.
void AppendTransformPathElement(core::string& path, const char* name);
// A transform found from the active game objects (tagged first); a leading "/" requires a root.
Transform* FindActiveTransformWithPath(const char* path);
// The change dispatch's / hierarchy dispatch's systems registered with a component type (the clone
// service keeps only these when it copies slots).
uint64_t GetTypeFilteredChangeSystems();
uint32_t GetTypeFilteredHierarchySystems();

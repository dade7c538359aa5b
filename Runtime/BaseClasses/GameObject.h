#pragma once
// GameObject (class ID 1): the scene object. A named holder of components with a layer, a tag and an active flag; its
// Transform (or RectTransform) stays at index 0 of the component list. The game object lists its components and sets
// their back references but does not own them: destroying it frees only the list. Activity in the hierarchy follows the
// parent's (the hierarchy itself lives in Transform); activation wakes components through an awake queue and
// deactivation calls each component's Deactivate. While active in the hierarchy the object sits in one of the two
// active lists (ActiveGameObjectLists).
//
// Threads: main thread.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/DeactivateOperation.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class AwakeFromLoadQueue;
class MessageIdentifier;
class Transform;

// One entry of a game object's component list: the component and its class's runtime type index,
// so that type queries and message sends never touch the component itself.
struct ComponentPair
{
    int32_t typeIndex = 0;
    Component* component = nullptr;

    // Stored as one field "component" ("PPtr<Component>"); the type index is not stored but taken
    // from the component after reading.
    static const char* GetTypeString() { return "ComponentPair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class GameObject : public EditorExtension
{
    QUARN_DECLARE_OBJECT(GameObject, EditorExtension)
    // Version 6: m_Component (left out when the transfer skips scene links), m_Layer, m_Name, m_Tag,
    // m_IsActive. The converting reader also accepts the component list of version 4 and older.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    using Container = dynamic_array<ComponentPair>;

    // Activation state bits.
    static constexpr uint32_t kActivatingChildren = 1;
    static constexpr uint32_t kActivatingComponents = 2;
    static constexpr uint32_t kDeactivatingChildren = 4;
    static constexpr uint32_t kDeactivatingComponents = 8;
    static constexpr uint32_t kBeingDestroyed = 16; // set once, never cleared
    static constexpr uint32_t kActivationInProgressMask =
        kActivatingChildren | kActivatingComponents | kDeactivatingChildren | kDeactivatingComponents;

    static constexpr uint32_t kLayerCount = 32;
    static constexpr uint8_t kActiveCacheUnknown = 255;

    GameObject(MemLabelId label, ObjectCreationMode mode);

    // Create and free the active lists.
    static void InitializeClass();
    static void CleanupClass();

    // --- Object overrides ---
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Repairs a loaded object's component list; every repair is logged as an error.
    void CheckConsistency() override;
    const char* GetName() const override { return m_Name.c_str() != nullptr ? m_Name.c_str() : ""; }
    void SetName(const char* name) override;
    // Its own flags, then the same flags on every component.
    void SetHideFlags(uint32_t flags) override;

    // --- activity ---
    // Active in the hierarchy: its own flag, not persistent, and its parent's game object active.
    bool IsActive() const;
    bool IsSelfActive() const { return m_IsActive; }
    // Forgets the cached activity, so the next IsActive looks again (objects just read from a file).
    void ResetActiveCache();
    void SetActive(bool active);
    // Refused (logged) while the object is being destroyed. Both are refused (logged, nothing
    // changed) while the object is itself being activated or deactivated.
    void Activate();
    void Deactivate(DeactivateOperation operation);
    // Recomputes activity for the object and its descendants; components of objects that became
    // active are woken (AwakeFromLoad, Activate) after the whole hierarchy was walked, components
    // of objects that became inactive get Deactivate(operation), children first.
    void ActivateAwakeRecursively(DeactivateOperation operation);
    // After a change of parent: the same, when the object's activity was ever computed; the new
    // ancestors learn whether anything below them may change with their activation.
    void RefreshActivation();
    // After its transform was linked below a new parent without RefreshActivation (the clone service
    // links copies whose activity is still to be computed): the new ancestors learn it.
    void NoteLinkedBelowParent() const;
    uint32_t GetActivationState() const { return m_ActivationState; }
    bool IsDestroying() const { return (m_ActivationState & kBeingDestroyed) != 0; }
    // Marks the object as being destroyed and tells every component.
    void WillDestroyGameObject();
    // One object's part of ActivateAwakeRecursively: its activity as recomputed.
    struct ActivationStep
    {
        bool active = false;
        bool changed = false;
        uint32_t destroying = 0;
    };

    // --- layer, tag, name ---
    uint32_t GetLayer() const { return m_Layer; }
    // Layers 0-31; others are refused (logged). Sends "OnLayersChanged".
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    // Takes effect on the active lists at the next activation or awake.
    void SetTag(uint16_t tag) { m_Tag = tag; }
    // Layer, tag, own active flag and name (cloning).
    void CopyFrom(const GameObject& source);
    bool IsMarkedStatic() const { return false; }
    // The handle of the scene its transform belongs to, else of the active scene, else -1.
    int32_t GetSceneHandle() const;

    // --- component list ---
    size_t GetComponentCount() const { return m_Component.size(); }
    Component* GetComponentPtrAtIndex(size_t index) const { return m_Component[index].component; }
    int32_t GetComponentTypeIndexAtIndex(size_t index) const { return m_Component[index].typeIndex; }
    // -1 when the component is not listed.
    int32_t GetComponentIndex(const Component* component) const;
    // The first component whose class is `type` or derives from it.
    Component* QueryComponentByType(const TypeRecord* type) const;
    // The first component whose class is exactly `type`.
    Component* QueryComponentByExactType(const TypeRecord* type) const;
    template <class T> T* QueryComponent() const { return static_cast<T*>(QueryComponentByType(T::GetTypeStatic())); }
    Transform* QueryTransform() const;
    // Asks for the component list's memory (a hint for loops that look ahead; nothing is read).
    void PrefetchComponentList() const
    {
        if (!m_Component.empty())
            __builtin_prefetch(m_Component.data());
    }

    // Appends the component and attaches it (back reference, hide flags, messages mask, awake).
    void AddComponentInternal(Component* component);
    // Appends the component and sets its back reference, nothing more (built-in objects from code).
    void AddComponentNoAwake(Component* component);
    // Inserts the component at index 0 and attaches it (a transform for an object that has none).
    void InsertComponentAtFront(Component* component);
    // Replaces the transform at index 0 by one of another class: the new one takes the old one's
    // father, children, root-list place and hierarchy slot, the slot's class interests are
    // recomputed, the old transform is destroyed, the replacement is dispatched for the slot, and
    // the new transform's OnReplacedTransform runs last. Refused (logged) when index 0 holds no
    // transform or the new one is attached.
    void ReplaceTransform(Transform* newTransform);
    // Removes the entry, detaches the component and sends "OnDidRemoveComponent"; the component is
    // not destroyed. Out-of-range indices are refused (logged).
    void RemoveComponentAtIndex(size_t index);
    // The loading path fills the list directly; CheckConsistency repairs what it got.
    Container& GetComponentContainerInternal()
    {
        NoteComponentListChange();
        return m_Component;
    }
    // Grows whenever any game object's component list may have changed (an entry added, removed,
    // replaced or reordered, a list read or repaired, an object destroyed), so that a record of an
    // object's components kept between frames can tell that it may have gone stale. Read on the main
    // thread; loading threads also count (their objects' lists are read there).
    static uint64_t GetComponentListChangeCount() { return s_ComponentListChanges.load(std::memory_order_relaxed); }

    // --- messages ---
    // Delivers the message to every component whose class handles it, in list order. Stops when a
    // handler destroyed the game object.
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);
    // Union of the components' early-message bits.
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    // Recomputes the union (a component whose bits changed asks for it: a script component once its
    // script instance exists) and tells every component when it changed.
    void UpdateSupportedMessages();
    // The same, skipped while no input of the union changed since it was last computed: no component
    // list and no script component's binding changed (an object activated again, whose behaviours
    // each ask on waking, computes it once or not at all).
    void RefreshSupportedMessages();
    // A script component's script object or script changed (its message bits may differ): every
    // object's next RefreshSupportedMessages recomputes. A component whose bits change otherwise asks
    // its object for UpdateSupportedMessages itself.
    static void NoteScriptBindingChange() { s_ScriptBindingChanges.fetch_add(1, std::memory_order_relaxed); }
    // Grows with each such change, so that a record of script components' classes can tell it may be stale.
    static uint64_t GetScriptBindingChangeCount() { return s_ScriptBindingChanges.load(std::memory_order_relaxed); }

protected:
    // Frees the name and the list; listed components are detached, not destroyed.
    ~GameObject() override;

private:
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    // Before the children are visited: refused (logged, false) while this object is being switched;
    // else the activity recomputed and the state set to switching the children.
    bool BeginActivationStep(ActivationStep& step);
    // After the children: the components woken (queued) or deactivated when the activity changed.
    void FinishActivationStep(const ActivationStep& step, DeactivateOperation operation, AwakeFromLoadQueue& queue);
    // True when this object and every descendant are known to be inactive and none is being
    // switched: with this object off itself, a walk would find nothing to change.
    bool IsSettledInactiveSubtree() const;
    // This object's cached activity is not "inactive", or it has such a descendant: every ancestor's
    // m_UnsettledBelow is set (up to the first one already set).
    void NoteUnsettled() const;
    // m_UnsettledBelow from the children, once the walk has settled them.
    void RecomputeUnsettledBelow();
    // Logs and returns true while this object's activation or deactivation is running.
    bool RefuseWhileActivating() const;
    void AttachComponent(Component& component);
    void UpdateActiveListNode();
    void RemoveEntry(size_t index);
    // The component is being destroyed while still listed: drop its entry, no messages.
    void ForgetDestroyedComponent(const Component& component);
    // Transform repairs of CheckConsistency; returns true when more than one transform was found.
    bool CheckTransformConsistency();
    // After reading the list: each entry's type index from its component's class (0 for none).
    void RefreshComponentTypeIndices();
    // The converting reader's path for lists stored as {class ID, component} pairs (version 4 and older).
    void TransferOldComponentList(SafeBinaryRead& transfer);
    friend class Quarn::Component;

    static void NoteComponentListChange() { s_ComponentListChanges.fetch_add(1, std::memory_order_relaxed); }

    // The counts whose standing means that the union computed then still holds.
    struct MessageMaskInputs
    {
        uint64_t componentLists = UINT64_MAX; // no union computed
        uint64_t scriptBindings = UINT64_MAX;
        bool operator==(const MessageMaskInputs&) const = default;
    };
    static MessageMaskInputs CurrentMessageMaskInputs()
    {
        return MessageMaskInputs{GetComponentListChangeCount(), GetScriptBindingChangeCount()};
    }

    static inline std::atomic<uint64_t> s_ComponentListChanges{0};
    static inline std::atomic<uint64_t> s_ScriptBindingChanges{0};
    Container m_Component;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    bool m_IsActive = false;
    mutable uint8_t m_IsActiveCached = kActiveCacheUnknown;
    // False only when every descendant is cached inactive: an activation walk that leaves this object
    // inactive then skips its subtree (activating each object of a deep tree one after another would
    // otherwise walk the rest of the tree each time). Kept true, never falsely false: set when anything
    // below may differ (a new object, a cache other than inactive, a subtree joining), cleared only by
    // a walk or check that saw every descendant inactive, and then on every descendant as well: a set
    // flag has every ancestor's set too, so NoteUnsettled may stop at the first one set.
    mutable bool m_UnsettledBelow = true;
    uint32_t m_ActivationState = 0;
    uint32_t m_SupportedMessages = 0;
    MessageMaskInputs m_SupportedMessagesInputs;
    ConstantString m_Name; // unset reads as ""
    ListNode<GameObject> m_ActiveListNode;
};

// Delivers a message to one object of any class when its class handles it.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);

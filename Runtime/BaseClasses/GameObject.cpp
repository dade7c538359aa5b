#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/ActiveGameObjectLists.h"
#include "Runtime/BaseClasses/GameObjectActivityChanges.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/ConstantStringTransfer.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"

#include <atomic>

QUARN_IMPLEMENT_OBJECT(GameObject, 1, "", TypeFlags::None)

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_ActiveListNode(this)
{
}

GameObject::~GameObject()
{
    NoteComponentListChange();
    // Components outlive the game object when the destroy path has not taken them first; they must
    // not keep a back reference into freed memory.
    for (ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr && pair.component->m_GameObject == this)
            pair.component->m_GameObject = nullptr;
    }
    m_ActiveListNode.RemoveFromList();
}

void GameObject::InitializeClass()
{
    CreateActiveGameObjectLists();
}

void GameObject::CleanupClass()
{
    DestroyActiveGameObjectLists();
}

// --- Object overrides ---

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == AwakeFromLoadMode::DidLoadFromDisk)
        ResetActiveCache();
    UpdateSupportedMessages();
    UpdateActiveListNode();
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t flags)
{
    Super::SetHideFlags(flags);
    for (ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            pair.component->SetHideFlags(flags);
    }
}

// --- activity ---

namespace GameObjectCpp
{
const GameObject* ParentGameObject(const GameObject& gameObject)
{
    if (Transform* transform = gameObject.QueryTransform())
    {
        if (Transform* parent = transform->GetParent())
            return parent->GetGameObjectPtr();
    }
    return nullptr;
}
} // namespace GameObjectCpp

bool GameObject::IsActive() const
{
    if (m_IsActiveCached != kActiveCacheUnknown)
        return m_IsActiveCached != 0;

    // Up through the parents to the first object that settles it (activity known, off itself, or no
    // parent), then each object on the way takes the same answer: a loop, as a tree may be deeper than
    // calls could nest. An object of an asset file is a template, never part of the running scene.
    using GameObjectCpp::ParentGameObject;
    const GameObject* settling = this;
    bool active = false;
    for (;;)
    {
        if (settling->m_IsActiveCached != kActiveCacheUnknown)
        {
            active = settling->m_IsActiveCached != 0;
            break;
        }
        if (!settling->m_IsActive || settling->IsPersistent())
        {
            settling->m_IsActiveCached = 0;
            break;
        }
        const GameObject* parent = ParentGameObject(*settling);
        if (parent == nullptr)
        {
            settling->m_IsActiveCached = 1;
            active = true;
            break;
        }
        settling = parent;
    }
    for (const GameObject* object = this; object != settling; object = ParentGameObject(*object))
        object->m_IsActiveCached = active ? 1 : 0;
    if (active)
        NoteUnsettled();
    return active;
}

void GameObject::ResetActiveCache()
{
    GameObjectActivityChanges::Note();
    m_IsActiveCached = kActiveCacheUnknown;
    NoteUnsettled();
}

void GameObject::NoteUnsettled() const
{
    using GameObjectCpp::ParentGameObject;
    for (const GameObject* parent = ParentGameObject(*this); parent != nullptr && !parent->m_UnsettledBelow;
         parent = ParentGameObject(*parent))
        parent->m_UnsettledBelow = true;
}

void GameObject::NoteLinkedBelowParent() const
{
    if (m_IsActiveCached != 0 || m_UnsettledBelow)
        NoteUnsettled();
}

void GameObject::RecomputeUnsettledBelow()
{
    bool unsettled = false;
    if (Transform* transform = QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount() && !unsettled; ++i)
        {
            const GameObject* child = transform->GetChild(i).GetGameObjectPtr();
            unsettled = child != nullptr && (child->m_IsActiveCached != 0 || child->m_UnsettledBelow);
        }
    }
    m_UnsettledBelow = unsettled;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(DeactivateOperation::Normal);
}

bool GameObject::RefuseWhileActivating() const
{
    // Checked before the flag changes, so a refused call leaves the object as it was.
    QUARN_FAIL_RETURN_IF((m_ActivationState & kActivationInProgressMask) != 0, true,
                         "GameObject is already being activated or deactivated.", GetInstanceID());
    return false;
}

void GameObject::Activate()
{
    if (IsActive() || RefuseWhileActivating())
        return;
    QUARN_FAIL_RETURN_VOID_IF(IsDestroying(), "GameObjects can not be made active when they are being destroyed.",
                              GetInstanceID());
    m_IsActive = true;
    ActivateAwakeRecursively(DeactivateOperation::Normal);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (RefuseWhileActivating())
        return;
    if (!IsActive())
    {
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    ActivateAwakeRecursively(operation);
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue(kMemDynamicArray);
    ActivateAwakeRecursivelyInternal(operation, queue);
    // After the whole hierarchy: a component that wakes sees every object's final activity.
    queue.AwakeFromLoadInScriptOrder(AwakeFromLoadMode::Activate);
}

namespace GameObjectCpp
{
// One object of an activation walk whose children are being visited.
struct ActivationFrame
{
    GameObject* object;
    Transform* transform;
    size_t nextChild;
    GameObject::ActivationStep step;
};
} // namespace GameObjectCpp

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    // Depth first with a stack of its own (a hierarchy may be deeper than calls could nest): each
    // object's activity is set before its children are visited, its components are handled after.
    // Children by index, the count read each time: a component's Deactivate may change the hierarchy.
    // An object that stays inactive with every descendant cached inactive has nothing below it to
    // change: its subtree is not walked.
    using GameObjectCpp::ActivationFrame;
    dynamic_array<ActivationFrame> frames(kMemTempAlloc);
    auto enter = [&frames, operation, &queue](GameObject& object)
    {
        ActivationStep step;
        if (!object.BeginActivationStep(step))
            return;
        if (!step.active && !step.changed && !object.m_UnsettledBelow)
            object.FinishActivationStep(step, operation, queue);
        else
            frames.push_back(ActivationFrame{&object, object.QueryTransform(), 0, step});
    };
    enter(*this);
    while (!frames.empty())
    {
        ActivationFrame& top = frames.back();
        if (top.transform != nullptr && top.nextChild < top.transform->GetChildrenCount())
        {
            if (GameObject* child = top.transform->GetChild(top.nextChild++).GetGameObjectPtr())
                enter(*child);
            continue;
        }
        const ActivationFrame done = top;
        frames.pop_back();
        done.object->FinishActivationStep(done.step, operation, queue);
        done.object->RecomputeUnsettledBelow();
    }
    if (m_IsActiveCached != 0 || m_UnsettledBelow)
        NoteUnsettled();
}

bool GameObject::BeginActivationStep(ActivationStep& step)
{
    QUARN_FAIL_RETURN_IF((m_ActivationState & kActivationInProgressMask) != 0, false,
                         "GameObject is already being activated or deactivated.", GetInstanceID());
    const uint8_t previous = m_IsActiveCached;
    GameObjectActivityChanges::Note();
    m_IsActiveCached = kActiveCacheUnknown;
    step.active = IsActive();
    step.changed = previous == kActiveCacheUnknown || (previous != 0) != step.active;
    step.destroying = m_ActivationState & kBeingDestroyed;
    m_ActivationState = step.destroying | (step.active ? kActivatingChildren : kDeactivatingChildren);
    return true;
}

void GameObject::FinishActivationStep(const ActivationStep& step, DeactivateOperation operation,
                                      AwakeFromLoadQueue& queue)
{
    if (step.changed)
    {
        m_ActivationState = step.destroying | (step.active ? kActivatingComponents : kDeactivatingComponents);
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            if (step.active)
            {
                component->m_GameObject = this;
                queue.AddRegistered(*component);
            }
            else
            {
                component->Deactivate(operation);
            }
        }
        if (step.active)
            UpdateActiveListNode();
        else
            m_ActiveListNode.RemoveFromList();
    }
    m_ActivationState = step.destroying;
}

void GameObject::RefreshActivation()
{
    if (m_IsActiveCached == kActiveCacheUnknown)
    {
        NoteUnsettled();
        return;
    }
    // An object switched off itself stays off under any parent (a pooled copy moving in and out of
    // its container): when the whole subtree is settled off, the walk is skipped.
    if (!m_IsActive && IsSettledInactiveSubtree())
        return;
    ActivateAwakeRecursively(DeactivateOperation::Normal);
}

bool GameObject::IsSettledInactiveSubtree() const
{
    // Every object seen is cleared once the whole subtree was found inactive, not only this one: a flag
    // left set below a cleared one would stop a later NoteUnsettled short of this object.
    dynamic_array<const GameObject*> seen(kMemTempAlloc);
    seen.push_back(this);
    for (size_t next = 0; next < seen.size(); ++next)
    {
        const GameObject* object = seen[next];
        if (object->m_IsActiveCached != 0 || (object->m_ActivationState & kActivationInProgressMask) != 0)
            return false;
        if (!object->m_UnsettledBelow)
            continue; // everything below it is known inactive
        if (Transform* transform = object->QueryTransform())
        {
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            {
                if (const GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                    seen.push_back(child);
            }
        }
    }
    for (const GameObject* object : seen)
        object->m_UnsettledBelow = false;
    return true;
}

void GameObject::WillDestroyGameObject()
{
    m_ActivationState |= kBeingDestroyed;
    NoteComponentListChange();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            component->WillDestroyComponent();
    }
}

void GameObject::UpdateActiveListNode()
{
    m_ActiveListNode.RemoveFromList();
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr || !IsActive())
        return;
    (m_Tag != 0 ? lists->tagged : lists->untagged).PushFront(m_ActiveListNode);
}

// --- layer, tag, name ---

void GameObject::SetLayer(uint32_t layer)
{
    QUARN_FAIL_RETURN_VOID_IF(layer >= kLayerCount,
                              "A game object can only be in one layer. The layer needs to be in the range [0...31]",
                              GetInstanceID());
    m_Layer = layer;
    MessageData data;
    SendMessageAny(kOnLayersChanged, data);
}

void GameObject::CopyFrom(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    ResetActiveCache();
    m_Name.assign(source.m_Name);
}

// --- component list ---

int32_t GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return static_cast<int32_t>(i);
    }
    return -1;
}

Component* GameObject::QueryComponentByType(const TypeRecord* type) const
{
    if (type == nullptr)
        return nullptr;
    for (const ComponentPair& pair : m_Component)
    {
        if (TypeRecord::IsTypeIndexDerivedFrom(static_cast<uint32_t>(pair.typeIndex), type))
            return pair.component;
    }
    return nullptr;
}

Component* GameObject::QueryComponentByExactType(const TypeRecord* type) const
{
    if (type == nullptr)
        return nullptr;
    for (const ComponentPair& pair : m_Component)
    {
        if (static_cast<uint32_t>(pair.typeIndex) == type->typeIndex)
            return pair.component;
    }
    return nullptr;
}

Transform* GameObject::QueryTransform() const
{
    return static_cast<Transform*>(QueryComponentByType(Transform::GetTypeStatic()));
}

void GameObject::AttachComponent(Component& component)
{
    NoteComponentListChange();
    component.m_GameObject = this;
    component.SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    component.AwakeFromLoad(IsActive() ? AwakeFromLoadMode::Activate : AwakeFromLoadMode::Default);
}

void GameObject::AddComponentInternal(Component* component)
{
    if (component == nullptr)
        return;
    m_Component.push_back(ComponentPair{static_cast<int32_t>(component->GetRuntimeTypeIndex()), component});
    AttachComponent(*component);
}

void GameObject::AddComponentNoAwake(Component* component)
{
    if (component == nullptr)
        return;
    m_Component.push_back(ComponentPair{static_cast<int32_t>(component->GetRuntimeTypeIndex()), component});
    component->m_GameObject = this;
    NoteComponentListChange();
}

void GameObject::InsertComponentAtFront(Component* component)
{
    if (component == nullptr)
        return;
    m_Component.insert(m_Component.begin(),
                       ComponentPair{static_cast<int32_t>(component->GetRuntimeTypeIndex()), component});
    AttachComponent(*component);
}

void GameObject::ReplaceTransform(Transform* newTransform)
{
    Transform* old = m_Component.empty() ? nullptr : DynamicObjectCast<Transform>(m_Component[0].component);
    QUARN_FAIL_RETURN_VOID_IF(
        old == nullptr || newTransform == nullptr || newTransform == old || newTransform->m_GameObject != nullptr,
        "ReplaceTransform needs the game object's transform at index 0 and a new, unattached transform.",
        GetInstanceID());

    // A rectangle transform keeps the replaced transform's local x and y as its anchored position.
    if (RectTransform* rect = DynamicObjectCast<RectTransform>(newTransform))
    {
        const Vector3f position = old->GetLocalPosition();
        rect->SetAnchoredPositionRaw(position.x, position.y);
    }
    // The new transform takes the old one's father, children, root-list place and slot.
    newTransform->TakeOverFrom(*old);
    m_Component[0] = ComponentPair{static_cast<int32_t>(newTransform->GetRuntimeTypeIndex()), newTransform};
    old->m_GameObject = nullptr;
    AttachComponent(*newTransform);
    newTransform->UpdateSystemInterests();
    DestroySingleObject(old);
    const TransformAccess access = newTransform->GetTransformAccess();
    if (access.hierarchy != nullptr)
    {
        if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
            dispatch->DispatchSelf(*access.hierarchy, static_cast<int32_t>(access.index),
                                   TransformHierarchyChangeKind::kHierarchyTransformReplaced);
    }
    newTransform->OnReplacedTransform();
}

int32_t GameObject::GetSceneHandle() const
{
    if (Transform* transform = QueryTransform())
    {
        if (QuarnScene* scene = transform->GetScene())
            return scene->GetHandle();
    }
    RuntimeSceneManager* manager = GetSceneManager();
    QuarnScene* active = manager != nullptr ? manager->GetActiveScene() : nullptr;
    return active != nullptr ? active->GetHandle() : -1;
}

void GameObject::RemoveEntry(size_t index)
{
    m_Component.erase(m_Component.begin() + index);
    NoteComponentListChange();
}

void GameObject::RemoveComponentAtIndex(size_t index)
{
    QUARN_FAIL_RETURN_VOID_IF(
        index >= m_Component.size(),
        Format("RemoveComponentAtIndex: index %zu is out of range; the game object has %zu components.", index,
               m_Component.size())
            .c_str(),
        GetInstanceID());
    Component* component = m_Component[index].component;
    RemoveEntry(index);
    const int32_t selfID = GetInstanceID();
    if (component != nullptr)
    {
        component->m_GameObject = nullptr;
        MessageData data;
        data.SetData<Object*>(component, Component::GetTypeStatic());
        SendMessageAny(kOnDidRemoveComponent, data);
        // A handler may have destroyed this game object.
        if (selfID != 0 && FindLiveObject(selfID) != this)
            return;
    }
    UpdateSupportedMessages();
}

void GameObject::ForgetDestroyedComponent(const Component& component)
{
    const int32_t index = GetComponentIndex(&component);
    if (index < 0)
        return;
    RemoveEntry(static_cast<size_t>(index));
    UpdateSupportedMessages();
}

// --- messages ---

void GameObject::RefreshSupportedMessages()
{
    if (m_SupportedMessagesInputs == CurrentMessageMaskInputs() && !IsDestroying())
        return;
    UpdateSupportedMessages();
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t previous = m_SupportedMessages;
    m_SupportedMessages = 0;
    m_SupportedMessagesInputs = MessageMaskInputs{};
    if (IsDestroying())
        return;
    // Read before the components are told: what they do then is counted as a later change.
    const MessageMaskInputs inputs = CurrentMessageMaskInputs();
    uint32_t mask = 0;
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            mask |= pair.component->GetSupportedMessages();
    }
    m_SupportedMessages = mask;
    m_SupportedMessagesInputs = inputs;
    if (mask == previous)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            component->SupportedMessagesDidChange(mask);
    }
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if ((GetDisallowedCallFlags() & kDisallowSendMessage) != 0)
        WarningStringObject("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate",
                            GetInstanceID());

    const MessageHandler& handler = GetMessageHandler();
    if (!handler.HasAnyMessageCallback(message.messageID))
        return;
    const int32_t selfID = GetInstanceID();
    // By index with the count read each time: handlers may add or remove components.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const ComponentPair pair = m_Component[i];
        if (pair.component == nullptr ||
            !handler.HasMessageCallback(static_cast<uint32_t>(pair.typeIndex), message.messageID))
            continue;
        const uint64_t unregistered = GetUnregisterCount();
        handler.HandleMessage(pair.component, static_cast<uint32_t>(pair.typeIndex), message.messageID, data);
        // A handler may have destroyed this game object, whether or not it has a script object; its
        // memory is then gone, so only the registry can tell. Instance IDs are never reused. Most
        // handlers destroy nothing, which the registry's count tells without a look-up.
        if (selfID != 0 && GetUnregisterCount() != unregistered && FindLiveObject(selfID) != this)
            return;
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& handler = GetMessageHandler();
    // Most messages have no handler in any class: the component list, a record of its own, stays unread.
    if (!handler.HasAnyMessageCallback(message.messageID))
        return false;
    for (const ComponentPair& pair : m_Component)
    {
        const uint32_t classIndex = static_cast<uint32_t>(pair.typeIndex);
        if (pair.component != nullptr && handler.HasMessageCallback(classIndex, message.messageID) &&
            handler.WillHandleMessage(pair.component, classIndex, message))
            return true;
    }
    return false;
}

void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    const uint32_t classIndex = object.GetRuntimeTypeIndex();
    if (handler.HasMessageCallback(classIndex, message.messageID))
        handler.HandleMessage(&object, classIndex, message.messageID, data);
}

// --- repairs after loading ---

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    NoteComponentListChange();
    const int32_t selfID = GetInstanceID();

    // Duplicates: a component listed twice would be woken, deactivated and sent messages twice.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const Component* component = m_Component[i].component;
        if (component == nullptr)
            continue;
        for (size_t j = i + 1; j < m_Component.size();)
        {
            const Component* other = m_Component[j].component;
            if (other == nullptr || other->GetInstanceID() != component->GetInstanceID())
            {
                ++j;
                continue;
            }
            const TypeRecord* type = GetTypeManager().GetTypeByIndex(static_cast<uint32_t>(m_Component[j].typeIndex));
            ErrorStringObject(Format("Object %s (named '%s') has multiple entries of the same %s component. "
                                     "Removing it!",
                                     "GameObject", GetName(), type != nullptr ? type->name : kUnregisteredTypeName)
                                  .c_str(),
                              selfID);
            RemoveEntry(j);
        }
    }

    // Components that failed to load (null, or gone from the registry and from every file).
    for (size_t i = 0; i < m_Component.size();)
    {
        const Component* component = m_Component[i].component;
        if (component != nullptr && IsObjectAvailable(component->GetInstanceID()))
        {
            ++i;
            continue;
        }
        ErrorStringObject("Component could not be loaded when loading game object. Cleaning up!", selfID);
        RemoveEntry(i);
    }

    // Type indices stored with the data may predate this build's numbering.
    for (ComponentPair& pair : m_Component)
        pair.typeIndex = static_cast<int32_t>(pair.component->GetRuntimeTypeIndex());

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component->m_GameObject == nullptr)
        {
            component->m_GameObject = this;
            ErrorStringObject(
                Format("Component (%s) has a broken GameObject reference. Fixing!", component->GetClassName()).c_str(),
                selfID);
        }
        else if (component->m_GameObject != this)
        {
            ErrorStringObject(
                Format("Component (%s) added to multiple GameObjects! Removing it!", component->GetClassName()).c_str(),
                selfID);
            RemoveEntry(i);
            continue;
        }
        ++i;
    }

    if (CheckTransformConsistency())
    {
        ErrorStringObject(IsPersistent() ? "Prefab has multiple Transform components! Removing them automatically "
                                           "would not be safe."
                                         : "GameObject has multiple Transform components! Merged into single one.",
                          selfID);
    }
}

bool GameObject::CheckTransformConsistency()
{
    Transform* kept = nullptr;
    size_t keptIndex = 0;
    int32_t transformCount = 0;
    bool mergedDifferentClasses = false;

    // A merged transform leaves the list; it must not point back here either, or its own
    // consistency check would list it again.
    auto removeMerged = [this](size_t index)
    {
        Component* merged = m_Component[index].component;
        RemoveEntry(index);
        merged->m_GameObject = nullptr;
    };

    for (size_t i = 0; i < m_Component.size();)
    {
        Transform* transform = DynamicObjectCast<Transform>(m_Component[i].component);
        if (transform == nullptr)
        {
            ++i;
            continue;
        }
        ++transformCount;
        if (kept == nullptr)
        {
            kept = transform;
            keptIndex = i;
            ++i;
            continue;
        }
        // A prefab's hierarchy is shared by its instances; merging it here would change them all.
        if (IsPersistent())
            return true;

        if (transform->GetTypeRecord() == kept->GetTypeRecord() || mergedDifferentClasses)
        {
            transform->MergeInto(*kept, false);
            removeMerged(i);
            continue;
        }
        mergedDifferentClasses = true;
        if (kept->Is<RectTransform>())
        {
            transform->MergeInto(*kept, true);
            removeMerged(i);
            continue;
        }
        // A RectTransform wins over a plain Transform: UI layout needs it.
        kept->MergeInto(*transform, true);
        removeMerged(keptIndex);
        kept = transform;
        keptIndex = i - 1; // the removal shifted it; i now names the next unexamined entry
    }

    if (kept == nullptr)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        kept = static_cast<Transform*>(AddComponentUnchecked(*this, Transform::GetTypeStatic()));
        const int32_t addedIndex = kept != nullptr ? GetComponentIndex(kept) : -1;
        if (addedIndex < 0)
            return transformCount > 1;
        keptIndex = static_cast<size_t>(addedIndex);
        // A transform added while scenes load belongs to the scene being loaded.
        RuntimeSceneManager* manager = GetSceneManager();
        QuarnScene* loading = manager != nullptr ? manager->GetSceneBeingLoaded() : nullptr;
        if (loading != nullptr && kept->GetScene() != loading)
            SetGameObjectScene(*this, loading, kept->GetScene());
    }
    if (keptIndex != 0)
    {
        const ComponentPair pair = m_Component[keptIndex];
        RemoveEntry(keptIndex);
        m_Component.insert(m_Component.begin(), pair);
    }
    return transformCount > 1;
}

// --- serialization ---

namespace GameObjectTransferLocal
{
// m_Component: followed when reachable objects are collected, and a scene link.
constexpr FieldMetaFlags kComponentListMetaFlags = kMetaSceneLinkArray | kMetaFollowReference | kMetaHidden;
constexpr int16_t kGameObjectVersion = 6;
constexpr int16_t kLastPairListVersion = 4;
} // namespace GameObjectTransferLocal

template <class TransferFunction> void ComponentPair::Transfer(TransferFunction& transfer)
{
    TransferDirectReference(transfer, component, "component", kNoMetaFlags);
}
QUARN_INSTANTIATE_TRANSFER(ComponentPair)

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    using namespace GameObjectTransferLocal;
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReadingAny())
        NoteComponentListChange();
    transfer.SetVersion(kGameObjectVersion);
    if (!transfer.SkipsSceneLinks())
    {
        bool oldList = false;
        if constexpr (TransferFunction::IsSafeReading())
        {
            oldList = transfer.IsVersionAtMost(kLastPairListVersion);
            if (oldList)
                TransferOldComponentList(transfer);
        }
        if (!oldList)
            transfer.Transfer(m_Component, "m_Component", kComponentListMetaFlags);
        if constexpr (TransferFunction::IsReadingAny())
            RefreshComponentTypeIndices();
    }
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, CommonTypeName("m_Name"));
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
}

void GameObject::TransferOldComponentList(SafeBinaryRead& transfer)
{
    // Each element is {first: the component's class ID, second: the component}; the class ID is
    // taken from the component itself instead.
    dynamic_array<std::pair<int32_t, PPtr<Component>>> pairs(kMemTempAlloc);
    transfer.Transfer(pairs, "m_Component", GameObjectTransferLocal::kComponentListMetaFlags);
    if (!transfer.DidReadLastField())
        return;
    m_Component.clear();
    for (const std::pair<int32_t, PPtr<Component>>& pair : pairs)
    {
        Object* component = ResolveDirectReference(pair.second.GetInstanceID(), transfer.GetFlags(),
                                                   Component::GetTypeStatic());
        m_Component.push_back(ComponentPair{0, static_cast<Component*>(component)});
    }
}

void GameObject::RefreshComponentTypeIndices()
{
    for (ComponentPair& pair : m_Component)
        pair.typeIndex = pair.component != nullptr ? static_cast<int32_t>(pair.component->GetRuntimeTypeIndex()) : 0;
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(GameObject)

#include "Runtime/BaseClasses/Object.h"

#include "Runtime/BaseClasses/ObjectEventPool.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace ObjectCpp
{
// Drops one reference; the last one returns the node to the pool.
void ReleaseEventNode(ObjectEventNode* node)
{
    if (node->referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeObjectEventNode(node);
}

constexpr size_t kInlineEventSnapshot = 16;
} // namespace ObjectCpp

TypeRecord Object::s_TypeRecord;

Object::Object(MemLabelId label, ObjectCreationMode mode)
    : m_Flags((static_cast<uint32_t>(label.identifier) & kMemLabelMask) | (kUnregisteredTypeIndex << kTypeIndexShift))
{
}

Object::~Object() = default;

const TypeRecord* Object::GetTypeRecord() const
{
    return &s_TypeRecord;
}

void Object::SetHideFlags(uint32_t flags)
{
    m_Flags = (m_Flags & ~(kHideFlagsMask << kHideFlagsShift)) | ((flags & kHideFlagsMask) << kHideFlagsShift);
}

void Object::SetIsPersistent(bool persistent)
{
    m_Flags = persistent ? (m_Flags | kPersistentBit) : (m_Flags & ~kPersistentBit);
}

void Object::SetRuntimeTypeIndex(uint32_t typeIndex)
{
    m_Flags = (m_Flags & ~(kTypeIndexMask << kTypeIndexShift)) | ((typeIndex & kTypeIndexMask) << kTypeIndexShift);
}

void Object::SetCachedScriptingObject(void* scriptObject)
{
    const ObjectScriptingHooks* hooks = GetObjectScriptingHooks();
    if (scriptObject != nullptr)
    {
        if (hooks == nullptr)
            return;  // no scripting layer: no script object can exist to be cached
        if (m_ScriptHandle.HasTarget())
            SetCachedScriptingObject(nullptr);  // a second wrapper replaces the first; keep no stale handle
        m_ScriptHandle = ScriptingGCHandle(hooks->acquireStrongHandle(scriptObject), ScriptingGCHandleKind::Strong,
                                           static_cast<ScriptingObjectPtr>(scriptObject));
        return;
    }

    if (!m_ScriptHandle.HasTarget())
        return;
    void* target = m_ScriptHandle.GetKind() == ScriptingGCHandleKind::Strong
                       ? static_cast<void*>(m_ScriptHandle.GetCachedObject())
                       : (hooks != nullptr ? hooks->getHandleTarget(m_ScriptHandle.GetHandle()) : nullptr);
    if (target != nullptr)
    {
        // Script code tests its native pointer to see whether the engine object still exists.
        void* none = nullptr;
        std::memcpy(static_cast<char*>(target) + kScriptObjectNativePointerOffset, &none, sizeof(none));
    }
    if (hooks != nullptr)
        hooks->releaseHandle(m_ScriptHandle.GetHandle());
    m_ScriptHandle = ScriptingGCHandle();
}

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    ObjectEventNode* node = AllocateObjectEventNode();
    node->callback = callback;
    node->userData = userData;
    node->next = m_EventList;
    m_EventList = node;
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    for (ObjectEventNode** link = &m_EventList; *link != nullptr; link = &(*link)->next)
    {
        ObjectEventNode* node = *link;
        if (node->callback == callback && node->userData == userData)
        {
            *link = node->next;
            ObjectCpp::ReleaseEventNode(node);
            return;
        }
    }
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const ObjectEventNode* node = m_EventList; node != nullptr; node = node->next)
    {
        if (node->callback == callback && node->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(ObjectEventKind eventKind)
{
    // The walk runs over a snapshot of the list, every node held by one extra reference: a callback
    // may unlink any node (its own, one already run, one still to come), and an unlinked node that
    // is still to come must be skipped and then released, which a walk along the live links would
    // never reach.
    ObjectEventNode* inlineNodes[ObjectCpp::kInlineEventSnapshot];
    dynamic_array<ObjectEventNode*> spilled(kMemTempAlloc);
    ObjectEventNode** nodes = inlineNodes;
    size_t count = 0;
    for (ObjectEventNode* node = m_EventList; node != nullptr; node = node->next)
        ++count;
    if (count > ObjectCpp::kInlineEventSnapshot)
    {
        spilled.resize_uninitialized(count);
        nodes = spilled.data();
    }
    size_t index = 0;
    for (ObjectEventNode* node = m_EventList; node != nullptr; node = node->next)
    {
        node->referenceCount.fetch_add(1, std::memory_order_acq_rel);
        nodes[index++] = node;
    }

    for (size_t i = 0; i < count; ++i)
    {
        ObjectEventNode* node = nodes[i];
        // A count of 1 means only the snapshot holds it: an earlier callback removed it.
        if (node->referenceCount.load(std::memory_order_acquire) > 1)
            node->callback(node->userData, this, eventKind);
        ObjectCpp::ReleaseEventNode(node);
    }
}

void Object::ReleaseEventList()
{
    ObjectEventNode* node = m_EventList;
    m_EventList = nullptr;
    while (node != nullptr)
    {
        ObjectEventNode* next = node->next;
        ObjectCpp::ReleaseEventNode(node);
        node = next;
    }
}

// Object is not standard-layout (virtual), so offsetof is only conditionally supported; g++ and
// clang give the member's real offset for a class without virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
size_t Object::GetOffsetOfInstanceIdMember()
{
    return offsetof(Object, m_InstanceID);
}
#pragma GCC diagnostic pop

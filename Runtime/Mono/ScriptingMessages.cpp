/*
 * Delivers a method by name to the script components of one game object or, depth first, of a
 * hierarchy. A broadcast keeps its own stack instead of recursing: Visit delivers to an object and
 * pushes a frame with its children, and Finish visits the children of the top frame until no frame
 * is left. Receivers run script code that may destroy objects, so pointers held across a call are
 * used directly only while the unregister count stands; after a change the object is looked up by
 * its instance ID.
 */
#include "Runtime/Mono/ScriptingMessages.h"

#include "Runtime/Mono/BroadcastWalk.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

namespace ScriptingMessagesCpp
{
// Out of line: inlined, the look-up's hashing is set up before every walk, though it is needed only
// after an unregistration.
[[gnu::noinline]] bool IsNoLongerLive(int32_t instanceID, const Object* object)
{
    // Compares addresses without dereferencing the object, so the pointer may already dangle; an
    // ID that now finds another object counts as gone too.
    return FindLiveObject(instanceID) != object;
}

// The components from `first` on; a receiver that destroys the game object ends the walk. Whether any
// method was called.
bool SendFrom(GameObject& gameObject, size_t first, LazyScriptCache::NameLookup& lookup, ScriptingObjectPtr value,
              BroadcastWalk::Kind kind)
{
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool called = false;
    // The component list's type index names the exact class without a virtual call.
    const int32_t behaviourType = static_cast<int32_t>(MonoBehaviour::GetTypeStatic()->typeIndex);
    for (size_t i = first; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || gameObject.GetComponentTypeIndexAtIndex(i) != behaviourType)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        if (behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodPtr method = lookup.Find(behaviour->GetManagedRef().GetScriptClass());
        if (method == nullptr)
            continue;
        // Read anew before each call, so a difference can only come from this receiver: 7 before
        // and 7 after skips the look-up, 7 and then 8 makes it.
        const uint64_t unregistered = GetUnregisterCount();
        if (kind == BroadcastWalk::Kind::ReplayedStart)
            behaviour->CountStartAsRun();
        behaviour->CallMethodOrCoroutine(method, value);
        called = true;
        // Only an unregistration can have destroyed the game object; most receivers destroy nothing.
        if (GetUnregisterCount() != unregistered && IsNoLongerLive(gameObjectID, &gameObject))
            return true;
    }
    return called;
}

bool Send(GameObject& gameObject, LazyScriptCache::NameLookup& lookup, ScriptingObjectPtr value,
          BroadcastWalk::Kind kind)
{
    // Tested once per object, before its first component: a receiver that deactivates the object
    // does not keep the later components from being called.
    if (!gameObject.IsActive())
        return false;
    BroadcastWalk::WarnWhileDisallowed();
    return SendFrom(gameObject, 0, lookup, value, kind);
}
} // namespace ScriptingMessagesCpp

bool Scripting::SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value,
                                     int32_t /*options*/)
{
    LazyScriptCache::NameLookup lookup(methodName);
    return SendScriptingMessage(gameObject, lookup, value);
}

bool Scripting::SendScriptingMessage(GameObject& gameObject, LazyScriptCache::NameLookup& lookup,
                                     ScriptingObjectPtr value)
{
    return ScriptingMessagesCpp::Send(gameObject, lookup, value, BroadcastWalk::Kind::Message);
}

bool Scripting::BroadcastScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value,
                                          int32_t /*options*/)
{
    LazyScriptCache::NameLookup lookup(methodName);
    BroadcastWalk walk(lookup, value);
    walk.Visit(gameObject);
    return walk.Finish();
}

void BroadcastWalk::WarnWhileDisallowed()
{
    if ((GetDisallowedCallFlags() & kDisallowSendMessage) != 0)
        WarningString("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
}

BroadcastWalk::BroadcastWalk(LazyScriptCache::NameLookup& lookup, ScriptingObjectPtr value, Kind kind)
    : m_Lookup(lookup), m_Value(value), m_Kind(kind), m_Children(kMemTempAlloc), m_Frames(kMemTempAlloc)
{
}

void BroadcastWalk::Visit(GameObject& gameObject)
{
    // A receiver may destroy the game object itself: then there is no hierarchy left to walk.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    const uint64_t unregisteredBefore = GetUnregisterCount();
    // The call stands left of || so that it runs even when an earlier object already set m_Called.
    // An inactive object receives nothing, yet its children are still taken and each is tested for
    // itself.
    m_Called = ScriptingMessagesCpp::Send(gameObject, m_Lookup, m_Value, m_Kind) || m_Called;
    TakeChildren(gameObject, gameObjectID, unregisteredBefore);
}

void BroadcastWalk::ContinueAt(GameObject& gameObject, int32_t gameObjectID, size_t component)
{
    if (ScriptingMessagesCpp::IsNoLongerLive(gameObjectID, &gameObject))
        return;
    const uint64_t unregisteredBefore = GetUnregisterCount();
    // Goes past Send, so a delivery resumed in the middle of an object neither tests activity nor
    // warns a second time.
    m_Called = ScriptingMessagesCpp::SendFrom(gameObject, component, m_Lookup, m_Value, m_Kind) || m_Called;
    TakeChildren(gameObject, gameObjectID, unregisteredBefore);
}

void BroadcastWalk::TakeUp(const Child* children, size_t count, size_t next, uint64_t unregisteredAtTaking)
{
    const size_t first = m_Children.size();
    for (size_t i = 0; i < count; ++i)
        m_Children.push_back(children[i]);
    // With 4 children already stored, count 3 and next 1 give the frame {4, 5}: Finish goes on at
    // index 5 and later cuts the list back to 4. Outer levels must be taken up before inner ones,
    // since the last frame is served first.
    m_Frames.push_back(Frame{first, first + next, unregisteredAtTaking});
}

void BroadcastWalk::TakeChildren(GameObject& gameObject, int32_t gameObjectID, uint64_t unregisteredBefore)
{
    // Must come before the game object is touched again: its receivers have run and may have
    // destroyed it.
    if (GetUnregisterCount() != unregisteredBefore && ScriptingMessagesCpp::IsNoLongerLive(gameObjectID, &gameObject))
        return;
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (transform == nullptr || transform->GetChildrenCount() == 0)
        return;
    const size_t first = m_Children.size();
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject& child = transform->GetChild(i).GetGameObject();
        m_Children.push_back(Child{child.GetInstanceID(), &child});
    }
    // While nothing was unregistered every child taken is still live, so its look-up can be skipped.
    m_Frames.push_back(Frame{first, first, GetUnregisterCount()});
}

bool BroadcastWalk::Finish()
{
    while (!m_Frames.empty())
    {
        Frame& frame = m_Frames.back();
        // A frame stores no end, because while it is on top its children are the last in the list.
        // If a parent holds indices 0 to 2 and child 0 adds 3 and 4, the inner frame ends at 5,
        // the list shrinks to 3 and the parent resumes at 1.
        if (frame.nextChild >= m_Children.size())
        {
            m_Children.resize_uninitialized(frame.firstChild);
            m_Frames.pop_back();
            continue;
        }
        // Copied, and the index advanced, before the visit: Visit may grow both arrays, which can
        // leave `frame` and references into the list dangling.
        const Child each = m_Children[frame.nextChild++];
        // The frame's count is never refreshed, so after one unregistration each remaining child
        // of this frame is looked up by ID.
        GameObject* child = GetUnregisterCount() == frame.unregisteredAtSnapshot
                                ? each.gameObject
                                : DynamicObjectCast<GameObject>(FindLiveObject(each.id));
        if (child != nullptr)
            Visit(*child);
    }
    return m_Called;
}

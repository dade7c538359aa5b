#pragma once
// The walk of one broadcast (BroadcastScriptingMessage): the game object, then each child's subtree in
// order (pre-order), with a stack of its own, since a hierarchy may be deeper than calls could nest.
// Each object's children are taken when it has been sent the message; a child destroyed meanwhile is
// skipped. It can also take up a broadcast that another delivery started (RecordedBroadcast, when a
// receiver changed the hierarchy): the children the objects above had when they were visited, and
// the object reached, from one of its components on.
//
// Threads: main thread.
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GameObject;

class BroadcastWalk
{
public:
    struct Child
    {
        int32_t id;
        GameObject* gameObject;
    };

    // What a delivery is to its receivers besides the call.
    enum class Kind
    {
        Message,
        // A lifecycle replay's Start: each receiver counts as started before it is called.
        ReplayedStart,
    };

    BroadcastWalk(LazyScriptCache::NameLookup& lookup, ScriptingObjectPtr value, Kind kind = Kind::Message);
    // What a delivery to an active object says while messages are disallowed (during Awake of loaded
    // objects); it sends anyway.
    static void WarnWhileDisallowed();
    // Sends to the object (when it is active) and takes its children.
    void Visit(GameObject& gameObject);
    // The children an object above took when nothing had been unregistered since `unregisteredAtTaking`;
    // the walk goes on at children[next].
    void TakeUp(const Child* children, size_t count, size_t next, uint64_t unregisteredAtTaking);
    // An object whose delivery stopped before its component `component`: nothing when it is gone, else
    // the rest of its components, then its children.
    void ContinueAt(GameObject& gameObject, int32_t gameObjectID, size_t component);
    // The objects still to be visited; whether any method was called.
    bool Finish();

private:
    struct Frame
    {
        size_t firstChild; // its children: m_Children[firstChild..], the last entries while it is on top
        size_t nextChild;
        uint64_t unregisteredAtSnapshot;
    };
    void TakeChildren(GameObject& gameObject, int32_t gameObjectID, uint64_t unregisteredBefore);

    LazyScriptCache::NameLookup& m_Lookup;
    ScriptingObjectPtr m_Value;
    Kind m_Kind;
    bool m_Called = false;
    dynamic_array<Child> m_Children;
    dynamic_array<Frame> m_Frames;
};

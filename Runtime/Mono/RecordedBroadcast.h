#pragma once
// Broadcasts of a few method names, without an argument, sent again and again to one hierarchy (the
// lifecycle a pool replays on a copy it hands out again). The first one records the hierarchy and each
// name's receivers in broadcast order; a later one calls them without walking or looking up, once the
// hierarchy matched the record (compared only when something changed since; recorded again when it
// differs). It calls what BroadcastScriptingMessage would, in its order, with its warnings: a receiver
// that changes a hierarchy, component list or activity hands the rest to the general walk.
//
// Threads: main thread.
#include "Runtime/Mono/BroadcastWalk.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GameObject;
namespace Quarn
{
class Component;
}
class MonoBehaviour;
class Transform;

class RecordedBroadcast
{
public:
    struct Message
    {
        const char* name; // kept by pointer: a string literal
        BroadcastWalk::Kind kind; // ReplayedStart counts as each receiver's Start, as the engine's own would
    };
    explicit RecordedBroadcast(std::vector<Message> messages);
    // A broadcast of messages[nameIndex] to the game object and its hierarchy.
    void Send(GameObject& top, size_t nameIndex);

private:
    // The counts whose standing means that no hierarchy, component list, script binding or activity
    // changed, no object was destroyed and the method look-ups still hold.
    struct Stamp
    {
        uint64_t unregistered = 0;
        uint64_t childLists = 0;
        uint64_t componentLists = 0;
        uint64_t scriptBindings = 0;
        uint64_t activity = 0;
        uint32_t scriptClasses = 0;
        bool operator==(const Stamp&) const = default;
    };
    // The hierarchy's objects in the order a broadcast visits them.
    struct Node
    {
        GameObject* gameObject;
        int32_t id;
        bool active;
        uint32_t parent;
        uint32_t indexInParent;
        uint32_t subtreeEnd; // the first node after its subtree
        uint32_t firstComponent;
        uint32_t componentCount;
        Transform* transform;
        uint32_t firstChild;
        uint32_t childCount;
    };
    struct ComponentEntry
    {
        Quarn::Component* component;
        ScriptingClassPtr scriptClass; // a script component's class while it has an instance, else null
        ScriptingObjectPtr instance;   // and that instance
    };
    struct Receiver
    {
        uint32_t node;
        uint32_t component; // its index in the node's list
        MonoBehaviour* behaviour;
        ScriptingClassPtr scriptClass;
        ScriptingMethodPtr method;
        // The behaviour's script object and ID, read once: the call need not reach the behaviour.
        ScriptingObjectPtr instance;
        int32_t instanceID;
        // Taking no parameters and returning nothing (so never a coroutine) on its class: called as
        // the per-frame messages are, without an invocation record. Holds while the class does.
        bool plain;
    };

    static Stamp Now();
    void Record(GameObject& top);
    uint32_t AddNode(GameObject& gameObject, uint32_t parent, uint32_t indexInParent,
                     std::vector<LazyScriptCache::NameLookup>& lookups);
    // Only what the counts say may have changed since the record stood (`now` against m_Stamp).
    bool MatchesRecord(GameObject& top, const Stamp& now) const;
    // The node's components, script objects and their classes as recorded.
    bool ComponentsMatch(const Node& node, int32_t behaviourType) const;
    // The general walk from the node's component `component` on, and then the rest of the hierarchy.
    void TakeUpAt(size_t nameIndex, uint32_t node, uint32_t component);
    static void Call(const Receiver& receiver);

    std::vector<Message> m_Messages;
    bool m_Recorded = false;
    Stamp m_Stamp;
    std::vector<Node> m_Nodes;
    std::vector<ComponentEntry> m_Components;
    std::vector<BroadcastWalk::Child> m_Children;
    std::vector<Transform*> m_ChildTransforms;
    std::vector<std::vector<Receiver>> m_Receivers; // per name
};

#pragma once
// Keeps registered behaviours in lists ordered by execution order and calls one behaviour
// operation on each, once per walk. Each execution order has two lists: the active list that walks
// visit and a pending list where every new registration waits until the next walk begins, so a
// behaviour added during a walk is first called in the following one. A walk moves each node out
// of a local list before calling its owner, so any removal (before or after its turn, of itself or
// of another behaviour) keeps the walk position valid.
//
// The manager does not own the behaviours: they embed their nodes and link and unlink them in
// constant time; destroying a manager unlinks whatever is still listed and frees the list heads.
//
// Threads: main thread; behaviours join and leave from inside the calls of a walk too.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Behaviour;
using BehaviourListNode = ListNode<Behaviour>;

// Every walk runs inside a scope the scripting layer opens (its scratch memory for script calls).
// That layer sits above the object model, so it installs the scope here: the function runs
// body(context) inside it. Null (the default): walks run bare. Installed and removed during
// start-up and shutdown, on the main thread.
using BehaviourWalkBody = void (*)(void* context);
using BehaviourWalkScopeFunction = void (*)(BehaviourWalkBody body, void* context);
void SetBehaviourWalkScope(BehaviourWalkScopeFunction scope);
BehaviourWalkScopeFunction GetBehaviourWalkScope();

class BaseBehaviourManager
{
public:
    explicit BaseBehaviourManager(MemLabelId label = kMemManager);
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // The manager's walk (one per frame, fixed step or late phase).
    virtual void Update() = 0;

    // Moves the node out of whatever list holds it and appends it to the pending list of its
    // execution order. Only the first use of an order allocates.
    void LinkNode(BehaviourListNode& node, int32_t executionOrder);
    // Takes the node out of whatever list holds it.
    void UnlinkNode(BehaviourListNode& node) { node.RemoveFromList(); }
    // Appends every pending list to its active list, orders ascending.
    void MergePendingLists();

    size_t GetExecutionOrderCount() const { return m_Lists.size(); }
    // Listed nodes of one order (active and pending), 0 for an order never used.
    size_t GetNodeCount(int32_t executionOrder) const;

protected:
    // The shared walk: merge the pending lists, then for each order ascending call `operation` on
    // every node of its active list in order; inside the installed walk scope, when there is one.
    void CommonUpdate(void (Behaviour::*operation)());

private:
    void Walk(void (Behaviour::*operation)());

    struct OrderLists
    {
        int32_t executionOrder;
        // Separately allocated heads: nodes point at them, so they must not move when the array grows.
        ListElement* active;
        ListElement* pending;
    };
    // Index of the first entry whose order is not below `executionOrder`.
    size_t LowerBound(int32_t executionOrder) const;

    MemLabelId m_Label;
    dynamic_array<OrderLists> m_Lists; // ascending by execution order; entries are never removed
};

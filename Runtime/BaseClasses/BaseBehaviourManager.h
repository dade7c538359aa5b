#pragma once
// Keeps registered behaviours in lists ordered by execution order and calls one behaviour
// operation on each, once per walk. Each execution order has two lists: the active list that walks
// visit and a pending list where every new registration waits until the next walk begins, so a
// behaviour added during a walk is first called in the following one. The manager does not own the
// behaviours: they embed their nodes and link and unlink them in constant time; destroying a
// manager unlinks whatever is still listed and frees the lists.
//
// Threads: main thread; behaviours join and leave from inside the calls of a walk too.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Behaviour;
class BehaviourListNode;

// A list is a contiguous array of compact records, so a walk reads one array front to back: a
// behaviour leaves by clearing its record (it is skipped, and dropped when the next walk merges the
// pending lists), so any removal (before or after its turn, of itself or of another behaviour) keeps
// the walk position valid, and nothing is appended to an active list during a walk.
//
// A record may carry a direct script call (the script object and method the behaviour's operation
// would call, armed by the behaviour itself once that call is all its operation does): the walk then
// hands runs of armed records to the scripting layer's runner instead of calling the behaviour, so the
// per-frame call touches the record and the script object only.
//
// One listed behaviour. The node is null once the behaviour left (the record is then skipped).
struct BehaviourRecord
{
    BehaviourListNode* node;
    ScriptingObjectPtr target; // with method: the armed direct call; null: the walk calls the behaviour
    ScriptingMethodPtr method;
};

// One active or pending list of an execution order; `removed` counts the cleared records.
struct BehaviourRecordList
{
    explicit BehaviourRecordList(MemLabelId label) : records(label) {}
    dynamic_array<BehaviourRecord> records;
    size_t removed = 0;
};

// A behaviour's place in one manager's lists, embedded in the behaviour (one per manager it uses).
class BehaviourListNode
{
public:
    explicit BehaviourListNode(Behaviour* owner = nullptr) : m_Owner(owner) {}
    // A node must leave its list before it dies; unlinking here keeps the list intact if not.
    ~BehaviourListNode() { RemoveFromList(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    Behaviour* GetData() const { return m_Owner; }
    bool IsInList() const { return m_List != nullptr; }
    // Leaves whatever list holds the node, in constant time; nothing when it is in no list.
    void RemoveFromList()
    {
        if (m_List == nullptr)
            return;
        m_List->records[m_Index] = BehaviourRecord{nullptr, nullptr, nullptr};
        ++m_List->removed;
        m_List = nullptr;
    }
    // Arms the record with the one script call the behaviour's operation makes from now on (the walk
    // makes it instead of calling the behaviour); the behaviour keeps both alive and valid while it stays
    // listed, or disarms first. Nothing while in no list; linking anew starts disarmed.
    void SetDirectCall(ScriptingObjectPtr target, ScriptingMethodPtr method)
    {
        if (m_List != nullptr)
        {
            m_List->records[m_Index].target = target;
            m_List->records[m_Index].method = method;
        }
    }
    void ClearDirectCall() { SetDirectCall(nullptr, nullptr); }
    bool HasDirectCall() const { return m_List != nullptr && m_List->records[m_Index].target != nullptr; }

private:
    friend class BaseBehaviourManager;
    Behaviour* m_Owner;
    BehaviourRecordList* m_List = nullptr; // the list holding the node's record
    size_t m_Index = 0;                    // the record's index in it
};

// Every walk runs inside a scope the scripting layer opens (its scratch memory for script calls).
// That layer sits above the object model, so it installs the scope here: the function runs
// body(context) inside it. Null (the default): walks run bare. Installed and removed during
// start-up and shutdown, on the main thread.
using BehaviourWalkBody = void (*)(void* context);
using BehaviourWalkScopeFunction = void (*)(BehaviourWalkBody body, void* context);
void SetBehaviourWalkScope(BehaviourWalkScopeFunction scope);
BehaviourWalkScopeFunction GetBehaviourWalkScope();

// Makes the direct calls of the armed records of `list` from `begin` on, in order, each as the
// behaviour's own call would (an exception logged with the behaviour as context, the walk going on),
// up to the first listed record that is not armed; returns its index, or the list's size. Cleared
// records are skipped; the list may change during the calls as a walk allows. Installed by the
// scripting layer like the walk scope; without one, walks call every behaviour.
using BehaviourDirectCallRunner = size_t (*)(BehaviourRecordList& list, size_t begin);
void SetBehaviourDirectCallRunner(BehaviourDirectCallRunner runner);
BehaviourDirectCallRunner GetBehaviourDirectCallRunner();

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
    // execution order, disarmed. The first use of an order allocates its lists; records grow by doubling.
    void LinkNode(BehaviourListNode& node, int32_t executionOrder);
    // Takes the node out of whatever list holds it.
    void UnlinkNode(BehaviourListNode& node) { node.RemoveFromList(); }
    // Drops the cleared records of every list and appends every pending list to its active list, orders
    // ascending. Nothing during a walk (a walk inside a walk of the same manager merges nothing).
    void MergePendingLists();

    size_t GetExecutionOrderCount() const { return m_Lists.size(); }
    // Listed nodes of one order (active and pending), 0 for an order never used.
    size_t GetNodeCount(int32_t executionOrder) const;
    // For managers that gather their behaviours instead of calling them: visit(behaviour) for every
    // listed record of each active list, orders ascending, in list order. The visitor must not link or
    // unlink nodes of this manager.
    template <class Visitor> void VisitActiveBehaviours(Visitor&& visit) const
    {
        for (const OrderLists& lists : m_Lists)
        {
            for (const BehaviourRecord& record : lists.active->records)
            {
                if (record.node != nullptr)
                    visit(*record.node->GetData());
            }
        }
    }

protected:
    // The shared walk: merge the pending lists, then for each order ascending call `operation` on the
    // behaviour of every listed record of its active list in order (or make its direct call); inside the
    // installed walk scope, when there is one.
    void CommonUpdate(void (Behaviour::*operation)());

private:
    void Walk(void (Behaviour::*operation)());
    void WalkList(BehaviourRecordList& active, void (Behaviour::*operation)());

    struct OrderLists
    {
        int32_t executionOrder;
        // Separately allocated lists: nodes point at them, so they must not move when the array grows.
        BehaviourRecordList* active;
        BehaviourRecordList* pending;
    };
    // Index of the first entry whose order is not below `executionOrder`.
    size_t LowerBound(int32_t executionOrder) const;

    MemLabelId m_Label;
    dynamic_array<OrderLists> m_Lists; // ascending by execution order; entries are never removed
    int32_t m_WalkDepth = 0;           // walks of this manager running (a call may start another)
};

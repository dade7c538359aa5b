/*
 * Behaviours are called here in ascending execution order, through one pair of lists per order.
 * LinkNode puts a node's record in a pending list, the outermost walk merges pending into active,
 * and WalkList then visits the active records by index. Leaving only clears a record, so array
 * positions stay valid until the next merge, which closes the gaps and renumbers the nodes.
 * m_WalkDepth holds merging back while a walk runs. Two process-wide function pointers can wrap a
 * whole walk and take over runs of armed records.
 */
#include "Runtime/BaseClasses/BaseBehaviourManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Behaviour.h"

namespace BaseBehaviourManagerCpp
{
BehaviourWalkScopeFunction s_WalkScope = nullptr;        // main thread
BehaviourDirectCallRunner s_DirectCallRunner = nullptr; // main thread

BehaviourRecordList* NewList(MemLabelId label)
{
    return QUARN_NEW_ARGS(BehaviourRecordList, label, label);
}

void DeleteList(BehaviourRecordList* list, MemLabelId label)
{
    // Listed behaviours must not keep pointing into the freed list.
    for (BehaviourRecord& record : list->records)
    {
        // Clears the record in place and leaves the array's size alone, so this loop over the same
        // array stays valid.
        if (record.node != nullptr)
            record.node->RemoveFromList();
    }
    QUARN_DELETE(list, label);
}

size_t CountListed(const BehaviourRecordList& list)
{
    // Cleared records stay in the array until a merge: 5 records with 2 cleared count as 3. A node
    // forgets its list when it leaves, so one record is not counted as removed twice.
    return list.records.size() - list.removed;
}

// Counts the walks running on one manager, also when one ends early.
class WalkDepthScope
{
public:
    explicit WalkDepthScope(int32_t& depth) : m_Depth(depth) { ++m_Depth; }
    ~WalkDepthScope() { --m_Depth; }
    WalkDepthScope(const WalkDepthScope&) = delete;
    WalkDepthScope& operator=(const WalkDepthScope&) = delete;

private:
    // Refers to the manager's own counter, so the manager must outlive its walks.
    int32_t& m_Depth;
};
} // namespace BaseBehaviourManagerCpp

void SetBehaviourWalkScope(BehaviourWalkScopeFunction scope)
{
    BaseBehaviourManagerCpp::s_WalkScope = scope;
}

BehaviourWalkScopeFunction GetBehaviourWalkScope()
{
    return BaseBehaviourManagerCpp::s_WalkScope;
}

void SetBehaviourDirectCallRunner(BehaviourDirectCallRunner runner)
{
    BaseBehaviourManagerCpp::s_DirectCallRunner = runner;
}

BehaviourDirectCallRunner GetBehaviourDirectCallRunner()
{
    return BaseBehaviourManagerCpp::s_DirectCallRunner;
}

BaseBehaviourManager::BaseBehaviourManager(MemLabelId label) : m_Label(label), m_Lists(label) {}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (OrderLists& lists : m_Lists)
    {
        BaseBehaviourManagerCpp::DeleteList(lists.active, m_Label);
        BaseBehaviourManagerCpp::DeleteList(lists.pending, m_Label);
    }
}

// Binary search over the ascending orders. With {-100, 0, 50}, looking for 0 gives 1, while 60
// gives 3, the size. Callers therefore check the index against the size before they read the
// entry, and then compare the order, since the entry found may be a higher one.
size_t BaseBehaviourManager::LowerBound(int32_t executionOrder) const
{
    size_t low = 0;
    size_t high = m_Lists.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (m_Lists[middle].executionOrder < executionOrder)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void BaseBehaviourManager::LinkNode(BehaviourListNode& node, int32_t executionOrder)
{
    size_t index = LowerBound(executionOrder);
    if (index == m_Lists.size() || m_Lists[index].executionOrder != executionOrder)
    {
        const OrderLists lists{executionOrder, BaseBehaviourManagerCpp::NewList(m_Label),
                               BaseBehaviourManagerCpp::NewList(m_Label)};
        // Inserting at the lower bound keeps the array sorted, which the binary search relies on.
        // Later entries shift by one, so an index held across a call that may link a node has to
        // be looked up again.
        m_Lists.insert(m_Lists.begin() + index, lists);
    }
    // Must come before m_List and m_Index are overwritten: they are the only way back to the old
    // record, which would otherwise still name this node and get it called twice.
    node.RemoveFromList();
    BehaviourRecordList& pending = *m_Lists[index].pending;
    node.m_List = &pending;
    // Taken before push_back, when the size equals the position the new record will get.
    node.m_Index = pending.records.size();
    pending.records.push_back(BehaviourRecord{&node, nullptr, nullptr});
}

void BaseBehaviourManager::MergePendingLists()
{
    // A walk holds positions in the active lists: they neither shrink nor move while one runs.
    if (m_WalkDepth > 0)
        return;
    for (OrderLists& lists : m_Lists)
    {
        BehaviourRecordList& active = *lists.active;
        BehaviourRecordList& pending = *lists.pending;
        if (active.removed != 0)
        {
            // Closes the gaps while keeping the order. For A, cleared, C: A stays at 0, C moves
            // from 2 to 1 and its node's index becomes 1, then the array is cut to 2.
            size_t kept = 0;
            for (size_t i = 0; i < active.records.size(); ++i)
            {
                const BehaviourRecord record = active.records[i];
                if (record.node == nullptr)
                    continue;
                if (kept != i)
                {
                    active.records[kept] = record;
                    record.node->m_Index = kept;
                }
                ++kept;
            }
            // The size can only shrink here, so no uninitialized record comes into view.
            active.records.resize_uninitialized(kept);
            active.removed = 0;
        }
        for (const BehaviourRecord& record : pending.records)
        {
            if (record.node == nullptr)
                continue;
            // The node is pointed at its new place before the pending list is emptied. The record
            // is copied whole, so a direct call armed while pending stays armed.
            record.node->m_List = &active;
            record.node->m_Index = active.records.size();
            active.records.push_back(record);
        }
        pending.records.clear();
        // The cleared records went with the array, so their count must go too, or CountListed
        // would subtract more than the size.
        pending.removed = 0;
    }
}

size_t BaseBehaviourManager::GetNodeCount(int32_t executionOrder) const
{
    const size_t index = LowerBound(executionOrder);
    if (index == m_Lists.size() || m_Lists[index].executionOrder != executionOrder)
        return 0;
    return BaseBehaviourManagerCpp::CountListed(*m_Lists[index].active) +
           BaseBehaviourManagerCpp::CountListed(*m_Lists[index].pending);
}

void BaseBehaviourManager::CommonUpdate(void (Behaviour::*operation)())
{
    const BehaviourWalkScopeFunction scope = BaseBehaviourManagerCpp::s_WalkScope;
    if (scope == nullptr)
    {
        Walk(operation);
        return;
    }
    struct WalkCall
    {
        BaseBehaviourManager* manager;
        void (Behaviour::*operation)();
    };
    // Lives on this stack frame, so the scope function has to run the body before it returns. The
    // lambda captures nothing because it must convert to a plain function pointer.
    WalkCall call{this, operation};
    scope(
        [](void* context) {
            WalkCall* walk = static_cast<WalkCall*>(context);
            walk->manager->Walk(walk->operation);
        },
        &call);
}

void BaseBehaviourManager::Walk(void (Behaviour::*operation)())
{
    // Merges before the depth is raised; the other way round, MergePendingLists would return at
    // once every time.
    MergePendingLists();
    BaseBehaviourManagerCpp::WalkDepthScope walking(m_WalkDepth);
    for (size_t index = 0; index < m_Lists.size(); ++index)
    {
        // Copied before the calls, which may shift the entries. With orders {0, 10}, a call made
        // for order 0 that links order -5 moves 0 to index 1. The new look-up finds 1 and the loop
        // goes on to 10; the old index would lead to order 0 again.
        const int32_t executionOrder = m_Lists[index].executionOrder;
        WalkList(*m_Lists[index].active, operation);
        // Orders created by the calls may have been inserted before this one.
        index = LowerBound(executionOrder);
    }
}

void BaseBehaviourManager::WalkList(BehaviourRecordList& active, void (Behaviour::*operation)())
{
    // By index, each record read afresh: the calls may clear records (the list neither shrinks nor moves
    // during a walk, and what joins goes to the pending list).
    const BehaviourDirectCallRunner runner = BaseBehaviourManagerCpp::s_DirectCallRunner;
    size_t i = 0;
    // The size is compared anew on each pass, and cleared records still count towards it.
    while (i < active.records.size())
    {
        const BehaviourRecord& record = active.records[i];
        if (record.node == nullptr)
        {
            ++i;
            continue;
        }
        if (record.target != nullptr && runner != nullptr)
        {
            const size_t next = runner(active, i);
            // Only progress counts. If the runner returns i itself, the behaviour is called the
            // ordinary way below, so the loop moves on in either case.
            if (next > i)
            {
                i = next;
                continue;
            }
        }
        // Fetched before the operation runs, because the operation may unlink the behaviour and
        // clear this record.
        Behaviour* behaviour = record.node->GetData();
        ++i;
        (behaviour->*operation)();
    }
}

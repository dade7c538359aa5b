#include "Runtime/BaseClasses/BaseBehaviourManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Behaviour.h"

namespace BaseBehaviourManagerCpp
{
BehaviourWalkScopeFunction s_WalkScope = nullptr; // main thread
ListElement* NewHead(MemLabelId label)
{
    ListElement* head = QUARN_NEW(ListElement, label);
    head->InitializeAsHead();
    return head;
}

void DeleteHead(ListElement* head, MemLabelId label)
{
    // Listed behaviours must not keep links into the freed head.
    while (!head->IsEmptyHead())
        head->GetNext()->RemoveFromList();
    QUARN_DELETE(head, label);
}

// The nodes of one active list during its walk. Should the walk end early, the nodes not visited
// yet go back to the end of the active list, so no behaviour is lost from its manager.
class WalkList
{
public:
    explicit WalkList(ListElement& active) : m_Active(active)
    {
        m_Head.InitializeAsHead();
        m_Head.SpliceAllFrom(active);
    }
    ~WalkList() { m_Active.SpliceAllFrom(m_Head); }
    WalkList(const WalkList&) = delete;
    WalkList& operator=(const WalkList&) = delete;

    BehaviourListNode* PopFront()
    {
        if (m_Head.IsEmptyHead())
            return nullptr;
        ListElement* node = m_Head.GetNext();
        node->RemoveFromList();
        return static_cast<BehaviourListNode*>(node);
    }

private:
    ListElement m_Head;
    ListElement& m_Active;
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

BaseBehaviourManager::BaseBehaviourManager(MemLabelId label) : m_Label(label), m_Lists(label) {}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (OrderLists& lists : m_Lists)
    {
        BaseBehaviourManagerCpp::DeleteHead(lists.active, m_Label);
        BaseBehaviourManagerCpp::DeleteHead(lists.pending, m_Label);
    }
}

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
        const OrderLists lists{executionOrder, BaseBehaviourManagerCpp::NewHead(m_Label),
                               BaseBehaviourManagerCpp::NewHead(m_Label)};
        m_Lists.insert(m_Lists.begin() + index, lists);
    }
    node.RemoveFromList();
    node.InsertBefore(*m_Lists[index].pending);
}

void BaseBehaviourManager::MergePendingLists()
{
    for (OrderLists& lists : m_Lists)
        lists.active->SpliceAllFrom(*lists.pending);
}

size_t BaseBehaviourManager::GetNodeCount(int32_t executionOrder) const
{
    const size_t index = LowerBound(executionOrder);
    if (index == m_Lists.size() || m_Lists[index].executionOrder != executionOrder)
        return 0;
    size_t count = 0;
    for (const ListElement* head : {m_Lists[index].active, m_Lists[index].pending})
    {
        for (const ListElement* e = head->GetNext(); e != head; e = e->GetNext())
            ++count;
    }
    return count;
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
    MergePendingLists();
    for (size_t index = 0; index < m_Lists.size(); ++index)
    {
        const int32_t executionOrder = m_Lists[index].executionOrder;
        ListElement& active = *m_Lists[index].active;
        {
            BaseBehaviourManagerCpp::WalkList walk(active);
            while (BehaviourListNode* node = walk.PopFront())
            {
                // Back into the active list before the call: the behaviour may unlink itself, link
                // itself anew (into the pending list) or stay where the next walk finds it.
                node->InsertBefore(active);
                (node->GetData()->*operation)();
            }
        }
        // Orders created by the calls may have been inserted before this one.
        index = LowerBound(executionOrder);
    }
}

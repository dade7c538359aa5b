/*
 * Delivers messages to an object and its active descendants from a recording of the hierarchy, so
 * that an unchanged tree need not be walked again. Send compares a stamp of global change counters
 * with the recorded one: if they differ, the record is checked against the live objects and
 * rebuilt on a mismatch. Delivery then steps through the pre-order nodes and the message's
 * receivers in parallel. When a called method moves a counter, TakeUpAt drops the record and hands
 * the rest to a BroadcastWalk.
 */
#include "Runtime/Mono/RecordedBroadcast.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectActivityChanges.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/BehaviourDirectCalls.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"

#include <utility>

namespace
{
constexpr uint32_t kNoParent = UINT32_MAX;

int32_t BehaviourTypeIndex()
{
    return static_cast<int32_t>(MonoBehaviour::GetTypeStatic()->typeIndex);
}
} // namespace

// There is one receiver list per message, at the same index. The count comes from the member
// because the parameter has been moved from, so m_Messages must be declared before m_Receivers.
RecordedBroadcast::RecordedBroadcast(std::vector<Message> messages)
    : m_Messages(std::move(messages)), m_Receivers(m_Messages.size())
{
}

// The values fill Stamp by position, so their order must follow its fields.
RecordedBroadcast::Stamp RecordedBroadcast::Now()
{
    return Stamp{GetUnregisterCount(),
                 Transform::GetChildListChangeCount(),
                 GameObject::GetComponentListChangeCount(),
                 GameObject::GetScriptBindingChangeCount(),
                 GameObjectActivityChanges::GetCount(),
                 LazyScriptCache::GetClearCount()};
}

// nameIndex is the message's position in the constructor's list and is not range-checked here.
void RecordedBroadcast::Send(GameObject& top, size_t nameIndex)
{
    const Stamp now = Now();
    if (now != m_Stamp || !m_Recorded)
    {
        // Recorded pointers are compared only while no object was destroyed since: each is live then.
        const bool comparable = m_Recorded && now.unregistered == m_Stamp.unregistered &&
                                now.scriptClasses == m_Stamp.scriptClasses;
        // The order matters: MatchesRecord dereferences recorded pointers, so it may run only when
        // comparable holds.
        if (!comparable || !MatchesRecord(top, now))
            Record(top);
        // A record that passed the comparison also gets the new stamp, so the next send can skip
        // the check.
        m_Stamp = Now();
    }
    else if (m_Nodes[0].gameObject != &top)
    {
        // Only one hierarchy is held at a time, so another top replaces it even when no counter
        // moved.
        Record(top);
        m_Stamp = Now();
    }

    const std::vector<Receiver>& receivers = m_Receivers[nameIndex];
    const bool countsAsStart = m_Messages[nameIndex].kind == BroadcastWalk::Kind::ReplayedStart;
    size_t next = 0;
    // Receivers are sorted by node, then component, because recording appends them in that order;
    // one forward index is enough. With node 1 inactive and its subtreeEnd 4, i jumps to 4 and
    // receivers of nodes 1 to 3 are passed over.
    for (uint32_t i = 0; i < m_Nodes.size();)
    {
        const Node& node = m_Nodes[i];
        if (!node.active)
        {
            // Its subtree is inactive too: the walk sends nothing there.
            i = node.subtreeEnd;
            while (next < receivers.size() && receivers[next].node < i)
                ++next;
            continue;
        }
        BroadcastWalk::WarnWhileDisallowed();
        // The record stands: each receiver has its script object of the recorded class.
        for (; next < receivers.size() && receivers[next].node == i; ++next)
        {
            const Receiver& receiver = receivers[next];
            if (countsAsStart)
                receiver.behaviour->CountStartAsRun();
            Call(receiver);
            // Checked after each call, since the recorded pointers after this one can be relied on
            // only while no counter has moved. Delivery resumes at the component after the
            // receiver just called, so none is called twice.
            if (Now() != m_Stamp)
            {
                TakeUpAt(nameIndex, i, receiver.component + 1);
                return;
            }
        }
        ++i;
    }
}

void RecordedBroadcast::Call(const Receiver& receiver)
{
    if (!receiver.plain)
    {
        receiver.behaviour->CallMethodOrCoroutine(receiver.method, nullptr);
        return;
    }
    // What CallMethodOrCoroutine comes down to for such a method.
    ScriptingExceptionPtr exception = nullptr;
    // After the invocation only recorded values are used, not the behaviour, which the method may
    // have destroyed.
    ScriptingMethodInvoke(receiver.method, receiver.instance, nullptr, nullptr, 0, &exception, false);
    if (exception != nullptr)
        ScriptingLogException(exception, receiver.instanceID, nullptr, true);
}

void RecordedBroadcast::TakeUpAt(size_t nameIndex, uint32_t node, uint32_t component)
{
    // The walk's state there: the children each object above took at its visit, which the record
    // holds since nothing had changed before the receiver that stopped this delivery.
    std::vector<uint32_t> above;
    // Collects the path from the stopping node upwards, leaving out the top, which has no recorded
    // siblings.
    for (uint32_t each = node; m_Nodes[each].parent != kNoParent; each = m_Nodes[each].parent)
        above.push_back(each);
    LazyScriptCache::NameLookup lookup(m_Messages[nameIndex].name);
    BroadcastWalk walk(lookup, nullptr, m_Messages[nameIndex].kind);
    // Runs backwards so that the outermost level is taken up first. For the path 0, 2, 5 the list
    // is {5, 2}: the children of 0 after node 2 come first, then the children of 2 after node 5.
    for (size_t i = above.size(); i-- > 0;)
    {
        const Node& child = m_Nodes[above[i]];
        const Node& parent = m_Nodes[child.parent];
        walk.TakeUp(m_Children.data() + parent.firstChild, parent.childCount, child.indexInParent + 1,
                    m_Stamp.unregistered);
    }
    const Node& reached = m_Nodes[node];
    GameObject* gameObject = reached.gameObject;
    const int32_t id = reached.id;
    m_Recorded = false; // the next broadcast records what this one changed
    walk.ContinueAt(*gameObject, id, component);
    walk.Finish();
}

// Rebuilds the whole record from the live hierarchy, inactive objects included. The lookups are
// shared by all nodes of one recording.
void RecordedBroadcast::Record(GameObject& top)
{
    m_Nodes.clear();
    m_Components.clear();
    m_Children.clear();
    m_ChildTransforms.clear();
    for (std::vector<Receiver>& each : m_Receivers)
        each.clear();
    std::vector<LazyScriptCache::NameLookup> lookups;
    lookups.reserve(m_Messages.size());
    for (const Message& message : m_Messages)
        lookups.emplace_back(message.name);

    // Pre-order with a stack of its own: each node's next child to record.
    std::vector<std::pair<uint32_t, uint32_t>> open{{AddNode(top, kNoParent, 0, lookups), 0}};
    while (!open.empty())
    {
        const uint32_t node = open.back().first;
        const uint32_t child = open.back().second;
        if (child == m_Nodes[node].childCount)
        {
            // All descendants have been added by now, so the size is one past the last of them.
            // For a top with children A and C, where A has child B, the indices are 0, 1, 3 and 2
            // for B: A ends at 3 and the top at 4.
            m_Nodes[node].subtreeEnd = static_cast<uint32_t>(m_Nodes.size());
            open.pop_back();
            continue;
        }
        // Must precede emplace_back, after which back() is the child's entry.
        ++open.back().second;
        GameObject& childObject = *m_Children[m_Nodes[node].firstChild + child].gameObject;
        open.emplace_back(AddNode(childObject, node, child, lookups), 0);
    }
    m_Recorded = true;
}

// Appends one object with its components, receivers and child list, and returns its index. The
// children's own nodes are added later by Record, which keeps each object's block in m_Children
// contiguous. subtreeEnd stays 0 until Record closes the node.
uint32_t RecordedBroadcast::AddNode(GameObject& gameObject, uint32_t parent, uint32_t indexInParent,
                                    std::vector<LazyScriptCache::NameLookup>& lookups)
{
    const uint32_t index = static_cast<uint32_t>(m_Nodes.size());
    Node node{};
    node.gameObject = &gameObject;
    node.id = gameObject.GetInstanceID();
    node.active = gameObject.IsActive();
    node.parent = parent;
    node.indexInParent = indexInParent;
    node.firstComponent = static_cast<uint32_t>(m_Components.size());
    node.componentCount = static_cast<uint32_t>(gameObject.GetComponentCount());
    const int32_t behaviourType = BehaviourTypeIndex();
    for (uint32_t i = 0; i < node.componentCount; ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        // Null components and behaviours without a script object get an entry too, so indices stay
        // aligned with the object's list and a script object gained later shows up as a
        // difference.
        ComponentEntry entry{component, nullptr, nullptr};
        if (component != nullptr && gameObject.GetComponentTypeIndexAtIndex(i) == behaviourType)
        {
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
            entry.instance = behaviour->GetInstance();
            if (entry.instance != nullptr)
            {
                entry.scriptClass = behaviour->GetManagedRef().GetScriptClass();
                for (size_t name = 0; name < lookups.size(); ++name)
                    if (ScriptingMethodPtr method = lookups[name].Find(entry.scriptClass))
                        m_Receivers[name].push_back(Receiver{index, i, behaviour, entry.scriptClass, method,
                                                             entry.instance, behaviour->GetInstanceID(),
                                                             CanCallBehaviourMethodDirectly(method, entry.instance)});
            }
        }
        m_Components.push_back(entry);
    }
    node.transform = gameObject.QueryComponent<Transform>();
    node.firstChild = static_cast<uint32_t>(m_Children.size());
    node.childCount = node.transform != nullptr ? static_cast<uint32_t>(node.transform->GetChildrenCount()) : 0;
    for (uint32_t i = 0; i < node.childCount; ++i)
    {
        Transform& child = node.transform->GetChild(i);
        // m_Children and m_ChildTransforms grow together and share indices: the first feeds a
        // resumed walk, the second is what MatchesRecord compares.
        m_Children.push_back(BroadcastWalk::Child{child.GetGameObject().GetInstanceID(), &child.GetGameObject()});
        m_ChildTransforms.push_back(&child);
    }
    m_Nodes.push_back(node);
    return index;
}

// Compares only the aspects whose counters moved and stops at the first difference. The caller
// must have ruled out destroyed objects and cleared script caches.
bool RecordedBroadcast::MatchesRecord(GameObject& top, const Stamp& now) const
{
    if (m_Nodes[0].gameObject != &top)
        return false;
    const int32_t behaviourType = BehaviourTypeIndex();
    // A move to another parent may change an object's activity without a walk counting it.
    const bool activity = now.activity != m_Stamp.activity || now.childLists != m_Stamp.childLists;
    const bool components =
        now.componentLists != m_Stamp.componentLists || now.scriptBindings != m_Stamp.scriptBindings;
    // A changed component list may have replaced the transform the children were read from.
    const bool children = now.childLists != m_Stamp.childLists || components;
    // Node by node in order: each one's children were compared before it is reached, so its pointer
    // names the object the walk would reach.
    for (const Node& node : m_Nodes)
    {
        GameObject& gameObject = *node.gameObject;
        if (activity && gameObject.IsActive() != node.active)
            return false;
        if (components && !ComponentsMatch(node, behaviourType))
            return false;
        if (!children || node.transform == nullptr)
            continue;
        if (node.transform->GetChildrenCount() != node.childCount)
            return false;
        // Compared by position, so reordered siblings are a mismatch as well; delivery order
        // depends on them.
        for (uint32_t i = 0; i < node.childCount; ++i)
            if (&node.transform->GetChild(i) != m_ChildTransforms[node.firstChild + i])
                return false;
    }
    return true;
}

// Requires the same components in the same order, and for behaviours the same script object and
// class.
bool RecordedBroadcast::ComponentsMatch(const Node& node, int32_t behaviourType) const
{
    GameObject& gameObject = *node.gameObject;
    if (gameObject.GetComponentCount() != node.componentCount)
        return false;
    for (uint32_t i = 0; i < node.componentCount; ++i)
    {
        const ComponentEntry& entry = m_Components[node.firstComponent + i];
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != entry.component)
            return false;
        if (component == nullptr || gameObject.GetComponentTypeIndexAtIndex(i) != behaviourType)
            continue;
        const MonoBehaviour* behaviour = static_cast<const MonoBehaviour*>(component);
        const ScriptingObjectPtr instance = behaviour->GetInstance();
        // Without a script object the class is taken as null, just as AddNode records it, so such
        // a behaviour matches its entry.
        const ScriptingClassPtr scriptClass = instance != nullptr ? behaviour->GetManagedRef().GetScriptClass() : nullptr;
        if (instance != entry.instance || scriptClass != entry.scriptClass)
            return false;
    }
    return true;
}

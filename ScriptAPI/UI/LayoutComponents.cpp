/*
 * Finds a rectangle's layout components and keeps them in one process-wide store that answers from
 * its records while a RebuildScope is open. A question goes through NodeOf, which lets Sync drop
 * stale records, then tries the record handed out last, then the map, and only then makes a record
 * with LookUp and Describe. ChildrenOf builds on this by linking a node to the nodes of its
 * children. Callers hold raw node pointers, so dropped records wait in a retired list and become
 * reusable when the outermost scope closes.
 */
#include "ScriptAPI/UI/LayoutComponents.h"

#include "Runtime/Core/Containers/hash_map.h"
#include "ScriptAPI/Core/ChildListChanges.h"
#include "ScriptAPI/Core/ComponentChanges.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UI/Utility/ListStash.h"

#include <algorithm>
#include <memory>

namespace QuarnEngine::UI::LayoutComponents
{
using ScriptRuntime::Ref;

namespace
{
using Record = LayoutNode;

// Records are kept from rebuild to rebuild, resolved once per rectangle, until a component list changes
// anywhere: then they are retired and later questions look up afresh. A retired record may still be
// held by a pass of the running rebuild, so it is freed (its list's capacity kept for reuse) only when
// the rebuild ends.
struct Store
{
    bool open = false;
    uint64_t rebuilds = 0;
    // The ComponentChanges count the live records were made under.
    uint64_t changes = 0;
    uint64_t retirements = 0;
    core::hash_map<const Component*, Record*> byComponent;
    // Owns the live records; byComponent and lastRecord only point at them, which stays valid as
    // this vector grows because the records sit behind unique_ptr.
    std::vector<std::unique_ptr<Record>> records;
    std::vector<std::unique_ptr<Record>> retired;
    std::vector<std::unique_ptr<Record>> spare;
    // The group asks for one child's sizes several times in a row.
    const Component* lastOn = nullptr;
    Record* lastRecord = nullptr;

    // Retires all records together, because their children lists point at one another: dropping
    // only some would leave live nodes leading to retired ones. The contents stay untouched for
    // passes still reading them.
    void Retire()
    {
        ++retirements;
        byComponent.clear();
        for (std::unique_ptr<Record>& record : records)
            retired.push_back(std::move(record));
        records.clear();
        lastOn = nullptr;
        lastRecord = nullptr;
    }

    // Resets records for another rectangle. childrenChanges may keep its old value, since
    // ChildrenOf reads it only when childrenKnown is true.
    void FreeRetired()
    {
        for (std::unique_ptr<Record>& record : retired)
        {
            record->on = nullptr;
            record->rect = nullptr;
            record->gameObject = nullptr;
            record->components.clear();
            record->onlyStatedSizes = false;
            record->anyController = false;
            record->children.clear();
            record->childrenKnown = false;
            record->childrenStatedLeaves = false;
            record->childrenWithoutControllers = false;
            spare.push_back(std::move(record));
        }
        retired.clear();
    }
};

Store& TheStore()
{
    // Never destroyed: a rebuild may run until the process ends, after static destruction began.
    static Store* const s_Store = new Store();
    return *s_Store;
}

// Drops the kept records when a component list changed since they were made.
void Sync(Store& store)
{
    if (store.changes != ComponentChanges::Count())
    {
        store.Retire();
        store.changes = ComponentChanges::Count();
    }
}

// Appends without clearing `into`, so the caller passes an empty list.
void LookUp(const Ref<Component>& on, LayoutComponentList& into)
{
    StashedList<Component> stashed;
    const Ref<System::Collections::Generic::List<Component>>& components = stashed.Get();
    on->get_gameObject()->GetComponents<Component>(components);
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        const Ref<Component>& component = (*components)[i];
        LayoutComponent entry{component,
                              ScriptRuntime::As<ILayoutElement>(component),
                              ScriptRuntime::As<ILayoutController>(component),
                              ScriptRuntime::As<ILayoutIgnorer>(component),
                              ScriptRuntime::As<Behaviour>(component),
                              static_cast<bool>(ScriptRuntime::As<ILayoutGroup>(component)),
                              static_cast<bool>(ScriptRuntime::As<ILayoutSelfController>(component))};
        // Being a Behaviour alone does not qualify: that reference is only carried along for the
        // liveness questions.
        if (entry.element || entry.controller || entry.ignorer || entry.group || entry.selfController)
        {
            entry.elementView = entry.element.Get();
            entry.controllerView = entry.controller.Get();
            entry.ignorerView = entry.ignorer.Get();
            into.push_back(std::move(entry));
        }
    }
}

void Describe(LayoutNode& node)
{
    // The exact class is compared, so a subclass of LayoutElement, which could override the sizes,
    // does not count. An empty list passes all_of: a rectangle without layout components has
    // onlyStatedSizes true and anyController false.
    ScriptRuntime::Class* const statedSizes = ScriptRuntime::ClassOf<LayoutElement>();
    node.onlyStatedSizes = std::all_of(node.components.begin(), node.components.end(), [statedSizes](const LayoutComponent& entry)
                                       { return entry.component->GetClass() == statedSizes; });
    node.anyController = std::any_of(node.components.begin(), node.components.end(),
                                     [](const LayoutComponent& entry) { return static_cast<bool>(entry.controller); });
}
} // namespace

const LayoutComponentList& Of(const Ref<Component>& on, LayoutComponentList& scratch)
{
    if (!TheStore().open)
    {
        LookUp(on, scratch);
        return scratch;
    }
    return NodeOf(on).components;
}

// Needs a non-null `on`: with no last record, lastOn is null too and would match it.
LayoutNode& NodeOf(const Ref<Component>& on)
{
    Store& store = TheStore();
    // Must come before the lastOn shortcut, which could otherwise hand out a record made before a
    // component change.
    Sync(store);
    if (on.Get() == store.lastOn)
        return *store.lastRecord;
    Record* record = nullptr;
    if (Record* const* found = store.byComponent.find_value(on.Get()))
        record = *found;
    else
    {
        if (store.spare.empty())
            store.records.push_back(std::make_unique<Record>());
        else
        {
            store.records.push_back(std::move(store.spare.back()));
            store.spare.pop_back();
        }
        record = store.records.back().get();
        record->on = on;
        record->rect = ScriptRuntime::As<RectTransform>(on);
        record->gameObject = on->get_gameObject();
        LookUp(on, record->components);
        Describe(*record);
        store.byComponent.insert(on.Get(), record);
    }
    store.lastOn = on.Get();
    store.lastRecord = record;
    return *record;
}

const std::vector<LayoutNode*>& ChildrenOf(LayoutNode*& node)
{
    Store& store = TheStore();
    // Comparing the count around Sync tells whether this very call retired the records. The old
    // node can still be read for its `on`, as retired records keep their contents until the
    // rebuild ends.
    const uint64_t retirements = store.retirements;
    Sync(store);
    if (store.retirements != retirements)
        node = &NodeOf(node->on);
    // Read before the walk and stored after it, so a child list that changes meanwhile leaves an
    // older count here and the next call walks again.
    const uint64_t changes = ChildListChanges::Count();
    if (node->childrenKnown && node->childrenChanges == changes)
        return node->children;
    // Each child's node may be made below, which never moves this one (records are held by pointer).
    LayoutNode& parent = *node;
    parent.children.clear();
    const Ref<RectTransform>& rect = parent.rect;
    const int32_t count = rect ? rect->get_childCount() : 0;
    // Both flags start true, so a node without children, or with only null entries, lets a pass
    // skip them.
    bool statedLeaves = true;
    bool withoutControllers = true;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<RectTransform> child = ScriptRuntime::As<RectTransform>(rect->GetChild(i));
        LayoutNode* const childNode = child ? &NodeOf(child) : nullptr;
        // Null entries are kept so that an index here equals the child's index in the hierarchy.
        parent.children.push_back(childNode);
        if (childNode == nullptr)
            continue;
        // A child with stated sizes but children of its own is no leaf, since something below it
        // may still need calculating.
        statedLeaves = statedLeaves && childNode->onlyStatedSizes && child->get_childCount() == 0;
        withoutControllers = withoutControllers && !childNode->anyController;
    }
    parent.childrenStatedLeaves = statedLeaves;
    parent.childrenWithoutControllers = withoutControllers;
    parent.childrenChanges = changes;
    parent.childrenKnown = true;
    return parent.children;
}

// Syncs first, so a component change nobody has asked about yet already counts: with 4 retirements
// and such a change pending, the answer is 5.
uint64_t Generation()
{
    Store& store = TheStore();
    Sync(store);
    return store.retirements;
}

// The count is raised as a scope opens, so the first rebuild is number 1 and 0 stays free to mean
// none.
uint64_t RunningRebuild()
{
    const Store& store = TheStore();
    return store.open ? store.rebuilds : 0;
}

// A nested scope finds the store open and leaves m_Opened false, so its destructor does nothing
// and the outer scope's nodes survive it.
RebuildScope::RebuildScope()
{
    Store& store = TheStore();
    if (store.open)
        return;
    store.open = true;
    ++store.rebuilds;
    m_Opened = true;
}

// Only retired records are recycled here; the live ones stay for the next rebuild. From now on a
// pointer to a retired node may come to describe another rectangle.
RebuildScope::~RebuildScope()
{
    if (!m_Opened)
        return;
    Store& store = TheStore();
    store.FreeRetired();
    store.lastOn = nullptr;
    store.lastRecord = nullptr;
    store.open = false;
}
} // namespace QuarnEngine::UI::LayoutComponents

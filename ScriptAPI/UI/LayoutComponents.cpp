#include "ScriptAPI/UI/LayoutComponents.h"

#include "Runtime/Core/Containers/hash_map.h"
#include "ScriptAPI/Core/ComponentChanges.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Utility/ListStash.h"

#include <memory>

namespace QuarnEngine::UI::LayoutComponents
{
using ScriptRuntime::Ref;

namespace
{
struct Record
{
    // Held, so that its address is not reused while the record is kept.
    Ref<Component> on;
    LayoutComponentList components;
};

// Records are reused from rebuild to rebuild (their lists keep their capacity); within one rebuild a
// record is never reused, so every list handed out stays valid until the rebuild ends.
struct Store
{
    bool open = false;
    uint64_t changes = 0;
    core::hash_map<const Component*, Record*> byComponent;
    std::vector<std::unique_ptr<Record>> records;
    size_t used = 0;
    // The group asks for one child's sizes several times in a row.
    const Component* lastOn = nullptr;
    const LayoutComponentList* lastComponents = nullptr;
};

Store& TheStore()
{
    // Never destroyed: a rebuild may run until the process ends, after static destruction began.
    static Store* const s_Store = new Store();
    return *s_Store;
}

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
        if (entry.element || entry.controller || entry.ignorer || entry.group || entry.selfController)
            into.push_back(std::move(entry));
    }
}
} // namespace

const LayoutComponentList& Of(const Ref<Component>& on, LayoutComponentList& scratch)
{
    Store& store = TheStore();
    if (!store.open)
    {
        LookUp(on, scratch);
        return scratch;
    }
    if (store.changes != ComponentChanges::Count())
    {
        // Records already handed out stay valid; later questions look up afresh.
        store.byComponent.clear();
        store.lastOn = nullptr;
        store.changes = ComponentChanges::Count();
    }
    if (on.Get() == store.lastOn)
        return *store.lastComponents;
    Record* record = nullptr;
    if (Record* const* found = store.byComponent.find_value(on.Get()))
        record = *found;
    else
    {
        if (store.used == store.records.size())
            store.records.push_back(std::make_unique<Record>());
        record = store.records[store.used++].get();
        record->on = on;
        LookUp(on, record->components);
        store.byComponent.insert(on.Get(), record);
    }
    store.lastOn = on.Get();
    store.lastComponents = &record->components;
    return record->components;
}

RebuildScope::RebuildScope()
{
    Store& store = TheStore();
    if (store.open)
        return;
    store.open = true;
    store.changes = ComponentChanges::Count();
    m_Opened = true;
}

RebuildScope::~RebuildScope()
{
    if (!m_Opened)
        return;
    Store& store = TheStore();
    store.byComponent.clear();
    for (size_t i = 0; i < store.used; ++i)
    {
        store.records[i]->on = nullptr;
        store.records[i]->components.clear();
    }
    store.used = 0;
    store.lastOn = nullptr;
    store.lastComponents = nullptr;
    store.open = false;
}
} // namespace QuarnEngine::UI::LayoutComponents

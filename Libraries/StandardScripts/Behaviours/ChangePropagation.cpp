// ExtendedBehaviour's change propagation: recorded dependencies, levels, the queued refresh and the
// questions a refresh asks about its changes.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"

namespace Ostrevan
{
using System::Collections::Generic::HashSet;
using System::Collections::Generic::List;
using System::Collections::Generic::Stack;

namespace
{
bool LacksValue(System::Object* value)
{
    Ref<IValueSource> source = ScriptRuntime::As<IValueSource>(value);
    return !source.IsNull() && !source->get_HasValue();
}
} // namespace

Ref<Stack<HashSet<IChangeSource>>>& ExtendedBehaviour::ChangeSetPool()
{
    if (s_ChangeSetPool.IsNull())
        s_ChangeSetPool = ScriptRuntime::New<Stack<HashSet<IChangeSource>>>();
    return s_ChangeSetPool;
}

Ref<HashSet<IChangeSource>> ExtendedBehaviour::RentChangeSet()
{
    Ref<Stack<HashSet<IChangeSource>>>& pool = ChangeSetPool();
    return pool->get_Count() > 0 ? pool->Pop() : ScriptRuntime::New<HashSet<IChangeSource>>();
}

void ExtendedBehaviour::ReturnChangeSet(Ref<HashSet<IChangeSource>>& set)
{
    if (set.IsNull())
        return;
    Ref<HashSet<IChangeSource>> returned = set;
    set = Ref<HashSet<IChangeSource>>();
    returned->Clear();
    ChangeSetPool()->Push(returned);
}

void ExtendedBehaviour::RecordDependency(Ref<System::Object> resolved)
{
    if (status != kStatusRunning)
        return;
    Ref<IChangeSource> source = ScriptRuntime::As<IChangeSource>(resolved.Get());
    if (source.IsNull())
        return;
    if (dependencies.IsNull())
        dependencies = ScriptRuntime::New<List<IChangeSource>>();
    dependencies->Add(source);
}

void ExtendedBehaviour::UpdateLevel(Ref<IChangeSource> dependency, bool notify)
{
    int32_t dependencyLevel = dependency->get_Level();
    if (dependencyLevel < level)
        return;
    level = dependencyLevel + 1;
    if (notify)
        NotifyChanged();
}

void ExtendedBehaviour::ComputeLevels()
{
    if (dependencies.IsNull())
        return;
    for (int32_t i = 0; i < dependencies->Count(); ++i)
        UpdateLevel((*dependencies)[i], false);
}

void ExtendedBehaviour::SubscribeToDependencies(bool subscribe)
{
    if (dependencies.IsNull())
        return;
    for (int32_t i = 0; i < dependencies->Count(); ++i)
    {
        if (subscribe)
            (*dependencies)[i]->AddChangeListener(dependencyChangedHandler);
        else
            (*dependencies)[i]->RemoveChangeListener(dependencyChangedHandler);
    }
}

void ExtendedBehaviour::OnDependencyChanged(IChangeSource* dependency)
{
    if (!HasFlags(kActivated))
        return;
    UpdateLevel(Ref<IChangeSource>(dependency), true);
    if (status != kStatusCompleted)
        return;
    if (pendingChanges.IsNull())
        pendingChanges = RentChangeSet();
    pendingChanges->Add(Ref<IChangeSource>(dependency));
    if (scheduledRefresh.IsNull())
        scheduledRefresh = RefreshScheduler::Schedule(refreshCallback, 0, hierarchyDepth, level);
}

void ExtendedBehaviour::RunScheduledRefresh()
{
    scheduledRefresh = Ref<RefreshHandle>();
    changesInProcess = pendingChanges;
    pendingChanges = Ref<HashSet<IChangeSource>>();
    struct ReturnChanges // also when a hook raises, which then leaves this function
    {
        ExtendedBehaviour* self;
        ~ReturnChanges() { ReturnChangeSet(self->changesInProcess); }
    } returnChanges{this};
    ChangeContextScope restore;
    ChangeContext::Current = changePredicate;
    OnPreRefresh();
    ChangeContext::Current = Ref<ChangePredicate>();
    OnRefresh();
}

void ExtendedBehaviour::PreRefreshPendingChanges()
{
    struct EndPreRefresh // also when OnPreRefresh raises, which then skips OnDeactivate
    {
        ExtendedBehaviour* self;
        ~EndPreRefresh()
        {
            self->SetFlags(kFullRefreshRunning, false);
            ReturnChangeSet(self->changesInProcess);
        }
    } endPreRefresh{this};
    ChangeContextScope restore;
    changesInProcess = pendingChanges;
    pendingChanges = Ref<HashSet<IChangeSource>>();
    SetFlags(kFullRefreshRunning, true);
    ChangeContext::Current = changePredicate;
    OnPreRefresh();
}

bool ExtendedBehaviour::IsOutsideChanges(System::Object* value)
{
    if (changesInProcess.IsNull())
        return true;
    Ref<IChangeSource> source = ScriptRuntime::As<IChangeSource>(value);
    return source.IsNull() || !changesInProcess->Contains(source);
}

bool ExtendedBehaviour::InFullRefresh()
{
    if (HasFlags(kFullRefreshRunning))
        return true;
    if (changesInProcess.IsNull())
        ScriptRuntime::ThrowNullReference("HasChanged answers only inside a refresh.");
    return false;
}

bool ExtendedBehaviour::AnyChanged(const Ref<System::Object>* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (LacksValue(values[i].Get()))
            return false;
    if (InFullRefresh())
        return true;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<IChangeSource> source = ScriptRuntime::As<IChangeSource>(values[i].Get());
        if (!source.IsNull() && changesInProcess->Contains(source))
            return true;
    }
    return false;
}

bool ExtendedBehaviour::AnyUpdatedChange(const Ref<IValueSource>* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (values[i].IsNull())
            ScriptRuntime::ThrowNullReference();
        if (!values[i]->get_HasValue())
            return false;
    }
    if (InFullRefresh())
        return true;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!values[i]->get_IsUpdated())
            continue;
        Ref<IChangeSource> source = ScriptRuntime::As<IChangeSource>(values[i].GetObject());
        if (!source.IsNull() && changesInProcess->Contains(source))
            return true;
    }
    return false;
}

bool ExtendedBehaviour::HasChanged(Ref<System::Object> a)
{
    Ref<System::Object> values[] = {a};
    return AnyChanged(values, 1);
}

bool ExtendedBehaviour::HasChanged(Ref<System::Object> a, Ref<System::Object> b)
{
    Ref<System::Object> values[] = {a, b};
    return AnyChanged(values, 2);
}

bool ExtendedBehaviour::HasChanged(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c)
{
    Ref<System::Object> values[] = {a, b, c};
    return AnyChanged(values, 3);
}

bool ExtendedBehaviour::HasChanged(Ref<System::Array<System::Object>> values)
{
    if (values.IsNull())
        ScriptRuntime::ThrowNullReference();
    int32_t count = values->Length();
    const Ref<System::Object>* items = count > 0 ? &(*values)[0] : nullptr;
    return AnyChanged(items, count);
}

bool ExtendedBehaviour::HasChanged(Ref<IValueSource> a)
{
    Ref<IValueSource> values[] = {a};
    return AnyUpdatedChange(values, 1);
}

bool ExtendedBehaviour::HasChanged(Ref<IValueSource> a, Ref<IValueSource> b)
{
    Ref<IValueSource> values[] = {a, b};
    return AnyUpdatedChange(values, 2);
}

bool ExtendedBehaviour::HasChanged(Ref<IValueSource> a, Ref<IValueSource> b, Ref<IValueSource> c)
{
    Ref<IValueSource> values[] = {a, b, c};
    return AnyUpdatedChange(values, 3);
}

bool ExtendedBehaviour::HasChanged(Ref<List<IValueSource>> values)
{
    if (values.IsNull())
        ScriptRuntime::ThrowNullReference();
    int32_t count = values->Count();
    if (count == 0)
        return AnyUpdatedChange(nullptr, 0);
    const Ref<IValueSource>* items = &(*values)[0];
    return AnyUpdatedChange(items, count);
}

bool ExtendedBehaviour::AreDependenciesReady()
{
    if (dependencies.IsNull())
        return true;
    for (int32_t i = 0; i < dependencies->Count(); ++i)
        if (LacksValue((*dependencies)[i].GetObject()))
            return false;
    return true;
}
} // namespace Ostrevan

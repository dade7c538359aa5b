/*
 * Reads and writes progress straight in the save data's records, found by name with a linear
 * search. Entry operations go through EntryRecord and group operations through GroupRecord, so
 * even a read of an unknown id or key appends a record. Status, score and counter setters and a
 * stored design end in NotifyChanged; a status change refreshes the completion statistic first.
 * The static checks at the end keep no state and ask the entries themselves about their status or
 * lock.
 */
#include "Game/LevelCatalog/LevelProgressStore.h"

#include "Game/LevelCatalog/CatalogEntry.h"
#include "Game/LevelCatalog/LevelStatuses.h"

#include <algorithm>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

namespace
{
template <class Record> using Records = Ref<System::Collections::Generic::List<Record>>;

// The index of the first record whose name is the wanted one (ordinal), or -1.
template <class Record> int32_t IndexOfName(const Records<Record>& records, const Ref<System::String>& name)
{
    // The scan stops at the first match, so with duplicate names the earlier record wins.
    for (int32_t i = 0; i < records->Count(); ++i)
        if (System::String::Equals((*records)[i]->Name.Get(), name.Get()))
            return i;
    return -1;
}

// The first record whose name is the wanted one, made and appended when there is none.
template <class Record> Ref<Record> FindOrAdd(const Records<Record>& records, const Ref<System::String>& name)
{
    const int32_t index = IndexOfName(records, name);
    if (index >= 0)
        return (*records)[index];
    records->Add(ScriptRuntime::New<Record>(name));
    // The caller gets the stored record itself, so assigning to its fields changes the save data
    // without a write-back step.
    return (*records)[records->Count() - 1];
}

template <class List> bool IsEmpty(const Ref<List>& list)
{
    return list.IsNull() || list->Count() == 0;
}
} // namespace

void LevelProgressStore::Ctor(Ref<SaveGameStore> saveData_)
{
    Object::Ctor();
    saveData = saveData_;
    groupRecords = saveData->get_Data()->NamedFlags;
    entryRecords = saveData->get_Data()->Levels;
}

void LevelProgressStore::NotifyChanged()
{
    // The event is null while nobody listens; the local makes the check and the call use the same
    // delegate.
    if (Ref<System::Action<>> listeners = changed)
        listeners->Invoke();
}

Ref<LevelProgressMessage> LevelProgressStore::EntryRecord(Ref<System::String> entryId)
{
    return FindOrAdd(entryRecords, entryId);
}

Ref<NamedFlagMessage> LevelProgressStore::GroupRecord(Ref<System::String> groupKey)
{
    return FindOrAdd(groupRecords, groupKey);
}

bool LevelProgressStore::HasStatus(Ref<System::String> entryId, int32_t value)
{
    // Statuses are ordered, so this is a threshold: a stored 2 passes for 1 and for 2, a stored 1
    // fails for 2.
    return static_cast<int32_t>(EntryRecord(entryId)->State) >= value;
}

void LevelProgressStore::SetStatus(Ref<System::String> entryId, int32_t value, bool force)
{
    Ref<LevelProgressMessage> record = EntryRecord(entryId);
    // Solving again must not cost a better result: with 2 stored, an unforced 1 gives max(1, 2) =
    // 2. The completion update and the notification still follow when the status stays the same.
    if (!force)
        value = std::max(value, static_cast<int32_t>(record->State));
    record->State = static_cast<LevelProgressState>(value);
    // Runs before the notification, so that listeners reading the statistics find the new
    // completion.
    UpdateCompletion();
    NotifyChanged();
}

void LevelProgressStore::ClearStatus(Ref<System::String> entryId)
{
    // Force is required here, because the larger of nothing and the current status would leave the
    // status as it was.
    SetStatus(entryId, LevelStatuses::kNothing, true);
}

int32_t LevelProgressStore::GetScore(Ref<System::String> entryId)
{
    return EntryRecord(entryId)->FirstNumber;
}

void LevelProgressStore::SetScore(Ref<System::String> entryId, int32_t value)
{
    EntryRecord(entryId)->FirstNumber = value;
    NotifyChanged();
}

int32_t LevelProgressStore::GetCounter(Ref<System::String> entryId)
{
    return EntryRecord(entryId)->SecondNumber;
}

void LevelProgressStore::SetCounter(Ref<System::String> entryId, int32_t value)
{
    EntryRecord(entryId)->SecondNumber = value;
    NotifyChanged();
}

bool LevelProgressStore::HasDesign(Ref<System::String> key, Ref<System::String> entryId)
{
    // Only the entry's record may be created by this lookup; the slot key is searched without
    // adding a design.
    return IndexOfName(EntryRecord(entryId)->SavedBridges, key) >= 0;
}

Ref<SavedBridgeMessage> LevelProgressStore::GetDesign(Ref<System::String> key, Ref<System::String> entryId)
{
    Ref<LevelProgressMessage> record = EntryRecord(entryId);
    const int32_t index = IndexOfName(record->SavedBridges, key);
    return index < 0 ? Ref<SavedBridgeMessage>() : (*record->SavedBridges)[index];
}

bool LevelProgressStore::TryGetDesignTime(Ref<System::String> key, Ref<System::String> entryId, Out<System::DateTime> time)
{
    // The output is reset first, so it holds a default time when the result is false.
    time = System::DateTime();
    Ref<SavedBridgeMessage> design = GetDesign(key, entryId);
    if (design.IsNull())
        return false;
    time = System::DateTime::FromBinary(design->SavedAt);
    return true;
}

void LevelProgressStore::SaveDesign(Ref<System::String> key, Ref<System::String> entryId, Ref<BridgeModelMessage> bridge,
                                    Ref<ObjectStateListMessage> placement)
{
    // One non-empty half is enough to save. When both are empty the call returns before any
    // lookup, so a design already in the slot stays and no record is made.
    if ((bridge.IsNull() || IsEmpty(bridge->Segments)) && (placement.IsNull() || IsEmpty(placement->States)))
        return;
    // An existing slot is overwritten in place, which keeps one design per key.
    Ref<SavedBridgeMessage> design = FindOrAdd(EntryRecord(entryId)->SavedBridges, key);
    design->Bridge = bridge;
    design->ObjectStates = placement;
    design->SavedAt = System::DateTime::get_Now().ToBinary();
    NotifyChanged();
}

void LevelProgressStore::DeleteDesign(Ref<System::String> key, Ref<System::String> entryId)
{
    Ref<LevelProgressMessage> record = EntryRecord(entryId);
    const int32_t index = IndexOfName(record->SavedBridges, key);
    // The index is -1 for a key without a design, and then nothing is removed.
    if (index >= 0)
        record->SavedBridges->RemoveAt(index);
}

void LevelProgressStore::MarkLastSelectedGroup(Ref<System::String> groupKey)
{
    // Fetched before the loop, which may append the record; the loop then clears the flag on all
    // groups, this one included, so the flag has to be set last.
    Ref<NamedFlagMessage> selected = GroupRecord(groupKey);
    for (int32_t i = 0; i < groupRecords->Count(); ++i)
        (*groupRecords)[i]->Flag = false;
    selected->Flag = true;
}

bool LevelProgressStore::IsLastSelectedGroup(Ref<System::String> groupKey)
{
    return GroupRecord(groupKey)->Flag;
}

// Called by SetStatus; score and counter changes do not come through here.
void LevelProgressStore::UpdateCompletion()
{
    if (completionSource.IsNull() || statistics.IsNull())
        return;
    statistics->SetCompletion(SavedStatistics::kCatalogCompletion, completionSource->Invoke());
}

bool LevelProgressStore::ArePrerequisitesMet(Ref<IUnlockableEntry> entry)
{
    Ref<System::Collections::Generic::List<CatalogEntry>> prerequisites = entry->get_Prerequisites();
    if (prerequisites.IsNull())
        return true;
    // The first unsolved prerequisite decides: statuses 1, 0, 2 give false at the second entry.
    // The second tier counts as solved.
    for (int32_t i = 0; i < prerequisites->Count(); ++i)
        if (!(*prerequisites)[i]->HasStatus(LevelStatuses::kSolved))
            return false;
    return true;
}

bool LevelProgressStore::GroupHasUnlockedEntry(Ref<System::Collections::Generic::List<CatalogEntry>> groupEntries)
{
    if (groupEntries.IsNull())
        return false;
    for (int32_t i = 0; i < groupEntries->Count(); ++i)
    {
        // The cast gives null for an entry without the unlockable interface, and such an entry is
        // passed over.
        Ref<IUnlockableEntry> entry = ScriptRuntime::As<IUnlockableEntry>((*groupEntries)[i].Get());
        if (!entry.IsNull() && entry->IsUnlocked())
            return true;
    }
    return false;
}
} // namespace Brenvik

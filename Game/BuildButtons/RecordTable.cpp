/*
 * Keeps records in a dictionary that is made on the first store, and notifies the change listeners
 * after a write, when the new state is already in place.
 */
#include "Game/BuildButtons/RecordTable.h"

#include "Game/BuildButtons/IndexedRecord.h"

namespace Brenvik
{
void RecordTable::set_CurrentIndex(int32_t value)
{
    if (value == currentIndex)
        return;
    currentIndex = value;
    NotifyChanged();
}

Ref<IndexedRecord> RecordTable::GetRecord(int32_t index)
{
    Ref<IndexedRecord> found;
    if (records && records->TryGetValue(index, ScriptRuntime::Out<Ref<IndexedRecord>>(found)) && found)
        return found;
    // Made once and then shared: each index without a record gets this same object, so writing to
    // it would show under all of them.
    if (!defaultRecord)
        defaultRecord = ScriptRuntime::New<IndexedRecord>();
    return defaultRecord;
}

void RecordTable::SetRecord(int32_t index, Ref<IndexedRecord> record)
{
    if (!records)
        records = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, IndexedRecord>>();
    // Replaces an earlier record; a stored null reads as the default, since GetRecord also tests
    // what it found.
    records->set_Item(index, record);
    NotifyChanged();
}
} // namespace Brenvik

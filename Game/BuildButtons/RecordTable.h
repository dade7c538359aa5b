#pragma once
// RecordTable: the game's table of records by index and its current index (1 until set), which the
// section buttons choose. Setting the index stores only a different value and then notifies the change
// listeners. An index without a record of its own reads the default record (value 0, count 2, factor
// 2). The table is idle while no operation on it is pending. Main thread.
#include "Game/BuildButtons/IndexedRecord.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class RecordTable final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(RecordTable, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kDefaultIndex = 1;

    int32_t get_CurrentIndex() { return currentIndex; }
    void set_CurrentIndex(int32_t value);
    // The index's record, else the default record (never null).
    Ref<IndexedRecord> GetRecord(int32_t index);
    // Stores the record under the index, then notifies.
    void SetRecord(int32_t index, Ref<IndexedRecord> record);
    bool get_IsIdle() { return pendingOperation.IsNull(); }

    int32_t currentIndex = kDefaultIndex;
    Ref<System::Collections::Generic::Dictionary<int32_t, IndexedRecord>> records;
    Ref<System::Object> pendingOperation;

private:
    Ref<IndexedRecord> defaultRecord;
};
} // namespace Brenvik

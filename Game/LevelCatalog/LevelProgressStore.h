#pragma once
// The player's progress per level entry (by its id) and per level group (by its key), kept directly in
// the save data's two record lists, which it shares rather than copies: a record is made the first
// time an entry or group is asked for and then lives in the save data. A status never goes down
// unless forced. Designs are saved per slot key inside the entry's record, stamped with the local time
// (DateTime's binary form). Every change is announced to the Changed listeners. A status change also hands
// the completion (from the completion source the catalogue sets) to the saved statistics. Catalogue entries
// reach the store through Instance. Main thread.
#include "Game/LevelCatalog/IUnlockableEntry.h"
#include "Game/Saves/SaveGameStore.h"
#include "Game/Saves/SavedStatistics.h"
#include "StandIns/ScriptRuntime/DateTime.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

class LevelProgressStore final : public System::Object
{
    SCRIPT_CLASS(LevelProgressStore, System::Object)

public:
    // Works on the save data the store holds now (a later Load of the store needs a new progress store).
    void Ctor(Ref<SaveGameStore> saveData);

    // The store catalogue entries use (null: none set).
    static Ref<LevelProgressStore> get_Instance() { return instance; }
    static void set_Instance(Ref<LevelProgressStore> value) { instance = value; }
    Ref<SaveGameStore> get_SaveData() { return saveData; }

    SCRIPT_EVENT_ON(Changed, changed, System::Action<>)

    // Find or create.
    Ref<KolvaneProtocolBuffersModel::LevelProgressMessage> EntryRecord(Ref<System::String> entryId);
    Ref<KolvaneProtocolBuffersModel::NamedFlagMessage> GroupRecord(Ref<System::String> groupKey);

    // Whether the entry's status is at least value (0 nothing, 1 solved, 2 second tier).
    bool HasStatus(Ref<System::String> entryId, int32_t value);
    // Without force the status becomes the larger of value and the current one.
    void SetStatus(Ref<System::String> entryId, int32_t value, bool force);
    void ClearStatus(Ref<System::String> entryId);
    // -1: no score.
    int32_t GetScore(Ref<System::String> entryId);
    void SetScore(Ref<System::String> entryId, int32_t value);
    int32_t GetCounter(Ref<System::String> entryId);
    void SetCounter(Ref<System::String> entryId, int32_t value);

    bool HasDesign(Ref<System::String> key, Ref<System::String> entryId);
    // Null for a key never saved; a read creates no design.
    Ref<KolvaneProtocolBuffersModel::SavedBridgeMessage> GetDesign(Ref<System::String> key, Ref<System::String> entryId);
    // Whether there is a design; time is its local saving time.
    bool TryGetDesignTime(Ref<System::String> key, Ref<System::String> entryId, Out<System::DateTime> time);
    // A bridge without segments and a placement without states together are no design: ignored.
    void SaveDesign(Ref<System::String> key, Ref<System::String> entryId, Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> bridge,
                    Ref<KolvaneProtocolBuffersModel::ObjectStateListMessage> placement);
    void DeleteDesign(Ref<System::String> key, Ref<System::String> entryId);

    // Afterwards exactly the group's record carries the flag.
    void MarkLastSelectedGroup(Ref<System::String> groupKey);
    bool IsLastSelectedGroup(Ref<System::String> groupKey);

    // Where UpdateCompletion takes the completion percentage from and where it puts it (either null:
    // UpdateCompletion does nothing).
    void set_CompletionSource(Ref<System::Func<float()>> source) { completionSource = source; }
    void set_Statistics(Ref<SavedStatistics> value) { statistics = value; }
    void UpdateCompletion();

    // True without prerequisites; else whether every prerequisite is solved (status 1 or more).
    static bool ArePrerequisitesMet(Ref<IUnlockableEntry> entry);
    // Whether any entry of the group's entry list is unlocked (false for none or an empty list; an entry
    // that cannot be locked does not count).
    static bool GroupHasUnlockedEntry(Ref<System::Collections::Generic::List<CatalogEntry>> groupEntries);

private:
    void NotifyChanged();

    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::NamedFlagMessage>> groupRecords;
    Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::LevelProgressMessage>> entryRecords;
    Ref<SaveGameStore> saveData;
    Ref<System::Action<>> changed;
    Ref<System::Func<float()>> completionSource;
    Ref<SavedStatistics> statistics;
    static inline Ref<LevelProgressStore> instance;
};
} // namespace Brenvik

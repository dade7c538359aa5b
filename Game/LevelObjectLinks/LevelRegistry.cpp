/*
 * Keeps one record for each id in a list that is searched from the front: Register asks Find first
 * and adds a record only when the id is new.
 */
#include "Game/LevelObjectLinks/LevelRegistry.h"

#include "Game/LevelObjectLinks/LevelObjectRecord.h"

namespace Brenvik
{
void LevelRegistry::Ctor()
{
    records = ScriptRuntime::New<System::Collections::Generic::List<LevelObjectRecord>>();
    Ostrevan::Singleton<LevelRegistry>::Ctor();
}

Ref<LevelObjectRecord> LevelRegistry::Register(Ref<LevelObjectIdentity> identity)
{
    if (!identity)
        return {};
    const int32_t id = identity->get_Id();
    // A second identity with the same id gets the existing record, whose component stays the first
    // one.
    if (Ref<LevelObjectRecord> found = Find(id))
        return found;
    Ref<LevelObjectRecord> record = ScriptRuntime::New<LevelObjectRecord>();
    record->id = id;
    record->component = identity;
    records->Add(record);
    return record;
}

Ref<LevelObjectRecord> LevelRegistry::Find(int32_t id)
{
    for (int32_t i = 0; i < records->Count(); ++i)
        if (Ref<LevelObjectRecord> record = (*records)[i]; record && record->id == id)
            return record;
    return {};
}
} // namespace Brenvik

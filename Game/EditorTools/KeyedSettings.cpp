/*
 * Looks records up by key, falling back to one fixed default both for an absent key and while no
 * table is assigned.
 */
#include "Game/EditorTools/KeyedSettings.h"

namespace Brenvik
{
KeyedRecord KeyedRecord::get_Default()
{
    KeyedRecord record;
    record.Ctor(0, 2, 2.0f, 0);
    return record;
}

KeyedRecord KeyedSettings::Read(int32_t key)
{
    KeyedRecord record;
    if (table && table->TryGetValue(key, ScriptRuntime::Out<KeyedRecord>(record)))
        return record;
    return KeyedRecord::get_Default();
}
} // namespace Brenvik

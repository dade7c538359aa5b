#pragma once
// The lookup of a sound record by kind that the entity sound players share. Main thread.
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace SoundRecords
{
template <class Record>
bool FindIn(const ScriptRuntime::Ref<System::Collections::Generic::List<Record>>& records, int32_t kind,
            ScriptRuntime::Ref<System::String>& sound)
{
    for (int32_t i = 0; records && i < records->Count(); ++i)
    {
        ScriptRuntime::Ref<Record> record = (*records)[i];
        if (record && record->kind == kind)
        {
            sound = record->sound;
            return true;
        }
    }
    return false;
}
} // namespace SoundRecords
} // namespace Brenvik

/*
 * Looks texts up by key in two parallel lists, where an index pairs a key with its value.
 */
#include "Game/LevelList/MenuComponents/LevelRecordTable.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"

namespace Brenvik
{
void LevelRecordTable::Ctor()
{
    keys = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
    values = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
}

Ref<System::String> LevelRecordTable::Find(Ref<System::String> key)
{
    // Stops at the shorter list: with three keys and two values the third key is not reached. The
    // first of two equal keys wins, and a null list ends the search at once.
    for (int32_t i = 0; keys && values && i < keys->Count() && i < values->Count(); ++i)
        if (System::String::Equals((*keys)[i].Get(), key.Get()))
            return (*values)[i];
    return {};
}
} // namespace Brenvik

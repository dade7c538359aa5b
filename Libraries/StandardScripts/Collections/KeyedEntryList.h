#pragma once
// A small map from texts to objects kept in one list in insertion order and searched linearly, keys
// compared ordinally and case-sensitively. Add never checks for a present key; searches find the earliest.
// Reading a missing key through the indexer adds an entry (key, null). A null key makes later searches
// raise NullReferenceException. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class KeyedEntry : public System::Object
{
    SCRIPT_CLASS(KeyedEntry, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::String> entryKey, ScriptRuntime::Ref<System::Object> entryValue);

    ScriptRuntime::Ref<System::String> key;
    ScriptRuntime::Ref<System::Object> value;
};

class KeyedEntryList : public System::Object
{
    SCRIPT_CLASS(KeyedEntryList, System::Object)

public:
    template <class U> using Ref = ScriptRuntime::Ref<U>;

    void Ctor();

    int32_t get_Count() const { return entries->Count(); }
    void Add(Ref<System::String> key, Ref<System::Object> value);
    // False when no entry has the key.
    bool Remove(Ref<System::String> key);
    bool ContainsKey(Ref<System::String> key);
    bool TryGetValue(Ref<System::String> key, ScriptRuntime::Out<Ref<System::Object>> value);
    Ref<System::Object> get_Item(Ref<System::String> key);
    void set_Item(Ref<System::String> key, Ref<System::Object> value);

private:
    // The first entry with the key; -1 when there is none.
    int32_t IndexOf(const Ref<System::String>& key) const;

    Ref<System::Collections::Generic::List<KeyedEntry>> entries;
};
} // namespace Ostrevan

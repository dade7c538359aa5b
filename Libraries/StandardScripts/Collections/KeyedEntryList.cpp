/*
 * Maps texts to objects by scanning a list of entries. Lookups, writes through the indexer and
 * removal all go through IndexOf, so they agree on which entry a key means. Add bypasses that
 * search and appends.
 */
#include "Libraries/StandardScripts/Collections/KeyedEntryList.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

void KeyedEntry::Ctor(Ref<System::String> entryKey, Ref<System::Object> entryValue)
{
    Object::Ctor();
    key = entryKey;
    value = entryValue;
}

void KeyedEntryList::Ctor()
{
    Object::Ctor();
    entries = ScriptRuntime::New<System::Collections::Generic::List<KeyedEntry>>();
}

void KeyedEntryList::Add(Ref<System::String> key, Ref<System::Object> value)
{
    entries->Add(ScriptRuntime::New<KeyedEntry>(key, value));
}

bool KeyedEntryList::Remove(Ref<System::String> key)
{
    const int32_t index = IndexOf(key);
    if (index < 0)
        return false;
    // Takes out one entry; if the key was added twice, the later entry is found from then on.
    entries->RemoveAt(index);
    return true;
}

bool KeyedEntryList::ContainsKey(Ref<System::String> key)
{
    return IndexOf(key) >= 0;
}

bool KeyedEntryList::TryGetValue(Ref<System::String> key, ScriptRuntime::Out<Ref<System::Object>> value)
{
    const int32_t index = IndexOf(key);
    // A miss stores null, and so does an entry whose value is null; the return value tells them
    // apart.
    value = index >= 0 ? (*entries)[index]->value : Ref<System::Object>();
    return index >= 0;
}

Ref<System::Object> KeyedEntryList::get_Item(Ref<System::String> key)
{
    const int32_t index = IndexOf(key);
    if (index >= 0)
        return (*entries)[index]->value;
    // The added entry makes the next read of this key a hit and raises the count by one.
    Add(key, nullptr);
    return nullptr;
}

void KeyedEntryList::set_Item(Ref<System::String> key, Ref<System::Object> value)
{
    const int32_t index = IndexOf(key);
    // Overwriting in place keeps the entry's position in the order.
    if (index >= 0)
        (*entries)[index]->value = value;
    else
        Add(key, value);
}

int32_t KeyedEntryList::IndexOf(const Ref<System::String>& key) const
{
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        const Ref<System::String>& stored = (*entries)[i]->key;
        // Reached only if no earlier entry matched, so a match ahead of a null key still returns
        // normally.
        if (stored.IsNull())
            ScriptRuntime::ThrowNullReference(); // the stored key's own equality is called
        if (System::String::Equals(stored.Get(), key.Get()))
            return i;
    }
    return -1;
}
} // namespace Ostrevan

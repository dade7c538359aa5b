#pragma once
// A small map kept as two parallel lists in insertion order, searched linearly with the stored key's own
// equality (its Equals, called on the stored key with the searched one; a value's Equals): for the
// few-entry maps of components. Reading a missing key adds it with the default value; Add never checks
// for a present key, and reads and writes then reach the first entry of it. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
template <class K, class V> class ListMap : public System::Object
{
    SCRIPT_CLASS(ListMap, System::Object)

public:
    using Key = ScriptRuntime::StorageOf<K>;
    using Value = ScriptRuntime::StorageOf<V>;
    template <class U> using Ref = ScriptRuntime::Ref<U>;

    void Ctor()
    {
        Object::Ctor();
        keys = ScriptRuntime::New<System::Collections::Generic::List<K>>();
        values = ScriptRuntime::New<System::Collections::Generic::List<V>>();
    }

    int32_t get_Count() const { return keys->Count(); }
    void Add(Key key, Value value)
    {
        keys->Add(key);
        values->Add(value);
    }
    bool TryGetValue(Key key, ScriptRuntime::Out<Value> value)
    {
        const int32_t index = Find(key);
        value = index >= 0 ? (*values)[index] : Value();
        return index >= 0;
    }
    bool ContainsKey(Key key)
    {
        Value ignored{};
        return TryGetValue(key, ScriptRuntime::Out<Value>(ignored));
    }
    Value get_Item(Key key)
    {
        Value value{};
        if (!TryGetValue(key, ScriptRuntime::Out<Value>(value)))
            Add(key, value);
        return value;
    }
    void set_Item(Key key, Value value)
    {
        const int32_t index = Find(key);
        if (index >= 0)
            values->Set(index, value);
        else
            Add(key, value);
    }
    void Clear()
    {
        keys->Clear();
        values->Clear();
    }

private:
    // The first stored key whose equality accepts key; a null stored reference key raises
    // NullReferenceException.
    int32_t Find(const Key& key) const
    {
        for (int32_t i = 0; i < keys->Count(); ++i)
        {
            const Key& stored = (*keys)[i];
            bool equal;
            if constexpr (ScriptRuntime::IsRef<Key>::value)
            {
                if (stored.IsNull())
                    ScriptRuntime::ThrowNullReference();
                equal = stored.GetObject()->Equals(key.GetObject());
            }
            else
                equal = ScriptRuntime::Detail::DefaultEquals(stored, key);
            if (equal)
                return i;
        }
        return -1;
    }

    Ref<System::Collections::Generic::List<K>> keys;
    Ref<System::Collections::Generic::List<V>> values;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Collections/ListMap.h"

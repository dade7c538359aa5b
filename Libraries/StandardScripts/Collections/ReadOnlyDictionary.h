#pragma once
// A live read-only view of a dictionary: every read goes to the wrapped dictionary, so its owner's changes
// show at once; every change raises NotSupportedException. SyncRoot lets callers lock consistently: the
// runtime's dictionaries offer no lock object of their own, so the view makes one plain object, once
// (the first of racing callers wins, by compare-and-exchange). Keys and Values are copies taken when
// asked. Main thread for reads; SyncRoot from any thread.
#include "Libraries/StandardScripts/Collections/ReadOnlyCollections.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Ostrevan
{
template <class K, class V>
class ReadOnlyDictionary : public System::Object, public System::Collections::Generic::IReadOnlyDictionary<K, V>
{
    SCRIPT_CLASS(ReadOnlyDictionary, System::Object)

public:
    using Wrapped = System::Collections::Generic::Dictionary<K, V>;
    using Pair = System::Collections::Generic::KeyValuePair<K, V>;
    using Key = ScriptRuntime::StorageOf<K>;
    using Value = ScriptRuntime::StorageOf<V>;
    template <class U> using Ref = ScriptRuntime::Ref<U>;

    // A null dictionary raises ArgumentNullException ("dictionary").
    void Ctor(Ref<Wrapped> wrapped)
    {
        Object::Ctor();
        if (wrapped.IsNull())
            ScriptRuntime::ThrowArgumentNull("dictionary");
        dictionary = wrapped;
    }

    int32_t get_Count() override { return dictionary->get_Count(); }
    bool get_IsReadOnly() const { return true; }
    bool get_IsSynchronized() const { return false; }
    Ref<System::Object> get_SyncRoot()
    {
        if (syncRoot.IsNull())
            syncRoot.CompareExchange(Ref<System::Object>(ScriptRuntime::New<LockObject>()), nullptr);
        return syncRoot.LoadAtomic();
    }
    Ref<System::Array<K>> get_Keys()
    {
        Ref<System::Array<K>> keys = System::Array<K>::New(dictionary->get_Count());
        int32_t i = 0;
        for (const auto& entry : *dictionary)
            (*keys)[i++] = entry.get_Key();
        return keys;
    }
    Ref<System::Array<V>> get_Values()
    {
        Ref<System::Array<V>> values = System::Array<V>::New(dictionary->get_Count());
        int32_t i = 0;
        for (const auto& entry : *dictionary)
            (*values)[i++] = entry.get_Value();
        return values;
    }

    // The wrapped dictionary's errors pass through (KeyNotFoundException, ArgumentNullException).
    Value get_Item(const Key& key) override { return dictionary->get_Item(key); }
    bool ContainsKey(const Key& key) override { return dictionary->ContainsKey(key); }
    bool TryGetValue(const Key& key, ScriptRuntime::Out<Value> value) override { return dictionary->TryGetValue(key, value); }
    // The key is present with an equal value.
    bool Contains(Pair pair)
    {
        const Value* found = dictionary->Find(pair.key);
        return found != nullptr && ScriptRuntime::Detail::ElementsEqual(*found, pair.value);
    }
    // The pairs in enumeration order from index on; a null array raises ArgumentNullException, too little
    // room ArgumentException.
    void CopyTo(Ref<System::Array<Pair>> array, int32_t index)
    {
        if (array.IsNull())
            ScriptRuntime::ThrowArgumentNull("array");
        if (index < 0 || index > array->Length())
            ScriptRuntime::ThrowArgumentOutOfRange("index");
        if (array->Length() - index < dictionary->get_Count())
            ScriptRuntime::ThrowArgument("The array is too small for the dictionary's pairs.");
        for (const auto& entry : *dictionary)
            (*array)[index++] = Pair{entry.get_Key(), entry.get_Value()};
    }
    Ref<System::Collections::Generic::IEnumerator<Pair>> GetTypedEnumerator() override
    {
        return dictionary->GetTypedEnumerator();
    }

    void set_Item(const Key&, const Value&) { ReadOnlyCollections::ThrowReadOnly(); }
    void Add(const Key&, const Value&) { ReadOnlyCollections::ThrowReadOnly(); }
    void AddPair(Pair) { ReadOnlyCollections::ThrowReadOnly(); }
    void Clear() { ReadOnlyCollections::ThrowReadOnly(); }
    bool Remove(const Key&)
    {
        ReadOnlyCollections::ThrowReadOnly();
        return false;
    }
    bool RemovePair(Pair)
    {
        ReadOnlyCollections::ThrowReadOnly();
        return false;
    }

private:
    Ref<Wrapped> dictionary;
    Ref<System::Object> syncRoot;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Collections/ReadOnlyDictionary.h"

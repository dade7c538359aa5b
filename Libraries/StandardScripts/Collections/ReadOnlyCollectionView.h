#pragma once
// A live read-only view of a collection: reads go to the wrapped collection (its owner's changes show at
// once), changes raise NotSupportedException; ToArray copies the elements into a new array. Main thread.
#include "Libraries/StandardScripts/Collections/ReadOnlyCollections.h"

#include <cstdint>

namespace Ostrevan
{
template <class T>
class ReadOnlyCollectionView : public System::Object, public System::Collections::Generic::ICollection<T>
{
    SCRIPT_CLASS(ReadOnlyCollectionView, System::Object)

public:
    using Element = ScriptRuntime::StorageOf<T>;
    using Wrapped = System::Collections::Generic::ICollection<T>;
    template <class U> using Ref = ScriptRuntime::Ref<U>;

    // A null collection raises ArgumentNullException ("collection").
    void Ctor(Ref<Wrapped> wrapped)
    {
        Object::Ctor();
        if (wrapped.IsNull())
            ScriptRuntime::ThrowArgumentNull("collection");
        collection = wrapped;
    }

    int32_t get_Count() override { return collection->get_Count(); }
    bool get_IsReadOnly() override { return true; }
    bool Contains(const Element& item) override { return collection->Contains(item); }
    Ref<System::Collections::Generic::IEnumerator<T>> GetTypedEnumerator() override
    {
        return collection->GetTypedEnumerator();
    }
    // The elements in enumeration order, in a new array of the collection's count.
    Ref<System::Array<T>> ToArray()
    {
        Ref<System::Array<T>> copy = System::Array<T>::New(collection->get_Count());
        Ref<System::Collections::Generic::IEnumerator<T>> elements = collection->GetTypedEnumerator();
        for (int32_t i = 0; i < copy->Length() && elements->MoveNext(); ++i)
            (*copy)[i] = elements->get_Current();
        elements->Dispose();
        return copy;
    }

    void AddItem(const Element&) override { ReadOnlyCollections::ThrowReadOnly(); }
    bool Remove(const Element&) override
    {
        ReadOnlyCollections::ThrowReadOnly();
        return false;
    }
    void Clear() override { ReadOnlyCollections::ThrowReadOnly(); }

private:
    Ref<Wrapped> collection;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Collections/ReadOnlyCollectionView.h"

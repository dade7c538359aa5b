/*
 * Walks arrays, strings and corlib lists for foreach, and leaves other objects to the enumerator
 * they make themselves. GetEnumerator sorts the collection by its class: the three layout kinds
 * get a LayoutEnumerator that holds a reference to the collection, and the rest are viewed as
 * IEnumerable. MoveNext reads one element at a time from the collection's memory into m_Current,
 * boxing values through ArrayElement or Box. Calls made through a class record reach the same
 * GetEnumerator by way of InvokeGetEnumerator, which AddLayoutEnumeration registers.
 */
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"

#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/CollectionInterfaces.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstring>

namespace ScriptRuntime
{
// Steps through an array, a string or a list by the layout the engine reads: array length at 24 and
// elements from 32; string length at 16 and units from 20; list items at 16, count at 24, version at 28.
class LayoutEnumerator final : public System::Object, public System::Collections::IEnumerator
{
    SCRIPT_CLASS(LayoutEnumerator, System::Object)

public:
    bool MoveNext() override;
    Ref<System::Object> GetCurrent() override { return m_Current; }
    void Reset() override
    {
        // A list changed since the enumerator was made cannot be restarted: this throws before
        // anything is reset.
        CheckVersion();
        m_Index = 0;
        m_Current = nullptr;
    }

    Ref<System::Object> m_Collection; // traced
    // Null before the first step and again after the last one.
    Ref<System::Object> m_Current;    // traced
    // Index of the element the next step reads, so it is one past the element in m_Current.
    int32_t m_Index = 0;
    // The list's version when the enumerator was made; stays 0 and is not compared for arrays and
    // strings.
    int32_t m_Version = 0;
    bool m_IsList = false;

private:
    static int32_t ListCount(System::Object* list) { return Read<int32_t>(list, 24); }
    static int32_t ListVersion(System::Object* list) { return Read<int32_t>(list, 28); }
    // Copies the bytes out, so no C++ type has to be declared for the layout being read. The
    // caller must know that the object has a T at that offset.
    template <class T> static T Read(System::Object* object, size_t offset)
    {
        T value;
        std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(T));
        return value;
    }
    void CheckVersion() const
    {
        if (m_IsList && ListVersion(m_Collection.GetObject()) != m_Version)
            Detail::ThrowCollectionModified();
    }
    static Ref<System::Object> ArrayElement(ArrayObject* array, int32_t index);

    friend Ref<System::Collections::IEnumerator> GetEnumerator(System::Object* collection);
};

namespace
{
// The image is compared as well as the name, so a class of the same full name in another image is
// not read by the list layout.
bool IsList(const Class* cls)
{
    return cls->GetImage() == GetCorlib() && std::strcmp(cls->GetFullName(), "System.Collections.Generic.List`1") == 0;
}
} // namespace

// A reference element is returned as it is, a value element as a new box, so changing the box
// leaves the array alone. The index is not checked here: MoveNext has compared it with the list's
// count or the array's length.
Ref<System::Object> LayoutEnumerator::ArrayElement(ArrayObject* array, int32_t index)
{
    Class* element = array->GetElementClass();
    if (!element->IsValueType())
        return Ref<System::Object>(array->GetObject(index));
    BoxedValue* box = BoxedValue::Create(element);
    if (box == nullptr)
        Detail::ThrowOutOfMemory();
    Ref<System::Object> boxed = Ref<System::Object>::Adopt(box);
    const size_t size = static_cast<size_t>(element->GetArrayElementSize());
    // Elements lie side by side: with 12-byte elements, index 3 copies bytes 36 to 47 of the
    // array's data.
    std::memcpy(box->GetData(), array->GetData() + static_cast<size_t>(index) * size, size);
    // Traced offsets count from the start of the box, not from its data, hence the addition to box
    // itself.
    for (uint32_t offset : element->GetTracedOffsets()) // the copy counts the references it holds
        if (System::Object* held = *reinterpret_cast<System::Object**>(reinterpret_cast<char*>(box) + offset))
            AddReference(held);
    return boxed;
}

// For three elements, the calls return true at m_Index 0, 1 and 2; the fourth clears m_Current and
// returns false without moving the index, so later calls end the same way. The version is checked
// before the bounds, so a changed list throws even when the walk has reached its end.
bool LayoutEnumerator::MoveNext()
{
    CheckVersion();
    System::Object* collection = m_Collection.GetObject();
    Class* cls = collection->GetClass();
    if (m_IsList)
    {
        if (m_Index < ListCount(collection))
        {
            // The count above bounds the walk because the items array can be longer than the list.
            // That array is read from the list again at each step, not kept.
            m_Current = ArrayElement(Read<ArrayObject*>(collection, 16), m_Index++);
            return true;
        }
    }
    else if (cls->GetKind() == ClassKind::String)
    {
        const System::String* text = static_cast<const System::String*>(collection);
        if (m_Index < text->GetLength())
        {
            // One UTF-16 unit per step: a surrogate pair comes out as two chars.
            m_Current = Box<char16_t>(text->GetChars()[m_Index++]);
            return true;
        }
    }
    else if (m_Index < static_cast<ArrayObject*>(collection)->GetLength())
    {
        m_Current = ArrayElement(static_cast<ArrayObject*>(collection), m_Index++);
        return true;
    }
    m_Current = nullptr;
    return false;
}

Ref<System::Collections::IEnumerator> GetEnumerator(System::Object* collection)
{
    if (collection == nullptr)
        ThrowNullReference();
    Class* cls = collection->GetClass();
    const bool isList = IsList(cls);
    // This test must come before the IEnumerable view below: these classes list the interface in
    // their records but have no C++ base to call it through.
    if (isList || cls->IsArray() || cls->GetKind() == ClassKind::String)
    {
        Ref<LayoutEnumerator> enumerator = New<LayoutEnumerator>();
        enumerator->m_Collection = collection;
        enumerator->m_IsList = isList;
        if (isList)
            enumerator->m_Version = LayoutEnumerator::ListVersion(collection);
        return enumerator;
    }
    auto* enumerable = ViewAs<System::Collections::IEnumerable>(collection);
    if (enumerable == nullptr)
        ThrowInvalidCast(cls, ClassOf<System::Collections::IEnumerable>());
    return enumerable->GetEnumerator();
}

namespace Detail
{
namespace
{
// The caller gets a bare pointer while the local Ref lets go on return, so the enumerator is
// handed to KeepUntilSafePoint first.
System::Object* InvokeGetEnumerator(const Method&, void* self, void* const*)
{
    Ref<System::Collections::IEnumerator> enumerator = GetEnumerator(static_cast<System::Object*>(self));
    return KeepUntilSafePoint(enumerator.GetObject());
}
} // namespace

// Here isList means "also lists IList" and is true for System.Array, unlike m_IsList, which is
// false for arrays. A null class is skipped.
void AddLayoutEnumeration(Class* cls, bool isList)
{
    if (cls == nullptr)
        return;
    cls->AddInterface(ClassOf<System::Collections::IEnumerable>(), nullptr);
    if (isList)
        cls->AddInterface(ClassOf<System::Collections::IList>(), nullptr);
    Method* method = CreateMethod(cls, "GetEnumerator", kMethodPublic | kMethodVirtual | kMethodFinal,
                                  &InvokeGetEnumerator, reinterpret_cast<const void*>(&InvokeGetEnumerator));
    method->SetReturnType(&ResolveType<Ref<System::Collections::IEnumerator>>);
}

void RegisterLayoutEnumerator(Image* corlib)
{
    const uint32_t kOverride = kMethodPublic | kMethodVirtual | kMethodFinal;
    DefineClass<LayoutEnumerator>(corlib, "System.Runtime.CompilerServices", "LayoutEnumerator")
        .Interface<System::Collections::IEnumerator>()
        .Field("m_Collection", &LayoutEnumerator::m_Collection, kFieldPrivate)
        .Field("m_Current", &LayoutEnumerator::m_Current, kFieldPrivate)
        .Field("m_Index", &LayoutEnumerator::m_Index, kFieldPrivate)
        .Field("m_Version", &LayoutEnumerator::m_Version, kFieldPrivate)
        .Field("m_IsList", &LayoutEnumerator::m_IsList, kFieldPrivate)
        .Method<&LayoutEnumerator::MoveNext>("MoveNext", kOverride)
        .Method<&LayoutEnumerator::GetCurrent>("get_Current", kOverride)
        .Method<&LayoutEnumerator::Reset>("Reset", kOverride);
    // List classes are not covered here and need their own AddLayoutEnumeration call.
    AddLayoutEnumeration(GetCorlibClass(CorlibClass::Array), true);
    AddLayoutEnumeration(GetCorlibClass(CorlibClass::String), false);
}
} // namespace Detail
} // namespace ScriptRuntime

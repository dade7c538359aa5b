/*
 * Keeps attribute factories in numbered sets and builds attribute objects from them on request.
 * Registration appends to a set through AddAttribute and stores the returned number with the
 * element; queries copy that set under the table's mutex, then match classes and construct objects
 * with the mutex free. Nothing constructed is cached, so two queries give two distinct objects.
 */
#include "StandIns/ScriptRuntime/Attribute.h"

#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"

#include <mutex>
#include <utility>

namespace ScriptRuntime
{
namespace AttributeCpp
{
struct AttributeTable
{
    // Guards the outer vector and the sets within it, since adding a set may move them all.
    std::mutex mutex;
    // An attribute info is a position in this vector. Sets are only appended here, so a number
    // once handed out stays valid.
    RuntimeVector<RuntimeVector<AttributeFactory*>> sets;
};

AttributeTable& GetTable()
{
    // Held by pointer, so no destructor runs for the table at process exit.
    static AttributeTable* const s_Table =
        new (AllocateWithLabel(sizeof(AttributeTable), kRuntimeLabel, alignof(AttributeTable), __FILE__, __LINE__))
            AttributeTable();
    return *s_Table;
}

// A copy of one set, so attribute constructors run without the table lock.
RuntimeVector<AttributeFactory*> GetSet(int32_t info)
{
    AttributeTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Gives -1 and unknown numbers an empty set, so queries need no check of their own.
    if (info < 0 || static_cast<size_t>(info) >= table.sets.size())
        return {};
    return table.sets[static_cast<size_t>(info)];
}

// A factory whose class resolves to null matches nothing. The test accepts derived classes: asking
// for Attribute also finds a SerializableAttribute.
bool Matches(const AttributeFactory* factory, const Class* attributeClass)
{
    Class* cls = factory->GetClass();
    return cls != nullptr && cls->IsSubclassOf(attributeClass, true);
}
} // namespace AttributeCpp

// With three sets present, -1 creates set 3 and returns 3; passing 3 again appends to it. The
// caller must store the result, or the new set cannot be found again.
int32_t AddAttribute(int32_t info, AttributeFactory* factory)
{
    AttributeCpp::AttributeTable& table = AttributeCpp::GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (info < 0 || static_cast<size_t>(info) >= table.sets.size())
    {
        info = static_cast<int32_t>(table.sets.size());
        table.sets.emplace_back();
    }
    table.sets[static_cast<size_t>(info)].push_back(factory);
    return info;
}

// Compares classes only and constructs no attribute.
bool AttributesContain(int32_t info, const Class* attributeClass)
{
    for (AttributeFactory* factory : AttributeCpp::GetSet(info))
        if (AttributeCpp::Matches(factory, attributeClass))
            return true;
    return false;
}

System::Object* GetAttribute(int32_t info, const Class* attributeClass)
{
    for (AttributeFactory* factory : AttributeCpp::GetSet(info))
        if (AttributeCpp::Matches(factory, attributeClass))
            return KeepUntilSafePoint(factory->Construct().GetObject());
    return nullptr;
}

RuntimeVector<Ref<System::Object>> ConstructAttributesOf(int32_t info, const Class* attributeClass)
{
    RuntimeVector<Ref<System::Object>> attributes;
    for (AttributeFactory* factory : AttributeCpp::GetSet(info))
        if (attributeClass == nullptr || AttributeCpp::Matches(factory, attributeClass))
            attributes.push_back(factory->Construct());
    return attributes;
}

ArrayObject* ConstructAttributes(int32_t info)
{
    // One copy supplies both the array's length and the loop, so the two agree even if the set
    // grows meanwhile.
    RuntimeVector<AttributeFactory*> set = AttributeCpp::GetSet(info);
    ArrayObject* array = NewArray(GetCorlibClass(CorlibClass::Object), static_cast<int64_t>(set.size()));
    if (array == nullptr)
        return nullptr;
    // SetObject takes its own count before the temporary Ref drops the first one, which leaves the
    // array as owner.
    for (size_t i = 0; i < set.size(); ++i)
        array->SetObject(static_cast<int64_t>(i), set[i]->Construct().GetObject());
    return array;
}
} // namespace ScriptRuntime

namespace System
{
ScriptRuntime::Ref<Attribute> Attribute::GetCustomAttribute(ScriptRuntime::Ref<Reflection::MemberInfo> element,
                                                          ScriptRuntime::Ref<Type> attributeType, bool inherit)
{
    if (element.IsNull())
        ScriptRuntime::ThrowArgumentNull("element");
    // Every matching attribute is constructed before the count is tested.
    ScriptRuntime::Ref<Array<Object>> found = element->GetCustomAttributes(std::move(attributeType), inherit);
    if (found->Length() > 1)
        ScriptRuntime::ThrowAmbiguousMatch();
    return found->Length() == 0 ? nullptr : ScriptRuntime::Ref<Attribute>::FromObject((*found)[0].GetObject());
}
} // namespace System

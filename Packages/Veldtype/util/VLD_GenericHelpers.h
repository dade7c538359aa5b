#pragma once
// Small generic routines of the plug-ins module that other libraries take: the enumeration read of one
// named CSV field, the dictionary conversions of records that give their content as a dictionary, and
// the exchange of two values. The reader and the record types are template arguments, so the package
// needs none of the later libraries that define them. Any thread that may touch the arguments.
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/EnumValues.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <type_traits>
#include <utility>

namespace Veldtype
{
// The named field of the reader's current record (Reader::GetField) parsed as a member of T without
// regard to case: true and the member, or false and 0 when the text is missing or no member's. A null
// reader raises the null-reference error; whatever the field read raises passes to the caller.
template <class T, class Reader>
bool TryGetEnum(const ScriptRuntime::Ref<Reader>& reader, const ScriptRuntime::Ref<System::String>& columnName, T& value)
{
    static_assert(std::is_enum_v<T>, "TryGetEnum reads enumerations");
    if (reader.IsNull())
        ScriptRuntime::ThrowNullReference();
    const ScriptRuntime::Ref<System::String> text = reader->GetField(columnName);
    try
    {
        value = ScriptRuntime::Unbox<T>(System::Enum::Parse(ScriptRuntime::TypeOf<T>(), text, true).Get());
        return true;
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        value = T{};
        return false;
    }
}

// A new dictionary of each record's ToDictionary under its key, in the map's order. A null map or
// record raises the null-reference error, a change of the map meanwhile the invalid-operation error.
template <class T>
ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, System::Object>>
ToDictionaryMap(const ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, T>>& map)
{
    if (map.IsNull())
        ScriptRuntime::ThrowNullReference();
    auto result = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, System::Object>>();
    for (const auto& entry : *map)
    {
        if (entry.get_Value().IsNull())
            ScriptRuntime::ThrowNullReference();
        result->Add(entry.get_Key(), entry.get_Value()->ToDictionary());
    }
    return result;
}

// A new list of each record's ToDictionary in the list's order; errors as ToDictionaryMap's.
template <class T>
ScriptRuntime::Ref<System::Collections::Generic::List<System::Object>>
ToDictionaryList(const ScriptRuntime::Ref<System::Collections::Generic::List<T>>& list)
{
    if (list.IsNull())
        ScriptRuntime::ThrowNullReference();
    auto result = ScriptRuntime::New<System::Collections::Generic::List<System::Object>>();
    for (const auto& element : *list)
    {
        if (element.IsNull())
            ScriptRuntime::ThrowNullReference();
        result->Add(element->ToDictionary());
    }
    return result;
}

// The audio object's exchange of its primary and secondary playback state, one pair of fields a call.
template <class T> void Swap(T& a, T& b)
{
    T held = std::move(a);
    a = std::move(b);
    b = std::move(held);
}
} // namespace Veldtype

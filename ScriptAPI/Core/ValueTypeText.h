#pragma once
// The text of the value types: their components boxed in order and filled into the type's composite
// format under the invariant culture, so a vector reads "(1.50, 2.00)" whatever the device's language.
// Any thread.
#include "ScriptAPI/Core/UnsafeUtility.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string_view>

namespace QuarnEngine
{
namespace ValueTypeTextDetail
{
template <class T> ScriptRuntime::Ref<System::Object> AsArgument(const T& value)
{
    if constexpr (ScriptRuntime::IsRef<T>::value)
        return ScriptRuntime::Ref<System::Object>(value);
    else
        return ScriptRuntime::Box(value);
}
} // namespace ValueTypeTextDetail

// One component alone in the given number format (null or empty: the general format), invariant culture.
ScriptRuntime::Ref<System::String> FormatComponentText(float value, ScriptRuntime::Ref<System::String> format);

// FormatWithFixedCulture(format, { values... }): values are boxed (strings are passed as they are).
template <class... Values>
ScriptRuntime::Ref<System::String> FormatValueText(ScriptRuntime::Ref<System::String> format, const Values&... values)
{
    ScriptRuntime::Ref<System::Array<System::Object>> args =
        System::Array<System::Object>::New(static_cast<int32_t>(sizeof...(Values)));
    int32_t index = 0;
    (((*args)[index++] = ValueTypeTextDetail::AsArgument(values)), ...);
    return FixedCultureFormat::FormatWithFixedCulture(format, args);
}
} // namespace QuarnEngine

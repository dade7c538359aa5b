#include "Libraries/Diagnostics/NativeBridge/Tests/BridgeJsonTestSupport.h"

#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/List.h"

#include <charconv>

namespace DiagnosticsTests
{
std::string DescribeJsonValue(System::Object* value)
{
    using ValueMap = System::Collections::Generic::Dictionary<System::String, System::Object>;
    using ValueList = System::Collections::Generic::List<System::Object>;
    if (value == nullptr)
        return "null";
    if (value->GetClass() == ScriptRuntime::ClassOf<int64_t>())
        return "i" + std::to_string(ScriptRuntime::Unbox<int64_t>(value));
    if (value->GetClass() == ScriptRuntime::ClassOf<double>())
    {
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof(buffer), ScriptRuntime::Unbox<double>(value));
        return "d" + std::string(buffer, written.ptr);
    }
    if (value->GetClass() == ScriptRuntime::ClassOf<bool>())
        return ScriptRuntime::Unbox<bool>(value) ? "true" : "false";
    if (ScriptRuntime::Is<System::String>(value))
        return "s'" + static_cast<System::String*>(value)->ToUtf8() + "'";
    if (value->GetClass() == ScriptRuntime::ClassOf<ValueMap>())
    {
        std::string text = "{";
        for (const auto& entry : *static_cast<ValueMap*>(value))
        {
            if (text.size() > 1)
                text += ",";
            text += entry.get_Key()->ToUtf8() + ":" + DescribeJsonValue(entry.get_Value().Get());
        }
        return text + "}";
    }
    if (value->GetClass() == ScriptRuntime::ClassOf<ValueList>())
    {
        std::string text = "[";
        for (const auto& element : *static_cast<ValueList*>(value))
        {
            if (text.size() > 1)
                text += ",";
            text += DescribeJsonValue(element.Get());
        }
        return text + "]";
    }
    return "<" + std::string(value->GetClass()->GetName()) + ">";
}
} // namespace DiagnosticsTests

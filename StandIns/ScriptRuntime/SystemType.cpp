#include "StandIns/ScriptRuntime/SystemType.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/String.h"

#include <string>
#include <string_view>

namespace System
{
namespace SystemTypeCpp
{
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

enum class LookupResult
{
    kFound,
    kNoClass,
    kNoAssembly,
};

// Splits "Type, Assembly, Version=..." and looks the class up; the class's full name uses '/' for
// nesting where script code writes '+'.
LookupResult Find(std::string_view qualified, ScriptRuntime::Class*& found)
{
    found = nullptr;
    const size_t comma = qualified.find(',');
    std::string fullName(Trim(qualified.substr(0, comma)));
    for (char& c : fullName)
        if (c == '+')
            c = '/';
    if (fullName.empty())
        return LookupResult::kNoClass;
    if (comma != std::string_view::npos)
    {
        std::string_view assembly = qualified.substr(comma + 1);
        assembly = Trim(assembly.substr(0, assembly.find(',')));
        ScriptRuntime::Image* image = assembly.empty() ? nullptr : ScriptRuntime::FindImage(assembly);
        if (image == nullptr)
            return LookupResult::kNoAssembly;
        found = image->FindClass("", fullName);
        return found ? LookupResult::kFound : LookupResult::kNoClass;
    }
    if (ScriptRuntime::Image* corlib = ScriptRuntime::GetCorlib())
        found = corlib->FindClass("", fullName);
    for (int32_t index = 0; found == nullptr && index < ScriptRuntime::GetImageCount(); ++index)
        if (ScriptRuntime::Image* image = ScriptRuntime::GetImage(index))
            found = image->FindClass("", fullName);
    return found ? LookupResult::kFound : LookupResult::kNoClass;
}
} // namespace SystemTypeCpp

ScriptRuntime::Ref<String> Type::ToString()
{
    return String::FromUtf8(m_RuntimeClass ? m_RuntimeClass->GetFullName() : "");
}

ScriptRuntime::Ref<Type> Type::GetType(ScriptRuntime::Ref<String> typeName)
{
    return GetType(std::move(typeName), false);
}

ScriptRuntime::Ref<Type> Type::GetType(ScriptRuntime::Ref<String> typeName, bool throwOnError)
{
    if (typeName.IsNull())
        ScriptRuntime::ThrowArgumentNull("typeName");
    const std::string text = typeName->ToUtf8();
    ScriptRuntime::Class* found = nullptr;
    const SystemTypeCpp::LookupResult result = SystemTypeCpp::Find(text, found);
    if (result == SystemTypeCpp::LookupResult::kFound)
        return ScriptRuntime::Ref<Type>(found->GetSystemType());
    if (throwOnError)
    {
        const std::string message = result == SystemTypeCpp::LookupResult::kNoAssembly
                                        ? "Could not load the assembly of type '" + text + "'."
                                        : "Could not load type '" + text + "'.";
        ScriptRuntime::Raise(ScriptRuntime::CreateException(ScriptRuntime::ClassOf<TypeLoadException>(), message));
    }
    return nullptr;
}
} // namespace System

#include "StandIns/ScriptRuntime/SystemType.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstddef>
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

// A nested class registers under its own name, declared by its outer class: "Outer+Inner" finds
// Outer in the image, then Inner among Outer's nested classes.
ScriptRuntime::Class* FindInImage(ScriptRuntime::Image* image, std::string_view typeName)
{
    size_t plus = typeName.find('+');
    ScriptRuntime::Class* found = image->FindClass("", typeName.substr(0, plus));
    while (found != nullptr && plus != std::string_view::npos)
    {
        typeName.remove_prefix(plus + 1);
        plus = typeName.find('+');
        const std::string_view name = typeName.substr(0, plus);
        ScriptRuntime::Class* nested = nullptr;
        for (ScriptRuntime::Class* candidate : found->GetNestedClasses())
            if (name == candidate->GetName())
                nested = candidate;
        found = nested;
    }
    return found;
}

// Splits "Type, Assembly, Version=..." and looks the class up.
LookupResult Find(std::string_view qualified, ScriptRuntime::Class*& found)
{
    found = nullptr;
    const size_t comma = qualified.find(',');
    const std::string_view typeName = Trim(qualified.substr(0, comma));
    if (typeName.empty())
        return LookupResult::kNoClass;
    if (comma != std::string_view::npos)
    {
        std::string_view assembly = qualified.substr(comma + 1);
        assembly = Trim(assembly.substr(0, assembly.find(',')));
        ScriptRuntime::Image* image = assembly.empty() ? nullptr : ScriptRuntime::FindImage(assembly);
        if (image == nullptr)
            return LookupResult::kNoAssembly;
        found = FindInImage(image, typeName);
        return found ? LookupResult::kFound : LookupResult::kNoClass;
    }
    if (ScriptRuntime::Image* corlib = ScriptRuntime::GetCorlib())
        found = FindInImage(corlib, typeName);
    for (int32_t index = 0; found == nullptr && index < ScriptRuntime::GetImageCount(); ++index)
        if (ScriptRuntime::Image* image = ScriptRuntime::GetImage(index))
            found = FindInImage(image, typeName);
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

// Type is not standard-layout (virtual), so offsetof is only conditionally supported; g++ and clang
// give the member's real offset for a class without virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
size_t Type::GetRuntimeClassOffset()
{
    return offsetof(Type, m_RuntimeClass);
}
#pragma GCC diagnostic pop
} // namespace System

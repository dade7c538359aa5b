#pragma once
// Compares what two registrations of the same C++ classes put in the runtime: the generated one (already
// registered) and a hand-written chain run into a scratch image while the classes' slots are cleared. Each
// class is described as lines "key | details" (class, interfaces, fields with offsets and types, methods with
// flags and parameter kinds, traced offsets), so a test can list the renames and additions it expects.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace RegistrationComparison
{
using namespace ScriptRuntime;

inline std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

inline std::string TypeText(Type* type)
{
    if (type == nullptr)
        return "<unresolved>";
    char* name = GetTypeName(type);
    std::string text = name;
    FreeText(name);
    if (type->IsOutParameter())
        text += " out";
    return text;
}

inline std::string AttributeText(int32_t info)
{
    std::string text = "[";
    ArrayObject* attributes = ConstructAttributes(info);
    for (int64_t i = 0; attributes != nullptr && i < attributes->GetLength(); ++i)
        text += std::string(i ? "," : "") + attributes->GetObject(i)->GetClass()->GetFullName();
    return text + "]";
}

inline std::string ClassName(const Class* cls)
{
    if (cls == nullptr)
        return "-";
    std::string name = cls->GetFullName();
    for (const Class* outer = cls->GetDeclaringClass(); outer != nullptr; outer = outer->GetDeclaringClass())
        name = std::string(outer->GetFullName()) + "/" + name;
    return name;
}

inline void Describe(Class* cls, std::map<std::string, std::string>& lines)
{
    std::string name = ClassName(cls);
    std::vector<uint32_t> offsets(cls->GetTracedOffsets().begin(), cls->GetTracedOffsets().end());
    std::sort(offsets.begin(), offsets.end()); // the order fields were registered in does not matter
    std::string traced;
    for (uint32_t offset : offsets)
        traced += std::to_string(offset) + ",";
    lines["class " + name] = "kind " + std::to_string(int(cls->GetKind())) + " parent " + ClassName(cls->GetParent()) +
                             " size " + std::to_string(cls->GetInstanceSize()) + " flags " +
                             Hex(cls->GetAttributeFlags()) + " factory " + (cls->GetFactory() ? "yes" : "no") +
                             " element " + ClassName(cls->GetElementClass()) + " traced " + traced + " attributes " +
                             AttributeText(cls->GetAttributeInfo());
    for (Class* interfaceClass : cls->GetInterfaces())
        lines["interface " + name + " : " + ClassName(interfaceClass)] = "";
    for (Field* field : cls->GetFields())
    {
        std::string details = "offset " + std::to_string(field->GetOffset()) + " type " + TypeText(field->GetType()) +
                              " flags " + Hex(field->GetFlags()) + " attributes " +
                              AttributeText(field->GetAttributeInfo());
        if ((field->GetFlags() & kFieldLiteral) != 0 && field->GetStaticAddress() != nullptr)
        {
            int64_t value = 0;
            std::memcpy(&value, field->GetStaticAddress(), field->GetType()->GetClass()->GetValueSize());
            details += " value " + std::to_string(value);
        }
        lines["field " + name + "::" + field->GetName()] = details;
    }
    for (ScriptRuntime::Method* method : cls->GetMethods())
    {
        std::string parameters;
        for (int32_t i = 0; i < method->GetParamCount(); ++i)
            parameters += (i ? ", " : "") + TypeText(method->GetParamType(i));
        lines["method " + name + "::" + method->GetName() + "(" + parameters + ")"] =
            "returns " + TypeText(method->GetReturnType()) + " flags " + Hex(method->GetFlags()) + " attributes " +
            AttributeText(method->GetAttributeInfo());
    }
}

template <class... T> std::map<std::string, std::string> DescribeAll()
{
    std::map<std::string, std::string> lines;
    (Describe(ClassOf<T>(), lines), ...);
    DrainDeferredReleases();
    return lines;
}

// Clears the classes' registration slots for the hand-written chain and puts the generated records back.
template <class... T> class ScopedUnregistered
{
public:
    ScopedUnregistered() : m_Saved(Detail::ClassSlot<T>()...) { ((Detail::ClassSlot<T>() = nullptr), ...); }
    ~ScopedUnregistered() { Restore(std::index_sequence_for<T...>{}); }

private:
    template <size_t... I> void Restore(std::index_sequence<I...>)
    {
        ((Detail::ClassSlot<T>() = std::get<I>(m_Saved)), ...);
    }
    std::tuple<decltype((void)sizeof(T), static_cast<Class*>(nullptr))...> m_Saved;
};

// What the generated registration may differ in from the hand-written one: renamed keys (hand -> generated,
// applied as text replacements to the hand-written lines), keys only the generated one has, and keys whose
// details differ (with why).
struct Expectations
{
    std::vector<std::pair<std::string, std::string>> renames;
    std::vector<std::string> additions;
    std::vector<std::string> changed;
};

inline std::string Renamed(std::string text, const Expectations& expected)
{
    for (const auto& [from, to] : expected.renames)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

inline void ExpectSame(const std::map<std::string, std::string>& handWritten,
                       const std::map<std::string, std::string>& generated, const Expectations& expected)
{
    std::map<std::string, std::string> hand;
    for (const auto& [key, details] : handWritten)
        hand[Renamed(key, expected)] = Renamed(details, expected);
    std::vector<std::string> additions, changed;
    for (const auto& [key, details] : generated)
    {
        auto found = hand.find(key);
        if (found == hand.end())
            additions.push_back(key);
        else if (found->second != details)
        {
            changed.push_back(key);
            SCOPED_TRACE(key);
            std::printf("changed: %s\n  hand-written: %s\n  generated:    %s\n", key.c_str(), found->second.c_str(),
                        details.c_str());
        }
    }
    for (const auto& [key, details] : hand)
        EXPECT_TRUE(generated.count(key)) << "the generated registration lacks " << key << " | " << details;
    std::vector<std::string> expectedAdditions = expected.additions, expectedChanged = expected.changed;
    std::sort(expectedAdditions.begin(), expectedAdditions.end());
    std::sort(expectedChanged.begin(), expectedChanged.end());
    EXPECT_EQ(additions, expectedAdditions);
    EXPECT_EQ(changed, expectedChanged);
}
} // namespace RegistrationComparison

#include "StandIns/ScriptRuntime/MemberLookup.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

namespace ScriptRuntime
{
namespace MemberLookupCpp
{
using System::Reflection::BindingFlags;
using System::Reflection::HasAnyFlag;

constexpr uint32_t kAccessMask = 0x7; // the same bits for fields and methods
constexpr const char* kConstructorName = ".ctor";

// The names of all method records, ASCII letters in lower case.
class MethodNames
{
public:
    void Note(std::string folded)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Names.insert(std::move(folded));
    }
    bool Contains(std::string_view folded)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Names.find(folded) != m_Names.end();
    }

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::mutex m_Mutex;
    std::unordered_set<std::string, Hash, std::equal_to<>> m_Names;
};

MethodNames& GetMethodNames()
{
    static MethodNames s_Names;
    return s_Names;
}

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Selects(BindingFlags flags, uint32_t memberFlags, bool isStatic, bool inherited)
{
    const uint32_t access = memberFlags & kAccessMask;
    if (!HasAnyFlag(flags, isStatic ? BindingFlags::Static : BindingFlags::Instance))
        return false;
    if (!HasAnyFlag(flags, access == kMethodPublic ? BindingFlags::Public : BindingFlags::NonPublic))
        return false;
    if (!inherited)
        return true;
    if (HasAnyFlag(flags, BindingFlags::DeclaredOnly) || access == kMethodPrivate)
        return false;
    return !isStatic || HasAnyFlag(flags, BindingFlags::FlattenHierarchy);
}

bool NameMatches(const char* memberName, const char* name, BindingFlags flags)
{
    if (name == nullptr)
        return true;
    if (!HasAnyFlag(flags, BindingFlags::IgnoreCase))
        return std::strcmp(memberName, name) == 0;
    for (;; ++memberName, ++name)
    {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(*memberName) != lower(*name))
            return false;
        if (*memberName == '\0')
            return true;
    }
}

bool SameSignature(const Method* a, const Method* b)
{
    if (std::strcmp(a->GetName(), b->GetName()) != 0 || a->GetParamCount() != b->GetParamCount())
        return false;
    for (int32_t i = 0; i < a->GetParamCount(); ++i)
        if (a->GetParamType(i) != b->GetParamType(i))
            return false;
    return true;
}

// Whether one of the first nearerCount methods found (those of nearer classes) hides the method.
bool IsHidden(const Method* method, const RuntimeVector<const Method*>& found, size_t nearerCount)
{
    for (size_t i = 0; i < nearerCount; ++i)
        if (SameSignature(found[i], method))
            return true;
    return false;
}
} // namespace MemberLookupCpp

void FindMethods(const Class* cls, const char* name, System::Reflection::BindingFlags flags,
                 RuntimeVector<const Method*>& found)
{
    for (const Class* current = cls; current != nullptr; current = current->GetParent())
    {
        const size_t nearerCount = found.size();
        for (const Method* method : current->GetMethods())
        {
            if (std::strcmp(method->GetName(), MemberLookupCpp::kConstructorName) == 0 ||
                !MemberLookupCpp::NameMatches(method->GetName(), name, flags) ||
                !MemberLookupCpp::Selects(flags, method->GetFlags(), method->IsStatic(), current != cls))
                continue;
            if (!MemberLookupCpp::IsHidden(method, found, nearerCount))
                found.push_back(method);
        }
    }
}

void FindFields(const Class* cls, const char* name, System::Reflection::BindingFlags flags,
                RuntimeVector<const Field*>& found)
{
    for (const Class* current = cls; current != nullptr; current = current->GetParent())
        for (const Field* field : current->GetFields())
            if (MemberLookupCpp::NameMatches(field->GetName(), name, flags) &&
                MemberLookupCpp::Selects(flags, field->GetFlags(), field->IsStatic(), current != cls))
                found.push_back(field);
}

void FindConstructors(const Class* cls, System::Reflection::BindingFlags flags, RuntimeVector<const Method*>& found)
{
    for (const Method* method : cls->GetMethods())
        if (std::strcmp(method->GetName(), MemberLookupCpp::kConstructorName) == 0 &&
            MemberLookupCpp::Selects(flags, method->GetFlags(), false, false))
            found.push_back(method);
}

bool HasExactParameters(const Method* method, const RuntimeVector<const Class*>& types)
{
    if (method->GetParamCount() != static_cast<int32_t>(types.size()))
        return false;
    for (int32_t i = 0; i < method->GetParamCount(); ++i)
    {
        const Type* type = method->GetParamType(i);
        if (type == nullptr || type->IsByRef() || type->GetClass() != types[static_cast<size_t>(i)])
            return false;
    }
    return true;
}

void NoteMethodName(const char* name)
{
    std::string folded(name != nullptr ? name : "");
    for (char& c : folded)
        c = MemberLookupCpp::FoldAscii(c);
    MemberLookupCpp::GetMethodNames().Note(std::move(folded));
}

bool IsAnyMethodNamed(std::u16string_view name)
{
    constexpr size_t kLongest = 128;
    char folded[kLongest];
    if (name.size() > kLongest)
        return true; // no look-up is spared for such a name
    for (size_t i = 0; i < name.size(); ++i)
    {
        if (name[i] >= 0x80)
            return true; // beyond ASCII: the answer errs on the side of looking
        folded[i] = MemberLookupCpp::FoldAscii(static_cast<char>(name[i]));
    }
    return MemberLookupCpp::GetMethodNames().Contains(std::string_view(folded, name.size()));
}
} // namespace ScriptRuntime

#pragma once
// The members of a type that carry an attribute of one class, with that attribute, through
// ReflectionBridge (so only registered members are seen). Any thread.
#include "Libraries/StandardScripts/Reflection/ReflectionBridge.h"
#include "StandIns/ScriptRuntime/Attribute.h"

#include <vector>

namespace Ostrevan
{
class ReflectionUtility : public System::Object
{
    SCRIPT_CLASS(ReflectionUtility, System::Object)

public:
    template <class TAttribute> struct MemberWithAttribute
    {
        ScriptRuntime::Ref<System::Reflection::MemberInfo> member;
        ScriptRuntime::Ref<TAttribute> attribute;
    };

    // The type's own members (fields, constructors, methods, nested classes) carrying a TAttribute of
    // their own (not one inherited through overriding), in member order; with includeBaseTypes followed
    // by those of each base up to the root. Made afresh on every call. A null type gives none; a member
    // carrying two raises AmbiguousMatchException.
    template <class TAttribute>
    static std::vector<MemberWithAttribute<TAttribute>> GetMembersWithAttribute(ScriptRuntime::Ref<System::Type> type,
                                                                                bool includeBaseTypes)
    {
        std::vector<MemberWithAttribute<TAttribute>> found;
        if (!type)
            return found;
        ScriptRuntime::Ref<System::Collections::Generic::List<System::Reflection::MemberInfo>> members =
            ReflectionBridge::DeclaredMembers(type, includeBaseTypes);
        const ScriptRuntime::Ref<System::Type> attributeType = ScriptRuntime::TypeOf<TAttribute>();
        for (int32_t i = 0; i < members->Count(); ++i)
        {
            ScriptRuntime::Ref<System::Reflection::MemberInfo> member = (*members)[i];
            if (ScriptRuntime::Ref<System::Attribute> attribute =
                    System::Attribute::GetCustomAttribute(member, attributeType, false))
                found.push_back({member, ScriptRuntime::Cast<TAttribute>(attribute)});
        }
        return found;
    }
};
} // namespace Ostrevan

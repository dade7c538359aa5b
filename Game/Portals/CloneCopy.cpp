/*
 * Copies marked fields and properties from one object hierarchy to another by reflection.
 * CopyComponents lists the marked components of both sides, stops unless the counts agree, then
 * hands the pairs to CopyMembers by index. CopyMembers goes through the fields first and the
 * getters second, and RunHook follows each copied member. A hook can therefore rely on the members
 * copied before its own, not on those still to come.
 */
#include "Game/Portals/CloneCopy.h"

#include "Game/Portals/CloneCopyAttribute.h"
#include "Game/Portals/CloneCopyTargetAttribute.h"
#include "Libraries/StandardScripts/Reflection/ReflectionBridge.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
using Ostrevan::ReflectionBridge;
using System::Reflection::BindingFlags;
using System::Reflection::FieldInfo;
using System::Reflection::MethodInfo;
using Components = System::Collections::Generic::List<QuarnEngine::Component>;

namespace CloneCopyDetail
{
constexpr const char* kGetterPrefix = "get_";

constexpr const char* kSetterPrefix = "set_";

// Keeps the order in which the engine lists the components, since CopyComponents pairs two of
// these lists by index. root must not be null; CopyComponents tests both of its arguments before
// passing them.
Ref<Components> MarkedComponents(const Ref<QuarnEngine::GameObject>& root)
{
    Ref<System::Array<QuarnEngine::Component>> all =
        root->GetComponentsInChildren(ScriptRuntime::TypeOf<QuarnEngine::Component>(), true);
    Ref<System::Type> marker = ScriptRuntime::TypeOf<CloneCopyTargetAttribute>();
    Ref<Components> marked = ScriptRuntime::New<Components>();
    for (int32_t i = 0; i < all->Length(); ++i)
    {
        Ref<QuarnEngine::Component> component = all->Data()[i];
        if (component && component->GetType()->IsDefined(marker, true))
            marked->Add(component);
    }
    return marked;
}

// The member's CloneCopyAttribute (a CloneHookAttribute counts), or null.
Ref<CloneCopyAttribute> MarkOf(const Ref<System::Reflection::MemberInfo>& member)
{
    Ref<System::Array<System::Object>> marks =
        member->GetCustomAttributes(ScriptRuntime::TypeOf<CloneCopyAttribute>(), true);
    return marks->Length() > 0 ? ScriptRuntime::As<CloneCopyAttribute>(marks->Data()[0]) : Ref<CloneCopyAttribute>();
}

void RunHook(const Ref<CloneCopyAttribute>& mark, const Ref<QuarnEngine::Component>& source,
             const Ref<QuarnEngine::Component>& target)
{
    // The hook can be null, for instance when CloneHookAttribute found no method; the copied value
    // then stands as it is. A hook receives the two components, not the value.
    if (mark->hook)
        mark->hook->Invoke(Ref<System::Object>(source), Ref<System::Object>(target));
}
} // namespace CloneCopyDetail
using namespace CloneCopyDetail;

void CloneCopy::CopyComponents(Ref<QuarnEngine::GameObject> source, Ref<QuarnEngine::GameObject> target)
{
    if (!source)
        ScriptRuntime::ThrowNullReference();
    Ref<Components> from = MarkedComponents(source);
    if (!target)
        return;
    Ref<Components> to = MarkedComponents(target);
    if (from->Count() != to->Count())
    {
        // Copying by index would pair unrelated components and stop half way.
        const std::string message = "The clone's hierarchy '" + target->get_name()->ToUtf8() + "' has " +
                                    std::to_string(to->Count()) + " components to copy and its source '" +
                                    source->get_name()->ToUtf8() + "' " + std::to_string(from->Count()) +
                                    ": nothing was copied";
        QuarnEngine::Debug::LogError(System::String::FromUtf8(message.c_str()), Ref<QuarnEngine::Object>(target));
        return;
    }
    // Pairing goes by position alone: entry i of the source is copied onto entry i of the target,
    // so both hierarchies must list their marked components in the same order.
    for (int32_t i = 0; i < from->Count(); ++i)
        CopyMembers((*from)[i], (*to)[i]);
}

void CloneCopy::CopyMembers(Ref<QuarnEngine::Component> source, Ref<QuarnEngine::Component> target)
{
    // The members come from the source's class, so target must be of that class or a subclass of
    // it.
    Ref<System::Type> type = source->GetType();
    Ref<System::Collections::Generic::List<FieldInfo>> fields = ReflectionBridge::GetMembersRecursive<FieldInfo>(type, true);
    for (int32_t i = 0; i < fields->Count(); ++i)
    {
        Ref<FieldInfo> field = (*fields)[i];
        // A static field is shared by both components, so there is nothing to carry over.
        if (field->get_IsStatic())
            continue;
        Ref<CloneCopyAttribute> mark = MarkOf(field);
        if (!mark)
            continue;
        field->SetValue(Ref<System::Object>(target), field->GetValue(Ref<System::Object>(source)));
        RunHook(mark, source, target);
    }
    Ref<System::Collections::Generic::List<MethodInfo>> methods = ReflectionBridge::GetMembersRecursive<MethodInfo>(type, true);
    for (int32_t i = 0; i < methods->Count(); ++i)
    {
        Ref<MethodInfo> getter = (*methods)[i];
        const std::string name = getter->get_Name()->ToUtf8();
        // rfind with position 0 matches the prefix at the start alone, so a name such as
        // target_get_x is passed over.
        if (getter->get_IsStatic() || name.rfind(kGetterPrefix, 0) != 0)
            continue;
        Ref<CloneCopyAttribute> mark = MarkOf(getter);
        if (!mark)
            continue;
        // For example get_speed becomes set_speed: the getter prefix is cut off and the setter
        // prefix put in front.
        const std::string setterName = kSetterPrefix + name.substr(std::char_traits<char>::length(kGetterPrefix));
        Ref<MethodInfo> setter = ReflectionBridge::GetMethod(
            type, System::String::FromUtf8(setterName.c_str()),
            BindingFlags::Instance | BindingFlags::Public | BindingFlags::NonPublic | BindingFlags::FlattenHierarchy);
        // Raised before this getter is called, but by then the marked fields and any earlier
        // properties are already copied and their hooks have run.
        if (!setter)
            ScriptRuntime::ThrowMissingMethod("The marked property " + name.substr(4) + " has no setter");
        Ref<System::Object> value = getter->Invoke(Ref<System::Object>(source), System::Array<System::Object>::New(0));
        Ref<System::Array<System::Object>> arguments = System::Array<System::Object>::New(1);
        arguments->Data()[0] = value;
        setter->Invoke(Ref<System::Object>(target), arguments);
        RunHook(mark, source, target);
    }
}
} // namespace Brenvik

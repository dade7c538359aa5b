/*
 * Finds which members of a component class carry the save marker by walking the runtime's
 * reflection records, and remembers each answer per type. The three public lookups share one path:
 * make the static dictionary when it is first needed, try the type, and on a miss compute the
 * answer and add it. Marker tests for fields and getters both go through one helper, so the two
 * kinds of member follow the same rule. The dictionaries are static, have no lock and are never
 * emptied here, so the lookups belong on one thread.
 */
#include "Game/LevelData/Saveables/SaveableMembers.h"

#include "Game/LevelData/Saveables/FieldAttributePair.h"
#include "Game/LevelData/Saveables/PropertyAttributePair.h"
#include "Game/LevelData/Saveables/SaveableComponentAttribute.h"

namespace Brenvik
{
using System::Reflection::BindingFlags;
using System::Reflection::FieldInfo;
using System::Reflection::MethodInfo;

namespace SaveableMembersCpp
{
// Reflection filters by two pairs of flags, instance or static and public or not, and a query that
// leaves out a whole pair finds nothing. All four are set so that a private or static marked
// member is found too.
constexpr BindingFlags kEveryMember =
    BindingFlags::Instance | BindingFlags::Static | BindingFlags::Public | BindingFlags::NonPublic;

// The member's marker, or null; a member marked twice raises AmbiguousMatchException.
Ref<SaveableMemberAttribute> MarkerOf(const Ref<System::Reflection::MemberInfo>& member)
{
    return ScriptRuntime::As<SaveableMemberAttribute>(
        System::Attribute::GetCustomAttribute(member, ScriptRuntime::TypeOf<SaveableMemberAttribute>(), true).Get());
}

// Compares UTF-16 units one by one. The length must be the prefix's own unit count, and a shorter
// text is turned down before its units are read.
bool StartsWith(const Ref<System::String>& text, const char16_t* prefix, int32_t length)
{
    if (text->GetLength() < length)
        return false;
    const char16_t* units = text->GetChars();
    for (int32_t i = 0; i < length; ++i)
        if (units[i] != prefix[i])
            return false;
    return true;
}
} // namespace SaveableMembersCpp

using namespace SaveableMembersCpp;

Ref<System::Collections::Generic::List<FieldAttributePair>> SaveableMembers::GetFields(Ref<System::Type> type)
{
    if (fieldLists.IsNull())
        fieldLists = ScriptRuntime::New<
            System::Collections::Generic::Dictionary<System::Type, System::Collections::Generic::List<FieldAttributePair>>>();
    Ref<System::Collections::Generic::List<FieldAttributePair>> pairs;
    if (!fieldLists->TryGetValue(type, ScriptRuntime::Out(pairs)))
    {
        // The list is added only after collecting has succeeded. If a doubly marked member raises,
        // nothing is kept for the type and the next call raises again.
        pairs = CollectFields(type);
        fieldLists->Add(type, pairs);
    }
    return pairs;
}

Ref<System::Collections::Generic::List<PropertyAttributePair>> SaveableMembers::GetProperties(Ref<System::Type> type)
{
    if (propertyLists.IsNull())
        propertyLists = ScriptRuntime::New<
            System::Collections::Generic::Dictionary<System::Type, System::Collections::Generic::List<PropertyAttributePair>>>();
    Ref<System::Collections::Generic::List<PropertyAttributePair>> pairs;
    if (!propertyLists->TryGetValue(type, ScriptRuntime::Out(pairs)))
    {
        pairs = CollectProperties(type);
        propertyLists->Add(type, pairs);
    }
    return pairs;
}

Ref<System::Collections::Generic::List<FieldAttributePair>> SaveableMembers::CollectFields(Ref<System::Type> type)
{
    auto pairs = ScriptRuntime::New<System::Collections::Generic::List<FieldAttributePair>>();
    Ref<System::Array<FieldInfo>> fields = type->GetFields(kEveryMember);
    for (int32_t i = 0; i < fields->Length(); ++i)
    {
        Ref<FieldInfo> field = (*fields)[i];
        // Unmarked fields are the common case and are skipped before a pair is made, so each pair
        // in the list has a marker.
        Ref<SaveableMemberAttribute> marker = MarkerOf(Ref<System::Reflection::MemberInfo>(field.Get()));
        if (marker.IsNull())
            continue;
        Ref<FieldAttributePair> pair = ScriptRuntime::New<FieldAttributePair>();
        pair->field = field;
        pair->attribute = marker;
        pairs->Add(pair);
    }
    return pairs;
}

// Works from methods, because the marker sits on the getter: each marked getter stands for one
// property, and its setter is then looked up in the same method array.
Ref<System::Collections::Generic::List<PropertyAttributePair>> SaveableMembers::CollectProperties(Ref<System::Type> type)
{
    auto pairs = ScriptRuntime::New<System::Collections::Generic::List<PropertyAttributePair>>();
    Ref<System::Array<MethodInfo>> methods = type->GetMethods(kEveryMember);
    for (int32_t i = 0; i < methods->Length(); ++i)
    {
        Ref<MethodInfo> getter = (*methods)[i];
        Ref<System::String> name = getter->get_Name();
        // The name test comes before the marker lookup, so a marked method whose name does not
        // start with get_ is not taken for a property.
        if (!StartsWith(name, u"get_", 4))
            continue;
        Ref<SaveableMemberAttribute> marker = MarkerOf(Ref<System::Reflection::MemberInfo>(getter.Get()));
        if (marker.IsNull())
            continue;
        Ref<PropertyAttributePair> pair = ScriptRuntime::New<PropertyAttributePair>();
        pair->getter = getter;
        pair->propertyType = getter->get_ReturnType();
        // Swaps the four-unit prefix: get_Speed has 9 units, Substring(4, 5) gives Speed, and the
        // setter looked for is set_Speed.
        Ref<System::String> setterName =
            System::String::Concat(System::String::FromUtf8("set_").Get(), name->Substring(4, name->GetLength() - 4).Get());
        // The setter is matched by name alone, and the first match in reflection order wins. It
        // needs no marker of its own.
        for (int32_t j = 0; j < methods->Length(); ++j)
            if (System::String::Equals((*methods)[j]->get_Name().Get(), setterName.Get()))
            {
                pair->setter = (*methods)[j];
                break;
            }
        pair->attribute = marker;
        pairs->Add(pair);
    }
    return pairs;
}

bool SaveableMembers::IsSaveable(Ref<System::Type> type)
{
    if (saveableClasses.IsNull())
        saveableClasses = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::Type, bool>>();
    bool saveable = false;
    if (!saveableClasses->TryGetValue(type, ScriptRuntime::Out(saveable)))
    {
        saveable = type->IsDefined(ScriptRuntime::TypeOf<SaveableComponentAttribute>(), true);
        // A negative answer is kept as well, so an unmarked class is also looked up by reflection
        // only once.
        saveableClasses->Add(type, saveable);
    }
    return saveable;
}
} // namespace Brenvik

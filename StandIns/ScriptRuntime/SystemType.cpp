/*
 * Answers reflection questions about a Type by asking the runtime class it wraps. Simple
 * properties forward to that class, while member queries collect runtime records through the Find
 * functions and wrap them in Info objects. Overloads without binding flags forward to the ones
 * with flags, using the public instance and static set. Lookup by name splits the text into type
 * and assembly, searches the images, and reports a miss as null or as a TypeLoadException.
 * Assignability has its own recursive test, shared by the type and instance checks.
 */
#include "StandIns/ScriptRuntime/SystemType.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/MemberLookup.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace System
{
namespace SystemTypeCpp
{
// Strips spaces and tabs only, and returns a view into the caller's text, which must stay alive
// while the result is used.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Tells a missing assembly apart from a missing class, so that GetType can choose the matching
// message.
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
    // The namespace argument is empty and everything before the first '+' goes in as the name,
    // dots included. Without a '+', plus is npos and substr takes the whole text.
    ScriptRuntime::Class* found = image->FindClass("", typeName.substr(0, plus));
    // Each round steps one nesting level down: "A+B+C" finds A, then B among A's nested classes,
    // then C among B's. A level without a match sets found to null, which ends the loop and is the
    // result.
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
    // Cleared first, so every failing path leaves the caller with null.
    found = nullptr;
    // For "Game.Outer+Inner, Game, Version=1" the type name is "Game.Outer+Inner" and the assembly
    // is "Game"; what follows the second comma is ignored. Without a comma, substr(0, npos) takes
    // the whole text as the type name.
    const size_t comma = qualified.find(',');
    const std::string_view typeName = Trim(qualified.substr(0, comma));
    if (typeName.empty())
        return LookupResult::kNoClass;
    if (comma != std::string_view::npos)
    {
        std::string_view assembly = qualified.substr(comma + 1);
        assembly = Trim(assembly.substr(0, assembly.find(',')));
        // A comma with no name after it counts as an unknown assembly. Once an assembly is named,
        // only its image is searched; there is no fallback to the others.
        ScriptRuntime::Image* image = assembly.empty() ? nullptr : ScriptRuntime::FindImage(assembly);
        if (image == nullptr)
            return LookupResult::kNoAssembly;
        found = FindInImage(image, typeName);
        return found ? LookupResult::kFound : LookupResult::kNoClass;
    }
    // With no assembly given, the core library goes first, so its class wins over one of the same
    // name elsewhere. The other images follow in index order until the first hit.
    if (ScriptRuntime::Image* corlib = ScriptRuntime::GetCorlib())
        found = FindInImage(corlib, typeName);
    for (int32_t index = 0; found == nullptr && index < ScriptRuntime::GetImageCount(); ++index)
        if (ScriptRuntime::Image* image = ScriptRuntime::GetImage(index))
            found = FindInImage(image, typeName);
    return found ? LookupResult::kFound : LookupResult::kNoClass;
}

// The default for overloads without flags. Instance and Static are both set, so either kind of
// public member can be found.
constexpr Reflection::BindingFlags kPublicMembers =
    Reflection::BindingFlags::Public | Reflection::BindingFlags::Instance | Reflection::BindingFlags::Static;

ScriptRuntime::Ref<Type> TypeOfClass(ScriptRuntime::Class* cls)
{
    // A null class becomes a null Type, which is how a type without a base or a declaring class
    // answers.
    return cls != nullptr ? cls->GetSystemType() : nullptr;
}

// Shared by the lookups by name: a null name raises before any search starts, and the result is an
// owned UTF-8 copy whose c_str() the Find functions read.
std::string RequireName(const ScriptRuntime::Ref<String>& name)
{
    if (name.IsNull())
        ScriptRuntime::ThrowArgumentNull("name");
    return name->ToUtf8();
}

ScriptRuntime::RuntimeVector<const ScriptRuntime::Class*> RequireTypes(const ScriptRuntime::Ref<Array<Type>>& types)
{
    if (types.IsNull())
        ScriptRuntime::ThrowArgumentNull("types");
    ScriptRuntime::RuntimeVector<const ScriptRuntime::Class*> classes;
    for (const ScriptRuntime::Ref<Type>& type : *types)
    {
        // One null element is refused just like a null array, under the same parameter name, so
        // the returned list holds one class per entry in the given order.
        if (type.IsNull())
            ScriptRuntime::ThrowArgumentNull("types");
        classes.push_back(type->GetRuntimeClass());
    }
    return classes;
}

// The one method found, null for none; more raise AmbiguousMatchException.
ScriptRuntime::Ref<Reflection::MethodInfo> SingleMethod(const ScriptRuntime::RuntimeVector<const ScriptRuntime::Method*>& found)
{
    if (found.size() > 1)
        ScriptRuntime::ThrowAmbiguousMatch();
    return found.empty() ? nullptr : Reflection::MethodInfo::For(found.front());
}

template <class Info, class Record>
ScriptRuntime::Ref<Array<Info>> ToArray(const ScriptRuntime::RuntimeVector<const Record*>& records)
{
    // Sized from the record count and filled in the same order, so the array keeps the order in
    // which the Find functions delivered the records. No records give an empty array, not null.
    ScriptRuntime::Ref<Array<Info>> array = Array<Info>::New(static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
        (*array)[static_cast<int32_t>(i)] = Info::For(records[i]);
    return array;
}

bool IsPrimitiveKind(uint8_t kind)
{
    // The range test depends on the numeric order of the kind constants from kTypeBoolean to
    // kTypeR8; kTypeI and kTypeU are tested on their own. Renumbering the constants would change
    // the answer.
    return (kind >= ScriptRuntime::kTypeBoolean && kind <= ScriptRuntime::kTypeR8) || kind == ScriptRuntime::kTypeI ||
           kind == ScriptRuntime::kTypeU;
}

// Arrays of references are covariant: Base[] holds a Derived[].
bool IsAssignableClass(const ScriptRuntime::Class* target, const ScriptRuntime::Class* source)
{
    if (source->IsSubclassOf(target, true))
        return true;
    // Object as the target accepts an interface as well, for the case where the subclass test
    // above did not already say yes.
    if (target == ScriptRuntime::GetCorlibClass(ScriptRuntime::CorlibClass::Object))
        return source->IsInterface();
    if (target->IsArray() && source->IsArray())
    {
        const ScriptRuntime::Class* targetElement = target->GetElementClass();
        const ScriptRuntime::Class* sourceElement = source->GetElementClass();
        // Covariance needs references on both sides: value-type elements lie inline in the array,
        // so an int array cannot be viewed as an Object array. The recursion carries the rule
        // through nested arrays, so Derived[][] fits Base[][] because Derived[] fits Base[].
        return !targetElement->IsValueType() && !sourceElement->IsValueType() &&
               IsAssignableClass(targetElement, sourceElement);
    }
    return false;
}
} // namespace SystemTypeCpp

ScriptRuntime::Ref<String> Type::get_Name()
{
    return String::FromUtf8(m_RuntimeClass->GetName());
}

ScriptRuntime::Ref<String> Type::get_FullName()
{
    return String::FromUtf8(m_RuntimeClass->GetFullName());
}

ScriptRuntime::Ref<String> Type::get_Namespace()
{
    return String::FromUtf8(m_RuntimeClass->GetNamespace());
}

ScriptRuntime::Ref<Type> Type::get_DeclaringType()
{
    return SystemTypeCpp::TypeOfClass(m_RuntimeClass->GetDeclaringClass());
}

ScriptRuntime::Ref<Type> Type::get_BaseType()
{
    return SystemTypeCpp::TypeOfClass(m_RuntimeClass->GetParent());
}

bool Type::get_IsClass()
{
    return !m_RuntimeClass->IsInterface() && !m_RuntimeClass->IsValueType();
}

bool Type::get_IsInterface()
{
    return m_RuntimeClass->IsInterface();
}

bool Type::get_IsValueType()
{
    return m_RuntimeClass->IsValueType();
}

bool Type::get_IsPrimitive()
{
    // Both tests must hold: the class has to be of the plain ValueType kind, and its type kind has
    // to be one of the primitives.
    return m_RuntimeClass->GetKind() == ScriptRuntime::ClassKind::ValueType &&
           SystemTypeCpp::IsPrimitiveKind(m_RuntimeClass->GetTypeKind());
}

bool Type::get_IsEnum()
{
    return m_RuntimeClass->IsEnum();
}

bool Type::get_IsArray()
{
    return m_RuntimeClass->IsArray();
}

bool Type::get_IsAbstract()
{
    return m_RuntimeClass->IsAbstract();
}

bool Type::get_IsSealed()
{
    return (m_RuntimeClass->GetAttributeFlags() & ScriptRuntime::kTypeSealed) != 0;
}

bool Type::get_IsGenericType()
{
    return m_RuntimeClass->IsGenericInstance();
}

ScriptRuntime::Ref<Type> Type::GetElementType()
{
    // Types that are not arrays answer null instead of raising.
    return m_RuntimeClass->IsArray() ? SystemTypeCpp::TypeOfClass(m_RuntimeClass->GetElementClass()) : nullptr;
}

ScriptRuntime::Ref<Array<Type>> Type::GetInterfaces()
{
    ScriptRuntime::RuntimeVector<ScriptRuntime::Class*> interfaces;
    // Walks from this class up through its parents, so interfaces of the most derived class come
    // first. One that is declared again by a base class is listed once, at its first position.
    for (ScriptRuntime::Class* cls = m_RuntimeClass; cls != nullptr; cls = cls->GetParent())
        for (ScriptRuntime::Class* declared : cls->GetInterfaces())
            if (std::find(interfaces.begin(), interfaces.end(), declared) == interfaces.end())
                interfaces.push_back(declared);
    // Allocated after the duplicates are gone, so the size is exact and no entry stays null.
    ScriptRuntime::Ref<Array<Type>> array = Array<Type>::New(static_cast<int32_t>(interfaces.size()));
    for (size_t i = 0; i < interfaces.size(); ++i)
        (*array)[static_cast<int32_t>(i)] = interfaces[i]->GetSystemType();
    return array;
}

bool Type::IsAssignableFrom(ScriptRuntime::Ref<Type> c)
{
    // A null type gives false here, whereas IsSubclassOf raises for it.
    return !c.IsNull() && SystemTypeCpp::IsAssignableClass(m_RuntimeClass, c->m_RuntimeClass);
}

bool Type::IsSubclassOf(ScriptRuntime::Ref<Type> c)
{
    if (c.IsNull())
        ScriptRuntime::ThrowArgumentNull("c");
    // The inequality test comes first because a type does not count as its own subclass.
    return c->m_RuntimeClass != m_RuntimeClass && m_RuntimeClass->IsSubclassOf(c->m_RuntimeClass, false);
}

bool Type::IsInstanceOfType(ScriptRuntime::Ref<Object> object)
{
    // Uses the object's actual class, not a declared type, and a null object is an instance of
    // nothing.
    return !object.IsNull() && SystemTypeCpp::IsAssignableClass(m_RuntimeClass, object.GetObject()->GetClass());
}

ScriptRuntime::Ref<Reflection::MethodInfo> Type::GetMethod(ScriptRuntime::Ref<String> name)
{
    return GetMethod(std::move(name), SystemTypeCpp::kPublicMembers);
}

ScriptRuntime::Ref<Reflection::MethodInfo> Type::GetMethod(ScriptRuntime::Ref<String> name, BindingFlags flags)
{
    // Checked before the search, and also before the parameter types in the overload that takes
    // them, so when both are null the exception names "name".
    const std::string text = SystemTypeCpp::RequireName(name);
    ScriptRuntime::RuntimeVector<const ScriptRuntime::Method*> found;
    ScriptRuntime::FindMethods(m_RuntimeClass, text.c_str(), flags, found);
    // Searching by name alone raises as soon as two overloads match; the overloads that take
    // parameter types can tell them apart.
    return SystemTypeCpp::SingleMethod(found);
}

ScriptRuntime::Ref<Reflection::MethodInfo> Type::GetMethod(ScriptRuntime::Ref<String> name,
                                                           ScriptRuntime::Ref<Array<Type>> types)
{
    return GetMethod(std::move(name), SystemTypeCpp::kPublicMembers, std::move(types));
}

ScriptRuntime::Ref<Reflection::MethodInfo> Type::GetMethod(ScriptRuntime::Ref<String> name, BindingFlags flags,
                                                           ScriptRuntime::Ref<Array<Type>> types)
{
    const std::string text = SystemTypeCpp::RequireName(name);
    const ScriptRuntime::RuntimeVector<const ScriptRuntime::Class*> classes = SystemTypeCpp::RequireTypes(types);
    ScriptRuntime::RuntimeVector<const ScriptRuntime::Method*> found;
    ScriptRuntime::FindMethods(m_RuntimeClass, text.c_str(), flags, found);
    // Filters by parameters before the count is checked. With Run(int) and Run(string) both found,
    // asking for int leaves one method, and SingleMethod returns it instead of raising.
    std::erase_if(found, [&](const ScriptRuntime::Method* method)
                  { return !ScriptRuntime::HasExactParameters(method, classes); });
    return SystemTypeCpp::SingleMethod(found);
}

ScriptRuntime::Ref<Array<Reflection::MethodInfo>> Type::GetMethods()
{
    return GetMethods(SystemTypeCpp::kPublicMembers);
}

ScriptRuntime::Ref<Array<Reflection::MethodInfo>> Type::GetMethods(BindingFlags flags)
{
    ScriptRuntime::RuntimeVector<const ScriptRuntime::Method*> found;
    // A null name asks for the members of every name; the flags alone decide. GetFields and
    // GetMembers use the same form.
    ScriptRuntime::FindMethods(m_RuntimeClass, nullptr, flags, found);
    return SystemTypeCpp::ToArray<Reflection::MethodInfo>(found);
}

ScriptRuntime::Ref<Reflection::FieldInfo> Type::GetField(ScriptRuntime::Ref<String> name)
{
    return GetField(std::move(name), SystemTypeCpp::kPublicMembers);
}

ScriptRuntime::Ref<Reflection::FieldInfo> Type::GetField(ScriptRuntime::Ref<String> name, BindingFlags flags)
{
    const std::string text = SystemTypeCpp::RequireName(name);
    ScriptRuntime::RuntimeVector<const ScriptRuntime::Field*> found;
    ScriptRuntime::FindFields(m_RuntimeClass, text.c_str(), flags, found);
    // Several fields of the same name are not ambiguous, unlike methods: the first is taken, so
    // the answer depends on FindFields delivering the most derived class's field first.
    return found.empty() ? nullptr : Reflection::FieldInfo::For(found.front()); // the nearest one
}

ScriptRuntime::Ref<Array<Reflection::FieldInfo>> Type::GetFields()
{
    return GetFields(SystemTypeCpp::kPublicMembers);
}

ScriptRuntime::Ref<Array<Reflection::FieldInfo>> Type::GetFields(BindingFlags flags)
{
    ScriptRuntime::RuntimeVector<const ScriptRuntime::Field*> found;
    ScriptRuntime::FindFields(m_RuntimeClass, nullptr, flags, found);
    return SystemTypeCpp::ToArray<Reflection::FieldInfo>(found);
}

ScriptRuntime::Ref<Array<Reflection::MemberInfo>> Type::GetMembers(BindingFlags flags)
{
    ScriptRuntime::RuntimeVector<const ScriptRuntime::Field*> fields;
    ScriptRuntime::FindFields(m_RuntimeClass, nullptr, flags, fields);
    // Constructors and methods are gathered in this one vector, so FindMethods has to add to what
    // FindConstructors left there.
    ScriptRuntime::RuntimeVector<const ScriptRuntime::Method*> methods;
    ScriptRuntime::FindConstructors(m_RuntimeClass, flags, methods);
    ScriptRuntime::FindMethods(m_RuntimeClass, nullptr, flags, methods);
    ScriptRuntime::Ref<Array<Reflection::MemberInfo>> members =
        Array<Reflection::MemberInfo>::New(static_cast<int32_t>(fields.size() + methods.size()));
    // One index runs on through both loops: with 2 fields and 3 methods, fields fill slots 0 and 1
    // and methods fill 2 to 4. The result order is therefore fields, constructors, other methods.
    int32_t index = 0;
    for (const ScriptRuntime::Field* field : fields)
        (*members)[index++] = Reflection::FieldInfo::For(field);
    for (const ScriptRuntime::Method* method : methods)
        (*members)[index++] = Reflection::MethodInfo::For(method);
    return members;
}

void Type::GetAttributeSources(bool inherit, ScriptRuntime::RuntimeVector<int32_t>& sources)
{
    // Without inherit the step yields null, so exactly this class is reported; with it, the
    // parents follow, nearest first. Entries are added to the caller's vector, which is not
    // cleared.
    for (const ScriptRuntime::Class* cls = m_RuntimeClass; cls != nullptr; cls = inherit ? cls->GetParent() : nullptr)
        sources.push_back(cls->GetAttributeInfo());
}

ScriptRuntime::Ref<String> Type::ToString()
{
    // A Type whose runtime class is not set still prints, as empty text.
    return String::FromUtf8(m_RuntimeClass ? m_RuntimeClass->GetFullName() : "");
}

ScriptRuntime::Ref<Type> Type::GetType(ScriptRuntime::Ref<String> typeName)
{
    return GetType(std::move(typeName), false);
}

ScriptRuntime::Ref<Type> Type::GetType(ScriptRuntime::Ref<String> typeName, bool throwOnError)
{
    // Raised regardless of throwOnError, which covers only lookups that fail.
    if (typeName.IsNull())
        ScriptRuntime::ThrowArgumentNull("typeName");
    // Held in a local because Find works on views into it, and because the error message quotes it
    // in full, assembly part included.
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
    // Reached only when the lookup failed and the caller did not ask for an exception.
    return nullptr;
}

// Type is not standard-layout (virtual), so offsetof is only conditionally supported; g++ and clang
// give the member's real offset for a class without virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
size_t Type::GetRuntimeClassOffset()
{
    // Counted in bytes from the start of the Type object, so it includes whatever the Object base
    // occupies, and it changes when fields are added before m_RuntimeClass.
    return offsetof(Type, m_RuntimeClass);
}
#pragma GCC diagnostic pop
} // namespace System

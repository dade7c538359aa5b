/*
 * Fills the binding, menu and serialization attributes from their constructor arguments, and
 * answers two questions about moved types. Constructors that check their text do so before
 * anything is stored, and the free-function and property forms build on the general method form.
 * The two static lookups share one pattern: clear the outputs, construct the attributes of the
 * given member, accept exactly one match, and write results only at the end. One reads the former
 * place from the attribute's fields, the other parses the new place out of an obsolete marker's
 * message.
 */
#include "ScriptAPI/Core/BindingAttributes.h"

#include <string>
#include <string_view>

namespace QuarnEngine::Bindings
{
void CheckBindingText(const Ref<System::String>& text, const char* parameterName)
{
    // Null goes first, because reading the length needs a string object.
    if (text.IsNull())
        ScriptRuntime::ThrowArgumentNull(parameterName);
    if (text->GetLength() == 0)
        ScriptRuntime::ThrowArgument("The text must not be empty.", parameterName);
}

void BindingHeaderAttribute::Ctor(Ref<System::String> header)
{
    // Checked ahead of the base constructor, so a refused text leaves the attribute's fields as
    // they were.
    CheckBindingText(header, "header");
    System::Attribute::Ctor();
    m_Header = header;
}

void BindingMethodAttribute::Ctor()
{
    System::Attribute::Ctor();
}

void BindingMethodAttribute::Ctor(Ref<System::String> name)
{
    Ctor(name, false, false);
}

void BindingMethodAttribute::Ctor(Ref<System::String> name, bool isFreeFunction)
{
    Ctor(name, isFreeFunction, false);
}

void BindingMethodAttribute::Ctor(Ref<System::String> name, bool isFreeFunction, bool isThreadSafe)
{
    // The shorter named overloads and the named forms of both derived attributes end here, so this
    // single check covers them all.
    CheckBindingText(name, "name");
    System::Attribute::Ctor();
    m_Name = name;
    m_IsFreeFunction = isFreeFunction;
    m_IsThreadSafe = isThreadSafe;
}

void BindingFreeFunctionAttribute::Ctor()
{
    // The form without arguments is used because the named one would raise for a missing name; it
    // leaves the free-function flag false, hence the setter call after it.
    BindingMethodAttribute::Ctor();
    set_IsFreeFunction(true);
}

void BindingFreeFunctionAttribute::Ctor(Ref<System::String> name)
{
    BindingMethodAttribute::Ctor(name, true);
}

void BindingFreeFunctionAttribute::Ctor(Ref<System::String> name, bool isThreadSafe)
{
    BindingMethodAttribute::Ctor(name, true, isThreadSafe);
}

void BindingPropertyAttribute::Ctor()
{
    BindingMethodAttribute::Ctor();
}

void BindingPropertyAttribute::Ctor(Ref<System::String> name)
{
    BindingMethodAttribute::Ctor(name);
}

void BindingPropertyAttribute::Ctor(Ref<System::String> name, bool isFreeFunction, TargetType targetType)
{
    BindingMethodAttribute::Ctor(name, isFreeFunction);
    // Set last: a refused name raises in the line above and the target type keeps its initial
    // value.
    m_TargetType = targetType;
}

void BindingNameAttribute::Ctor(Ref<System::String> name)
{
    CheckBindingText(name, "name");
    System::Attribute::Ctor();
    m_Name = name;
}

void BindingThrowsAttribute::Ctor()
{
    System::Attribute::Ctor();
    // The field starts false, so merely applying the attribute switches it on; the setter can
    // still turn it off.
    m_ThrowsException = true;
}

void BindingConditionalAttribute::Ctor(Ref<System::String> condition)
{
    System::Attribute::Ctor();
    m_Condition = condition;
    // Enabled is set here because the field itself starts false. The condition text is stored
    // without a check.
    m_Enabled = true;
}

void BindingTypeAttribute::Ctor()
{
    System::Attribute::Ctor();
}

void BindingTypeAttribute::Ctor(CodegenOptions options)
{
    System::Attribute::Ctor();
    m_CodegenOptions = options;
}

void BindingTypeAttribute::Ctor(Ref<System::String> header)
{
    CheckBindingText(header, "header");
    System::Attribute::Ctor();
    m_Header = header;
}

void BindingTypeAttribute::Ctor(CodegenOptions options, Ref<System::String> intermediateStructName)
{
    System::Attribute::Ctor();
    m_CodegenOptions = options;
    // Unlike the header form, this one accepts a null or empty name and leaves the header unset.
    m_IntermediateScriptingStructName = intermediateStructName;
}

void BindingClassAttribute::Ctor(Ref<System::String> qualifiedNativeName)
{
    System::Attribute::Ctor();
    m_QualifiedNativeName = qualifiedNativeName;
    // For the name "Physics::Body" the declaration becomes "class Physics::Body". It is built once
    // here, so a later change of the name through its setter does not alter it.
    m_Declaration = System::String::Concat(SCRIPT_STR("class ").Get(), qualifiedNativeName.Get());
}

void BindingClassAttribute::Ctor(Ref<System::String> qualifiedNativeName, Ref<System::String> declaration)
{
    System::Attribute::Ctor();
    m_QualifiedNativeName = qualifiedNativeName;
    m_Declaration = declaration;
}

void BindingStaticAccessorAttribute::Ctor(Ref<System::String> name)
{
    System::Attribute::Ctor();
    m_Name = name;
}

void BindingStaticAccessorAttribute::Ctor(Ref<System::String> name, StaticAccessorType type)
{
    System::Attribute::Ctor();
    m_Name = name;
    m_Type = type;
}

void VisibleToModulesAttribute::Ctor(Ref<System::Array<System::String>>)
{
    System::Attribute::Ctor();
}
} // namespace QuarnEngine::Bindings

namespace QuarnEngine
{
using ScriptRuntime::Ref;

void AssetFileExtensionAttribute::Ctor(Ref<System::String> preferredExtensionValue,
                                       Ref<System::Array<System::String>> otherExtensionsValue)
{
    System::Attribute::Ctor();
    preferredExtension = preferredExtensionValue;
    otherExtensions = otherExtensionsValue;
}

void ComponentMenuAttribute::Ctor(Ref<System::String> menuName)
{
    Ctor(menuName, 0);
}

void ComponentMenuAttribute::Ctor(Ref<System::String> menuName, int32_t order)
{
    System::Attribute::Ctor();
    m_AddComponentMenu = menuName;
    m_Ordering = order;
}
} // namespace QuarnEngine

namespace QuarnEngine::Serialization
{
void FormerlySerializedAsAttribute::Ctor(ScriptRuntime::Ref<System::String> oldName)
{
    System::Attribute::Ctor();
    m_oldName = oldName;
}
} // namespace QuarnEngine::Serialization

namespace QuarnEngine::Scripting::APIUpdating
{
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

void FormerLocationAttribute::Ctor(bool autoUpdateAPI, Ref<System::String> sourceNamespace,
                                   Ref<System::String> sourceAssembly, Ref<System::String> sourceClassName)
{
    System::Attribute::Ctor();
    m_ClassName = sourceClassName;
    // Null means that this part did not change, while an empty text counts as given and sets the
    // flag. The same holds for the namespace and the assembly.
    m_ClassHasChanged = !sourceClassName.IsNull();
    m_Namespace = sourceNamespace;
    m_NamespaceHasChanged = !sourceNamespace.IsNull();
    m_Assembly = sourceAssembly;
    m_AssemblyHasChanged = !sourceAssembly.IsNull();
    m_AutoUpdateAPI = autoUpdateAPI;
}

void FormerLocationAttribute::Ctor(Ref<System::String> sourceNamespace)
{
    // The two null references keep the assembly and class flags false.
    Ctor(true, sourceNamespace, Ref<System::String>(), Ref<System::String>());
}

bool FormerLocationAttribute::TryGetFormerLocation(Ref<System::Type> type, Out<Ref<System::String>> className,
                                                   Out<Ref<System::String>> nameSpace, Out<Ref<System::String>> assembly)
{
    // Cleared before any check, so the outputs are null references whenever the call returns false
    // or raises.
    className = Ref<System::String>();
    nameSpace = Ref<System::String>();
    assembly = Ref<System::String>();
    if (type.IsNull())
        ScriptRuntime::ThrowArgumentNull("type");
    ScriptRuntime::ArrayObject* attributes = ScriptRuntime::ConstructAttributes(type->GetRuntimeClass()->GetAttributeInfo());
    FormerLocationAttribute* found = nullptr;
    int32_t count = 0;
    // A null array counts as no attributes: the loop is skipped, the count stays 0 and the call
    // returns false.
    for (int64_t i = 0; attributes != nullptr && i < attributes->GetLength(); ++i)
    {
        if (auto* candidate = ScriptRuntime::As<FormerLocationAttribute>(attributes->GetObject(i)).Get())
        {
            found = candidate;
            ++count;
        }
    }
    // With several matches the pointer would hold just the last one, so an ambiguous type is
    // refused instead of answered by position. A count of 1 also guarantees that the pointer is
    // set.
    if (count != 1)
        return false;
    className = found->m_ClassName;
    nameSpace = found->m_Namespace;
    assembly = found->m_Assembly;
    return true;
}

namespace
{
// What an obsolete marker's message holds before the replacement's name.
constexpr std::string_view kUpgradeMarker = "(QuarnUpgradable) ->";

std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks must leave here: the search result npos as a start position would
    // make substr throw.
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    // Both ends are inclusive, hence the 1: in "  A.B " first is 2 and last is 4, which gives 3
    // characters.
    return text.substr(first, last - first + 1);
}
} // namespace

bool FormerLocationAttribute::TryGetUpgradeTarget(Ref<System::Object> member, Out<Ref<System::String>> assembly,
                                                  Out<Ref<System::String>> nameSpace,
                                                  Out<Ref<System::String>> className)
{
    assembly = Ref<System::String>();
    nameSpace = Ref<System::String>();
    className = Ref<System::String>();
    if (member.IsNull())
        ScriptRuntime::ThrowArgumentNull("member");
    // The member's own attributes and the class that places it.
    const ScriptRuntime::Class* owner = nullptr;
    int32_t attributeInfo = -1;
    // The owner supplies the default assembly and namespace further down. For a type it is the
    // type itself; for a method it is the declaring class, while the attributes come from the
    // method.
    if (auto type = ScriptRuntime::As<System::Type>(member))
    {
        owner = type->GetRuntimeClass();
        attributeInfo = owner->GetAttributeInfo();
    }
    else if (auto method = ScriptRuntime::As<System::Reflection::MethodInfo>(member))
    {
        owner = method->GetRuntimeMethod()->GetClass();
        attributeInfo = method->GetRuntimeMethod()->GetAttributeInfo();
    }
    else
        return false;

    ScriptRuntime::ArrayObject* attributes = ScriptRuntime::ConstructAttributes(attributeInfo);
    System::ObsoleteAttribute* marker = nullptr;
    int32_t count = 0;
    for (int64_t i = 0; attributes != nullptr && i < attributes->GetLength(); ++i)
    {
        if (auto* candidate = ScriptRuntime::As<System::ObsoleteAttribute>(attributes->GetObject(i)).Get())
        {
            marker = candidate;
            ++count;
        }
    }
    // The count is tested first because the marker is null when nothing matched.
    if (count != 1 || marker->m_Message.IsNull())
        return false;
    const std::string message = marker->m_Message->ToUtf8();
    const size_t at = message.find(kUpgradeMarker);
    if (at == std::string::npos)
        return false;
    // The target is a view into the local message string and is valid only as long as that string
    // lives and stays unchanged. "Use this (QuarnUpgradable) -> [Core] A.B" yields "[Core] A.B".
    std::string_view target = Trimmed(std::string_view(message).substr(at + kUpgradeMarker.size()));
    if (target.empty())
        return false;

    std::string assemblyName;
    if (target.front() == '[')
    {
        const size_t close = target.find(']');
        // An opened bracket that never closes makes the whole target unreadable, so there is no
        // fallback to the owner's assembly.
        if (close == std::string_view::npos)
            return false;
        // In "[Core] A.B" the closing bracket is at 5, so 4 characters from position 1 give "Core"
        // and the rest trims to "A.B".
        assemblyName = std::string(Trimmed(target.substr(1, close - 1)));
        target = Trimmed(target.substr(close + 1));
    }
    else
    {
        const ScriptRuntime::Image* image = owner->GetImage();
        // An owner without an image gives an empty name, which the check below refuses.
        assemblyName = image != nullptr ? image->GetName() : "";
    }
    // A target naming no assembly or no class would send stored names nowhere.
    const size_t dot = target.rfind('.');
    // The last dot splits the target: "A.B.C" gives class "C" in namespace "A.B", "C" alone is all
    // class, and "A." has an empty class and is refused.
    const std::string_view typeName = dot == std::string_view::npos ? target : target.substr(dot + 1);
    if (assemblyName.empty() || typeName.empty())
        return false;
    std::string namespaceName = dot == std::string_view::npos ? std::string() : std::string(target.substr(0, dot));
    // Covers a target without a dot and one that starts with its only dot, such as ".C". A null
    // namespace of the owner becomes empty text, since a std::string cannot be made from null.
    if (namespaceName.empty())
        namespaceName = owner->GetNamespace() != nullptr ? owner->GetNamespace() : "";

    // Written only after the last check, so a caller never sees a partly filled answer on false.
    assembly = System::String::FromUtf8(assemblyName);
    nameSpace = System::String::FromUtf8(namespaceName);
    className = System::String::FromUtf8(typeName);
    return true;
}
} // namespace QuarnEngine::Scripting::APIUpdating

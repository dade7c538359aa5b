#pragma once
// Attributes that describe how a script member maps to native code ("QuarnEngine.Bindings"). They are
// metadata only: the engine never reads them at run time. A checked text argument raises
// ArgumentNullException (null) or ArgumentException (empty), naming the parameter.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Bindings
{
enum class TargetType : int32_t
{
    Function = 0,
    Field = 1,
};

enum class CodegenOptions : int32_t
{
    Auto = 0,
    Custom = 1,
    Force = 2,
};

enum class StaticAccessorType : int32_t
{
    Dot = 0,
    Arrow = 1,
    DoubleColon = 2,
    ArrowWithDefaultReturnIfNull = 3,
};
} // namespace QuarnEngine::Bindings

SCRIPT_ENUM(QuarnEngine::Bindings::TargetType)
SCRIPT_ENUM(QuarnEngine::Bindings::CodegenOptions)
SCRIPT_ENUM(QuarnEngine::Bindings::StaticAccessorType)

namespace QuarnEngine::Bindings
{
using ScriptRuntime::Ref;

// Raises for a null or empty text; the checked attribute constructors use it.
void CheckBindingText(const Ref<System::String>& text, const char* parameterName);

class BindingHeaderAttribute final : public System::Attribute
{
    SCRIPT_CLASS(BindingHeaderAttribute, System::Attribute)

public:
    void Ctor(Ref<System::String> header);
    Ref<System::String> get_Header() { return m_Header; }
    void set_Header(Ref<System::String> value) { m_Header = value; }

private:
    Ref<System::String> m_Header;
};

class BindingMethodAttribute : public System::Attribute
{
    SCRIPT_CLASS(BindingMethodAttribute, System::Attribute)

public:
    void Ctor();
    void Ctor(Ref<System::String> name);
    void Ctor(Ref<System::String> name, bool isFreeFunction);
    void Ctor(Ref<System::String> name, bool isFreeFunction, bool isThreadSafe);

    Ref<System::String> get_Name() { return m_Name; }
    void set_Name(Ref<System::String> value) { m_Name = value; }
    bool get_IsThreadSafe() { return m_IsThreadSafe; }
    void set_IsThreadSafe(bool value) { m_IsThreadSafe = value; }
    bool get_IsFreeFunction() { return m_IsFreeFunction; }
    void set_IsFreeFunction(bool value) { m_IsFreeFunction = value; }
    bool get_ThrowsException() { return m_ThrowsException; }
    void set_ThrowsException(bool value) { m_ThrowsException = value; }
    bool get_HasExplicitThis() { return m_HasExplicitThis; }
    void set_HasExplicitThis(bool value) { m_HasExplicitThis = value; }

private:
    Ref<System::String> m_Name;
    bool m_IsThreadSafe = false;
    bool m_IsFreeFunction = false;
    bool m_ThrowsException = false;
    bool m_HasExplicitThis = false;
};

class BindingFreeFunctionAttribute final : public BindingMethodAttribute
{
    SCRIPT_CLASS(BindingFreeFunctionAttribute, BindingMethodAttribute)

public:
    void Ctor();
    void Ctor(Ref<System::String> name);
    void Ctor(Ref<System::String> name, bool isThreadSafe);
};

class BindingPropertyAttribute final : public BindingMethodAttribute
{
    SCRIPT_CLASS(BindingPropertyAttribute, BindingMethodAttribute)

public:
    void Ctor();
    void Ctor(Ref<System::String> name);
    void Ctor(Ref<System::String> name, bool isFreeFunction, TargetType targetType);
    TargetType get_TargetType() { return m_TargetType; }
    void set_TargetType(TargetType value) { m_TargetType = value; }

private:
    TargetType m_TargetType = TargetType::Function;
};

class BindingNameAttribute final : public System::Attribute
{
    SCRIPT_CLASS(BindingNameAttribute, System::Attribute)

public:
    void Ctor(Ref<System::String> name);
    Ref<System::String> get_Name() { return m_Name; }
    void set_Name(Ref<System::String> value) { m_Name = value; }

private:
    Ref<System::String> m_Name;
};

class BindingThrowsAttribute final : public System::Attribute
{
    SCRIPT_CLASS(BindingThrowsAttribute, System::Attribute)

public:
    void Ctor();
    bool get_ThrowsException() { return m_ThrowsException; }
    void set_ThrowsException(bool value) { m_ThrowsException = value; }

private:
    bool m_ThrowsException = false;
};

class BindingConditionalAttribute final : public System::Attribute
{
    SCRIPT_CLASS(BindingConditionalAttribute, System::Attribute)

public:
    void Ctor(Ref<System::String> condition);
    Ref<System::String> get_Condition() { return m_Condition; }
    void set_Condition(Ref<System::String> value) { m_Condition = value; }
    bool get_Enabled() { return m_Enabled; }
    void set_Enabled(bool value) { m_Enabled = value; }

private:
    Ref<System::String> m_Condition;
    bool m_Enabled = false;
};

class BindingTypeAttribute final : public System::Attribute
{
    SCRIPT_CLASS(BindingTypeAttribute, System::Attribute)

public:
    void Ctor();
    void Ctor(CodegenOptions options);
    void Ctor(Ref<System::String> header);
    void Ctor(CodegenOptions options, Ref<System::String> intermediateStructName);
    Ref<System::String> get_Header() { return m_Header; }
    void set_Header(Ref<System::String> value) { m_Header = value; }
    Ref<System::String> get_IntermediateScriptingStructName() { return m_IntermediateScriptingStructName; }
    void set_IntermediateScriptingStructName(Ref<System::String> value) { m_IntermediateScriptingStructName = value; }
    CodegenOptions get_CodegenOptions() { return m_CodegenOptions; }
    void set_CodegenOptions(CodegenOptions value) { m_CodegenOptions = value; }

private:
    Ref<System::String> m_Header;
    Ref<System::String> m_IntermediateScriptingStructName;
    CodegenOptions m_CodegenOptions = CodegenOptions::Auto;
};

class BindingClassAttribute final : public System::Attribute
{
    SCRIPT_CLASS(BindingClassAttribute, System::Attribute)

public:
    // The declaration defaults to "class " and the name.
    void Ctor(Ref<System::String> qualifiedNativeName);
    void Ctor(Ref<System::String> qualifiedNativeName, Ref<System::String> declaration);
    Ref<System::String> get_QualifiedNativeName() { return m_QualifiedNativeName; }
    void set_QualifiedNativeName(Ref<System::String> value) { m_QualifiedNativeName = value; }
    Ref<System::String> get_Declaration() { return m_Declaration; }
    void set_Declaration(Ref<System::String> value) { m_Declaration = value; }

private:
    Ref<System::String> m_QualifiedNativeName;
    Ref<System::String> m_Declaration;
};

class BindingStaticAccessorAttribute final : public System::Attribute
{
    SCRIPT_CLASS(BindingStaticAccessorAttribute, System::Attribute)

public:
    void Ctor(Ref<System::String> name);
    void Ctor(Ref<System::String> name, StaticAccessorType type);
    Ref<System::String> get_Name() { return m_Name; }
    void set_Name(Ref<System::String> value) { m_Name = value; }
    StaticAccessorType get_Type() { return m_Type; }
    void set_Type(StaticAccessorType value) { m_Type = value; }

private:
    Ref<System::String> m_Name;
    StaticAccessorType m_Type = StaticAccessorType::Dot;
};

class VisibleToModulesAttribute final : public System::Attribute
{
    SCRIPT_CLASS(VisibleToModulesAttribute, System::Attribute)

public:
    void Ctor() { System::Attribute::Ctor(); }
    // The list is not kept.
    void Ctor(Ref<System::Array<System::String>> modules);
};
} // namespace QuarnEngine::Bindings

namespace QuarnEngine
{
class AssetFileExtensionAttribute final : public System::Attribute
{
    SCRIPT_CLASS(AssetFileExtensionAttribute, System::Attribute)

public:
    void Ctor(ScriptRuntime::Ref<System::String> preferredExtension,
              ScriptRuntime::Ref<System::Array<System::String>> otherExtensions);
    ScriptRuntime::Ref<System::String> preferredExtension;
    ScriptRuntime::Ref<System::Array<System::String>> otherExtensions;
};

class ComponentMenuAttribute final : public System::Attribute
{
    SCRIPT_CLASS(ComponentMenuAttribute, System::Attribute)

public:
    void Ctor(ScriptRuntime::Ref<System::String> menuName);
    void Ctor(ScriptRuntime::Ref<System::String> menuName, int32_t order);
    ScriptRuntime::Ref<System::String> get_componentMenu() { return m_AddComponentMenu; }
    int32_t get_componentOrder() { return m_Ordering; }

private:
    ScriptRuntime::Ref<System::String> m_AddComponentMenu;
    int32_t m_Ordering = 0;
};
} // namespace QuarnEngine

namespace QuarnEngine::Serialization
{
// A field stored under another name before: data under the old name reads into it.
class FormerlySerializedAsAttribute final : public System::Attribute
{
    SCRIPT_CLASS(FormerlySerializedAsAttribute, System::Attribute)

public:
    void Ctor(ScriptRuntime::Ref<System::String> oldName);
    ScriptRuntime::Ref<System::String> get_oldName() { return m_oldName; }

private:
    ScriptRuntime::Ref<System::String> m_oldName;
};
} // namespace QuarnEngine::Serialization

namespace QuarnEngine::Scripting::APIUpdating
{
// Where a class was declared before it moved: serialized data that names the old place maps to it.
class FormerLocationAttribute final : public System::Attribute
{
    SCRIPT_CLASS(FormerLocationAttribute, System::Attribute)

public:
    // Each presence flag says whether its text was given (not null).
    void Ctor(bool autoUpdateAPI, ScriptRuntime::Ref<System::String> sourceNamespace,
              ScriptRuntime::Ref<System::String> sourceAssembly, ScriptRuntime::Ref<System::String> sourceClassName);
    // Only the namespace moved; updated automatically.
    void Ctor(ScriptRuntime::Ref<System::String> sourceNamespace);

    // The type's own (not inherited) former location; false unless it carries exactly one.
    static bool TryGetFormerLocation(ScriptRuntime::Ref<System::Type> type,
                                     ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> className,
                                     ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> nameSpace,
                                     ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> assembly);
    // Where the member's one own obsolete marker says its replacement is: the message's text after
    // "(QuarnUpgradable) ->", "[Assembly] Namespace.Class" or "Namespace.Class" or "Class" (the member's
    // own assembly and namespace stand in for those left out). The member is a System.Type or a
    // System.Reflection.MethodInfo; false for anything else, for no or several markers, and for a
    // message without a target.
    static bool TryGetUpgradeTarget(ScriptRuntime::Ref<System::Object> member,
                                    ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> assembly,
                                    ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> nameSpace,
                                    ScriptRuntime::Out<ScriptRuntime::Ref<System::String>> className);

    ScriptRuntime::Ref<System::String> m_ClassName;
    ScriptRuntime::Ref<System::String> m_Namespace;
    ScriptRuntime::Ref<System::String> m_Assembly;
    bool m_ClassHasChanged = false;
    bool m_NamespaceHasChanged = false;
    bool m_AssemblyHasChanged = false;
    bool m_AutoUpdateAPI = false;
};
} // namespace QuarnEngine::Scripting::APIUpdating

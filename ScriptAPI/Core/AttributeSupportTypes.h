#pragma once
// Small script-side types beside the engine's attributes: the type-inference rule of a method (for
// tools that infer a call's result type from its arguments), the API compatibility version an assembly
// was built against, the record of where a type was declared before it moved, and the object stack the
// script API keeps for its own use. Any thread; they hold plain values.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// How a method's result type follows from its arguments.
enum class TypeInferenceRules : int32_t
{
    TypeNamedByFirstArgument = 0,        // the System.Type given first
    TypeNamedBySecondArgument = 1,       // the System.Type given second
    ArrayOfTypeNamedByFirstArgument = 2, // an array of the System.Type given first
    FirstArgumentsOwnType = 3,           // the type of the first argument's value
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::TypeInferenceRules)

namespace QuarnEngine
{
class SCRIPT_ATTR(AttributeUsage(64)) TypeInferenceRuleAttribute final : public System::Attribute
{
    SCRIPT_CLASS(TypeInferenceRuleAttribute, System::Attribute)

public:
    // The rule as its name ("TypeNamedByFirstArgument"); a value without a name as its number.
    void Ctor(TypeInferenceRules rule);
    void Ctor(ScriptRuntime::Ref<System::String> rule);
    ScriptRuntime::Ref<System::String> ToString() override { return rule; }

    ScriptRuntime::Ref<System::String> rule;
};

// On an assembly: the version of the script API it was compiled against.
class SCRIPT_ATTR(AttributeUsage(1)) ApiCompatibilityVersionAttribute final : public System::Attribute
{
    SCRIPT_CLASS(ApiCompatibilityVersionAttribute, System::Attribute)

public:
    void Ctor(ScriptRuntime::Ref<System::String> version);

    ScriptRuntime::Ref<System::String> version;
};

// A last-in first-out stack of objects the script API keeps for itself.
class GenericStack final : public System::Collections::Stack
{
    SCRIPT_CLASS(GenericStack, System::Collections::Stack)
};
} // namespace QuarnEngine

namespace QuarnEngine::Scripting::APIUpdating
{
// Where a type was declared before it moved, as its former-location attribute says, for code that maps
// a stored type name to the current one. Which of the names changed, and whether references to the old
// place may be updated automatically.
struct MovedFromAttributeData
{
    SCRIPT_STRUCT(MovedFromAttributeData)

    ScriptRuntime::Ref<System::String> className;
    ScriptRuntime::Ref<System::String> namespaceName;
    ScriptRuntime::Ref<System::String> assemblyName;
    bool classChanged = false;
    bool namespaceChanged = false;
    bool assemblyChanged = false;
    bool automaticUpdate = false;
};
} // namespace QuarnEngine::Scripting::APIUpdating

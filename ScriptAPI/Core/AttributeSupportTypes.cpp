/*
 * Fills the type-inference and API-version attributes with the text they carry. The enum form of
 * the rule is first turned into text and then passed to the string form, so both end in the same
 * field.
 */
#include "ScriptAPI/Core/AttributeSupportTypes.h"

#include <string>

namespace QuarnEngine
{
namespace
{
const char* RuleName(TypeInferenceRules rule)
{
    switch (rule)
    {
    case TypeInferenceRules::TypeNamedByFirstArgument:
        return "TypeNamedByFirstArgument";
    case TypeInferenceRules::TypeNamedBySecondArgument:
        return "TypeNamedBySecondArgument";
    case TypeInferenceRules::ArrayOfTypeNamedByFirstArgument:
        return "ArrayOfTypeNamedByFirstArgument";
    case TypeInferenceRules::FirstArgumentsOwnType:
        return "FirstArgumentsOwnType";
    }
    // Reached by a number cast to the enum without an enumerator of its own; null tells the caller
    // to write the number instead, so 7 becomes "7".
    return nullptr;
}
} // namespace

void TypeInferenceRuleAttribute::Ctor(TypeInferenceRules rule)
{
    const char* name = RuleName(rule);
    Ctor(System::String::FromUtf8(name != nullptr ? std::string(name)
                                                  : std::to_string(static_cast<int32_t>(rule))));
}

void TypeInferenceRuleAttribute::Ctor(ScriptRuntime::Ref<System::String> ruleText)
{
    System::Attribute::Ctor();
    rule = ruleText;
}

void ApiCompatibilityVersionAttribute::Ctor(ScriptRuntime::Ref<System::String> versionText)
{
    System::Attribute::Ctor();
    version = versionText;
}
} // namespace QuarnEngine

#include "Runtime/Scripting/Backend/ScriptingField.h"

#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/Field.h"

const char* ScriptingFieldGetName(ScriptingFieldPtr field)
{
    return field->GetName();
}

int32_t ScriptingFieldGetFlags(ScriptingFieldPtr field)
{
    return static_cast<int32_t>(field->GetFlags());
}

ScriptingClassPtr ScriptingFieldGetParent(ScriptingFieldPtr field)
{
    return field->GetParent();
}

int32_t ScriptingFieldGetOffset(ScriptingFieldPtr field)
{
    return field->GetOffset();
}

ScriptingTypePtr ScriptingFieldGetType(ScriptingFieldPtr field)
{
    return field->GetType();
}

bool ScriptingFieldHasAttribute(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return ScriptRuntime::AttributesContain(field->GetAttributeInfo(), attributeClass);
}

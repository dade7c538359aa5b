#include "Runtime/Scripting/Backend/ScriptingCustomAttributes.h"

#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Field.h"
#include "StandIns/ScriptRuntime/Method.h"

ScriptingCustomAttrInfo ScriptingCustomAttrsFromClass(ScriptingClassPtr klass)
{
    return klass->GetAttributeInfo();
}

ScriptingCustomAttrInfo ScriptingCustomAttrsFromMethod(ScriptingMethodPtr method)
{
    return method->GetAttributeInfo();
}

ScriptingCustomAttrInfo ScriptingCustomAttrsFromField(ScriptingFieldPtr field)
{
    return field->GetAttributeInfo();
}

bool ScriptingCustomAttrsHasAttribute(ScriptingCustomAttrInfo info, ScriptingClassPtr attributeClass)
{
    return ScriptRuntime::AttributesContain(info, attributeClass);
}

ScriptingObjectPtr ScriptingCustomAttrsGetAttribute(ScriptingCustomAttrInfo info, ScriptingClassPtr attributeClass)
{
    return ScriptRuntime::GetAttribute(info, attributeClass);
}

ScriptingArrayPtr ScriptingCustomAttrsConstruct(ScriptingCustomAttrInfo info)
{
    return ScriptRuntime::ConstructAttributes(info);
}

void ScriptingCustomAttrsFree(ScriptingCustomAttrInfo info) {}

/*
 * Passes type queries on to the runtime's type records and manages the text that the runtime
 * returns for type names.
 */
#include "Runtime/Scripting/Backend/ScriptingType.h"

#include "StandIns/ScriptRuntime/Type.h"

uint8_t ScriptingTypeGetKind(ScriptingTypePtr type)
{
    return type->GetKind();
}

bool ScriptingTypeIsByRef(ScriptingTypePtr type)
{
    return type->IsByRef();
}

bool ScriptingTypeIsOutParameter(ScriptingTypePtr type)
{
    return type->IsOutParameter();
}

ScriptingClassPtr ScriptingTypeGetClass(ScriptingTypePtr type)
{
    return type->GetElementClass();
}

ScriptingClassPtr ScriptingTypeGetDeclaredClass(ScriptingTypePtr type)
{
    return type->GetClass();
}

char* ScriptingTypeGetName(ScriptingTypePtr type)
{
    return ScriptRuntime::GetTypeName(type);
}

core::string ScriptingTypeGetAssemblyQualifiedName(ScriptingTypePtr type)
{
    // The runtime's text is owned here: it is copied into the engine string and then freed, so the
    // caller has nothing to release. A null text gives an empty name.
    char* text = ScriptRuntime::GetTypeAssemblyQualifiedName(type);
    core::string name(text != nullptr ? text : "");
    ScriptRuntime::FreeText(text);
    return name;
}

void ScriptingFree(void* text)
{
    // Meant for text from ScriptingTypeGetName, which hands the runtime's own buffer to the
    // caller.
    ScriptRuntime::FreeText(static_cast<char*>(text));
}

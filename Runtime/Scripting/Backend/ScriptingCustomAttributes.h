#pragma once
// Low-level custom-attribute access of the runtime access layer (the query machinery above it is the
// scripting layer's managed-attribute support).
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

ScriptingCustomAttrInfo ScriptingCustomAttrsFromClass(ScriptingClassPtr klass);    // -1 when none
ScriptingCustomAttrInfo ScriptingCustomAttrsFromMethod(ScriptingMethodPtr method); // -1 when none
ScriptingCustomAttrInfo ScriptingCustomAttrsFromField(ScriptingFieldPtr field);    // -1 when none
// An attribute of that class or derived from it.
bool ScriptingCustomAttrsHasAttribute(ScriptingCustomAttrInfo info, ScriptingClassPtr attributeClass);
// The first such attribute object (for an interface: one implementing it), newly constructed; null when none.
ScriptingObjectPtr ScriptingCustomAttrsGetAttribute(ScriptingCustomAttrInfo info, ScriptingClassPtr attributeClass);
// All attribute objects of the element; an empty object array for -1.
ScriptingArrayPtr ScriptingCustomAttrsConstruct(ScriptingCustomAttrInfo info);
// Nothing to free on the runtime in use.
void ScriptingCustomAttrsFree(ScriptingCustomAttrInfo info);

#include "Runtime/Scripting/ScriptingTypeProxy.h"

#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"

void ResolveScriptingTypeProxy(ScriptingTypeProxy& proxy)
{
    ReleaseScriptingTypeProxy(proxy); // a pinned array from an earlier load would otherwise stay pinned for good
    proxy.klass = GetOptionalScriptingClass(proxy.assembly, proxy.nameSpace, proxy.className);
    if (proxy.klass == nullptr)
        return;
    // An array is a script object; its type is only declared here.
    proxy.array.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(ScriptingArrayNew(proxy.klass, proxy.elementSize, 0)));
    for (int32_t i = 0; i < proxy.fieldCount; ++i)
    {
        ScriptingProxyField& field = proxy.fields[i];
        field.field = ScriptingClassGetFieldByName(proxy.klass, field.scriptName);
        // A class without the field leaves it unresolved rather than reading a null field's offset.
        field.offset = field.field != nullptr ? ScriptingFieldGetOffset(field.field) : -1;
    }
}

void ReleaseScriptingTypeProxy(ScriptingTypeProxy& proxy)
{
    proxy.klass = nullptr;
    proxy.array.Release();
    for (int32_t i = 0; i < proxy.fieldCount; ++i)
    {
        proxy.fields[i].field = nullptr;
        proxy.fields[i].offset = -1;
    }
}

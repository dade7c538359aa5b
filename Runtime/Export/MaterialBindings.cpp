// The natives of the script class QuarnEngine.Material: float properties by identifier. A null
// receiver or a destroyed material raises NullReferenceException. Main thread.
#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"

namespace MaterialBindings
{
float GetFloatImpl(ScriptingObjectPtr self, int32_t nameID)
{
    return GetNativeOfScriptObject<Material>(self).GetFloat(nameID);
}

void SetFloatImpl(ScriptingObjectPtr self, int32_t nameID, float value)
{
    GetNativeOfScriptObject<Material>(self).SetFloat(nameID, value);
}
} // namespace MaterialBindings

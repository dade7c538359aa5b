// The natives of the script class QuarnEngine.Shader: property names to their identifiers (any
// thread), whether a shader runs here, its batching tag and the lookup of a shader by name (main
// thread; a null receiver or a destroyed shader raises NullReferenceException).
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingStringArgument.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"

namespace ShaderBindings
{
// Null gives no property (-1); any other name its identifier for the life of the process.
int32_t PropertyToID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return FastPropertyName::kNoProperty;
    return FastPropertyName::ToID(ScriptingStringToCoreString(name).c_str());
}

bool get_isSupported(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Shader>(self).IsSupported();
}

int32_t get_disableBatching(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Shader>(self).GetDisableBatching();
}

// The loaded shader of the name (or of an old name's current one); null for none or a null name.
ScriptingObjectPtr Find(ScriptingStringPtr name)
{
    ScriptingStringArgument text(name);
    if (text.IsNull())
        return nullptr;
    Shader* shader = Shader::FindShaderByName(text.ToCStringOrNull());
    return shader != nullptr ? GetOrCreateScriptingWrapper(shader) : nullptr;
}
} // namespace ShaderBindings

// The natives of the script class QuarnEngine.Shader that need no shader: property names to their
// identifiers. Any thread.
#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingBackend/ScriptingString.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace ShaderBindings
{
// Null gives no property (-1); any other name its identifier for the life of the process.
int32_t PropertyToID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return FastPropertyName::kNoProperty;
    return FastPropertyName::ToID(ScriptingStringToCoreString(name).c_str());
}
} // namespace ShaderBindings

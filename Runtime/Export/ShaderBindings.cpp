// The natives of the script class QuarnEngine.Shader: property names to their identifiers (any
// thread), whether a shader runs here, its batching tag, the lookup of a shader by name, and the
// global values and keywords every pass sees (main thread; a null receiver or a destroyed shader
// raises NullReferenceException).
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingStringArgument.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace ShaderBindingsCpp
{
// The global keyword's index (made on first use); -1 for a null name or a full map.
int32_t GlobalKeywordIndex(ScriptingStringPtr keyword)
{
    ShaderGlobalKeywordMap* map = GetShaderGlobalKeywordMap();
    if (keyword == nullptr || map == nullptr)
        return -1;
    return map->Create(ScriptingStringToCoreString(keyword).c_str());
}
} // namespace ShaderBindingsCpp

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

void SetGlobalFloatImpl(int32_t name, float value)
{
    GetShaderPassContextOrFallback().properties.SetFloat(name, 0, value);
}

// A built-in vector's id writes the device's own table, which its next draw picks up; any other id
// (none, plain, and every id with the top bit set) the global sheet.
void SetGlobalVectorImpl_Injected(int32_t name, const Vector4f* value)
{
    const uint32_t id = static_cast<uint32_t>(name);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (name == FastPropertyName::kNoProperty || id < FastPropertyName::kBuiltinVectorTag ||
        id >= FastPropertyName::kBuiltinMatrixTag || device == nullptr)
    {
        GetShaderPassContextOrFallback().properties.SetVector(name, *value, 0);
        return;
    }
    device->SetBuiltinParamVector(static_cast<int32_t>(id & FastPropertyName::kIndexMask), *value);
}

void EnableKeyword(ScriptingStringPtr keyword)
{
    const int32_t index = ShaderBindingsCpp::GlobalKeywordIndex(keyword);
    if (index >= 0)
        GetShaderPassContextOrFallback().keywords.Enable(index);
}

void DisableKeyword(ScriptingStringPtr keyword)
{
    const int32_t index = ShaderBindingsCpp::GlobalKeywordIndex(keyword);
    if (index >= 0)
        GetShaderPassContextOrFallback().keywords.Disable(index);
}
} // namespace ShaderBindings

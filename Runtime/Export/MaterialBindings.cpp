// The natives of the script class QuarnEngine.Material: float, colour, matrix and texture
// properties by identifier, texture scale and offset, keywords, tags, the shader, the render queue
// and copies of another material's values. A null receiver or a destroyed material raises
// NullReferenceException; a null or destroyed texture or shader argument stands for none. Main thread.
#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingBackend/ScriptingString.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace MaterialBindingsCpp
{
// The text of a script string; null gives "".
core::string Text(ScriptingStringPtr text)
{
    return text != nullptr ? ScriptingStringToCoreString(text) : core::string();
}

// The instance ID of the engine object behind a wrapper; 0 for null or a destroyed object.
int32_t InstanceIDOf(ScriptingObjectPtr wrapper)
{
    Object* native = wrapper != nullptr ? ScriptingObjectWithIntPtrField<Object>(wrapper).GetPtr() : nullptr;
    return native != nullptr ? native->GetInstanceID() : 0;
}
} // namespace MaterialBindingsCpp
using namespace MaterialBindingsCpp;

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

bool HasProperty(ScriptingObjectPtr self, int32_t nameID)
{
    return GetNativeOfScriptObject<Material>(self).HasProperty(nameID);
}

bool IsKeywordEnabled(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    return GetNativeOfScriptObject<Material>(self).IsKeywordEnabled(Text(keyword).c_str());
}

void EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    GetNativeOfScriptObject<Material>(self).EnableKeyword(Text(keyword).c_str());
}

void DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    GetNativeOfScriptObject<Material>(self).DisableKeyword(Text(keyword).c_str());
}

int32_t get_passCount(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Material>(self).GetPassCount();
}

int32_t get_renderQueue(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Material>(self).GetActualRenderQueue();
}

void set_renderQueue(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<Material>(self).SetCustomRenderQueue(value);
}

ScriptingStringPtr GetTagImpl(ScriptingObjectPtr self, ScriptingStringPtr tag, bool currentSubShaderOnly,
                              ScriptingStringPtr defaultValue)
{
    Material& material = GetNativeOfScriptObject<Material>(self);
    const core::string value = material.GetTag(Text(tag).c_str(), currentSubShaderOnly, Text(defaultValue).c_str());
    return ScriptingStringNew(value.c_str());
}

void CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Material& material = GetNativeOfScriptObject<Material>(self);
    material.CopyPropertiesFrom(GetNativeOfScriptObject<Material>(other));
}

void GetColorImpl_Injected(ScriptingObjectPtr self, int32_t nameID, ColorRGBAf* ret)
{
    *ret = GetNativeOfScriptObject<Material>(self).GetColor(nameID);
}

void SetColorImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const ColorRGBAf* value)
{
    GetNativeOfScriptObject<Material>(self).SetColor(nameID, *value);
}

void SetMatrixImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const Matrix4x4f* value)
{
    GetNativeOfScriptObject<Material>(self).SetMatrix(nameID, *value);
}

void GetTextureScaleAndOffsetImpl_Injected(ScriptingObjectPtr self, int32_t nameID, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Material>(self).GetTextureScaleAndOffset(nameID);
}

void SetTextureOffsetImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const Vector2f* offset)
{
    GetNativeOfScriptObject<Material>(self).SetTextureOffset(nameID, offset->x, offset->y);
}

void SetTextureScaleImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const Vector2f* scale)
{
    GetNativeOfScriptObject<Material>(self).SetTextureScale(nameID, scale->x, scale->y);
}

void SetTextureImpl(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr value)
{
    GetNativeOfScriptObject<Material>(self).SetTexture(nameID, InstanceIDOf(value));
}

ScriptingObjectPtr GetTextureImpl(ScriptingObjectPtr self, int32_t nameID)
{
    return GetScriptingWrapperForInstanceID(GetNativeOfScriptObject<Material>(self).GetTexture(nameID));
}

void set_enableInstancing(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<Material>(self).SetEnableInstancingVariants(value);
}

ScriptingObjectPtr get_shader(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeOfScriptObject<Material>(self).GetShader());
}

void set_shader(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    Shader* shader = value != nullptr ? ScriptingObjectWithIntPtrField<Shader>(value).GetPtr() : nullptr;
    GetNativeOfScriptObject<Material>(self).SetShader(shader);
}
} // namespace MaterialBindings

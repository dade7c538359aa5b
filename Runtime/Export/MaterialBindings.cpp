// The natives of the script class QuarnEngine.Material: creation from a shader or another material,
// float, colour, matrix and texture properties by identifier, texture scale and offset, keywords and
// keyword lists, tags, the shader, the render queue, copies of another material's values and the
// pass set for immediate drawing. A null receiver or a destroyed material raises
// NullReferenceException; a null or destroyed texture or shader argument stands for none. Main thread.
// Also those of QuarnEngine.MaterialPropertyBlock: a block's sheet made and released, and its colours.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderScriptBindings.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/String.h"

namespace MaterialBindingsCpp
{
// The text of a script string; null gives "".
core::string Text(ScriptingStringPtr text)
{
    // Null and the empty script string end up the same here, so callers such as SetShaderKeywords
    // need one test for both.
    return text != nullptr ? ScriptingStringToCoreString(text) : core::string();
}

// The instance ID of the engine object behind a wrapper; 0 for null or a destroyed object.
int32_t InstanceIDOf(ScriptingObjectPtr wrapper)
{
    // Two kinds of nothing become one nullptr: a wrapper that is null and a wrapper whose native
    // pointer is gone. A destroyed texture therefore yields 0 and does not raise, unlike a
    // destroyed receiver.
    Object* native = wrapper != nullptr ? ScriptingObjectWithIntPtrField<Object>(wrapper).GetPtr() : nullptr;
    return native != nullptr ? native->GetInstanceID() : 0;
}

// Gives nullptr without raising, for a null wrapper as for a destroyed shader. Callers must test
// the result before using it, as CreateWithShader does before it asks for the name.
Shader* ShaderOf(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? ScriptingObjectWithIntPtrField<Shader>(wrapper).GetPtr() : nullptr;
}

// Ties a newly made native material to the script object under construction. If creation gave
// nullptr, the script object stays without a native one, and later calls on it raise like those on
// a destroyed material.
void Bind(ScriptingObjectPtr self, Material* material)
{
    if (material != nullptr)
        AttachScriptingWrapper(self, material);
}

// Whether the quality level lets a pass run: passes that ask for soft vegetation need it on.
bool CanUsePassAtCurrentQuality(const ShaderPass& pass)
{
    // Passes without the flag leave here, so the quality settings are consulted only for passes
    // that depend on them.
    if ((pass.m_PassFlags & kShaderPassFlagSoftVegetation) == 0)
        return true;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // With no quality settings at all, a soft vegetation pass is refused, just as if the option
    // were off.
    return quality != nullptr && quality->GetCurrent().softVegetation;
}
} // namespace MaterialBindingsCpp
using namespace MaterialBindingsCpp;


namespace MaterialBindings
{
// The material takes its shader's name. A null or destroyed shader does not raise: the material is
// then requested with an empty name and a nullptr shader.
void CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    Shader* native = ShaderOf(shader);
    Bind(self, Material::CreateMaterial(native != nullptr ? native->GetName() : "", native));
}

void CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    // The source is resolved before anything is created, so a null or destroyed one raises and
    // leaves self unattached. This differs from the shader argument of CreateWithShader, which may
    // stand for none.
    Bind(self, Material::CreateMaterialCopy(GetNativeOfScriptObject<Material>(source)));
}

// Logs an error but still attaches a material, made with the default shader, so the script object
// is usable after the constructor returns.
void CreateWithString(ScriptingObjectPtr self)
{
    ErrorString("Trying to create a material from string - this is no longer supported.");
    Shader* error = Shader::GetDefaultShader();
    Bind(self, Material::CreateMaterial(error != nullptr ? error->GetName() : "", error));
}

// Returns true only when the pass was applied. A bad index, a pass the quality level refuses and a
// missing device or context all return before the immediate state is touched, so GL.Begin keeps
// the record of the earlier pass; a failed ApplyPass overwrites it.
bool SetPass(ScriptingObjectPtr self, int32_t pass)
{
    Material& material = GetNativeOfScriptObject<Material>(self);
    const int32_t passCount = material.GetPassCount();
    // Valid indices run from 0 to passCount - 1: with two passes, 1 goes on, while 2 and -1 return
    // false.
    QUARN_FAIL_RETURN_IF(pass < 0 || pass >= passCount, false,
                         Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
                                pass, material.GetName(), passCount)
                             .c_str(),
                         material.GetInstanceID());
    // The pass count is the active subshader's, so the pass is looked up and applied there too.
    Shader* shader = material.GetShader();
    const ShaderLabShader* form = shader != nullptr ? shader->GetShaderLabShader() : nullptr;
    const int32_t subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    // The order of the tests matters: each one makes the next lookup valid, down to the pass
    // object itself. If a link is missing, the quality check is skipped and not counted as a
    // refusal, and ApplyPass decides the outcome.
    if (form != nullptr && subShader < form->GetSubShaderCount() && pass < form->GetSubShader(subShader).GetPassCount() &&
        !CanUsePassAtCurrentQuality(*form->GetSubShader(subShader).GetPass(pass)))
        return false;
    ShaderPassContext* context = GetShaderPassContext();
    GfxDevice* device = GetUncheckedGfxDevice();
    QUARN_FAIL_RETURN_IF(context == nullptr || device == nullptr, false,
                         "SetPass needs the graphics device and the shared pass context", material.GetInstanceID());
    // GL.Begin draws with the channels of the pass applied here; a failed pass leaves none recorded.
    ShaderScriptBindings::ImmediatePassState& immediate = ShaderScriptBindings::GetImmediatePassState();
    // The shader is recorded even if the pass then fails; in that case the channels field is what
    // says that nothing usable was applied.
    immediate.shaderInstanceID = shader != nullptr ? shader->GetInstanceID() : 0;
    uint32_t channels = 0;
    const bool applied = material.ApplyPass(*device, subShader, pass, *context, &channels);
    // One bit for each shader channel: with three channels this would be (1 << 3) - 1 = 7. The
    // mask drops bits above the last channel before the value is stored as a signed integer.
    constexpr uint32_t kRecordChannels = (1u << kShaderChannelCount) - 1u;
    immediate.channels =
        applied ? static_cast<int32_t>(channels & kRecordChannels) : ShaderScriptBindings::kNoImmediatePassChannels;
    return applied;
}

// Works in two steps because the script array needs its final length when it is made, and empty
// pieces make that length impossible to tell from the number of spaces. A material without
// keywords gives an empty array, not null.
ScriptingArrayPtr GetShaderKeywords(ScriptingObjectPtr self)
{
    const core::string& list = GetNativeOfScriptObject<Material>(self).GetShaderKeywords();
    dynamic_array<core::string> names(kMemTempAlloc);
    // The loop has no step of its own; start moves past each space at the bottom. For "A  B" with
    // two spaces it takes "A", then an empty piece at 2 that is skipped, then "B" from 3 to 4, and
    // ends with start at 5.
    for (size_t start = 0; start < list.size();)
    {
        size_t end = list.find(' ', start);
        // The last name has no space after it, so it runs to the end of the list.
        if (end == core::string::npos)
            end = list.size();
        if (end > start)
            names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    const int32_t count = static_cast<int32_t>(names.size());
    ScriptingArrayPtr array = ScriptingArrayNew(ScriptRuntime::GetCorlibClass(ScriptRuntime::CorlibClass::String),
                                                sizeof(ScriptingObjectPtr), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, i, static_cast<ScriptingObjectPtr>(ScriptingStringNew(names[i].c_str())));
    return array;
}

// The reverse of GetShaderKeywords: the names are joined with single spaces and handed over in one
// call. The array {"A", null, "", "B"} becomes "A B".
void SetShaderKeywords(ScriptingObjectPtr self, ScriptingArrayPtr names)
{
    Material& material = GetNativeOfScriptObject<Material>(self);
    core::string list;
    const int32_t count = ScriptingArrayLength(names);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr name = *ScriptingArrayGetObjectElementAddress(names, i);
        const core::string text = Text(static_cast<ScriptingStringPtr>(name));
        // A null element has already become "" in Text, so this one test skips both null and empty
        // names.
        if (text.empty())
            continue;
        // The space goes in front of a name and only once the list holds something, so skipped
        // elements leave no leading, trailing or doubled spaces.
        if (!list.empty())
            list += ' ';
        list += text;
    }
    material.SetShaderKeywords(list.c_str());
}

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
    // The temporary string lives until the end of this statement, so the pointer is good for the
    // call itself. The same holds for EnableKeyword and DisableKeyword; a null keyword is passed
    // as "".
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
    // Reads the actual queue, while set_renderQueue writes the custom one, so do not assume that a
    // written value reads back unchanged.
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
    // A null default is passed on as "", so scripts cannot use null to recognise a missing tag.
    const core::string value = material.GetTag(Text(tag).c_str(), currentSubShaderOnly, Text(defaultValue).c_str());
    return ScriptingStringNew(value.c_str());
}

// The two arguments are treated differently: a null receiver raises, while a null or destroyed
// source is only reported, with the receiver's instance ID, and leaves the receiver as it was.
void CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Material& material = GetNativeOfScriptObject<Material>(self);
    const Material* source = other != nullptr ? ScriptingObjectWithIntPtrField<Material>(other).GetPtr() : nullptr;
    QUARN_FAIL_RETURN_VOID_IF(source == nullptr, "Trying to copy properties from null material.",
                              material.GetInstanceID());
    material.CopyPropertiesFrom(*source);
}

void GetColorImpl_Injected(ScriptingObjectPtr self, int32_t nameID, ColorRGBAf* ret)
{
    *ret = GetNativeOfScriptObject<Material>(self).GetColor(nameID);
}

// Script structs arrive by pointer in the _Injected natives and are dereferenced without a test,
// so the caller must pass valid storage.
void SetColorImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const ColorRGBAf* value)
{
    GetNativeOfScriptObject<Material>(self).SetColor(nameID, *value);
}

void GetVectorImpl_Injected(ScriptingObjectPtr self, int32_t nameID, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Material>(self).GetVector(nameID);
}

void SetVectorImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const Vector4f* value)
{
    GetNativeOfScriptObject<Material>(self).SetVector(nameID, *value);
}

void SetMatrixImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const Matrix4x4f* value)
{
    GetNativeOfScriptObject<Material>(self).SetMatrix(nameID, *value);
}

void GetTextureScaleAndOffsetImpl_Injected(ScriptingObjectPtr self, int32_t nameID, Vector4f* ret)
{
    *ret = GetNativeOfScriptObject<Material>(self).GetTextureScaleAndOffset(nameID);
}

// Offset and scale are written by separate natives, but GetTextureScaleAndOffsetImpl_Injected
// reads both back in one vector.
void SetTextureOffsetImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const Vector2f* offset)
{
    GetNativeOfScriptObject<Material>(self).SetTextureOffset(nameID, offset->x, offset->y);
}

void SetTextureScaleImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const Vector2f* scale)
{
    GetNativeOfScriptObject<Material>(self).SetTextureScale(nameID, scale->x, scale->y);
}

// The buffer's device handle; 0 for a null buffer or one without native object.
void SetBufferImpl(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr value)
{
    ComputeBuffer* native = value != nullptr ? ScriptingObjectWithIntPtrField<ComputeBuffer>(value).GetPtr() : nullptr;
    const uint32_t handle = native != nullptr ? GetComputeBufferIDValue(native->GetBufferHandle()) : 0;
    GetNativeOfScriptObject<Material>(self).SetComputeBuffer(nameID, handle);
}

void SetTextureImpl(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr value)
{
    // Textures are passed to the material as instance IDs, not pointers. A null or destroyed
    // texture sets 0, and GetTextureImpl turns the stored ID back into a wrapper.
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
    // A null or destroyed shader reaches SetShader as nullptr and does not raise.
    Shader* shader = value != nullptr ? ScriptingObjectWithIntPtrField<Shader>(value).GetPtr() : nullptr;
    GetNativeOfScriptObject<Material>(self).SetShader(shader);
}
} // namespace MaterialBindings

namespace MaterialPropertyBlockBindings
{
// The sheet crosses to script code as an untyped pointer. Whoever receives it must hand it back
// through DestroyImpl to have it released.
void* CreateImpl()
{
    return ShaderScriptBindings::CreatePropertyBlock();
}

void DestroyImpl(void* block)
{
    // The cast cannot check its argument, so the pointer must be one that CreateImpl returned.
    ShaderScriptBindings::ReleasePropertyBlock(static_cast<ShaderPropertySheet*>(block));
}

void SetColorImpl_Injected(ScriptingObjectPtr self, int32_t nameID, const ColorRGBAf* value)
{
    ShaderPropertySheet* sheet = ScriptingObjectWithIntPtrField<ShaderPropertySheet>(self).GetPtr();
    // A block without a sheet raises ArgumentNullException here, not the NullReferenceException of
    // the material natives. The raise has to come before the sheet is used below.
    if (sheet == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    // The colour is stored as a vector, with r, g, b and a in x, y, z and w. The property type
    // passed along is what marks it as a colour and not a plain vector.
    sheet->SetVector(nameID, Vector4f(value->r, value->g, value->b, value->a), kShaderPropertyColor);
}
} // namespace MaterialPropertyBlockBindings

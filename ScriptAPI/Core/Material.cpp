/*
 * Passes script calls on materials and property blocks to engine natives through two tables of
 * typed bindings. Name overloads turn the name into an identifier with Shader::PropertyToID, and
 * small structs cross as pointers to locals or parameters that the native reads or fills. Material
 * itself keeps no state here, while a MaterialPropertyBlock holds a native pointer that it creates
 * in Ctor and must destroy exactly once. The block's code reuses the Raw cast from the material's
 * helper namespace.
 */
#include "ScriptAPI/Core/Material.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/ComputeBuffer.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/Vector4.h"

namespace QuarnEngine
{
namespace MaterialCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// One method token yields both the binding's type and its lookup text, so those two cannot drift
// apart. The parameter list is typed by hand and must match the native. For SetPass the macro
// gives QuarnEngine_Material__SetPass and "QuarnEngine.Material::SetPass(System.Int32)".
#define QUARN_MATERIAL_NATIVE(variable, method, signature)                                                            \
    constinit InternalCall<QuarnEngine_Material__##method> variable("QuarnEngine.Material::" #method signature)

// The three creation natives list the material itself as their first parameter. The bindings from
// SetPass on leave it out of the text, although the calls still pass this first.
QUARN_MATERIAL_NATIVE(s_CreateWithShader, CreateWithShader, "(QuarnEngine.Material,QuarnEngine.Shader)");
QUARN_MATERIAL_NATIVE(s_CreateWithMaterial, CreateWithMaterial, "(QuarnEngine.Material,QuarnEngine.Material)");
QUARN_MATERIAL_NATIVE(s_CreateWithString, CreateWithString, "(QuarnEngine.Material)");
QUARN_MATERIAL_NATIVE(s_SetPass, SetPass, "(System.Int32)");
QUARN_MATERIAL_NATIVE(s_GetShaderKeywords, GetShaderKeywords, "()");
QUARN_MATERIAL_NATIVE(s_SetShaderKeywords, SetShaderKeywords, "(System.String[])");
QUARN_MATERIAL_NATIVE(s_GetFloat, GetFloatImpl, "(System.Int32)");
QUARN_MATERIAL_NATIVE(s_SetFloat, SetFloatImpl, "(System.Int32,System.Single)");
// The _Injected natives take structs by reference, shown by the & in the signature, for getters
// and setters alike. A getter of this kind therefore fills a caller's variable instead of
// returning a value.
QUARN_MATERIAL_NATIVE(s_GetColor, GetColorImpl_Injected, "(System.Int32,QuarnEngine.Color&)");
QUARN_MATERIAL_NATIVE(s_SetColor, SetColorImpl_Injected, "(System.Int32,QuarnEngine.Color&)");
QUARN_MATERIAL_NATIVE(s_GetVector, GetVectorImpl_Injected, "(System.Int32,QuarnEngine.Vector4&)");
QUARN_MATERIAL_NATIVE(s_SetVector, SetVectorImpl_Injected, "(System.Int32,QuarnEngine.Vector4&)");
QUARN_MATERIAL_NATIVE(s_SetMatrix, SetMatrixImpl_Injected, "(System.Int32,QuarnEngine.Matrix4x4&)");
QUARN_MATERIAL_NATIVE(s_GetTexture, GetTextureImpl, "(System.Int32)");
QUARN_MATERIAL_NATIVE(s_SetTexture, SetTextureImpl, "(System.Int32,QuarnEngine.Texture)");
QUARN_MATERIAL_NATIVE(s_SetBuffer, SetBufferImpl, "(System.Int32,QuarnEngine.ComputeBuffer)");
// Scale and offset are read together as one Vector4 but written by two separate natives, so
// setting one needs no read of the other.
QUARN_MATERIAL_NATIVE(s_GetScaleOffset, GetTextureScaleAndOffsetImpl_Injected, "(System.Int32,QuarnEngine.Vector4&)");
QUARN_MATERIAL_NATIVE(s_SetOffset, SetTextureOffsetImpl_Injected, "(System.Int32,QuarnEngine.Vector2&)");
QUARN_MATERIAL_NATIVE(s_SetScale, SetTextureScaleImpl_Injected, "(System.Int32,QuarnEngine.Vector2&)");
QUARN_MATERIAL_NATIVE(s_HasProperty, HasProperty, "(System.Int32)");
QUARN_MATERIAL_NATIVE(s_EnableKeyword, EnableKeyword, "(System.String)");
QUARN_MATERIAL_NATIVE(s_DisableKeyword, DisableKeyword, "(System.String)");
QUARN_MATERIAL_NATIVE(s_IsKeywordEnabled, IsKeywordEnabled, "(System.String)");
QUARN_MATERIAL_NATIVE(s_GetTag, GetTagImpl, "(System.String,System.Boolean,System.String)");
QUARN_MATERIAL_NATIVE(s_CopyProperties, CopyPropertiesFromMaterial, "(QuarnEngine.Material)");
QUARN_MATERIAL_NATIVE(s_GetRenderQueue, get_renderQueue, "()");
QUARN_MATERIAL_NATIVE(s_SetRenderQueue, set_renderQueue, "(System.Int32)");
QUARN_MATERIAL_NATIVE(s_GetPassCount, get_passCount, "()");
QUARN_MATERIAL_NATIVE(s_SetEnableInstancing, set_enableInstancing, "(System.Boolean)");
QUARN_MATERIAL_NATIVE(s_GetShader, get_shader, "()");
QUARN_MATERIAL_NATIVE(s_SetShader, set_shader, "(QuarnEngine.Shader)");

#undef QUARN_MATERIAL_NATIVE

// "_MainTex" resolved on first use: the UI's graphics ask for it on every mesh rebuild.
int32_t MainTextureID()
{
    // A function-local static is initialised once, on the first call, and later calls just read
    // it. At namespace scope the lookup could run during static initialisation, before main.
    static const int32_t id = Shader::PropertyToID(System::String::FromUtf8("_MainTex"));
    return id;
}

// Value types cross as the engine's records of the same layout.
static_assert(sizeof(Color) == 16 && sizeof(Vector2) == 8 && sizeof(Vector4) == 16 && sizeof(Matrix4x4) == 64,
              "value types cross to the material natives as plain floats");
// Reinterprets a script struct in place, copying nothing. The pointer is good only while the
// variable passed in lives, and the two types must agree in size and field order. A new struct
// type used here belongs in the size assertion above too.
template <class Native, class Script> Native* Raw(Script& value)
{
    return reinterpret_cast<Native*>(&value);
}
} // namespace MaterialCpp

void Material::Ctor(ScriptRuntime::Ref<Shader> shader)
{
    // The base constructor runs before the native is given this object; the other two overloads
    // keep the same order.
    Object::Ctor();
    // A null shader is passed on as it is, leaving the choice of the fallback to the native.
    MaterialCpp::s_CreateWithShader.Get()(this, shader.Get());
}

void Material::Ctor(ScriptRuntime::Ref<Material> source)
{
    Object::Ctor();
    MaterialCpp::s_CreateWithMaterial.Get()(this, source.Get());
}

void Material::Ctor(ScriptRuntime::Ref<System::String>)
{
    Object::Ctor();
    // The text argument is unnamed and dropped: the native receives just the material.
    MaterialCpp::s_CreateWithString.Get()(this);
}

ScriptRuntime::Ref<System::Array<System::String>> Material::get_shaderKeywords()
{
    // The native hands back an untyped object, which FromObject wraps as a typed array reference.
    return ScriptRuntime::Ref<System::Array<System::String>>::FromObject(MaterialCpp::s_GetShaderKeywords.Get()(this));
}

void Material::set_shaderKeywords(ScriptRuntime::Ref<System::Array<System::String>> value)
{
    // A null array crosses as a null pointer; calling Object() through a null reference has to be
    // avoided.
    MaterialCpp::s_SetShaderKeywords.Get()(this, value.IsNull() ? nullptr : value->Object());
}

bool Material::SetPass(int32_t pass)
{
    return MaterialCpp::s_SetPass.Get()(this, pass);
}

float Material::GetFloat(ScriptRuntime::Ref<System::String> name)
{
    // Resolves the name, then calls the identifier overload. The other pairs of overloads work the
    // same way, so a change to how a property crosses belongs in the identifier version. Callers
    // that use a property often can keep the identifier and skip the lookup.
    return GetFloat(Shader::PropertyToID(name));
}

float Material::GetFloat(int32_t nameID)
{
    return MaterialCpp::s_GetFloat.Get()(this, nameID);
}

void Material::SetFloat(ScriptRuntime::Ref<System::String> name, float value)
{
    SetFloat(Shader::PropertyToID(name), value);
}

void Material::SetFloat(int32_t nameID, float value)
{
    MaterialCpp::s_SetFloat.Get()(this, nameID, value);
}

Color Material::GetColor(ScriptRuntime::Ref<System::String> name)
{
    return GetColor(Shader::PropertyToID(name));
}

Color Material::GetColor(int32_t nameID)
{
    Color result;
    // The native writes its answer through the pointer into result, which is then returned by
    // value.
    MaterialCpp::s_GetColor.Get()(this, nameID, MaterialCpp::Raw<ColorRGBAf>(result));
    return result;
}

void Material::SetColor(ScriptRuntime::Ref<System::String> name, Color value)
{
    SetColor(Shader::PropertyToID(name), value);
}

void Material::SetColor(int32_t nameID, Color value)
{
    // The value is this call's own copy, so the pointer given to the native never refers to the
    // caller's variable.
    MaterialCpp::s_SetColor.Get()(this, nameID, MaterialCpp::Raw<ColorRGBAf>(value));
}

Vector4 Material::GetVector(ScriptRuntime::Ref<System::String> name)
{
    return GetVector(Shader::PropertyToID(name));
}

Vector4 Material::GetVector(int32_t nameID)
{
    Vector4 result;
    MaterialCpp::s_GetVector.Get()(this, nameID, MaterialCpp::Raw<Vector4f>(result));
    return result;
}

void Material::SetVector(ScriptRuntime::Ref<System::String> name, Vector4 value)
{
    SetVector(Shader::PropertyToID(name), value);
}

void Material::SetVector(int32_t nameID, Vector4 value)
{
    MaterialCpp::s_SetVector.Get()(this, nameID, MaterialCpp::Raw<Vector4f>(value));
}

void Material::SetMatrix(ScriptRuntime::Ref<System::String> name, Matrix4x4 value)
{
    SetMatrix(Shader::PropertyToID(name), value);
}

void Material::SetMatrix(int32_t nameID, Matrix4x4 value)
{
    // The whole 64-byte matrix crosses by address; its element order must match Matrix4x4f, since
    // nothing is transposed here.
    MaterialCpp::s_SetMatrix.Get()(this, nameID, MaterialCpp::Raw<Matrix4x4f>(value));
}

Color Material::get_color()
{
    // Goes through the name overload, so the string conversion and the lookup are repeated on each
    // call, unlike the main texture, whose identifier is kept.
    return GetColor(System::String::FromUtf8("_Color"));
}

void Material::set_color(Color value)
{
    SetColor(System::String::FromUtf8("_Color"), value);
}

ScriptRuntime::Ref<Texture> Material::GetTexture(ScriptRuntime::Ref<System::String> name)
{
    return GetTexture(Shader::PropertyToID(name));
}

ScriptRuntime::Ref<Texture> Material::GetTexture(int32_t nameID)
{
    return ScriptRuntime::Ref<Texture>::FromObject(MaterialCpp::s_GetTexture.Get()(this, nameID));
}

void Material::SetTexture(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<Texture> value)
{
    SetTexture(Shader::PropertyToID(name), value);
}

void Material::SetTexture(int32_t nameID, ScriptRuntime::Ref<Texture> value)
{
    MaterialCpp::s_SetTexture.Get()(this, nameID, value.Get());
}

void Material::SetBuffer(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<ComputeBuffer> value)
{
    SetBuffer(Shader::PropertyToID(name), value);
}

void Material::SetBuffer(int32_t nameID, ScriptRuntime::Ref<ComputeBuffer> value)
{
    MaterialCpp::s_SetBuffer.Get()(this, nameID, value.Get());
}

ScriptRuntime::Ref<Texture> Material::get_mainTexture()
{
    return GetTexture(MaterialCpp::MainTextureID());
}

ScriptRuntime::Ref<Texture> Material::GetDeclaredMainTexture()
{
    const int32_t id = MaterialCpp::MainTextureID();
    // Asking first means an undeclared property gives a null reference without calling the texture
    // getter. get_mainTexture makes no such test.
    if (!MaterialCpp::s_HasProperty.Get()(this, id))
        return {};
    return GetTexture(id);
}

void Material::set_mainTexture(ScriptRuntime::Ref<Texture> value)
{
    SetTexture(MaterialCpp::MainTextureID(), value);
}

Vector2 Material::GetTextureOffset(ScriptRuntime::Ref<System::String> name)
{
    Vector4 scaleOffset;
    MaterialCpp::s_GetScaleOffset.Get()(this, Shader::PropertyToID(name), MaterialCpp::Raw<Vector4f>(scaleOffset));
    Vector2 offset;
    // The offset sits in the last two components: a native result of (2, 3, 0.5, 0.25) gives the
    // offset (0.5, 0.25).
    offset.Ctor(scaleOffset.z, scaleOffset.w);
    return offset;
}

Vector2 Material::GetTextureScale(ScriptRuntime::Ref<System::String> name)
{
    Vector4 scaleOffset;
    MaterialCpp::s_GetScaleOffset.Get()(this, Shader::PropertyToID(name), MaterialCpp::Raw<Vector4f>(scaleOffset));
    Vector2 scale;
    // The scale sits in the first two components: (2, 3, 0.5, 0.25) gives the scale (2, 3).
    scale.Ctor(scaleOffset.x, scaleOffset.y);
    return scale;
}

void Material::SetTextureOffset(ScriptRuntime::Ref<System::String> name, Vector2 value)
{
    // Unlike the float or colour setters, the texture offset and scale have no identifier overload
    // here, so the name is resolved in place.
    MaterialCpp::s_SetOffset.Get()(this, Shader::PropertyToID(name), MaterialCpp::Raw<Vector2f>(value));
}

void Material::SetTextureScale(ScriptRuntime::Ref<System::String> name, Vector2 value)
{
    MaterialCpp::s_SetScale.Get()(this, Shader::PropertyToID(name), MaterialCpp::Raw<Vector2f>(value));
}

bool Material::HasProperty(ScriptRuntime::Ref<System::String> name)
{
    return MaterialCpp::s_HasProperty.Get()(this, Shader::PropertyToID(name));
}

void Material::EnableKeyword(ScriptRuntime::Ref<System::String> keyword)
{
    MaterialCpp::s_EnableKeyword.Get()(this, keyword.Get());
}

void Material::DisableKeyword(ScriptRuntime::Ref<System::String> keyword)
{
    MaterialCpp::s_DisableKeyword.Get()(this, keyword.Get());
}

bool Material::IsKeywordEnabled(ScriptRuntime::Ref<System::String> keyword)
{
    return MaterialCpp::s_IsKeywordEnabled.Get()(this, keyword.Get());
}

ScriptRuntime::Ref<System::String> Material::GetTag(ScriptRuntime::Ref<System::String> tag, bool currentSubShaderOnly,
                                                    ScriptRuntime::Ref<System::String> defaultValue)
{
    // Nothing is decided here: whether the tag's value or defaultValue comes back is up to the
    // native.
    return ScriptRuntime::Ref<System::String>(
        MaterialCpp::s_GetTag.Get()(this, tag.Get(), currentSubShaderOnly, defaultValue.Get()));
}

void Material::CopyPropertiesFromMaterial(ScriptRuntime::Ref<Material> other)
{
    // The source is passed on without a null test on this side.
    MaterialCpp::s_CopyProperties.Get()(this, other.Get());
}

int32_t Material::get_renderQueue()
{
    return MaterialCpp::s_GetRenderQueue.Get()(this);
}

void Material::set_renderQueue(int32_t value)
{
    MaterialCpp::s_SetRenderQueue.Get()(this, value);
}

int32_t Material::get_passCount()
{
    return MaterialCpp::s_GetPassCount.Get()(this);
}

void Material::set_enableInstancing(bool value)
{
    MaterialCpp::s_SetEnableInstancing.Get()(this, value);
}

ScriptRuntime::Ref<Shader> Material::get_shader()
{
    return ScriptRuntime::Ref<Shader>::FromObject(MaterialCpp::s_GetShader.Get()(this));
}

void Material::set_shader(ScriptRuntime::Ref<Shader> value)
{
    MaterialCpp::s_SetShader.Get()(this, value.Get());
}
} // namespace QuarnEngine

namespace QuarnEngine
{
namespace MaterialPropertyBlockCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Same scheme as the material macro, with the property block's class in both the type name and the
// lookup text.
#define QUARN_PROPERTY_BLOCK_NATIVE(variable, method, signature)                                                       \
    constinit InternalCall<QuarnEngine_MaterialPropertyBlock__##method> variable(                                      \
        "QuarnEngine.MaterialPropertyBlock::" #method signature)

// Creation and destruction deal in the bare native pointer, while the colour setter is called with
// the block object itself.
QUARN_PROPERTY_BLOCK_NATIVE(s_Create, CreateImpl, "()");
QUARN_PROPERTY_BLOCK_NATIVE(s_Destroy, DestroyImpl, "(System.IntPtr)");
QUARN_PROPERTY_BLOCK_NATIVE(s_SetColor, SetColorImpl_Injected, "(System.Int32,QuarnEngine.Color&)");

#undef QUARN_PROPERTY_BLOCK_NATIVE
} // namespace MaterialPropertyBlockCpp

void MaterialPropertyBlock::Ctor()
{
    System::Object::Ctor();
    // From here the block owns the native sheet. Run Ctor once per object, since it overwrites
    // m_Ptr without releasing what was there.
    m_Ptr = MaterialPropertyBlockCpp::s_Create.Get()();
}

MaterialPropertyBlock::~MaterialPropertyBlock()
{
    // After an explicit Dispose the pointer is already null, so this call then releases nothing.
    Dispose();
}

void MaterialPropertyBlock::SetColor(ScriptRuntime::Ref<System::String> name, Color value)
{
    SetColor(Shader::PropertyToID(name), value);
}

void MaterialPropertyBlock::SetColor(int32_t nameID, Color value)
{
    // No test of m_Ptr is made before the call; a disposed block is detected beyond this point.
    MaterialPropertyBlockCpp::s_SetColor.Get()(this, nameID, MaterialCpp::Raw<ColorRGBAf>(value));
}

void MaterialPropertyBlock::Dispose()
{
    // The guard also covers a block whose Ctor never ran, because m_Ptr starts as null.
    if (m_Ptr != nullptr)
        MaterialPropertyBlockCpp::s_Destroy.Get()(m_Ptr);
    // Clearing the pointer is what makes a repeated Dispose, or the destructor after it, harmless;
    // without it the same sheet would be destroyed twice.
    m_Ptr = nullptr;
}
} // namespace QuarnEngine

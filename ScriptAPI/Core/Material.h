#pragma once
// QuarnEngine.Material: the script face of an engine material: float, colour, vector, matrix, texture and
// compute-buffer properties by name (an identifier through Shader.PropertyToID on each call) and by identifier, texture
// scale and offset, keywords, tags, the shader, the render queue and the pass set for immediate drawing; made from a
// shader or as a copy. A missing property reads 0, a clear colour, a zero vector, null or the identity scale and
// offset. A destroyed material raises NullReferenceException. Main thread.
//
// QuarnEngine.MaterialPropertyBlock: per-renderer property overrides (Renderer.SetPropertyBlock copies them); the block
// owns a native sheet from construction until Dispose or its finaliser.
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cstdint>

namespace QuarnEngine
{
class ComputeBuffer;
class Shader;
class Texture;

class Material : public Object
{
    SCRIPT_CLASS(Material, Object)

public:
    // A new material named after and drawing with `shader` (null: the error shader's properties).
    void Ctor(ScriptRuntime::Ref<Shader> shader);
    // A new material with the source's name, shader, values and settings.
    void Ctor(ScriptRuntime::Ref<Material> source);
    // Materials are no longer made from shader text: logs an error and draws with the error shader.
    void Ctor(ScriptRuntime::Ref<System::String> contents);
    float GetFloat(ScriptRuntime::Ref<System::String> name);
    float GetFloat(int32_t nameID);
    void SetFloat(ScriptRuntime::Ref<System::String> name, float value);
    void SetFloat(int32_t nameID, float value);
    Color GetColor(ScriptRuntime::Ref<System::String> name);
    Color GetColor(int32_t nameID);
    void SetColor(ScriptRuntime::Ref<System::String> name, Color value);
    void SetColor(int32_t nameID, Color value);
    Vector4 GetVector(ScriptRuntime::Ref<System::String> name);
    Vector4 GetVector(int32_t nameID);
    void SetVector(ScriptRuntime::Ref<System::String> name, Vector4 value);
    void SetVector(int32_t nameID, Vector4 value);
    void SetMatrix(ScriptRuntime::Ref<System::String> name, Matrix4x4 value);
    void SetMatrix(int32_t nameID, Matrix4x4 value);
    // "_Color".
    Color get_color();
    void set_color(Color value);
    ScriptRuntime::Ref<Texture> GetTexture(ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::Ref<Texture> GetTexture(int32_t nameID);
    void SetTexture(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<Texture> value);
    void SetTexture(int32_t nameID, ScriptRuntime::Ref<Texture> value);
    // The buffer the material's passes read under the name (null or a released buffer: none).
    void SetBuffer(ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<ComputeBuffer> value);
    void SetBuffer(int32_t nameID, ScriptRuntime::Ref<ComputeBuffer> value);
    // "_MainTex".
    ScriptRuntime::Ref<Texture> get_mainTexture();
    void set_mainTexture(ScriptRuntime::Ref<Texture> value);
    // "_MainTex" when the shader declares it, else null.
    SCRIPT_HIDDEN ScriptRuntime::Ref<Texture> GetDeclaredMainTexture();
    Vector2 GetTextureOffset(ScriptRuntime::Ref<System::String> name);
    Vector2 GetTextureScale(ScriptRuntime::Ref<System::String> name);
    void SetTextureOffset(ScriptRuntime::Ref<System::String> name, Vector2 value);
    void SetTextureScale(ScriptRuntime::Ref<System::String> name, Vector2 value);
    bool HasProperty(ScriptRuntime::Ref<System::String> name);
    void EnableKeyword(ScriptRuntime::Ref<System::String> keyword);
    void DisableKeyword(ScriptRuntime::Ref<System::String> keyword);
    bool IsKeywordEnabled(ScriptRuntime::Ref<System::String> keyword);
    ScriptRuntime::Ref<System::Array<System::String>> get_shaderKeywords();
    void set_shaderKeywords(ScriptRuntime::Ref<System::Array<System::String>> value);
    // Applies the pass to the device for immediate drawing; false (with an error for a pass out of
    // range) when it could not be applied.
    bool SetPass(int32_t pass);
    ScriptRuntime::Ref<System::String> GetTag(ScriptRuntime::Ref<System::String> tag, bool currentSubShaderOnly,
                                              ScriptRuntime::Ref<System::String> defaultValue);
    void CopyPropertiesFromMaterial(ScriptRuntime::Ref<Material> other);
    int32_t get_renderQueue();
    void set_renderQueue(int32_t value);
    int32_t get_passCount();
    void set_enableInstancing(bool value);
    ScriptRuntime::Ref<Shader> get_shader();
    void set_shader(ScriptRuntime::Ref<Shader> value);
};

class MaterialPropertyBlock final : public System::Object
{
    SCRIPT_CLASS(MaterialPropertyBlock, System::Object)

public:
    void Ctor();
    // Disposes the block.
    ~MaterialPropertyBlock() override;
    // Stored as a colour: converted to linear when the project renders in linear colour space. A
    // disposed block raises ArgumentNullException.
    void SetColor(ScriptRuntime::Ref<System::String> name, Color value);
    void SetColor(int32_t nameID, Color value);
    // Releases the native sheet; a second call does nothing.
    void Dispose();

private:
    void* m_Ptr = nullptr;
};
} // namespace QuarnEngine

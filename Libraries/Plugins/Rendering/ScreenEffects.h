#pragma once
// Two camera image effects. TwoPassMipEffect draws the image through an intermediate texture of the
// screen's size whose mipmaps the engine regenerates, first pass in, second pass out, each with a
// shader found by name; a resized screen gets a new intermediate in the same frame. MaterialBlitEffect
// copies the image through the material set in the inspector and turns itself off without one.
// Main thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Shader.h"

namespace OstrevanPlugins
{
class TwoPassMipEffect final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TwoPassMipEffect, QuarnEngine::MonoBehaviour)

public:
    ScriptRuntime::Ref<QuarnEngine::Shader> get_FirstShader();
    ScriptRuntime::Ref<QuarnEngine::Material> get_FirstMaterial();
    ScriptRuntime::Ref<QuarnEngine::RenderTexture> get_Intermediate();
    ScriptRuntime::Ref<QuarnEngine::Shader> get_SecondShader();
    ScriptRuntime::Ref<QuarnEngine::Material> get_SecondMaterial();

    void CreateIntermediate();
    void CheckSize();
    void ReleaseIntermediate();
    void OnRenderImage(ScriptRuntime::Ref<QuarnEngine::RenderTexture> source,
                       ScriptRuntime::Ref<QuarnEngine::RenderTexture> destination);

private:
    ScriptRuntime::Ref<QuarnEngine::Shader> firstShader;
    ScriptRuntime::Ref<QuarnEngine::Material> firstMaterial;
    ScriptRuntime::Ref<QuarnEngine::RenderTexture> intermediate;
    ScriptRuntime::Ref<QuarnEngine::Shader> secondShader;
    ScriptRuntime::Ref<QuarnEngine::Material> secondMaterial;
};

class MaterialBlitEffect final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MaterialBlitEffect, QuarnEngine::MonoBehaviour)

public:
    void Start();
    void OnRenderImage(ScriptRuntime::Ref<QuarnEngine::RenderTexture> source,
                       ScriptRuntime::Ref<QuarnEngine::RenderTexture> destination);

    ScriptRuntime::Ref<QuarnEngine::Material> material;
};
} // namespace OstrevanPlugins

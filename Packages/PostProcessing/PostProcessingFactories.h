#pragma once
// The services every effect shares. MaterialFactory: one material per shader name for the life of the
// enabled camera behaviour (an unknown name raises ArgumentException and stores nothing).
// RenderTextureFactory: the temporary targets of one image pass, taken from the engine's pool and all
// handed back by ReleaseAll; releasing one it did not hand out raises. GraphicsUtils: the 1x1 white
// texture and the full-screen quad, each made on first use, and a destroy that skips absent objects.
// Everything made here carries the don't-save hide flags. Main thread.
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/HashSet.h"

namespace PostProcessing
{
using ScriptRuntime::Ref;

class MaterialFactory final : public System::Object
{
    SCRIPT_CLASS(MaterialFactory, System::Object)

public:
    void Ctor();
    Ref<QuarnEngine::Material> Get(Ref<System::String> shaderName);
    void Dispose();

private:
    Ref<System::Collections::Generic::Dictionary<System::String, QuarnEngine::Material>> m_Materials;
};

class RenderTextureFactory final : public System::Object
{
    SCRIPT_CLASS(RenderTextureFactory, System::Object)

public:
    // The name every target carries.
    SCRIPT_HIDDEN static constexpr const char* kTargetName = "FactoryTempTexture";

    void Ctor();
    Ref<QuarnEngine::RenderTexture> Get(int32_t width, int32_t height, int32_t depthBuffer,
                                        QuarnEngine::Experimental::Rendering::GraphicsFormat format, bool sRGB,
                                        Ref<System::String> name);
    // The same with the target's filter and wrap modes set.
    Ref<QuarnEngine::RenderTexture> Get(int32_t width, int32_t height, int32_t depthBuffer,
                                        QuarnEngine::Experimental::Rendering::GraphicsFormat format, bool sRGB,
                                        QuarnEngine::FilterMode filterMode, QuarnEngine::TextureWrapMode wrapMode,
                                        Ref<System::String> name);
    // Shaped like the base: its size, format and colour space.
    Ref<QuarnEngine::RenderTexture> Get(Ref<QuarnEngine::RenderTexture> baseRenderTexture);
    void Release(Ref<QuarnEngine::RenderTexture> rt);
    void ReleaseAll();
    void Dispose() { ReleaseAll(); }
    // Targets handed out and still out.
    int32_t get_count() { return m_TemporaryRTs->Count(); }

private:
    Ref<System::Collections::Generic::HashSet<QuarnEngine::RenderTexture>> m_TemporaryRTs;
};

class GraphicsUtils final : public System::Object
{
    SCRIPT_CLASS(GraphicsUtils, System::Object)

public:
    static bool get_isLinearColorSpace();
    static bool get_supportsDX11();
    static Ref<QuarnEngine::Texture2D> get_whiteTexture();
    static Ref<QuarnEngine::Mesh> get_quad();
    // One full-screen quad with the material's pass into the active render target (texture coordinates
    // 0 to 1 over an orthographic 0 to 1 square).
    static void Blit(Ref<QuarnEngine::Material> material, int32_t pass);
    static void Destroy(Ref<QuarnEngine::Object> obj);
    static void Dispose();

private:
    static inline Ref<QuarnEngine::Texture2D> s_WhiteTexture;
    static inline Ref<QuarnEngine::Mesh> s_Quad;
};
} // namespace PostProcessing

#include "ScriptAPI/Core/Graphics.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RenderTexture.h"

namespace QuarnEngine
{
namespace GraphicsCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_Graphics__Internal_SetMRTSimple_Injected> s_SetMRTSimple(
    "QuarnEngine.Graphics::Internal_SetMRTSimple_Injected(QuarnEngine.RenderBuffer[],QuarnEngine.RenderBuffer&,"
    "System.Int32,QuarnEngine.CubemapFace,System.Int32)");

constinit InternalCall<Types::QuarnEngine_Graphics__Blit2> s_Blit(
    "QuarnEngine.Graphics::Blit2(QuarnEngine.Texture,QuarnEngine.RenderTexture)");
constinit InternalCall<Types::QuarnEngine_Graphics__Internal_BlitMaterial5> s_BlitMaterial(
    "QuarnEngine.Graphics::Internal_BlitMaterial5(QuarnEngine.Texture,QuarnEngine.RenderTexture,QuarnEngine.Material,"
    "System.Int32,System.Boolean)");

// The script struct is the natives' record.
const ScriptingRenderBuffer* AsNative(const RenderBuffer& buffer)
{
    return reinterpret_cast<const ScriptingRenderBuffer*>(&buffer);
}

void SetTargets(ScriptRuntime::Ref<System::Array<RenderBuffer>> colors, const RenderBuffer& depth, int32_t mipLevel,
                CubemapFace face, int32_t depthSlice)
{
    s_SetMRTSimple.Get()(colors.IsNull() ? nullptr : colors->Object(), AsNative(depth), mipLevel,
                         static_cast<int32_t>(face), depthSlice);
}
} // namespace GraphicsCpp

void Graphics::SetRenderTarget(ScriptRuntime::Ref<RenderTexture> rt)
{
    SetRenderTarget(rt, 0, CubemapFace::Unknown, 0);
}

void Graphics::SetRenderTarget(ScriptRuntime::Ref<RenderTexture> rt, int32_t mipLevel)
{
    SetRenderTarget(rt, mipLevel, CubemapFace::Unknown, 0);
}

void Graphics::SetRenderTarget(ScriptRuntime::Ref<RenderTexture> rt, int32_t mipLevel, CubemapFace face)
{
    SetRenderTarget(rt, mipLevel, face, 0);
}

// A null texture is the back buffer.
void Graphics::SetRenderTarget(ScriptRuntime::Ref<RenderTexture> rt, int32_t mipLevel, CubemapFace face,
                               int32_t depthSlice)
{
    if (rt.IsNull())
    {
        RenderTexture::set_active(rt);
        return;
    }
    ScriptRuntime::Ref<System::Array<RenderBuffer>> colors = System::Array<RenderBuffer>::New(1);
    (*colors)[0] = rt->get_colorBuffer();
    GraphicsCpp::SetTargets(colors, rt->get_depthBuffer(), mipLevel, face, depthSlice);
}

void Graphics::SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer)
{
    ScriptRuntime::Ref<System::Array<RenderBuffer>> colors = System::Array<RenderBuffer>::New(1);
    (*colors)[0] = colorBuffer;
    GraphicsCpp::SetTargets(colors, depthBuffer, 0, CubemapFace::Unknown, 0);
}

void Graphics::SetRenderTarget(ScriptRuntime::Ref<System::Array<RenderBuffer>> colorBuffers, RenderBuffer depthBuffer)
{
    GraphicsCpp::SetTargets(colorBuffers, depthBuffer, 0, CubemapFace::Unknown, 0);
}

void Graphics::Blit(ScriptRuntime::Ref<Texture> source, ScriptRuntime::Ref<RenderTexture> dest)
{
    GraphicsCpp::s_Blit.Get()(source.Get(), dest.Get());
}

void Graphics::Blit(ScriptRuntime::Ref<Texture> source, ScriptRuntime::Ref<RenderTexture> dest,
                    ScriptRuntime::Ref<Material> mat, int32_t pass)
{
    GraphicsCpp::s_BlitMaterial.Get()(source.Get(), dest.Get(), mat.Get(), pass, true);
}
} // namespace QuarnEngine

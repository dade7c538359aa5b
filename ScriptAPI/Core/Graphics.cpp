/*
 * Turns script calls for choosing render targets, blitting, and drawing textures and meshes into
 * calls on engine natives. The shorter overloads add default arguments and call a longer one, so a
 * change to the longest form reaches the others. Render target calls meet in SetTargets, except
 * that a null render texture goes through RenderTexture::set_active. Texture draws gather their
 * arguments into one record, which is handed over by address, so its layout has to match the
 * native's record.
 */
#include "ScriptAPI/Core/Graphics.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Texture.h"

#include <cstddef>

namespace QuarnEngine
{
namespace GraphicsCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

// constinit makes the compiler reject any initialisation at run time, so these objects are ready
// before other static initialisers run. The parameter list in the string has the same order as the
// arguments passed in SetTargets; change the two together.
constinit InternalCall<Types::QuarnEngine_Graphics__Internal_SetMRTSimple_Injected> s_SetMRTSimple(
    "QuarnEngine.Graphics::Internal_SetMRTSimple_Injected(QuarnEngine.RenderBuffer[],QuarnEngine.RenderBuffer&,"
    "System.Int32,QuarnEngine.CubemapFace,System.Int32)");

constinit InternalCall<Types::QuarnEngine_Graphics__Blit2> s_Blit(
    "QuarnEngine.Graphics::Blit2(QuarnEngine.Texture,QuarnEngine.RenderTexture)");
constinit InternalCall<Types::QuarnEngine_Graphics__Internal_BlitMaterial5> s_BlitMaterial(
    "QuarnEngine.Graphics::Internal_BlitMaterial5(QuarnEngine.Texture,QuarnEngine.RenderTexture,QuarnEngine.Material,"
    "System.Int32,System.Boolean)");

constinit InternalCall<Types::QuarnEngine_Graphics__Internal_DrawMesh_Injected> s_DrawMesh(
    "QuarnEngine.Graphics::Internal_DrawMesh_Injected(QuarnEngine.Mesh,System.Int32,QuarnEngine.Matrix4x4&,"
    "QuarnEngine.Material,System.Int32,QuarnEngine.Camera,QuarnEngine.MaterialPropertyBlock,"
    "QuarnEngine.Rendering.ShadowCastingMode,System.Boolean,QuarnEngine.Transform,"
    "QuarnEngine.Rendering.LightProbeUsage,QuarnEngine.LightProbeProxyVolume)");
constinit InternalCall<Types::QuarnEngine_Graphics__Internal_DrawTexture> s_DrawTexture(
    "QuarnEngine.Graphics::Internal_DrawTexture(QuarnEngine.Internal_DrawTextureArguments&)");
using DrawTextureRecord = ScriptBindingRecords::DrawTextureArguments;
// Internal_DrawTexture only reinterprets the pointer and converts no field, so both structs need
// the same layout. A checked field that moves on one side stops the build here, where otherwise
// the native would read shifted values. Extend the list when a field is added.
static_assert(sizeof(Internal_DrawTextureArguments) == sizeof(DrawTextureRecord) &&
                  offsetof(Internal_DrawTextureArguments, sourceRect) == offsetof(DrawTextureRecord, sourceRect) &&
                  offsetof(Internal_DrawTextureArguments, leftBorder) == offsetof(DrawTextureRecord, leftBorder) &&
                  offsetof(Internal_DrawTextureArguments, color) == offsetof(DrawTextureRecord, color) &&
                  offsetof(Internal_DrawTextureArguments, borderWidths) == offsetof(DrawTextureRecord, borderWidths) &&
                  offsetof(Internal_DrawTextureArguments, cornerRadiuses) ==
                      offsetof(DrawTextureRecord, cornerRadiuses) &&
                  offsetof(Internal_DrawTextureArguments, pass) == offsetof(DrawTextureRecord, pass) &&
                  offsetof(Internal_DrawTextureArguments, texture) == offsetof(DrawTextureRecord, texture) &&
                  offsetof(Internal_DrawTextureArguments, mat) == offsetof(DrawTextureRecord, material),
              "scripts hand the draw-texture record over by address");
// This is 128/255 as a float, used for red, green, blue and alpha alike.
constexpr float kDefaultTextureColor = 0.501960814f;
// Position 0, 0 with size 1, 1 in normalised texture coordinates, so the whole texture is drawn
// whatever its pixel size.
const Rect kFullSourceRect{0.0f, 0.0f, 1.0f, 1.0f};

// The engine's shadow-casting modes and light-probe usage the two forms pass.
constexpr int32_t kShadowCastingOff = 0;
constexpr int32_t kShadowCastingOn = 1;
constexpr int32_t kLightProbeUsageBlend = 1;

// The script struct is the natives' record.
const ScriptingRenderBuffer* AsNative(const RenderBuffer& buffer)
{
    // Nothing is copied: the result points into the caller's buffer and is valid only while that
    // buffer lives. In SetTargets it is used within a single native call, which even a temporary
    // passed as depth outlives.
    return reinterpret_cast<const ScriptingRenderBuffer*>(&buffer);
}

// The common end of the SetRenderTarget forms that bind buffers. The colour buffers go over as a
// script array, the depth buffer by address and the face as its integer value, for example -1 for
// Unknown.
void SetTargets(ScriptRuntime::Ref<System::Array<RenderBuffer>> colors, const RenderBuffer& depth, int32_t mipLevel,
                CubemapFace face, int32_t depthSlice)
{
    // The null test comes first because Object() is reached through the reference; a null array is
    // passed on as a null pointer.
    s_SetMRTSimple.Get()(colors.IsNull() ? nullptr : colors->Object(), AsNative(depth), mipLevel,
                         static_cast<int32_t>(face), depthSlice);
}
} // namespace GraphicsCpp

void Graphics::SetRenderTarget(ScriptRuntime::Ref<RenderTexture> rt)
{
    // Mip level 0, no particular cube face and depth slice 0.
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
    // There are no buffers to fetch from a null texture, so this case has to leave before the
    // calls on rt below. The mip level, face and slice are ignored here.
    if (rt.IsNull())
    {
        RenderTexture::set_active(rt);
        return;
    }
    // The native takes its colour targets as an array, so a single target is wrapped in an array
    // of one element.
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
    // The array is passed on as it is, so its length sets the number of colour targets and its
    // order their order.
    GraphicsCpp::SetTargets(colorBuffers, depthBuffer, 0, CubemapFace::Unknown, 0);
}

void Graphics::Internal_DrawTexture(Internal_DrawTextureArguments& args)
{
    // The cast relies on the static_assert above, which ties the two layouts together.
    GraphicsCpp::s_DrawTexture.Get()(reinterpret_cast<const GraphicsCpp::DrawTextureRecord*>(&args));
}

void Graphics::DrawTextureImpl(Rect screenRect, ScriptRuntime::Ref<Texture> texture, Rect sourceRect,
                               int32_t leftBorder, int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
                               Color color, ScriptRuntime::Ref<Material> mat, int32_t pass)
{
    // The braces zero the whole record. borderWidths and cornerRadiuses are not assigned below, so
    // they stay zero; without the braces the native would read indeterminate values there.
    Internal_DrawTextureArguments args{};
    args.screenRect = screenRect;
    args.sourceRect = sourceRect;
    args.leftBorder = leftBorder;
    args.rightBorder = rightBorder;
    args.topBorder = topBorder;
    args.bottomBorder = bottomBorder;
    args.color = color;
    args.pass = pass;
    args.texture = texture;
    args.mat = mat;
    Internal_DrawTexture(args);
}

void Graphics::DrawTexture(Rect screenRect, ScriptRuntime::Ref<Texture> texture, Rect sourceRect, int32_t leftBorder,
                           int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
                           ScriptRuntime::Ref<Material> mat, int32_t pass)
{
    using GraphicsCpp::kDefaultTextureColor;
    // The colour is fixed in this overload; callers that need another one use DrawTextureImpl.
    DrawTextureImpl(screenRect, texture, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder,
                    Color{kDefaultTextureColor, kDefaultTextureColor, kDefaultTextureColor, kDefaultTextureColor}, mat,
                    pass);
}

void Graphics::DrawTexture(Rect screenRect, ScriptRuntime::Ref<Texture> texture, int32_t leftBorder,
                           int32_t rightBorder, int32_t topBorder, int32_t bottomBorder,
                           ScriptRuntime::Ref<Material> mat, int32_t pass)
{
    DrawTexture(screenRect, texture, GraphicsCpp::kFullSourceRect, leftBorder, rightBorder, topBorder, bottomBorder,
                mat, pass);
}

void Graphics::DrawTexture(Rect screenRect, ScriptRuntime::Ref<Texture> texture, ScriptRuntime::Ref<Material> mat,
                           int32_t pass)
{
    // Four zero borders leave no nine-slice edges, so the texture is stretched as one piece.
    DrawTexture(screenRect, texture, 0, 0, 0, 0, mat, pass);
}

void Graphics::DrawTexture(Rect screenRect, ScriptRuntime::Ref<Texture> texture, ScriptRuntime::Ref<Material> mat)
{
    // With pass -1 every pass of the material is drawn. The call then gains zero borders, the full
    // source rectangle and the default colour, one overload at a time, before it reaches
    // DrawTextureImpl.
    DrawTexture(screenRect, texture, mat, -1);
}

void Graphics::Blit(ScriptRuntime::Ref<Texture> source, ScriptRuntime::Ref<RenderTexture> dest)
{
    GraphicsCpp::s_Blit.Get()(source.Get(), dest.Get());
}

void Graphics::Blit(ScriptRuntime::Ref<Texture> source, ScriptRuntime::Ref<RenderTexture> dest,
                    ScriptRuntime::Ref<Material> mat, int32_t pass)
{
    // The pass goes over unchanged, so -1 keeps its meaning of every pass for the native to
    // interpret.
    GraphicsCpp::s_BlitMaterial.Get()(source.Get(), dest.Get(), mat.Get(), pass, true);
}

void Graphics::DrawMesh(ScriptRuntime::Ref<Mesh> mesh, Matrix4x4 matrix, ScriptRuntime::Ref<Material> material,
                        int32_t layer)
{
    // The defaults are no camera, which means every camera, submesh 0, no property block, and
    // shadows both cast and received.
    DrawMesh(mesh, matrix, material, layer, ScriptRuntime::Ref<Camera>(), 0, ScriptRuntime::Ref<MaterialPropertyBlock>(),
             true, true);
}

void Graphics::DrawMesh(ScriptRuntime::Ref<Mesh> mesh, Matrix4x4 matrix, ScriptRuntime::Ref<Material> material,
                        int32_t layer, ScriptRuntime::Ref<Camera> camera, int32_t submeshIndex,
                        ScriptRuntime::Ref<MaterialPropertyBlock> properties, bool castShadows, bool receiveShadows)
{
    using namespace GraphicsCpp;
    // Checked before the native is called, so the exception can name the parameter. A null
    // material or camera is not rejected, because each has a meaning of its own.
    if (mesh.IsNull())
        ScriptRuntime::Raise(ScriptRuntime::New<System::ArgumentNullException>(SCRIPT_STR("Value cannot be null."),
                                                                              SCRIPT_STR("mesh")));
    // The matrix is passed as the address of the by-value parameter, which lives until the call
    // returns. castShadows becomes a mode, 1 for true and 0 for false, while receiveShadows stays
    // a bool. The two nullptr arguments are the signature's Transform and LightProbeProxyVolume,
    // which this form does not offer to callers.
    s_DrawMesh.Get()(mesh.Get(), submeshIndex, reinterpret_cast<const Matrix4x4f*>(&matrix), material.Get(), layer,
                     camera.Get(), properties.Get(), castShadows ? kShadowCastingOn : kShadowCastingOff,
                     receiveShadows, nullptr, kLightProbeUsageBlend, nullptr);
}
} // namespace QuarnEngine

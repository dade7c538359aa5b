/*
 * Records rendering commands into a native buffer that the script object owns. The constructor
 * obtains the buffer, the recording methods hand this object and their arguments to one native
 * each, and Dispose gives the buffer back, whether reached directly, through Release or from the
 * destructor. Structs cross by address through Raw, which depends on matching layouts, while
 * meshes, materials and textures cross as unwrapped references. Shorter overloads fill in
 * defaults, and render targets are named by a RenderTargetIdentifier holding a built-in type, a
 * name id or a texture's instance id.
 */
#include "ScriptAPI/Core/Rendering/CommandBuffer.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Texture.h"
#include "StandIns/ScriptRuntime/Array.h"

#include <cstddef>

namespace QuarnEngine::Rendering
{
namespace CommandBufferNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Builds the signature type and the lookup text from the same method name, so the two cannot drift
// apart. For Clear the type ends in __Clear and the adjacent literals join to
// "QuarnEngine.Rendering.CommandBuffer::Clear()". The parameter list is still written by hand and
// must agree with the type.
#define QUARN_COMMAND_BUFFER_NATIVE(variable, method, signature)                                                      \
    constinit InternalCall<QuarnEngine_Rendering_CommandBuffer__##method> variable(                                  \
        "QuarnEngine.Rendering.CommandBuffer::" #method signature)

QUARN_COMMAND_BUFFER_NATIVE(s_Init, InitBuffer, "()");
QUARN_COMMAND_BUFFER_NATIVE(s_Release, ReleaseBuffer, "()");
QUARN_COMMAND_BUFFER_NATIVE(s_SetName, set_name, "(System.String)");
QUARN_COMMAND_BUFFER_NATIVE(s_Clear, Clear, "()");
QUARN_COMMAND_BUFFER_NATIVE(s_Validate, ValidateAgainstExecutionFlags,
                            "(QuarnEngine.Rendering.CommandBufferExecutionFlags,"
                            "QuarnEngine.Rendering.CommandBufferExecutionFlags)");
QUARN_COMMAND_BUFFER_NATIVE(s_DrawMesh, Internal_DrawMesh_Injected,
                            "(QuarnEngine.Mesh,QuarnEngine.Matrix4x4&,QuarnEngine.Material,System.Int32,System.Int32,"
                            "QuarnEngine.MaterialPropertyBlock)");
QUARN_COMMAND_BUFFER_NATIVE(s_DrawRenderer, Internal_DrawRenderer,
                            "(QuarnEngine.Renderer,QuarnEngine.Material,System.Int32,System.Int32)");
// Takes a raw pointer and a count instead of a managed array, which DrawRenderers passes straight
// through.
QUARN_COMMAND_BUFFER_NATIVE(s_DrawRenderers, Internal_DrawRenderers, "(QuarnEngine.Rendering.RendererDraw*,System.Int32)");
QUARN_COMMAND_BUFFER_NATIVE(s_SetRenderTarget, SetRenderTargetSingle_Internal_Injected,
                            "(QuarnEngine.Rendering.RenderTargetIdentifier&,System.Int32,System.Int32,System.Int32,"
                            "System.Int32)");
QUARN_COMMAND_BUFFER_NATIVE(s_SetRenderTargetMulti, SetRenderTargetMulti_Internal_Injected,
                            "(QuarnEngine.Rendering.RenderTargetIdentifier[],QuarnEngine.Rendering."
                            "RenderTargetIdentifier&,QuarnEngine.Rendering.RenderBufferLoadAction[],"
                            "QuarnEngine.Rendering.RenderBufferStoreAction[],QuarnEngine.Rendering."
                            "RenderBufferLoadAction,QuarnEngine.Rendering.RenderBufferStoreAction)");
QUARN_COMMAND_BUFFER_NATIVE(s_BlitTexture, Blit_Texture_Injected,
                            "(QuarnEngine.Texture,QuarnEngine.Rendering.RenderTargetIdentifier&,QuarnEngine.Material,"
                            "System.Int32,QuarnEngine.Vector2&,QuarnEngine.Vector2&,System.Int32,System.Int32)");
QUARN_COMMAND_BUFFER_NATIVE(s_BlitIdentifier, Blit_Identifier_Injected,
                            "(QuarnEngine.Rendering.RenderTargetIdentifier&,QuarnEngine.Rendering."
                            "RenderTargetIdentifier&,QuarnEngine.Material,System.Int32,QuarnEngine.Vector2&,"
                            "QuarnEngine.Vector2&,System.Int32,System.Int32)");
QUARN_COMMAND_BUFFER_NATIVE(s_ClearRenderTarget, ClearRenderTarget_Injected,
                            "(System.Boolean,System.Boolean,QuarnEngine.Color&,System.Single)");
// Ten parameters follow the buffer itself; the GetTemporaryRT overloads expose only the first six
// and fix the other four.
QUARN_COMMAND_BUFFER_NATIVE(s_GetTemporaryRT, GetTemporaryRT,
                            "(System.Int32,System.Int32,System.Int32,System.Int32,QuarnEngine.FilterMode,"
                            "QuarnEngine.Experimental.Rendering.GraphicsFormat,System.Int32,System.Boolean,"
                            "QuarnEngine.RenderTextureMemoryless,System.Boolean)");
QUARN_COMMAND_BUFFER_NATIVE(s_ReleaseTemporaryRT, ReleaseTemporaryRT, "(System.Int32)");
QUARN_COMMAND_BUFFER_NATIVE(s_SetGlobalFloat, SetGlobalFloat, "(System.Int32,System.Single)");
QUARN_COMMAND_BUFFER_NATIVE(s_SetGlobalVector, SetGlobalVector_Injected, "(System.Int32,QuarnEngine.Vector4&)");
QUARN_COMMAND_BUFFER_NATIVE(s_SetGlobalTexture, SetGlobalTexture_Impl,
                            "(System.Int32,QuarnEngine.Rendering.RenderTargetIdentifier&)");

#undef QUARN_COMMAND_BUFFER_NATIVE

// Value types cross as the engine's records of the same layout.
template <class Native, class Script> const Native* Raw(const Script& value)
{
    // Reinterprets the address without copying, so the pointer is good only while value lives.
    // Callers pass their own parameters or named locals, which last until the native returns.
    return reinterpret_cast<const Native*>(&value);
}

// Raw itself checks nothing, so this guards the identifiers: a changed size, or a shift of either
// offset tested, stops the build.
static_assert(sizeof(RenderTargetIdentifier) == sizeof(ScriptBindingRecords::RenderTargetIdentifier) &&
                  offsetof(RenderTargetIdentifier, m_InstanceID) ==
                      offsetof(ScriptBindingRecords::RenderTargetIdentifier, instanceID) &&
                  offsetof(RenderTargetIdentifier, m_DepthSlice) ==
                      offsetof(ScriptBindingRecords::RenderTargetIdentifier, depthSlice),
              "identifiers cross to the natives by address");

// The default colour format of a temporary (RGBA8 UNorm) and bilinear filtering.
constexpr int32_t kDefaultTemporaryFormat = 8;
// Used by the short GetTemporaryRT, which has no filter parameter.
constexpr int32_t kBilinear = 1;
} // namespace CommandBufferNatives

using CommandBufferNatives::Raw;

// Puts the identifier into a known state that refers to nothing but the given type: name id -1 and
// instance id 0. The two other constructors call it first and then set their own field.
void RenderTargetIdentifier::Ctor(BuiltinRenderTextureType type)
{
    m_Type = static_cast<int32_t>(type);
    m_NameID = -1;
    m_InstanceID = 0;
    m_MipLevel = 0;
    m_CubeFace = -1;
    m_DepthSlice = 0;
}

void RenderTargetIdentifier::Ctor(int32_t nameID)
{
    // Must come before the assignment below, as it resets m_NameID to -1. For name id 42 the
    // result is type None, name 42 and instance 0.
    Ctor(BuiltinRenderTextureType::None);
    m_NameID = nameID;
}

void RenderTargetIdentifier::Ctor(ScriptRuntime::Ref<Texture> texture)
{
    Ctor(BuiltinRenderTextureType::None);
    // A null texture gives instance id 0, the same identifier as the plain None type. Only the id
    // is stored, so the identifier does not hold a reference to the texture.
    m_InstanceID = texture != nullptr ? texture->GetInstanceID() : 0;
}

void CommandBuffer::Ctor()
{
    System::Object::Ctor();
    // The buffer is owned from here on: m_Ptr stays set until Dispose clears it, and a non-null
    // value is what tells Dispose there is something to release.
    m_Ptr = CommandBufferNatives::s_Init.Get()();
}

// Covers buffers that were never released by hand; after an earlier Dispose this does nothing
// more.
CommandBuffer::~CommandBuffer()
{
    Dispose();
}

void CommandBuffer::Release()
{
    Dispose();
}

// May be called repeatedly: the first call releases and clears m_Ptr, and later calls find null
// and skip the native. The recording methods do not test m_Ptr themselves, so do not record after
// this.
void CommandBuffer::Dispose()
{
    if (m_Ptr != nullptr)
        CommandBufferNatives::s_Release.Get()(this);
    // Cleared after the native call, which receives this object and not the pointer. Without this
    // line, Release followed by the destructor would release the same buffer twice.
    m_Ptr = nullptr;
}

void CommandBuffer::set_name(ScriptRuntime::Ref<System::String> value)
{
    CommandBufferNatives::s_SetName.Get()(this, value.Get());
}

void CommandBuffer::Clear()
{
    CommandBufferNatives::s_Clear.Get()(this);
}

// Both flag sets cross as int32_t in the order required, then invalid. Swapping them would still
// compile and reverse the question.
bool CommandBuffer::ValidateAgainstExecutionFlags(CommandBufferExecutionFlags requiredFlags,
                                                  CommandBufferExecutionFlags invalidFlags)
{
    return CommandBufferNatives::s_Validate.Get()(this, static_cast<int32_t>(requiredFlags),
                                                 static_cast<int32_t>(invalidFlags));
}

void CommandBuffer::DrawMesh(ScriptRuntime::Ref<Mesh> mesh, Matrix4x4 matrix, ScriptRuntime::Ref<Material> material,
                             int32_t submeshIndex, int32_t shaderPass,
                             ScriptRuntime::Ref<MaterialPropertyBlock> properties)
{
    // matrix is this call's own copy, so its address stays valid until the native returns. Null
    // material or properties references are passed on as null pointers.
    CommandBufferNatives::s_DrawMesh.Get()(this, mesh.Get(), Raw<Matrix4x4f>(matrix), material.Get(), submeshIndex,
                                           shaderPass, properties.Get());
}

void CommandBuffer::DrawMesh(ScriptRuntime::Ref<Mesh> mesh, Matrix4x4 matrix, ScriptRuntime::Ref<Material> material)
{
    // Draws submesh 0 with shader pass -1 and no property block; the full overload does the
    // recording.
    DrawMesh(mesh, matrix, material, 0, -1, nullptr);
}

// Takes its references by const reference, unlike DrawMesh, so no Ref is copied for the call.
void CommandBuffer::DrawRenderer(const ScriptRuntime::Ref<Renderer>& renderer,
                                 const ScriptRuntime::Ref<Material>& material, int32_t submeshIndex, int32_t shaderPass)
{
    CommandBufferNatives::s_DrawRenderer.Get()(this, renderer.Get(), material.Get(), submeshIndex, shaderPass);
}

// draws must point to at least count records laid out as the binding record; neither the pointer
// nor the count is checked here.
void CommandBuffer::DrawRenderers(const ScriptBindingRecords::RendererDraw* draws, int32_t count)
{
    CommandBufferNatives::s_DrawRenderers.Get()(this, draws, count);
}

void CommandBuffer::SetRenderTarget(RenderTargetIdentifier rt)
{
    // The four zeros fill the native's four trailing integer parameters, which this overload does
    // not let the caller choose.
    CommandBufferNatives::s_SetRenderTarget.Get()(this, Raw<::RenderTargetIdentifier>(rt), 0, 0, 0, 0);
}

// Binds several colour targets with one depth target. The colours cross as the array object
// itself, the depth identifier by address.
void CommandBuffer::SetRenderTarget(ScriptRuntime::Ref<System::Array<RenderTargetIdentifier>> colors,
                                    RenderTargetIdentifier depth)
{
    // Tested before the call because colors->Object() below needs an array; the exception names
    // the parameter.
    if (!colors)
        ScriptRuntime::ThrowArgumentNull("colors");
    // Null stands in for the per-colour load and store action arrays, and the two zeros are the
    // depth target's load and store actions.
    CommandBufferNatives::s_SetRenderTargetMulti.Get()(this, colors->Object(), Raw<::RenderTargetIdentifier>(depth),
                                                       nullptr, nullptr, 0, 0);
}

void CommandBuffer::Blit(ScriptRuntime::Ref<Texture> source, RenderTargetIdentifier dest)
{
    // Passes no material and pass -1 to the overload below, so both forms record through the same
    // native.
    Blit(source, dest, nullptr, -1);
}

void CommandBuffer::Blit(ScriptRuntime::Ref<Texture> source, RenderTargetIdentifier dest,
                         ScriptRuntime::Ref<Material> mat, int32_t pass)
{
    // Scale 1 and offset 0 leave the source's coordinates unchanged. They are named locals because
    // the native takes them by address.
    const Vector2 scale{1.0f, 1.0f}, offset{0.0f, 0.0f};
    CommandBufferNatives::s_BlitTexture.Get()(this, source.Get(), Raw<::RenderTargetIdentifier>(dest), mat.Get(), pass,
                                              Raw<Vector2f>(scale), Raw<Vector2f>(offset), 0, 0);
}

// The identifier form is for sources that are not texture objects at hand, such as a temporary
// known by its name id.
void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest)
{
    Blit(source, dest, nullptr, -1);
}

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest,
                         ScriptRuntime::Ref<Material> mat, int32_t pass)
{
    const Vector2 scale{1.0f, 1.0f}, offset{0.0f, 0.0f};
    // Same arguments as the texture form, except that the source crosses by address like the
    // destination instead of as an object.
    CommandBufferNatives::s_BlitIdentifier.Get()(this, Raw<::RenderTargetIdentifier>(source),
                                                 Raw<::RenderTargetIdentifier>(dest), mat.Get(), pass,
                                                 Raw<Vector2f>(scale), Raw<Vector2f>(offset), 0, 0);
}

// The two flags go depth first, then colour; both are bool, so a swapped pair would compile
// unnoticed. The colour and depth values are passed even when their flag is false.
void CommandBuffer::ClearRenderTarget(bool clearDepth, bool clearColor, Color backgroundColor, float depth)
{
    CommandBufferNatives::s_ClearRenderTarget.Get()(this, clearDepth, clearColor, Raw<ColorRGBAf>(backgroundColor),
                                                    depth);
}

// Equal to the longer overload with bilinear filtering and format 8, the same format a default
// RenderTextureDescriptor has.
void CommandBuffer::GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer)
{
    CommandBufferNatives::s_GetTemporaryRT.Get()(this, nameID, width, height, depthBuffer, CommandBufferNatives::kBilinear,
                                                 CommandBufferNatives::kDefaultTemporaryFormat, 1, false, 0, false);
}

void CommandBuffer::GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer,
                                   FilterMode filter, Experimental::Rendering::GraphicsFormat format)
{
    // The fixed tail is 1, false, 0, false, in the signature's order of integer, boolean,
    // memoryless mode and boolean. Keep it the same as in the short overload, so that the two
    // differ only in filter and format.
    CommandBufferNatives::s_GetTemporaryRT.Get()(this, nameID, width, height, depthBuffer, static_cast<int32_t>(filter),
                                                 static_cast<int32_t>(format), 1, false, 0, false);
}

// Takes nothing but the name id, so callers have to keep the id they gave GetTemporaryRT.
void CommandBuffer::ReleaseTemporaryRT(int32_t nameID)
{
    CommandBufferNatives::s_ReleaseTemporaryRT.Get()(this, nameID);
}

void CommandBuffer::SetGlobalFloat(int32_t nameID, float value)
{
    CommandBufferNatives::s_SetGlobalFloat.Get()(this, nameID, value);
}

void CommandBuffer::SetGlobalVector(int32_t nameID, Vector4 value)
{
    CommandBufferNatives::s_SetGlobalVector.Get()(this, nameID, Raw<Vector4f>(value));
}

// The value is an identifier and not a texture, so a temporary can be bound by name id; a texture
// object has to be wrapped in an identifier first.
void CommandBuffer::SetGlobalTexture(int32_t nameID, RenderTargetIdentifier value)
{
    CommandBufferNatives::s_SetGlobalTexture.Get()(this, nameID, Raw<::RenderTargetIdentifier>(value));
}
} // namespace QuarnEngine::Rendering

/*
 * Builds render textures and temporaries and passes their properties to engine natives. Instance
 * methods hand over the script object itself as the first argument, while descriptors and render
 * buffers cross as the address of a local struct, which is why the layout checks come first. Both
 * constructors run the base constructor, then the native creation, then store a descriptor; the
 * surfaces are requested separately through Create. Sizes and formats are not kept on the script
 * side, so each getter asks the engine again.
 */
#include "ScriptAPI/Core/RenderTexture.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"

#include <cstddef>

// The descriptor and the render buffer cross to the natives by address: the binding records' layout
// (the engine's structs check theirs).
static_assert(
    sizeof(QuarnEngine::RenderTextureDescriptor) == sizeof(ScriptBindingRecords::RenderTextureDescriptor) &&
    offsetof(QuarnEngine::RenderTextureDescriptor, m_GraphicsFormat) ==
        offsetof(ScriptBindingRecords::RenderTextureDescriptor, colorFormat) &&
    offsetof(QuarnEngine::RenderTextureDescriptor, m_DepthBufferBits) ==
        offsetof(ScriptBindingRecords::RenderTextureDescriptor, depthFormat) &&
    offsetof(QuarnEngine::RenderTextureDescriptor, m_Dimension) ==
        offsetof(ScriptBindingRecords::RenderTextureDescriptor, dimension) &&
    offsetof(QuarnEngine::RenderTextureDescriptor, m_Flags) == offsetof(ScriptBindingRecords::RenderTextureDescriptor, flags) &&
    offsetof(QuarnEngine::RenderTextureDescriptor, m_Memoryless) ==
        offsetof(ScriptBindingRecords::RenderTextureDescriptor, memorylessMode));
// The buffer getters let a native write straight into a script RenderBuffer, so a differing size
// or a moved m_BufferPtr would corrupt the result; the build stops here instead.
static_assert(sizeof(QuarnEngine::RenderBuffer) == sizeof(ScriptBindingRecords::RenderBuffer) &&
              offsetof(QuarnEngine::RenderBuffer, m_BufferPtr) == offsetof(ScriptBindingRecords::RenderBuffer, surface));

namespace QuarnEngine
{
namespace RenderTextureCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

// Internal_Create belongs to the constructors and takes the object as a declared parameter;
// s_CreateSurfaces below is the native behind the public Create().
constinit InternalCall<Types::QuarnEngine_RenderTexture__Internal_Create> s_Create(
    "QuarnEngine.RenderTexture::Internal_Create(QuarnEngine.RenderTexture)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__Create> s_CreateSurfaces("QuarnEngine.RenderTexture::Create()");
constinit InternalCall<Types::QuarnEngine_RenderTexture__Release> s_Release("QuarnEngine.RenderTexture::Release()");
constinit InternalCall<Types::QuarnEngine_RenderTexture__IsCreated> s_IsCreated("QuarnEngine.RenderTexture::IsCreated()");
constinit InternalCall<Types::QuarnEngine_RenderTexture__get_depth> s_GetDepth("QuarnEngine.RenderTexture::get_depth()");
constinit InternalCall<Types::QuarnEngine_RenderTexture__set_depth> s_SetDepth(
    "QuarnEngine.RenderTexture::set_depth(System.Int32)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__get_width> s_GetWidth("QuarnEngine.RenderTexture::get_width()");
constinit InternalCall<Types::QuarnEngine_RenderTexture__set_width> s_SetWidth(
    "QuarnEngine.RenderTexture::set_width(System.Int32)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__get_height> s_GetHeight("QuarnEngine.RenderTexture::get_height()");
constinit InternalCall<Types::QuarnEngine_RenderTexture__set_height> s_SetHeight(
    "QuarnEngine.RenderTexture::set_height(System.Int32)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__get_graphicsFormat> s_GetGraphicsFormat(
    "QuarnEngine.RenderTexture::get_graphicsFormat()");
constinit InternalCall<Types::QuarnEngine_RenderTexture__set_graphicsFormat> s_SetGraphicsFormat(
    "QuarnEngine.RenderTexture::set_graphicsFormat(QuarnEngine.Experimental.Rendering.GraphicsFormat)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__get_sRGB> s_GetSRGB("QuarnEngine.RenderTexture::get_sRGB()");
constinit InternalCall<Types::QuarnEngine_RenderTexture__set_useMipMap> s_SetUseMipMap(
    "QuarnEngine.RenderTexture::set_useMipMap(System.Boolean)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__set_autoGenerateMips> s_SetAutoGenerateMips(
    "QuarnEngine.RenderTexture::set_autoGenerateMips(System.Boolean)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__set_antiAliasing> s_SetAntiAliasing(
    "QuarnEngine.RenderTexture::set_antiAliasing(System.Int32)");
// The _Injected natives take their structs by reference, shown as & in the signature, so the
// callers below pass addresses.
constinit InternalCall<Types::QuarnEngine_RenderTexture__GetDescriptor_Injected> s_GetDescriptor(
    "QuarnEngine.RenderTexture::GetDescriptor_Injected(QuarnEngine.RenderTextureDescriptor&)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__SetRenderTextureDescriptor_Injected> s_SetDescriptor(
    "QuarnEngine.RenderTexture::SetRenderTextureDescriptor_Injected(QuarnEngine.RenderTextureDescriptor&)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__GetColorBuffer_Injected> s_GetColorBuffer(
    "QuarnEngine.RenderTexture::GetColorBuffer_Injected(QuarnEngine.RenderBuffer&)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__GetDepthBuffer_Injected> s_GetDepthBuffer(
    "QuarnEngine.RenderTexture::GetDepthBuffer_Injected(QuarnEngine.RenderBuffer&)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__GetTemporary_Internal_Injected> s_GetTemporary(
    "QuarnEngine.RenderTexture::GetTemporary_Internal_Injected(QuarnEngine.RenderTextureDescriptor&)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__ReleaseTemporary> s_ReleaseTemporary(
    "QuarnEngine.RenderTexture::ReleaseTemporary(QuarnEngine.RenderTexture)");
constinit InternalCall<Types::QuarnEngine_RenderTexture__GetActive> s_GetActive("QuarnEngine.RenderTexture::GetActive()");
constinit InternalCall<Types::QuarnEngine_RenderTexture__SetActive> s_SetActive(
    "QuarnEngine.RenderTexture::SetActive(QuarnEngine.RenderTexture)");

// The engine's descriptor has this struct's layout (both keep to the binding record).
::RenderTextureDescriptor* AsNative(RenderTextureDescriptor& desc)
{
    // Only the pointer's type changes and nothing is copied: a native that writes through it
    // changes desc itself, and the pointer is good only as long as desc lives.
    return reinterpret_cast<::RenderTextureDescriptor*>(&desc);
}

// Turns a bit count into the depth kind that m_DepthBufferBits stores, rounding down to the
// nearest kind: 32 and 24 give 2, 16 gives 1, and 15, 0 or a negative count give 0. The result is
// a kind and must not be passed through here again, as 2 would turn into 0.
int32_t DepthKindOf(int32_t bits)
{
    return bits >= 24 ? 2 : bits >= 16 ? 1 : 0;
}
} // namespace RenderTextureCpp
using namespace RenderTextureCpp;

// Starts from the default descriptor, so values left from an earlier use are dropped: one sample,
// volume depth 1, mip count -1 and flags 0x82 come back before the four arguments are applied.
// Neither the size nor the format is checked here.
void RenderTextureDescriptor::Ctor(int32_t width, int32_t height, Experimental::Rendering::GraphicsFormat format,
                                   int32_t depthBufferBits)
{
    *this = RenderTextureDescriptor();
    m_Width = width;
    m_Height = height;
    m_GraphicsFormat = static_cast<int32_t>(format);
    // The field holds a kind despite its name: an argument of 24 is stored as 2, not 24.
    m_DepthBufferBits = DepthKindOf(depthBufferBits);
}

// Fills a descriptor with the size and depth and leaves the colour format at its default of 8. For
// 512, 256 and 16 the engine gets width 512, height 256 and depth kind 1.
void RenderTexture::Ctor(int32_t width, int32_t height, int32_t depth)
{
    Texture::Ctor();
    // The native creation comes before the descriptor is set, since s_SetDescriptor works on this
    // same object.
    s_Create.Get()(this);
    RenderTextureDescriptor desc;
    desc.m_Width = width;
    desc.m_Height = height;
    desc.m_DepthBufferBits = DepthKindOf(depth);
    s_SetDescriptor.Get()(this, AsNative(desc));
}

// Takes the descriptor as it stands, without DepthKindOf, so m_DepthBufferBits must already be a
// kind from 0 to 2; RenderTextureDescriptor::Ctor fills it that way.
void RenderTexture::Ctor(RenderTextureDescriptor desc)
{
    Texture::Ctor();
    s_Create.Get()(this);
    s_SetDescriptor.Get()(this, AsNative(desc));
}

// The result is the native's own success flag; callers have to look at it, as nothing is raised
// here on false.
bool RenderTexture::Create()
{
    return s_CreateSurfaces.Get()(this);
}

void RenderTexture::Release()
{
    s_Release.Get()(this);
}

bool RenderTexture::IsCreated()
{
    return s_IsCreated.Get()(this);
}

int32_t RenderTexture::get_depth()
{
    return s_GetDepth.Get()(this);
}

// Passes the bit count on unconverted, unlike the constructors, which translate it to a kind
// first; give 16 or 24 here, not 1 or 2.
void RenderTexture::set_depth(int32_t value)
{
    s_SetDepth.Get()(this, value);
}

int32_t RenderTexture::get_width()
{
    return s_GetWidth.Get()(this);
}

void RenderTexture::set_width(int32_t value)
{
    s_SetWidth.Get()(this, value);
}

int32_t RenderTexture::get_height()
{
    return s_GetHeight.Get()(this);
}

void RenderTexture::set_height(int32_t value)
{
    s_SetHeight.Get()(this, value);
}

// The format crosses as a plain int32_t in both directions, so the enum's numbers have to be the
// engine's.
Experimental::Rendering::GraphicsFormat RenderTexture::get_graphicsFormat()
{
    return static_cast<Experimental::Rendering::GraphicsFormat>(s_GetGraphicsFormat.Get()(this));
}

void RenderTexture::set_graphicsFormat(Experimental::Rendering::GraphicsFormat value)
{
    s_SetGraphicsFormat.Get()(this, static_cast<int32_t>(value));
}

bool RenderTexture::get_sRGB()
{
    return s_GetSRGB.Get()(this);
}

void RenderTexture::set_useMipMap(bool value)
{
    s_SetUseMipMap.Get()(this, value);
}

void RenderTexture::set_autoGenerateMips(bool value)
{
    s_SetAutoGenerateMips.Get()(this, value);
}

void RenderTexture::set_antiAliasing(int32_t value)
{
    RenderTextureCpp::s_SetAntiAliasing.Get()(this, value);
}

// Returns a snapshot: changing it has no effect on the texture until it is given back through
// set_descriptor.
RenderTextureDescriptor RenderTexture::get_descriptor()
{
    RenderTextureDescriptor desc;
    s_GetDescriptor.Get()(this, AsNative(desc));
    return desc;
}

void RenderTexture::set_descriptor(RenderTextureDescriptor desc)
{
    // desc is a by-value parameter, so the address given to the native is that of this call's own
    // copy, not the caller's struct.
    s_SetDescriptor.Get()(this, AsNative(desc));
}

RenderBuffer RenderTexture::get_colorBuffer()
{
    // Zeroed first, so no field is left indeterminate before the native writes to it.
    RenderBuffer buffer{};
    s_GetColorBuffer.Get()(this, reinterpret_cast<ScriptingRenderBuffer*>(&buffer));
    return buffer;
}

RenderBuffer RenderTexture::get_depthBuffer()
{
    RenderBuffer buffer{};
    s_GetDepthBuffer.Get()(this, reinterpret_cast<ScriptingRenderBuffer*>(&buffer));
    return buffer;
}

// FromObject wraps the native's result in a typed reference; a null reference stands for the
// screen's back buffer.
ScriptRuntime::Ref<RenderTexture> RenderTexture::get_active()
{
    return ScriptRuntime::Ref<RenderTexture>::FromObject(s_GetActive.Get()());
}

// A null reference is not filtered out: it is passed on, and that is how drawing is sent back to
// the screen.
void RenderTexture::set_active(ScriptRuntime::Ref<RenderTexture> value)
{
    s_SetActive.Get()(value.Get());
}

// The native gets the address of the local copy. Check the result for null before use, and pair a
// successful call with ReleaseTemporary.
ScriptRuntime::Ref<RenderTexture> RenderTexture::GetTemporary(RenderTextureDescriptor desc)
{
    return ScriptRuntime::Ref<RenderTexture>::FromObject(s_GetTemporary.Get()(AsNative(desc)));
}

// Here depthBuffer is a bit count, as in the constructor with a size, while the overload above
// expects the kind inside its descriptor. A request for 24 reaches the pool as kind 2.
ScriptRuntime::Ref<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depthBuffer,
                                                              Experimental::Rendering::GraphicsFormat format)
{
    RenderTextureDescriptor desc;
    desc.Ctor(width, height, format, depthBuffer);
    // Sharing the other overload keeps a single path to the pool, so both forms build equal
    // requests from equal values.
    return GetTemporary(desc);
}

void RenderTexture::ReleaseTemporary(ScriptRuntime::Ref<RenderTexture> temp)
{
    s_ReleaseTemporary.Get()(temp.Get());
}
} // namespace QuarnEngine

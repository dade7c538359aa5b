// The natives of the script class QuarnEngine.RenderTexture: a new render texture for its script
// object, creation and release of its surfaces, its size, colour format, mipmap, sample-count and
// sRGB settings, its 48-byte descriptor copied in and out whole, the active render texture
// (RenderTexture.active; null is the back buffer), temporary textures from the render buffer manager
// and back (null answers and arguments pass through), and its colour and depth buffers (the texture
// created first). A null receiver or a destroyed texture raises NullReferenceException, except for
// the buffers, which are empty then. Main thread.
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

// The descriptor and the render buffer cross by address; both sides keep to the records of
// Runtime/ScriptingTypes/ScriptBindingRecords.h.

namespace RenderTextureBindingsCpp
{
ScriptingRenderBuffer BufferOf(ScriptingObjectPtr self, bool depth)
{
    RenderTexture* texture = ScriptingObjectWithIntPtrField<RenderTexture>(self).GetPtr();
    if (texture == nullptr)
        return ScriptingRenderBuffer{};
    texture->Create();
    return ScriptingRenderBuffer{texture->GetInstanceID(),
                                 depth ? texture->GetDepthSurface().object : texture->GetColorSurface().object};
}
} // namespace RenderTextureBindingsCpp

namespace RenderTextureBindings
{
void Internal_Create(ScriptingObjectPtr self)
{
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AttachScriptingWrapper(self, texture);
}

bool Create(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RenderTexture>(self).Create();
}

void Release(ScriptingObjectPtr self)
{
    GetNativeOfScriptObject<RenderTexture>(self).Release();
}

bool IsCreated(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RenderTexture>(self).IsCreated();
}

int32_t get_width(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RenderTexture>(self).GetWidth();
}

void set_width(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<RenderTexture>(self).SetWidth(value);
}

// Bits of the depth kind: none, 16 or 24.
int32_t get_depth(ScriptingObjectPtr self)
{
    switch (GetNativeOfScriptObject<RenderTexture>(self).GetDepthFormat())
    {
    case kRTDepth16:
        return 16;
    case kRTDepth24:
        return 24;
    default:
        return 0;
    }
}

// The smallest depth kind that holds the bits asked for (24 above 16).
void set_depth(ScriptingObjectPtr self, int32_t value)
{
    const int32_t kind = value <= 0 ? kRTDepthNone : value <= 16 ? kRTDepth16 : kRTDepth24;
    GetNativeOfScriptObject<RenderTexture>(self).SetDepthFormat(kind);
}

int32_t get_height(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RenderTexture>(self).GetHeight();
}

void set_height(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<RenderTexture>(self).SetHeight(value);
}

int32_t get_graphicsFormat(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RenderTexture>(self).GetGraphicsFormat();
}

void set_graphicsFormat(ScriptingObjectPtr self, int32_t format)
{
    GetNativeOfScriptObject<RenderTexture>(self).SetColorFormat(format);
}

bool get_sRGB(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<RenderTexture>(self).GetSRGB();
}

void SetSRGBReadWrite(ScriptingObjectPtr self, bool srgb)
{
    GetNativeOfScriptObject<RenderTexture>(self).SetSRGBReadWrite(srgb);
}

void set_useMipMap(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<RenderTexture>(self).SetMipMap(value);
}

void set_autoGenerateMips(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<RenderTexture>(self).SetAutoGenerateMips(value);
}

void set_antiAliasing(ScriptingObjectPtr self, int32_t value)
{
    GetNativeOfScriptObject<RenderTexture>(self).SetAntiAliasing(value);
}

void GetDescriptor_Injected(ScriptingObjectPtr self, RenderTextureDescriptor* result)
{
    *result = GetNativeOfScriptObject<RenderTexture>(self).GetRenderTextureDesc();
}

void SetRenderTextureDescriptor_Injected(ScriptingObjectPtr self, RenderTextureDescriptor* desc)
{
    GetNativeOfScriptObject<RenderTexture>(self).SetRenderTextureDescFromScript(*desc);
}

ScriptingObjectPtr GetActive()
{
    RenderTexture* active = RenderTexture::GetActive(0);
    return active != nullptr ? GetOrCreateScriptingWrapper(active) : nullptr;
}

void SetActive(ScriptingObjectPtr rt)
{
    RenderTexture::SetActive(rt != nullptr ? &GetNativeOfScriptObject<RenderTexture>(rt) : nullptr);
}

ScriptingObjectPtr GetTemporary_Internal_Injected(RenderTextureDescriptor* desc)
{
    RenderBufferManager* manager = GetRenderBufferManager();
    if (manager == nullptr || desc == nullptr)
        return nullptr;
    RenderTextureDescriptor request = *desc;
    RenderTexture* texture = manager->GetTempBuffer(request);
    return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
}

void ReleaseTemporary(ScriptingObjectPtr temp)
{
    RenderBufferManager* manager = GetRenderBufferManager();
    if (manager == nullptr)
        return;
    manager->ReleaseTempBuffer(temp != nullptr ? ScriptingObjectWithIntPtrField<RenderTexture>(temp).GetPtr() : nullptr);
}

void GetColorBuffer_Injected(ScriptingObjectPtr self, ScriptingRenderBuffer* result)
{
    *result = RenderTextureBindingsCpp::BufferOf(self, false);
}

void GetDepthBuffer_Injected(ScriptingObjectPtr self, ScriptingRenderBuffer* result)
{
    *result = RenderTextureBindingsCpp::BufferOf(self, true);
}
} // namespace RenderTextureBindings

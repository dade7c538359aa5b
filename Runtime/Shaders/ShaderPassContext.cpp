/*
 * Owns the process-wide pass context and connects it to the device layer. Creation allocates the
 * context and then installs a texture hook; from then on, textures the device layer binds globally
 * land in the context's property sheet, until destruction removes the hook and frees the context.
 */
#include "Runtime/Shaders/ShaderPassContext.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/GfxDevice/GfxGlobalTextureHook.h"

namespace ShaderPassContextCpp
{
ShaderPassContext* s_PassContext = nullptr;

// The device's render-pass emulation binds input attachments as global textures.
void SetGlobalTexture(int32_t propertyID, TextureID texture, TextureDimension dimension)
{
    // A binding that arrives while no context exists is dropped.
    if (s_PassContext != nullptr)
        s_PassContext->properties.SetTextureWithDimension(propertyID, texture, dimension, 0);
}
} // namespace ShaderPassContextCpp
using namespace ShaderPassContextCpp;

ShaderPassContext::ShaderPassContext() : properties(kMemShader)
{
    properties.SetLookupSource(ShaderPropertySource::Global);
}

void ShaderPassContext::CopyFrom(const ShaderPassContext& other)
{
    word = other.word;
    keywords = other.keywords;
    properties.CopyFrom(other.properties);
    applyStencilState = other.applyStencilState;
    commandBufferExecuting = other.commandBufferExecuting;
}

ShaderPassContext* GetShaderPassContext()
{
    return s_PassContext;
}

ShaderPassContext& GetShaderPassContextOrFallback()
{
    if (s_PassContext != nullptr)
        return *s_PassContext;
    // Built on the first call that finds no shared context. Values set on it do not carry over to
    // the shared instance created later.
    static ShaderPassContext fallback;
    return fallback;
}

void CreateShaderPassContext()
{
    if (s_PassContext != nullptr)
        return;
    s_PassContext = QUARN_NEW(ShaderPassContext, kMemShader);
    SetGfxGlobalTextureHook(&SetGlobalTexture);
}

void DestroyShaderPassContext()
{
    if (s_PassContext == nullptr)
        return;
    // Unhooked first, so the device layer cannot write into a context that is being destroyed.
    SetGfxGlobalTextureHook(nullptr);
    // The sheet is a member, not a shared allocation: deleting the context frees it.
    QUARN_DELETE(s_PassContext, kMemShader);
    s_PassContext = nullptr;
}

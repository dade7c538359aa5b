#pragma once
// The shared pass context: the globally enabled keywords and the global shader properties that
// every pass combines with its material's. One instance lives from graphics start-up to shutdown;
// material pass application ORs a material's keywords into it for the length of a pass.
//
// Threads: the main thread.
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdint>

struct ShaderPassContext
{
    uint32_t word = 0; // held for the render code that sets it; copied with the rest
    ShaderKeywordSet keywords;
    ShaderPropertySheet properties;
    bool applyStencilState = true; // pass application sets the stencil state object only while set
    uint8_t commandBufferExecuting = 0; // 1 while a command buffer executes against this context

    ShaderPassContext();
    void CopyFrom(const ShaderPassContext& other);
};

// The shared instance; null outside CreateShaderPassContext and DestroyShaderPassContext.
ShaderPassContext* GetShaderPassContext();
// The shared instance, or (before graphics start-up, in tools and tests) one process-wide stand-in.
ShaderPassContext& GetShaderPassContextOrFallback();
// Creates the shared instance (nothing when it exists) and installs the device layer's global
// texture setter, which writes into its properties.
void CreateShaderPassContext();
void DestroyShaderPassContext();

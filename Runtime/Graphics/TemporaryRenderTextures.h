#pragma once
// Temporary render textures: made on request from a descriptor (created at once, hidden and never
// saved), given back when their user is done with them, and destroyed then; nothing is kept for
// reuse. The camera stack takes its built-in temporaries and intermediates here.
//
// Threads: main thread.
#include "Runtime/Graphics/RenderTexture.h"

#include <cstdint>

// Null, with the texture destroyed, when its surfaces cannot be created.
RenderTexture* GetTemporaryRenderTexture(const RenderTextureDescriptor& desc);
// Null is ignored; a texture not handed out here is refused with an error.
void ReleaseTemporaryRenderTexture(RenderTexture* texture);
// Handed out and not given back.
uint32_t GetTemporaryRenderTextureLiveCount();

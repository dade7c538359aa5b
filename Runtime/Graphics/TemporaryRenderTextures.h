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

// Flags of the explicit form below.
enum TemporaryRenderTextureFlags : uint32_t
{
    kTempRTCubeMap = 0x1,
    kTempRTTwoSliceArray = 0x20,
    kTempRTDynamicallyScalable = 0x40,
};
// The descriptor the explicit form builds: the sizes as given (the caller resolves a camera's size),
// a cube map or a two-slice 2D array by the flags, the dynamically scalable flag, and sRGB as the
// colour format says.
RenderTextureDescriptor MakeTemporaryRenderTextureDesc(int32_t width, int32_t height, int32_t volumeDepth,
                                                       int32_t depthFormat, int32_t colorFormat, uint32_t poolFlags,
                                                       int32_t antiAliasing, uint32_t memorylessMode);
RenderTexture* GetTemporaryRenderTexture(int32_t width, int32_t height, int32_t volumeDepth, int32_t depthFormat,
                                         int32_t colorFormat, uint32_t poolFlags, int32_t antiAliasing,
                                         uint32_t memorylessMode);
// Null is ignored; a texture not handed out here is refused with an error.
void ReleaseTemporaryRenderTexture(RenderTexture* texture);
// Handed out and not given back.
uint32_t GetTemporaryRenderTextureLiveCount();

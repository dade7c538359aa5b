#pragma once
// The Metal device's capabilities: InitMetalGraphicsCaps fills the engine's capability record from
// the Metal device's feature sets, name, OS version and memory before the device object exists,
// and the Metal-only fields the engine's record has no place for into GraphicsCapsMetal.
//
// Threads: the thread that creates the device; read from any thread afterwards.
#include <cstdint>

class GraphicsCaps;
class MTLDevice;

struct GraphicsCapsMetal
{
    int32_t vendorId = 0;
    int32_t deviceId = 0;
    int32_t shaderHardwareTier = 0;
    bool hasAnisoFilter = false;
    bool hasMipMaxLevel = false;
    bool hasMultiSample = false;
    bool hasIndependentBlend = false;
    bool isESClassApi = false;
    bool hasGPUTimerQuery = false;
    bool hasMemorylessAndStoreAndResolve = false;
    bool hasFamily3v2Features = false;
    bool hasFamily2v1Features = false;
    bool wideColorRequested = false;
    bool hasES3Features = false;
    bool hasSRGBTextures = false;
    bool hasNativeDepthTexture = false;
    bool hasPackedDepthStencilTexture = false;
    bool isTileBasedGPU = false;
    bool isPowerVRClassGPU = false;
    bool isDesktopGLLevel = false;
    bool isES2Level = false;
    int32_t defaultLDRColorFormats[2] = {0, 0}; // gamma, linear
    bool hasStoreAndResolve = false;
    bool hasDeferredStoreActions = false;
    bool needsManualMSAAResolve = false;
    bool hasDepthResolve = false;
    bool hasNativeIndirectDraw = false;
    bool createsComputePipelinesFromDescriptors = false;
    bool hasMetalTessellation = false;
    bool labelsFunctions = false;
    bool hasFences = false;
    bool hasHeaps = false;
    bool isAMD = false;
    bool isApple = false;
    bool isIntel = false;
    bool isNVIDIA = false;
    bool splitCommandBufferCommits = false;
    bool canOptimizeContentsForGPUAccess = false;
    bool hasDepthClipMode = false;
    uint32_t osVersion = 0; // major * 10000 + minor * 100 + patch
};
GraphicsCapsMetal& GetGraphicsCapsMetal();

// Prints "Initializing Metal device caps: <name>", then fills caps and GetGraphicsCapsMetal();
// the splitting of command-buffer commits comes from "QUARN_METAL_SPLITTING_CB_COMMITS". The wide
// colour request is the player's display colour-gamut choice (3).
void InitMetalGraphicsCaps(GraphicsCaps& caps, const MTLDevice& device, bool wideColorRequested = false);

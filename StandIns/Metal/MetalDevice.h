#pragma once
// The Metal stand-in's device with its test profile, the system's device, the display layer whose
// drawables are layer textures, and the protocol-method query of the platform's object runtime.
//
// Threads: the system device's profile is set from the main thread before any device is made.
#include "StandIns/Metal/MetalCommands.h"

// What a device reports: tests make devices of other names, feature sets, OS versions and memory.
struct MTLDeviceProfile
{
    std::string name = "Apple A11 GPU";
    std::vector<uint32_t> featureSets = {0, 1, 2, 3, 4, 5, 6, 7};
    uint32_t osVersion = 110400; // major * 10000 + minor * 100 + patch
    uint64_t physicalMemoryMB = 2048;
    std::vector<uint32_t> sampleCounts = {1, 2, 4};
    uint32_t maxThreadsPerThreadgroup = 512; // every compute pipeline's maxTotalThreadsPerThreadgroup
};

class MTLDevice : public MTLObject
{
public:
    explicit MTLDevice(MTLDeviceProfile profile) : m_Profile(std::move(profile)) {}
    const char* className() const override { return "MTLDevice"; }
    const std::string& name() const { return m_Profile.name; }
    const MTLDeviceProfile& profile() const { return m_Profile; }
    bool supportsFeatureSet(uint32_t featureSet) const;
    bool supportsTextureSampleCount(uint32_t count) const;

    // Each new* call hands out one reference.
    MTLBuffer* newBufferWithLength(size_t length, uint32_t options);
    MTLBuffer* newBufferWithBytes(const void* bytes, size_t length, uint32_t options);
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor& descriptor);
    MTLSamplerState* newSamplerStateWithDescriptor(const MTLSamplerDescriptor& descriptor);
    MTLLibrary* newLibraryWithSource(const std::string& source);
    // Null with the error filled while a library failure is set (MTLSetLibraryFailure); every
    // library made is shown to the library observer first.
    MTLLibrary* newLibraryWithSource(const std::string& source, const MTLCompileOptions& options,
                                     MTLCompileError& error);
    MTLRenderPipelineState* newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor);
    // Null with the error filled when the descriptor has no vertex function or a pipeline failure
    // is set (MTLSetPipelineFailure); each state made counts in MTLRenderPipelineStatesMade.
    MTLRenderPipelineState* newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor,
                                                                 MTLCompileError& error);
    // Null unless the function is a kernel.
    MTLComputePipelineState* newComputePipelineStateWithFunction(const MTLFunction& function);
    // Null with the error filled unless the function is a kernel, or while a pipeline failure is set.
    MTLComputePipelineState* newComputePipelineStateWithFunction(const MTLFunction& function, MTLCompileError& error);
    MTLComputePipelineState* newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor& descriptor,
                                                                   MTLCompileError& error);
    MTLDepthStencilState* newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& descriptor);
    MTLHeap* newHeapWithDescriptor(const MTLHeapDescriptor& descriptor);
    MTLSizeAndAlign heapBufferSizeAndAlignWithLength(size_t length, uint32_t) const
    {
        return MTLHeapBufferSizeAndAlign(length);
    }
    MTLSizeAndAlign heapTextureSizeAndAlignWithDescriptor(const MTLTextureDescriptor& descriptor) const
    {
        return MTLHeapTextureSizeAndAlign(descriptor);
    }
    MTLFence* newFence();
    MTLCommandQueue* newCommandQueue();

private:
    MTLDeviceProfile m_Profile;
};

// Tests make compiles fail with the description and reason; an empty description ends it.
void MTLSetLibraryFailure(const std::string& description, const std::string& reason);
void MTLSetLibraryObserver(std::function<void(const MTLLibrary&)> observer);
// Tests make render pipeline creation fail the same way; an empty description ends it.
void MTLSetPipelineFailure(const std::string& description, const std::string& reason);
// Render pipeline states made since start-up.
size_t MTLRenderPipelineStatesMade();

// The system's default device (one reference), or null when the system has none.
MTLDevice* MTLCreateSystemDefaultDevice();
// The profile the system's device is made from; null: the system has no Metal device. The layer
// starts with the default profile.
void MTLSetSystemDeviceProfile(const MTLDeviceProfile* profile);
// The OS version of the system's profile (0 without a device).
uint32_t MTLSystemOSVersion();

// Whether a protocol declares a selector as a required instance method (the runtime's
// protocol_getMethodDescription): "setLabel:" of "MTLFunction" and "optimizeContentsForGPUAccess:"
// of "MTLBlitCommandEncoder" are; anything else is not.
bool MTLProtocolDeclaresRequiredMethod(const char* protocol, const char* selector);

class MTLDrawable : public MTLObject
{
public:
    MTLDrawable(MTLTexture* texture, uint64_t frame) : m_Texture(texture), m_Frame(frame) {}
    ~MTLDrawable() override { MTLRelease(m_Texture); }
    const char* className() const override { return "MTLDrawable"; }
    MTLTexture* texture() const { return m_Texture; }
    uint64_t frame() const { return m_Frame; }
    bool presented = false;

private:
    MTLTexture* m_Texture;
    uint64_t m_Frame;
};

// The display's layer: one drawable a frame, its texture of the layer's size and pixel format.
class MTLDisplayLayer : public MTLObject
{
public:
    MTLDisplayLayer(MTLDevice& device, uint32_t width, uint32_t height, MTLPixelFormat format);
    ~MTLDisplayLayer() override;
    const char* className() const override { return "MTLDisplayLayer"; }
    // The frame's drawable (not retained for the caller); the same one until NextFrame.
    MTLDrawable* nextDrawable();
    void NextFrame();
    uint64_t frameCount() const { return m_Frame; }
    // Drawables made from now on are framebuffer-only (Metal's layers default to it; the player's
    // setting decides here, off unless set).
    bool framebufferOnly = false;

private:
    MTLDevice& m_Device;
    MTLTextureDescriptor m_Descriptor;
    MTLDrawable* m_Current = nullptr;
    uint64_t m_Frame = 0;
};

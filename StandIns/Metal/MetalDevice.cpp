/*
 * Turns a device's profile and a few process-wide settings into Metal objects, or into the
 * failures tests ask for. MTLCreateSystemDefaultDevice copies the system profile into a new
 * device, whose support queries then read that copy. Library and pipeline creation that reports an
 * error first looks at failure texts kept under s_LibraryMutex; the system profile has a mutex of
 * its own. The display layer makes its drawables' textures through the device, keeps the current
 * drawable's reference and drops it in NextFrame.
 */
#include "StandIns/Metal/MetalDevice.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace MetalDeviceCpp
{
std::mutex s_ProfileMutex;
std::optional<MTLDeviceProfile> s_SystemProfile = MTLDeviceProfile(); // s_ProfileMutex
} // namespace MetalDeviceCpp

bool MTLDevice::supportsFeatureSet(uint32_t featureSet) const
{
    const auto& sets = m_Profile.featureSets;
    return std::find(sets.begin(), sets.end(), featureSet) != sets.end();
}

// Exact membership, not a maximum: with the default counts 1, 2 and 4, asking for 4 gives true,
// while 3 and 8 give false.
bool MTLDevice::supportsTextureSampleCount(uint32_t count) const
{
    const auto& counts = m_Profile.sampleCounts;
    return std::find(counts.begin(), counts.end(), count) != counts.end();
}

MTLBuffer* MTLDevice::newBufferWithLength(size_t length, uint32_t options)
{
    return new MTLBuffer(length, options);
}

MTLBuffer* MTLDevice::newBufferWithBytes(const void* bytes, size_t length, uint32_t options)
{
    MTLBuffer* buffer = new MTLBuffer(length, options);
    // memcpy needs valid pointers even for zero bytes, so null or empty input skips the copy and
    // still yields a buffer of the given length.
    if (bytes != nullptr && length > 0)
        memcpy(buffer->contents(), bytes, length);
    return buffer;
}

MTLTexture* MTLDevice::newTextureWithDescriptor(const MTLTextureDescriptor& descriptor)
{
    // Callers must be ready for null here; the display layer's nextDrawable tests for it.
    if (descriptor.width == 0 || descriptor.height == 0 || descriptor.pixelFormat == MTLPixelFormatInvalid)
        return nullptr;
    return new MTLTexture(descriptor);
}

MTLSamplerState* MTLDevice::newSamplerStateWithDescriptor(const MTLSamplerDescriptor& descriptor)
{
    return new MTLSamplerState(descriptor);
}

// Neither looks at the failure set by MTLSetLibraryFailure nor calls the observer; the overload
// with an error does both.
MTLLibrary* MTLDevice::newLibraryWithSource(const std::string& source)
{
    return new MTLLibrary(source);
}

namespace MetalDeviceCpp
{
// Guards the library and pipeline failure texts and the observer. The pipeline count is atomic and
// is used without it.
std::mutex s_LibraryMutex;
std::string s_FailureDescription, s_FailureReason;
std::function<void(const MTLLibrary&)> s_LibraryObserver;
std::string s_PipelineFailureDescription, s_PipelineFailureReason;
std::atomic<size_t> s_PipelinesMade{0};
} // namespace MetalDeviceCpp

void MTLSetLibraryFailure(const std::string& description, const std::string& reason)
{
    std::lock_guard<std::mutex> lock(MetalDeviceCpp::s_LibraryMutex);
    MetalDeviceCpp::s_FailureDescription = description;
    MetalDeviceCpp::s_FailureReason = reason;
}

void MTLSetLibraryObserver(std::function<void(const MTLLibrary&)> observer)
{
    std::lock_guard<std::mutex> lock(MetalDeviceCpp::s_LibraryMutex);
    MetalDeviceCpp::s_LibraryObserver = std::move(observer);
}

MTLLibrary* MTLDevice::newLibraryWithSource(const std::string& source, const MTLCompileOptions& options,
                                            MTLCompileError& error)
{
    using namespace MetalDeviceCpp;
    std::lock_guard<std::mutex> lock(s_LibraryMutex);
    error = {};
    if (!s_FailureDescription.empty())
    {
        error = {true, s_FailureDescription, s_FailureReason};
        return nullptr;
    }
    auto* library = new MTLLibrary(source, options);
    // The observer runs with s_LibraryMutex held, and std::mutex is not recursive: from inside it,
    // making a pipeline, using this overload or changing the failure or observer settings would
    // deadlock.
    if (s_LibraryObserver)
        s_LibraryObserver(*library);
    return library;
}

MTLRenderPipelineState* MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor)
{
    MTLCompileError error;
    return newRenderPipelineStateWithDescriptor(descriptor, error);
}

MTLRenderPipelineState* MTLDevice::newRenderPipelineStateWithDescriptor(const MTLRenderPipelineDescriptor& descriptor,
                                                                        MTLCompileError& error)
{
    using namespace MetalDeviceCpp;
    // Cleared first, because error.present decides the result below and a value left from the
    // caller's earlier call would read as a new failure.
    error = {};
    {
        // The lock lasts just long enough to copy both texts, so they come from the same
        // MTLSetPipelineFailure call.
        std::lock_guard<std::mutex> lock(s_LibraryMutex);
        if (!s_PipelineFailureDescription.empty())
            error = {true, s_PipelineFailureDescription, s_PipelineFailureReason};
    }
    // A set failure wins: with one set and no vertex function, the error carries the set texts,
    // not these.
    if (!error.present && descriptor.vertexFunction == nullptr)
        error = {true, "Vertex function is not set", "A render pipeline needs a vertex function."};
    if (error.present)
        return nullptr;
    // Reached on success only, so refused descriptors do not count, and neither do compute
    // pipelines. Relaxed order is enough since no other data is published through the number.
    s_PipelinesMade.fetch_add(1, std::memory_order_relaxed);
    return new MTLRenderPipelineState(descriptor);
}

// Compute pipelines fail too while this is set, as they read the same two texts.
void MTLSetPipelineFailure(const std::string& description, const std::string& reason)
{
    std::lock_guard<std::mutex> lock(MetalDeviceCpp::s_LibraryMutex);
    MetalDeviceCpp::s_PipelineFailureDescription = description;
    MetalDeviceCpp::s_PipelineFailureReason = reason;
}

size_t MTLRenderPipelineStatesMade()
{
    return MetalDeviceCpp::s_PipelinesMade.load(std::memory_order_relaxed);
}

MTLComputePipelineState* MTLDevice::newComputePipelineStateWithFunction(const MTLFunction& function)
{
    MTLCompileError error;
    return newComputePipelineStateWithFunction(function, error);
}

MTLComputePipelineState* MTLDevice::newComputePipelineStateWithFunction(const MTLFunction& function,
                                                                        MTLCompileError& error)
{
    // Wrapping the function in an otherwise default descriptor puts both forms through the same
    // checks.
    MTLComputePipelineDescriptor descriptor;
    descriptor.computeFunction = &function;
    return newComputePipelineStateWithDescriptor(descriptor, error);
}

MTLComputePipelineState*
MTLDevice::newComputePipelineStateWithDescriptor(const MTLComputePipelineDescriptor& descriptor, MTLCompileError& error)
{
    using namespace MetalDeviceCpp;
    error = {};
    {
        std::lock_guard<std::mutex> lock(s_LibraryMutex);
        if (!s_PipelineFailureDescription.empty())
            error = {true, s_PipelineFailureDescription, s_PipelineFailureReason};
    }
    const MTLFunction* function = descriptor.computeFunction;
    // The null test must come before functionType(), and it also makes the function->name() call
    // below valid, since a null function always ends in an error.
    if (!error.present && (function == nullptr || function->functionType() != MTLFunctionType::Kernel))
        error = {true, "Compute function is not a kernel", "A compute pipeline needs a kernel function."};
    if (error.present)
        return nullptr;
    // The thread limit is the device profile's (512 by default), whatever the function or
    // descriptor.
    return new MTLComputePipelineState(function->name(), descriptor, m_Profile.maxThreadsPerThreadgroup);
}

MTLDepthStencilState* MTLDevice::newDepthStencilStateWithDescriptor(const MTLDepthStencilDescriptor& descriptor)
{
    return new MTLDepthStencilState(descriptor);
}

MTLHeap* MTLDevice::newHeapWithDescriptor(const MTLHeapDescriptor& descriptor)
{
    if (descriptor.size == 0)
        return nullptr;
    return new MTLHeap(descriptor);
}

MTLFence* MTLDevice::newFence()
{
    return new MTLFence();
}

MTLCommandQueue* MTLDevice::newCommandQueue()
{
    return new MTLCommandQueue();
}

MTLDevice* MTLCreateSystemDefaultDevice()
{
    std::lock_guard<std::mutex> lock(MetalDeviceCpp::s_ProfileMutex);
    if (!MetalDeviceCpp::s_SystemProfile)
        return nullptr;
    // The device gets its own copy of the profile, so a later MTLSetSystemDeviceProfile changes
    // new devices but not this one.
    return new MTLDevice(*MetalDeviceCpp::s_SystemProfile);
}

void MTLSetSystemDeviceProfile(const MTLDeviceProfile* profile)
{
    std::lock_guard<std::mutex> lock(MetalDeviceCpp::s_ProfileMutex);
    if (profile != nullptr)
        MetalDeviceCpp::s_SystemProfile = *profile;
    else
        MetalDeviceCpp::s_SystemProfile.reset();
}

uint32_t MTLSystemOSVersion()
{
    std::lock_guard<std::mutex> lock(MetalDeviceCpp::s_ProfileMutex);
    // Reads the current system profile, not a made device's: the default 110400 stands for 11.4.0.
    return MetalDeviceCpp::s_SystemProfile ? MetalDeviceCpp::s_SystemProfile->osVersion : 0;
}

bool MTLProtocolDeclaresRequiredMethod(const char* protocol, const char* selector)
{
    static const std::pair<const char*, const char*> kDeclared[] = {
        {"MTLFunction", "setLabel:"}, {"MTLBlitCommandEncoder", "optimizeContentsForGPUAccess:"}};
    // strcmp must not be given null. The match is exact, so "setLabel" without its colon is not
    // found.
    if (protocol == nullptr || selector == nullptr)
        return false;
    for (const auto& [name, method] : kDeclared)
        if (strcmp(name, protocol) == 0 && strcmp(method, selector) == 0)
            return true;
    return false;
}

MTLDisplayLayer::MTLDisplayLayer(MTLDevice& device, uint32_t width, uint32_t height, MTLPixelFormat format)
    : m_Device(device)
{
    // nextDrawable makes textures through this device for as long as the layer lives, so the layer
    // holds a reference, given back in the destructor.
    m_Device.retain();
    m_Descriptor.width = width;
    m_Descriptor.height = height;
    m_Descriptor.pixelFormat = format;
    m_Descriptor.usage = 4; // render target
    m_Descriptor.storageMode = MTLStorageMode::Private;
}

MTLDisplayLayer::~MTLDisplayLayer()
{
    MTLRelease(m_Current);
    m_Device.release();
}

MTLDrawable* MTLDisplayLayer::nextDrawable()
{
    if (m_Current == nullptr)
    {
        // The drawable takes over the new texture's one reference and releases it in its
        // destructor. It carries the frame number of its making: 0 at first, 2 after two NextFrame
        // calls.
        m_Current = new MTLDrawable(m_Device.newTextureWithDescriptor(m_Descriptor), m_Frame);
        // A layer of zero width or height gets a drawable without a texture. The flag is read here
        // once, so changing framebufferOnly later leaves the current drawable as it is.
        if (m_Current->texture() != nullptr)
            m_Current->texture()->setFramebufferOnly(framebufferOnly);
    }
    return m_Current;
}

void MTLDisplayLayer::NextFrame()
{
    // Drops the layer's reference; the count advances even if no drawable was asked for in the
    // frame.
    MTLRelease(m_Current);
    ++m_Frame;
}

#pragma once
// The process-wide Metal state the Metal device's parts share: the descriptor classes looked up by
// name in the framework bundle, the Metal device in use, the completed frame index, the frame
// index, and the native-plugin interface tables.
//
// Threads: written on the device's thread during its start-up; completedFrameIndex by completion
// handlers on the layer's completion thread.
#include <atomic>
#include <cstdint>
#include <vector>

class MTLBundle;
class MTLCommandBuffer;
class MTLCommandEncoder;
class MTLDevice;
class MTLRenderPassDescriptor;
class MTLTexture;
struct MTLClass;
struct RenderSurfaceBase;

// The descriptor classes, in the order of the class table.
enum class MetalClass : int32_t
{
    DepthStencilDescriptor,
    StencilDescriptor,
    RenderPipelineDescriptor,
    ComputePipelineDescriptor,
    RenderPipelineColorAttachmentDescriptor,
    RenderPassDescriptor,
    RenderPassAttachmentDescriptor,
    RenderPassColorAttachmentDescriptor,
    RenderPassDepthAttachmentDescriptor,
    RenderPassStencilAttachmentDescriptor,
    SamplerDescriptor,
    VertexDescriptor,
    VertexAttributeDescriptor,
    VertexBufferLayoutDescriptor,
    TextureDescriptor,
    CompileOptions,
    StageInputOutputDescriptor,
    HeapDescriptor,
    BufferLayoutDescriptor,
    AttributeDescriptor,
    CaptureManager,
    Count,
};
// The class names, in the same order.
extern const char* const kMetalClassNames[static_cast<int32_t>(MetalClass::Count)];

struct MetalGlobals
{
    std::vector<const char*> debugGroupNames; // the pushed debug groups, re-pushed by each encoder
    const MTLClass* classes[static_cast<int32_t>(MetalClass::Count)] = {};
    MTLDevice* device = nullptr; // retained while the device lives
    std::atomic<int32_t> completedFrameIndex{0};
    bool suppressDrawable = false;
};
MetalGlobals& GetMetalGlobals();
// The frame index resources record their last use under; starts at 1.
std::atomic<int32_t>& GetMetalFrameIndex();

// The framework bundle (the platform's loaded Metal framework).
const MTLBundle& GetMetalFrameworkBundle();
// Fills the class table from the framework bundle.
void LoadMetalClasses();
const MTLClass* GetMetalClass(MetalClass which);

// The native-plugin interface: ten functions, in this order. Objects are handed out without a
// reference of their own (the stand-in has no autorelease pools): valid while the engine holds them.
struct MetalPluginInterface
{
    const MTLBundle* (*GetMetalBundle)();
    MTLDevice* (*GetMetalDevice)();
    MTLCommandBuffer* (*GetCurrentCommandBuffer)();
    MTLCommandEncoder* (*GetCurrentCommandEncoder)();
    void (*EndCurrentEncoder)();
    MTLRenderPassDescriptor* (*CopyCurrentRenderPassDescriptor)();
    RenderSurfaceBase* (*ResolveRenderBuffer)(void* renderBuffer);
    MTLTexture* (*GetRenderBufferTexture)(RenderSurfaceBase* surface);
    MTLTexture* (*GetRenderBufferResolvedTexture)(RenderSurfaceBase* surface);
    MTLTexture* (*GetRenderBufferStencilTexture)(RenderSurfaceBase* surface);
};
// The two identifiers the interface is registered under, each (first half, second half).
constexpr uint64_t kMetalPluginInterfaceGUIDs[2][2] = {{0x992C8EAEA95811E5ull, 0x9A62C4B5B9876117ull},
                                                       {0x29F8F3D03833465Eull, 0x92138551C15D823Dull}};
// Adds both copies of the interface to the plugin interface registry (a second call adds nothing).
void RegisterMetalPluginInterface();

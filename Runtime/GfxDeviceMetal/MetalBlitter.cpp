/*
 * Draws a texture onto a target texture as one quad in a render pass of its own, stretched or
 * fitted with black bars. Prepare has to come first: it creates the shaders and quad buffers once,
 * remembers the target and keeps a pipeline matching the target's pixel format. Blit then draws to
 * that remembered target and does nothing without one. BlitTextureID only looks up the Metal
 * texture behind an engine texture and passes it on to Blit.
 */
#include "Runtime/GfxDeviceMetal/MetalBlitter.h"

#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/GfxDeviceMetal/TexturesMetal.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "StandIns/Metal/Metal.h"

#include <cstring>

namespace MetalBlitterCpp
{
// Position in xy, texture coordinate in zw; the sampler clamps and filters linearly.
constexpr const char kBlitSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct BlitInput { float4 position [[attribute(0)]]; };
struct BlitVarying { float4 position [[position]]; float2 uv; };
vertex BlitVarying vprog(BlitInput in [[stage_in]])
{
    BlitVarying out;
    out.position = float4(in.position.xy, 0.0, 1.0);
    out.uv = in.position.zw;
    return out;
}
constexpr sampler blitSampler(address::clamp_to_edge, filter::linear);
fragment half4 fshader(BlitVarying in [[stage_in]], texture2d<half> source [[texture(0)]])
{
    return source.sample(blitSampler, in.uv);
}
)";
constexpr const char* kVertexName = "vprog";
constexpr const char* kFragmentName = "fshader";
constexpr const char* kPipelineLabel = "Final Blit";
// Four corners as x, y, u, v: top left, bottom left, bottom right, top right. v runs against y, so
// the top edge at y = 1 samples v = 0.
constexpr float kQuadVertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
// Two triangles that share the diagonal between corners 0 and 2.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};
constexpr uint32_t kVertexFormatFloat4 = 31; // MTLVertexFormatFloat4
// One vertex is four floats, so this must change together with the quad's layout and the attribute
// format.
constexpr uint32_t kVertexStride = 16;
constexpr uint32_t kPrimitiveTriangle = 3;
constexpr uint32_t kIndexTypeUInt16 = 0;
constexpr uint32_t kCullNone = 0;
constexpr double kOpaqueBlack[4] = {0.0, 0.0, 0.0, 1.0};

bool IsPlain2D(const MTLTexture& texture)
{
    return texture.textureType() == MTLTextureType::Type2D;
}

// The texture types from which one slice, array layer or cube face can be viewed as a 2D texture.
// Blit refuses the others.
bool HasTwoDimensionalSlices(const MTLTexture& texture)
{
    const MTLTextureType type = texture.textureType();
    return type == MTLTextureType::Type2D || type == MTLTextureType::Type2DArray || type == MTLTextureType::TypeCube;
}

// 256 at level 3 gives 32, while 5 at level 3 shifts to 0 and is raised to 1, as the smallest mip
// extent is 1. The level must be below 32 for the shift to be defined.
uint32_t LevelExtent(uint32_t size, uint32_t level)
{
    const uint32_t shifted = size >> level;
    return shifted != 0 ? shifted : 1;
}
} // namespace MetalBlitterCpp

namespace metal
{
// Finds the largest centred rectangle with the source's proportions. For 1920 x 1080 in 1000 x
// 1000, wide is 1920000 and tall 1080000, so the width is 1000, the height 1080000 / 1920 = 562
// and y is 219.
RectInt FitBlitRectangle(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight)
{
    RectInt rect;
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return rect;
    // Compares the two aspect ratios by cross-multiplying, which avoids rounding; 64 bits keep the
    // products from overflowing.
    const int64_t wide = int64_t{sourceWidth} * targetHeight;
    const int64_t tall = int64_t{sourceHeight} * targetWidth;
    // The source is narrower than the target, so it fills the height and the bars go left and
    // right: 1080 x 1920 in 1000 x 1000 becomes 562 wide.
    if (wide < tall)
    {
        rect.height = targetHeight;
        rect.width = static_cast<int32_t>(wide / sourceHeight);
    }
    else
    {
        rect.width = targetWidth;
        rect.height = static_cast<int32_t>(tall / sourceWidth);
    }
    rect.x = (targetWidth - rect.width) / 2;
    rect.y = (targetHeight - rect.height) / 2;
    return rect;
}

Blitter::~Blitter()
{
    MTLRelease(m_VertexFunction);
    MTLRelease(m_FragmentFunction);
    MTLRelease(m_Vertices);
    MTLRelease(m_Indices);
    MTLRelease(m_Pipeline);
    MTLRelease(m_Target);
}

bool Blitter::CreateResources()
{
    using namespace MetalBlitterCpp;
    // Creation is tried once. After a failure, later calls return false at once instead of
    // compiling the shader again.
    if (m_ResourcesTried)
        return m_VertexFunction != nullptr;
    m_ResourcesTried = true;
    MTLDevice* device = GetMetalGlobals().device;
    // The length leaves out the terminating null of the literal.
    MTLLibrary* library = CompileShaderLibrary(kBlitSource, sizeof(kBlitSource) - 1, kMetalNoRemapKey);
    if (device == nullptr || library == nullptr)
    {
        // The device may be the missing one, so a library that did compile is released here.
        MTLRelease(library);
        return false;
    }
    m_VertexFunction = GetShaderEntryPoint(*library, kVertexName);
    m_FragmentFunction = GetShaderEntryPoint(*library, kFragmentName);
    library->release();
    m_Vertices = device->newBufferWithBytes(kQuadVertices, sizeof(kQuadVertices), 0);
    m_Indices = device->newBufferWithBytes(kQuadIndices, sizeof(kQuadIndices), 0);
    MTLVertexAttributeDescriptorFields position;
    position.format = kVertexFormatFloat4;
    position.offset = 0;
    position.bufferIndex = 0;
    m_VertexDescriptor.setAttribute(position, 0);
    MTLVertexBufferLayoutDescriptorFields layout;
    layout.stride = kVertexStride;
    layout.stepFunction = MTLVertexStepFunction::PerVertex;
    layout.stepRate = 1;
    m_VertexDescriptor.setLayout(layout, 0);
    return m_VertexFunction != nullptr;
}

bool Blitter::Prepare(GfxDeviceMetal& owner, MTLTexture* target)
{
    using namespace MetalBlitterCpp;
    // A null target leaves the previous target and pipeline in place, and the result then only
    // tells whether the vertex function exists.
    if (!CreateResources() || target == nullptr)
        return m_VertexFunction != nullptr;
    // The pipeline is tied to the target's pixel format, so a new target with the same format only
    // replaces the reference.
    if (m_Target != nullptr && m_Target->pixelFormat() == target->pixelFormat())
    {
        MTLAssign(m_Target, target);
        return true;
    }
    MTLRenderPipelineDescriptor descriptor;
    descriptor.sampleCount = 1;
    MTLPipelineColorAttachment color;
    color.pixelFormat = target->pixelFormat();
    color.blendingEnabled = owner.PreservesFramebufferAlpha();
    descriptor.setColorAttachment(color, 0);
    descriptor.vertexFunction = m_VertexFunction;
    descriptor.fragmentFunction = m_FragmentFunction;
    descriptor.vertexDescriptor = m_VertexDescriptor;
    descriptor.pipelineLabel = kPipelineLabel;
    MTLRelease(m_Pipeline);
    MTLCompileError error;
    if (MTLDevice* device = GetMetalGlobals().device)
        m_Pipeline = device->newRenderPipelineStateWithDescriptor(descriptor, error);
    if (m_Pipeline == nullptr)
        PrintConsoleMessage("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                            error.localizedFailureReason.c_str());
    MTLAssign(m_Target, target);
    return true;
}

void Blitter::BlitTextureID(GfxDeviceMetal& device, TextureID source, bool fit)
{
    const MetalTextureRecord* record = TexturesMetal::GetRecord(source);
    if (record == nullptr)
        return;
    // The resolved texture is preferred when the record has one.
    MTLTexture* texture = record->resolvedTexture != nullptr ? record->resolvedTexture : record->texture;
    if (texture != nullptr)
        Blit(device, texture, 0, 0, 0, 0, fit);
}

void Blitter::Blit(GfxDeviceMetal& device, MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel,
                   uint32_t targetSlice, uint32_t targetLevel, bool fit)
{
    using namespace MetalBlitterCpp;
    if (source == nullptr || m_Target == nullptr)
        return;
    MTLTexture* drawn = source;
    MTLTexture* view = nullptr;
    // The shader samples a plain 2D texture at its base level, so any other slice, level or type
    // goes through a 2D view of exactly one level and one slice.
    if (!IsPlain2D(*source) || sourceSlice != 0 || sourceLevel != 0)
    {
        if (!HasTwoDimensionalSlices(*source))
            return;
        view = source->newTextureViewWithPixelFormat(source->pixelFormat(), MTLTextureType::Type2D, sourceLevel, 1,
                                                     sourceSlice, 1);
        if (view == nullptr)
            return;
        drawn = view;
    }
    // Comes after the early returns, so a refused blit does not interrupt the current render pass.
    device.EndCurrentRenderPass(true);
    MetalCommandContext& context = device.GetCommandContext();
    const int32_t targetWidth = static_cast<int32_t>(LevelExtent(m_Target->width(), targetLevel));
    const int32_t targetHeight = static_cast<int32_t>(LevelExtent(m_Target->height(), targetLevel));
    RectInt rect{0, 0, targetWidth, targetHeight};
    if (fit)
        rect = FitBlitRectangle(static_cast<int32_t>(drawn->width()), static_cast<int32_t>(drawn->height()),
                                targetWidth, targetHeight);
    // A fitted image that leaves bars needs a clear. Otherwise the quad covers the whole level and
    // its old contents need not be loaded.
    const bool clear = rect != RectInt{0, 0, targetWidth, targetHeight};

    const MTLClass* type = GetMetalClass(MetalClass::RenderPassDescriptor);
    // The descriptor comes from the registered class when there is one, and from plain new
    // otherwise.
    auto* pass = type != nullptr ? static_cast<MTLRenderPassDescriptor*>(type->alloc_init()) : new MTLRenderPassDescriptor();
    MTLPassAttachment& attachment = pass->colorAttachments[0];
    attachment.texture = m_Target;
    attachment.slice = targetSlice;
    attachment.level = targetLevel;
    attachment.loadAction = clear ? MTLLoadAction::Clear : MTLLoadAction::DontCare;
    attachment.storeAction = MTLStoreAction::Store;
    std::memcpy(attachment.clearValue, kOpaqueBlack, sizeof(kOpaqueBlack));
    // Metal allows one open encoder per command buffer, so the compute encoder must end before the
    // render encoder begins.
    context.EndComputeEncoder();
    context.BeginRenderEncoder(pass);
    if (MTLRenderCommandEncoder* encoder = context.GetRenderEncoder())
    {
        // The quad spans all of clip space, so the viewport alone places the fitted image. Without
        // this call Metal's default viewport covers the whole attachment.
        if (clear)
            encoder->setViewport(rect.x, rect.y, rect.width, rect.height, 0.0, 1.0);
        encoder->setRenderPipelineState(m_Pipeline);
        encoder->setCullMode(kCullNone);
        encoder->setVertexBuffer(m_Vertices, 0, 0);
        encoder->setFragmentTexture(drawn, 0);
        encoder->drawIndexedPrimitives(kPrimitiveTriangle, 6, kIndexTypeUInt16, m_Indices, 0, 1);
    }
    context.EndRenderPass();
    // Released only after the pass that draws from it has ended; it is null when the source was
    // drawn directly.
    MTLRelease(view);
}
} // namespace metal

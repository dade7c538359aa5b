// The Metal device's texture readback: the back buffer or the active render target read to the
// CPU (the open pass ends, a private texture is first copied into a shared one, the command buffer
// is submitted and waited for), and grabs of the active target into a render texture, on the GPU
// when the pixel formats match. Engine images are bottom-up: unless the projection is inverted the
// rectangle is taken from the bottom of the texture and its rows are flipped.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/Graphics/FramebufferDepthPolicy.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/Metal/Metal.h"

namespace TextureReadbackMetalCpp
{
constexpr const char* kWriteOnlyBackBuffer =
    "Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only Backbuffer' in PlayerSettings.";
constexpr const char* kOutOfBounds = "Reading pixels out of bounds of the current active render texture";
constexpr const char* kMultisampledGrab =
    "Metal: GrabPass was requested with MSAA RenderTarget and MTLStoreActionStoreAndMultisampleResolve not "
    "supported.\nThis will result in MSAA rt being resolved but not stored, hence rendering to it after GrabPass "
    "will be broken.";

MTLTexture* ReadableTexture(const RenderSurfaceMetal& surface)
{
    // A multisampled texture cannot be read with getBytes, so the resolved texture wins whenever
    // the surface has one.
    return surface.resolvedTexture != nullptr ? surface.resolvedTexture : surface.texture;
}

bool IsPrivate(const MTLTexture& texture)
{
    // The CPU cannot reach the memory of either mode: getBytes and replaceRegion need a shared
    // texture in between.
    return texture.storageMode() == MTLStorageMode::Private || texture.storageMode() == MTLStorageMode::Memoryless;
}

// A shared texture of the same shape (one reference), or null without a device.
MTLTexture* NewSharedClone(const MTLTexture& source)
{
    MTLDevice* device = GetMetalGlobals().device;
    if (device == nullptr)
        return nullptr;
    MTLTextureDescriptor descriptor;
    // Assigning through the base type copies the whole set of descriptor fields at once; the
    // storage mode is overridden afterwards, so the order of these two lines matters.
    static_cast<MTLTextureDescriptorFields&>(descriptor) = source.descriptor();
    descriptor.storageMode = MTLStorageMode::Shared;
    return device->newTextureWithDescriptor(descriptor);
}

} // namespace TextureReadbackMetalCpp

// Returns the rows in the order the texture stores them, top row first; a caller that wants a
// bottom-up image flips them itself. When nothing can be read, the result still has its format and
// size and is filled with zeros, so callers can go on without a null check.
GfxDeviceMetal::ReadPixelsResult GfxDeviceMetal::ReadSurfacePixels(RenderSurfaceMetal& surface, int32_t x, int32_t y,
                                                                   int32_t width, int32_t height)
{
    using namespace TextureReadbackMetalCpp;
    ReadPixelsResult result;
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    // Both marks must be set before the pass ends, because the store actions are decided at that
    // point; contents not marked as needed could be dropped instead of stored.
    if (set.colorCount > 0)
        m_Context.SetAttachmentContentsNeeded(set.color[0], true);
    m_Context.SetAttachmentContentsNeeded(&surface, true);
    // Ending the pass performs a pending clear; the screen's surface takes its drawable then.
    EndCurrentRenderPass(true);
    MTLTexture* source = ReadableTexture(surface);
    // A framebuffer-only texture is neither copied nor read.
    MTLTexture* shared = nullptr;
    const bool framebufferOnly = source != nullptr && source->isFramebufferOnly();
    if (source != nullptr && !framebufferOnly && IsPrivate(*source))
    {
        // The clone receives every slice and level, not just the rectangle, so the region and the
        // cube face used below are the same for either texture.
        shared = NewSharedClone(*source);
        MTLBlitCommandEncoder* blit = shared != nullptr ? m_Context.GetBlitEncoder() : nullptr;
        if (blit != nullptr)
            CopyMetalTextureContents(*blit, *source, *shared);
        m_Context.EndBlitEncoder();
    }
    // getBytes reads memory directly and does not wait for the GPU. Without a completed command
    // buffer it could return what the texture held before the pass or the blit.
    m_Context.Commit(MetalCommitWait::Completed);
    // Turns a rectangle measured from the bottom into one measured from the top. With a surface
    // 100 high, y = 10 and height = 20 give 100 - 10 - 20 = 70, so rows 70 to 89 are read.
    if (!GetInvertProjectionMatrix())
        y = static_cast<int32_t>(surface.height) - y - height;
    // Without a texture the format comes from the surface, so that the zeroed result still has a
    // valid layout.
    const uint32_t pixelFormat = source != nullptr ? source->pixelFormat() : GetSurfacePixelFormat(&surface);
    result.image.format = GetReadbackTextureFormat(pixelFormat);
    result.image.width = width;
    result.image.height = height;
    result.image.rowPitch = GetTextureFormatRowBytes(width, result.image.format);
    // The zeros are what the caller sees if the read below is skipped. The image's data points
    // into this vector, so it stays valid only while the vector lives and is not resized.
    result.bytes.assign(static_cast<size_t>(result.image.rowPitch) * static_cast<size_t>(height), 0);
    result.image.data = result.bytes.data();
    // Checked this late on purpose of the result: by now it carries its size and zeroed pixels,
    // which the callers flip and copy like a normal read.
    QUARN_FAIL_RETURN_IF(framebufferOnly, result, kWriteOnlyBackBuffer);
    const MTLTexture* read = shared != nullptr ? shared : source;
    // The y tested here is the converted one, so a rectangle reaching above the top row of the
    // texture has become negative and is skipped.
    if (read != nullptr && x >= 0 && y >= 0 && width > 0 && height > 0)
    {
        const MTLRegion region{{static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0},
                               {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1}};
        const size_t row = static_cast<size_t>(result.image.rowPitch);
        // A face of -1 means that no cube face is selected. Otherwise the face number is the slice
        // to read, at level 0 as in the plain case.
        if (surface.dim == kTexDimCube && GetCurrentCubemapFace() != -1)
            read->getBytes(result.image.data, row, row * static_cast<size_t>(height), region, 0,
                           static_cast<uint32_t>(GetCurrentCubemapFace()));
        else
            read->getBytes(result.image.data, row, region, 0);
    }
    // The clone is the one reference taken here; the source belongs to the surface and must not be
    // released.
    MTLRelease(shared);
    return result;
}

void GfxDeviceMetal::ReadSurfaceIntoImage(ImageReference& destination, RenderSurfaceMetal& surface, int32_t x,
                                          int32_t y, int32_t width, int32_t height)
{
    ReadPixelsResult read = ReadSurfacePixels(surface, x, y, width, height);
    // The rows arrive top first and leave bottom first. The flip happens for either projection;
    // the projection affects just the choice of the rectangle in ReadSurfacePixels.
    FlipImageY(read.image);
    BlitImage(destination, read.image, ImageBlitMode::Copy);
}

bool GfxDeviceMetal::ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, ImageReference& image)
{
    auto* backBuffer = static_cast<RenderSurfaceMetal*>(GetBackBufferColorSurface().object);
    if (backBuffer == nullptr || image.data == nullptr)
        return false;
    // The rows are written tightly packed at 4 bytes a pixel, so the caller's memory must hold
    // width * height * 4 bytes: 640 x 480 needs 1,228,800.
    ImageReference destination{kTexFormatRGBA32, width, height, width * 4, image.data};
    ReadSurfaceIntoImage(destination, *backBuffer, x, y, width, height);
    return true;
}

bool GfxDeviceMetal::ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t destinationX, int32_t destinationY)
{
    auto* color = static_cast<RenderSurfaceMetal*>(GetActiveRenderColorSurface(0).object);
    QUARN_FAIL_RETURN_IF(color == nullptr || y + height > static_cast<int32_t>(color->height) ||
                             x + width > static_cast<int32_t>(color->width),
                         false, TextureReadbackMetalCpp::kOutOfBounds);
    // A memoryless surface has its contents in tile memory during the pass and nothing to read
    // once the pass has ended.
    if ((color->flags & kSurfaceMemoryless) != 0)
        return false;
    // The view must lie inside the caller's image.
    if (image.data == nullptr || destinationX < 0 || destinationY < 0 || width <= 0 || height <= 0 ||
        destinationX + width > image.width || destinationY + height > image.height)
        return false;
    // A window into the caller's memory that keeps the full image's row pitch, so the copy leaves
    // the pixels around it alone. At 4 bytes a pixel and a pitch of 256, destination (10, 2)
    // starts at 2 * 256 + 40 = 552 bytes.
    ImageReference view{image.format, width, height, image.rowPitch,
                        image.data + static_cast<ptrdiff_t>(destinationY) * image.rowPitch +
                            static_cast<ptrdiff_t>(GetTextureFormatRowBytes(destinationX, image.format))};
    ReadSurfaceIntoImage(view, *color, x, y, width, height);
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int32_t x, int32_t y,
                                           int32_t width, int32_t height)
{
    using namespace TextureReadbackMetalCpp;
    auto* destination = static_cast<RenderSurfaceMetal*>(color.object);
    auto* sourceSurface = static_cast<RenderSurfaceMetal*>(GetActiveRenderColorSurface(0).object);
    if (destination == nullptr || sourceSurface == nullptr)
        return;
    const auto* depth = static_cast<const RenderSurfaceMetal*>(GetActiveRenderDepthSurface().object);
    // Ending the pass would lose a memoryless depth buffer, and rendering could not resume with
    // it. In that case the pass is left open and the grab is given up further down.
    const bool memorylessDepth = depth != nullptr && (depth->flags & kSurfaceMemoryless) != 0;
    // The open pass stores what the grab reads (its store actions are decided as it ends).
    if (!memorylessDepth)
    {
        const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
        // The grab interrupts the pass, so each colour target is kept, not just target 0 that is
        // read: drawing may continue into them afterwards.
        for (uint32_t i = 0; i < set.colorCount && i < kMaxSupportedRenderTargets; ++i)
            m_Context.SetAttachmentContentsNeeded(set.color[i], true);
        EndCurrentRenderPass(true);
    }
    MTLTexture* source = ReadableTexture(*sourceSurface);
    QUARN_FAIL_RETURN_VOID_IF(source != nullptr && source->isFramebufferOnly(), kWriteOnlyBackBuffer);
    if (memorylessDepth)
    {
        OnGrabFromMemorylessFramebufferDepth();
        return;
    }
    const GraphicsCapsMetal& caps = GetGraphicsCapsMetal();
    // This is a warning and not a failure: the grab goes on from the resolved texture.
    if (!caps.hasDeferredStoreActions && sourceSurface->samples > 1 && !caps.hasStoreAndResolve)
        WarningString(kMultisampledGrab);
    MTLTexture* target = destination->texture;
    if (source == nullptr || target == nullptr || width <= 0 || height <= 0)
        return;
    if (source->pixelFormat() == target->pixelFormat())
    {
        // The blit measures from the top: in a texture 720 high, y = 100 and height = 200 give top
        // = 420. No rows are flipped, since both textures store them in the same order.
        const int32_t top = static_cast<int32_t>(source->height()) - y - height;
        if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder(); blit != nullptr && x >= 0 && top >= 0)
            blit->copyFromTexture(source, 0, 0, {static_cast<uint32_t>(x), static_cast<uint32_t>(top), 0},
                                  {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1}, target, 0, 0, {});
        m_Context.EndBlitEncoder();
    }
    else
    {
        // Formats differ: read to the CPU, convert into the destination's format and write level 0.
        ReadPixelsResult read = ReadSurfacePixels(*sourceSurface, x, y, width, height);
        // The CPU format that matches the target's pixels, so that the converted rows can be
        // written to it unchanged.
        const int32_t format = GetReadbackTextureFormat(target->pixelFormat());
        std::vector<uint8_t> converted(static_cast<size_t>(GetTextureFormatRowBytes(width, format)) *
                                       static_cast<size_t>(height));
        ImageReference image{format, width, height, GetTextureFormatRowBytes(width, format), converted.data()};
        // Converts without a flip, unlike ReadSurfaceIntoImage, because the result goes back into
        // a texture and not into an engine image.
        BlitImage(image, read.image, ImageBlitMode::Copy);
        MTLTexture* written = target;
        // The CPU cannot write a private target, so a shared clone takes the pixels and a blit
        // carries them over.
        if (IsPrivate(*target))
            written = NewSharedClone(*target);
        if (written != nullptr && !converted.empty())
            written->replaceRegion({{0, 0, 0}, {static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1}}, 0, 0,
                                   converted.data(), static_cast<size_t>(image.rowPitch),
                                   static_cast<size_t>(image.rowPitch) * static_cast<size_t>(height));
        // The clone is released here; the target belongs to the destination surface and keeps its
        // reference.
        if (written != nullptr && written != target)
        {
            if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
                CopyMetalTextureContents(*blit, *written, *target);
            m_Context.EndBlitEncoder();
            MTLRelease(written);
        }
    }
    EndCurrentRenderPass(true);
    m_Context.SetAttachmentContentsNeeded(destination, true);
}

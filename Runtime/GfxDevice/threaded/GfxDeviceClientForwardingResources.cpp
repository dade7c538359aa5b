// The client's GfxDevice operations, second half: render surfaces and targets, textures, immediate
// mode, readback, statistics, names, plug-in events, compute, uploads, GPU fences and render passes.
// Every one forwards to the real device (Forward) except the surfaces' texture IDs, which the real
// device answers directly, and the render jobs, which run with the client; frames, presents, CPU
// fences and the native pointers are in GfxDeviceClientFrames.cpp. The non-virtual entries of render targets and render passes reach the
// real device through its own entries, which keep its pass state.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// Const operations forward too: taking the device is not a change callers can see.
#define QUARN_CLIENT_FORWARD(expression)                                                                               \
    return const_cast<GfxDeviceClient*>(this)->Forward(GfxClientFamily::Other,                                         \
                                                       [&](GfxDevice& real) -> decltype(auto)                          \
                                                       { return real.expression; })

// The macro in these bodies adds a family argument to Forward, and each use of it here passes the
// same one, Other. An operation that should count as a different family cannot use the macro and
// has to call Forward itself.
RenderSurfaceHandle GfxDeviceClient::CreateColorRenderSurfaceAllMips(TextureID texture, int32_t width, int32_t height,
                                                                     int32_t samples, int32_t depth,
                                                                     TextureDimension dim, uint32_t flags)
{
    QUARN_CLIENT_FORWARD(CreateColorRenderSurfaceAllMips(texture, width, height, samples, depth, dim, flags));
}

RenderSurfaceHandle GfxDeviceClient::CreateColorRenderSurface(TextureID texture, int32_t width, int32_t height,
                                                              int32_t samples, int32_t depth, int32_t mipLimit,
                                                              TextureDimension dim, uint32_t flags)
{
    QUARN_CLIENT_FORWARD(CreateColorRenderSurface(texture, width, height, samples, depth, mipLimit, dim, flags));
}

RenderSurfaceHandle GfxDeviceClient::CreateDepthRenderSurface(TextureID texture, int32_t width, int32_t height,
                                                              int32_t samples, int32_t depth, TextureDimension dim,
                                                              int32_t depthFormat, uint32_t flags)
{
    QUARN_CLIENT_FORWARD(CreateDepthRenderSurface(texture, width, height, samples, depth, dim, depthFormat, flags));
}

// The handle is passed by non-const reference, so the real device can change the caller's handle
// itself. Copies of the handle held elsewhere are not touched by this call and should not be used
// after it.
void GfxDeviceClient::ReleaseRenderSurfaceData(RenderSurfaceHandle& handle)
{
    QUARN_CLIENT_FORWARD(ReleaseRenderSurfaceData(handle));
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    QUARN_CLIENT_FORWARD(ResolveColorSurface(source, destination));
}

void GfxDeviceClient::ResolveDepthSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    QUARN_CLIENT_FORWARD(ResolveDepthSurface(source, destination));
}

// The parameter is a reference to the pointer, which lets the real device change the caller's
// variable. Passing a copy of the pointer would leave the original variable as it was.
void GfxDeviceClient::DestroyRenderTarget(void*& renderTarget)
{
    QUARN_CLIENT_FORWARD(DestroyRenderTarget(renderTarget));
}

void GfxDeviceClient::ResetRenderTargetClearState()
{
    QUARN_CLIENT_FORWARD(ResetRenderTargetClearState());
}

void GfxDeviceClient::ResetRenderSurfaceClearState(RenderSurfaceHandle surface)
{
    QUARN_CLIENT_FORWARD(ResetRenderSurfaceClearState(surface));
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int32_t index) const
{
    QUARN_CLIENT_FORWARD(GetActiveRenderColorSurface(index));
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface() const
{
    QUARN_CLIENT_FORWARD(GetActiveRenderDepthSurface());
}

int32_t GfxDeviceClient::GetActiveRenderTargetCount() const
{
    QUARN_CLIENT_FORWARD(GetActiveRenderTargetCount());
}

// The colour handles are written to an array whose size is not passed, so the caller has to
// provide room for as many as the device writes. The depth handle comes back through its
// reference. Both are filled in one Forward call, so they describe the same moment, which separate
// calls to the single getters would not ensure.
void GfxDeviceClient::GetActiveRenderSurfaces(RenderSurfaceHandle* colors, RenderSurfaceHandle& depth) const
{
    QUARN_CLIENT_FORWARD(GetActiveRenderSurfaces(colors, depth));
}

// Width, height and flags are three separate forwarded reads. If another operation changes the
// targets between them, the values may belong to different surfaces, so read them together while
// the targets stay fixed.
uint16_t GfxDeviceClient::GetActiveRenderSurfaceWidth() const
{
    QUARN_CLIENT_FORWARD(GetActiveRenderSurfaceWidth());
}

uint16_t GfxDeviceClient::GetActiveRenderSurfaceHeight() const
{
    QUARN_CLIENT_FORWARD(GetActiveRenderSurfaceHeight());
}

uint8_t GfxDeviceClient::GetActiveRenderSurfaceFlags() const
{
    QUARN_CLIENT_FORWARD(GetActiveRenderSurfaceFlags());
}

RenderSurfaceHandle GfxDeviceClient::GetBackBufferColorSurface()
{
    QUARN_CLIENT_FORWARD(GetBackBufferColorSurface());
}

RenderSurfaceHandle GfxDeviceClient::GetBackBufferDepthSurface()
{
    QUARN_CLIENT_FORWARD(GetBackBufferDepthSurface());
}

// Colour and depth are replaced in one call, so no forwarded operation can see the new colour
// surface with the old depth surface. Both parameters have the same type, and the compiler will
// not notice if they are swapped.
void GfxDeviceClient::SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    QUARN_CLIENT_FORWARD(SetBackBufferSurfaces(color, depth));
}

void GfxDeviceClient::SetBackBufferScale(const GfxBackBufferScale& scale)
{
    QUARN_CLIENT_FORWARD(SetBackBufferScale(scale));
}

size_t GfxDeviceClient::GetRenderSurfaceSize(bool color, RenderSurfaceBase* surface) const
{
    QUARN_CLIENT_FORWARD(GetRenderSurfaceSize(color, surface));
}

// The steps from here on are separate operations: a surface is allocated, then set up by
// CreateRenderColorSurface or CreateRenderDepthSurface, and later given back through
// DeallocRenderSurface. The color flag has to match the create function that follows.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    QUARN_CLIENT_FORWARD(AllocRenderSurface(color));
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    QUARN_CLIENT_FORWARD(DeallocRenderSurface(surface));
}

// The bool is the real device's own result and is passed back unchanged. On false, nothing is
// cleaned up here, so the surface still belongs to the caller.
bool GfxDeviceClient::CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t flags)
{
    QUARN_CLIENT_FORWARD(CreateRenderColorSurface(surface, flags));
}

bool GfxDeviceClient::CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat)
{
    QUARN_CLIENT_FORWARD(CreateRenderDepthSurface(surface, depthFormat));
}

void GfxDeviceClient::OnRenderSurfaceReleased(RenderSurfaceBase* surface, bool flag)
{
    QUARN_CLIENT_FORWARD(OnRenderSurfaceReleased(surface, flag));
}

void GfxDeviceClient::OnResolveSurfaceReleased(RenderSurfaceBase* surface, bool flag)
{
    QUARN_CLIENT_FORWARD(OnResolveSurfaceReleased(surface, flag));
}

void GfxDeviceClient::OnRenderSurfaceAcquired(RenderSurfaceBase* surface, int32_t a, int32_t b, bool flag, float value)
{
    QUARN_CLIENT_FORWARD(OnRenderSurfaceAcquired(surface, a, b, flag, value));
}

// The argument order differs from OnRenderSurfaceAcquired, where the two integers come before the
// flag. Bool and int32_t convert to each other silently, so a call copied from one function to the
// other may compile with its arguments in the wrong places.
void GfxDeviceClient::OnResolveSurfaceAcquired(RenderSurfaceBase* surface, bool flag, int32_t a, int32_t b,
                                               bool secondFlag, float value)
{
    QUARN_CLIENT_FORWARD(OnResolveSurfaceAcquired(surface, flag, a, b, secondFlag, value));
}

void GfxDeviceClient::SetRenderSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY)
{
    QUARN_CLIENT_FORWARD(SetRenderSurfaceScale(surface, scaleX, scaleY));
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceBase* surface)
{
    QUARN_CLIENT_FORWARD(DestroyRenderSurface(surface));
}

// The destination comes first here, while CopyTexture, CopyBuffer and the resolve functions take
// the source first. The const on source helps the compiler catch a swap only when the caller's
// source pointer is const too.
void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    QUARN_CLIENT_FORWARD(CopyRenderSurfaceDesc(destination, source));
}

void GfxDeviceClient::AliasRenderSurface(RenderSurfaceBase* surface, TextureID sourceTexture)
{
    QUARN_CLIENT_FORWARD(AliasRenderSurface(surface, sourceTexture));
}

void GfxDeviceClient::SetRenderSurfaceStoreFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    QUARN_CLIENT_FORWARD(SetRenderSurfaceStoreFlags(surface, flags));
}

TextureID GfxDeviceClient::AllocTextureID()
{
    QUARN_CLIENT_FORWARD(AllocTextureID());
}

// This is called on the real device directly, so the surface has its ID without a Forward.
// AllocTextureID, by contrast, is forwarded. The surface is modified on the calling thread, so no
// other thread should be using it at that time.
void GfxDeviceClient::EnsureRenderSurfaceTextureID(RenderSurfaceBase* surface)
{
    return m_RealDevice->EnsureRenderSurfaceTextureID(surface);
}

void GfxDeviceClient::FreeTextureID(TextureID texture)
{
    QUARN_CLIENT_FORWARD(FreeTextureID(texture));
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    QUARN_CLIENT_FORWARD(UnregisterNativeTexture(texture));
}

void GfxDeviceClient::ReplaceTexture(TextureID oldTexture, TextureID newTexture)
{
    QUARN_CLIENT_FORWARD(ReplaceTexture(oldTexture, newTexture));
}

// Besides the result, the real device reports through two pointers, idInUse and supported. They
// are passed on without a null test, so whether null is acceptable depends on the device.
bool GfxDeviceClient::SupportsThreadedTextureCreation(TextureID texture, TextureDimension dim, int32_t width,
                                                      int32_t height, int32_t format, bool* idInUse, bool* supported)
{
    QUARN_CLIENT_FORWARD(SupportsThreadedTextureCreation(texture, dim, width, height, format, idInUse, supported));
}

// This starts texture creation in stages: a description is made here, CreateTextureFromDesc turns
// it into a prepared texture, and IntegratePreparedTexture hands that one over. Each stage is its
// own Forward call, so other operations can run between them. The pixel pointer is passed on
// without being copied here.
TextureCreationDesc* GfxDeviceClient::CreateTextureCreationDesc(TextureID texture, TextureDimension dim,
                                                                const void* data, int32_t width, int32_t height,
                                                                int32_t format)
{
    QUARN_CLIENT_FORWARD(CreateTextureCreationDesc(texture, dim, data, width, height, format));
}

// The prepared texture comes back through out and the bool is the real device's result. The
// description is not destroyed by this function, and DestroyTextureCreationDesc exists for that.
bool GfxDeviceClient::CreateTextureFromDesc(TextureCreationDesc* desc, PreparedTexture** out)
{
    QUARN_CLIENT_FORWARD(CreateTextureFromDesc(desc, out));
}

void GfxDeviceClient::DestroyTextureCreationDesc(TextureCreationDesc* desc)
{
    QUARN_CLIENT_FORWARD(DestroyTextureCreationDesc(desc));
}

// The pointer is taken by reference, so the real device can change the caller's variable.
// IntegratePreparedTexture takes it by value and so leaves the caller's variable as it was, even
// once the texture has been handed over.
void GfxDeviceClient::DestroyPreparedTexture(PreparedTexture*& texture)
{
    QUARN_CLIENT_FORWARD(DestroyPreparedTexture(texture));
}

void GfxDeviceClient::IntegratePreparedTexture(PreparedTexture* texture)
{
    QUARN_CLIENT_FORWARD(IntegratePreparedTexture(texture));
}

// The pixel data is handed over as a raw pointer and is not copied here, so it has to stay
// readable until the lambda has run. The size is a 32-bit number, so data of 4 GiB or more cannot
// be described to this function.
void GfxDeviceClient::UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t dataSize,
                                      int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                      uint64_t uploadFlags, int32_t colorSpace)
{
    QUARN_CLIENT_FORWARD(
        UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags, colorSpace));
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const void* data, uint32_t dataSize, int32_t mipLevel,
                                             int32_t x, int32_t y, int32_t width, int32_t height, uint64_t format,
                                             int32_t colorSpace)
{
    QUARN_CLIENT_FORWARD(
        UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace));
}

// Two sizes are passed, the whole data and one face, and they are neighbours of the same type.
// Swapping them compiles, and nothing at this level compares them.
void GfxDeviceClient::UploadTextureCube(TextureID texture, const void* data, uint32_t dataSize, uint32_t faceDataSize,
                                        int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    QUARN_CLIENT_FORWARD(UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags));
}

// The last argument carries the mip count and the flags together in one 64-bit value. It is
// forwarded whole, so the caller has to pack it as the real device expects; the other uploads pass
// the two separately.
void GfxDeviceClient::UploadTexture3D(TextureID texture, const void* data, uint32_t dataSize, int32_t width,
                                      int32_t height, int32_t depth, int32_t format, uint64_t mipCountAndFlags)
{
    QUARN_CLIENT_FORWARD(UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCountAndFlags));
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    QUARN_CLIENT_FORWARD(DeleteTexture(texture));
}

// The size given is that of one slice, and the total is not passed. Nothing here checks that the
// data covers sliceCount slices, so the caller has to make sure of it.
void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width,
                                           int32_t height, int32_t sliceCount, int32_t format, int32_t mipCount,
                                           uint32_t uploadFlags)
{
    QUARN_CLIENT_FORWARD(
        UploadTexture2DArray(texture, data, sliceSize, width, height, sliceCount, format, mipCount, uploadFlags));
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const void* data, size_t faceSize, int32_t size,
                                             int32_t cubeCount, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    QUARN_CLIENT_FORWARD(
        UploadTextureCubeArray(texture, data, faceSize, size, cubeCount, format, mipCount, uploadFlags));
}

void GfxDeviceClient::GenerateMips(RenderSurfaceBase* surface)
{
    QUARN_CLIENT_FORWARD(GenerateMips(surface));
}

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    QUARN_CLIENT_FORWARD(CopyTexture(source, destination));
}

void GfxDeviceClient::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                         TextureID destination, int32_t destinationElement, int32_t destinationMip)
{
    QUARN_CLIENT_FORWARD(
        CopyTextureElement(source, sourceElement, sourceMip, destination, destinationElement, destinationMip));
}

// One width and height serve both sides, so the copy cannot scale. A block of 16 by 16 taken at
// (0, 0) and placed at (32, 0) passes 16 and 16 once, with the two positions apart. Nearly all the
// arguments are int32_t, so their order deserves care when a call is edited.
void GfxDeviceClient::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                                        int32_t sourceY, int32_t width, int32_t height, TextureID destination,
                                        int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                        int32_t destinationY)
{
    QUARN_CLIENT_FORWARD(CopyTextureRegion(source, sourceElement, sourceMip, sourceX, sourceY, width, height,
                                           destination, destinationElement, destinationMip, destinationX,
                                           destinationY));
}

// The tile size is an output, written through the last two references. Keep it, because
// UploadSparseTextureTile addresses the texture by tile and not by pixel: with tiles 128 wide,
// pixel column 300 lies in tile 300 / 128 = 2.
void GfxDeviceClient::CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                          int32_t mipCount, int32_t& tileWidth, int32_t& tileHeight)
{
    QUARN_CLIENT_FORWARD(CreateSparseTexture(texture, width, height, format, mipCount, tileWidth, tileHeight));
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip,
                                              const void* data, int32_t dataSize, int32_t rowPitch)
{
    QUARN_CLIENT_FORWARD(UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, rowPitch));
}

bool GfxDeviceClient::SupportsTextureStreaming() const
{
    QUARN_CLIENT_FORWARD(SupportsTextureStreaming());
}

// Each vertex and each attribute is a Forward of its own, and nothing is gathered on the client. A
// triangle with a colour and a position per corner costs six calls, besides ImmediateBegin and
// ImmediateEnd, so this path suits small amounts of geometry.
void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    QUARN_CLIENT_FORWARD(ImmediateVertex(x, y, z));
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    QUARN_CLIENT_FORWARD(ImmediateNormal(x, y, z));
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    QUARN_CLIENT_FORWARD(ImmediateColor(r, g, b, a));
}

void GfxDeviceClient::ImmediateTexCoord(float x, float y, float z)
{
    QUARN_CLIENT_FORWARD(ImmediateTexCoord(x, y, z));
}

void GfxDeviceClient::ImmediateTexCoordIndexed(int32_t unit, float x, float y, float z)
{
    QUARN_CLIENT_FORWARD(ImmediateTexCoordIndexed(unit, x, y, z));
}

// The primitive stays open on the real device until ImmediateEnd, across many Forward calls.
// Nothing here records that it is open, so the caller has to pair the two and keep other drawing
// out of the gap.
void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask)
{
    QUARN_CLIENT_FORWARD(ImmediateBegin(type, channelMask));
}

void GfxDeviceClient::ImmediateEnd()
{
    QUARN_CLIENT_FORWARD(ImmediateEnd());
}

// The pixels are written into the caller's image through a non-const reference, and the bool is
// the real device's answer. The image has to be sized by the caller beforehand and should be read
// only when the result is true.
bool GfxDeviceClient::ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, ImageReference& image)
{
    QUARN_CLIENT_FORWARD(ReadbackImage(x, y, width, height, image));
}

// The image comes first here and last in ReadbackImage. This form also takes a destination
// position, so a rectangle read at (10, 20) can be placed at (0, 0) of the image or at any other
// offset the caller chooses.
bool GfxDeviceClient::ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t destinationX, int32_t destinationY)
{
    QUARN_CLIENT_FORWARD(ReadPixels(image, x, y, width, height, destinationX, destinationY));
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle secondary, int32_t x,
                                            int32_t y, int32_t width, int32_t height)
{
    QUARN_CLIENT_FORWARD(GrabIntoRenderTexture(color, secondary, x, y, width, height));
}

void GfxDeviceClient::BeforeDrawCall()
{
    QUARN_CLIENT_FORWARD(BeforeDrawCall());
}

void GfxDeviceClient::PrepareStereoDraw(const void* drawData)
{
    QUARN_CLIENT_FORWARD(PrepareStereoDraw(drawData));
}

// The window is an opaque pointer to this code, which neither looks into it nor keeps it. A later
// query about the active window cannot be answered from the client.
void GfxDeviceClient::SetActiveContext(void* window)
{
    QUARN_CLIENT_FORWARD(SetActiveContext(window));
}

void GfxDeviceClient::BeginStats()
{
    QUARN_CLIENT_FORWARD(BeginStats());
}

void GfxDeviceClient::BeginStatsTiming()
{
    QUARN_CLIENT_FORWARD(BeginStatsTiming());
}

void GfxDeviceClient::EndStatsTiming()
{
    QUARN_CLIENT_FORWARD(EndStatsTiming());
}

// The statistics belong to the real device, so saving and restoring have to reach that same
// object. Handling just one of the pair on the client would restore numbers that were not the ones
// saved.
void GfxDeviceClient::SaveStats()
{
    QUARN_CLIENT_FORWARD(SaveStats());
}

void GfxDeviceClient::RestoreStats()
{
    QUARN_CLIENT_FORWARD(RestoreStats());
}

void GfxDeviceClient::SynchronizeStats()
{
    QUARN_CLIENT_FORWARD(SynchronizeStats());
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    QUARN_CLIENT_FORWARD(SetGlobalDepthBias(bias, slopeBias));
}

// Both values are read in one Forward call and written through references, so they form a matching
// pair. Two separate getters could return the bias from before a SetGlobalDepthBias and the slope
// from after it.
void GfxDeviceClient::GetGlobalDepthBias(float& bias, float& slopeBias) const
{
    QUARN_CLIENT_FORWARD(GetGlobalDepthBias(bias, slopeBias));
}

// The samples nest by the order in which the calls reach the real device. Each begin needs an end
// with the same marker, and the client keeps no stack to notice a missing one.
void GfxDeviceClient::BeginGpuProfileSample(const ProfilerMarker* marker)
{
    QUARN_CLIENT_FORWARD(BeginGpuProfileSample(marker));
}

void GfxDeviceClient::EndGpuProfileSample(const ProfilerMarker* marker)
{
    QUARN_CLIENT_FORWARD(EndGpuProfileSample(marker));
}

// These operations are forwarded like the rest, so a device that gives one of them a meaning is
// also reached through the client. Leaving one out would let the base version answer in its place.
void GfxDeviceClient::ReservedOperation1()
{
    QUARN_CLIENT_FORWARD(ReservedOperation1());
}

void GfxDeviceClient::ReservedOperation2()
{
    QUARN_CLIENT_FORWARD(ReservedOperation2());
}

int32_t GfxDeviceClient::ReservedOperation3()
{
    QUARN_CLIENT_FORWARD(ReservedOperation3());
}

void GfxDeviceClient::ReservedOperation4()
{
    QUARN_CLIENT_FORWARD(ReservedOperation4());
}

void GfxDeviceClient::ReservedOperation5()
{
    QUARN_CLIENT_FORWARD(ReservedOperation5());
}

void GfxDeviceClient::ReservedOperation6()
{
    QUARN_CLIENT_FORWARD(ReservedOperation6());
}

int32_t GfxDeviceClient::ReservedOperation7()
{
    QUARN_CLIENT_FORWARD(ReservedOperation7());
}

// Just the pointer to the text is passed, with no copy made here. A name built in a temporary
// string has to live until the lambda has run. The other naming functions below have the same
// rule.
void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    QUARN_CLIENT_FORWARD(SetTextureName(texture, name));
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    QUARN_CLIENT_FORWARD(SetRenderSurfaceName(surface, name));
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    QUARN_CLIENT_FORWARD(SetBufferName(buffer, name));
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    QUARN_CLIENT_FORWARD(SetGpuProgramName(program, name));
}

// The callback, its event number and its data travel together. The size accompanies the data, so
// the receiver can tell how many bytes there are, whereas the custom blit and texture update below
// pass a bare pointer whose layout the callback has to know.
void GfxDeviceClient::IssuePluginEventAndData(GfxPluginEventFunc callback, int32_t eventID, void* data, size_t size)
{
    QUARN_CLIENT_FORWARD(IssuePluginEventAndData(callback, eventID, data, size));
}

void GfxDeviceClient::IssuePluginCustomBlit(GfxPluginEventFunc callback, void* blitDescription)
{
    QUARN_CLIENT_FORWARD(IssuePluginCustomBlit(callback, blitDescription));
}

void GfxDeviceClient::IssuePluginCustomTextureUpdate(GfxPluginEventFunc callback, void* updateDescription)
{
    QUARN_CLIENT_FORWARD(IssuePluginCustomTextureUpdate(callback, updateDescription));
}

void GfxDeviceClient::ProcessUploadCommand(int32_t value)
{
    QUARN_CLIENT_FORWARD(ProcessUploadCommand(value));
}

void GfxDeviceClient::IssuePluginEvent(GfxPluginEventFunc callback, int32_t eventID)
{
    QUARN_CLIENT_FORWARD(IssuePluginEvent(callback, eventID));
}

// The number comes from the real device and no counter is kept on the client. Callers that go
// through the client and code that asks the real device therefore draw from the same source.
int32_t GfxDeviceClient::NextPluginEventID()
{
    QUARN_CLIENT_FORWARD(NextPluginEventID());
}

void GfxDeviceClient::OnBufferReleased(void* bufferData)
{
    QUARN_CLIENT_FORWARD(OnBufferReleased(bufferData));
}

// The size comes before the offset, while BeginBufferWrite takes the offset first. Both are
// size_t, so a swap compiles. Writing 64 bytes at offset 256 is (buffer, data, 64, 256) here but
// (buffer, 256, 64) there.
void GfxDeviceClient::SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset)
{
    QUARN_CLIENT_FORWARD(SetComputeBufferData(buffer, data, size, offset));
}

// The destination is the caller's memory and has to hold at least size bytes. Its capacity is not
// passed, so it cannot be checked here, and the function returns nothing to report a failed read.
void GfxDeviceClient::GetComputeBufferData(ComputeBufferID* buffer, void* destination, size_t size, size_t offset)
{
    QUARN_CLIENT_FORWARD(GetComputeBufferData(buffer, destination, size, offset));
}

void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID* buffer, uint32_t value)
{
    QUARN_CLIENT_FORWARD(SetComputeBufferCounterValue(buffer, value));
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID* source, ComputeBufferID* destination,
                                             uint32_t destinationOffset)
{
    QUARN_CLIENT_FORWARD(CopyComputeBufferCount(source, destination, destinationOffset));
}

void GfxDeviceClient::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    QUARN_CLIENT_FORWARD(CopyBuffer(source, destination));
}

// An asynchronous readback uses several calls on one object: create it, request with it, update it
// until the data is there, then delete it. The client keeps no list of these objects, so whoever
// creates one has to delete it.
AsyncReadbackData* GfxDeviceClient::CreateAsyncReadbackData()
{
    QUARN_CLIENT_FORWARD(CreateAsyncReadbackData());
}

void GfxDeviceClient::DeleteAsyncReadbackData(AsyncReadbackData*& data)
{
    QUARN_CLIENT_FORWARD(DeleteAsyncReadbackData(data));
}

// The request is captured by reference and not copied at this level. It may be a local variable of
// the caller as long as it outlives the Forward.
void GfxDeviceClient::RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    QUARN_CLIENT_FORWARD(RequestAsyncReadback(data, request));
}

void GfxDeviceClient::UpdateAsyncReadback(AsyncReadbackData* data, bool wait)
{
    QUARN_CLIENT_FORWARD(UpdateAsyncReadback(data, wait));
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    QUARN_CLIENT_FORWARD(SetRandomWriteTargetTexture(index, texture));
}

// Textures and buffers are set by separate functions but share the idea of an index.
// ClearRandomWriteTargets takes no index, so removing one target means clearing and then setting
// the others again.
void GfxDeviceClient::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID* buffer)
{
    QUARN_CLIENT_FORWARD(SetRandomWriteTargetBuffer(index, buffer));
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    QUARN_CLIENT_FORWARD(ClearRandomWriteTargets());
}

bool GfxDeviceClient::HasRandomWriteTargets() const
{
    QUARN_CLIENT_FORWARD(HasRandomWriteTargets());
}

ComputeProgram* GfxDeviceClient::CreateComputeProgram(const void* code, size_t size, const char* name)
{
    QUARN_CLIENT_FORWARD(CreateComputeProgram(code, size, name));
}

// The program pointer is taken by reference, so the real device can change the caller's variable.
// Other copies of the pointer, such as one given to SetComputeProgram earlier, are not updated by
// this call.
void GfxDeviceClient::DestroyComputeProgram(ComputeProgram*& program)
{
    QUARN_CLIENT_FORWARD(DestroyComputeProgram(program));
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgram* program, ComputeProgramResources* resources)
{
    QUARN_CLIENT_FORWARD(ResolveComputeProgramResources(program, resources));
}

// The real device writes count IDs into outIDs, so the array needs that much room. For three
// buffers, sizes holds three numbers and outIDs receives three IDs in the same order. Pass the
// same count and IDs to DestroyComputeConstantBuffers later.
void GfxDeviceClient::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, uint64_t* outIDs)
{
    QUARN_CLIENT_FORWARD(CreateComputeConstantBuffers(count, sizes, outIDs));
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int32_t count, const uint64_t* ids)
{
    QUARN_CLIENT_FORWARD(DestroyComputeConstantBuffers(count, ids));
}

void GfxDeviceClient::SetComputeUniform(ComputeProgram* program, int32_t parameter, size_t size, const void* data)
{
    QUARN_CLIENT_FORWARD(SetComputeUniform(program, parameter, size, data));
}

// No sizes are passed here, just the IDs and one data pointer. The data therefore has to match the
// sizes the buffers were created with, and a mismatch cannot be detected from these arguments.
void GfxDeviceClient::UploadComputeConstants(int32_t count, const uint64_t* ids, const void* data)
{
    QUARN_CLIENT_FORWARD(UploadComputeConstants(count, ids, data));
}

void GfxDeviceClient::SetComputeResources(const ComputeProgramResources& resources)
{
    QUARN_CLIENT_FORWARD(SetComputeResources(resources));
}

void GfxDeviceClient::SetComputeProgram(ComputeProgram* program)
{
    QUARN_CLIENT_FORWARD(SetComputeProgram(program));
}

// The group counts are known to the caller here. The indirect form below names a buffer and an
// offset instead, so the counts are read from that buffer and code on the client cannot see or
// check them.
void GfxDeviceClient::DispatchCompute(ComputeProgram* program, int32_t groupsX, int32_t groupsY, int32_t groupsZ)
{
    QUARN_CLIENT_FORWARD(DispatchCompute(program, groupsX, groupsY, groupsZ));
}

void GfxDeviceClient::DispatchComputeIndirect(ComputeProgram* program, ComputeBufferID* arguments, uint32_t offset)
{
    QUARN_CLIENT_FORWARD(DispatchComputeIndirect(program, arguments, offset));
}

void GfxDeviceClient::ExecuteAsyncComputeCommandBuffer(void* commandBuffer)
{
    QUARN_CLIENT_FORWARD(ExecuteAsyncComputeCommandBuffer(commandBuffer));
}

void GfxDeviceClient::DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, uint32_t instanceCount)
{
    QUARN_CLIENT_FORWARD(DrawProceduralNullGeometry(topology, vertexCount, instanceCount));
}

void GfxDeviceClient::DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID* arguments, uint32_t offset)
{
    QUARN_CLIENT_FORWARD(DrawProceduralIndirect(topology, arguments, offset));
}

// The index buffer carries the indices, while no vertex buffer is passed. The count is given
// directly; the indirect form that follows takes a buffer and an offset in its place.
void GfxDeviceClient::DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                                            uint32_t instanceCount)
{
    QUARN_CLIENT_FORWARD(DrawProceduralIndexed(indexBuffer, topology, indexCount, instanceCount));
}

void GfxDeviceClient::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                                    ComputeBufferID* arguments, uint32_t offset)
{
    QUARN_CLIENT_FORWARD(DrawProceduralIndexedIndirect(indexBuffer, topology, arguments, offset));
}

void GfxDeviceClient::SetDrawBuffers(int32_t flag)
{
    QUARN_CLIENT_FORWARD(SetDrawBuffers(flag));
}

void GfxDeviceClient::DiscardRenderTargetContents()
{
    QUARN_CLIENT_FORWARD(DiscardRenderTargetContents());
}

void GfxDeviceClient::SetStereoRenderMode(int32_t mode)
{
    QUARN_CLIENT_FORWARD(SetStereoRenderMode(mode));
}

void GfxDeviceClient::NotifyXRDevice(uint32_t request, uint32_t argument)
{
    QUARN_CLIENT_FORWARD(NotifyXRDevice(request, argument));
}

bool GfxDeviceClient::ReservedQuery1()
{
    QUARN_CLIENT_FORWARD(ReservedQuery1());
}

intptr_t GfxDeviceClient::ReservedQuery2()
{
    QUARN_CLIENT_FORWARD(ReservedQuery2());
}

bool GfxDeviceClient::SetActiveDisplay(int32_t display)
{
    QUARN_CLIENT_FORWARD(SetActiveDisplay(display));
}

// The time slice is in milliseconds and is passed on unchanged. The work happens inside Forward,
// so a long slice also lengthens the time the client spends in this one call whenever Forward
// waits for it.
void GfxDeviceClient::ProcessAsyncUploads(int32_t timeSliceMilliseconds, const AsyncUploadSettings& settings)
{
    QUARN_CLIENT_FORWARD(ProcessAsyncUploads(timeSliceMilliseconds, settings));
}

// One request is identified by two 64-bit values, which have to be kept together and passed in the
// same order. Swapping them compiles and would name a different request.
void GfxDeviceClient::WaitForAsyncUpload(uint64_t requestFirst, uint64_t requestSecond,
                                         const AsyncUploadSettings& settings)
{
    QUARN_CLIENT_FORWARD(WaitForAsyncUpload(requestFirst, requestSecond, settings));
}

// The state is copied out of the real device into an object owned by the caller, because the
// matrices and similar values set through the client were forwarded there.
// RestoreBuiltinParamState has to reach the same device, so both are forwarded.
void GfxDeviceClient::SaveBuiltinParamState(BuiltinParamState& state) const
{
    QUARN_CLIENT_FORWARD(SaveBuiltinParamState(state));
}

void GfxDeviceClient::RestoreBuiltinParamState(const BuiltinParamState& state)
{
    QUARN_CLIENT_FORWARD(RestoreBuiltinParamState(state));
}

// The other device is passed on as it was given; the client does not look behind it for a real
// device. The receiving side is the real device, and the client's own members are not changed.
void GfxDeviceClient::CopyBuiltinParamStateFrom(const GfxDevice& other)
{
    QUARN_CLIENT_FORWARD(CopyBuiltinParamStateFrom(other));
}

void GfxDeviceClient::SetRealDeviceThread(ThreadId thread)
{
    QUARN_CLIENT_FORWARD(SetRealDeviceThread(thread));
}

// The jobs draw through the client itself, as the main thread does: what they are given (state
// objects, buffers' mappings, prepared values) is the client's, never the real device's.
void GfxDeviceClient::ExecuteRenderJobs(int32_t count, GfxRenderJobFunc function, GfxRenderJob* jobs, void* userData,
                                        JobFence& fence)
{
    // The qualified call runs the base version with this client as its object, so virtual calls
    // made from it arrive at the client's overrides and are forwarded one by one. Using the macro
    // here would run the jobs against the real device instead.
    GfxDevice::ExecuteRenderJobs(count, function, jobs, userData, fence);
}

intptr_t GfxDeviceClient::ReservedQuery3()
{
    QUARN_CLIENT_FORWARD(ReservedQuery3());
}

// The question goes to the real device, and its answer is returned even if it is null or a client
// other than this one. Callers should not assume that they get this object back.
GfxDeviceClient* GfxDeviceClient::GetPreparedThreadedDeviceClient()
{
    QUARN_CLIENT_FORWARD(GetPreparedThreadedDeviceClient());
}

GeometryJobSyncPoint GfxDeviceClient::GetDefaultGeometryJobSyncPoint() const
{
    QUARN_CLIENT_FORWARD(GetDefaultGeometryJobSyncPoint());
}

void GfxDeviceClient::SetFrameTimingManager(FrameTimingManager* manager)
{
    QUARN_CLIENT_FORWARD(SetFrameTimingManager(manager));
}

void* GfxDeviceClient::AllocRenderSurfaceWrapper()
{
    QUARN_CLIENT_FORWARD(AllocRenderSurfaceWrapper());
}

// The wrapper is passed as a pointer to a pointer, while FreeRenderSurfaceWrapper takes a
// reference to the pointer. The order is allocate, initialise for a surface, then free, and each
// step is a separate Forward.
void GfxDeviceClient::InitRenderSurfaceWrapper(void** out, RenderSurfaceBase* surface, int32_t value)
{
    QUARN_CLIENT_FORWARD(InitRenderSurfaceWrapper(out, surface, value));
}

void GfxDeviceClient::FreeRenderSurfaceWrapper(void*& wrapper)
{
    QUARN_CLIENT_FORWARD(FreeRenderSurfaceWrapper(wrapper));
}

void GfxDeviceClient::InsertGPUFence(GPUFence* fence, int32_t a, uint32_t b)
{
    QUARN_CLIENT_FORWARD(InsertGPUFence(fence, a, b));
}

// The order in which this and InsertGPUFence are forwarded is what gives the fence its meaning, so
// the insert has to be called first. The fence object is not copied here and has to outlive both
// calls.
void GfxDeviceClient::WaitOnGPUFence(GPUFence* fence, uint32_t stage)
{
    QUARN_CLIENT_FORWARD(WaitOnGPUFence(fence, stage));
}

void GfxDeviceClient::FlushPendingCallbacks()
{
    QUARN_CLIENT_FORWARD(FlushPendingCallbacks());
}

// The call drops the Impl suffix on purpose: the client's own entry has led here, and the real
// device is entered at the matching public level. Calling its Impl function would skip the
// bookkeeping done by that entry.
void GfxDeviceClient::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    QUARN_CLIENT_FORWARD(SetRenderTargets(setup));
}

// This is a query answered by the real device at the time of the call. A result of false may be
// out of date a moment later, so a caller that polls has to ask again.
bool GfxDeviceClient::HasGPUFencePassed(uint64_t fence)
{
    QUARN_CLIENT_FORWARD(HasGPUFencePassed(fence));
}

void GfxDeviceClient::ReleaseGPUFence(uint64_t fence)
{
    QUARN_CLIENT_FORWARD(ReleaseGPUFence(fence));
}

// The lambda is written out so that its body is a plain statement and returns nothing. Any result
// BeginRenderPass has is dropped there; the macro would try to return it from this void function.
void GfxDeviceClient::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    // The client has checked the setup already; the real device's own check reports anything it
    // refuses.
    Forward(GfxClientFamily::Other, [&](GfxDevice& real) { real.BeginRenderPass(setup); });
}

// The sub-pass index is not passed, because the real device moves on from its own current
// position. Each step on the client therefore has to cause exactly one step here, or the two would
// disagree about which sub-pass is active.
void GfxDeviceClient::NextSubPassImpl()
{
    QUARN_CLIENT_FORWARD(NextSubPass());
}

// This closes the pass opened by BeginRenderPassImpl, again through the real device's public
// entry, so its own record of an open pass ends together with the client's.
void GfxDeviceClient::EndRenderPassImpl()
{
    QUARN_CLIENT_FORWARD(EndRenderPass());
}

#undef QUARN_CLIENT_FORWARD

// The GLES device's textures: made from pixel data for every dimension (layers of mip chains), region
// updates, deletion, textures registered from outside, sampling parameters, copies, debug names,
// native handles and the plug-in texture update. A format the probe did not mark for sampling is
// uploaded in its compatible format, converted level by level on the CPU; a format with no
// compatible format the row converter reaches is refused.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/TextureUploadItem.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/GfxDeviceGLES/SparseTextureGLES.h"
#include "Runtime/Graphics/Image/GraphicsFormatImage.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

namespace GfxDeviceGLESTexturesCpp
{
// Plug-in texture update events: begin and end, first and second record layout.
constexpr int32_t kTextureUpdateBeginV1 = 7;
constexpr int32_t kTextureUpdateEndV1 = 8;
constexpr int32_t kTextureUpdateBeginV2 = 9;
constexpr int32_t kTextureUpdateEndV2 = 10;

// Any dimension not listed, plain 2D among them, falls to GL_TEXTURE_2D, so the function never
// returns zero and callers need no check.
uint32_t TargetOfDimension(int32_t dimension)
{
    switch (dimension)
    {
        case kTexDim3D:
            return GL_TEXTURE_3D;
        case kTexDimCube:
            return GL_TEXTURE_CUBE_MAP;
        case kTexDim2DArray:
            return GL_TEXTURE_2D_ARRAY;
        case kTexDimCubeArray:
            return GL_TEXTURE_CUBE_MAP_ARRAY;
        case kTexDimBufferGLES:
            return GL_TEXTURE_BUFFER;
        default:
            return GL_TEXTURE_2D;
    }
}

// The bytes of a whole chain of one layer; depth shrinks with the levels of a 3D texture only.
size_t ChainSize(int32_t format, int32_t width, int32_t height, int32_t depth, int32_t mipCount, bool shrinkDepth)
{
    // Adds up the levels in the order they lie in memory. At four bytes a pixel, 8 x 8 with four
    // levels gives 256 + 64 + 16 + 4 = 340 bytes. With a depth of 4 that shrinks, the depths are
    // 4, 2, 1, 1 and the sum is 1024 + 128 + 16 + 4 = 1172.
    size_t total = 0;
    // A mip count of zero or less still counts as one level, the same reading UploadTextureLayers
    // uses for its own level count.
    for (int32_t level = 0; level < std::max(mipCount, 1); ++level)
    {
        const int32_t levelDepth = shrinkDepth ? std::max(1, depth >> level) : depth;
        total += ComputeGraphicsFormatImageSize(std::max(1, width >> level), std::max(1, height >> level), format) *
                 static_cast<size_t>(levelDepth);
    }
    return total;
}

// The format uploaded for format: itself when the probe marked it for sampling, else its compatible
// format when the row converter reaches it; 0 when neither.
int32_t UploadFormatFor(int32_t format)
{
    const int32_t compatible = GetGraphicsCaps().GetCompatibleFormat(format, kFormatUsageSample);
    // One test serves two outcomes: the format itself when it can be sampled directly, and
    // kGraphicsFormatNone when there is nothing to fall back to. Past this point a real conversion
    // is needed, so the converter has the last word.
    if (compatible == format || compatible == kGraphicsFormatNone)
        return compatible;
    return CanConvertGraphicsFormatImage(format, compatible) ? compatible : kGraphicsFormatNone;
}

// Whether the format's channel swizzle is set on its texture: not where GL's own layout (luminance,
// alpha, BGRA) already places the channels, nor for depth, stencil and compressed formats, whose GL
// formats decode their channels themselves.
bool TakesFormatSwizzle(const TextureFormatGLES& entry, int32_t format)
{
    if (IsDepthFormat(format) || IsStencilFormat(format) || IsCompressedFormat(format))
        return false;
    switch (entry.externalFormat)
    {
        case GL_LUMINANCE:
        case GL_ALPHA:
        case GL_LUMINANCE_ALPHA:
        case GL_BGRA_EXT:
            return false;
        default:
            return true;
    }
}
} // namespace GfxDeviceGLESTexturesCpp

// The swizzle is a parameter of whichever texture is bound to target, so the caller must bind the
// texture first, as UploadTextureLayers and TakeLoadedTexture do. A converted upload gets none
// here, because the swizzle described belongs to the source format and not to the layout the
// pixels were converted to.
void GfxDeviceGLES::ApplyFormatSwizzle(uint32_t target, int32_t format, int32_t uploadFormat)
{
    using namespace GfxDeviceGLESTexturesCpp;
    // An alpha texture kept in GL's red channel samples its alpha from red, as its format's swizzle says.
    const TextureFormatGLES& uploadEntry = GetTextureFormat(m_Api.GetFormatTables(), uploadFormat);
    if (uploadFormat == format && m_Api.GetCaps().hasTextureSwizzle && TakesFormatSwizzle(uploadEntry, format))
    {
        const uint8_t* swizzle = GetGraphicsFormatSwizzle(format).channels;
        m_Api.SetTextureSwizzle(target, swizzle[0], swizzle[1], swizzle[2], swizzle[3]);
    }
}

// Gives the record to write into, creating it if the ID has none. Null means there is nothing to
// write to, and the upload methods then return without touching GL. A record whose target already
// matches keeps its GL name, so repeated uploads reuse the texture.
TextureRecordGLES* GfxDeviceGLES::PrepareTextureRecord(TextureID texture, uint32_t target)
{
    // Reports an ID past the map's range and stores nothing.
    if (!TextureIdMapGLES::IsKept(texture))
    {
        TextureIdMapGLES::Find(texture);
        return nullptr;
    }
    TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
    if (record != nullptr && record->name != 0 && record->target != target)
    {
        // A name keeps the target it was first bound with: another dimension needs a new one.
        m_State.UnbindTexture(record->name);
        m_Framebuffers.GetCurrentState().DeleteFramebuffersUsingTexture(texture.m_ID);
        // GL may hand a deleted name out again. The state's binding and the framebuffers made from
        // this texture are therefore dropped before the deletion; otherwise a later texture under
        // the same number could be taken for the old one.
        m_Api.DeleteTexture(record->name);
        // Zero marks a record that has no GL texture. SetTextureParams, FindCopyRecords and the
        // plug-in update test for it.
        record->name = 0;
    }
    return TextureIdMapGLES::GetOrCreate(m_Api, target, texture);
}

// Shared path of the whole-texture uploads. The data holds one layer after another, layerStride
// bytes apart, each with its mip chain from the largest level down. Null data asks for storage
// without pixels. Size, format and length are checked before the record is prepared, so a refused
// upload leaves the existing texture as it was.
void GfxDeviceGLES::UploadTextureLayers(TextureID texture, uint32_t target, int32_t format, const void* data,
                                        size_t dataSize, size_t layerStride, int32_t width, int32_t height,
                                        int32_t depth, int32_t mipCount)
{
    using namespace GfxDeviceGLESTexturesCpp;
    QUARN_FAIL_RETURN_VOID_IF(width <= 0 || height <= 0 || depth <= 0,
                              Format("Texture upload: empty size %d x %d x %d", width, height, depth).c_str());
    const int32_t uploadFormat = UploadFormatFor(format);
    if (uploadFormat == kGraphicsFormatNone)
    {
        PrintConsoleMessage("No supported upload format found for format %s (%d)\n", GetGraphicsFormatDisplayName(format),
                            format);
        return;
    }
    const bool is3D = target == GL_TEXTURE_3D;
    const bool layered = target == GL_TEXTURE_2D_ARRAY || target == GL_TEXTURE_CUBE_MAP_ARRAY;
    // A cube map has six layers whatever depth says. For a cube map array depth already counts
    // faces, not cubes, so two cubes arrive as 12. A 3D texture is one layer whose slices belong
    // to its levels.
    const int32_t layers = target == GL_TEXTURE_CUBE_MAP ? 6 : layered ? depth : 1;
    const int32_t levels = std::max(mipCount, 1);
    // Measured in the source format, since it is checked against the caller's bytes; the converted
    // size is worked out later for each level.
    const size_t chain = ChainSize(format, width, height, is3D ? depth : 1, levels, is3D);
    // Callers with a single layer pass a stride of 0, so the chain's own size stands in for it.
    const size_t stride = layers > 1 ? layerStride : chain;
    QUARN_FAIL_RETURN_VOID_IF(
        layers > 1 && stride < chain,
        Format("Texture upload: layer stride %zu below its chain of %zu bytes", stride, chain).c_str());
    // The last layer needs its chain but not the padding behind it. Six faces with a stride of 400
    // and a chain of 340 bytes need 5 * 400 + 340 = 2340 bytes, not 2400.
    const size_t needed = stride * static_cast<size_t>(layers - 1) + chain;
    QUARN_FAIL_RETURN_VOID_IF(
        data != nullptr && dataSize < needed,
        Format("Texture upload: %zu bytes of pixel data given, %zu needed", dataSize, needed).c_str());

    TextureRecordGLES* record = PrepareTextureRecord(texture, target);
    if (record == nullptr)
        return;
    m_State.GetBarriers().NoteUse(GL_TEXTURE_UPDATE_BARRIER_BIT, record->writeSerial);
    // The parameter query and the swizzle below act on the texture bound to the target, so this
    // binding has to come before both.
    m_State.BindTexture(record->name, target, 0, DeviceStateGLES::kUnknown);

    // Compared before the record is overwritten further down. A cube map is compared with a depth
    // of 6 because that is what gets stored for it; comparing the argument, which is 1, would
    // report a change on every upload.
    const bool sizeChanged = record->format != static_cast<uint32_t>(uploadFormat) || record->width != width ||
                             record->height != height || record->depth != (target == GL_TEXTURE_CUBE_MAP ? 6 : depth) ||
                             record->mipCount != levels;
    int32_t immutable = 0;
    // The record does not hold whether the storage is immutable, so GL is asked. Without texture
    // storage support the query is skipped and the value stays 0, which keeps the existing name.
    if (m_Api.GetCaps().hasTextureStorage)
        m_Api.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    if (immutable != 0 && sizeChanged)
    {
        // Immutable storage cannot change its size or format: the texture is made again.
        m_State.UnbindTexture(record->name);
        m_Framebuffers.GetCurrentState().DeleteFramebuffersUsingTexture(texture.m_ID);
        m_Api.DeleteTexture(record->name);
        // The new name goes into the same record, so the TextureID stays valid for its users while
        // the GL name behind it changes. A native pointer obtained earlier still holds the old
        // name.
        record->name = m_Api.GenTexture();
        m_State.BindTexture(record->name, target, 0, DeviceStateGLES::kUnknown);
    }
    const TextureFormatGLES& uploadEntry = GetTextureFormat(m_Api.GetFormatTables(), uploadFormat);
    // Set after the possible re-creation, since a swizzle belongs to the GL texture and a newly
    // generated name starts with GL's default one.
    ApplyFormatSwizzle(target, format, uploadFormat);
    if (uploadFormat != format && IsCompressedFormat(format))
        WarningString(Format("WARNING: %s format is not supported, decompressing texture\n",
                             GetGraphicsFormatDisplayName(format))
                          .c_str());
    record->target = target;
    // The record keeps the format the pixels have in GL, not the one asked for. Copies and the
    // plug-in update rely on this when they compute block and image sizes.
    record->format = static_cast<uint32_t>(uploadFormat);
    record->width = width;
    record->height = height;
    record->depth = target == GL_TEXTURE_CUBE_MAP ? 6 : depth;
    record->mipCount = levels;
    // Array targets get their whole storage before any layer is written; other targets do so when
    // the format's flag asks for it. Otherwise the upload calls below run for every level, even
    // with null pixels.
    const bool storageFirst = layered || (uploadEntry.flags & kTextureFormatImmutableStorage) != 0;
    // The level count that comes back replaces the requested one in the record and limits which
    // levels the loop below uploads.
    if (storageFirst)
        record->mipCount = m_Api.CreateTexture(record->name, target, uploadFormat, levels, 1, width, height, depth);

    // Without pixels the storage is all that is asked for (the pixels follow by region updates): a
    // region update from no bytes has nothing to write.
    if (storageFirst && data == nullptr)
        return;
    dynamic_array<uint8_t> converted(kMemTempAlloc);
    const uint8_t* base = static_cast<const uint8_t*>(data);
    for (int32_t layer = 0; layer < layers; ++layer)
    {
        // Every layer starts again from the stride, so padding between the end of one chain and
        // the next layer is skipped.
        const uint8_t* source = base != nullptr ? base + stride * static_cast<size_t>(layer) : nullptr;
        for (int32_t level = 0; level < levels; ++level)
        {
            const int32_t levelWidth = std::max(1, width >> level);
            const int32_t levelHeight = std::max(1, height >> level);
            const int32_t levelDepth = is3D ? std::max(1, depth >> level) : 1;
            const size_t sourceSize = ComputeGraphicsFormatImageSize(levelWidth, levelHeight, format) * levelDepth;
            const void* pixels = source;
            size_t uploadSize = sourceSize;
            if (source != nullptr && uploadFormat != format)
            {
                uploadSize = ComputeGraphicsFormatImageSize(levelWidth, levelHeight, uploadFormat) * levelDepth;
                // One buffer serves all layers and levels. The first level is the largest, so
                // later levels fit in the memory it took. Its contents hold until the next
                // conversion, so a level has to be uploaded before the loop goes on.
                converted.resize_uninitialized(uploadSize);
                ConvertGraphicsFormatImage(format, source, uploadFormat, converted.data(), levelWidth, levelHeight,
                                           levelDepth);
                pixels = converted.data();
            }
            // Levels beyond the created storage are not uploaded, but the source pointer below
            // still moves past them.
            if (level < record->mipCount || !storageFirst)
                m_Api.UploadTexture(record->name, target, layer, uploadFormat, level, levelWidth, levelHeight,
                                    levelDepth, static_cast<int32_t>(uploadSize), pixels);
            if (source != nullptr)
                source += sourceSize;
        }
    }
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t dataSize, int32_t width,
                                    int32_t height, int32_t format, int32_t mipCount, uint64_t, int32_t)
{
    const uint32_t target = GfxDeviceGLESTexturesCpp::TargetOfDimension(dim);
    UploadTextureLayers(texture, target, format, data, dataSize, 0, width, height, 1, mipCount);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const void* data, uint32_t dataSize, uint32_t faceDataSize,
                                      int32_t size, int32_t format, int32_t mipCount, uint32_t)
{
    // A cube passes a depth of 1; the six layers come from the target. faceDataSize is the
    // distance from one face to the next and may exceed the face's mip chain, but not fall below
    // it.
    UploadTextureLayers(texture, GL_TEXTURE_CUBE_MAP, format, data, dataSize, faceDataSize, size, size, 1, mipCount);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const void* data, uint32_t dataSize, int32_t width,
                                    int32_t height, int32_t depth, int32_t format, uint64_t mipCountAndFlags)
{
    // The low 32 bits carry the mip count, and the upper half is not used here: 0x0000000200000005
    // gives 5 levels.
    const int32_t mipCount = static_cast<int32_t>(mipCountAndFlags & 0xFFFFFFFFu);
    UploadTextureLayers(texture, GL_TEXTURE_3D, format, data, dataSize, 0, width, height, depth, mipCount);
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width,
                                         int32_t height, int32_t sliceCount, int32_t format, int32_t mipCount, uint32_t)
{
    // The call brings no total byte count, so one is computed: data must really hold sliceSize *
    // sliceCount bytes. A negative count becomes 0 here, and UploadTextureLayers refuses any count
    // that is not positive.
    const size_t total = sliceSize * static_cast<size_t>(std::max(sliceCount, 0));
    UploadTextureLayers(texture, GL_TEXTURE_2D_ARRAY, format, data, total, sliceSize, width, height, sliceCount,
                        mipCount);
}

void GfxDeviceGLES::UploadTextureCubeArray(TextureID texture, const void* data, size_t faceSize, int32_t size,
                                           int32_t cubeCount, int32_t format, int32_t mipCount, uint32_t)
{
    // The shared path counts faces as layers, so 2 cubes become 12 layers that lie faceSize bytes
    // apart.
    const int32_t faces = 6 * std::max(cubeCount, 0);
    UploadTextureLayers(texture, GL_TEXTURE_CUBE_MAP_ARRAY, format, data, faceSize * static_cast<size_t>(faces),
                        faceSize, size, size, faces, mipCount);
}

// Writes one rectangle of one level into storage that must already exist, for instance from an
// upload with null data. The format goes through the same choice as in a full upload, so passing
// the format the texture was made with gives the format its storage has. The source rows are
// packed to the rectangle's size.
void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const void* data, uint32_t dataSize, int32_t mipLevel,
                                           int32_t x, int32_t y, int32_t width, int32_t height, uint64_t format,
                                           int32_t)
{
    using namespace GfxDeviceGLESTexturesCpp;
    const int32_t sourceFormat = static_cast<int32_t>(format);
    QUARN_FAIL_RETURN_VOID_IF(data == nullptr || width <= 0 || height <= 0, "Texture region update: no pixels");
    const size_t sourceSize = ComputeGraphicsFormatImageSize(width, height, sourceFormat);
    QUARN_FAIL_RETURN_VOID_IF(dataSize < sourceSize, Format("Texture upload: %zu bytes of pixel data given, %zu needed",
                                                            static_cast<size_t>(dataSize), sourceSize)
                                                         .c_str());
    const int32_t uploadFormat = UploadFormatFor(sourceFormat);
    if (uploadFormat == kGraphicsFormatNone)
    {
        PrintConsoleMessage("No supported upload format found for format %s (%d)\n",
                            GetGraphicsFormatDisplayName(sourceFormat), sourceFormat);
        return;
    }
    // A record held under another target would lose its GL texture here, so the ID should name a
    // plain 2D texture.
    TextureRecordGLES* record = PrepareTextureRecord(texture, GL_TEXTURE_2D);
    if (record == nullptr)
        return;
    m_State.GetBarriers().NoteUse(GL_TEXTURE_UPDATE_BARRIER_BIT, record->writeSerial);
    m_State.BindTexture(record->name, GL_TEXTURE_2D, 0, DeviceStateGLES::kUnknown);
    if (uploadFormat == sourceFormat)
    {
        m_Api.UploadTextureSubImage(record->name, GL_TEXTURE_2D, uploadFormat, mipLevel, x, y, 0, width, height, 1,
                                    static_cast<int32_t>(sourceSize), data);
        return;
    }
    dynamic_array<uint8_t> converted(kMemTempAlloc);
    converted.resize_uninitialized(ComputeGraphicsFormatImageSize(width, height, uploadFormat));
    ConvertGraphicsFormatImage(sourceFormat, data, uploadFormat, converted.data(), width, height, 1);
    m_Api.UploadTextureSubImage(record->name, GL_TEXTURE_2D, uploadFormat, mipLevel, x, y, 0, width, height, 1,
                                static_cast<int32_t>(converted.size()), converted.data());
}

// Removes everything the device keeps for the ID: sparse data, binding, framebuffers, record and
// GL names. An ID without a record is left alone, which lets CommitAsyncResourceUpload call this
// for a texture that was never made.
void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
    if (record == nullptr)
        return;
    DeleteSparseTextureInfoGLES(texture);
    m_State.UnbindTexture(record->name);
    if (m_Initialized)
        m_Framebuffers.GetCurrentState().DeleteFramebuffersUsingTexture(texture.m_ID);
    // Both names are copied out because the record must not be read once it has been removed from
    // the map. The view is a GL name of its own and needs its own deletion.
    uint32_t name = record->name;
    uint32_t view = record->viewName;
    TextureIdMapGLES::Remove(texture);
    if (name != 0)
        m_Api.DeleteTexture(name);
    if (view != 0)
        m_Api.DeleteTexture(view);
}

bool GfxDeviceGLES::SupportsTextureStreaming() const
{
    return true;
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, void* nativeTexture)
{
    if (!TextureIdMapGLES::IsKept(texture))
    {
        TextureIdMapGLES::Find(texture);
        return;
    }
    // The pointer's value is the GL name itself, not the address of anything.
    // GetNativeTexturePointer makes the opposite conversion.
    const uint32_t name = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(nativeTexture));
    const uint32_t target = m_Api.QueryTextureTarget(name, kTexDim2D);
    TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
    if (record == nullptr)
    {
        record = QUARN_NEW(TextureRecordGLES, kMemGfxDevice);
        GetGfxResourceIDMap().SetResource(texture.m_ID, record);
    }
    // Name and target are all that is filled in. Format, size and level count stay as the record
    // has them, so they say nothing about the texture registered here.
    record->name = name;
    record->target = target != 0 ? target : static_cast<uint32_t>(GL_TEXTURE_2D);
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
    if (record == nullptr)
        return;
    // The GL name belongs to whoever made it: it is forgotten, not deleted.
    m_State.UnbindTexture(record->name);
    m_Api.UnbindTexture(record->name);
    TextureIdMapGLES::Remove(texture);
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, const GfxTextureParams& params)
{
    using namespace GfxDeviceGLESTexturesCpp;
    if (params.dimension < kTexDim2D || params.dimension > kTexDimCubeArray)
        return;
    TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
    if (record == nullptr)
        return;
    // Parameters may arrive before pixels. The name generated here is kept by the later upload if
    // its target is the same; with another target PrepareTextureRecord replaces it, and the
    // parameters go with the old name.
    if (record->name == 0)
    {
        record->name = m_Api.GenTexture();
        record->target = TargetOfDimension(params.dimension);
    }
    m_State.BindTexture(record->name, record->target, 0, DeviceStateGLES::kUnknown);
    SamplingSettingsGLES settings;
    settings.dimension = params.dimension;
    settings.filterMode = params.filterMode;
    settings.wrapU = params.wrapU;
    settings.wrapV = params.wrapV;
    settings.wrapW = params.wrapW;
    settings.anisotropy = params.anisotropy;
    settings.mipBias = params.mipBias;
    // Taken from the record as it stands now, not from the caller's parameters, so the answer
    // reflects the last upload before this call.
    settings.hasMipLevels = record->mipCount > 1;
    m_Api.ApplySamplingSettings(static_cast<int32_t>(record->format), record->target, settings, true);
}

// Checks shared by the three copy methods. The two pointers may be used only after a true result;
// after false either may be null. The records stay owned by the map.
bool GfxDeviceGLES::FindCopyRecords(TextureID source, TextureID destination, const TextureRecordGLES*& from,
                                    const TextureRecordGLES*& to)
{
    from = TextureIdMapGLES::Find(source);
    to = TextureIdMapGLES::Find(destination);
    QUARN_FAIL_RETURN_IF(from == nullptr || from->name == 0, false,
                         "Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture "
                         "that is not created yet?");
    QUARN_FAIL_RETURN_IF(to == nullptr || to->name == 0, false,
                         "Graphics.CopyTexture could not find destination GL texture object. Maybe it is a "
                         "RenderTexture that is not created yet?");
    // Equal block sizes are enough, whatever the channels mean: two formats with 4 bytes a block
    // pass, while 4 against 8 is refused. The copy moves raw blocks and converts nothing.
    const int32_t fromBlock = GetGraphicsFormatDesc(static_cast<int32_t>(from->format)).blockBytes;
    const int32_t toBlock = GetGraphicsFormatDesc(static_cast<int32_t>(to->format)).blockBytes;
    const FormatTablesGLES& tables = m_Api.GetFormatTables();
    QUARN_FAIL_RETURN_IF(
        fromBlock != toBlock, false,
        Format("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: "
               "src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
               static_cast<int>(GetTextureFormat(tables, static_cast<int32_t>(from->format)).internalFormat), fromBlock,
               static_cast<int>(GetTextureFormat(tables, static_cast<int32_t>(to->format)).internalFormat), toBlock)
            .c_str());
    // A target bound before the copy takes its load actions now: applied after it, they would
    // act on the copied texels.
    m_Framebuffers.GetCurrentState().ApplyPending(false);
    return true;
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    const TextureRecordGLES* from = nullptr;
    const TextureRecordGLES* to = nullptr;
    if (!FindCopyRecords(source, destination, from, to))
        return;
    ApiGLES::TextureCopyRegionGLES src{from->name, from->target};
    ApiGLES::TextureCopyRegionGLES dst{to->name, to->target};
    // A 3D destination is copied as one element with its full depth. Any other target is copied as
    // a number of elements of depth 1, so a cube map, recorded with a depth of 6, goes as six
    // faces. Levels and extents come from the source record.
    if (to->target == GL_TEXTURE_3D)
        m_Api.CopyTexture(src, dst, 1, from->mipCount, from->width, from->height, from->depth);
    else
        m_Api.CopyTexture(src, dst, from->depth, from->mipCount, from->width, from->height, 1);
}

void GfxDeviceGLES::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                       TextureID destination, int32_t destinationElement, int32_t destinationMip)
{
    const TextureRecordGLES* from = nullptr;
    const TextureRecordGLES* to = nullptr;
    if (!FindCopyRecords(source, destination, from, to))
        return;
    ApiGLES::TextureCopyRegionGLES src{from->name, from->target, sourceElement, sourceMip};
    ApiGLES::TextureCopyRegionGLES dst{to->name, to->target, destinationElement, destinationMip};
    // The source level sets the size and the destination level only the place. A width of 256 at
    // level 3 gives 32; a width of 4 at level 3 would shift down to 0 and is held at 1.
    m_Api.CopyTexture(src, dst, 1, 1, std::max(1, from->width >> sourceMip), std::max(1, from->height >> sourceMip),
                      1);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                                      int32_t sourceY, int32_t width, int32_t height, TextureID destination,
                                      int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                      int32_t destinationY)
{
    const TextureRecordGLES* from = nullptr;
    const TextureRecordGLES* to = nullptr;
    if (!FindCopyRecords(source, destination, from, to))
        return;
    ApiGLES::TextureCopyRegionGLES src{from->name, from->target, sourceElement, sourceMip, sourceX, sourceY};
    ApiGLES::TextureCopyRegionGLES dst{to->name, to->target, destinationElement, destinationMip, destinationX,
                                       destinationY};
    // The rectangle is passed on as given, without being cut to either level, so the caller has to
    // keep it inside both.
    m_Api.CopyTexture(src, dst, 1, 1, width, height, 1);
}

void GfxDeviceGLES::LabelObject(int32_t kind, uint32_t name, const char* text)
{
    // Zero names and null texts are dropped here, which lets the setters below pass on objects
    // that have no GL name yet.
    if (name == 0 || text == nullptr || !m_Initialized || !m_Api.GetCaps().hasDebugLabel)
        return;
    const uint32_t identifier = GetObjectLabelIdentifier(m_Api.GetFormatTables(), kind);
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    if (m_Api.glLabelObjectEXT != nullptr)
        m_Api.glLabelObjectEXT(identifier, name, length, text);
    else if (m_Api.glObjectLabel != nullptr)
        m_Api.glObjectLabel(identifier, name, length, text);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
    if (record != nullptr)
        LabelObject(kObjectLabelTexture, record->name, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    const RenderSurfaceGLES* record = static_cast<const RenderSurfaceGLES*>(surface);
    if (record == nullptr)
        return;
    // A surface without a texture ID is backed by a renderbuffer, which is a different kind of GL
    // object and takes its own label kind.
    if (record->textureID.m_ID == 0)
    {
        LabelObject(kObjectLabelRenderbuffer, record->renderbuffer, name);
        return;
    }
    const TextureRecordGLES* texture = TextureIdMapGLES::Find(record->textureID);
    if (texture != nullptr)
        LabelObject(kObjectLabelTexture, texture->name, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    const DataBufferGLES* data = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    if (data != nullptr)
        LabelObject(kObjectLabelBuffer, data->GetName(), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The type is tested before the cast, since a program of another type is not a
    // GlslGpuProgramGLES.
    if (program != nullptr && program->m_ProgramType == GlslGpuProgramGLES::kProgramTypeGLSL)
        static_cast<GlslGpuProgramGLES*>(program)->SetName(name);
}

void* GfxDeviceGLES::GetNativeBufferPointer(GfxBuffer* buffer)
{
    const DataBufferGLES* data = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    return data != nullptr ? reinterpret_cast<void*>(static_cast<uintptr_t>(data->GetName())) : nullptr;
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
    // A record without a GL texture has the name 0, which turns into a null pointer, so callers
    // see the same result as for an unknown ID.
    return record != nullptr ? reinterpret_cast<void*>(static_cast<uintptr_t>(record->name)) : nullptr;
}

// Runs in three steps: the begin event lets the plug-in set a data pointer, the pixels are
// uploaded if it did, and the end event follows in either case, so the plug-in can release its
// memory there. Nothing is called when the texture has no GL name.
void GfxDeviceGLES::IssuePluginCustomTextureUpdate(GfxPluginEventFunc callback, void* updateDescription)
{
    using namespace GfxDeviceGLESTexturesCpp;
    if (callback == nullptr || updateDescription == nullptr)
        return;
    GfxPluginTextureUpdate& update = *static_cast<GfxPluginTextureUpdate*>(updateDescription);
    // The first layout's ID is 32-bit; an ID past the map's range is reported by the lookup.
    const uint64_t id = update.layout == 0 ? (update.textureID & 0xFFFFFFFFull) : update.textureID;
    // An ID too wide for 32 bits becomes the largest value instead of being cut. Cutting
    // 0x100000005 would give 5 and update an unrelated texture.
    const uint32_t checked = id > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(id);
    const TextureRecordGLES* record = TextureIdMapGLES::Find(TextureID(checked));
    if (record == nullptr || record->name == 0)
        return;
    const int32_t format = static_cast<int32_t>(record->format);
    update.format = format;
    update.width = record->width;
    update.height = record->height;
    update.bytesPerPixel = GetGraphicsFormatDesc(format).blockBytes;
    // Cleared before the begin event so that a pointer left from an earlier update is not uploaded
    // when the plug-in supplies nothing.
    update.data = nullptr;
    const bool first = update.layout == 0;
    callback(first ? kTextureUpdateBeginV1 : kTextureUpdateBeginV2, &update);
    if (update.data != nullptr)
    {
        // No conversion takes place on this path: the plug-in must deliver pixels in the format
        // written to update.format, filling the whole first level. Further levels and layers are
        // not touched.
        const size_t size = ComputeGraphicsFormatImageSize(record->width, record->height, format);
        m_Api.UploadTexture(record->name, record->target, 0, format, 0, record->width, record->height, 1,
                            static_cast<int32_t>(size), update.data);
    }
    callback(first ? kTextureUpdateEndV1 : kTextureUpdateEndV2, &update);
}

// A texture on its way from a resource job to the commit. After a successful fill it holds either
// a GL texture from the loader or a copy of the pixels; with neither, the commit reports an error.
// Until the commit or DiscardAsyncTextures takes it, the device's list refers to it.
struct GfxDeviceGLES::AsyncTextureGLES
{
    LoadedObjectGLES loaded; // the loader's texture; none where the commit uploads the copy below
    dynamic_array<uint8_t> pixels{kMemGfxDevice};
    int32_t format = 0; // graphics format
    int32_t uploadFormat = 0;
    int32_t width = 0;
    int32_t height = 0;
    // mipCount is the number of levels in the supplied data, while levels is that number limited
    // to what the size allows.
    int32_t mipCount = 1;
    int32_t levels = 1;
};

bool GfxDeviceGLES::SupportsAsyncTextureResources() const
{
    // The resource jobs reach the device as the real one.
    return m_TextureLoader.IsStarted() && GetUncheckedRealGfxDevice() == this;
}

// Returns false when the item has no usable pixels: null data, an empty size, an unknown format or
// too few bytes. The resource then holds neither texture nor pixels from this call. A format that
// cannot be uploaded still returns true, and is refused with a message at the commit.
bool GfxDeviceGLES::FillAsyncTexture(AsyncTextureGLES& resource, const TextureUploadItem& item)
{
    using namespace GfxDeviceGLESTexturesCpp;
    resource.format = GetGraphicsFormatOfTextureFormat(static_cast<int32_t>(item.format), item.colorSpace != 0);
    resource.width = static_cast<int32_t>(item.width);
    resource.height = static_cast<int32_t>(item.height);
    resource.mipCount = std::max(1, static_cast<int32_t>(item.mipCount));
    if (item.data == nullptr || resource.width <= 0 || resource.height <= 0 || resource.format == kGraphicsFormatNone)
        return false;
    const size_t chain = ChainSize(resource.format, resource.width, resource.height, 1, resource.mipCount, false);
    if (item.dataSize < chain)
        return false;
    resource.uploadFormat = UploadFormatFor(resource.format);
    // A texture of 256 x 64 has nine levels, down to 1 x 1, so a request for 12 is cut to 9. GL
    // refuses storage with more levels than the size allows.
    resource.levels = std::min(
        resource.mipCount, static_cast<int32_t>(CalculateMipMapCount3D(static_cast<uint32_t>(resource.width),
                                                                       static_cast<uint32_t>(resource.height), 1u)));
    const TextureFormatGLES& entry = GetTextureFormat(m_Api.GetFormatTables(), resource.format);
    if (resource.uploadFormat == resource.format && !IsCompressedFormat(resource.format) &&
        (entry.flags & kTextureFormatImmutableStorage) != 0)
    {
        TextureLoadGLES load;
        load.data = item.data;
        load.format = resource.format;
        load.width = resource.width;
        load.height = resource.height;
        load.levels = resource.levels;
        load.internalFormat = entry.internalFormat;
        load.externalFormat = entry.externalFormat;
        load.componentType = entry.componentType;
        if (m_TextureLoader.Load(load, resource.loaded))
            return true;
    }
    // Formats converted on the way in, and any load the loader refuses, go through the upload
    // calls at the commit.
    resource.pixels.assign(item.data, item.data + chain);
    return true;
}

TextureAsyncResource* GfxDeviceGLES::CreateTextureAsyncResource(const TextureUploadItem& item)
{
    AsyncTextureGLES* resource = QUARN_NEW(AsyncTextureGLES, kMemGfxDevice);
    // With keepData set the resource starts out empty and is filled later through
    // UploadTextureAsyncResource. Otherwise the pixels must be usable now, or no resource is made
    // and the caller gets null.
    if (item.keepData == 0 && !FillAsyncTexture(*resource, item))
    {
        QUARN_DELETE(resource, kMemGfxDevice);
        return nullptr;
    }
    // Entering the resource in the list lets the commit recognise it and DiscardAsyncTextures free
    // it if no commit comes. The lock covers the list, not the fill before it.
    Mutex::AutoLock lock(m_AsyncResourcesMutex);
    m_AsyncTextures.push_back(resource);
    return reinterpret_cast<TextureAsyncResource*>(resource);
}

// The handle is the resource itself under another type, so there is nothing to allocate here and
// nothing to release in EndTextureAsyncResourceUpload.
bool GfxDeviceGLES::BeginTextureAsyncResourceUpload(TextureAsyncResource* resource, TextureAsyncUploadHandle** handle)
{
    *handle = reinterpret_cast<TextureAsyncUploadHandle*>(resource);
    return resource != nullptr;
}

void GfxDeviceGLES::UploadTextureAsyncResource(TextureAsyncUploadHandle* handle, const TextureUploadItem& item)
{
    // The result is not passed on: if an empty resource cannot be filled, it stays empty and the
    // commit reports it.
    if (handle != nullptr)
        FillAsyncTexture(*reinterpret_cast<AsyncTextureGLES*>(handle), item);
}

void GfxDeviceGLES::EndTextureAsyncResourceUpload(TextureAsyncUploadHandle*) {}

void GfxDeviceGLES::CommitAsyncResourceUpload(TextureID texture, TextureAsyncResource* made)
{
    AsyncTextureGLES* resource = reinterpret_cast<AsyncTextureGLES*>(made);
    if (resource == nullptr)
        return;
    {
        Mutex::AutoLock lock(m_AsyncResourcesMutex);
        // The pointer is compared with the list before it is read, so a resource already committed
        // is refused as long as its address is not in the list again. Erasing it makes this call
        // its sole owner, and DiscardAsyncTextures can no longer free it.
        auto found = std::find(m_AsyncTextures.begin(), m_AsyncTextures.end(), resource);
        QUARN_FAIL_RETURN_VOID_IF(found == m_AsyncTextures.end(),
                                  "Texture upload: an asynchronous texture this device did not make");
        m_AsyncTextures.erase(found);
    }
    // Whatever the ID held goes first. TakeLoadedTexture puts a new record in the map without
    // looking for an old one, whose GL texture would then be lost.
    DeleteTexture(texture);
    if (resource->loaded.name != 0)
        TakeLoadedTexture(texture, *resource);
    else if (!resource->pixels.empty())
        UploadTexture2D(texture, kTexDim2D, resource->pixels.data(), static_cast<uint32_t>(resource->pixels.size()),
                        resource->width, resource->height, resource->format, resource->mipCount, 0, 0);
    else
        ErrorString("Texture upload: an asynchronous texture committed without its pixels");
    QUARN_DELETE(resource, kMemGfxDevice);
}

void GfxDeviceGLES::TakeLoadedTexture(TextureID texture, AsyncTextureGLES& resource)
{
    // GL, not the CPU, waits for the loader's commands before this context's next use of the texture.
    m_TextureLoader.WaitInDeviceContext(resource.loaded);
    if (!TextureIdMapGLES::IsKept(texture))
    {
        TextureIdMapGLES::Find(texture);
        // The resource does not delete its GL name when it is destroyed, so a texture that cannot
        // be entered in the map has to be deleted here.
        m_Api.DeleteTexture(resource.loaded.name);
        return;
    }
    TextureRecordGLES* record = QUARN_NEW(TextureRecordGLES, kMemGfxDevice);
    GetGfxResourceIDMap().SetResource(texture.m_ID, record);
    // From here the record owns the GL name, and DeleteTexture frees it later. The commit deletes
    // the resource afterwards without touching the name.
    record->name = resource.loaded.name;
    record->target = GL_TEXTURE_2D;
    record->format = static_cast<uint32_t>(resource.uploadFormat);
    record->width = resource.width;
    record->height = resource.height;
    record->depth = 1;
    // The limited level count is recorded, since that is what the loader was asked to create, not
    // the count in the supplied data.
    record->mipCount = resource.levels;
    m_State.BindTexture(record->name, GL_TEXTURE_2D, 0, DeviceStateGLES::kUnknown);
    // This path bypasses UploadTextureLayers, so the swizzle must be set here, after the texture
    // is bound in the device's context.
    ApplyFormatSwizzle(GL_TEXTURE_2D, resource.format, resource.uploadFormat);
}

void GfxDeviceGLES::DiscardAsyncTextures()
{
    // The loader is stopped before the list is walked, so the resources are freed after its work
    // has ended.
    m_TextureLoader.Stop();
    Mutex::AutoLock lock(m_AsyncResourcesMutex);
    for (AsyncTextureGLES* resource : m_AsyncTextures)
    {
        // A resource that never reached the commit still owns its fence and its GL name. Neither
        // is released by deleting the resource, so both go first.
        if (resource->loaded.fence != nullptr)
            m_Api.glDeleteSync(resource->loaded.fence);
        if (resource->loaded.name != 0)
            m_Api.DeleteTexture(resource->loaded.name);
        QUARN_DELETE(resource, kMemGfxDevice);
    }
    m_AsyncTextures.clear_dealloc();
}

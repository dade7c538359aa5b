// The Metal device's textures against the OpenGL ES device's on Mesa: the same texture calls give
// the same neutral entries, "texture <kind> <w>x<h>x<d> levels <n> format <f>" then, per slice and
// level, the hash of the bytes uploaded for it ("slice s level l: <hash>") and, for a region update,
// "region slice s level l at x,y wxh: <hash>". GL's side is read from its texture calls as a
// logging table sees them; Metal's from the writes its stand-in textures kept. Where a device
// stores another format than the one asked for, its entry says " converted from <asked>". The ASTC
// texture has one level: with more, Metal drops the levels below its 4 x 4 block where GL keeps them.
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/Tests/DeviceComparisonSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <map>

namespace TextureComparisonTests
{
using DeviceComparison::List;
using Bytes = std::vector<uint8_t>;

// These numbers show up as they are in the entries, as in "format 8 converted from 7".
constexpr int32_t kRGB8 = 7, kRGBA8 = 8, kASTC4x4 = 130;

// A 64-bit FNV-1a hash, with the multiplication wrapping as unsigned arithmetic does. The byte
// count is part of the text, so two uploads of different length differ visibly, and the last test
// searches for it.
std::string Hash(const uint8_t* bytes, size_t size)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    char text[64];
    snprintf(text, sizeof(text), "%016" PRIx64 " (%zu bytes)", hash, size);
    return text;
}

// What one device uploaded for one texture call.
struct Upload
{
    // Empty when the step made no texture, as in a region update; Entries then leaves out the
    // "texture" line.
    std::string kind;
    // Width and height have to be set before Add is called, since it compares an upload with them
    // to tell a whole level from a region.
    int32_t width = 0, height = 0, depth = 1, levels = 0, format = 0;
    // Ordered by slice, then level, so the entries come out in the same order however a device
    // orders its uploads.
    std::map<std::pair<int32_t, int32_t>, Bytes> levelBytes; // (slice, level)
    List regions;

    void Region(int32_t slice, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bytes,
                size_t size)
    {
        char text[96];
        snprintf(text, sizeof(text), "region slice %d level %d at %d,%d %dx%d: ", slice, level, x, y, w, h);
        regions.push_back(text + Hash(bytes, size));
    }
    void Add(int32_t slice, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bytes,
             size_t size)
    {
        // For a 16x8 texture level 1 is 8x4, so 4x2 at 2,1 is a region. Small levels are held at
        // 1: level 4 gives 1x1, although 8 >> 4 is 0.
        const bool whole = x == 0 && y == 0 && w == std::max(1, width >> level) && h == std::max(1, height >> level);
        if (!whole)
        {
            Region(slice, level, x, y, w, h, bytes, size);
            return;
        }
        Bytes& kept = levelBytes[{slice, level}];
        // Appended rather than replaced, so a level that arrives in several full-size writes, such
        // as the layers of a 3D level, hashes like one sent in a single piece.
        kept.insert(kept.end(), bytes, bytes + size);
        // Levels count from 0, so an upload to level 1 means at least two levels.
        levels = std::max(levels, level + 1);
    }
    // The order is fixed: the texture line if there is one, then the whole levels, then the
    // regions in the order they were made. The lists of both devices are compared entry by entry,
    // so a change here must suit both.
    List Entries(int32_t asked) const
    {
        List list;
        if (!kind.empty())
        {
            char text[128];
            snprintf(text, sizeof(text), "texture %s %dx%dx%d levels %d format %d", kind.c_str(), width, height, depth,
                     levels, format);
            std::string entry = text;
            // Compared as legacy formats, so two graphics formats that map to the same legacy one
            // do not count as a conversion.
            if (GetLegacyTextureFormat(format) != GetLegacyTextureFormat(asked))
                entry += " converted from " + std::to_string(asked);
            list.push_back(entry);
        }
        for (const auto& [at, bytes] : levelBytes)
            list.push_back("slice " + std::to_string(at.first) + " level " + std::to_string(at.second) + ": " +
                           Hash(bytes.data(), bytes.size()));
        list.insert(list.end(), regions.begin(), regions.end());
        return list;
    }
};

// --- the OpenGL ES side: the texture entry points wrapped ---
Upload& GLUpload()
{
    // Shared by the capturing functions, which are lambdas without captures and so cannot carry a
    // pointer to it. RunOnGLES empties it before each step.
    static Upload upload;
    return upload;
}

int32_t GLFormat(uint32_t internal, uint32_t format, uint32_t type)
{
    // A sized internal format decides by itself, which is all the storage and compressed calls can
    // offer, since they pass 0 for the other two. An unsized one falls back to the pixel format
    // and type; 0 means not recognised.
    switch (internal)
    {
    case GL_RGBA8:
        return kRGBA8;
    case GL_RGB8:
        return kRGB8;
    case GL_COMPRESSED_RGBA_ASTC_4x4:
        return kASTC4x4;
    default:
        break;
    }
    if (type == GL_UNSIGNED_BYTE)
        return format == GL_RGBA ? kRGBA8 : format == GL_RGB ? kRGB8 : 0;
    return 0;
}
// Assumes one byte a channel, which fits the script's 8-bit formats. A format not listed counts as
// one byte a pixel.
size_t GLPixelBytes(uint32_t format)
{
    return format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_RG ? 2 : 1;
}

// The slice a GL upload target names (a cube face), and the kind of texture it belongs to.
int32_t GLSlice(uint32_t target)
{
    // The six face targets have consecutive values from positive X to negative Z, so the
    // difference is the face number, 0 to 5.
    const bool face = target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
    return face ? static_cast<int32_t>(target - GL_TEXTURE_CUBE_MAP_POSITIVE_X) : 0;
}
const char* GLKind(uint32_t target)
{
    // Slice 0 stands for both the positive X face and a target that is no face, so positive X has
    // to be tested by name.
    if (GLSlice(target) != 0 || target == GL_TEXTURE_CUBE_MAP_POSITIVE_X || target == GL_TEXTURE_CUBE_MAP)
        return "cube";
    return target == GL_TEXTURE_3D ? "3D" : target == GL_TEXTURE_2D_ARRAY ? "2DArray" : "2D";
}

void Shape(uint32_t target, int32_t levels, int32_t format, int32_t width, int32_t height, int32_t depth)
{
    Upload& u = GLUpload();
    u.kind = GLKind(target);
    u.width = width;
    u.height = height;
    u.depth = depth;
    u.format = format;
    // The larger count wins. A cube uploaded face by face comes back to level 0 after level 1 has
    // raised the count to 2, and must not drop it to 1 again.
    u.levels = std::max(u.levels, levels);
}

template <class F> struct Wrapped
{
    static inline F real = nullptr;
};

// Replaces the texture entries of the table with functions that note each call in GLUpload().
// Calls that define a texture go through Shape, and calls that bring bytes go through Add.
void InstallTextureCapture(ApiGLESEntryPoints& api)
{
    using Storage2D = Wrapped<decltype(api.glTexStorage2D)>;
    Storage2D::real = api.glTexStorage2D;
    api.glTexStorage2D = [](uint32_t target, int32_t levels, uint32_t internal, int32_t w, int32_t h)
    {
        // Storage calls carry no pixels, so only the shape and level count are noted; the bytes
        // arrive with later sub-image calls.
        Shape(target, levels, GLFormat(internal, 0, 0), w, h, 1);
        Storage2D::real(target, levels, internal, w, h);
    };
    using Storage3D = Wrapped<decltype(api.glTexStorage3D)>;
    Storage3D::real = api.glTexStorage3D;
    api.glTexStorage3D = [](uint32_t target, int32_t levels, uint32_t internal, int32_t w, int32_t h, int32_t d)
    {
        Shape(target, levels, GLFormat(internal, 0, 0), w, h, d);
        Storage3D::real(target, levels, internal, w, h, d);
    };
    using Image2D = Wrapped<decltype(api.glTexImage2D)>;
    Image2D::real = api.glTexImage2D;
    api.glTexImage2D = [](uint32_t target, int32_t level, int32_t internal, int32_t w, int32_t h, int32_t border,
                          uint32_t format, uint32_t type, const void* pixels)
    {
        // Only level 0 gives the texture's size. A smaller level would overwrite it, and Add would
        // then misjudge what a whole level is.
        if (level == 0)
            Shape(target, 1, GLFormat(static_cast<uint32_t>(internal), format, type), w, h, 1);
        const int32_t slice = GLSlice(target);
        // Null pixels only reserve the level, so there are no bytes to hash.
        if (pixels != nullptr)
            GLUpload().Add(slice, level, 0, 0, w, h, static_cast<const uint8_t*>(pixels),
                           size_t(w) * h * GLPixelBytes(format));
        Image2D::real(target, level, internal, w, h, border, format, type, pixels);
    };
    using Sub2D = Wrapped<decltype(api.glTexSubImage2D)>;
    Sub2D::real = api.glTexSubImage2D;
    api.glTexSubImage2D = [](uint32_t target, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h,
                             uint32_t format, uint32_t type, const void* pixels)
    {
        const int32_t slice = GLSlice(target);
        // A sub-image that covers its level is kept as that level's bytes, so filling storage this
        // way gives the same entry as a direct image upload.
        GLUpload().Add(slice, level, x, y, w, h, static_cast<const uint8_t*>(pixels),
                       size_t(w) * h * GLPixelBytes(format));
        Sub2D::real(target, level, x, y, w, h, format, type, pixels);
    };
    using Image3D = Wrapped<decltype(api.glTexImage3D)>;
    Image3D::real = api.glTexImage3D;
    api.glTexImage3D = [](uint32_t target, int32_t level, int32_t internal, int32_t w, int32_t h, int32_t d,
                          int32_t border, uint32_t format, uint32_t type, const void* pixels)
    {
        if (level == 0)
            Shape(target, 1, GLFormat(static_cast<uint32_t>(internal), format, type), w, h, d);
        // The size includes the depth, so the layers of a 3D level are hashed together under slice
        // 0.
        if (pixels != nullptr)
            GLUpload().Add(0, level, 0, 0, w, h, static_cast<const uint8_t*>(pixels),
                           size_t(w) * h * d * GLPixelBytes(format));
        Image3D::real(target, level, internal, w, h, d, border, format, type, pixels);
    };
    using Sub3D = Wrapped<decltype(api.glTexSubImage3D)>;
    Sub3D::real = api.glTexSubImage3D;
    api.glTexSubImage3D = [](uint32_t target, int32_t level, int32_t x, int32_t y, int32_t z, int32_t w, int32_t h,
                             int32_t d, uint32_t format, uint32_t type, const void* pixels)
    {
        // Layers of an array are slices; a 3D level comes whole.
        const bool layered = target != GL_TEXTURE_3D;
        // For an array z picks the layer, so uploads of one layer each give one entry per slice.
        GLUpload().Add(layered ? z : 0, level, x, y, w, h, static_cast<const uint8_t*>(pixels),
                       size_t(w) * h * d * GLPixelBytes(format));
        Sub3D::real(target, level, x, y, z, w, h, d, format, type, pixels);
    };
    using Compressed2D = Wrapped<decltype(api.glCompressedTexImage2D)>;
    Compressed2D::real = api.glCompressedTexImage2D;
    api.glCompressedTexImage2D = [](uint32_t target, int32_t level, uint32_t internal, int32_t w, int32_t h,
                                    int32_t border, int32_t size, const void* data)
    {
        if (level == 0)
            Shape(target, 1, GLFormat(internal, 0, 0), w, h, 1);
        const int32_t slice = GLSlice(target);
        // Compressed data has no size per pixel, so the size passed with the call is used. A 64x64
        // ASTC level has 16 x 16 blocks of 16 bytes, 4096 in all.
        GLUpload().Add(slice, level, 0, 0, w, h, static_cast<const uint8_t*>(data), static_cast<size_t>(size));
        Compressed2D::real(target, level, internal, w, h, border, size, data);
    };
    using CompressedSub2D = Wrapped<decltype(api.glCompressedTexSubImage2D)>;
    CompressedSub2D::real = api.glCompressedTexSubImage2D;
    api.glCompressedTexSubImage2D = [](uint32_t target, int32_t level, int32_t x, int32_t y, int32_t w, int32_t h,
                                       uint32_t format, int32_t size, const void* data)
    {
        const int32_t slice = GLSlice(target);
        // A part of a compressed level becomes a region entry, as with uncompressed data.
        GLUpload().Add(slice, level, x, y, w, h, static_cast<const uint8_t*>(data), static_cast<size_t>(size));
        CompressedSub2D::real(target, level, x, y, w, h, format, size, data);
    };
}

// One texture call of the script, its ID and the format it asks for.
struct Step
{
    // An ID may come back in a later step, which then updates the texture made earlier.
    uint32_t id;
    int32_t asked;
    // Takes the device as an argument so that the very same call runs on both devices.
    std::function<void(GfxDevice&, TextureID)> call;
};

Bytes Pattern(size_t size, uint8_t seed)
{
    // Multiplying by 13 alone would repeat every 256 bytes; the shifted term adds 1 every 128.
    // With seed 7, byte 0 is 7 and byte 256 is 9, so a copy from the wrong place in the data
    // changes the hash.
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 7));
    return bytes;
}

size_t Chain(int32_t format, int32_t width, int32_t height, int32_t depth, int32_t levels)
{
    // Adds up the levels of one slice, with each side held at 1 or more. RGBA8 at 16x8 with five
    // levels has 128 + 32 + 8 + 2 + 1 = 171 pixels, or 684 bytes; depth halves as well, so 4x4x3
    // with two levels has 48 + 4 pixels.
    size_t total = 0;
    for (int32_t level = 0; level < levels; ++level)
        total += ComputeImageSize(std::max(1, width >> level), std::max(1, height >> level), format) *
                 static_cast<size_t>(std::max(1, depth >> level));
    return total;
}

const Bytes& Data()
{
    // Static, so the pointers the script's calls hold stay valid. Its 65536 bytes must cover the
    // largest read, the 4096 ASTC bytes from offset 33.
    static const Bytes data = Pattern(1 << 16, 7);
    return data;
}

// The script: a 2D RGBA8 texture with mips, a cube, a 3D texture, a 2D array, a region update of
// the first texture's level 1, an ASTC texture and an RGB 8-bit texture.
std::vector<Step> Script()
{
    const uint8_t* data = Data().data();
    // Order matters: the region update needs the texture 601 made in the first step, and the RGB
    // step has to stay last because the test checks it apart from the others. The steps start at
    // different offsets, so mixing up their data changes the hashes.
    return {
        {601, kRGBA8, [=](GfxDevice& d, TextureID id)
         { d.UploadTexture2D(id, kTexDim2D, data, Chain(kRGBA8, 16, 8, 1, 5), 16, 8, kRGBA8, 5, 0, 0); }},
        {602, kRGBA8, [=](GfxDevice& d, TextureID id)
         {
             // One face with both levels: 64 + 16 pixels of 4 bytes, 320. The faces follow each
             // other at that distance, 1920 bytes in all.
             const uint32_t face = static_cast<uint32_t>(Chain(kRGBA8, 8, 8, 1, 2));
             d.UploadTextureCube(id, data + 5, face * 6, face, 8, kRGBA8, 2, 0);
         }},
        {603, kRGBA8, [=](GfxDevice& d, TextureID id)
         { d.UploadTexture3D(id, data + 9, Chain(kRGBA8, 4, 4, 3, 2), 4, 4, 3, kRGBA8, 2); }},
        {604, kRGBA8, [=](GfxDevice& d, TextureID id)
         {
             // The distance from one layer to the next, again 320 bytes for two levels.
             const size_t slice = Chain(kRGBA8, 8, 8, 1, 2);
             d.UploadTexture2DArray(id, data + 17, slice, 8, 8, 3, kRGBA8, 2, 0);
         }},
        {601, kRGBA8, [=](GfxDevice& d, TextureID id)
         { d.UploadTextureSubData2D(id, data + 100, 4 * 2 * 4, 1, 2, 1, 4, 2, kRGBA8, 0); }},
        {605, kASTC4x4, [=](GfxDevice& d, TextureID id)
         { d.UploadTexture2D(id, kTexDim2D, data + 33, Chain(kASTC4x4, 64, 64, 1, 1), 64, 64, kASTC4x4, 1, 0, 0); }},
        {606, kRGB8, [=](GfxDevice& d, TextureID id)
         { d.UploadTexture2D(id, kTexDim2D, data + 3, Chain(kRGB8, 8, 8, 1, 1), 8, 8, kRGB8, 1, 0, 0); }},
    };
}

// Runs the script on either device and returns one list per step. The GL run makes and deletes its
// own device, while the Metal run uses the one from the fixture.
class TextureComparisonTest : public MetalFrameTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        MetalFrameTest::SetUp();
    }

    std::vector<List> RunOnGLES()
    {
        std::vector<List> lists;
        ChooseGLES3AsThePlayerDoes();
        auto* gles = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        // EXPECT and a return instead of ASSERT, which needs a function returning void. The empty
        // result then fails the size check in the test.
        EXPECT_NE(gles, nullptr);
        if (gles == nullptr)
            return lists;
        InstallTextureCapture(*gApiGLES);
        for (const Step& step : Script())
        {
            // Starts each step from nothing, so a region update has no kind and yields only its
            // region entry.
            GLUpload() = Upload();
            step.call(*gles, TextureID(step.id));
            lists.push_back(GLUpload().Entries(step.asked));
        }
        // Six IDs for seven steps, as 601 is used twice. They are deleted while their device still
        // exists.
        for (uint32_t id : {601u, 602u, 603u, 604u, 605u, 606u})
            gles->DeleteTexture(TextureID(id));
        QUARN_DELETE(gles, kMemGfxDevice);
        ForgetGLES3Choice();
        return lists;
    }

    std::vector<List> RunOnMetal()
    {
        std::vector<List> lists;
        // A texture keeps its writes for as long as it lives, so without this the region step
        // would report the first upload of 601 again.
        std::map<uint32_t, size_t> seen; // the writes read before this step, by ID
        for (const Step& step : Script())
        {
            step.call(*device, TextureID(step.id));
            const MetalTextureRecord* record = TexturesMetal::GetRecord(TextureID(step.id));
            if (record == nullptr || record->texture == nullptr)
            {
                // An empty list holds the step's place, so the indexes still match those of the GL
                // run.
                lists.emplace_back();
                continue;
            }
            const MTLTexture& texture = *record->texture;
            Upload upload;
            const bool fresh = seen.count(step.id) == 0;
            // Set for an update as well, because Add needs the size: 4x2 at 2,1 has to be measured
            // against level 1 of the 16x8 texture.
            upload.width = static_cast<int32_t>(texture.width());
            upload.height = static_cast<int32_t>(texture.height());
            // Only the step that made the texture describes it. An update leaves kind empty, as
            // the GL side does when no texture is defined.
            if (fresh)
            {
                upload.kind = texture.textureType() == MTLTextureType::TypeCube      ? "cube"
                              : texture.textureType() == MTLTextureType::Type3D      ? "3D"
                              : texture.textureType() == MTLTextureType::Type2DArray ? "2DArray"
                                                                                      : "2D";
                // An array's layers are in arrayLength, whereas GL passes them as the depth, so
                // the two are brought to the same number here.
                upload.depth = static_cast<int32_t>(
                    texture.textureType() == MTLTextureType::Type2DArray ? texture.arrayLength() : texture.depth());
                upload.levels = static_cast<int32_t>(texture.mipmapLevelCount());
                upload.format = GetGraphicsFormatFromMetal(texture.pixelFormat());
            }
            const std::vector<MTLTextureWrite>& writes = texture.writes();
            // Starts after the writes that an earlier step on this ID has already reported.
            for (size_t i = fresh ? 0 : seen[step.id]; i < writes.size(); ++i)
            {
                const MTLTextureWrite& w = writes[i];
                upload.Add(static_cast<int32_t>(w.slice), static_cast<int32_t>(w.level),
                           static_cast<int32_t>(w.region.origin.x), static_cast<int32_t>(w.region.origin.y),
                           static_cast<int32_t>(w.region.size.width), static_cast<int32_t>(w.region.size.height),
                           w.bytes.data(), w.bytes.size());
            }
            if (!fresh)
                upload.levels = 0;
            seen[step.id] = writes.size();
            lists.push_back(upload.Entries(step.asked));
        }
        for (uint32_t id : {601u, 602u, 603u, 604u, 605u, 606u})
            device->DeleteTexture(TextureID(id));
        return lists;
    }
};

TEST_F(TextureComparisonTest, TheSameTextureCallsUploadTheSameBytesLevelByLevel)
{
    const std::vector<List> gles = RunOnGLES();
    const std::vector<List> metal = RunOnMetal();
    // Fatal, since the loop and the checks on the last step index both lists.
    ASSERT_EQ(gles.size(), Script().size());
    ASSERT_EQ(metal.size(), gles.size());
    // Stops before the last step, the RGB one, where the two devices are meant to differ.
    for (size_t i = 0; i + 1 < gles.size(); ++i)
        EXPECT_EQ(metal[i], gles[i]) << "step " << i;
    // RGB 8-bit: GL keeps three channels; Metal widens to RGBA and says so.
    ASSERT_FALSE(metal.back().empty());
    // Entry 0 is the texture line and entry 1 the bytes of its single level.
    EXPECT_EQ(metal.back()[0], "texture 2D 8x8x1 levels 1 format 8 converted from 7");
    EXPECT_EQ(gles.back()[0], "texture 2D 8x8x1 levels 1 format 7");
    EXPECT_EQ(metal.back().size(), gles.back().size());
    // The widened level holds four bytes a pixel.
    EXPECT_NE(metal.back()[1].find("(256 bytes)"), std::string::npos) << metal.back()[1];
    // 8 x 8 pixels make 192 bytes with three channels and 256 with four.
    EXPECT_NE(gles.back()[1].find("(192 bytes)"), std::string::npos) << gles.back()[1];
}
} // namespace TextureComparisonTests

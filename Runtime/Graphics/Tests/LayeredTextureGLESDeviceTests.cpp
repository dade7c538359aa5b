// Cubemaps, 2D arrays and 3D textures uploaded through the OpenGL ES device on the real context of
// the GL stand-in (Mesa, llvmpipe) and read back face by face and layer by layer through a
// framebuffer attachment of the device's GL texture; a region copy read back against its CPU copy.
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureCopy.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/GLESDeviceGraphicsTest.h"

#include <GLES3/gl32.h>

#include <cstring>
#include <vector>

// The read helpers call GL directly and need a current context. They leave framebuffer 0 bound and
// the pack alignment at 1, whatever was set before.
class LayeredTextureGLESDeviceTest : public GLESDeviceGraphicsTest
{
protected:
    // RGBA8 bytes of one cube face (target a face target) or one layer of an array or 3D texture
    // (target 0), level 0.
    static std::vector<uint8_t> ReadLayer(GLuint name, GLenum faceTarget, int32_t layer, int32_t width, int32_t height)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // A cube face has its own 2D target and is attached through it, and layer is then ignored.
        // Slices of an array or a 3D texture have no such target, so they are attached by index.
        if (faceTarget != 0)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, faceTarget, name, 0);
        else
            glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, 0, layer);
        // EXPECT is needed here because the ASSERT macros return without a value and cannot be
        // used in a function that returns a vector.
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Row 0 of the read is row 0 of the texture as uploaded, so the bytes compare with the
        // source without a vertical flip.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Deletes the framebuffer object alone; the attached texture still belongs to its owner.
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
    // The same read for a plain 2D texture, attached through GL_TEXTURE_2D at level 0.
    static std::vector<uint8_t> ReadLayer2D(GLuint name, int32_t width, int32_t height)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
    // A repeatable pattern that depends on position and seed. i * 7 alone would repeat after 256
    // bytes; the i >> 5 term adds 8 for each such stretch, so byte 256 differs from byte 0. The
    // seed shifts the start: seeds 0, 1 and 2 begin at 0, 31 and 62.
    static void Fill(uint8_t* bytes, size_t size, uint32_t seed)
    {
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>((i * 7 + seed * 31 + (i >> 5)) & 0xFF);
    }
};

TEST_F(LayeredTextureGLESDeviceTest, EachCubeFaceReadsBackItsSourceBytes)
{
    Cubemap& cubemap = MakeLoose<Cubemap>();
    ASSERT_TRUE(cubemap.InitTexture(16, 16, kTexFormatRGBA32, 0, 6, 1));
    SharedTextureData* data = cubemap.GetTextureDataForWrite();
    for (int32_t face = 0; face < 6; ++face)
        Fill(data->GetImageData(face, 0), 16 * 16 * 4, static_cast<uint32_t>(face));
    // Copied before the upload, so the comparison does not depend on what the upload does with the
    // CPU data.
    std::vector<std::vector<uint8_t>> sources;
    for (int32_t face = 0; face < 6; ++face)
        sources.emplace_back(data->GetImageData(face, 0), data->GetImageData(face, 0) + 16 * 16 * 4);
    cubemap.UploadTexture();
    const GLuint name = NameOf(cubemap);
    // Name 0 is no texture, and attaching it would detach instead, so the test stops here.
    ASSERT_NE(name, 0u);
    for (int32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(testing::Message() << "face " << face);
        // The six face targets are consecutive GL constants starting at positive X, so adding the
        // face index selects the target.
        EXPECT_EQ(ReadLayer(name, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 16, 16), sources[face]);
    }
}

// One inner slice of each kind is read back. An inner slice shows an error in the slice size or
// offset that slice 0 would hide.
TEST_F(LayeredTextureGLESDeviceTest, AnArraySliceAndAVolumeSliceReadBackTheirSourceBytes)
{
    // Without these capabilities the uploads below could not be judged, so the test fails at once.
    ASSERT_TRUE(GetGraphicsCaps().m_RenderTextures.has2DArrayTextures);
    ASSERT_TRUE(GetGraphicsCaps().m_RenderTextures.has3DTextures);
    const int32_t rgba8 = GetGraphicsFormatOfTextureFormat(kTexFormatRGBA32, false);
    Texture2DArray& array = MakeLoose<Texture2DArray>();
    ASSERT_TRUE(array.InitTexture(8, 4, 3, rgba8, 0, 1));
    Fill(array.GetPixelData(), array.GetDataSize(), 5);
    // A slice is 8 * 4 * 4 = 128 bytes, so slice 2 covers bytes 256 to 383. With this fill it
    // starts with another byte value than slices 0 and 1.
    const std::vector<uint8_t> slice2(array.GetPixelData() + 2 * 128, array.GetPixelData() + 3 * 128);
    array.UploadTexture();
    ASSERT_NE(NameOf(array), 0u);
    EXPECT_EQ(ReadLayer(NameOf(array), 0, 2, 8, 4), slice2);

    Texture3D& volume = MakeLoose<Texture3D>();
    ASSERT_TRUE(volume.InitTexture(4, 4, 4, rgba8, 0, 1));
    Fill(volume.GetPixelData(), volume.GetDataSize(), 9);
    // A depth slice is 4 * 4 * 4 = 64 bytes, so slice 1 covers bytes 64 to 127.
    const std::vector<uint8_t> depth1(volume.GetPixelData() + 64, volume.GetPixelData() + 128);
    volume.UploadTexture();
    ASSERT_NE(NameOf(volume), 0u);
    EXPECT_EQ(ReadLayer(NameOf(volume), 0, 1, 4, 4), depth1);
}

TEST_F(LayeredTextureGLESDeviceTest, ARegionCopyReadsBackAsItsCPUCopy)
{
    Texture2D& src = MakeLoose<Texture2D>();
    Texture2D& dst = MakeLoose<Texture2D>();
    ASSERT_TRUE(src.InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
    ASSERT_TRUE(dst.InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1));
    Fill(src.GetTextureDataForWrite()->GetData(), 16 * 16 * 4, 3);
    // A flat background makes the copied rectangle stand out from the rest of the destination.
    memset(dst.GetTextureDataForWrite()->GetData(), 0x40, 16 * 16 * 4);
    // Both textures need their GL contents before the copy, because it is checked on the GL
    // texture as well as on the CPU data.
    src.UploadTexture();
    dst.UploadTexture();
    // Copies 8 x 5 pixels from (2, 3) to (6, 9), filling columns 6 to 13 and rows 9 to 13. Source
    // and destination offsets differ, so swapping them would move the result.
    ASSERT_TRUE(CopyTexture(&src, 0, 0, 2, 3, 8, 5, &dst, 0, 0, 6, 9));
    const std::vector<uint8_t> read = ReadLayer2D(NameOf(dst), 16, 16);
    const uint8_t* cpu = dst.GetTextureData()->GetData();
    // All 16 x 16 pixels are compared, so a pixel changed outside the rectangle on one side alone
    // also fails.
    EXPECT_EQ(read, std::vector<uint8_t>(cpu, cpu + 16 * 16 * 4));
}

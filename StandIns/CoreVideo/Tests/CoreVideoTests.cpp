#include "StandIns/CoreVideo/CoreVideo.h"

#include "StandIns/GLES/GLESContext.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CoreVideoTestsLocal
{
// A current OpenGL ES 3 context for the test's lifetime.
class CoreVideoTextureCache : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(GLESContext::IsPlatformAvailable());
        m_Context = GLESContext::Create(3);
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(GLESContext::SetCurrentContext(m_Context));
    }
    void TearDown() override { GLESContext::Release(m_Context); }

    // The texture's pixels as RGBA bytes, rows in memory order, read through a framebuffer.
    static std::vector<uint8_t> ReadTexture(uint32_t name, uint32_t width, uint32_t height)
    {
        // Starts at zero, so a failed read gives zeros and not stray bytes.
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Attaching level 0 reads the texels without a draw or a sampler, so the texture's filters
        // and missing mipmaps do not matter.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        // Row 0 of the texture is the first row uploaded and the first row read, so nothing is
        // flipped. RGBA rows are multiples of four bytes and so need no padding at the default
        // pack alignment.
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return rgba;
    }

    GLESContext* m_Context = nullptr;
};

// On failure the test is marked failed and the reference comes back null.
CVPixelBufferRef MakeBuffer(uint32_t width, uint32_t height)
{
    CVPixelBufferRef buffer;
    EXPECT_EQ(CVPixelBufferCreate(width, height, kCVPixelFormatType_32BGRA, nullptr, &buffer), kCVReturnSuccess);
    return buffer;
}
} // namespace CoreVideoTestsLocal

using namespace CoreVideoTestsLocal;

TEST_F(CoreVideoTextureCache, UploadsABGRABufferThatReadsBackInRGBAOrder)
{
    // At this size the largest values, 63 * 4 = 252 and 31 * 8 = 248, still fit in a byte. Unequal
    // sides also show up a swapped width and height.
    CVPixelBufferRef buffer = MakeBuffer(64, 32);
    ASSERT_NE(buffer, nullptr);
    uint8_t* bytes = buffer->MutableBaseAddress();
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x)
        {
            uint8_t* pixel = bytes + (y * 64 + x) * 4;
            pixel[0] = static_cast<uint8_t>(x * 4);  // blue
            pixel[1] = static_cast<uint8_t>(y * 8);  // green
            pixel[2] = 200;                          // red
            pixel[3] = 255;
        }
    CVOpenGLESTextureCacheRef cache;
    ASSERT_EQ(CVOpenGLESTextureCacheCreate(nullptr, nullptr, m_Context, nullptr, &cache), kCVReturnSuccess);
    CVOpenGLESTextureRef texture;
    // The internal format argument is ignored by the upload, so kCVGLRGBA has no effect on a BGRA
    // image.
    ASSERT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr, kCVGLTexture2D, kCVGLRGBA, 64,
                                                           32, kCVGLBGRA, kCVGLUnsignedByte, 0, &texture),
              kCVReturnSuccess);
    ASSERT_NE(texture->Name(), 0u);
    EXPECT_EQ(texture->Target(), kCVGLTexture2D);
    const std::vector<uint8_t> rgba = ReadTexture(texture->Name(), 64, 32);
    // Samples the corners, the edges and the inside. At x = 5, y = 17 the buffer holds 20, 136,
    // 200, 255, which must read back as 200, 136, 20, 255.
    for (uint32_t y : {0u, 17u, 31u})
        for (uint32_t x : {0u, 5u, 63u})
        {
            const uint8_t* pixel = &rgba[(y * 64 + x) * 4];
            EXPECT_EQ(pixel[0], 200) << x << "," << y;
            EXPECT_EQ(pixel[1], y * 8) << x << "," << y;
            EXPECT_EQ(pixel[2], x * 4) << x << "," << y;
            EXPECT_EQ(pixel[3], 255) << x << "," << y;
        }
}

TEST_F(CoreVideoTextureCache, DeletesAReleasedTexturesNameAtTheNextFlush)
{
    CVOpenGLESTextureCacheRef cache;
    ASSERT_EQ(CVOpenGLESTextureCacheCreate(nullptr, nullptr, m_Context, nullptr, &cache), kCVReturnSuccess);
    CVOpenGLESTextureRef texture;
    // The buffer is a temporary: the texture's own reference keeps it alive after this call.
    ASSERT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, MakeBuffer(4, 4), nullptr, kCVGLTexture2D,
                                                           kCVGLRGBA, 4, 4, kCVGLBGRA, kCVGLUnsignedByte, 0, &texture),
              kCVReturnSuccess);
    // Copied now, because the texture object is gone after the reset.
    const GLuint name = texture->Name();
    // Drops the last reference, so the destructor queues the name on the cache.
    texture.reset();
    // glIsTexture is true only for a name that has been bound, which the upload did.
    EXPECT_TRUE(glIsTexture(name)) << "a released texture lives until the flush";
    EXPECT_EQ(cache->GetPendingDeletionCount(), 1u);
    CVOpenGLESTextureCacheFlush(cache, 0);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(cache->GetPendingDeletionCount(), 0u);
}

TEST_F(CoreVideoTextureCache, RefusesWhatItCannotUpload)
{
    CVOpenGLESTextureCacheRef cache;
    ASSERT_EQ(CVOpenGLESTextureCacheCreate(nullptr, nullptr, m_Context, nullptr, &cache), kCVReturnSuccess);
    const CVPixelBufferRef bgra = MakeBuffer(8, 4);
    // Built directly, because CVPixelBufferCreate refuses formats other than 32-bit BGRA.
    const auto argb = std::make_shared<CVPixelBuffer>(8, 4, kCVPixelFormatType_32ARGB, std::vector<uint8_t>(8 * 4 * 4));
    struct Case
    {
        const char* what;
        CVPixelBufferRef image;
        uint32_t target;
        int32_t width;
        uint32_t format;
        size_t plane;
        CVReturn expected;
    };
    // Each row departs in one respect from a valid 8 x 4 BGRA upload, so its code comes from the
    // check it names. The short buffer has 127 bytes where 8 * 4 * 4 = 128 are needed.
    const Case cases[] = {
        {"no image", nullptr, kCVGLTexture2D, 8, kCVGLBGRA, 0, kCVReturnInvalidArgument},
        {"another target", bgra, 0x8513, 8, kCVGLBGRA, 0, kCVReturnInvalidArgument},
        {"another size", bgra, kCVGLTexture2D, 16, kCVGLBGRA, 0, kCVReturnInvalidArgument},
        {"plane 1", bgra, kCVGLTexture2D, 8, kCVGLBGRA, 1, kCVReturnInvalidArgument},
        {"RGBA format", bgra, kCVGLTexture2D, 8, kCVGLRGBA, 0, kCVReturnInvalidPixelFormat},
        {"short of bytes", std::make_shared<CVPixelBuffer>(8, 4, kCVPixelFormatType_32BGRA, std::vector<uint8_t>(127)),
         kCVGLTexture2D, 8, kCVGLBGRA, 0, kCVReturnInvalidArgument},
        {"ARGB image", argb, kCVGLTexture2D, 8, kCVGLBGRA, 0, kCVReturnInvalidPixelFormat},
    };
    // The count covers every cache in the process, so it is compared with its value before the
    // loop.
    const uint64_t made = CVOpenGLESTextureCache::GetTexturesMadeCount();
    for (const Case& c : cases)
    {
        CVOpenGLESTextureRef texture;
        EXPECT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, c.image, nullptr, c.target, kCVGLRGBA,
                                                               c.width, 4, c.format, kCVGLUnsignedByte, c.plane, &texture),
                  c.expected)
            << c.what;
        EXPECT_EQ(texture, nullptr) << c.what;
    }
    EXPECT_EQ(CVOpenGLESTextureCache::GetTexturesMadeCount(), made);
}

TEST_F(CoreVideoTextureCache, UploadsAHalfFloatDepthBufferAsAOneChannelTexture)
{
    CVOpenGLESTextureCacheRef cache;
    ASSERT_EQ(CVOpenGLESTextureCacheCreate(nullptr, nullptr, m_Context, nullptr, &cache), kCVReturnSuccess);
    const std::vector<uint8_t> ones = {0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C};
    const auto depth = std::make_shared<CVPixelBuffer>(3, 2, kCVPixelFormatType_DepthFloat16, ones);
    // Three pixels of two bytes make a row of 6, which is no multiple of 4. At OpenGL's default
    // unpack alignment the second row would be read from byte 8, so this size depends on the
    // upload's alignment of 2.
    EXPECT_EQ(depth->BytesPerRow(), 6u);
    for (uint32_t type : {kCVGLHalfFloat, kCVGLHalfFloatOES})
    {
        CVOpenGLESTextureRef texture;
        ASSERT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, depth, nullptr, kCVGLTexture2D,
                                                               static_cast<int32_t>(kCVGLR16F), 3, 2, kCVGLRed, type, 0,
                                                               &texture),
                  kCVReturnSuccess);
        // Checks that a texture exists, not what its pixels hold.
        EXPECT_TRUE(glIsTexture(texture->Name()));
    }
    CVOpenGLESTextureRef refused;
    // The format and type are valid for a BGRA image, but must be refused for a depth image.
    EXPECT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, depth, nullptr, kCVGLTexture2D, kCVGLRGBA, 3,
                                                           2, kCVGLBGRA, kCVGLUnsignedByte, 0, &refused),
              kCVReturnInvalidPixelFormat);
}

TEST(CoreVideoCreation, AnswersTheFailureCodes)
{
    CVOpenGLESTextureCacheRef cache;
    EXPECT_EQ(CVOpenGLESTextureCacheCreate(nullptr, nullptr, nullptr, nullptr, &cache), kCVReturnInvalidArgument);
    EXPECT_EQ(cache, nullptr);
    // Set after the null-context call above, since any creation attempt would use the code up.
    CVOpenGLESTextureCacheFailNextCreation(kCVReturnAllocationFailed);
    GLESContext* context = GLESContext::Create(3);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(CVOpenGLESTextureCacheCreate(nullptr, nullptr, context, nullptr, &cache), kCVReturnAllocationFailed);
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(CVOpenGLESTextureCacheCreate(nullptr, nullptr, context, nullptr, &cache), kCVReturnSuccess)
        << "the injected failure is for one creation";
    // The cache must go before the context it points to. It has no names to delete, so the context
    // never has to be current in this test.
    cache.reset();
    GLESContext::Release(context);

    CVPixelBufferRef buffer;
    EXPECT_EQ(CVPixelBufferCreate(0, 4, kCVPixelFormatType_32BGRA, nullptr, &buffer), kCVReturnInvalidArgument);
    EXPECT_EQ(CVPixelBufferCreate(4, 4, kCVPixelFormatType_32ARGB, nullptr, &buffer), kCVReturnInvalidPixelFormat);
    // Neither refusal wrote to the out argument.
    EXPECT_EQ(buffer, nullptr);
    CVPixelBufferAttributes attributes;
    attributes.pixelFormatType = kCVPixelFormatType_32BGRA;
    attributes.openGLESCompatibility = true;
    // A non-null attributes argument is stored on the buffer, which the last check reads back.
    ASSERT_EQ(CVPixelBufferCreate(3, 2, kCVPixelFormatType_32BGRA, &attributes, &buffer), kCVReturnSuccess);
    EXPECT_EQ(buffer->DataSize(), 3u * 2u * 4u);
    EXPECT_TRUE(buffer->Attributes().openGLESCompatibility);
}

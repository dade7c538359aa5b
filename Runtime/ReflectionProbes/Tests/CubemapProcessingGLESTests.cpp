// Cube-map convolution and blend on the OpenGL ES device over the GL stand-in's context (Mesa,
// llvmpipe), read back level by level: a uniform cube keeps its colour through the whole glossy
// chain, the remap's source levels, a mask without the last face, the blend's clamped factor and
// its level count, missing shaders; and a cube face made active alone.
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Tests/ScopedActiveColorSpace.h"
#include "Runtime/ReflectionProbes/CubemapProcessing.h"

#include <algorithm>
#include <vector>

namespace CubemapProcessingGLESTestsCpp
{
// Colours are packed as 0xRRGGBBAA, the order in which LevelPixels puts the bytes it reads back,
// so kTeal is red 51, green 102, blue 204 and alpha 255.
constexpr uint32_t kTeal = 0x3366CCFFu;
constexpr uint32_t kOrange = 0xF08010FFu;
// Laid down before a call under test, so that a level or face the call does not write still reads
// as this colour instead of matching the expected one by chance.
constexpr uint32_t kUntouched = 0x102030FFu;

ColorRGBAf ToColour(uint32_t rgba)
{
    return ColorRGBAf(static_cast<float>(rgba >> 24) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f);
}

// Blends each byte channel on its own, adding 0.5 so that the cast rounds rather than truncates.
// Teal and orange at t = 0.5: red 51 and 240 give 146, green 102 and 128 give 115, blue 204 and 16
// give 110, so 0x92736EFF. Keep t within 0 to 1, since a value outside a byte would run into the
// neighbouring channels.
uint32_t Mix(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float x = static_cast<float>((a >> shift) & 0xFF);
        const float y = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(x + (y - x) * t + 0.5f) << shift;
    }
    return out;
}

class CubemapProcessingGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before going on.
        if (HasFatalFailure())
            return;
        // Cleaned both before and after each test, so that none starts with what an earlier one
        // left in the cubemap processing.
        CleanupCubemapProcessing();
    }
    void TearDown() override
    {
        CleanupCubemapProcessing();
        ForwardLoopGLESTest::TearDown();
    }
    // Called by the tests that draw and not by SetUp, because one test needs the processing to
    // find these shaders missing.
    void LoadCubeShaders()
    {
        for (const char* name : {"Internal-CubeCopy.shader", "Internal-CubeBlur.shader", "Internal-CubeBlend.shader"})
            LoadBuiltin(name);
    }
    // The size, dimension and mip settings go in before Create, which builds the texture from
    // them. The instance ID is recorded first, so a cube whose creation fails is still on the
    // fixture's list.
    RenderTexture& MakeCube(int32_t size, bool mipmaps, bool automatic = false)
    {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(kTexDimCube);
        texture->SetDepthFormat(0);
        texture->SetMipMap(mipmaps);
        texture->SetAutoGenerateMips(automatic);
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->Create());
        return *texture;
    }
    // Every face of every level (level 0 only: levels = 1) cleared to the colour.
    void Fill(RenderTexture& cube, uint32_t rgba, int32_t levels)
    {
        for (int32_t level = 0; level < levels; ++level)
            for (int32_t face = 0; face < 6; ++face)
            {
                RenderTexture::SetActive(&cube, level, face, 0);
                m_GLES->Clear(kGfxClearColor, ToColour(rgba), 1.0f, 0);
            }
        // Deactivates the last level filled, so that the call under test does not start with it as
        // the active target.
        RenderTexture::SetActive(nullptr);
    }
    // The pixels of one face at one level, 0xRRGGBBAA each.
    std::vector<uint32_t> LevelPixels(RenderTexture& cube, int32_t level, int32_t face)
    {
        // The width halves with each level: 32 at level 5 is 1. The lower limit of 1 keeps the
        // buffer from being empty for a level beyond the chain.
        const int32_t size = std::max(cube.GetWidth() >> level, 1);
        RenderTexture::SetActive(&cube, level, face, 0);
        // The 0xEE filler differs from every test colour, so pixels that ReadPixels leaves
        // unwritten show up in the comparison.
        std::vector<uint8_t> bytes(static_cast<size_t>(size * size * 4), 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = size;
        image.height = size;
        image.rowPitch = size * 4;
        image.data = bytes.data();
        EXPECT_TRUE(m_GLES->ReadPixels(image, 0, 0, size, size, 0, 0));
        RenderTexture::SetActive(nullptr);
        std::vector<uint32_t> pixels;
        // The first byte is widened before its shift, because a promoted int holding 128 or more
        // would be shifted into the sign bit.
        for (size_t i = 0; i < bytes.size(); i += 4)
            pixels.push_back(static_cast<uint32_t>(bytes[i]) << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 | bytes[i + 3]);
        return pixels;
    }
    // How many pixels of the levels (all faces) are not within 2 of the colour; the first one met.
    int32_t CountOff(RenderTexture& cube, int32_t firstLevel, int32_t endLevel, uint32_t rgba, uint32_t* firstOff)
    {
        int32_t off = 0;
        for (int32_t level = firstLevel; level < endLevel; ++level)
            for (int32_t face = 0; face < 6; ++face)
                for (uint32_t pixel : LevelPixels(cube, level, face))
                    if (!PixelsWithin(pixel, rgba))
                    {
                        // The increment comes first in the condition so that every pixel is
                        // counted even when firstOff is null.
                        if (off++ == 0 && firstOff != nullptr)
                            *firstOff = pixel;
                    }
        return off;
    }
};
} // namespace CubemapProcessingGLESTestsCpp

using namespace CubemapProcessingGLESTestsCpp;

// Checks the level arithmetic alone, so it needs neither the fixture nor a device.
TEST(CubemapConvolutionRemap, A128WideProbeTakesThePartsSourceLevels)
{
    // Indexed by level - 1, since level 0 is the source itself. A 128 wide cube has levels 0 to 7,
    // and the last two entries both sit at level 7.
    const float expected[] = {2.06f, 3.98f, 5.07f, 5.85f, 6.41f, 7.0f, 7.0f};
    for (int32_t level = 1; level <= 7; ++level)
        EXPECT_NEAR(CubemapConvolutionSourceLevel(128, level), expected[level - 1], 0.01f) << "level " << level;
    EXPECT_EQ(CubemapConvolutionSourceLevel(128, 7), 7.0f); // the 1x1 level, exactly
}

TEST_F(CubemapProcessingGLESTest, AUniformCubeKeepsItsColourInEveryLevelOfBothCubes)
{
    ScopedActiveColorSpace space(0);
    LoadCubeShaders();
    constexpr int32_t kSize = 32;
    constexpr int32_t kLevels = 6; // 32 .. 1
    RenderTexture& a = MakeCube(kSize, true);
    RenderTexture& b = MakeCube(kSize, true);
    // Only level 0 of A gets the colour, so its smaller levels can turn teal only through the
    // convolution. B is filled at every level with the other colour, which makes the check from
    // level 0 prove that B's top level is written too.
    Fill(a, kTeal, 1);
    Fill(b, kUntouched, kLevels);
    // The convolution runs in two calls, level 1 first and then the rest. Mask 63 sets bits 0 to
    // 5, one for each face. The result is 0 while the chain is incomplete and 1 once it is
    // finished, and A stays on nearest filtering between the calls.
    EXPECT_EQ(ConvolveCubemap(&a, &b, true, 63, 1, 1, false), 0);
    EXPECT_EQ(a.GetFilterMode(), kTexFilterNearest);
    EXPECT_EQ(ConvolveCubemap(&a, &b, true, 63, 2, kConvolveAllLevels, true), 1);
    EXPECT_EQ(a.GetFilterMode(), kTexFilterTrilinear);
    EXPECT_EQ(b.GetFilterMode(), kTexFilterTrilinear);
    for (RenderTexture* cube : {&a, &b})
    {
        SCOPED_TRACE(cube == &a ? "A" : "B");
        uint32_t first = 0;
        EXPECT_EQ(CountOff(*cube, 0, kLevels, kTeal, &first), 0) << std::hex << first;
    }
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("convolution", __FILE__, __LINE__));
}

TEST_F(CubemapProcessingGLESTest, TheBlurSpreadsAnEdgeAndAMaskWithoutTheLastFaceLeavesPointFiltering)
{
    ScopedActiveColorSpace space(0);
    LoadCubeShaders();
    constexpr int32_t kSize = 16;
    RenderTexture& a = MakeCube(kSize, true);
    RenderTexture& b = MakeCube(kSize, true);
    Fill(a, kTeal, 1);
    // Face 0 (+X) orange, the others teal: level 1 of face 0 mixes the two near its edges only.
    RenderTexture::SetActive(&a, 0, 0, 0);
    // Overwrites one face of the teal cube, so the only colour edges are those where face 0 meets
    // its neighbours.
    m_GLES->Clear(kGfxClearColor, ToColour(kOrange), 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(ConvolveCubemap(&a, &b, true, 63, 1, 1, false), 0);
    const std::vector<uint32_t> level1 = LevelPixels(a, 1, 0);
    const int32_t half = kSize / 2;
    // Level 1 is 8 by 8, so the centre pixel is index 4 * 8 + 4 = 36, away from the face's edges.
    EXPECT_TRUE(PixelsWithin(level1[(half / 2) * half + half / 2], kOrange)) << "the centre keeps the face colour";
    const uint32_t corner = level1[0];
    // The wider tolerance of 8 makes the corner a real mixture: it must be clearly off both
    // colours, not just rounded away from one.
    EXPECT_FALSE(PixelsWithin(corner, kOrange, 8)) << std::hex << corner;
    EXPECT_FALSE(PixelsWithin(corner, kTeal, 8)) << std::hex << corner;

    // Faces 0..4 only: the chain completes without face 5, so no filter changes.
    EXPECT_EQ(ConvolveCubemap(&a, &b, true, 31, 2, kConvolveAllLevels, true), 0);
    // Mask 31 lacks bit 5, so the result stays 0 and A keeps the nearest filtering left by the
    // first call.
    EXPECT_EQ(a.GetFilterMode(), kTexFilterNearest);
    EXPECT_EQ(b.GetFilterMode(), kTexFilterTrilinear);
}

TEST_F(CubemapProcessingGLESTest, TheBlendClampsItsFactorAndWritesTheLevelsTheDestinationHas)
{
    ScopedActiveColorSpace space(0);
    LoadCubeShaders();
    constexpr int32_t kSize = 16;
    // A 16 wide cube has the levels 16, 8, 4, 2 and 1.
    constexpr int32_t kLevels = 5;
    RenderTexture& a = MakeCube(kSize, true);
    RenderTexture& b = MakeCube(kSize, true);
    Fill(a, kTeal, kLevels);
    Fill(b, kOrange, kLevels);
    struct Case
    {
        float factor;
        bool mipmaps;
        bool automatic;
        uint32_t expected;
        int32_t writtenLevels;
    };
    // Factors outside 0 to 1 act as the nearer end: 1.5 gives all of B, -0.5 all of A. The last
    // row has a destination without mip levels, where only level 0 can be written although both
    // sources have five.
    const Case cases[] = {
        {1.5f, true, false, kOrange, kLevels},
        {-0.5f, true, false, kTeal, kLevels},
        {0.5f, true, false, Mix(kTeal, kOrange, 0.5f), kLevels},
        {1.0f, false, false, kOrange, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << (c.mipmaps ? "" : ", no mip maps"));
        RenderTexture& destination = MakeCube(kSize, c.mipmaps, c.automatic);
        Fill(destination, kUntouched, c.mipmaps ? kLevels : 1);
        // Fatal, because the pixel checks below say nothing about a blend that did not run.
        ASSERT_TRUE(BlendCubemap(&a, &b, &destination, c.factor));
        uint32_t first = 0;
        EXPECT_EQ(CountOff(destination, 0, c.writtenLevels, c.expected, &first), 0) << std::hex << first;
    }
    // Blended with itself at 1: the copy.
    RenderTexture& copy = MakeCube(kSize, true);
    // Compared pixel for pixel without tolerance: mixing a cube with itself must return the same
    // values.
    ASSERT_TRUE(BlendCubemap(&b, &b, &copy, 1.0f));
    for (int32_t level = 0; level < kLevels; ++level)
        for (int32_t face = 0; face < 6; ++face)
            EXPECT_EQ(LevelPixels(copy, level, face), LevelPixels(b, level, face)) << level << " " << face;
}

TEST_F(CubemapProcessingGLESTest, WithoutTheHiddenShadersNothingIsDrawn)
{
    ScopedActiveColorSpace space(0);
    RenderTexture& a = MakeCube(16, true);
    RenderTexture& b = MakeCube(16, true);
    Fill(a, kTeal, 1);
    Fill(b, kUntouched, 1);
    // Read before the calls, to show at the end that a refused convolution leaves the source's
    // filter alone.
    const int32_t filter = a.GetFilterMode();
    // No test shader is loaded here, and -1 is the result for nothing drawn, as distinct from 0
    // for a chain still to be finished.
    EXPECT_EQ(ConvolveCubemap(&a, &b, true, 63, 1, kConvolveAllLevels, true), -1);
    EXPECT_EQ(ConvolveCubemap(nullptr, &b, true, 63, 1, 1, false), -1);
    EXPECT_FALSE(BlendCubemap(&a, &a, &b, 1.0f));
    uint32_t first = 0;
    EXPECT_EQ(CountOff(b, 0, 1, kUntouched, &first), 0) << std::hex << first;
    EXPECT_EQ(a.GetFilterMode(), filter);
}

// A face made active without a depth slice (-1) is the only one a clear reaches.
TEST_F(CubemapProcessingGLESTest, ACubeFaceActiveWithoutASliceIsAttachedAlone)
{
    ScopedActiveColorSpace space(0);
    RenderTexture& cube = MakeCube(16, false);
    Fill(cube, kUntouched, 1);
    // The slice argument is left out here, while Fill passes 0.
    RenderTexture::SetActive(&cube, 0, 3);
    m_GLES->Clear(kGfxClearColor, ToColour(kOrange), 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    for (int32_t face = 0; face < 6; ++face)
        for (uint32_t pixel : LevelPixels(cube, 0, face))
            ASSERT_TRUE(PixelsWithin(pixel, face == 3 ? kOrange : kUntouched)) << "face " << face << std::hex << pixel;
}

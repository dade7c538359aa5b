// The Metal device's texture copies against the OpenGL ES device's on Mesa: the same uploads and
// copies (whole, one element from a lower mip, a region into another place) leave the same bytes in
// each level of the destination, read from the stand-in's texture on Metal and through a
// framebuffer of the test's own on GL.
#include "Runtime/GfxDeviceMetal/Tests/DeviceComparisonSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace TextureCopyComparisonTests
{
using Bytes = std::vector<uint8_t>;
constexpr int32_t kRGBA8 = 8;

// The multiplier 29 alone repeats every 256 bytes, so in a 16-texel RGBA8 row of 64 bytes rows 0
// and 4 would be equal. The (i >> 6) term adds one per 64 bytes and sets them 4 apart, so a copy
// from the wrong row shows.
Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 29 + (i >> 6));
    return bytes;
}

// Bytes of a square RGBA8 chain: size 16 with 3 levels gives 1024 + 256 + 64 = 1344. The clamp
// keeps a level at one texel once the shift reaches zero.
size_t Chain(int32_t size, int32_t levels)
{
    size_t total = 0;
    for (int32_t level = 0; level < levels; ++level)
        total += static_cast<size_t>(std::max(1, size >> level)) * std::max(1, size >> level) * 4;
    return total;
}

// Seed 0 stands for a zero-filled upload, not for Pattern with seed 0. The destinations use it, so
// bytes a copy did not reach can be told from copied ones.
void Upload(GfxDevice& device, uint32_t id, int32_t size, int32_t levels, uint8_t seed)
{
    const Bytes data = seed == 0 ? Bytes(Chain(size, levels), 0) : Pattern(Chain(size, levels), seed);
    device.UploadTexture2D(TextureID(id), kTexDim2D, data.data(), static_cast<uint32_t>(data.size()), size, size,
                           kRGBA8, levels, 0, 0);
}

// One copy and the destination it is read from.
struct Step
{
    // The step takes the device as an argument, so the same uploads and copy run on either
    // backend. The size and levels describe the destination, not the source.
    const char* label;
    std::function<void(GfxDevice&)> run;
    uint32_t destination;
    int32_t size, levels;
};

std::vector<Step> Script()
{
    return {
        {"a whole copy of three levels",
         [](GfxDevice& d)
         {
             Upload(d, 701, 16, 3, 11);
             Upload(d, 702, 16, 3, 0);
             d.CopyTexture(TextureID(701), TextureID(702));
         },
         702, 16, 3},
        {"one element from source mip 1 into mip 0",
         [](GfxDevice& d)
         {
             Upload(d, 703, 16, 2, 23);
             Upload(d, 704, 8, 1, 0);
             // Mip 1 of the 16 x 16 source is 8 x 8, which is exactly the size of the
             // destination's mip 0.
             d.CopyTextureElement(TextureID(703), 0, 1, TextureID(704), 0, 0);
         },
         704, 8, 1},
        {"a 4 x 4 region from (2, 2) to (8, 4)",
         [](GfxDevice& d)
         {
             Upload(d, 705, 16, 1, 37);
             Upload(d, 706, 16, 1, 0);
             d.CopyTextureRegion(TextureID(705), 0, 0, 2, 2, 4, 4, TextureID(706), 0, 0, 8, 4);
         },
         706, 16, 1},
    };
}

class TextureCopyComparisonTest : public MetalFrameTest
{
protected:
    void SetUp() override
    {
        // The GL requirement is checked before the base fixture sets anything up.
        QUARN_REQUIRE_GLES_CONTEXT();
        MetalFrameTest::SetUp();
    }

    // Per step, the destination's levels one after the other.
    std::vector<Bytes> RunOnGLES()
    {
        std::vector<Bytes> results;
        ChooseGLES3AsThePlayerDoes();
        auto* gles = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        // The function returns a value, so gtest's ASSERT macros cannot be used here. The early
        // return hands back an empty list, which the test's size check then catches.
        EXPECT_NE(gles, nullptr);
        if (gles == nullptr)
            return results;
        uint32_t framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        for (const Step& step : Script())
        {
            step.run(*gles);
            // The native pointer carries the GL texture name as an integer, so it is cast back
            // rather than dereferenced.
            const auto name =
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gles->GetNativeTexturePointer(TextureID(step.destination))));
            Bytes all;
            for (int32_t level = 0; level < step.levels; ++level)
            {
                const int32_t size = std::max(1, step.size >> level);
                glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, level);
                EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<uint32_t>(GL_FRAMEBUFFER_COMPLETE));
                Bytes pixels(static_cast<size_t>(size) * size * 4);
                // Rows are read tightly packed whatever alignment was set before, to match the
                // size of the pixels vector.
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                // Detaching the level leaves the framebuffer with no hold on the texture once the
                // step is over.
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
                all.insert(all.end(), pixels.begin(), pixels.end());
            }
            // The raw calls above changed the framebuffer binding and the pack alignment without
            // the device knowing. It has to drop its idea of the GL state before the next step
            // runs on it.
            gles->InvalidateState();
            results.push_back(all);
        }
        // The raw framebuffer and the six script textures are deleted while the device still
        // exists.
        glDeleteFramebuffers(1, &framebuffer);
        for (uint32_t id = 701; id <= 706; ++id)
            gles->DeleteTexture(TextureID(id));
        QUARN_DELETE(gles, kMemGfxDevice);
        ForgetGLES3Choice();
        return results;
    }

    std::vector<Bytes> RunOnMetal()
    {
        std::vector<Bytes> results;
        for (const Step& step : Script())
        {
            step.run(*device);
            // With no record or no texture the loop below does not run and the step's bytes stay
            // empty. The test then reports a size mismatch instead of crashing.
            const MetalTextureRecord* record = TexturesMetal::GetRecord(TextureID(step.destination));
            Bytes all;
            for (int32_t level = 0; record != nullptr && record->texture != nullptr && level < step.levels; ++level)
            {
                const Bytes bytes = record->texture->levelBytes(static_cast<uint32_t>(level), 0);
                all.insert(all.end(), bytes.begin(), bytes.end());
            }
            results.push_back(all);
        }
        for (uint32_t id = 701; id <= 706; ++id)
            device->DeleteTexture(TextureID(id));
        return results;
    }
};

TEST_F(TextureCopyComparisonTest, TheSameCopiesLeaveTheSameBytesInEachLevel)
{
    const std::vector<Bytes> gles = RunOnGLES();
    const std::vector<Bytes> metal = RunOnMetal();
    const std::vector<Step> script = Script();
    // Both lists must be as long as the script before they are indexed, including the fixed index
    // 2 after the loop.
    ASSERT_EQ(gles.size(), script.size());
    ASSERT_EQ(metal.size(), script.size());
    for (size_t i = 0; i < script.size(); ++i)
    {
        SCOPED_TRACE(script[i].label);
        // The expected sizes are 1344, 256 and 1024 bytes. Checking them apart from the contents
        // tells a missing level from a wrong byte.
        EXPECT_EQ(metal[i].size(), Chain(script[i].size, script[i].levels));
        EXPECT_EQ(metal[i], gles[i]);
    }
    // The region copy left the rest of its destination as uploaded.
    EXPECT_EQ(metal[2][0], 0);
}
} // namespace TextureCopyComparisonTests

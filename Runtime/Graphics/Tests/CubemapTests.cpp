/*
 * Covers how a cubemap is created, uploaded, given mipmaps and read back from its stored form.
 * Refusals are recognised by an error logged for that very cubemap, and the tests also check the
 * state left behind. Stored bytes are composed by hand from the 2D texture form followed by the
 * source list, so that malformed shapes can be fed to the reader.
 */
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

namespace CubemapTestsCpp
{
// Text and instance ID must match in the same entry, so an error about another object is not taken
// for this one.
bool HasErrorFor(const LogCapture& capture, const char* text, int32_t instanceID)
{
    for (const CapturedLogEntry& entry : capture.GetEntries())
        if (entry.message.find(text) != core::string::npos && entry.instanceID == instanceID)
            return true;
    return false;
}

// A stored cubemap: the Texture2D form of six 4 x 4 RGBA32 faces, then the source-texture list.
dynamic_array<uint8_t> StoredCubemap(int32_t faces, int32_t sourceCount, int32_t width = 4)
{
    StoredTexture2D stored;
    stored.width = width;
    stored.height = 4;
    stored.imageCount = faces;
    stored.dimension = kTexDimCube;
    // 64 bytes a face: 4 x 4 texels of four bytes each.
    stored.imageData.assign(static_cast<size_t>(64 * faces), 9);
    dynamic_array<uint8_t> bytes = stored.Write();
    // Appends the lowest byte first, so a count of 2 is written as 2, 0, 0, 0.
    auto i32 = [&](int32_t v) {
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * b)));
    };
    i32(sourceCount);
    for (int32_t i = 0; i < sourceCount; ++i)
    {
        i32(0); // file index
        i32(0); // path ID, low and high words
        i32(0);
    }
    return bytes;
}
} // namespace CubemapTestsCpp

class CubemapTest : public TextureTest
{
protected:
    Cubemap& Make() { return MakeLoose<Cubemap>(); }
};

TEST_F(CubemapTest, CreationChecksTheFacesAndTheDevicesNonPowerOfTwoSupport)
{
    struct Case
    {
        int32_t width, height, mipCount, npotSupport;
        const char* error; // null: created
    };
    // The first row fails on its shape even at the highest support level used here. At level 1 a
    // 48 x 48 cube is accepted with a single mip but not with a chain; at level 2 the chain
    // passes. 32 is a power of two and needs no support at all.
    const Case cases[] = {
        {64, 32, 1, 2, "Cubemap faces must be square"},
        {48, 48, 1, 1, nullptr},
        {48, 48, 7, 1, "NPOT Cubemaps are not supported"},
        {48, 48, 6, 2, nullptr},
        {32, 32, -1, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " mips " << c.mipCount);
        GetGraphicsCaps().m_NPOTSupport = c.npotSupport;
        Cubemap& cubemap = Make();
        LogCapture capture;
        const bool made = cubemap.InitTexture(c.width, c.height, kTexFormatRGBA32, kTextureCreateMipmaps, 6, c.mipCount);
        EXPECT_EQ(made, c.error == nullptr);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(CubemapTestsCpp::HasErrorFor(capture, c.error, cubemap.GetInstanceID()));
            // A refused creation must leave no half-made pixel data behind.
            EXPECT_EQ(cubemap.GetTextureData(), nullptr);
            continue;
        }
        ASSERT_NE(cubemap.GetTextureData(), nullptr);
        EXPECT_EQ(cubemap.GetTextureData()->GetImageCount(), 6);
        EXPECT_EQ(cubemap.GetElementCount(), 6);
        EXPECT_EQ(cubemap.GetDimension(), kTexDimCube);
    }
}

TEST_F(CubemapTest, UploadHandsSixFacesToTheDeviceForcesClampAndKeepsPixelsOnlyWhenReadable)
{
    for (bool readable : {true, false})
    {
        SCOPED_TRACE(readable ? "readable" : "not readable");
        Cubemap& cubemap = Make();
        ASSERT_TRUE(cubemap.InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipmaps, 6, -1));
        // Repeat is set on purpose, to show that the upload replaces it on all three axes.
        cubemap.SetWrapMode(kTexWrapRepeat);
        cubemap.SetIsReadable(readable);
        // Drops the calls made so far, so the parameters examined below come from the upload.
        m_Device.calls.clear();
        cubemap.UploadTexture();
        EXPECT_EQ(cubemap.GetWrapModeU(), kTexWrapClamp);
        EXPECT_EQ(cubemap.GetWrapModeV(), kTexWrapClamp);
        EXPECT_EQ(cubemap.GetWrapModeW(), kTexWrapClamp);
        EXPECT_TRUE(cubemap.IsUploadedToGfxDevice());
        EXPECT_EQ(cubemap.GetTextureData() != nullptr, readable);
        const auto params = Calls(RecordingGfxDevice::Call::Kind::SetTextureParams);
        ASSERT_FALSE(params.empty());
        EXPECT_EQ(params.back().params.wrapU, kTexWrapClamp);
    }
}

TEST_F(CubemapTest, RebuildMipMapChecksTheFormatAndFacesAndDoesNothingForOneMip)
{
    Cubemap& single = Make();
    ASSERT_TRUE(single.InitTexture(8, 8, kTexFormatRGBA32, 0, 6, 1));
    // One capture serves both checks, so the single-mip cubemap has to come first, while the log
    // is still empty.
    LogCapture capture;
    single.RebuildMipMap();
    EXPECT_TRUE(capture.GetEntries().empty());

    Cubemap& compressed = Make();
    ASSERT_TRUE(compressed.InitTexture(8, 8, kTexFormatDXT1, kTextureCreateMipmaps, 6, -1));
    compressed.RebuildMipMap();
    EXPECT_TRUE(CubemapTestsCpp::HasErrorFor(capture, "Rebuilding mipmaps of compressed textures is not supported",
                                             compressed.GetInstanceID()));

    // Face 3's level 0 white: its level 1 averages to white, the other faces' stay black.
    Cubemap& faces = Make();
    ASSERT_TRUE(faces.InitTexture(4, 4, kTexFormatRGBA32, kTextureCreateMipmaps, 6, -1));
    SharedTextureData* data = faces.GetTextureDataForWrite();
    // The image size covers one face with all its mips, and the six faces lie one after another,
    // so this clears the whole cubemap.
    memset(data->GetData(), 0, data->GetImageSize() * 6);
    // Only level 0 of face 3 is filled, 4 x 4 texels of four bytes. Its level 1 can turn white
    // only if the rebuild reads and writes within the same face.
    memset(data->GetImageData(3, 0), 0xFF, 64);
    faces.RebuildMipMap();
    EXPECT_EQ(data->GetImageData(3, 1)[0], 0xFF);
    EXPECT_EQ(data->GetImageData(2, 1)[0], 0x00);
}

TEST_F(CubemapTest, StoredFormKeepsTheSourceListAndRefusesShapesThatAreNoCube)
{
    Cubemap& cubemap = Make();
    EXPECT_EQ(cubemap.GetSourceTextures().size(), 6u);
    const dynamic_array<uint8_t> two = CubemapTestsCpp::StoredCubemap(6, 2);
    // The reader must use up every byte, which shows that the source list behind the pixels was
    // read to its end.
    EXPECT_EQ(ReadObject(cubemap, two), two.size());
    // A new cubemap starts with six sources; the stored list of two replaces them and is not
    // padded back to six.
    EXPECT_EQ(cubemap.GetSourceTextures().size(), 2u);
    ASSERT_NE(cubemap.GetTextureData(), nullptr);
    EXPECT_EQ(cubemap.GetTextureData()->GetImageCount(), 6);

    struct Case
    {
        const char* what;
        int32_t faces, width;
        const char* message;
    };
    const Case cases[] = {
        {"five faces", 5, 4, "stores 5 faces"},
        {"faces not square", 6, 8, "faces must be square"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Cubemap& kept = Make();
        // The cubemap starts with a valid 2 x 2 image, so a refused load can be shown to keep the
        // same data object and the old size.
        ASSERT_TRUE(kept.InitTexture(2, 2, kTexFormatRGBA32, 0, 6, 1));
        const SharedTextureData* before = kept.GetTextureData();
        LogCapture capture;
        ReadObject(kept, CubemapTestsCpp::StoredCubemap(c.faces, 0, c.width));
        EXPECT_TRUE(CubemapTestsCpp::HasErrorFor(capture, c.message, kept.GetInstanceID()));
        EXPECT_EQ(kept.GetTextureData(), before);
        EXPECT_EQ(kept.GetDataWidth(), 2);
    }
}

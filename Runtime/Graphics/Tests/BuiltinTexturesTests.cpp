/*
 * Creates the engine's built-in textures on a recording device and checks their pixels, formats,
 * flags and the global slots they are bound to. The fixture sets the device limits and the colour
 * space, both shared state that creation reads, so a test has to change them before it calls
 * Create. Create then drops the earlier set, seeds the random generator, builds the textures and
 * hands those it finds to the base fixture. After that the tests look textures up by name, compare
 * bytes with values worked out here, or search the recorded bind calls.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/HalfFloat.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"

#include <cmath>
#include <cstring>
#include <vector>

using Call = RecordingGfxDevice::Call;

namespace BuiltinTexturesTestsCpp
{
// Create hands over to Keep only what it finds under these names, and the null device test demands
// that each one exists. A name whose kind the device lacks is skipped by Create.
constexpr const char* kNames[] = {"QuarnNormalMap",   "QuarnWhite",      "QuarnBlack",         "QuarnRandomRotation",
                                  "QuarnRed",         "QuarnGrey",       "QuarnLinearGrey",    "QuarnGrayscaleRamp",
                                  "QuarnHalo",        "QuarnAttenuation", "QuarnDefault2D",    "QuarnDitherMask",
                                  "QuarnDitherMask2D", "QuarnNHxRoughness", "QuarnBlackCube", "QuarnDefaultCube",
                                  "QuarnDefault3D",   "QuarnDefault2DArray", "QuarnDefaultCubeArray",
                                  "QuarnDitherMask3D"};

// The colour space source is a plain function without a context argument, so the value it answers
// has to live in a global. SetUp puts it back to 0 for each test.
int32_t g_ColorSpace = 0;
int32_t ColorSpaceSource()
{
    return g_ColorSpace;
}

// Copies the bytes from the start of the pixel data, where level 0 lies, and stops before the
// smaller mips. Being a copy, the result can still be compared after the textures have been
// created anew.
std::vector<uint8_t> Level0(const Texture2D& texture)
{
    const SharedTextureData* data = texture.GetTextureData();
    const size_t bytes = CalculateImageSize(data->GetWidth(), data->GetHeight(), data->GetFormat());
    return std::vector<uint8_t>(data->GetData(), data->GetData() + bytes);
}

std::vector<uint8_t> Repeat(std::vector<uint8_t> pixel, size_t count)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i)
        out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}
} // namespace BuiltinTexturesTestsCpp

class BuiltinTexturesTest : public TextureTest
{
protected:
    // The base fixture goes first because the lines after it overwrite device limits. Recording of
    // global textures is on before a test can call Create, so no bind made during creation is
    // missed.
    void SetUp() override
    {
        TextureTest::SetUp();
        // No texture kind beyond 2D and cubemaps unless a test gives the device one.
        GetGraphicsCaps().m_RenderTextures = RenderTextureCaps();
        BuiltinTexturesTestsCpp::g_ColorSpace = 0;
        SetActiveColorSpaceSource(BuiltinTexturesTestsCpp::ColorSpaceSource);
        m_Device.RecordGlobalTextures();
    }
    // The colour space source is global, so it is removed here; otherwise later tests would keep
    // reading this fixture's variable.
    void TearDown() override
    {
        Forget();
        SetActiveColorSpaceSource(nullptr);
        TextureTest::TearDown();
    }
    // Can be called repeatedly within a test: the old set is forgotten first, and the seed is put
    // back to 0, so each call yields the same random rotation bytes.
    void Create()
    {
        Forget();
        SeedBuiltinTextureRandom(0);
        CreateBuiltinTextures();
        for (const char* name : BuiltinTexturesTestsCpp::kNames)
            if (Texture* texture = FindBuiltinTextureOfAnyKind(name))
                Keep(texture);
    }
    // Afterwards the lookups answer null and the default IDs answer zero, which the slot test
    // checks.
    void Forget() { ResetBuiltinTextures(); }
};

TEST_F(BuiltinTexturesTest, EveryBuiltinHasItsNameSizeFormatAndBytes)
{
    using namespace BuiltinTexturesTestsCpp;
    Create();
    struct Case
    {
        const char* name;
        int32_t width, height, format;
        std::vector<uint8_t> bytes; // level 0; empty: checked below
        uint32_t hideFlags;
    };
    // Both rows hold the same ramp, and texel x has the value x in all four channels: 0 0 0 0, 1 1
    // 1 1, up to 255 in the last column.
    std::vector<uint8_t> ramp;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 256; ++x)
            ramp.insert(ramp.end(), 4, static_cast<uint8_t>(x));
    // Sixteen thresholds in steps of 16, each value from 0 to 240 once, so every pixel of the 4 x
    // 4 tile switches at a different level.
    const std::vector<uint8_t> dither = {0, 192, 48, 240, 128, 64, 176, 112, 32, 224, 16, 208, 160, 96, 144, 80};
    const Case cases[] = {
        {"QuarnNormalMap", 4, 4, kTexFormatRGBA32, Repeat({127, 127, 255, 255}, 16), 125},
        {"QuarnWhite", 4, 4, kTexFormatRGBA32, Repeat({255, 255, 255, 255}, 16), 125},
        {"QuarnBlack", 4, 4, kTexFormatRGBA32, Repeat({0, 0, 0, 0}, 16), 125},
        {"QuarnRed", 4, 4, kTexFormatRGBA32, Repeat({255, 0, 0, 0}, 16), 125},
        {"QuarnGrey", 4, 4, kTexFormatRGBA32, Repeat({127, 127, 127, 127}, 16), 125},
        {"QuarnLinearGrey", 4, 4, kTexFormatRGBA32, Repeat({127, 127, 127, 127}, 16), 125},
        {"QuarnGrayscaleRamp", 256, 2, kTexFormatRGBA32, ramp, 125},
        {"QuarnDefault2D", 16, 16, kTexFormatRGBA32, Repeat({128, 128, 128, 128}, 256), 125},
        {"QuarnDitherMask", 4, 4, kTexFormatAlpha8, dither, 61},
        {"QuarnRandomRotation", 16, 16, kTexFormatRGBA32, {}, 125},
        {"QuarnHalo", 64, 64, kTexFormatAlpha8, {}, 125},
        {"QuarnAttenuation", 1024, 1, kTexFormatR16, {}, 125},
        {"QuarnDitherMask2D", 4, 64, kTexFormatAlpha8, {}, 61},
        {"QuarnNHxRoughness", 256, 64, kTexFormatR16, {}, 125},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = FindBuiltinTexture(c.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDataWidth(), c.width);
        EXPECT_EQ(texture->GetDataHeight(), c.height);
        EXPECT_EQ(texture->GetTextureFormat(), c.format);
        EXPECT_EQ(texture->GetHideFlags(), c.hideFlags);
        EXPECT_TRUE(texture->IsUploadedToGfxDevice());
        // An empty list marks a texture whose bytes are computed or random; those get their own
        // checks after the loop.
        if (!c.bytes.empty())
        {
            EXPECT_EQ(Level0(*texture), c.bytes);
        }
    }

    // The random rotation of seed 0: the first draw of the xorshift generator seeded with 0.
    {
        // The state words follow from the seed by the recurrence next = previous * 1812433253 + 1,
        // modulo 2^32. With x = 0 the word t is 0 too, so this first draw comes down to w ^ (w >>
        // 19).
        uint32_t x = 0, y = 1, z = y * 1812433253u + 1u, w = z * 1812433253u + 1u;
        const uint32_t t = x ^ (x << 11);
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // The low 23 bits, scaled by about 2^-23, give a fraction from 0 to 1, which then becomes
        // an angle of up to a full turn.
        const double a = (w & 0x7FFFFF) * 1.192093e-7 * 6.2831855;
        const std::vector<uint8_t> first = Level0(*FindBuiltinTexture("QuarnRandomRotation"));
        // Rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. The comparisons below allow a
        // difference of one step for rounding.
        auto byte = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
        // A texel stores the four entries of a 2D rotation, cos, -sin, sin, cos, each moved from
        // -1..1 to 0..1. Alpha repeats the cosine, hence the exact comparison with red.
        EXPECT_NEAR(first[0], byte(std::cos(a) * 0.5 + 0.5), 1);
        EXPECT_NEAR(first[1], byte(0.5 - std::sin(a) * 0.5), 1);
        EXPECT_NEAR(first[2], byte(std::sin(a) * 0.5 + 0.5), 1);
        EXPECT_EQ(first[3], first[0]);
    }
    // Halo: bright at the centre, 0 at the corners, symmetric.
    {
        const std::vector<uint8_t> halo = Level0(*FindBuiltinTexture("QuarnHalo"));
        EXPECT_EQ(halo[0], 0);
        // The centre of texel (32, 32) is half a texel off the middle on both axes, so the falloff
        // is 1 - 2 * (0.5 / 32)^2, about 0.9995, and rounds to 255. The same formula at a corner
        // is about -0.94, where the texture is expected to hold 0.
        EXPECT_EQ(halo[32 * 64 + 32], static_cast<uint8_t>((1.0f - (0.5f / 32) * (0.5f / 32) * 2) * 255.0f + 0.5f));
        // Row 32, column 31 against row 31, column 32 checks the symmetry across the diagonal; the
        // next line compares row 5 with its mirror, row 58.
        EXPECT_EQ(halo[32 * 64 + 31], halo[31 * 64 + 32]);
        EXPECT_EQ(halo[5 * 64 + 10], halo[(63 - 5) * 64 + 10]);
    }
    // Attenuation ends: 65535 first, 0 last (16-bit where R16 samples).
    {
        const std::vector<uint8_t> attenuation = Level0(*FindBuiltinTexture("QuarnAttenuation"));
        // Each variable starts with a value its check would refuse, so a copy that did nothing
        // could not pass. Texels are two bytes wide, which puts the last of the 1024 at byte 1023
        // * 2.
        uint16_t first = 0, last = 1;
        memcpy(&first, attenuation.data(), 2);
        memcpy(&last, attenuation.data() + 1023 * 2, 2);
        EXPECT_EQ(first, 65535);
        EXPECT_EQ(last, 0);
    }
    // Dither levels: level 0 all 0, level 15 all 255, level 1 255 exactly where the matrix holds 0.
    {
        const std::vector<uint8_t> mask = Level0(*FindBuiltinTexture("QuarnDitherMask2D"));
        // The sixteen levels are stacked as 4 x 4 blocks in the 4 x 64 texture. The entries 0 to 7
        // occur once each; the eight 9s are never below n, which is at most 7, so those pixels
        // stay dark through level 7.
        const uint8_t levelMatrix[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
        for (int32_t level = 0; level < 16; ++level)
            for (int32_t i = 0; i < 16; ++i)
            {
                // The upper half mirrors the lower one with the colours swapped. Level 1 has n = 1
                // and lights only the pixel holding 0; level 14 also has n = 1 and darkens only
                // that pixel. Level 7 lights seven pixels, level 8 nine.
                const int32_t n = level < 8 ? level : 15 - level;
                const bool below = levelMatrix[i] < n;
                const uint8_t expected = (level < 8) == below ? 255 : 0;
                ASSERT_EQ(mask[level * 16 + i], expected) << "level " << level << " pixel " << i;
            }
        EXPECT_EQ(mask[16 * 1 + 0], 255);
        EXPECT_EQ(mask[16 * 1 + 1], 0);
    }
    // The specular lookup: zero in the first column, full-range values somewhere.
    {
        const std::vector<uint8_t> lookup = Level0(*FindBuiltinTexture("QuarnNHxRoughness"));
        uint16_t value = 1;
        // Reads the first texel of row 10: each row has 256 texels of two bytes. The variable
        // starts at 1 so that the expected zero must come from the texture.
        memcpy(&value, lookup.data() + 10 * 256 * 2, 2);
        EXPECT_EQ(value, 0);
    }
    // The cubemaps: six 1x1 faces of one colour, clamped.
    for (auto [name, value] : {std::pair<const char*, uint8_t>{"QuarnBlackCube", 0}, {"QuarnDefaultCube", 128}})
    {
        SCOPED_TRACE(name);
        // The name lookup returns a Texture2D pointer even for cubemaps, so the cast proves that
        // the object really is one.
        auto* cubemap = dynamic_cast<Cubemap*>(FindBuiltinTexture(name));
        ASSERT_NE(cubemap, nullptr);
        EXPECT_EQ(cubemap->GetDataWidth(), 1);
        EXPECT_EQ(cubemap->GetMipmapCount(), 1);
        EXPECT_EQ(cubemap->GetWrapModeU(), kTexWrapClamp);
        EXPECT_EQ(cubemap->GetHideFlags(), 61u);
        // Face bytes are compared only if the pixels are still in memory. A 1x1 face without mips
        // takes four bytes, so face n starts at n * 4.
        if (const SharedTextureData* faces = cubemap->GetTextureData())
            for (int32_t face = 0; face < Cubemap::kFaceCount; ++face)
                EXPECT_EQ(std::vector<uint8_t>(faces->GetData() + face * 4, faces->GetData() + face * 4 + 4),
                          Repeat({value}, 4)) << "face " << face;
    }
    EXPECT_EQ(FindBuiltinTextureOfAnyKind("QuarnDefault3D"), nullptr) << "the device has no 3D textures";
}

TEST_F(BuiltinTexturesTest, WhiteIsSRGBInLinearSpaceAndRedHasThreeMips)
{
    using namespace BuiltinTexturesTestsCpp;
    // Both spaces run in one test; Create drops the set of the first pass, so the second is built
    // under the new setting.
    for (int32_t space : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "colour space " << space);
        g_ColorSpace = space;
        Create();
        Texture2D* white = GetWhiteTexture();
        ASSERT_NE(white, nullptr);
        // The texture's own colour space decides whether the sRGB or the linear variant is looked
        // up, so this checks that creation marked white as sRGB only in linear space.
        EXPECT_EQ(GetGraphicsFormatOfTextureFormat(white->GetTextureFormat(), white->GetColorSpace() == 1),
                  space == 1 ? 4 : 8);
        Texture2D* red = FindBuiltinTexture("QuarnRed");
        // 4 x 4, 2 x 2 and 1 x 1 make three levels; index 2 below is the single texel at the end
        // of the chain.
        EXPECT_EQ(red->GetMipmapCount(), 3);
        // The chain was built from level 0: every level red.
        SharedTextureData* data = const_cast<SharedTextureData*>(red->GetTextureData());
        EXPECT_EQ(data->GetImageData(0, 2)[0], 255);
        EXPECT_EQ(data->GetImageData(0, 2)[1], 0);
    }
}

TEST_F(BuiltinTexturesTest, SlotsBindTheirTexturesAndAbsentOnesBindZero)
{
    Create();
    const std::vector<Call> binds = m_Device.CallsOf(Call::Kind::GlobalTexture);
    ASSERT_GE(binds.size(), 24u);
    // Searches from the back because a slot may be bound more than once and the last bind is the
    // one in force. A missing slot is reported without ending the test, and the empty Call
    // returned then lets the remaining checks run.
    auto bound = [&](int32_t slot) {
        const int32_t property = static_cast<int32_t>(FastPropertyName::kBuiltinTextureTag) + slot;
        for (auto it = binds.rbegin(); it != binds.rend(); ++it)
            if (it->propertyID == property)
                return *it;
        ADD_FAILURE() << "slot " << slot << " not bound";
        return Call();
    };
    EXPECT_EQ(bound(0).texture, GetWhiteTexture()->GetTextureID());
    EXPECT_EQ(bound(0).dimension, kTexDim2D);
    EXPECT_EQ(bound(1).texture, GetBlackTextureID());
    EXPECT_EQ(bound(4).texture, FindBuiltinTexture("QuarnGrey")->GetTextureID());
    EXPECT_EQ(bound(9).texture, FindBuiltinTexture("QuarnNormalMap")->GetTextureID());
    // Slots 0 and 14 share the white texture, so a slot number does not identify a texture of its
    // own.
    EXPECT_EQ(bound(14).texture, GetWhiteTexture()->GetTextureID());
    EXPECT_EQ(bound(22).texture, FindBuiltinTexture("QuarnNHxRoughness")->GetTextureID());
    for (int32_t slot : {10, 23})
    {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        EXPECT_EQ(bound(slot).texture, GetBlackCubeTextureID());
        EXPECT_EQ(bound(slot).dimension, kTexDimCube);
    }
    // Without this, the two cube slots would also pass if the black cube did not exist and every
    // ID were zero.
    EXPECT_NE(GetBlackCubeTextureID(), TextureID());
    // An absent texture still produces a bind, with the zero ID and no dimension, instead of the
    // slot being skipped.
    EXPECT_EQ(bound(19).texture, TextureID()) << "no 3D dither mask without 3D textures";
    EXPECT_EQ(bound(19).dimension, kTexDimNone);
    EXPECT_EQ(GetDefaultTextureID(kTexDimCube), FindBuiltinTexture("QuarnDefaultCube")->GetTextureID());
    // The default of each dimension and the lightmap fallback.
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), FindBuiltinTexture("QuarnDefault2D")->GetTextureID());
    // Dimension 1 has no texture of its own and gets the 2D default.
    EXPECT_EQ(GetDefaultTextureID(1), GetDefaultTextureID(kTexDim2D));
    EXPECT_EQ(GetDefaultTextureForDimension(kTexDim2D, false), GetDefaultTextureID(kTexDim2D));
    EXPECT_EQ(GetDefaultTextureForDimension(kTexDim3D, false), TextureID()) << "no 3D default without 3D textures";
    EXPECT_EQ(GetLightmapTextureID(nullptr), GetBlackTextureID());
    // The same getters must stop answering once the set is gone, rather than return IDs of
    // forgotten textures.
    Forget();
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    EXPECT_EQ(GetDefaultTextureID(kTexDim2D), TextureID());
    EXPECT_EQ(GetDefaultTextureForDimension(kTexDim2D, false), TextureID());
}

TEST_F(BuiltinTexturesTest, ADeviceWithEveryKindGetsTheVolumeAndArrayDefaultsAndThe3DDitherMask)
{
    RenderTextureCaps& kinds = GetGraphicsCaps().m_RenderTextures;
    // Set before Create, since creation decides from these limits which volume and array textures
    // it makes.
    kinds.has3DTextures = kinds.has2DArrayTextures = kinds.hasCubeArrayTextures = true;
    GetGraphicsCaps().m_MaxTextureArraySlices = 2048;
    Create();
    struct Case
    {
        const char* name;
        int32_t dimension;
        int32_t texels;
    };
    for (const Case& c : {Case{"QuarnDefault3D", kTexDim3D, 1}, Case{"QuarnDefault2DArray", kTexDim2DArray, 1},
                          Case{"QuarnDefaultCubeArray", kTexDimCubeArray, 6}})
    {
        SCOPED_TRACE(c.name);
        Texture* texture = FindBuiltinTextureOfAnyKind(c.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDimension(), c.dimension);
        EXPECT_EQ(GetDefaultTextureID(c.dimension), texture->GetTextureID());
        EXPECT_TRUE(texture->IsUploadedToGfxDevice());
        EXPECT_EQ(texture->GetHideFlags(), 61u);
    }
    auto* mask = dynamic_cast<Texture3D*>(FindBuiltinTextureOfAnyKind("QuarnDitherMask3D"));
    ASSERT_NE(mask, nullptr);
    // The volume has sixteen elements, as many as the levels stacked in the 2D dither mask.
    EXPECT_EQ(mask->GetElementCount(), 16);
    EXPECT_EQ(GetDefaultTexEnv(kTexDim2DArray, true), GetDefaultTextureID(kTexDim2DArray));
    const std::vector<Call> binds = m_Device.CallsOf(Call::Kind::GlobalTexture);
    const int32_t property = static_cast<int32_t>(FastPropertyName::kBuiltinTextureTag) + 19;
    bool bound = false;
    // Texture and dimension must match in the same call; a bind of the right ID under another
    // dimension does not count.
    for (const Call& call : binds)
        if (call.propertyID == property && call.texture == mask->GetTextureID() && call.dimension == kTexDim3D)
            bound = true;
    EXPECT_TRUE(bound) << "slot 19 binds the 3D dither mask";
}

// The null device (runs without a graphics API) keeps every texture kind in memory: its limits take
// every built-in texture, the array defaults among them, without an error.
TEST_F(BuiltinTexturesTest, TheNullDevicesCapabilitiesTakeEveryBuiltinWithoutAnError)
{
    FillNullDeviceCaps(GetGraphicsCaps(), false);
    // Opened after the limits are filled in, so only messages logged during creation are caught.
    // Any entry fails the test, whatever its severity.
    LogCapture capture;
    Create();
    for (const CapturedLogEntry& entry : capture.GetEntries())
        ADD_FAILURE() << "logged: " << entry.message.c_str();
    for (const char* name : BuiltinTexturesTestsCpp::kNames)
        EXPECT_NE(FindBuiltinTextureOfAnyKind(name), nullptr) << name;
    EXPECT_NE(GetDefaultTextureID(kTexDim2DArray), TextureID());
    EXPECT_NE(GetDefaultTextureID(kTexDimCubeArray), TextureID());
}

TEST_F(BuiltinTexturesTest, AttenuationFormatFollowsTheDeviceAndFallsBackWithAWarning)
{
    struct Case
    {
        int32_t preferred;
        bool r16;
        int32_t format;
        bool warned;
    };
    // Preference 0 leaves the choice to the device: R16 where it is supported, else R8. The
    // formats 54 and 48 are taken although R16 is available, while 8 is refused and ends as Alpha8
    // with the warning.
    const Case cases[] = {{0, true, kTexFormatR16, false},
                          {0, false, kTexFormatR8, false},
                          {54, true, kTexFormatAlpha8, false},
                          {48, true, kTexFormatRGBAHalf, false},
                          {8, true, kTexFormatAlpha8, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "preferred " << c.preferred << " r16 " << c.r16);
        GetGraphicsCaps().m_AttenuationFormat = c.preferred;
        // Entry 21 holds the usage bits that decide about R16: all bits set allow every use, zero
        // allows none.
        GetGraphicsCaps().m_FormatUsages[21] = c.r16 ? ~0u : 0u;
        LogCapture capture;
        Create();
        Texture2D* attenuation = GetAttenuationTexture();
        ASSERT_NE(attenuation, nullptr);
        EXPECT_EQ(attenuation->GetTextureFormat(), c.format);
        // Compared with the expected flag, so a warning for an accepted preference fails as well.
        EXPECT_EQ(capture.HasEntryContaining(
                      "TextureFormat 8 is not supported as attenuation texture, falling back to Alpha8"),
                  c.warned);
        const SharedTextureData* data = attenuation->GetTextureData();
        // The texel size depends on the format chosen, so the last of the 1024 texels is found by
        // its byte width.
        const uint8_t* last = data->GetData() + 1023 * GetTextureFormatBytesPerPixel(data->GetFormat());
        EXPECT_EQ(last[0], 0);
        if (c.format == kTexFormatRGBAHalf)
        {
            uint16_t first = 0;
            // A half-float texel is eight bytes, and byte 6 starts its fourth channel. In the
            // other formats the last byte of the first texel is enough: a full R16 value of 65535
            // ends in 255 just as a one-byte 255 does.
            memcpy(&first, data->GetData() + 6, 2);
            EXPECT_EQ(first, FloatToHalf(1.0f));
        }
        else
            EXPECT_EQ(data->GetData()[GetTextureFormatBytesPerPixel(data->GetFormat()) - 1], 255);
    }
}

TEST_F(BuiltinTexturesTest, ASecondCreationDrawsANewRandomRotation)
{
    Create();
    const std::vector<uint8_t> first = BuiltinTexturesTestsCpp::Level0(*FindBuiltinTexture("QuarnRandomRotation"));
    // Called directly and not through Create, which would set the seed back to 0 and draw the same
    // rotation again. Here the generator carries on from its state after the first set.
    CreateBuiltinTextures();
    Keep(FindBuiltinTexture("QuarnRandomRotation"));
    for (const char* name : BuiltinTexturesTestsCpp::kNames)
        if (Texture2D* texture = FindBuiltinTexture(name))
            Keep(texture);
    EXPECT_NE(BuiltinTexturesTestsCpp::Level0(*FindBuiltinTexture("QuarnRandomRotation")), first);
}

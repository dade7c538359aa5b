// Texture2D's pixel access from script code over its natives: 32-bit colours written and read back,
// a bilinear sample, and the "not readable" exception of GetPixels, GetPixels32 and SetPixels32 once
// Apply has dropped the pixels; the sampling settings of the script Texture; the creation of the
// cubemap, array and 3D kinds by script code.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "ScriptAPI/Core/Cubemap.h"
#include "ScriptAPI/Core/CubemapArray.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Texture2DArray.h"
#include "ScriptAPI/Core/Texture3D.h"

#include <cstring>

namespace Texture2DScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptTexture2D = QuarnEngine::Texture2D;
using QuarnEngine::Color;
using QuarnEngine::Color32;

// Gives a test both ends of one texture: the script wrapper it acts on and the native object it
// checks.
class Texture2DScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // Builds the native texture and then fetches its wrapper, handing the native one out through
    // the reference parameter. The 4 by 4 size is why the colour arrays below have 16 entries, and
    // the expected exception text quotes the name Painted.
    Ref<ScriptTexture2D> MakeTexture(::Texture2D*& native)
    {
        native = Object::Produce<::Texture2D>();
        native->Reset();
        Keep(native);
        EXPECT_TRUE(native->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1));
        native->SetName("Painted");
        return WrapperOf<ScriptTexture2D>(native);
    }
};

// The order matters: reads and writes that must succeed come before Apply gives up the pixels,
// since the same calls raise after it.
TEST_F(Texture2DScriptTest, PixelsWrittenByScriptReadBackUntilApplyMakesTheTextureUnreadable)
{
    ::Texture2D* native = nullptr;
    Ref<ScriptTexture2D> texture = MakeTexture(native);
    ASSERT_FALSE(texture.IsNull());
    Ref<System::Array<Color32>> colors = System::Array<Color32>::New(16);
    // Gives each pixel its own value, so a wrong order would show. Red climbs in steps of 16 to 15
    // * 16 = 240 and blue falls from 255 to 240, so both fit in a byte.
    for (int32_t i = 0; i < 16; ++i)
        colors->Data()[i] = Color32{static_cast<uint8_t>(i * 16), 0, static_cast<uint8_t>(255 - i), 255};
    texture->SetPixels32(colors);
    Ref<System::Array<Color32>> read = texture->GetPixels32();
    ASSERT_EQ(read->Length(), 16);
    EXPECT_EQ(0, memcmp(read->Data(), colors->Data(), 16 * sizeof(Color32)));
    Ref<System::Array<Color>> floats = texture->GetPixels();
    ASSERT_EQ(floats->Length(), 16);
    // Pixel 5 was written with red 5 * 16 = 80, and the float form divides by 255, giving about
    // 0.314.
    EXPECT_FLOAT_EQ(floats->Data()[5].r, 80 / 255.0f);
    // Texel (0, 0) had green 0 until now, so the 1.0 sampled next comes from this write, without
    // an Apply between. A texel is 1 / 4 wide, which puts its centre at 0.125.
    texture->SetPixel(0, 0, Color{0.0f, 1.0f, 0.0f, 1.0f});
    // The centre of texel (0, 0) samples it alone.
    EXPECT_FLOAT_EQ(texture->GetPixelBilinear(0.125f, 0.125f).g, 1.0f);
    EXPECT_TRUE(texture->get_isReadable());

    texture->Apply(false, true);
    EXPECT_FALSE(texture->get_isReadable());
    EXPECT_EQ(native->GetTextureData(), nullptr);
    const char* message = "Texture 'Painted' is not readable, the texture memory can not be accessed from scripts.";
    // The three calls run while this list is built, before the first pass of the loop. A call that
    // raised nothing would leave className empty.
    for (const ScriptAPIFixtures::Raised& raised :
         {RaisedBy([&] { texture->GetPixels(); }), RaisedBy([&] { texture->GetPixels32(); }),
          RaisedBy([&] { texture->SetPixels32(colors); })})
    {
        EXPECT_FALSE(raised.className.empty());
        EXPECT_NE(raised.message.find(message), std::string::npos) << raised.message;
    }
}

// The texture has one level, so level 1 is the first one outside and the logged range reads 0 and
// 0. The failure shows as a log entry and a null array, not as an exception.
TEST_F(Texture2DScriptTest, GetPixels32OfAnInvalidLevelLogsTheRangeAndGivesNothing)
{
    ::Texture2D* native = nullptr;
    Ref<ScriptTexture2D> texture = MakeTexture(native);
    EXPECT_TRUE(texture->GetPixels32(1).IsNull());
    EXPECT_TRUE(m_Log.HasEntryContaining("GetPixels32 failed: invalid miplevel, must be between 0 and 0"));
}
// The sampling settings reach the engine texture as set: the wrap mode on all three axes, the
// anisotropy without a clamp; the getters read them back. The null device's formats filter linearly
// (the texture falls back to point filtering on a format the device cannot filter).
TEST_F(Texture2DScriptTest, SamplingSettingsSetFromScriptReachTheEngineTextureAndReadBack)
{
    // The capabilities are shared state, so a copy is taken here and written back at the end. The
    // checks between are EXPECT macros, which carry on after a failure; an ASSERT would return
    // before the restore.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    FillNullDeviceCaps(GetGraphicsCaps(), false);
    ::Texture2D* native = nullptr;
    Ref<ScriptTexture2D> texture = MakeTexture(native);
    for (QuarnEngine::FilterMode mode :
         {QuarnEngine::FilterMode::Point, QuarnEngine::FilterMode::Trilinear, QuarnEngine::FilterMode::Bilinear})
    {
        texture->set_filterMode(mode);
        EXPECT_EQ(native->GetFilterMode(), static_cast<int32_t>(mode));
        EXPECT_EQ(texture->get_filterMode(), mode);
    }
    for (QuarnEngine::TextureWrapMode mode : {QuarnEngine::TextureWrapMode::Clamp, QuarnEngine::TextureWrapMode::MirrorOnce})
    {
        texture->set_wrapMode(mode);
        EXPECT_EQ(texture->get_wrapMode(), mode);
        for (int32_t axis : {native->GetWrapModeU(), native->GetWrapModeV(), native->GetWrapModeW()})
            EXPECT_EQ(axis, static_cast<int32_t>(mode));
    }
    texture->set_anisoLevel(32);
    EXPECT_EQ(native->GetAnisoLevel(), 32) << "stored as given";
    texture->set_anisoLevel(0);
    EXPECT_EQ(native->GetAnisoLevel(), 0);
    GetGraphicsCaps() = savedCaps;
}
} // namespace Texture2DScriptTests

namespace TextureKindsScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using QuarnEngine::Experimental::Rendering::GraphicsFormat;
using QuarnEngine::Experimental::Rendering::TextureCreationFlags;

// Widens the device capabilities for the length of a test, so that creating a texture does not
// fail for want of a feature, and puts the old ones back afterwards.
class TextureKindsScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // A device with every texture kind.
    void SetUp() override
    {
        ScriptAPIFixtures::ScriptAPIFixture::SetUp();
        // Saved before the first change, so TearDown restores the values from before this fixture.
        m_Saved = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.m_RenderTextures.has3DTextures = caps.m_RenderTextures.has2DArrayTextures = true;
        caps.m_RenderTextures.hasCubeArrayTextures = true;
        caps.m_MaxTextureArraySlices = 2048;
        caps.m_MaxTextureSize = caps.m_MaxCubeMapSize = 16384;
        caps.m_NPOTSupport = 2;
    }
    void TearDown() override
    {
        GetGraphicsCaps() = m_Saved;
        ScriptAPIFixtures::ScriptAPIFixture::TearDown();
    }
    // The native texture a script object was bound to, kept for the test's end.
    template <class Native, class Script> Native* NativeOf(const Ref<Script>& script)
    {
        // dynamic_cast gives null both for a wrapper without a native object and for a native
        // object of another kind, so the caller's ASSERT_NE covers the two at once.
        auto* native = dynamic_cast<Native*>(static_cast<::Object*>(script->GetCachedPtr()));
        if (native != nullptr)
            Keep(native);
        return native;
    }
    // Turns an exception from the constructor into a test failure that prints its message and the
    // console log. The returned reference is then empty, because the assignment in the lambda did
    // not happen.
    template <class Script, class... Args> Ref<Script> Create(Args... args)
    {
        Ref<Script> made;
        const ScriptAPIFixtures::Raised raised = RaisedBy([&] { made = ScriptRuntime::New<Script>(args...); });
        EXPECT_EQ(raised.className, "") << raised.message << "\n" << m_Log.GetConsoleText().c_str();
        return made;
    }

private:
    GraphicsCaps m_Saved;
};

constexpr auto kRGBA8 = static_cast<GraphicsFormat>(8);

TEST_F(TextureKindsScriptTest, ScriptCodeCreatesEachKindReadableAndARefusedSizeRaises)
{
    // A chain from 16 goes 16, 8, 4, 2, 1, hence the five levels expected below.
    Ref<QuarnEngine::Cubemap> cubemap = Create<QuarnEngine::Cubemap>(16, kRGBA8, TextureCreationFlags::MipChain);
    ::Cubemap* cube = NativeOf<::Cubemap>(cubemap);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetMipmapCount(), 5);
    EXPECT_TRUE(cubemap->get_isReadable());

    Ref<QuarnEngine::Texture2DArray> array =
        Create<QuarnEngine::Texture2DArray>(8, 4, 3, kRGBA8, TextureCreationFlags::None);
    ::Texture2DArray* slices = NativeOf<::Texture2DArray>(array);
    ASSERT_NE(slices, nullptr);
    EXPECT_EQ(slices->GetElementCount(), 3);
    EXPECT_EQ(slices->GetMipmapCount(), 1);
    EXPECT_TRUE(array->get_isReadable());
    EXPECT_EQ(QuarnEngine::Texture2DArray::get_allSlices(), -1);

    Ref<QuarnEngine::CubemapArray> cubes =
        Create<QuarnEngine::CubemapArray>(4, 2, kRGBA8, TextureCreationFlags::None);
    ::CubemapArray* cubeArray = NativeOf<::CubemapArray>(cubes);
    ASSERT_NE(cubeArray, nullptr);
    // Two cubes of six faces each make 12 elements: the count is in faces, not cubes.
    EXPECT_EQ(cubeArray->GetElementCount(), 12);
    EXPECT_TRUE(cubes->get_isReadable());

    Ref<QuarnEngine::Texture3D> volume =
        Create<QuarnEngine::Texture3D>(4, 4, 2, kRGBA8, TextureCreationFlags::MipChain);
    ::Texture3D* native3D = NativeOf<::Texture3D>(volume);
    ASSERT_NE(native3D, nullptr);
    EXPECT_EQ(native3D->GetElementCount(), 2);
    EXPECT_TRUE(volume->get_isReadable());

    // The width 2049 is one past the 2048 named in the log, though below the largest texture size
    // set in SetUp. The exception has a general message and the limit goes to the log, so both are
    // checked.
    const ScriptAPIFixtures::Raised raised = RaisedBy([] {
        ScriptRuntime::New<QuarnEngine::Texture3D>(2049, 4, 4, kRGBA8, TextureCreationFlags::None);
    });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_EQ(raised.message, "Failed to create texture because of invalid parameters.");
    EXPECT_TRUE(m_Log.HasEntryContaining("2048"));
}
} // namespace TextureKindsScriptTests

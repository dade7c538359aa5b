// QuarnEngine.SystemInfo from script code: the operating system and device as the platform layer
// describes them, and the graphics device as its capability record does.
#include "PlatformDependent/PlatformServices/DeviceInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "ScriptAPI/Core/GraphicsFormat.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/QualitySettings.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/SystemInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace SystemInfoScriptTests
{
using QuarnEngine::SystemInfo;

// Gives a null script string a text of its own, so it can be compared like any other and differs
// from an empty string.
std::string Text(const ScriptRuntime::Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

TEST(SystemInfo, DescribesTheSystemAndDeviceAsThePlatformLayerDoes)
{
    EXPECT_EQ(Text(SystemInfo::get_operatingSystem()), std::string(GetSystemName()) + " " + GetSystemVersion());
    EXPECT_EQ(Text(SystemInfo::get_deviceModel()), GetDeviceModel());
    const char* name = ::GetDeviceName();
    // A missing or empty platform name reaches script code as a null string, not as an empty one.
    EXPECT_EQ(Text(SystemInfo::get_deviceName()), name != nullptr && name[0] != '\0' ? name : "<null>");
    EXPECT_EQ(SystemInfo::get_operatingSystemFamily(), QuarnEngine::OperatingSystemFamily::Other);
    EXPECT_EQ(SystemInfo::get_deviceType(), QuarnEngine::DeviceType::Handheld);
    EXPECT_TRUE(SystemInfo::get_supportsImageEffects());
    // The binding's own method answers as the property does.
    EXPECT_EQ(Text(SystemInfo::GetOperatingSystem()), Text(SystemInfo::get_operatingSystem()));
    EXPECT_EQ(SystemInfo::GetDeviceType(), SystemInfo::get_deviceType());
}

// The enumerations of these classes carry their values in the metadata, where script code's
// "is this value defined" checks look.
TEST(SystemInfo, EnumerationValuesAreInTheMetadataWhenRegistered)
{
    // One named value per enumeration is looked up by its script name and compared with the number
    // script code relies on.
    const struct
    {
        ScriptRuntime::Class* type;
        const char* name;
        int32_t value;
    } cases[] = {
        {ScriptRuntime::ClassOf<QuarnEngine::DeviceType>(), "Handheld", 1},
        {ScriptRuntime::ClassOf<QuarnEngine::OperatingSystemFamily>(), "Linux", 3},
        {ScriptRuntime::ClassOf<QuarnEngine::ShadowQuality>(), "All", 2},
        {ScriptRuntime::ClassOf<QuarnEngine::ShadowResolution>(), "VeryHigh", 3},
        {ScriptRuntime::ClassOf<QuarnEngine::ScreenOrientation>(), "AutoRotation", 5},
        {ScriptRuntime::ClassOf<QuarnEngine::FullScreenMode>(), "Windowed", 3},
        {ScriptRuntime::ClassOf<QuarnEngine::CameraClearFlags>(), "Depth", 3},
        {ScriptRuntime::ClassOf<QuarnEngine::Camera::MonoOrStereoscopicEye>(), "Mono", 2},
        {ScriptRuntime::ClassOf<QuarnEngine::TextureFormat>(), "ASTC_HDR_12x12", 71},
        {ScriptRuntime::ClassOf<QuarnEngine::RenderTextureFormat>(), "DeviceDefaultHDR", 9},
        {ScriptRuntime::ClassOf<QuarnEngine::Experimental::Rendering::GraphicsFormat>(), "RGBA_ASTC12X12_UFloat", 150},
        {ScriptRuntime::ClassOf<QuarnEngine::Experimental::Rendering::FormatUsage>(), "ReadPixels", 9},
        {ScriptRuntime::ClassOf<QuarnEngine::Experimental::Rendering::DefaultFormat>(), "HDR", 1},
        {ScriptRuntime::ClassOf<QuarnEngine::Rendering::GraphicsDeviceType>(), "Null", 4},
    };
    for (const auto& c : cases)
    {
        // Fatal and placed first, because the trace line below already uses the class.
        ASSERT_NE(c.type, nullptr);
        SCOPED_TRACE(c.type->GetName());
        EXPECT_TRUE(c.type->IsEnum());
        ScriptRuntime::Field* field = c.type->FindField(c.name);
        ASSERT_NE(field, nullptr);
        // An enumeration value is a literal static field; the flag sets it apart from an ordinary
        // field of the same name.
        EXPECT_NE(field->GetFlags() & ScriptRuntime::kFieldLiteral, 0u);
        // The value is read as four bytes, so an enumeration added to the table must have a 32-bit
        // underlying type.
        EXPECT_EQ(*static_cast<const int32_t*>(field->GetStaticAddress()), c.value);
    }
}

using QuarnEngine::RenderTextureFormat;
using QuarnEngine::TextureFormat;
using QuarnEngine::Experimental::Rendering::DefaultFormat;
using QuarnEngine::Experimental::Rendering::FormatUsage;
using QuarnEngine::Experimental::Rendering::GraphicsFormat;

// The process's capability record, replaced for one test and put back after it.
class SystemInfoGraphicsTest : public testing::Test
{
protected:
    // Takes a full copy of the record. GetGraphicsCaps returns a reference to the live one, which
    // is why the tear-down can restore it by assigning through the call.
    void SetUp() override { m_Saved = GetGraphicsCaps(); }
    void TearDown() override { GetGraphicsCaps() = m_Saved; }

    GraphicsCaps m_Saved;
};

TEST_F(SystemInfoGraphicsTest, GraphicsGettersEqualTheCapabilityRecord)
{
    // A reference to the live record: whatever the test writes here is what the next SystemInfo
    // call sees.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The three records differ in every field, so a getter that returned a constant or kept an old
    // answer would fail in one of the passes.
    const struct
    {
        int32_t renderer;
        uint32_t shaderCaps;
        int32_t targets;
        bool compute;
    } records[] = {{kGfxRendererMetal, 0x13DEEB, 8, true}, {kGfxRendererOpenGLES3, 0x21, 4, false}, {kGfxRendererNull, 0, 1, false}};
    for (const auto& r : records)
    {
        SCOPED_TRACE(r.renderer);
        caps.m_RendererType = r.renderer;
        caps.m_ShaderCaps = r.shaderCaps;
        caps.m_SupportedRenderTargetCount = r.targets;
        caps.m_HasComputeShaders = r.compute;
        EXPECT_EQ(static_cast<int32_t>(SystemInfo::get_graphicsDeviceType()), r.renderer);
        // Compared with the engine's own conversion of the same capability bits, so this checks
        // that the getter passes them through it and not what the resulting level is.
        EXPECT_EQ(SystemInfo::get_graphicsShaderLevel(), GetGraphicsShaderLevel(r.shaderCaps));
        EXPECT_EQ(SystemInfo::get_supportedRenderTargetCount(), r.targets);
        EXPECT_EQ(SystemInfo::get_supportsComputeShaders(), r.compute);
        EXPECT_FALSE(SystemInfo::get_supportsMotionVectors()) << "no motion-vector shader exists";
        EXPECT_EQ(SystemInfo::GetGraphicsDeviceType(), SystemInfo::get_graphicsDeviceType());
    }
    // The two defaults get different numbers, so mixing up the slots would show.
    caps.m_DefaultFormats[kDefaultFormatColor] = 59;
    caps.m_DefaultFormats[kDefaultFormatHDR] = 74;
    EXPECT_EQ(static_cast<int32_t>(SystemInfo::GetGraphicsFormat(DefaultFormat::Color)), 59);
    EXPECT_EQ(static_cast<int32_t>(SystemInfo::GetGraphicsFormat(DefaultFormat::HDR)), 74);
    // 99 is no default format, and the answer is 0 instead of a read past the end of the array.
    EXPECT_EQ(static_cast<int32_t>(SystemInfo::GetGraphicsFormat(static_cast<DefaultFormat>(99))), 0);
}

// Every format question from script code answers as the record does, on the null device the player
// runs on.
TEST_F(SystemInfoGraphicsTest, FormatQuestionsAnswerAsTheNullDeviceRecord)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    FillNullDeviceCaps(caps, false);
    // Starts one below the first format and ends at the count itself, one past the last, so both
    // ends of the range are crossed.
    for (int32_t format = -1; format <= kGraphicsFormatCount; ++format)
    {
        // The usages are bit positions in a 32-bit mask, so 40 has no bit at all and must be
        // handled without shifting by it.
        for (int32_t usage : {0, 1, 4, 5, 9, 11, 15, 40})
        {
            SCOPED_TRACE(testing::Message() << "format " << format << " usage " << usage);
            const auto f = static_cast<GraphicsFormat>(format);
            const auto u = static_cast<FormatUsage>(usage);
            // Asks script side and record the same question, so the test follows the null device's
            // tables when they change. The fixed expectations after the loops catch the case of
            // both being wrong together.
            EXPECT_EQ(SystemInfo::IsFormatSupported(f, u), caps.IsFormatUsable(format, usage));
            EXPECT_EQ(static_cast<int32_t>(SystemInfo::GetCompatibleFormat(f, u)), caps.GetCompatibleFormat(format, usage));
        }
    }
    // The format None is refused for each usage from 0 to 19, whatever the record holds.
    for (int32_t usage = 0; usage < 20; ++usage)
        EXPECT_FALSE(SystemInfo::IsFormatSupported(GraphicsFormat::None, static_cast<FormatUsage>(usage)));
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::Rgba8));
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::DeviceDefaultHDR));
    EXPECT_TRUE(SystemInfo::SupportsTextureFormat(TextureFormat::DXT5));
    EXPECT_TRUE(SystemInfo::SupportsTextureFormat(TextureFormat::RGBA32));
    // DXT1Crunched is a defined value, so the question is answered with false and not refused with
    // an exception.
    EXPECT_FALSE(SystemInfo::SupportsTextureFormat(TextureFormat::DXT1Crunched)) << "no graphics format";
    EXPECT_EQ(SystemInfo::get_graphicsDeviceType(), QuarnEngine::Rendering::GraphicsDeviceType::Null);
}

TEST_F(SystemInfoGraphicsTest, MissingFormatsCountThroughFallbacksExceptFloatAndCompressedOnes)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Reset and the loop leave no format with any usage. The two entries set below are then the
    // sole formats that exist, and a "yes" for another one can only have come through a fallback.
    caps.Reset();
    for (uint32_t& usages : caps.m_FormatUsages)
        usages = 0;
    caps.m_FormatUsages[8] = (1u << kFormatUsageSample) | (1u << kFormatUsageRender);   // R8G8B8A8_UNorm
    caps.m_FormatUsages[52] = (1u << kFormatUsageSample) | (1u << kFormatUsageRender);  // R32G32B32A32_SFloat
    // RGB565 (B5G6R5) falls back along R5G6B5 and RGB8 to RGBA8.
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::Rgb565Packed));
    // The texture question takes the same way as the render-texture one: RGB565 itself is missing,
    // but entry 8 at the end of its fallbacks can be sampled.
    EXPECT_TRUE(SystemInfo::SupportsTextureFormat(TextureFormat::RGB565));
    // Half-float RGBA would fall back to 32-bit floats, but float formats do not count fallbacks.
    EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RgbaHalfFloat));
    EXPECT_FALSE(SystemInfo::SupportsTextureFormat(TextureFormat::RGBAHalf));
    // DXT1 falls back to RGBA8, but a compressed format must be there itself: defined, yet false.
    EXPECT_FALSE(SystemInfo::SupportsTextureFormat(TextureFormat::DXT1));
    // The device's defaults stand for render-texture formats 7 and 9.
    caps.m_DefaultFormats[kDefaultFormatColor] = 8;
    // DeviceDefault is looked up through the default colour format, now 8, which has the render
    // usage set above. The HDR default was not set after the reset, so it stays 0, which is no
    // format.
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::DeviceDefault));
    EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::DeviceDefaultHDR)) << "default 0";
}

TEST_F(SystemInfoGraphicsTest, UndefinedFormatsRaiseArgumentExceptionBeforeAskingTheEngine)
{
    FillNullDeviceCaps(GetGraphicsCaps(), false);
    // Runs a call that must raise an argument exception. The message is searched for as a part of
    // the text, since the exception may add more around it.
    const auto expectRefused = [](auto call, std::string_view message)
    {
        try
        {
            call();
            // Reached when the call returns normally. The failure is not fatal, so the remaining
            // values are still tried.
            ADD_FAILURE() << "no exception";
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            EXPECT_TRUE(e.Is<System::ArgumentException>());
            const std::string text = e.Get()->GetMessage()->ToUtf8();
            EXPECT_NE(text.find(message), std::string::npos) << text;
        }
    };
    // Besides values outside the range, the list holds gaps inside it, such as 35 and 40. A plain
    // range check would let those through; 72 is one past ASTC_HDR_12x12, which is 71.
    for (int32_t value : {-1, 0, 35, 40, 54, 61, 72, 1000})
    {
        SCOPED_TRACE(value);
        expectRefused([&] { SystemInfo::SupportsTextureFormat(static_cast<TextureFormat>(value)); },
                      "SupportsTextureFormat: the value is not a defined TextureFormat");
    }
    // Zero is missing from this list, unlike the one for texture formats, where it is refused.
    for (int32_t value : {-1, 29, 100})
    {
        SCOPED_TRACE(value);
        expectRefused([&] { SystemInfo::SupportsRenderTextureFormat(static_cast<RenderTextureFormat>(value)); },
                      "SupportsRenderTextureFormat: the value is not a defined RenderTextureFormat");
    }
    // The natives themselves answer "no" to the same values, without reading past their tables.
    for (int32_t value : {-1, 72, 1000, 1 << 30})
        EXPECT_FALSE(SystemInfo::SupportsTextureFormatNative(static_cast<TextureFormat>(value)));
    // Called directly, the native has no check for defined values in front of it, so it must test
    // the range itself: -1 lies below it, 29 and 1 << 30 above.
    for (int32_t value : {-1, 29, 1 << 30})
        EXPECT_FALSE(SystemInfo::HasRenderTextureNative(static_cast<RenderTextureFormat>(value)));
}
} // namespace SystemInfoScriptTests

// Render textures from script code over their natives: the descriptor's bytes in and out, creation
// and release on the recording device, a setter refused while created, and RenderTexture.active.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/SurfaceTestDevice.h"
#include "Runtime/Logging/Sink/LogCapture.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/RenderTexture.h"

#include <cstring>

namespace RenderTextureScriptTests
{
using ScriptRuntime::Ref;
using ScriptRenderTexture = QuarnEngine::RenderTexture;
using ScriptDescriptor = QuarnEngine::RenderTextureDescriptor;
using QuarnEngine::Experimental::Rendering::GraphicsFormat;

class RenderTextureScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
            usages = ~0u;
        GetGraphicsCaps().m_RenderTextures.maxSize = 4096;
    }
    void TearDown() override
    {
        ScriptAPIFixture::TearDown();
        GetGraphicsCaps().Reset();
        SetGfxDevice(m_Previous);
    }
    Ref<ScriptRenderTexture> NewTexture(const ScriptDescriptor& desc)
    {
        Ref<ScriptRenderTexture> texture = ScriptRuntime::New<ScriptRenderTexture>(desc);
        Keep(&GetNativeOfScriptObject<::RenderTexture>(texture.Get()));
        return texture;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};

TEST_F(RenderTextureScriptTest, DescriptorBytesGoToTheEngineAndComeBackEqual)
{
    ScriptDescriptor desc;
    desc.Ctor(320, 240, GraphicsFormat::R16G16B16A16_SFloat, 16);
    desc.set_msaaSamples(2);
    desc.set_useMipMap(true);
    Ref<ScriptRenderTexture> texture = NewTexture(desc);
    const ScriptDescriptor read = texture->get_descriptor();
    ScriptDescriptor expected = desc;
    expected.m_Flags |= kRTFlagCreatedFromScript;
    EXPECT_EQ(0, std::memcmp(&read, &expected, sizeof(read)));
    const ::RenderTextureDescriptor& engine = GetNativeOfScriptObject<::RenderTexture>(texture.Get()).GetRenderTextureDesc();
    EXPECT_EQ(0, std::memcmp(&engine, &expected, sizeof(expected)));
    EXPECT_EQ(engine.depthFormat, kRTDepth16);
}

TEST_F(RenderTextureScriptTest, CreateRefusesSettersUntilReleased)
{
    ScriptDescriptor desc;
    desc.Ctor(64, 64, GraphicsFormat::R8G8B8A8_UNorm, 24);
    Ref<ScriptRenderTexture> texture = NewTexture(desc);
    EXPECT_FALSE(texture->IsCreated());
    ASSERT_TRUE(texture->Create());
    EXPECT_TRUE(texture->IsCreated());
    {
        LogCapture capture;
        texture->set_width(128);
        EXPECT_EQ(texture->get_width(), 64);
        EXPECT_TRUE(capture.HasEntryContaining("Setting width of already created render texture is not supported!"));
    }
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    texture->set_width(128);
    EXPECT_EQ(texture->get_width(), 128);
    EXPECT_EQ(texture->get_graphicsFormat(), GraphicsFormat::R8G8B8A8_UNorm);
}

// RenderTexture.active over a device that remembers its targets: setting creates the texture and
// reads back as the same script object; null is the back buffer.
TEST_F(RenderTextureScriptTest, ActiveIsSetCreatesAndReadsBackAndNullIsTheBackBuffer)
{
    SurfaceDevice device;
    SetGfxDevice(&device);
    ScriptDescriptor desc;
    desc.Ctor(32, 16, GraphicsFormat::R8G8B8A8_UNorm, 24);
    Ref<ScriptRenderTexture> texture = NewTexture(desc);
    EXPECT_TRUE(ScriptRenderTexture::get_active().IsNull());

    ScriptRenderTexture::set_active(texture);
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(ScriptRenderTexture::get_active().Get(), texture.Get());
    EXPECT_EQ(device.GetActiveRenderColorSurface(0).object,
              GetNativeOfScriptObject<::RenderTexture>(texture.Get()).GetColorSurface().object);

    ScriptRenderTexture::set_active(Ref<ScriptRenderTexture>());
    EXPECT_TRUE(ScriptRenderTexture::get_active().IsNull());
    EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, device.GetBackBufferColorSurface().object);
    texture->Release();
    SetGfxDevice(&m_Device);
}
} // namespace RenderTextureScriptTests

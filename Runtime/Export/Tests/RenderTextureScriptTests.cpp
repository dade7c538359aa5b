// Render textures from script code over their natives: the descriptor's bytes in and out, creation
// and release on the recording device, a setter refused while created, RenderTexture.active,
// Graphics.SetRenderTarget with its buffer checks, GL.Clear, and temporary textures through the render
// buffer manager's natives.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/SurfaceTestDevice.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/GL.h"
#include "ScriptAPI/Core/Graphics.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

#include <cstring>
#include <functional>

namespace RenderTextureScriptTests
{
using ScriptRuntime::Ref;
using ScriptRenderTexture = QuarnEngine::RenderTexture;
using ScriptDescriptor = QuarnEngine::RenderTextureDescriptor;
using QuarnEngine::Experimental::Rendering::GraphicsFormat;

// Runs script render textures against a device that records its calls, with capabilities opened
// wide so that no format or size used here is turned down. Tests that read bound targets back
// install a SurfaceDevice of their own and put m_Device back before they end.
class RenderTextureScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        // The capabilities are global. Setting every usage bit makes each format count as
        // supported for any use, and the loop variable is a reference because a copy would leave
        // the table unchanged.
        for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
            usages = ~0u;
        GetGraphicsCaps().m_RenderTextures.maxSize = 4096;
    }
    void TearDown() override
    {
        // The base goes first, while the device and the capabilities the textures were made with
        // are still in place; only then are both put back.
        ScriptAPIFixture::TearDown();
        GetGraphicsCaps().Reset();
        SetGfxDevice(m_Previous);
    }
    // Constructs the script texture, which makes its native one, and hands the native to the
    // fixture. The texture is not created on the device yet; that takes Create, set_active or
    // SetRenderTarget.
    Ref<ScriptRenderTexture> NewTexture(const ScriptDescriptor& desc)
    {
        Ref<ScriptRenderTexture> texture = ScriptRuntime::New<ScriptRenderTexture>(desc);
        Keep(&GetNativeOfScriptObject<::RenderTexture>(texture.Get()));
        return texture;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};

// Compares the script descriptor with the one read back and with the engine's own, byte for byte.
// The two structs therefore have to agree in layout and not just in the values of their fields; a
// field added or moved on one side alone shows up here.
TEST_F(RenderTextureScriptTest, DescriptorBytesGoToTheEngineAndComeBackEqual)
{
    ScriptDescriptor desc;
    desc.Ctor(320, 240, GraphicsFormat::R16G16B16A16_SFloat, 16);
    desc.set_msaaSamples(2);
    desc.set_useMipMap(true);
    Ref<ScriptRenderTexture> texture = NewTexture(desc);
    const ScriptDescriptor read = texture->get_descriptor();
    ScriptDescriptor expected = desc;
    // The engine adds this flag itself to a texture made by script, so the expected bytes must
    // carry it or the comparison would fail on that bit.
    expected.m_Flags |= kRTFlagCreatedFromScript;
    EXPECT_EQ(0, std::memcmp(&read, &expected, sizeof(read)));
    const ::RenderTextureDescriptor& engine = GetNativeOfScriptObject<::RenderTexture>(texture.Get()).GetRenderTextureDesc();
    EXPECT_EQ(0, std::memcmp(&engine, &expected, sizeof(expected)));
    // The 16 passed to Ctor is a number of depth bits and arrives as the engine's 16-bit depth
    // format.
    EXPECT_EQ(engine.depthFormat, kRTDepth16);
}

// The same set_width(128) is made twice: while the texture is created it logs an error and leaves
// 64, and after Release it takes effect.
TEST_F(RenderTextureScriptTest, CreateRefusesSettersUntilReleased)
{
    ScriptDescriptor desc;
    desc.Ctor(64, 64, GraphicsFormat::R8G8B8A8_UNorm, 24);
    Ref<ScriptRenderTexture> texture = NewTexture(desc);
    EXPECT_FALSE(texture->IsCreated());
    ASSERT_TRUE(texture->Create());
    EXPECT_TRUE(texture->IsCreated());
    {
        // A capture of its own, limited to this block, takes the expected error.
        LogCapture capture;
        texture->set_width(128);
        EXPECT_EQ(texture->get_width(), 64);
        EXPECT_TRUE(capture.HasEntryContaining("Setting width of already created render texture is not supported!"));
    }
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    texture->set_width(128);
    EXPECT_EQ(texture->get_width(), 128);
    // Changing the width after the release leaves the format given at construction as it was.
    EXPECT_EQ(texture->get_graphicsFormat(), GraphicsFormat::R8G8B8A8_UNorm);
}

// RenderTexture.active over a device that remembers its targets: setting creates the texture and
// reads back as the same script object; null is the back buffer.
TEST_F(RenderTextureScriptTest, ActiveIsSetCreatesAndReadsBackAndNullIsTheBackBuffer)
{
    // The device is a local, so m_Device must be installed again before the test returns, or the
    // global pointer would outlive it.
    SurfaceDevice device;
    SetGfxDevice(&device);
    ScriptDescriptor desc;
    desc.Ctor(32, 16, GraphicsFormat::R8G8B8A8_UNorm, 24);
    Ref<ScriptRenderTexture> texture = NewTexture(desc);
    EXPECT_TRUE(ScriptRenderTexture::get_active().IsNull());

    ScriptRenderTexture::set_active(texture);
    // No Create call was made: becoming active is what created the texture.
    EXPECT_TRUE(texture->IsCreated());
    // Compared by address: the getter finds the existing script object again and does not wrap the
    // native texture a second time.
    EXPECT_EQ(ScriptRenderTexture::get_active().Get(), texture.Get());
    EXPECT_EQ(device.GetActiveRenderColorSurface(0).object,
              GetNativeOfScriptObject<::RenderTexture>(texture.Get()).GetColorSurface().object);

    // An empty reference is a valid argument and selects the back buffer, which the getter in turn
    // reports as null.
    ScriptRenderTexture::set_active(Ref<ScriptRenderTexture>());
    EXPECT_TRUE(ScriptRenderTexture::get_active().IsNull());
    EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, device.GetBackBufferColorSurface().object);
    // Released while the device that created it is still installed.
    texture->Release();
    SetGfxDevice(&m_Device);
}
// Graphics.SetRenderTarget with a texture creates it and binds its buffers at the mip level asked
// (clamped), null is the back buffer; the buffer forms are checked before anything is bound.
TEST_F(RenderTextureScriptTest, SetRenderTargetBindsTheTexturesBuffersAfterTheChecks)
{
    // Stands in for the fixture's device up to the last line, because the test reads back both the
    // recorded calls and the surfaces currently bound.
    SurfaceDevice device;
    SetGfxDevice(&device);
    using Kind = RecordingGfxDevice::Call::Kind;
    using QuarnEngine::CubemapFace;
    using QuarnEngine::Graphics;
    using QuarnEngine::RenderBuffer;
    ScriptDescriptor desc;
    desc.Ctor(32, 16, GraphicsFormat::R8G8B8A8_UNorm, 24);
    Ref<ScriptRenderTexture> texture = NewTexture(desc);
    ::RenderTexture& native = GetNativeOfScriptObject<::RenderTexture>(texture.Get());

    Graphics::SetRenderTarget(texture, 9, CubemapFace::PositiveY, 0);
    EXPECT_TRUE(texture->IsCreated());
    // The last recorded call is the one of interest, whatever was recorded before it. It is
    // copied, so later calls on the device cannot change what is compared.
    const RenderTargetSetup bound = device.CallsOf(Kind::SetRenderTargets).back().targets;
    EXPECT_EQ(bound.color[0], native.GetColorSurface().object);
    EXPECT_EQ(bound.depth, native.GetDepthSurface().object);
    EXPECT_EQ(bound.colorCount, 1u);
    EXPECT_EQ(bound.mipLevel, 9) << "the buffers' level as given";
    // PositiveY reaches the device as face number 2.
    EXPECT_EQ(bound.cubemapFace, 2);
    EXPECT_EQ(ScriptRenderTexture::get_active().Get(), texture.Get());

    Graphics::SetRenderTarget(Ref<ScriptRenderTexture>());
    EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, device.GetBackBufferColorSurface().object);

    const RenderBuffer color = texture->get_colorBuffer();
    const RenderBuffer depth = texture->get_depthBuffer();
    // A script RenderBuffer refers to its surface by pointer, so a screen buffer can be put
    // together by hand from a surface marked as back buffer. The value-initialised one further
    // down has a null pointer and plays the buffer without a surface.
    RenderSurfaceBase screenSurface{}; // a surface of the screen's back buffer
    screenSurface.backBuffer = 1;
    RenderBuffer screen{};
    screen.m_BufferPtr = &screenSurface;
    RenderBuffer none{};
    // Taken after the valid calls above, so that any bind made by a refused call would raise the
    // count.
    const size_t binds = device.CallsOf(Kind::SetRenderTargets).size();
    // A refused call and the exact text it must raise; the call is stored as a function so that it
    // runs inside RaisedBy and not while the table is built.
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {"no colour buffers", [&] { Graphics::SetRenderTarget(System::Array<RenderBuffer>::New(0), depth); },
         "Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array."},
        {"no depth surface", [&] { Graphics::SetRenderTarget(color, none); },
         "Graphics.SetRenderTarget called with bad depth RenderBuffer."},
        {"no colour surface", [&] { Graphics::SetRenderTarget(none, depth); },
         "Graphics.SetRenderTarget called with bad color RenderBuffer."},
        {"screen colour, texture depth", [&] { Graphics::SetRenderTarget(screen, depth); },
         "Graphics.SetRenderTarget called with color RenderBuffer from screen and depth RenderBuffer from RenderTexture"},
        {"mixed colours",
         [&]
         {
             // Element 0 comes from the texture and element 1 from the screen; either kind alone
             // would not trigger this message.
             Ref<System::Array<RenderBuffer>> colors = System::Array<RenderBuffer>::New(2);
             (*colors)[0] = color;
             (*colors)[1] = screen;
             Graphics::SetRenderTarget(colors, depth);
         },
         "Graphics.SetRenderTarget called with the color RenderBuffer array having both from-RT and from-Screen "
         "RenderBuffers."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy(c.call);
        EXPECT_EQ(raised.className, "ArgumentException");
        EXPECT_EQ(raised.message, c.message);
    }
    // The count has not moved: every check runs ahead of the bind, so a refused call leaves the
    // current targets alone.
    EXPECT_EQ(device.CallsOf(Kind::SetRenderTargets).size(), binds) << "nothing bound";

    // A memoryless colour surface cannot keep or load its contents.
    RenderSurfaceBase* colorSurface = native.GetColorSurface().object;
    // The flag is set directly on the live surface. With loading at DontCare, the store action is
    // the one that conflicts with a memoryless surface.
    colorSurface->flags |= kSurfaceMemoryless;
    colorSurface->loadAction = kLoadActionDontCare;
    colorSurface->storeAction = kStoreActionStore;
    const ScriptAPIFixtures::Raised memoryless =
        ScriptAPIFixtures::RaisedBy([&] { Graphics::SetRenderTarget(color, depth); });
    EXPECT_EQ(memoryless.message, "Memoryless color RenderBuffer with index 0 can't be used with load/store action.");
    EXPECT_EQ(device.CallsOf(Kind::SetRenderTargets).size(), binds);
    // Only the flag is taken back. The load and store actions stay as set, and the same call now
    // goes through, which shows that the flag was what caused the refusal.
    colorSurface->flags &= ~kSurfaceMemoryless;

    Graphics::SetRenderTarget(color, depth);
    EXPECT_EQ(device.CallsOf(Kind::SetRenderTargets).back().targets.color[0], native.GetColorSurface().object);
    // The texture goes before its device does; the fixture's device is then installed for the
    // tear-down.
    texture->Release();
    SetGfxDevice(&m_Device);
}

// GL.Clear: colour gives flag 1, depth gives depth and stencil (6), at the depth given (1 by default).
TEST_F(RenderTextureScriptTest, GLClearClearsDepthWithStencil)
{
    SurfaceDevice device;
    SetGfxDevice(&device);
    using Kind = RecordingGfxDevice::Call::Kind;
    const QuarnEngine::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    struct Case
    {
        bool depth;
        bool color;
        uint32_t flags;
    };
    // The flags add up: depth alone is 6, colour alone is 1 and both together are 7.
    for (const Case c : {Case{true, false, 6u}, Case{true, true, 7u}, Case{false, true, 1u}})
    {
        QuarnEngine::GL::Clear(c.depth, c.color, red);
        // Must be an assertion that stops the test, since back() on an empty list is undefined.
        ASSERT_FALSE(device.CallsOf(Kind::Clear).empty());
        EXPECT_EQ(device.CallsOf(Kind::Clear).back().clearFlags, c.flags);
        // Holds for the colour-only case too: the default depth is passed along even when depth is
        // not cleared.
        EXPECT_EQ(device.CallsOf(Kind::Clear).back().clearDepth, 1.0f);
    }
    QuarnEngine::GL::Clear(true, true, red, 0.25f);
    EXPECT_EQ(device.CallsOf(Kind::Clear).back().clearDepth, 0.25f);
    EXPECT_EQ(device.CallsOf(Kind::Clear).back().clearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    SetGfxDevice(&m_Device);
}

// The script's temporary textures come from the render buffer manager through the two natives: the
// one given back is handed out again for the same descriptor, and null passes through both.
TEST_F(RenderTextureScriptTest, TemporaryNativesHandOutPooledTexturesWhenGivenBack)
{
    // The natives are called directly here, with no script wrapper in between, so the engine's own
    // descriptor struct can be passed.
    auto* get = &RenderTextureBindings::GetTemporary_Internal_Injected;
    auto* release = &RenderTextureBindings::ReleaseTemporary;
    // Script code finds natives by these strings. Checking that each one leads to the very
    // function tested below catches a binding that is missing or registered under another name.
    EXPECT_EQ(ScriptRuntime::FindInternalCall("QuarnEngine.RenderTexture::GetTemporary_Internal_Injected"),
              reinterpret_cast<const void*>(get));
    EXPECT_EQ(ScriptRuntime::FindInternalCall("QuarnEngine.RenderTexture::ReleaseTemporary"),
              reinterpret_cast<const void*>(release));
    RenderBufferManager* manager = GetRenderBufferManager();
    ASSERT_NE(manager, nullptr);
    ::RenderTextureDescriptor desc;
    desc.width = 64;
    desc.height = 32;
    ScriptingObjectPtr first = get(&desc);
    ASSERT_NE(first, nullptr);
    ::RenderTexture& native = GetNativeOfScriptObject<::RenderTexture>(first);
    // The entry marks the texture as one of the manager's temporaries, and it is handed out
    // already created.
    EXPECT_NE(native.GetTemporaryEntry(), nullptr);
    EXPECT_TRUE(native.IsCreated());
    release(first);
    ScriptingObjectPtr again = get(&desc);
    ASSERT_NE(again, nullptr);
    // Releasing returned the texture to the pool and did not destroy it: the second request, with
    // an equal descriptor, gets the same native object, so the reference taken before the release
    // is still valid.
    EXPECT_EQ(&GetNativeOfScriptObject<::RenderTexture>(again), &native);
    release(again);
    // Giving back null does nothing, so a caller may pass on a failed request without checking.
    release(nullptr);
    ::RenderTextureDescriptor cube = desc;
    cube.dimension = kTexDimCube;
    // 100 lies between the powers of two 64 and 128, so the request is refused with null and there
    // is nothing to give back.
    cube.width = cube.height = 100;
    EXPECT_EQ(get(&cube), nullptr) << "a cube that is not a power of two";
    // Run while the device the pooled textures were created on is still installed.
    manager->GarbageCollect(0);
}
} // namespace RenderTextureScriptTests

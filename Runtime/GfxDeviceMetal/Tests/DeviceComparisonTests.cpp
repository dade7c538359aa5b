// The Metal device against the OpenGL ES device: the same device calls give the same neutral list
// of passes (DeviceComparisonSupport.h) for a cleared back buffer, two render textures drawn in turn
// before the screen, a clear with no draw after it, a set differing only in its actions, and a
// target whose depth is discarded.
#include "Runtime/GfxDeviceMetal/Tests/DeviceComparisonSupport.h"

#include <gtest/gtest.h>

namespace DeviceComparisonTests
{
using namespace DeviceComparison;

constexpr uint32_t kFramebufferTarget = 0x8D40, kDrawFramebufferTarget = 0x8CA9;
constexpr uint32_t kColorBufferBit = 0x4000, kDepthBufferBit = 0x100;

bool IsColorAttachment(uint32_t attachment)
{
    return attachment == GL_COLOR_ATTACHMENT0 || attachment == GL_COLOR;
}
bool IsDepthAttachment(uint32_t attachment)
{
    return attachment == GL_DEPTH_ATTACHMENT || attachment == GL_DEPTH_STENCIL_ATTACHMENT || attachment == GL_DEPTH;
}

// The GL log as passes: a pass begins at the first clear or draw on a framebuffer other than the
// open one's (a clear after a draw begins another, as Metal's does); invalidations of the open pass
// are its discards, those of another framebuffer its next pass's don't-care loads.
List ReduceGL(const std::vector<LoggedCall>& log, uint32_t screen)
{
    NeutralList list;
    uint32_t drawFramebuffer = 0, openFramebuffer = 0;
    std::vector<double> clearColor = {0, 0, 0, 0};
    double clearDepth = 1;
    bool drawn = false;
    std::map<uint32_t, std::pair<bool, bool>> dontCare; // colour, depth
    auto begin = [&](uint32_t framebuffer, const std::string& colorLoad, const std::string& depthLoad)
    {
        NeutralList::Pass pass;
        pass.target = list.Name(framebuffer, framebuffer == screen);
        const std::pair<bool, bool> skipped = dontCare[framebuffer];
        pass.colorLoad = !colorLoad.empty() ? colorLoad : skipped.first ? "dontcare" : "load";
        pass.depthLoad = !depthLoad.empty() ? depthLoad : skipped.second ? "dontcare" : "";
        dontCare.erase(framebuffer);
        list.Begin(pass);
        openFramebuffer = framebuffer;
        drawn = false;
    };
    for (const LoggedCall& call : log)
    {
        const std::vector<double>& n = call.numbers;
        if (call.name == "#start")
            drawFramebuffer = static_cast<uint32_t>(n[0]);
        else if (call.name == "glBindFramebuffer" && (n[0] == kFramebufferTarget || n[0] == kDrawFramebufferTarget))
            drawFramebuffer = static_cast<uint32_t>(n[1]);
        else if (call.name == "glClearColor")
            clearColor = n;
        else if (call.name == "glClearDepthf")
            clearDepth = n[0];
        else if (call.name == "glClear")
        {
            const uint32_t mask = static_cast<uint32_t>(n[0]);
            const std::string color = (mask & kColorBufferBit) != 0 ? ClearText(clearColor) : "";
            const std::string depth = (mask & kDepthBufferBit) != 0 ? ClearText({clearDepth}) : "";
            if (list.IsOpen() && openFramebuffer == drawFramebuffer && !drawn)
            {
                if (!color.empty())
                    list.Current().colorLoad = color;
                if (!depth.empty())
                    list.Current().depthLoad = depth;
                list.Rewrite();
            }
            else
            {
                begin(drawFramebuffer, color, depth);
            }
        }
        else if (call.name == "#draw")
        {
            const uint32_t framebuffer = static_cast<uint32_t>(n[0]);
            if (!list.IsOpen() || openFramebuffer != framebuffer)
                begin(framebuffer, "", "");
            list.Viewport({n[1], n[2], n[3], n[4]});
            drawn = true;
        }
        else if (call.name == "glInvalidateFramebuffer")
        {
            bool color = false, depth = false;
            for (uint32_t attachment : call.attachments)
            {
                color = color || IsColorAttachment(attachment);
                depth = depth || IsDepthAttachment(attachment);
            }
            if (list.IsOpen() && openFramebuffer == drawFramebuffer)
            {
                list.Current().colorDiscarded = list.Current().colorDiscarded || color;
                list.Current().depthDiscarded = list.Current().depthDiscarded || depth;
            }
            else
            {
                std::pair<bool, bool>& skipped = dontCare[drawFramebuffer];
                skipped.first = skipped.first || color;
                skipped.second = skipped.second || depth;
            }
        }
        else if (call.name == "#present")
        {
            list.Present();
        }
    }
    return list.Take();
}

// The script on the OpenGL ES device as the player starts it on Mesa.
class GLESCompared : public ComparedDevice
{
public:
    GLESCompared()
    {
        ChooseGLES3AsThePlayerDoes();
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
    }
    ~GLESCompared() override
    {
        for (auto& named : m_Surfaces)
        {
            RenderSurfaceHandle handle(named.second);
            m_Device->ReleaseRenderSurfaceData(handle);
        }
        QUARN_DELETE(m_Device, kMemGfxDevice);
        ForgetGLES3Choice();
    }
    bool IsValid() const { return m_Device != nullptr; }
    GfxDevice& Device() override { return *m_Device; }
    RenderSurfaceBase* Surface(const char* name) override
    {
        auto found = m_Surfaces.find(name);
        if (found != m_Surfaces.end())
            return found->second;
        const bool color = name[0] != 'D';
        const int32_t width = name[0] == 'B' ? 32 : 64, height = name[0] == 'B' ? 16 : 64;
        RenderSurfaceBase* surface = m_Device->AllocRenderSurface(color);
        surface->textureID = color ? m_Device->CreateOwnedTextureID() : TextureID();
        surface->width = surface->scaledWidth = static_cast<uint16_t>(width);
        surface->height = surface->scaledHeight = static_cast<uint16_t>(height);
        surface->depth = 1;
        surface->samples = 1;
        surface->dim = kTexDim2D;
        if (color)
            m_Device->CreateRenderColorSurface(surface, 8);
        else
            m_Device->CreateRenderDepthSurface(surface, 92);
        m_Surfaces[name] = surface;
        return surface;
    }
    void Draw() override
    {
        m_Device->BeforeDrawCall();
        int32_t framebuffer = 0, viewport[4] = {};
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        Log().push_back(LoggedCall{
            "#draw",
            {double(framebuffer), double(viewport[0]), double(viewport[1]), double(viewport[2]), double(viewport[3])},
            {}});
    }
    uint32_t ScreenFramebuffer() { return m_Device->GetFramebuffers().GetCurrentState().GetDefaultFramebuffer().name; }

private:
    GfxDeviceGLES* m_Device = nullptr;
    std::map<std::string, RenderSurfaceBase*> m_Surfaces;
};

List RunOnGLES(const Script& script)
{
    GLESCompared compared;
    EXPECT_TRUE(compared.IsValid());
    if (!compared.IsValid())
        return {};
    InstallLoggingTable(*gApiGLES);
    int32_t framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    Log().push_back(LoggedCall{"#start", {double(framebuffer)}, {}});
    SetPresentFrameHookGLES([](const GLESFrameStatistics&) { Log().push_back(LoggedCall{"#present", {}, {}}); });
    script(compared);
    SetPresentFrameHookGLES(nullptr);
    const List list = ReduceGL(Log(), compared.ScreenFramebuffer());
    Log().clear();
    return list;
}

class DeviceComparisonTest : public MetalFrameTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        MetalFrameTest::SetUp();
    }

    // The committed command buffers as passes: each render encoder one, its draws marked by the
    // signposts the script's draws leave.
    List ReduceMetal()
    {
        NeutralList list;
        std::vector<double> viewport;
        for (MTLCommandBuffer* buffer : Committed())
        {
            int32_t last = -1;
            for (const MTLRecordedCall& call : buffer->record())
            {
                if (call.name == "presentDrawable")
                {
                    list.Present();
                    continue;
                }
                const auto* render = dynamic_cast<const MTLRenderCommandEncoder*>(
                    call.encoder >= 0 ? buffer->encoder(static_cast<size_t>(call.encoder)) : nullptr);
                if (render == nullptr)
                    continue;
                const MTLRenderPassDescriptorFields& pass = render->passDescriptor();
                if (call.encoder != last)
                    list.Begin(Begun(list, pass));
                last = call.encoder;
                if (call.name == "setViewport")
                    viewport.assign(call.numbers.begin(), call.numbers.begin() + 4);
                else if (call.name == "insertDebugSignpost" && call.text == "draw")
                    list.Viewport(viewport);
                else if (call.name == "endEncoding")
                {
                    list.Current().colorDiscarded = pass.colorAttachments[0].storeAction == MTLStoreAction::DontCare;
                    list.Current().depthDiscarded = pass.depthAttachment.texture != nullptr &&
                                                    pass.depthAttachment.storeAction == MTLStoreAction::DontCare;
                    list.End();
                }
            }
        }
        return list.Take();
    }

    List RunOnMetal(const Script& script)
    {
        struct MetalCompared : ComparedDevice
        {
            DeviceComparisonTest& test;
            std::map<std::string, RenderSurfaceBase*> surfaces;
            explicit MetalCompared(DeviceComparisonTest& owner) : test(owner) {}
            GfxDevice& Device() override { return *test.device; }
            RenderSurfaceBase* Surface(const char* name) override
            {
                RenderSurfaceBase*& surface = surfaces[name];
                if (surface == nullptr)
                    surface =
                        test.MakeSurface(name, name[0] != 'D', name[0] == 'B' ? 32 : 64, name[0] == 'B' ? 16 : 64);
                return surface;
            }
            void Draw() override
            {
                test.device->BeforeDrawCall();
                if (MTLRenderCommandEncoder* encoder = test.Context().GetRenderEncoder())
                    encoder->insertDebugSignpost("draw");
            }
        } compared(*this);
        script(compared);
        device->Flush();
        return ReduceMetal();
    }

    void Compare(const Script& script, const List& expected)
    {
        const List gles = RunOnGLES(script);
        const List metal = RunOnMetal(script);
        EXPECT_EQ(metal, gles);
        EXPECT_EQ(metal, expected);
    }

private:
    NeutralList::Pass Begun(NeutralList& list, const MTLRenderPassDescriptorFields& pass)
    {
        auto load = [](const MTLPassAttachment& a, const std::string& clear) {
            return a.loadAction == MTLLoadAction::Clear  ? clear
                   : a.loadAction == MTLLoadAction::Load ? "load"
                                                         : "dontcare";
        };
        const MTLPassAttachment& color = pass.colorAttachments[0];
        const MTLPassAttachment& depth = pass.depthAttachment;
        NeutralList::Pass begun;
        begun.target = list.Name(reinterpret_cast<uintptr_t>(color.texture), !IsSurfaceTexture(color.texture));
        begun.colorLoad = load(
            color, ClearText({color.clearValue[0], color.clearValue[1], color.clearValue[2], color.clearValue[3]}));
        if (depth.texture != nullptr && depth.loadAction != MTLLoadAction::Load)
            begun.depthLoad = load(depth, ClearText({1.0 - depth.clearValue[0]})); // the engine's depth again
        return begun;
    }
};

TEST_F(DeviceComparisonTest, AFrameThatClearsTheBackBufferAndEnds)
{
    Compare(
        [](ComparedDevice& d)
        {
            d.Device().BeginFrame();
            d.Screen();
            d.Device().Clear(kGfxClearColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1), 1.0f, 0);
            d.Device().PresentFrame();
            d.Device().EndFrame();
        },
        {"begin screen: clear(0.25,0.5,0.75,1)", "end screen: store", "present"});
}

TEST_F(DeviceComparisonTest, TwoRenderTexturesDrawnInTurnAndOneSampledLater)
{
    Compare(
        [](ComparedDevice& d)
        {
            d.Device().BeginFrame();
            d.Target(d.Surface("A"), nullptr);
            d.Draw();
            d.Target(d.Surface("B"), nullptr);
            d.Draw();
            d.Screen(); // A is read here by the draw's shader: nothing the targets show
            d.Draw();
            d.Device().PresentFrame();
            d.Device().EndFrame();
        },
        {"begin T0: load", "viewport 0,0,64,64", "end T0: store", "begin T1: load", "viewport 0,0,32,16",
         "end T1: store", "begin screen: load", "viewport 0,0,1280,720", "end screen: store", "present"});
}

TEST_F(DeviceComparisonTest, AClearWithNoDrawAfterIt)
{
    Compare(
        [](ComparedDevice& d)
        {
            d.Target(d.Surface("A"), nullptr);
            d.Device().Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
            d.Target(d.Surface("B"), nullptr);
            d.Draw();
        },
        {"begin T0: clear(1,0,0,1)", "end T0: store", "begin T1: load", "viewport 0,0,32,16", "end T1: store"});
}

TEST_F(DeviceComparisonTest, ASetDifferingOnlyInLoadOrStoreActions)
{
    Compare(
        [](ComparedDevice& d)
        {
            d.Target(d.Surface("A"), nullptr);
            d.Draw();
            d.Target(d.Surface("A"), nullptr, kLoadActionDontCare, kStoreActionStore);
            d.Draw();
            // A clear pending when the same set comes again: performed before the set's next draw.
            d.Device().Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
            d.Target(d.Surface("A"), nullptr);
            d.Draw();
            d.Target(d.Surface("B"), nullptr);
            d.Draw();
        },
        {"begin T0: load", "viewport 0,0,64,64", "end T0: store", "begin T0: clear(0,1,0,1)", "viewport 0,0,64,64",
         "end T0: store", "begin T1: load", "viewport 0,0,32,16", "end T1: store"});
}

TEST_F(DeviceComparisonTest, ATargetWithDiscardOfDepth)
{
    Compare(
        [](ComparedDevice& d)
        {
            d.Target(d.Surface("A"), d.Surface("D"), kLoadActionLoad, kStoreActionStore, kLoadActionClear,
                     kStoreActionMemoryless);
            d.Device().Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
            d.Draw();
            d.Target(d.Surface("B"), nullptr);
            d.Draw();
        },
        {"begin T0: load depth:clear(1)", "viewport 0,0,64,64", "end T0: store depth:discard", "begin T1: load",
         "viewport 0,0,32,16", "end T1: store"});
}
} // namespace DeviceComparisonTests

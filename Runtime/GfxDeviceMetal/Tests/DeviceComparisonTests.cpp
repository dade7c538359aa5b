// The Metal device against the OpenGL ES device: the same device calls give the same neutral list
// of passes (DeviceComparisonSupport.h) for a cleared back buffer, two render textures drawn in turn
// before the screen, a clear with no draw after it, a set differing only in its actions, and a
// target whose depth is discarded; the GL draw calls' own entries.
#include "Runtime/GfxDeviceMetal/Tests/DeviceComparisonSupport.h"

#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"

#include <gtest/gtest.h>

namespace DeviceComparisonTests
{
using namespace DeviceComparison;

// The script on the OpenGL ES device as the player starts it on Mesa.
class GLESCompared : public ComparedDevice
{
public:
    // The GLES3 choice is made before the device is created and undone last in the destructor, so
    // it covers the device's whole life and does not carry over into the next test.
    GLESCompared()
    {
        ChooseGLES3AsThePlayerDoes();
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
    }
    ~GLESCompared() override
    {
        // The surfaces are released while the device still exists, because the release goes
        // through it.
        for (auto& named : m_Surfaces)
        {
            RenderSurfaceHandle handle(named.second);
            m_Device->ReleaseRenderSurfaceData(handle);
        }
        QUARN_DELETE(m_Device, kMemGfxDevice);
        ForgetGLES3Choice();
    }
    // Device creation can give null, and the other members use m_Device unchecked, so RunOnGLES
    // asks this before it does anything else with the object.
    bool IsValid() const { return m_Device != nullptr; }
    GfxDevice& Device() override { return *m_Device; }
    // Surfaces are made on first request and kept by name, so a script that names "A" twice gets
    // the same object and a return to it counts as the same target. The first letter alone decides
    // the kind: 'D' is depth, 'B' is 32 x 16, and other names give 64 x 64 colour. RunOnMetal's
    // surfaces follow the same rule; different sizes would show up as different viewports.
    RenderSurfaceBase* Surface(const char* name) override
    {
        auto found = m_Surfaces.find(name);
        if (found != m_Surfaces.end())
            return found->second;
        const bool color = name[0] != 'D';
        const int32_t width = name[0] == 'B' ? 32 : 64, height = name[0] == 'B' ? 16 : 64;
        RenderSurfaceBase* surface = m_Device->AllocRenderSurface(color);
        // A colour surface gets a texture ID of its own, while a depth surface keeps the
        // default-constructed one.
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
    // No GL draw is issued. The marker entry carries five numbers, the framebuffer and then the
    // viewport's x, y, width and height, so a draw into "B" ends in 0, 0, 32, 16 and is listed as
    // "viewport 0,0,32,16".
    void Draw() override
    {
        // This has to come before the queries, so that they read the bindings the device prepared
        // for this draw and not those left by the previous one.
        m_Device->BeforeDrawCall();
        int32_t framebuffer = 0, viewport[4] = {};
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        Log().push_back(LoggedCall{
            "#draw",
            {double(framebuffer), double(viewport[0]), double(viewport[1]), double(viewport[2]), double(viewport[3])},
            {}});
    }
    // ReduceGL needs this name to tell the screen from a render texture. It is asked of the
    // device, since the back buffer need not be framebuffer 0.
    uint32_t ScreenFramebuffer() { return m_Device->GetFramebuffers().GetCurrentState().GetDefaultFramebuffer().name; }

private:
    GfxDeviceGLES* m_Device = nullptr;
    // Holds each surface handed out, so the destructor can release them all.
    std::map<std::string, RenderSurfaceBase*> m_Surfaces;
};

// Runs the script on a fresh OpenGL ES device and reduces what was logged. Without a device it
// records a failure and returns an empty list; a function that returns a value cannot use the
// ASSERT macros.
List RunOnGLES(const Script& script, bool states)
{
    GLESCompared compared;
    EXPECT_TRUE(compared.IsValid());
    if (!compared.IsValid())
        return {};
    // The logging goes in after the device is created, so the calls of its start-up are not part
    // of the compared list.
    InstallLoggingTable(*gApiGLES);
    int32_t framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // The log begins midway through the context's life, so the framebuffer bound at this moment is
    // written down first; no logged bind call would reveal it.
    Log().push_back(LoggedCall{"#start", {double(framebuffer)}, {}});
    // The hook outlives this function unless it is cleared, so it is set just for the script's
    // run. It puts the present in the log at its place among the GL calls.
    SetPresentFrameHookGLES([](const GLESFrameStatistics&) { Log().push_back(LoggedCall{"#present", {}, {}}); });
    script(compared);
    SetPresentFrameHookGLES(nullptr);
    Reduction reduction;
    reduction.states = states;
    // The reduction runs while the device is alive, because the screen's framebuffer name is read
    // from it. The log is shared between runs and is emptied once the list has been built.
    const List list = ReduceGL(Log(), compared.ScreenFramebuffer(), reduction);
    Log().clear();
    return list;
}

// Runs one script on both devices. The Metal device belongs to the base fixture and lives for the
// whole test, while the OpenGL ES device exists just inside RunOnGLES.
class DeviceComparisonTest : public MetalFrameTest
{
protected:
    void SetUp() override
    {
        // The GL requirement is checked before the Metal fixture sets anything up.
        QUARN_REQUIRE_GLES_CONTEXT();
        MetalFrameTest::SetUp();
    }

    // The Metal counterpart of RunOnGLES: it runs the script on the fixture's device and reduces
    // the committed command buffers instead of a call log.
    List RunOnMetal(const Script& script, bool states)
    {
        // As a local class of a member function it has that function's access rights, which lets
        // it reach the fixture's device, context and MakeSurface.
        struct MetalCompared : ComparedDevice
        {
            DeviceComparisonTest& test;
            std::map<std::string, RenderSurfaceBase*> surfaces;
            explicit MetalCompared(DeviceComparisonTest& owner) : test(owner) {}
            GfxDevice& Device() override { return *test.device; }
            RenderSurfaceBase* Surface(const char* name) override
            {
                // The reference points into the map, where a new name starts as null, so the
                // assignment below also stores the surface for the next request.
                RenderSurfaceBase*& surface = surfaces[name];
                if (surface == nullptr)
                    surface = test.MakeSurface(
                        name, name[0] != 'D', name[0] == 'B' ? 32 : 64, name[0] == 'B' ? 16 : 64, 1,
                        name[0] == 'D' ? MTLPixelFormatDepth32Float_Stencil8 : MTLPixelFormatRGBA8Unorm);
                return surface;
            }
            void Draw() override
            {
                // The encoder is asked for after the device has prepared the draw. The signpost
                // marks the draw in the encoder's record, as "#draw" does in the GL log; with no
                // encoder there is no mark, and the lists then differ.
                test.device->BeforeDrawCall();
                if (MTLRenderCommandEncoder* encoder = test.Context().GetRenderEncoder())
                    encoder->insertDebugSignpost("draw");
            }
        } compared(*this);
        // Any pair of programs: the pipelines' blending and formats are what the lists compare.
        GpuProgramMetal* programs[2] = {
            GpuProgramMetal::Create(GpuProgramMetal::kVertexProgramType,
                                    HeaderBlob(2, "vert", "vertex float4 vert() { return 0; }\n").data(),
                                    HeaderBlob(2, "vert", "vertex float4 vert() { return 0; }\n").size()),
            GpuProgramMetal::Create(24, HeaderBlob(2, "frag", "fragment half4 frag() { return 0; }\n").data(),
                                    HeaderBlob(2, "frag", "fragment half4 frag() { return 0; }\n").size())};
        // The programs go straight into the context, so the draws have both stages without the
        // script binding a shader.
        Context().stagePrograms[static_cast<int32_t>(ShaderStage::Vertex)] = programs[0];
        Context().stagePrograms[static_cast<int32_t>(ShaderStage::Fragment)] = programs[1];
        script(compared);
        // Scripts may end without presenting. The flush commits what is still being recorded,
        // since ReduceMetal reads committed buffers and would otherwise miss the last pass.
        device->Flush();
        Reduction reduction;
        reduction.states = states;
        // A texture that IsSurfaceTexture does not recognise as one of the fixture's surfaces is
        // taken to be the screen.
        const List list =
            ReduceMetal(Committed(), [this](const MTLTexture* texture) { return !IsSurfaceTexture(texture); }, reduction);
        // The device outlives this call, so its context must let go of the programs before they
        // are deleted.
        Context().stagePrograms[static_cast<int32_t>(ShaderStage::Vertex)] = nullptr;
        Context().stagePrograms[static_cast<int32_t>(ShaderStage::Fragment)] = nullptr;
        for (GpuProgramMetal* program : programs)
            QUARN_DELETE(program, kMemGfxDevice);
        return list;
    }

    // The first check holds Metal to the OpenGL ES result; the second holds it to a written list,
    // which also catches both devices being wrong in the same way. With states set, the lists also
    // carry blend, depth and stencil entries.
    void Compare(const Script& script, const List& expected, bool states = false)
    {
        const List gles = RunOnGLES(script, states);
        const List metal = RunOnMetal(script, states);
        EXPECT_EQ(metal, gles);
        EXPECT_EQ(metal, expected);
    }
};

// The clear becomes the load action of a pass that has no draw. There is no viewport entry, as the
// list shows one just where something is drawn.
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

// Render textures are numbered in the order they appear, so "A" is T0 and "B" is T1. The script
// sets no viewport: each one follows from the size of the target just set.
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

// The clear of "A" must survive the switch to "B" although nothing was drawn to force it out. The
// script never presents, so the list ends with the last pass's store and has no "present".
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

// The three settings of "A" must give a single pass, with one begin, one viewport and one end, as
// the target itself does not change.
TEST_F(DeviceComparisonTest, ASetDifferingOnlyInLoadOrStoreActions)
{
    Compare(
        [](ComparedDevice& d)
        {
            d.Target(d.Surface("A"), nullptr);
            d.Draw();
            // Were a new pass begun here, its don't-care load could lose what the first draw left
            // in the target.
            d.Target(d.Surface("A"), nullptr, kLoadActionDontCare, kStoreActionStore);
            d.Draw();
            // A clear after the pass's draws: drawn into the same pass.
            d.Device().Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
            d.Target(d.Surface("A"), nullptr);
            d.Draw();
            d.Target(d.Surface("B"), nullptr);
            d.Draw();
        },
        {"begin T0: load", "viewport 0,0,64,64", "clear color", "end T0: store", "begin T1: load",
         "viewport 0,0,32,16", "end T1: store"});
}

// The memoryless depth store is listed as "depth:discard" on both devices, while the colour of the
// same pass is still stored.
TEST_F(DeviceComparisonTest, ATargetWithDiscardOfDepth)
{
    Compare(
        [](ComparedDevice& d)
        {
            d.Target(d.Surface("A"), d.Surface("D"), kLoadActionLoad, kStoreActionStore, kLoadActionClear,
                     kStoreActionMemoryless);
            // The flags name depth alone, so the colour argument has no effect and the colour
            // still loads; the 1.0 appears as "depth:clear(1)".
            d.Device().Clear(kGfxClearDepth, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
            d.Draw();
            d.Target(d.Surface("B"), nullptr);
            d.Draw();
        },
        {"begin T0: load depth:clear(1)", "viewport 0,0,64,64", "end T0: store depth:discard", "begin T1: load",
         "viewport 0,0,32,16", "end T1: store"});
}

// Material passes as both devices set them up: opaque with depth writes, alpha blended into red,
// green and blue without depth writes, additive, and a stencil-tested pass.
TEST_F(DeviceComparisonTest, MaterialPassesGiveTheSameBlendDepthAndStencilStates)
{
    Compare(
        [](ComparedDevice& d)
        {
            GfxDevice& device = d.Device();
            // The opaque state is the untouched descriptor, which is listed as blending off with
            // all four channels written.
            BlendStateDesc opaque, alpha, additive;
            // Factors 5 and 10 are listed as srcalpha and oneminussrcalpha.
            alpha.renderTargets[0].srcBlend = alpha.renderTargets[0].srcBlendAlpha = 5;
            alpha.renderTargets[0].dstBlend = alpha.renderTargets[0].dstBlendAlpha = 10;
            // 0xE is binary 1110 and is listed as "mask:rgb", so the lowest bit is alpha.
            alpha.renderTargets[0].writeMask = 0xE;
            // Just the destination factors are changed. The source factors keep their default,
            // which is listed as one, giving "one,one,one,one".
            additive.renderTargets[0].dstBlend = additive.renderTargets[0].dstBlendAlpha = 1;
            DepthStateDesc writing, testing;
            writing.depthFunc = CompareFunction::LessEqual;
            testing.depthWrite = false;
            testing.depthFunc = CompareFunction::Less;
            StencilStateDesc off, marked;
            marked.stencilEnable = true;
            // The stencil entry reads function, fail, depth fail, pass, read mask, write mask,
            // reference. These settings with reference 3 give "equal,zero,keep,replace,15,240,3",
            // where keep is the depth-fail operation left at its default.
            marked.readMask = 0x0F;
            marked.writeMask = 0xF0;
            marked.front.func = marked.back.func = CompareFunction::Equal;
            marked.front.passOp = marked.back.passOp = 2; // replace
            marked.front.failOp = marked.back.failOp = 1; // zero
            d.Target(d.Surface("A"), d.Surface("D"));
            device.SetStencilState(device.CreateStencilState(off), 0);
            device.SetBlendState(device.CreateBlendState(opaque));
            device.SetDepthState(device.CreateDepthState(writing));
            d.Draw();
            device.SetBlendState(device.CreateBlendState(alpha));
            device.SetDepthState(device.CreateDepthState(testing));
            d.Draw();
            // The depth state is not set again, so this draw and the next still list
            // "depth:less,nowrite" from the second draw.
            device.SetBlendState(device.CreateBlendState(additive));
            d.Draw();
            device.SetBlendState(device.CreateBlendState(opaque));
            device.SetStencilState(device.CreateStencilState(marked), 3);
            d.Draw();
        },
        {"begin T0: load", "viewport 0,0,64,64", "state blend:off mask:rgba depth:lequal,write stencil:off",
         "state blend:srcalpha,oneminussrcalpha,srcalpha,oneminussrcalpha/add,add mask:rgb depth:less,nowrite "
         "stencil:off",
         "state blend:one,one,one,one/add,add mask:rgba depth:less,nowrite stencil:off",
         "state blend:off mask:rgba depth:less,nowrite stencil:equal,zero,keep,replace,15,240,3", "end T0: store"},
        true);
}
// The GL draw calls' own entries, read from their arguments: the viewport last set, the index type,
// the count and the instances of each form.
TEST(DeviceCallList, GLDrawCallsAreListedWithTheirCountsAndInstances)
{
    constexpr double kTriangles = 4, kTriangleStrip = 5, kUnsignedShort = 0x1403, kUnsignedInt = 0x1405;
    // A hand-written log, so no device is needed. Arguments stand in GL order:
    // glDrawArraysInstanced with 5, 2, 4, 3 is a strip from vertex 2 with 4 vertices and 3
    // instances, listed as "draw tristrip 4 x3". Start vertex and base vertex are not listed, and
    // forms without instances count as x1.
    const std::vector<LoggedCall> log = {
        {"#start", {0, 0, 0, 64, 64}, {}},
        {"glViewport", {0, 0, 32, 16}, {}},
        {"glDrawElements", {kTriangles, 6, kUnsignedShort, 0}, {}},
        {"glDrawArraysInstanced", {kTriangleStrip, 2, 4, 3}, {}},
        {"glDrawElementsInstancedBaseVertex", {kTriangles, 12, kUnsignedInt, 0, 2, 5}, {}},
        {"glDrawArrays", {kTriangles, 0, 3}, {}},
        {"#present", {}, {}},
    };
    Reduction reduction;
    reduction.draws = true;
    // Framebuffer 0 is passed as the screen and matches the one in "#start". The 64 x 64 viewport
    // given there is replaced before the first draw, so it never appears.
    EXPECT_EQ(ReduceGL(log, 0, reduction),
              (List{"begin screen: load", "viewport 0,0,32,16", "draw triangles u16 6 x1", "draw tristrip 4 x3",
                    "draw triangles u32 12 x2", "draw triangles 3 x1", "end screen: store", "present"}));
    // With draw entries off, a pass is opened by "#draw" marks or clears, and this log has
    // neither.
    reduction.draws = false;
    EXPECT_EQ(ReduceGL(log, 0, reduction), (List{"present"})) << "only marked draws without draw entries";
}
} // namespace DeviceComparisonTests

// The Metal device against the OpenGL ES device: the same device calls give the same neutral list
// of passes (DeviceComparisonSupport.h) for a cleared back buffer, two render textures drawn in turn
// before the screen, a clear with no draw after it, a set differing only in its actions, and a
// target whose depth is discarded.
#include "Runtime/GfxDeviceMetal/Tests/DeviceComparisonSupport.h"

#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"

#include <gtest/gtest.h>

namespace DeviceComparisonTests
{
using namespace DeviceComparison;

constexpr uint32_t kFramebufferTarget = 0x8D40, kDrawFramebufferTarget = 0x8CA9;
constexpr uint32_t kColorBufferBit = 0x4000, kDepthBufferBit = 0x100, kStencilBufferBit = 0x400;
constexpr uint32_t kStencilZero = 1; // MTLStencilOperationZero

bool IsColorAttachment(uint32_t attachment)
{
    return attachment == GL_COLOR_ATTACHMENT0 || attachment == GL_COLOR;
}
bool IsDepthAttachment(uint32_t attachment)
{
    return attachment == GL_DEPTH_ATTACHMENT || attachment == GL_DEPTH_STENCIL_ATTACHMENT || attachment == GL_DEPTH;
}

int Index(const std::map<uint32_t, int>& table, double value)
{
    auto found = table.find(static_cast<uint32_t>(value));
    return found != table.end() ? found->second : 0;
}

// The draw state as the GL calls of the log leave it.
void TrackGLState(DrawState& state, const LoggedCall& call)
{
    static const std::map<uint32_t, int> kFactors = {{0, 0},     {1, 1},     {0x300, 2}, {0x301, 3},
                                                     {0x302, 4}, {0x303, 5}, {0x306, 6}, {0x307, 7},
                                                     {0x304, 8}, {0x305, 9}, {0x308, 10}};
    static const std::map<uint32_t, int> kOperations = {
        {0x8006, 0}, {0x800A, 1}, {0x800B, 2}, {0x8007, 3}, {0x8008, 4}};
    static const std::map<uint32_t, int> kStencilOps = {{0x1E00, 0}, {0, 1},      {0x1E01, 2}, {0x1E02, 3},
                                                        {0x1E03, 4}, {0x150A, 5}, {0x8507, 6}, {0x8508, 7}};
    constexpr uint32_t kBlend = 0x0BE2, kStencilTest = 0x0B90, kBack = 0x0405, kNever = 0x200;
    const std::vector<double>& n = call.numbers;
    const std::string& name = call.name;
    if ((name == "glEnable" || name == "glDisable") && (n[0] == kBlend || n[0] == kStencilTest))
        (n[0] == kBlend ? state.blend : state.stencil) = name == "glEnable";
    else if (name == "glBlendFuncSeparate" || name == "glBlendFunc")
    {
        const bool separate = n.size() == 4;
        for (int i = 0; i < 4; ++i)
            state.factors[i] = Index(kFactors, n[separate ? i : i % 2]);
    }
    else if (name == "glBlendEquationSeparate" || name == "glBlendEquation")
    {
        state.operations[0] = Index(kOperations, n[0]);
        state.operations[1] = Index(kOperations, n[n.size() - 1]);
    }
    else if (name == "glColorMask")
        state.mask = (n[0] != 0 ? 8u : 0u) | (n[1] != 0 ? 4u : 0u) | (n[2] != 0 ? 2u : 0u) | (n[3] != 0 ? 1u : 0u);
    else if (name == "glDepthFunc")
        state.depthCompare = static_cast<int>(n[0] - kNever);
    else if (name == "glDepthMask")
        state.depthWrite = n[0] != 0;
    else if (name == "glStencilFuncSeparate" && n[0] != kBack)
    {
        state.stencilCompare = static_cast<int>(n[1] - kNever);
        state.reference = static_cast<uint32_t>(n[2]);
        state.readMask = static_cast<uint32_t>(n[3]);
    }
    else if (name == "glStencilOpSeparate" && n[0] != kBack)
    {
        for (int i = 0; i < 3; ++i)
            state.stencilOps[i] = Index(kStencilOps, n[1 + i]);
    }
    else if (name == "glStencilMask")
        state.writeMask = static_cast<uint32_t>(n[0]);
}

// The GL log as passes: a pass begins at the first clear or draw on a framebuffer other than the
// open one's; a clear before the pass's first draw is its load action, one after it a clear within
// the pass (as Metal draws it); invalidations of the open pass are its discards, those of another
// framebuffer its next pass's don't-care loads.
std::string ClearedBuffers(bool color, bool depth, bool stencil)
{
    std::string text;
    for (const auto& [cleared, word] : {std::pair{color, "color"}, {depth, "depth"}, {stencil, "stencil"}})
        if (cleared)
            text += (text.empty() ? "" : ",") + std::string(word);
    return text;
}

List ReduceGL(const std::vector<LoggedCall>& log, uint32_t screen, bool states)
{
    NeutralList list;
    DrawState state;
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
            else if (list.IsOpen() && openFramebuffer == drawFramebuffer)
            {
                list.Clear(ClearedBuffers((mask & kColorBufferBit) != 0, (mask & kDepthBufferBit) != 0,
                                          (mask & kStencilBufferBit) != 0));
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
            if (states)
                list.State(state.Text());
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
        else
        {
            TrackGLState(state, call);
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

List RunOnGLES(const Script& script, bool states)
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
    const List list = ReduceGL(Log(), compared.ScreenFramebuffer(), states);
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
    // The draw state as the encoder's pipeline and depth-stencil states give it; Metal's depth
    // compares are those of the reversed depth range, turned back here.
    static void TrackMetalState(DrawState& state, const MTLRecordedCall& call)
    {
        static const int kUnreversed[] = {0, 4, 2, 6, 1, 5, 3, 7};
        if (call.name == "setRenderPipelineState" && !call.objects.empty())
        {
            const MTLPipelineColorAttachment& color =
                static_cast<const MTLRenderPipelineState*>(call.objects[0])->descriptor().colorAttachments[0];
            state.blend = color.blendingEnabled;
            state.factors[0] = static_cast<int>(color.sourceRGBBlendFactor);
            state.factors[1] = static_cast<int>(color.destinationRGBBlendFactor);
            state.factors[2] = static_cast<int>(color.sourceAlphaBlendFactor);
            state.factors[3] = static_cast<int>(color.destinationAlphaBlendFactor);
            state.operations[0] = static_cast<int>(color.rgbBlendOperation);
            state.operations[1] = static_cast<int>(color.alphaBlendOperation);
            state.mask = color.writeMask;
        }
        else if (call.name == "setDepthStencilState" && !call.objects.empty())
        {
            const MTLDepthStencilDescriptorFields& d =
                static_cast<const MTLDepthStencilState*>(call.objects[0])->descriptor();
            state.depthCompare = kUnreversed[d.depthCompareFunction & 7];
            state.depthWrite = d.depthWriteEnabled;
            state.stencil = true;
            state.stencilCompare = static_cast<int>(d.frontFaceStencil.compareFunction);
            state.stencilOps[0] = static_cast<int>(d.frontFaceStencil.stencilFailure);
            state.stencilOps[1] = static_cast<int>(d.frontFaceStencil.depthFailure);
            state.stencilOps[2] = static_cast<int>(d.frontFaceStencil.depthStencilPass);
            state.readMask = d.frontFaceStencil.readMask;
            state.writeMask = d.frontFaceStencil.writeMask;
        }
        else if (call.name == "setStencilReferenceValue")
            state.reference = static_cast<uint32_t>(call.numbers[0]);
    }

    List ReduceMetal(bool states)
    {
        NeutralList list;
        DrawState state;
        std::vector<double> viewport;
        // The pipeline and depth-stencil state the open encoder was given: a draw of the internal
        // clear program is a clear within the pass.
        const MTLRenderPipelineState* pipeline = nullptr;
        const MTLDepthStencilState* depthStencil = nullptr;
        for (MTLCommandBuffer* buffer : Committed())
        {
            int32_t last = -1;
            for (const MTLRecordedCall& call : buffer->record())
            {
                if (call.name == "setRenderPipelineState" && !call.objects.empty())
                    pipeline = static_cast<const MTLRenderPipelineState*>(call.objects[0]);
                else if (call.name == "setDepthStencilState" && !call.objects.empty())
                    depthStencil = static_cast<const MTLDepthStencilState*>(call.objects[0]);
                if ((call.name == "drawIndexedPrimitives" || call.name == "drawPrimitives") && pipeline != nullptr &&
                    pipeline->descriptor().vertexFunction != nullptr &&
                    pipeline->descriptor().vertexFunction->name() == "mtlClearVertexShader")
                {
                    const bool depth = depthStencil != nullptr && depthStencil->descriptor().depthWriteEnabled;
                    const bool stencil = depthStencil != nullptr &&
                                         depthStencil->descriptor().frontFaceStencil.depthStencilPass == kStencilZero;
                    list.Clear(ClearedBuffers(pipeline->descriptor().colorAttachments[0].writeMask != 0, depth,
                                              stencil));
                }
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
                {
                    list.Begin(Begun(list, pass));
                    if (call.name != "setRenderPipelineState")
                        pipeline = nullptr;
                    if (call.name != "setDepthStencilState")
                        depthStencil = nullptr;
                }
                last = call.encoder;
                if (call.name == "setViewport")
                    viewport.assign(call.numbers.begin(), call.numbers.begin() + 4);
                else if (call.name == "insertDebugSignpost" && call.text == "draw")
                {
                    list.Viewport(viewport);
                    if (states)
                        list.State(state.Text());
                }
                else if (call.name == "endEncoding")
                {
                    list.Current().colorDiscarded = pass.colorAttachments[0].storeAction == MTLStoreAction::DontCare;
                    list.Current().depthDiscarded = pass.depthAttachment.texture != nullptr &&
                                                    pass.depthAttachment.storeAction == MTLStoreAction::DontCare;
                    list.End();
                }
                else
                    TrackMetalState(state, call);
            }
        }
        return list.Take();
    }

    List RunOnMetal(const Script& script, bool states)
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
                    surface = test.MakeSurface(
                        name, name[0] != 'D', name[0] == 'B' ? 32 : 64, name[0] == 'B' ? 16 : 64, 1,
                        name[0] == 'D' ? MTLPixelFormatDepth32Float_Stencil8 : MTLPixelFormatRGBA8Unorm);
                return surface;
            }
            void Draw() override
            {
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
        Context().stagePrograms[static_cast<int32_t>(ShaderStage::Vertex)] = programs[0];
        Context().stagePrograms[static_cast<int32_t>(ShaderStage::Fragment)] = programs[1];
        script(compared);
        device->Flush();
        const List list = ReduceMetal(states);
        Context().stagePrograms[static_cast<int32_t>(ShaderStage::Vertex)] = nullptr;
        Context().stagePrograms[static_cast<int32_t>(ShaderStage::Fragment)] = nullptr;
        for (GpuProgramMetal* program : programs)
            QUARN_DELETE(program, kMemGfxDevice);
        return list;
    }

    void Compare(const Script& script, const List& expected, bool states = false)
    {
        const List gles = RunOnGLES(script, states);
        const List metal = RunOnMetal(script, states);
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

// Material passes as both devices set them up: opaque with depth writes, alpha blended into red,
// green and blue without depth writes, additive, and a stencil-tested pass.
TEST_F(DeviceComparisonTest, MaterialPassesGiveTheSameBlendDepthAndStencilStates)
{
    Compare(
        [](ComparedDevice& d)
        {
            GfxDevice& device = d.Device();
            BlendStateDesc opaque, alpha, additive;
            alpha.renderTargets[0].srcBlend = alpha.renderTargets[0].srcBlendAlpha = 5;
            alpha.renderTargets[0].dstBlend = alpha.renderTargets[0].dstBlendAlpha = 10;
            alpha.renderTargets[0].writeMask = 0xE;
            additive.renderTargets[0].dstBlend = additive.renderTargets[0].dstBlendAlpha = 1;
            DepthStateDesc writing, testing;
            writing.depthFunc = CompareFunction::LessEqual;
            testing.depthWrite = false;
            testing.depthFunc = CompareFunction::Less;
            StencilStateDesc off, marked;
            marked.stencilEnable = true;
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
} // namespace DeviceComparisonTests

// The two ways BlitToCurrentTarget clears on the OpenGL ES device over llvmpipe: the device's clear,
// and (with the capability that asks for quad clears) the clear shader's immediate-mode quad, here
// drawn by a clear program of the test's own. A colour clear, one inside a scissor, and a depth
// clear read back equal, with a depth-tested draw after each.
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <vector>

namespace ClearPathsGLESTestsLocal
{
// Clears a 64 x 64 target through BlitToCurrentTarget twice per case, with m_RequiresQuadClears
// off and then on, and compares the two images byte for byte. TestClearShader is the registered
// quad shader; its Bind also sets up the green triangle drawn after the clear, which makes the
// depth clear visible in a colour readback. The fixture changes process-wide state (current
// device, capabilities, property sheet lookup) that TearDown puts back or unhooks.
constexpr int32_t kTargetSize = 64;

// The clear's eight passes: colour writes only with the colour flag, depth written (always passing)
// only with the depth flag.
class TestClearShader : public ClearQuadShader
{
public:
    TestClearShader(GfxDeviceGLES& device, GlslTestPrograms& programs) : m_Device(device)
    {
        m_Program = &programs.Make(kClearQuadProgram, "Clear");
        // Taken from the last record in the list, so it has to follow Make directly: another
        // program made in between would give its parameters instead.
        m_Params = programs.programs.back().record->params;
    }
    // The pass number is read as a set of clear flags, so 0 to 7 covers the combinations of three
    // bits.
    int32_t GetPassCount() const override { return 8; }
    void ApplyPass(GfxDevice&, int32_t pass) override
    {
        BlendStateDesc blend;
        // A mask of 0 lets a depth-only pass draw the quad without touching the colours.
        blend.renderTargets[0].writeMask = (pass & kGfxClearColor) != 0 ? 0xF : 0;
        m_Device.SetBlendState(m_Device.CreateBlendState(blend));
        DepthStateDesc depth;
        depth.depthWrite = (pass & kGfxClearDepth) != 0;
        // The target holds depth 0.25 before the clear, so a LessEqual test would reject a quad at
        // depth 1.
        depth.depthFunc = CompareFunction::Always;
        m_Device.SetDepthState(m_Device.CreateDepthState(depth));
        Bind(color);
    }
    // Sets program and tint but no blend, depth or raster state; the caller sets those itself.
    void Bind(const float tint[4])
    {
        ShaderPropertyTestSheet sheet;
        sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Tint"), tint, 1);
        BindGlslTestProgram(m_Device, m_Program, m_Params, sheet);
    }
    bool IsSupported() const { return m_Program->IsSupported(); }

    float color[4] = {0, 0, 0, 0}; // what the quad clears to, as the clear's caller gave it

private:
    GfxDeviceGLES& m_Device;
    GlslGpuProgramGLES* m_Program = nullptr;
    const GpuProgramParams* m_Params = nullptr;
};

class ClearPathsTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        SetShaderPropertySheetLookup(&ShaderPropertyTestSheet::LookUp);
        GLESDeviceTest::SetUp();
        SetGfxDevice(device);
        m_Caps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // The registered shader is a local of the test body and is already gone here, so the
        // pointer is dropped first.
        SetClearQuadShader(nullptr);
        GetGraphicsCaps() = m_Caps;
        SetGfxDevice(nullptr);
        // The device is null when SetUp left early. The programs have to go while the device still
        // exists, before the base TearDown.
        if (device != nullptr)
            programs.DestroyAll(*device);
        GLESDeviceTest::TearDown();
        SetShaderPropertySheetLookup(nullptr);
        EndGlslProgramTests();
    }

    GlslTestPrograms programs;
    GraphicsCaps m_Caps;
};
} // namespace ClearPathsGLESTestsLocal

using namespace ClearPathsGLESTestsLocal;

TEST_F(ClearPathsTest, TheQuadClearReadsBackAsTheDevicesClearForColourScissorAndDepth)
{
    TestClearShader shader(*device, programs);
    ASSERT_TRUE(shader.IsSupported());
    SetClearQuadShader(&shader);
    RenderSurfaceBase* color = MakeColor(kTargetSize, kTargetSize, 8);
    RenderSurfaceBase* depth = MakeDepth(kTargetSize, kTargetSize);
    struct Case
    {
        const char* what;
        uint32_t flags;
        bool scissor;
    };
    const Case cases[] = {
        {"colour", kGfxClearColor, false},
        {"colour inside a scissor", kGfxClearColor, true},
        {"depth", kGfxClearDepth, false},
        {"colour and depth", kGfxClearColor | kGfxClearDepth, false},
    };
    const ColorRGBAf clearColor(0.8f, 0.2f, 0.4f, 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<uint8_t>> images;
        // The device's clear runs first, so images[0] is its result and images[1] the quad's.
        for (bool quad : {false, true})
        {
            SCOPED_TRACE(quad ? "quad" : "device");
            GetGraphicsCaps().m_RequiresQuadClears = quad;
            Target(color, depth);
            device->SetViewport(RectInt{0, 0, kTargetSize, kTargetSize});
            // GL clears obey the scissor, so it is off while the grey goes down over the whole
            // target.
            device->DisableScissor();
            // Something to clear: grey, and depth 0.25 in front of the draw that follows.
            device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.4f, 0.4f, 0.4f, 1.0f), 0.25f, 0);
            // Covers x 8 to 31 and y 16 to 35: (10, 20) is inside, and (32, 32) is just past the
            // right edge.
            if (c.scissor)
                device->SetScissorRect(RectInt{8, 16, 24, 20});
            // The quad takes its colour from this field, not from the call's argument, so it is
            // filled in before the clear.
            shader.color[0] = clearColor.r;
            shader.color[1] = clearColor.g;
            shader.color[2] = clearColor.b;
            shader.color[3] = clearColor.a;
            BlitToCurrentTarget(c.flags, clearColor, 0, 1.0f);
            device->DisableScissor();
            // A depth-tested triangle at depth 0.5: drawn only where the clear put depth 1.
            BlendStateDesc blend;
            // A depth-only quad pass sets a colour mask of 0; without a new blend state the green
            // triangle could stay invisible.
            device->SetBlendState(device->CreateBlendState(blend));
            DepthStateDesc tested;
            // The triangle's 0.5 passes against a cleared 1.0 and fails against the 0.25 left from
            // before.
            tested.depthFunc = CompareFunction::LessEqual;
            device->SetDepthState(device->CreateDepthState(tested));
            RasterStateDesc raster;
            raster.cullMode = CullMode::Off;
            device->SetRasterState(device->CreateRasterState(raster));
            const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
            shader.Bind(green);
            // Undoes depth = (1 - z) / 101: z is -49.5, and 50.5 / 101 gives 0.5.
            const float z = 1.0f - 101.0f * 0.5f;
            device->ImmediateBegin(GfxPrimitiveType::Triangles, 1u << static_cast<int>(ShaderChannel::Vertex));
            device->ImmediateVertex(0.1f, 0.1f, z);
            device->ImmediateVertex(0.9f, 0.2f, z);
            device->ImmediateVertex(0.5f, 0.9f, z);
            device->ImmediateEnd();
            images.push_back(Read(0, 0, kTargetSize, kTargetSize));
        }
        EXPECT_EQ(images[0], images[1]);
        const std::vector<uint8_t>& image = images[0];
        // Packs four bytes as 0xRRGGBBAA. Pixel (10, 20) starts at byte (20 * 64 + 10) * 4 = 5160.
        auto pixel = [&](int32_t x, int32_t y) {
            const size_t i = (static_cast<size_t>(y) * kTargetSize + x) * 4;
            return (uint32_t{image[i]} << 24) | (uint32_t{image[i + 1]} << 16) | (uint32_t{image[i + 2]} << 8) |
                   image[i + 3];
        };
        const bool depthCleared = (c.flags & kGfxClearDepth) != 0;
        const bool colorCleared = (c.flags & kGfxClearColor) != 0;
        // 0.4 * 255 is 102, or 0x66; the clear colour's 0.8, 0.2 and 0.4 give 204, 51 and 102, or
        // CC, 33 and 66.
        constexpr uint32_t kGrey = 0x666666FFu;
        constexpr uint32_t kCleared = 0xCC3366FFu;
        // Both points sampled with this value lie beyond the scissor, so the scissored case
        // expects grey there.
        const uint32_t outside = colorCleared && !c.scissor ? kCleared : kGrey;
        EXPECT_EQ(pixel(32, 32), depthCleared ? 0x00FF00FFu : outside) << "the triangle's middle";
        EXPECT_EQ(pixel(2, 62), outside) << "a corner";
        if (c.scissor)
            EXPECT_EQ(pixel(10, 20), kCleared) << "inside the scissor";
    }
}

// Two cube textures of their own colours bound to the two built-in reflection cube samplers of one
// program, drawn once and read back: each half of the target shows its own sampler's cube, at ES 3.0
// (units counted) and at ES 3.2 (units the shader may declare), with and without declared bindings,
// and with the samplers' locations past the last texture unit.
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"

#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"

#include <string>
#include <vector>

namespace BuiltinCubeSamplersGLESTestsLocal
{
constexpr int32_t kTargetSize = 16;
constexpr int32_t kTargetFormat = 8;
// The player's API numbers: ES 3.0, and the context's own level (ES 3.2 on Mesa).
constexpr int32_t kGLES30 = kSelectedGraphicsAPIOpenGLES3;
constexpr int32_t kGLES32 = 6;

// Uniforms ahead of the samplers give the samplers locations other than their counted units; an
// _Extra array of `extras` vectors moves them further.
std::string CubeProgram(const char* version, const char* binding0, const char* binding1, int32_t extras)
{
    const std::string extra = extras > 1 ? "_Extra[" + std::to_string(extras - 1) + "]" : "_Extra";
    const std::string extraSize = extras > 1 ? "[" + std::to_string(extras) + "]" : "";
    return std::string(version) +
           "\n#ifdef VERTEX\n"
           "in highp vec4 _glesVertex;\n"
           "void main() { gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform highp vec4 quarn_SpecCube0_HDR;\n"
           "uniform highp vec4 quarn_SpecCube1_HDR;\n"
           "uniform highp vec4 _Extra" + extraSize + ";\n" +
           binding0 + "uniform mediump samplerCube quarn_SpecCube0;\n" + binding1 +
           "uniform mediump samplerCube quarn_SpecCube1;\n"
           "out mediump vec4 fragColor;\n"
           "void main() {\n"
           "    highp vec3 d = vec3(1.0, 0.0, 0.0);\n"
           "    mediump vec4 c0 = texture(quarn_SpecCube0, d) * quarn_SpecCube0_HDR.x;\n"
           "    mediump vec4 c1 = texture(quarn_SpecCube1, d) * quarn_SpecCube1_HDR.x;\n"
           "    fragColor = (gl_FragCoord.x < 8.0 ? c0 : c1) + " + extra + ";\n"
           "}\n"
           "#endif\n";
}

class BuiltinCubeSamplersTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        GLESDeviceTest::SetUp();
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            programs.DestroyAll(*device);
            for (TextureID texture : cubes)
                device->DeleteTexture(texture);
        }
        cubes.clear();
        GLESDeviceTest::TearDown();
        EndGlslProgramTests();
    }
    // The device again at the context level (the API number the player selects).
    void Restart(int32_t api)
    {
        if (device != nullptr)
        {
            programs.DestroyAll(*device);
            for (TextureID texture : cubes)
                device->DeleteTexture(texture);
            cubes.clear();
        }
        Remake(api);
    }
    // A one-colour cube, 0xRRGGBBAA on every face.
    TextureID Cube(uint32_t colour)
    {
        const TextureID texture(static_cast<uint32_t>(700 + cubes.size()));
        cubes.push_back(texture);
        constexpr int32_t kFace = 4;
        std::vector<uint8_t> pixels;
        for (int32_t i = 0; i < 6 * kFace * kFace; ++i)
            for (int32_t shift : {24, 16, 8, 0})
                pixels.push_back(static_cast<uint8_t>(colour >> shift));
        device->UploadTextureCube(texture, pixels.data(), static_cast<uint32_t>(pixels.size()),
                                  static_cast<uint32_t>(pixels.size() / 6), kFace, kTargetFormat, 1, 0);
        return texture;
    }
    // One quad over the whole target with the program's textures taken from the sheet.
    void Draw(GlslGpuProgramGLES& program, const ShaderPropertyTestSheet& sheet)
    {
        Target(MakeColor(kTargetSize, kTargetSize, kTargetFormat), nullptr);
        device->SetDepthState(device->CreateDepthState(DepthStateDesc()));
        device->SetBlendState(device->CreateBlendState(BlendStateDesc()));
        RasterStateDesc raster;
        raster.cullMode = CullMode::Off;
        device->SetRasterState(device->CreateRasterState(raster));
        device->Clear(kGfxClearColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
        BindGlslTestProgram(*device, &program, programs.programs.back().record->params, sheet);
        device->ImmediateBegin(GfxPrimitiveType::Quads, 1u << static_cast<int>(ShaderChannel::Vertex));
        const float corners[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
        for (const auto& v : corners)
            device->ImmediateVertex(v[0], v[1], 0.0f);
        device->ImmediateEnd();
    }

    GlslTestPrograms programs;
    std::vector<TextureID> cubes;
};
} // namespace BuiltinCubeSamplersGLESTestsLocal

using BuiltinCubeSamplersGLESTestsLocal::BuiltinCubeSamplersTest;

TEST_F(BuiltinCubeSamplersTest, EachBuiltinCubeSamplerShowsTheCubeBoundForIt)
{
    struct Case
    {
        const char* what;
        int32_t api;
        const char* version;
        const char* binding0;
        const char* binding1;
        int32_t extras;
    };
    const Case cases[] = {
        {"ES 3.0, counted units", BuiltinCubeSamplersGLESTestsLocal::kGLES30, "#version 300 es", "", "", 1},
        {"ES 3.2, no declared units", BuiltinCubeSamplersGLESTestsLocal::kGLES32, "#version 310 es", "", "", 1},
        {"ES 3.2, declared units 3 and 5", BuiltinCubeSamplersGLESTestsLocal::kGLES32, "#version 310 es", "layout(binding = 3) ", "layout(binding = 5) ", 1},
        {"ES 3.0, locations past the units", BuiltinCubeSamplersGLESTestsLocal::kGLES30, "#version 300 es", "", "", 40},
        {"ES 3.2, locations past the units", BuiltinCubeSamplersGLESTestsLocal::kGLES32, "#version 310 es", "", "", 40},
    };
    constexpr uint32_t kFirst = 0xFF2010FFu;
    constexpr uint32_t kSecond = 0x10E040FFu;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Restart(c.api);
        ASSERT_NE(device, nullptr);
        GlslGpuProgramGLES& program = programs.Make(BuiltinCubeSamplersGLESTestsLocal::CubeProgram(c.version, c.binding0, c.binding1, c.extras), "Cubes");
        ASSERT_TRUE(program.IsSupported());
        ShaderPropertyTestSheet sheet;
        sheet.SetTexture(FastPropertyName::ToID("quarn_SpecCube0"), Cube(kFirst).m_ID);
        sheet.SetTexture(FastPropertyName::ToID("quarn_SpecCube1"), Cube(kSecond).m_ID);
        const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const std::vector<float> zero(4 * static_cast<size_t>(c.extras), 0.0f);
        sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("quarn_SpecCube0_HDR"), one, 1);
        sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("quarn_SpecCube1_HDR"), one, 1);
        sheet.SetValues(ShaderValueKind::Vector, FastPropertyName::ToID("_Extra"), zero.data(), c.extras);
        Draw(program, sheet);
        EXPECT_EQ(Pixel(2, 8), kFirst) << std::hex << Pixel(2, 8);
        EXPECT_EQ(Pixel(13, 8), kSecond) << std::hex << Pixel(13, 8);
        EXPECT_TRUE(device->GetApi().CheckErrors(c.what, __FILE__, __LINE__));
    }
}

// A texture reaches a program's sampler only when both agree on multisampling: a multisampled
// texture on an ordinary sampler, or an ordinary one on a multisampled sampler, is logged and the
// default texture of the dimension binds in its place (on Mesa at ES 3.1 and later).
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfaceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESDeviceTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"

namespace
{
// One source for both stages, split by VERTEX and FRAGMENT. It needs version 310 es because
// sampler2DMS starts at ES 3.1. Both samples are added into the output, so neither sampler can be
// dropped as unused and both have a unit to look up.
const char* const kTwoSamplers = "#version 310 es\n"
                                 "#ifdef VERTEX\n"
                                 "in highp vec4 _glesVertex;\n"
                                 "void main() { gl_Position = _glesVertex; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "uniform mediump sampler2DMS _Multi;\n"
                                 "uniform lowp sampler2D _Plain;\n"
                                 "out highp vec4 fragColor;\n"
                                 "void main() { fragColor = texelFetch(_Multi, ivec2(0), 0) + "
                                 "texture(_Plain, vec2(0.5)); }\n"
                                 "#endif\n";

// Both messages are compared with EXPECT_STREQ, so they must equal the logged text to the
// character.
const char* const kOrdinaryOnMultisampled =
    "A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid undefined "
    "behavior. Please enable the bindMS flag on the texture.";
const char* const kMultisampledOnOrdinary =
    "A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid undefined "
    "behavior. Please use Texture2DMS in the shader.";

// The lookup is a plain function pointer, so the default textures it returns are kept in statics.
// The test fills them before it installs the lookup.
TextureID s_DefaultPlain;
TextureID s_DefaultMulti;
// Dimensions other than 2D get an empty TextureID, as the test makes no default for them.
TextureID DefaultTextures(int32_t dimension, bool multisampled)
{
    return dimension == kTexDim2D ? (multisampled ? s_DefaultMulti : s_DefaultPlain) : TextureID();
}

class TextureSamplerMatchTest : public GLESDeviceTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        GLESDeviceTest::SetUp();
        // Multisampled samplers need ES 3.1: the device again at the context's ES 3.2 level.
        ASSERT_NE(Remake(6), nullptr);
        // TearDown still runs after a skip, so everything set up so far is undone there.
        if (!device->GetApi().GetCaps().hasTextureMultisample)
            GTEST_SKIP() << "no multisample textures at this level";
    }
    void TearDown() override
    {
        // The lookup goes first, so nothing can ask for the default textures while they are
        // destroyed. The programs need the device to be destroyed, so they go before the base
        // class takes it down; the device is null when SetUp ended before making one.
        SetDefaultTextureForDimensionLookup(nullptr);
        if (device != nullptr)
            programs.DestroyAll(*device);
        GLESDeviceTest::TearDown();
        EndGlslProgramTests();
    }
    // Makes a 4 x 4 2D texture of either kind. The multisampled one is described field by field,
    // with 4 samples and the multisampled flag, and its handle goes into surfaces.
    TextureID Texture(bool multisampled)
    {
        if (!multisampled)
            return MakeColor(4, 4, 8)->textureID;
        RenderSurfaceBase* surface = device->AllocRenderSurface(true);
        surface->textureID = device->CreateOwnedTextureID();
        surface->width = surface->scaledWidth = 4;
        surface->height = surface->scaledHeight = 4;
        surface->depth = 1;
        surface->samples = 4;
        surface->dim = kTexDim2D;
        surface->flags |= kSurfaceMultisampledTexture;
        device->CreateRenderColorSurface(surface, 8);
        surfaces.push_back(RenderSurfaceHandle(surface));
        return surface->textureID;
    }
    // The GL texture bound at the unit for the target.
    uint32_t BoundAt(int32_t unit, uint32_t binding)
    {
        // Leaves the given unit active. The name starts at -1, so a query that GL rejects returns
        // 0xFFFFFFFF, which matches no expected texture, rather than 0, which would read as
        // nothing bound.
        ApiGLES& api = device->GetApi();
        api.glActiveTexture(GL_TEXTURE0 + static_cast<uint32_t>(unit));
        int32_t name = -1;
        api.glGetIntegerv(binding, &name);
        return static_cast<uint32_t>(name);
    }
    // The result of Find is dereferenced unchecked, so the texture must already have been created
    // on the device.
    static uint32_t NameOf(TextureID texture) { return TextureIdMapGLES::Find(texture)->name; }

    GlslTestPrograms programs;
};
} // namespace

TEST_F(TextureSamplerMatchTest, AMismatchedTextureIsLoggedAndTheDefaultTextureOfItsKindBinds)
{
    s_DefaultPlain = Texture(false);
    s_DefaultMulti = Texture(true);
    SetDefaultTextureForDimensionLookup(&DefaultTextures);
    GlslGpuProgramGLES& program = programs.Make(kTwoSamplers, "Samplers");
    ASSERT_TRUE(program.IsSupported());
    // Make appended its program last, so back() is the record that belongs to it.
    const GpuProgramParams* params = programs.programs.back().record->params;
    int32_t multiUnit = -1;
    int32_t plainUnit = -1;
    // The conditional picks which variable to assign: _Multi sets multiUnit and any other sampler
    // sets plainUnit. Both start at -1, so a sampler missing from the list fails the checks below.
    for (const GpuProgramParams::TextureParameter& sampler : params->GetTextureParams())
        (sampler.nameID == FastPropertyName::ToID("_Multi") ? multiUnit : plainUnit) = sampler.index;
    ASSERT_GE(multiUnit, 0);
    ASSERT_GE(plainUnit, 0);

    struct Case
    {
        const char* name;
        bool textureMultisampled;
        bool samplerMultisampled;
        const char* error; // null: none
    };
    // All four pairings of texture and sampler; the two that agree must log nothing and keep the
    // texture itself.
    const Case cases[] = {
        {"ordinary texture, ordinary sampler", false, false, nullptr},
        {"multisampled texture, multisampled sampler", true, true, nullptr},
        {"ordinary texture, multisampled sampler", false, true, kOrdinaryOnMultisampled},
        {"multisampled texture, ordinary sampler", true, false, kMultisampledOnOrdinary},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TextureID texture = Texture(c.textureMultisampled);
        ShaderPropertyTestSheet sheet;
        // Only the sampler under test gets a texture in the sheet, entered under that sampler's
        // name whether or not the kinds agree.
        sheet.SetTexture(FastPropertyName::ToID(c.samplerMultisampled ? "_Multi" : "_Plain"), texture.m_ID);
        // Capturing starts once the texture exists, so the entries come from the binding alone.
        LogCapture capture;
        BindGlslTestProgram(*device, &program, params, sheet);
        const int32_t unit = c.samplerMultisampled ? multiUnit : plainUnit;
        // The default texture takes the texture's own kind, so it binds at the target of that kind.
        const uint32_t target =
            c.textureMultisampled ? GL_TEXTURE_BINDING_2D_MULTISAMPLE : GL_TEXTURE_BINDING_2D;
        // For a multisampled texture on _Plain, the query is the 2D multisample binding at
        // plainUnit and the expected name is that of s_DefaultMulti, not s_DefaultPlain.
        const TextureID expected =
            c.error == nullptr ? texture : (c.textureMultisampled ? s_DefaultMulti : s_DefaultPlain);
        EXPECT_EQ(BoundAt(unit, target), NameOf(expected));
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        if (c.error == nullptr)
        {
            // The message is streamed only when the expectation fails, and then there is an entry
            // 0 to read.
            EXPECT_TRUE(entries.empty()) << entries[0].message.c_str();
            continue;
        }
        // An assertion rather than an expectation, since the lines below read entry 0. Exactly one
        // entry also shows that a mismatch is not reported twice in one bind.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(), c.error);
        EXPECT_STREQ(entries[0].file.c_str(), "Runtime/Shaders/ShaderImpl/ShaderTextureProperty");
    }
}

// Image effects and the blit on the OpenGL ES device over the GL stand-in's context (Mesa,
// llvmpipe): chains of effects that each blit a multiply-and-add shader of their own, read back and
// compared with the composed values; which textures the chain hands each effect; an LDR effect
// inside an HDR chain; the blit's pass check; a chain without temporaries; and a camera whose
// opaque and final effects reach the back buffer; texture conversion through the blit equals the
// blitter's CPU conversion. The lists' order is checked without a device.
#include "Runtime/Camera/ImageFilters.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/Graphics/Tests/GLTextureReadback.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tools/PlayerDataBuilder/BuiltinShaders.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace ImageFiltersTestsCpp
{
// rgb * _Mul + _Add, alpha 1, over the blit's quad.
const char* const kEffectSource =
    "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
    "void main() { vUV = _glesMultiTexCoord0; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nuniform highp vec4 _Mul;\nuniform highp vec4 _Add;\n"
    "in highp vec2 vUV;\nout highp vec4 fragColor;\n"
    "void main() { fragColor = vec4(texture(_MainTex, vUV).rgb * _Mul.rgb + _Add.rgb, 1.0); }\n#endif\n";

// One recorded call of an effect's render function. The tests compare these pointers to see which
// textures the chain handed over; the record owns none of them.
struct EffectCall
{
    Object* component;
    RenderTexture* source;
    RenderTexture* destination;
    // Copied at the time of the call, because the chain may have given a temporary back before the
    // test looks at it. It is 0 for a null destination and for calls recorded by RecordOnly.
    int32_t destinationFormat;
};
// Render functions are plain function pointers without access to the fixture, so they leave their
// calls here. SetUp and TearDown both clear it, so one test's calls don't count in the next.
std::vector<EffectCall> s_Calls;

// Built on first use and then shared by each blit of these tests, across test cases too.
ShaderPassContext& TestPassContext()
{
    static ShaderPassContext context;
    return context;
}

// The effect blits its own material (the entry's component) from source into destination.
void BlitEffect(Object* component, RenderTexture* source, RenderTexture* destination)
{
    // Recorded before the blit, while the chain still holds the destination, so that its format
    // can be read.
    s_Calls.push_back({component, source, destination, destination != nullptr ? destination->GetColorFormat() : 0});
    // The cast is unchecked: an entry that runs this function must have a Material as its
    // component, as Entry() sets it up. Entries with any other component that are really rendered
    // use RecordOnly.
    ImageFilters::Blit(TestPassContext(), source, destination, 0, *static_cast<Material*>(component), -1,
                       BlitFlags::kBindDestination, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

// Neither draws nor looks at the component, so any object, or null, will do as component, source
// or destination.
void RecordOnly(Object* component, RenderTexture* source, RenderTexture* destination)
{
    s_Calls.push_back({component, source, destination, 0});
}

// The answer given to SetTierHDRSource by the test that needs an HDR chain.
bool TierAllowsHDR()
{
    return true;
}

// Each effect is a material of its own over one shared shader, so the identity of the material
// tells the recorded calls apart.
class ImageFiltersGLESTest : public ForwardLoopGLESTest
{
protected:
    void SetUp() override
    {
        ForwardLoopGLESTest::SetUp();
        s_Calls.clear();
        // The base set-up can leave m_GLES null, and then there is no device to load the blit's
        // shader for.
        if (m_GLES != nullptr)
            LoadBuiltin("Internal-Blit.shader");
    }
    void TearDown() override
    {
        // The HDR source is global. Resetting it here and not at the end of the test also covers a
        // test that an ASSERT leaves early.
        SetTierHDRSource(nullptr);
        s_Calls.clear();
        ForwardLoopGLESTest::TearDown();
    }

    // Makes an effect that turns each colour channel c into c * mul + add: (-1, 1) inverts, so 0.2
    // becomes 0.8, and (0.5, 0) halves. Only the target's format limits the result, which the LDR
    // test relies on.
    Material& Effect(float mul, float add)
    {
        // Loaded at the first effect of a test and reused by the later ones. Each test has a new
        // fixture object, so the pointer starts out null again.
        if (m_EffectShader == nullptr)
        {
            BuiltinShaderSource source;
            source.resourceName = "Test-Effect.shader";
            source.identifier = 0;
            source.shaderName = "Test/Effect";
            BuiltinShaderPass pass;
            pass.source = kEffectSource;
            source.passes.push_back(pass);
            // These names must match the uniforms in kEffectSource and the ones set by ID below.
            source.colorProperties = {"_Mul", "_Add"};
            source.textureProperties = {"_MainTex"};
            m_EffectShader = &LoadShader(source, nullptr);
        }
        Material& material = MakeMaterial(*m_EffectShader, ColorRGBAf(1, 1, 1, 1));
        // The fourth components have no effect: the shader reads only rgb of both vectors and
        // writes alpha 1.
        material.SetVector(FastPropertyName::ToID("_Mul"), Vector4f(mul, mul, mul, 1.0f));
        material.SetVector(FastPropertyName::ToID("_Add"), Vector4f(add, add, add, 0.0f));
        return material;
    }
    // The queue stays at the entry's default, which puts it among the final filters; a test that
    // wants the opaque list sets the queue itself.
    static ImageFilterEntry Entry(Material& material, bool toLDR = false)
    {
        ImageFilterEntry entry;
        entry.component = &material;
        entry.renderFunc = &BlitEffect;
        entry.transformsToLDR = toLDR;
        return entry;
    }
    // Makes a 32 x 32 target filled with one colour. It leaves no render texture active, so a test
    // that needs a certain one bound must bind it after its last call of this.
    RenderTexture& Target(int32_t format, const ColorRGBAf& fill)
    {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        m_Made.push_back(texture->GetInstanceID());
        texture->SetWidth(32);
        texture->SetHeight(32);
        texture->SetColorFormat(format);
        EXPECT_TRUE(texture->Create());
        // The clear works on the active target, so the texture has to be bound first.
        RenderTexture::SetActive(texture);
        m_GLES->Clear(kGfxClearColor, fill, 1.0f, 0);
        RenderTexture::SetActive(nullptr);
        return *texture;
    }
    // The texture's centre pixel as 8-bit RGBA.
    std::vector<int> CentrePixel(RenderTexture& texture)
    {
        // Changes the active render texture and leaves it null, so checks of the binding have to
        // come before a call of this.
        RenderTexture::SetActive(&texture);
        uint8_t pixel[4] = {};
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = 1;
        image.height = 1;
        image.rowPitch = 4;
        image.data = pixel;
        // (16, 16) is the middle of the 32 x 32 textures that Target makes. One pixel is enough,
        // since the fills and the effects are uniform over the texture.
        EXPECT_TRUE(m_GLES->ReadPixels(image, 16, 16, 1, 1, 0, 0));
        RenderTexture::SetActive(nullptr);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }
    // Compares red, green and blue in 8-bit steps and leaves alpha out. An expected 0.45 is
    // 114.75, rounded to 115, so 113 to 117 pass; the two steps allow for rounding in each pass of
    // a chain.
    static void ExpectNear(const std::vector<int>& pixel, const float (&expected)[3], const char* what)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(pixel[c] - static_cast<int>(std::lround(expected[c] * 255.0f))), 2)
                << what << " channel " << c << ": " << pixel[c];
    }

    Shader* m_EffectShader = nullptr;
};
} // namespace ImageFiltersTestsCpp

using namespace ImageFiltersTestsCpp;

TEST_F(ImageFiltersGLESTest, ThreeEffectsComposeThroughTwoAlternatingTemporariesAndNeverReleaseTheSource)
{
    const int32_t ldr = GetIntermediateColorFormat(false, false, false);
    RenderTexture& destination = Target(ldr, ColorRGBAf(0, 0, 0, 1));
    // Taken from the same pool as the chain's own temporaries, so a chain that released its source
    // by mistake would show in the live count.
    RenderTexture* source = GetTemporaryRenderTexture(32, 32, 1, kRTDepthNone, ldr, 0, 1, 0);
    ASSERT_NE(source, nullptr);
    RenderTexture::SetActive(source);
    m_GLES->Clear(kGfxClearColor, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
    RenderTexture::SetActive(nullptr);
    ImageFilters filters;
    Material& invert = Effect(-1.0f, 1.0f);
    Material& add = Effect(1.0f, 0.1f);
    Material& scale = Effect(0.5f, 0.0f);
    filters.AddImageFilter(Entry(invert));
    filters.AddImageFilter(Entry(add));
    filters.AddImageFilter(Entry(scale));
    // Counted with the source already out. An equal count after the chain therefore means that its
    // temporaries went back and the source did not.
    const uint32_t liveBefore = GetTemporaryRenderTextureLiveCount();

    ImageFilters::RenderImageFilters(TestPassContext(), source, &destination, filters.GetFinalFilters());

    // An ASSERT, because the lines below index the calls.
    ASSERT_EQ(s_Calls.size(), 3u);
    EXPECT_EQ(s_Calls[0].component, &invert) << "the order of adding";
    EXPECT_EQ(s_Calls[0].source, source);
    EXPECT_EQ(s_Calls[1].source, s_Calls[0].destination);
    EXPECT_EQ(s_Calls[2].source, s_Calls[1].destination);
    // Two temporaries are enough for any length: an effect reads the one its predecessor wrote and
    // writes the other. Here the first effect fills one, the second reads it and fills the other,
    // and the third reads that.
    EXPECT_NE(s_Calls[0].destination, s_Calls[1].destination) << "two temporaries alternate";
    EXPECT_NE(s_Calls[0].destination, source);
    EXPECT_EQ(s_Calls[2].destination, &destination) << "the last effect writes the destination directly";
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), liveBefore) << "both temporaries back, the source still out";
    // The temporary has been given back by now, so this relies on the pool keeping the texture
    // object for reuse.
    EXPECT_STREQ(s_Calls[0].destination->GetName(), "ImageEffects Temp");
    // Red goes 0.2, 0.8, 0.9, 0.45, green ends at 0.35 and blue at 0.25. Another order gives other
    // values: halving before adding would leave red at 0.5.
    const float expected[3] = {(0.8f + 0.1f) * 0.5f, (0.6f + 0.1f) * 0.5f, (0.4f + 0.1f) * 0.5f};
    ExpectNear(CentrePixel(destination), expected, "composed");
    // Held until here, because the live count above had to include it.
    ReleaseTemporaryRenderTexture(source);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("three effects", __FILE__, __LINE__));
}

// Source and destination are the same texture, and GL leaves the result undefined when a draw
// samples the texture it renders to. The single effect must therefore get another target.
TEST_F(ImageFiltersGLESTest, AnEffectInPlaceWritesATemporaryThatIsCopiedBack)
{
    RenderTexture& texture = Target(GetIntermediateColorFormat(false, false, false), ColorRGBAf(0.2f, 0.4f, 0.6f, 1));
    ImageFilters filters;
    filters.AddImageFilter(Entry(Effect(-1.0f, 1.0f)));
    const uint32_t liveBefore = GetTemporaryRenderTextureLiveCount();

    ImageFilters::RenderImageFilters(TestPassContext(), &texture, &texture, filters.GetFinalFilters());

    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].source, &texture);
    EXPECT_NE(s_Calls[0].destination, &texture);
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), liveBefore);
    // Read from the texture itself: without the copy back it would still hold 0.2, 0.4 and 0.6.
    const float expected[3] = {0.8f, 0.6f, 0.4f};
    ExpectNear(CentrePixel(texture), expected, "inverted in place");
}

TEST_F(ImageFiltersGLESTest, AnLDREffectInsideAnHDRChainSwitchesTheLaterFormats)
{
    // Set before the format is asked for, so that the target and the chain are both made under a
    // tier that allows HDR.
    SetTierHDRSource(&TierAllowsHDR);
    const int32_t hdrFormat = GetIntermediateColorFormat(true, false, false);
    // With an LDR format here, the switch from HDR to LDR that the test looks for could not show.
    ASSERT_TRUE(IsHDRFormat(hdrFormat)) << "the device renders half floats";
    RenderTexture& texture = Target(hdrFormat, ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    ImageFilters filters;
    filters.AddImageFilter(Entry(Effect(1.0f, 0.0f)));
    // Only this entry is marked as turning the image to LDR. The two after it are unmarked, so
    // their formats show that the change lasts.
    filters.AddImageFilter(Entry(Effect(1.0f, 0.0f), true));
    filters.AddImageFilter(Entry(Effect(2.0f, 0.0f)));
    filters.AddImageFilter(Entry(Effect(0.5f, 0.0f)));

    ImageFilters::RenderImageFilters(TestPassContext(), &texture, &texture, filters.GetFinalFilters());

    ASSERT_EQ(s_Calls.size(), 4u);
    // The recorded formats are compared and not the textures, which the chain has released by now.
    EXPECT_TRUE(IsHDRFormat(s_Calls[0].destinationFormat)) << "before the LDR effect";
    EXPECT_FALSE(IsHDRFormat(s_Calls[1].destinationFormat)) << "the LDR effect's own output";
    EXPECT_FALSE(IsHDRFormat(s_Calls[2].destinationFormat)) << "and every later temporary";
    // The chain's source serves as its destination without a copy here, since the fourth effect
    // reads a temporary. The texture keeps its HDR format although the image in it passed through
    // LDR.
    EXPECT_EQ(s_Calls[3].destination, &texture) << "the last effect writes the chain's destination";
    // Doubled into an LDR temporary, 1.5 is kept as 1 before the halving.
    const float expected[3] = {0.25f, 0.5f, 0.5f};
    // Blue is the channel that tells: with HDR temporaries throughout it would come back as 0.75.
    // Red and green never exceed 1 and would be the same either way.
    ExpectNear(CentrePixel(texture), expected, "doubled and clamped by the LDR step, then halved");
}

// The material has one pass, so 0 is its only valid index and 3 must be turned down before any
// state changes.
TEST_F(ImageFiltersGLESTest, ABlitWithAPassTheMaterialLacksLogsAndDrawsNothing)
{
    RenderTexture& source = Target(kRTFormatRGBA8UNorm, ColorRGBAf(1, 1, 1, 1));
    RenderTexture& destination = Target(kRTFormatRGBA8UNorm, ColorRGBAf(0, 0, 1, 1));
    Material& material = Effect(1.0f, 0.0f);
    // The expected log message quotes this name.
    material.SetName("One Pass");
    // Bound after both targets are made, because Target unbinds. It gives the check below a
    // binding that differs from both null and the destination.
    RenderTexture::SetActive(&source);
    const RectInt viewport = m_GLES->GetViewport();
    const uint32_t drawsBefore = m_GLES->GetStats().drawCalls;
    // Emptied so that the message found below can only come from this blit.
    m_Log.Clear();

    ImageFilters::Blit(TestPassContext(), &source, &destination, 0, material, 3, BlitFlags::kBindDestination, -1,
                       Vector2f(1, 1), Vector2f(0, 0));

    EXPECT_TRUE(m_Log.HasEntryContaining("Invalid pass number (3) for Graphics.Blit (Material \"One Pass\" with 1 passes)"));
    EXPECT_EQ(m_GLES->GetStats().drawCalls, drawsBefore);
    // Has to come before CentrePixel, which rebinds.
    EXPECT_EQ(RenderTexture::GetActive(), &source) << "the destination was not bound";
    EXPECT_EQ(m_GLES->GetViewport(), viewport);
    // The source is white and the destination was filled with blue, so a draw would have changed
    // red and green to 255.
    const float blue[3] = {0, 0, 1};
    ExpectNear(CentrePixel(destination), blue, "untouched");
}

TEST_F(ImageFiltersGLESTest, WithoutATemporaryTheEffectIsGivenTheBackBuffer)
{
    // From the back buffer with no current camera, a screen-sized temporary has no size.
    RenderTexture& destination = Target(kRTFormatRGBA8UNorm, ColorRGBAf(0, 0, 0, 1));
    ImageFilters filters;
    ImageFilterEntry first;
    // RecordOnly ignores the component, so any object can stand here; it only gives the entry an
    // identity.
    first.component = &destination;
    first.renderFunc = &RecordOnly;
    filters.AddImageFilter(first);
    ImageFilterEntry second = first;
    // With the same component and function the second entry would replace the first instead of
    // joining it. The checks below don't depend on which of the two runs first.
    second.component = nullptr;
    filters.AddImageFilter(second);

    // A null source is the back buffer.
    ImageFilters::RenderImageFilters(TestPassContext(), nullptr, &destination, filters.GetFinalFilters());

    ASSERT_EQ(s_Calls.size(), 2u);
    // Null, the back buffer, takes the place of the temporary that could not be made. The chain
    // goes on all the same, and the last effect still gets the real destination.
    EXPECT_EQ(s_Calls[0].destination, nullptr);
    EXPECT_EQ(s_Calls[1].destination, &destination);
}

TEST_F(ImageFiltersGLESTest, ACamerasOpaqueAndFinalEffectsReachTheBackBuffer)
{
    Camera& camera = MakeOrthoCamera("Effects");
    // The quad covers the middle of the view up to 0.5 and leaves the corner at (0.9, 0.9) to the
    // background, so one frame shows the effects on both.
    AddQuad(MakeMaterial(LoadUnlit(false), ColorRGBAf(1, 0, 0, 1)), QuadShape{-0.5f, -0.5f, 0.5f, 0.5f, 5.0f});
    ImageFilterEntry opaque = Entry(Effect(-1.0f, 1.0f));
    // This queue puts the entry in the camera's opaque list; the entry added after it goes to the
    // final list. Each list adds one call to the two expected below.
    opaque.queue = ImageFilterQueue::AfterOpaque;
    camera.GetImageFilters().AddImageFilter(opaque);
    camera.GetImageFilters().AddImageFilter(Entry(Effect(0.5f, 0.0f)));
    const uint32_t liveBefore = GetTemporaryRenderTextureLiveCount();

    RenderFrame();

    ASSERT_EQ(s_Calls.size(), 2u);
    EXPECT_EQ(s_Calls[1].destination, nullptr) << "the final effect writes the back buffer";
    EXPECT_EQ(GetTemporaryRenderTextureLiveCount(), liveBefore);
    // The pixels are packed as 0xRRGGBBAA. Starting at shift 8 leaves out alpha in the lowest byte
    // and compares blue, green and red with a tolerance of 2.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 8; shift < 32; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
                return false;
        return true;
    };
    // Red (1, 0, 0) is inverted to (0, 1, 1) and halved to (0, 0.5, 0.5). The black background
    // becomes white and then 0.5 grey.
    EXPECT_TRUE(near(WorldPixel(0.0f, 0.0f), 0x008080FFu)) << std::hex << WorldPixel(0.0f, 0.0f);
    EXPECT_TRUE(near(WorldPixel(0.9f, 0.9f), 0x808080FFu)) << std::hex << WorldPixel(0.9f, 0.9f);
    EXPECT_TRUE(m_GLES->GetApi().CheckErrors("camera effects", __FILE__, __LINE__));
}

TEST_F(ImageFiltersGLESTest, ConvertingAnRGBA32TextureIntoRGB565EqualsTheBlittersConversion)
{
    constexpr int32_t kSize = 16;
    auto make = [&](int32_t format) -> Texture2D& {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(kSize, kSize, format, 0, 1, 1));
        return *texture;
    };
    Texture2D& source = make(kTexFormatRGBA32);
    // Also the input of the CPU conversion further down, so the source's data has to stay in place
    // until then.
    uint8_t* pixels = source.GetTextureDataForWrite()->GetData();
    for (int32_t i = 0; i < kSize * kSize; ++i)
    {
        const int32_t x = i % kSize, y = i / kSize;
        // Red runs from 0 to 255 along x and green from 7 to 247 along y, so a mirrored or
        // transposed result differs from the expected one. Blue mixes both and peaks at 75 + 165 =
        // 240, so the mask never cuts it.
        const uint8_t texel[4] = {static_cast<uint8_t>(x * 17), static_cast<uint8_t>(y * 16 + 7),
                                  static_cast<uint8_t>((x * 5 + y * 11) & 0xFF), 255};
        std::copy(texel, texel + 4, pixels + i * 4);
    }
    source.UploadTexture();
    Texture2D& destination = make(kTexFormatRGB565);
    // No pixels are written before this upload, so matching texels can only come from the
    // conversion.
    destination.UploadTexture();
    SetTextureConversionDraw(&DrawTextureConversion);

    const bool converted = ConvertTexture(&source, 0, &destination, 0);
    // The draw hook is global, so it is removed before the ASSERT, which may leave the test.
    SetTextureConversionDraw(nullptr);
    ASSERT_TRUE(converted) << m_Log.GetConsoleText().c_str();

    // The CPU side: RGBA32 to RGB565 through the blitter, widened back to 8 bits per channel.
    std::vector<uint8_t> packed(kSize * kSize * 2), expected(kSize * kSize * 4);
    BlitterBlit(ImageReference{kTexFormatRGBA32, kSize, kSize, kSize * 4, pixels},
                ImageReference{kTexFormatRGB565, kSize, kSize, kSize * 2, packed.data()}, 0);
    // The device texture is read back as four bytes per texel, so the packed result is widened to
    // the same layout to compare them byte by byte.
    BlitterBlit(ImageReference{kTexFormatRGB565, kSize, kSize, kSize * 2, packed.data()},
                ImageReference{kTexFormatRGBA32, kSize, kSize, kSize * 4, expected.data()}, 0);
    const GLuint name =
        static_cast<GLuint>(reinterpret_cast<uintptr_t>(m_GLES->GetNativeTexturePointer(destination.GetTextureID())));
    ASSERT_NE(name, 0u);
    GLTextureReadback readback;
    const std::vector<uint8_t> device = readback.Read(name, 0, kSize, kSize);
    ASSERT_EQ(device.size(), expected.size());
    // One step of the channel's width: 5 bits (8 units of 8 bits) for red and blue, 6 for green.
    const int steps[3] = {8, 4, 8};
    for (size_t i = 0; i < device.size(); ++i)
    {
        // RGB565 stores no alpha, so there is nothing to compare in the fourth byte.
        if (i % 4 == 3)
            continue;
        const int difference = std::abs(static_cast<int>(device[i]) - static_cast<int>(expected[i]));
        EXPECT_LE(difference, steps[i % 4]) << "texel " << i / 4 << " channel " << i % 4;
    }
    // The last texel has x = 15 and so red 15 * 17 = 255. An empty texture or one mirrored along x
    // would have about 0 there.
    EXPECT_GT(device[(kSize * kSize - 1) * 4], 200) << "the last texel is bright red: not flipped, not blank";
    m_GLES->GetApi().CheckErrors("texture conversion", __FILE__, __LINE__);
}

// Each face of a cube converted into a cube of another format keeps its texels where they were: the
// conversion samples the source along the direction of each target texel.
TEST_F(ImageFiltersGLESTest, ConvertingACubeFaceKeepsEveryTexelInPlace)
{
    constexpr int32_t kSize = 8;
    LoadBuiltin("Internal-ConvertTexture.shader");
    auto make = [&](int32_t format) -> Cubemap& {
        Cubemap* cube = Object::Produce<Cubemap>();
        cube->Reset();
        m_Made.push_back(cube->GetInstanceID());
        EXPECT_TRUE(cube->InitTexture(kSize, kSize, format, 0, 6, 1));
        return *cube;
    };
    Cubemap& source = make(kTexFormatRGBA32);
    SharedTextureData* data = source.GetTextureDataForWrite();
    for (int32_t face = 0; face < 6; ++face)
    {
        uint8_t* pixels = data->GetImageData(face, 0);
        for (int32_t i = 0; i < kSize * kSize; ++i)
        {
            const int32_t x = i % kSize, y = i / kSize;
            // Neighbouring texels differ by 32 in red or green, and faces by 40 in blue (20, 60,
            // up to 220). Both are well above the tolerance of 8 or 4, so a shift by one texel or
            // a swapped face is noticed.
            const uint8_t texel[4] = {static_cast<uint8_t>(x * 32), static_cast<uint8_t>(y * 32),
                                      static_cast<uint8_t>(face * 40 + 20), 255};
            std::copy(texel, texel + 4, pixels + i * 4);
        }
    }
    source.UploadTexture();
    Cubemap& destination = make(kTexFormatRGB565);
    destination.UploadTexture();
    SetTextureConversionDraw(&DrawTextureConversion);
    bool converted = true;
    // The &= doesn't short-circuit, so the remaining faces are converted even after one fails.
    for (int32_t face = 0; face < 6; ++face)
        converted &= ConvertTexture(&source, face, &destination, face);
    SetTextureConversionDraw(nullptr);
    ASSERT_TRUE(converted) << m_Log.GetConsoleText().c_str();

    const GLuint name =
        static_cast<GLuint>(reinterpret_cast<uintptr_t>(m_GLES->GetNativeTexturePointer(destination.GetTextureID())));
    ASSERT_NE(name, 0u);
    GLuint framebuffer = 0;
    // Cube faces are read through a framebuffer of the test's own, to which one face at a time is
    // attached.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // One step of the channel's width: 5 bits (8 units of 8 bits) for red and blue, 6 for green.
    const int steps[3] = {8, 4, 8};
    for (int32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(testing::Message() << "face " << face);
        // GL numbers the six face targets consecutively from positive X, so adding the index
        // selects the face.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, name, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        std::vector<uint8_t> device(kSize * kSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, device.data());
        // Compared with the source's own 8-bit texels and not with a CPU conversion, so the steps
        // have to cover the loss from packing to 565 as well.
        const uint8_t* expected = data->GetImageData(face, 0);
        int wrong = 0;
        // Mismatches are counted, so a turned face gives one message with its corner texels
        // instead of up to 192 separate failures.
        for (size_t i = 0; i < device.size(); ++i)
            if (i % 4 != 3 && std::abs(static_cast<int>(device[i]) - static_cast<int>(expected[i])) > steps[i % 4])
                ++wrong;
        EXPECT_EQ(wrong, 0) << "first texel " << int(device[0]) << ", " << int(device[1]) << ", " << int(device[2])
                            << "; last " << int(device[device.size() - 4]) << ", " << int(device[device.size() - 3]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    m_GLES->GetApi().CheckErrors("cube conversion", __FILE__, __LINE__);
}

// Needs no device: the entries are only stored, ordered and removed here, and no render function
// runs. That is why BlitEffect can be paired with objects that are no materials.
class ImageFilterListTest : public CameraTest
{
};

TEST_F(ImageFilterListTest, EntriesKeepQueueThenComponentOrderAndOneEntryPerIdentity)
{
    Camera& camera = MakeCamera("Effects");
    Transform& transform = *GameObjectOf(camera).QueryTransform(); // component 0; the camera is 1
    ImageFilters filters;
    auto entry = [](Object* component, ImageFilterQueue queue, ImageFilterEntry::RenderFunction function) {
        ImageFilterEntry e;
        e.component = component;
        e.renderFunc = function;
        e.queue = queue;
        return e;
    };
    // The next add has the same component and function but another queue, and still takes this
    // entry's place: the queue is no part of the identity.
    filters.AddImageFilter(entry(&camera, ImageFilterQueue::AfterScale, &RecordOnly));
    filters.AddImageFilter(entry(&camera, ImageFilterQueue::Final, &RecordOnly)); // replaces the first
    filters.AddImageFilter(entry(&transform, ImageFilterQueue::Final, &RecordOnly));
    // The same component with another function is an entry of its own, so the camera is in the
    // list twice.
    filters.AddImageFilter(entry(&camera, ImageFilterQueue::AfterScale, &BlitEffect));
    filters.AddImageFilter(entry(nullptr, ImageFilterQueue::Final, &BlitEffect)); // no game object: -1
    // Added twice with the flag set, to show that a replaced entry's share is taken off the
    // command buffer count.
    ImageFilterEntry counted = entry(&transform, ImageFilterQueue::AfterOpaque, &BlitEffect);
    counted.usesCommandBuffer = true;
    filters.AddImageFilter(counted);
    filters.AddImageFilter(counted);

    struct Expected
    {
        Object* component;
        ImageFilterQueue queue;
    };
    // Queue comes first, then the component's index on its game object: -1, 0, 1 within Final,
    // although they were added as camera, transform, null. AfterScale follows with the camera's
    // other entry.
    const Expected final[] = {{nullptr, ImageFilterQueue::Final},
                              {&transform, ImageFilterQueue::Final},
                              {&camera, ImageFilterQueue::Final},
                              {&camera, ImageFilterQueue::AfterScale}};
    ASSERT_EQ(filters.GetFinalFilters().size(), std::size(final));
    for (size_t i = 0; i < std::size(final); ++i)
    {
        EXPECT_EQ(filters.GetFinalFilters()[i].component, final[i].component) << i;
        EXPECT_EQ(filters.GetFinalFilters()[i].queue, final[i].queue) << i;
    }
    ASSERT_EQ(filters.GetOpaqueFilters().size(), 1u);
    EXPECT_EQ(filters.GetUsesCommandBufferCount(), 1) << "the second add replaced the first";

    // Removal goes by component and function, so the transform's RecordOnly entry in the final
    // list stays.
    filters.RemoveImageFilter(&transform, &BlitEffect);
    EXPECT_TRUE(filters.GetOpaqueFilters().empty());
    EXPECT_EQ(filters.GetUsesCommandBufferCount(), 0);
    // The camera's BlitEffect entry stays, which leaves three of the four final filters.
    filters.RemoveImageFilter(&camera, &RecordOnly);
    EXPECT_EQ(filters.GetFinalFilters().size(), 3u);
    EXPECT_TRUE(filters.HasImageFilters());
}

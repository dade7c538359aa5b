// The menu blur's pictures on the OpenGL ES device over Mesa (llvmpipe): a 64 x 64 pattern of coloured
// 8 x 8 blocks blurred at half size with one-texel and two-texel spreads equals, away from the edges,
// the blur this test computes of the same pattern (2 x 2 means, then three-tap means across and up,
// rounded to bytes after every pass); and DrawBorder with an additive two-pass material colours only the
// one-texel edge of an 8 x 8 target, corners included, with both passes' colour once each.
#include "Game/Screens/ImageEffects/BlurEffect.h"
#include "Game/Tests/GLESSceneFixture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "ScriptAPI/Core/Shader.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace GameTests
{
namespace MenuBlurEffectGLESTests
{
using Brenvik::BlurEffect;
using ScriptRenderTexture = QuarnEngine::RenderTexture;

constexpr int32_t kSide = 64;
// Blocks are an even number of texels wide and start on even coordinates, so each 2 x 2 mean falls
// inside a single block. The half-size picture is then the same colours in 4 x 4 blocks, still
// sharp-edged before the blur passes begin.
constexpr int32_t kBlock = 8;
constexpr int32_t kWork = kSide / 2;
// One-texel then two-texel taps either way, across and up: three texels from an edge the clamp shows.
constexpr int32_t kReach = 3;

// The version line has to open the program text, so this part comes first and each pass appends
// its fragment section after the closing #endif.
const char* const kVertex =
    "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin highp vec2 _glesMultiTexCoord0;\nout highp vec2 vUV;\n"
    "void main() { vUV = _glesMultiTexCoord0; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n";
// The direction is a GLSL expression pasted into the text, so one body serves the passes across
// and up. With _BlurOffsets.x = 2 on a 32-texel-wide source the step is 2 / 32 in texture
// coordinates. Whole-texel steps keep the taps on texel centres, where bilinear filtering mixes in
// no neighbours.
std::string BlurPass(const char* direction)
{
    return std::string(kVertex) +
           "#ifdef FRAGMENT\nuniform highp sampler2D _MainTex;\nuniform highp vec4 _BlurOffsets;\n"
           "in highp vec2 vUV;\nout highp vec4 fragColor;\nvoid main() {\n  highp vec2 step = " +
           direction +
           " * _BlurOffsets.x / vec2(textureSize(_MainTex, 0));\n"
           "  fragColor = vec4((texture(_MainTex, vUV - step).rgb + texture(_MainTex, vUV).rgb +\n"
           "                    texture(_MainTex, vUV + step).rgb) / 3.0, 1.0); }\n#endif\n";
}
// A single tap gives the 2 x 2 mean only through bilinear filtering. Drawn from 64 to 32 texels,
// the first output texel samples at 0.5 / 32, which is 1.0 texel into the source: the border
// between texels 0 and 1, and likewise upwards.
const std::string kCopyPass = std::string(kVertex) +
                              "#ifdef FRAGMENT\nuniform highp sampler2D _MainTex;\nin highp vec2 vUV;\n"
                              "out highp vec4 fragColor;\nvoid main() { fragColor = vec4(texture(_MainTex, vUV).rgb, 1.0); }\n#endif\n";
// A quarter of red added over the target, whatever the vertex colour.
const char* const kQuarterRedPass =
    "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nout mediump vec4 vColor;\n"
    "void main() { vColor = _glesColor; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n#ifdef FRAGMENT\nin mediump vec4 vColor;\nout highp vec4 fragColor;\n"
    "void main() { fragColor = vec4(0.25, 0.0, 0.0, 1.0) + 0.0 * vColor; }\n#endif\n";

using Image = std::vector<std::array<float, 3>>; // row by row, bottom first, 0 to 255

// The factors differ between bx and by, so a picture flipped or transposed does not match. Block
// (0, 0) gives (0, 0, 40); block (7, 7) gives 896 % 256 = 128, 490 % 256 = 234 and 614 % 256 =
// 102. Whole numbers below 256 fit a byte channel without loss.
std::array<float, 3> BlockColour(int32_t bx, int32_t by)
{
    return {static_cast<float>((bx * 37 + by * 91) % 256), static_cast<float>((bx * 53 + by * 17) % 256),
            static_cast<float>((bx * 11 + by * 71 + 40) % 256)};
}

// Stands for the byte storage between passes. Rounding only once at the end would let the computed
// picture drift from one whose every pass is stored in bytes.
Image Rounded(Image image)
{
    for (auto& pixel : image)
        for (float& c : pixel)
            c = std::round(c);
    return image;
}

// Three-tap means dx, dy texels apart, the edge texels standing beyond the edge.
Image Blurred(const Image& image, int32_t side, int32_t dx, int32_t dy)
{
    // The result goes to a separate image because the later texels still need the unblurred
    // neighbours.
    Image out(image.size());
    // Clamping both coordinates repeats the edge texel: x = -2 reads column 0, and x = side + 1
    // reads column side - 1. The returned reference points into the input image, which must stay
    // unchanged during the loops.
    auto at = [&](int32_t x, int32_t y) -> const std::array<float, 3>& {
        return image[static_cast<size_t>(std::clamp(y, 0, side - 1)) * side + std::clamp(x, 0, side - 1)];
    };
    // Example with dx = 1, dy = 0: neighbours 0, 0 and 90 give 30. Calls with dy = 0 blur across
    // and calls with dx = 0 blur up.
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c)
                out[static_cast<size_t>(y) * side + x][c] =
                    (at(x - dx, y - dy)[c] + at(x, y)[c] + at(x + dx, y + dy)[c]) / 3.0f;
    return Rounded(out);
}

// Drawing helpers for both tests: Fill and ReadBack work on the render textures that Target makes
// and lists, so a test need not destroy its targets itself.
class BlurEffectGLESTest : public GLESDrawingFixture
{
protected:
    // Material passes set for the immediate-mode GL apply through the pass context.
    BlurEffectGLESTest() { m_MakePassContext = true; }
    void TearDown() override
    {
        // The render textures go before the base fixture's teardown. A test may have destroyed one
        // already, hence the check of each reference.
        for (const Ref<ScriptRenderTexture>& texture : m_Textures)
            if (texture)
                QuarnEngine::Object::DestroyImmediate(texture);
        m_Textures.clear();
        GLESDrawingFixture::TearDown();
        // The device's capabilities stay in the shared record past it: later tests start clean.
        GetGraphicsCaps().Reset();
    }
    // A pass's place in the list is its index in the shader, so the caller's order decides which
    // text the effect draws with for a given pass number.
    Ref<QuarnEngine::Shader> MakeShader(const char* name, const std::vector<BuiltinShaderPass>& passes)
    {
        BuiltinShaderSource source;
        source.resourceName = "Test-Blur.shader";
        source.identifier = 0;
        source.shaderName = name;
        source.passes = passes;
        source.textureProperties = {"_MainTex"};
        // The property name comes from the effect's own constant, while the pass texts spell the
        // uniform out as _BlurOffsets. The two must agree for the spread to reach the shader.
        source.colorProperties = {std::string(BlurEffect::kOffsetsProperty)};
        return WrapperOf<QuarnEngine::Shader>(&m_Drawing.Load(source));
    }
    static BuiltinShaderPass Pass(const std::string& text, bool additive = false)
    {
        BuiltinShaderPass pass;
        pass.source = text;
        // A destination factor of one keeps what the target holds and adds the pass to it;
        // otherwise the pass keeps its default blend state.
        if (additive)
            pass.destBlend = 1.0f;
        return pass;
    }
    Ref<ScriptRenderTexture> Target(int32_t side, int32_t depth = 0)
    {
        Ref<ScriptRenderTexture> target = ScriptRuntime::New<ScriptRenderTexture>(side, side, depth);
        m_Textures.push_back(target);
        return target;
    }
    void Fill(const Ref<ScriptRenderTexture>& target, int32_t x, int32_t y, int32_t w, int32_t h,
              const std::array<float, 3>& colour)
    {
        // A clear ignores geometry but respects the scissor, which makes it a plain way to paint
        // one rectangle. The target stays active afterwards; the scissor is switched off again
        // because it would also cut later draws and clears.
        ScriptRenderTexture::set_active(target);
        m_GLES->SetScissorRect(RectInt{x, y, w, h});
        m_GLES->Clear(kGfxClearColor, ColorRGBAf(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f),
                      1.0f, 0);
        m_GLES->DisableScissor();
    }
    Image ReadBack(const Ref<ScriptRenderTexture>& target, int32_t side)
    {
        ScriptRenderTexture::set_active(target);
        // The buffer starts at 0xEE (238) so that bytes the read never wrote show up as a wrong
        // colour, and not as a black that a test could expect.
        std::vector<uint8_t> bytes(static_cast<size_t>(side) * side * 4, 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = side;
        image.height = side;
        // Rows are packed without padding, so texel i starts at byte i * 4. Alpha is dropped.
        image.rowPitch = side * 4;
        image.data = bytes.data();
        EXPECT_TRUE(m_GLES->ReadPixels(image, 0, 0, side, side, 0, 0));
        Image pixels(static_cast<size_t>(side) * side);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = {static_cast<float>(bytes[i * 4]), static_cast<float>(bytes[i * 4 + 1]),
                         static_cast<float>(bytes[i * 4 + 2])};
        return pixels;
    }

    std::vector<Ref<ScriptRenderTexture>> m_Textures;
};

TEST_F(BlurEffectGLESTest, TheBlurredStillEqualsTheTestsOwnBlurOfTheSameFrame)
{
    Ref<ScriptRenderTexture> source = Target(kSide);
    Image pattern(static_cast<size_t>(kSide) * kSide);
    for (int32_t by = 0; by < kSide / kBlock; ++by)
        for (int32_t bx = 0; bx < kSide / kBlock; ++bx)
        {
            // The same colour goes to the render texture and to the array the expected picture is
            // computed from, so both blurs start from equal input.
            Fill(source, bx * kBlock, by * kBlock, kBlock, kBlock, BlockColour(bx, by));
            for (int32_t y = by * kBlock; y < (by + 1) * kBlock; ++y)
                for (int32_t x = bx * kBlock; x < (bx + 1) * kBlock; ++x)
                    pattern[static_cast<size_t>(y) * kSide + x] = BlockColour(bx, by);
        }

    Ref<QuarnEngine::GameObject> go = Make("blur");
    // The object is inactive while the component is added, so the shader is in place before the
    // effect is first enabled.
    go->SetActive(false);
    Ref<BlurEffect> effect = go->AddComponent<BlurEffect>();
    // Pass 0 reduces; 1 and 2 are one across-and-up pair, 3 and 4 the pair for the other blur
    // type. Both pairs have the same text, so the picture does not depend on the effect's blur
    // type.
    effect->blurShader = MakeShader("Test/Blur", {Pass(kCopyPass), Pass(BlurPass("vec2(1.0, 0.0)")),
                                                  Pass(BlurPass("vec2(0.0, 1.0)")), Pass(BlurPass("vec2(1.0, 0.0)")),
                                                  Pass(BlurPass("vec2(0.0, 1.0)"))});
    go->SetActive(true);
    // Half size, spreads 2 / 2 = 1 then 2 texels.
    effect->downsample = 1;
    effect->blurSize = 2.0f;
    effect->blurIterations = 2;
    Ref<ScriptRenderTexture> destination = Target(kWork);
    effect->RenderBlur(source, destination);
    ASSERT_TRUE(effect->cachedResult) << "kept";
    // The kept work texture is read, not the destination, so the final copy has no part in the
    // comparison.
    Image blurred = ReadBack(effect->cachedResult, kWork);

    Image expected(static_cast<size_t>(kWork) * kWork);
    for (int32_t y = 0; y < kWork; ++y)
        for (int32_t x = 0; x < kWork; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float sum = 0.0f;
                for (int32_t dy = 0; dy < 2; ++dy)
                    for (int32_t dx = 0; dx < 2; ++dx)
                        sum += pattern[static_cast<size_t>(2 * y + dy) * kSide + 2 * x + dx][c];
                expected[static_cast<size_t>(y) * kWork + x][c] = sum / 4.0f;
            }
    // This matches the byte rounding of the reducing pass, before the first blur pass reads it.
    expected = Rounded(expected);
    // The inner call blurs across and the outer one up, in the order the effect runs its passes,
    // with the spread growing from one to two texels per iteration.
    for (int32_t spread = 1; spread <= 2; ++spread)
        expected = Blurred(Blurred(expected, kWork, spread, 0), kWork, 0, spread);

    int worst = 0;
    // Leaves out three texels on each side, so x and y run from 3 to 28. Both pictures hold whole
    // numbers here, so the cast to int loses nothing.
    for (int32_t y = kReach; y < kWork - kReach; ++y)
        for (int32_t x = kReach; x < kWork - kReach; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, static_cast<int>(std::abs(blurred[static_cast<size_t>(y) * kWork + x][c] -
                                                                  expected[static_cast<size_t>(y) * kWork + x][c])));
    // A few steps out of 255 are allowed, since sampling and rounding on the device may differ
    // slightly in each pass and the differences carry on into the next.
    EXPECT_LE(worst, 3) << "largest difference from the computed blur";
}

TEST_F(BlurEffectGLESTest, DrawBorderColoursOnlyTheOneTexelEdgeOncePerPass)
{
    constexpr int32_t kTarget = 8;
    Ref<ScriptRenderTexture> target = Target(kTarget, 24);
    // The black start makes the final red a count of how often a texel was covered: each covering
    // adds a quarter.
    Fill(target, 0, 0, kTarget, kTarget, {0.0f, 0.0f, 0.0f});
    Ref<QuarnEngine::Material> material = ScriptRuntime::New<QuarnEngine::Material>(
        MakeShader("Test/QuarterRed", {Pass(kQuarterRedPass, true), Pass(kQuarterRedPass, true)}));
    // The border is drawn once per pass, so the expected red holds only if the material really has
    // both.
    ASSERT_EQ(material->get_passCount(), 2);
    Brenvik::ImageEffectBase::DrawBorder(target, material);
    Image pixels = ReadBack(target, kTarget);
    int wrong = 0;
    for (int32_t y = 0; y < kTarget; ++y)
        for (int32_t x = 0; x < kTarget; ++x)
        {
            const bool edge = x == 0 || y == 0 || x == kTarget - 1 || y == kTarget - 1;
            const std::array<float, 3>& pixel = pixels[static_cast<size_t>(y) * kTarget + x];
            // Two quarters make about 128. A pass left out would give about 64, and a corner
            // covered twice in each pass would reach 255; both lie far outside the tolerance of 2.
            if (std::abs(pixel[0] - (edge ? 128.0f : 0.0f)) > 2.0f || pixel[1] != 0.0f)
                ++wrong;
        }
    // Index 27 is 3 * 8 + 3, the texel at (3, 3), well inside the border.
    EXPECT_EQ(wrong, 0) << "corner " << pixels[0][0] << ", centre " << pixels[27][0];
    // TearDown destroys only the listed textures, so the material is destroyed here.
    QuarnEngine::Object::DestroyImmediate(material);
}
} // namespace MenuBlurEffectGLESTests
} // namespace GameTests

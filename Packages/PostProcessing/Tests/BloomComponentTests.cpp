// Bloom's pyramid from the camera's size and the radius (its depth, its levels and the up-sampling's
// tap spacing), the threshold curve's knee and the uber keyword's lens-dirt rule.
#include "Packages/PostProcessing/BloomComponent.h"
#include "Packages/PostProcessing/PostProcessingShaderNames.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace PostProcessingTests
{
namespace
{
using PostProcessing::BloomComponent;
using PostProcessing::BloomPyramid;
// The lens-dirt rule reads a script-made texture, which lives only beside a scripting manager.
using BloomComponentScripted = ScriptAPIFixtures::ScriptAPIFixture;
} // namespace

// The depth is the whole part of log2(half the height) + radius - 8, held between 1 and 16. The
// prefiltered image is half the screen, and the levels start at half of that.
TEST(BloomPyramid, DepthLevelsAndSampleScaleFollowTheScreenHeightAndTheRadius)
{
    struct Case
    {
        const char* name;
        int32_t width, height;
        float radius;
        int32_t iterations;
        std::vector<BloomPyramid::Size> levels;
    };
    // For 1080p, log2(540) + 4 - 8 = 5.08 gives 5 levels, whose heights halve rounding down: 270,
    // 135, 67, 33, 16. The tiny screen computes 0.58 and is raised to 1; the last case computes 18
    // and is cut to 16.
    const Case cases[] = {
        {"1080p at radius 4", 1920, 1080, 4.0f, 5, {{480, 270}, {240, 135}, {120, 67}, {60, 33}, {30, 16}}},
        {"720p at radius 1", 1280, 720, 1.0f, 1, {{320, 180}}},
        {"a tiny screen", 64, 48, 4.0f, 1, {{16, 12}}},
        // log2(131072) + 7 - 8 = 16: the last depth below the cap, and one past it.
        {"exactly sixteen", 8, 262144, 7.0f, 16, {}},
        {"a tall screen at radius 7", 8, 1 << 20, 7.0f, 16, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const BloomPyramid pyramid = PostProcessing::MakeBloomPyramid(c.width, c.height, c.radius);
        EXPECT_EQ(pyramid.iterations, c.iterations);
        EXPECT_EQ(pyramid.prefiltered.width, c.width / 2);
        EXPECT_EQ(pyramid.prefiltered.height, c.height / 2);
        // Only listed levels are compared, so the two cases with an empty list check the depth and
        // the prefiltered size alone.
        for (size_t i = 0; i < c.levels.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(pyramid.levels[i].width, c.levels[i].width);
            EXPECT_EQ(pyramid.levels[i].height, c.levels[i].height);
        }
    }
    const BloomPyramid hd = PostProcessing::MakeBloomPyramid(1920, 1080, 4.0f);
    // The sample scale is 0.5 plus the fraction the depth dropped: 5.077 - 5 = 0.077. The 9 here
    // is 8 - 4 + 5, from the formula's constant, the radius and the depth.
    EXPECT_NEAR(hd.sampleScale, 0.5f + std::log2(540.0f) - 9.0f, 1e-5f);
    EXPECT_NEAR(hd.sampleScale, 0.577f, 0.001f);
}

// The curve holds the threshold less the knee, twice the knee, a quarter over the knee, and 0. A
// small 0.00001 is added to the knee.
TEST(BloomComponent, TheThresholdCurvesKneeNeverReachesZero)
{
    const QuarnEngine::Vector4 hard = BloomComponent::ThresholdCurve(0.8f, 0.0f);
    EXPECT_FLOAT_EQ(hard.x, 0.8f - 0.00001f);
    EXPECT_FLOAT_EQ(hard.y, 0.00002f);
    // Without that addition a hard threshold would divide by zero and hand the shader an infinity.
    EXPECT_TRUE(std::isfinite(hard.z));
    EXPECT_FLOAT_EQ(hard.z, 0.25f / 0.00001f);
    // A softness of 0.5 at threshold 1 gives a knee of 0.50001, so the curve starts near 0.49999.
    const QuarnEngine::Vector4 soft = BloomComponent::ThresholdCurve(1.0f, 0.5f);
    EXPECT_FLOAT_EQ(soft.x, 1.0f - 0.50001f);
    EXPECT_FLOAT_EQ(soft.y, 1.00002f);
    EXPECT_FLOAT_EQ(soft.z, 0.25f / 0.50001f);
    EXPECT_FLOAT_EQ(soft.w, 0.0f);
}

TEST_F(BloomComponentScripted, LensDirtNeedsBothATextureAndAnIntensity)
{
    namespace Names = PostProcessing::ShaderNames;
    // A texture object is enough for the rule; it is never drawn here.
    ScriptRuntime::Ref<QuarnEngine::Texture> dirt = ScriptRuntime::New<QuarnEngine::RenderTexture>(4, 4, 0);
    struct Case
    {
        bool texture;
        float intensity;
        const char* keyword;
    };
    // All four combinations are listed; only a texture with a non-zero intensity selects the
    // lens-dirt keyword, the others fall back to plain bloom.
    const Case cases[] = {{true, 3.0f, Names::kBloomLensDirt},
                          {true, 0.0f, Names::kBloom},
                          {false, 3.0f, Names::kBloom},
                          {false, 0.0f, Names::kBloom}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "texture " << c.texture << ", intensity " << c.intensity);
        PostProcessing::BloomModel::LensDirtSettings lensDirt;
        lensDirt.texture = c.texture ? dirt : ScriptRuntime::Ref<QuarnEngine::Texture>();
        lensDirt.intensity = c.intensity;
        // Compares the keywords' text, so the result need not be the same pointer.
        EXPECT_STREQ(BloomComponent::UberKeyword(lensDirt), c.keyword);
    }
    // Destroyed after the loop, because the first two cases still hand it to the settings.
    QuarnEngine::Object::DestroyImmediate(dirt);
}
} // namespace PostProcessingTests

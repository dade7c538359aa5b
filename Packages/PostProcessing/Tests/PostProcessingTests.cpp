// The post-processing profile: made with its motion blur model, whose enabled flag turned on runs the
// model's validation and turned off does not.
#include "Packages/PostProcessing/PostProcessingModule.h"
#include "Packages/PostProcessing/PostProcessingProfile.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"

#include <gtest/gtest.h>

namespace PostProcessingTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(StartScriptTestRuntime({&PostProcessing::RegisterPostProcessingScripts})); }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

using ScriptRuntime::Ref;

class PostProcessingTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    PostProcessingTest() : ScriptAPIFixture({"PostProcessing.Runtime.dll"}) {}
};
} // namespace

TEST_F(PostProcessingTest, TurningMotionBlurOnRunsTheModelsValidationAndTurningItOffDoesNot)
{
    Ref<PostProcessing::PostProcessingProfile> profile = ScriptRuntime::Cast<PostProcessing::PostProcessingProfile>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PostProcessing::PostProcessingProfile>())
            .Get());
    ASSERT_TRUE(profile);
    Ref<PostProcessing::MotionBlurModel> blur = profile->motionBlur;
    ASSERT_TRUE(blur) << "made with the profile";
    EXPECT_FALSE(blur->get_enabled());
    const struct
    {
        bool set;
        int32_t validations; // in all, after the set
    } steps[] = {{false, 0}, {true, 1}, {true, 2}, {false, 2}};
    for (const auto& step : steps)
    {
        blur->set_enabled(step.set);
        EXPECT_EQ(blur->get_enabled(), step.set);
        EXPECT_EQ(blur->validationCount, step.validations);
    }
    QuarnEngine::Object::DestroyImmediate(profile);
}
} // namespace PostProcessingTests

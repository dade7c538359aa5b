#include "StandIns/GLES/RenderingAPISelection.h"

#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/GLES/GLESContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace RenderingAPISelectionTestsDetail
{
std::vector<int> s_Tried;

bool MetalWorks()
{
    s_Tried.push_back(kRenderingAPIMetal);
    return true;
}

// OpenGL ES 3 cannot be made; every other version is made for real.
GLESContext* GLES3Fails(int version)
{
    s_Tried.push_back(version);
    return version == 3 ? nullptr : GLESContext::Create(version);
}

GLESContext* NothingWorks(int version)
{
    s_Tried.push_back(version);
    return nullptr;
}

struct SelectionFixture : testing::Test
{
    SelectionFixture() { s_Tried.clear(); }
    ~SelectionFixture() override { ResetRenderingAPISelection(); }
};
} // namespace RenderingAPISelectionTestsDetail

using namespace RenderingAPISelectionTestsDetail;

TEST_F(SelectionFixture, FallsBackFromMetalToOpenGLES3WhenNoMetalDeviceExists)
{
    LogCapture capture;
    const RenderingAPI apis[] = {kRenderingAPIMetal, kRenderingAPIOpenGLES3};
    EXPECT_EQ(SelectRenderingAPI(apis, 2), kRenderingAPIOpenGLES3);
    EXPECT_EQ(GetSelectedRenderingAPI(), kRenderingAPIOpenGLES3);
    ASSERT_NE(GetSelectionGLESContext(), nullptr);
    EXPECT_EQ(GetSelectionGLESContext()->GetAPI(), 3);
    EXPECT_TRUE(capture.HasEntryContaining("Metal is not available"));
}

TEST_F(SelectionFixture, FallsBackToTheNextOpenGLESVersionWhenAContextCannotBeCreated)
{
    RenderingAPICreators creators = DefaultRenderingAPICreators();
    creators.createGLESContext = &GLES3Fails;
    const RenderingAPI apis[] = {kRenderingAPIOpenGLES3, kRenderingAPIOpenGLES2, kRenderingAPIMetal};
    EXPECT_EQ(SelectRenderingAPI(apis, 3, creators), kRenderingAPIOpenGLES2);
    EXPECT_EQ(s_Tried, (std::vector<int>{3, 2})); // stops at the first that works
    ASSERT_NE(GetSelectionGLESContext(), nullptr);
    EXPECT_EQ(GetSelectionGLESContext()->GetAPI(), 2);
}

TEST_F(SelectionFixture, SelectsMetalWithoutAnOpenGLESContextWhenAMetalDeviceExists)
{
    RenderingAPICreators creators = DefaultRenderingAPICreators();
    creators.createMetalDevice = &MetalWorks;
    const RenderingAPI apis[] = {kRenderingAPIMetal, kRenderingAPIOpenGLES3};
    EXPECT_EQ(SelectRenderingAPI(apis, 2, creators), kRenderingAPIMetal);
    EXPECT_EQ(GetSelectionGLESContext(), nullptr);
}

TEST_F(SelectionFixture, SelectsNothingAndLogsAnErrorWhenNoAPICanBeCreated)
{
    LogCapture capture;
    RenderingAPICreators creators = DefaultRenderingAPICreators();
    creators.createGLESContext = &NothingWorks;
    const RenderingAPI apis[] = {kRenderingAPIMetal, kRenderingAPIOpenGLES3, kRenderingAPIOpenGLES2};
    EXPECT_EQ(SelectRenderingAPI(apis, 3, creators), kRenderingAPINone);
    EXPECT_EQ(GetSelectedRenderingAPI(), kRenderingAPINone);
    EXPECT_EQ(GetSelectionGLESContext(), nullptr);
    EXPECT_TRUE(capture.HasEntryContaining("No rendering API could be created"));
}

TEST_F(SelectionFixture, ReleasesTheFirstSelectionContextWhenSelectingAgain)
{
    const RenderingAPI gles3[] = {kRenderingAPIOpenGLES3};
    const RenderingAPI gles2[] = {kRenderingAPIOpenGLES2};
    ASSERT_EQ(SelectRenderingAPI(gles3, 1), kRenderingAPIOpenGLES3);
    ASSERT_EQ(SelectRenderingAPI(gles2, 1), kRenderingAPIOpenGLES2);
    EXPECT_EQ(GetSelectionGLESContext()->GetAPI(), 2);
}

TEST(RenderingAPISelection, MapsTheBuildsRenderersAndDefaultsToOpenGLES2WhenNoneIsUsable)
{
    struct Case
    {
        std::vector<int32_t> renderers;
        std::vector<RenderingAPI> expected;
    };
    const Case cases[] = {
        {{16, 11, 8}, {kRenderingAPIMetal, kRenderingAPIOpenGLES3, kRenderingAPIOpenGLES2}},
        {{11, 2, 16}, {kRenderingAPIOpenGLES3, kRenderingAPIMetal}}, // unknown entries are skipped
        {{8, 8, 8, 11}, {kRenderingAPIOpenGLES2, kRenderingAPIOpenGLES2, kRenderingAPIOpenGLES2}}, // three at most
        {{}, {kRenderingAPIOpenGLES2}},
        {{17, 21}, {kRenderingAPIOpenGLES2}},
        {{16, 8, 11, 8}, {kRenderingAPIMetal, kRenderingAPIOpenGLES2, kRenderingAPIOpenGLES3}},
        {{9, 16}, {kRenderingAPIMetal}},
        {{9, 9, 9, 11}, {kRenderingAPIOpenGLES2}}, // a fourth entry never moves up
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderers.size());
        RenderingAPI out[3] = {};
        const size_t count = PreferredRenderingAPIs(c.renderers.data(), c.renderers.size(), out);
        EXPECT_EQ(std::vector<RenderingAPI>(out, out + count), c.expected);
    }
}

/*
 * Runs SetupPlatformGLESContext after a rendering API has been selected and checks what it leaves
 * in process-wide state: the main display's surface context, the selection and main contexts, the
 * current GL context, the camera aspect hook and the platform blitter. Each test first calls
 * SelectRenderingAPI, since setup acts on that choice, and then reads the globals back. The
 * fixture puts those globals into a known state before each test and clears them afterwards, so
 * the tests do not depend on their order.
 */
#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"

#include "Runtime/GfxDeviceGLES/BlitterGLES.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"
#include "StandIns/GLES/RenderingAPISelection.h"
#include "StandIns/GLES/Tests/GLESTestSupport.h"

#include <gtest/gtest.h>

namespace SetupPlatformGLESContextTestsDetail
{
// Counts the hook's calls. The hook is a plain function pointer without user data, so the count is
// a static that the fixture sets back to 0.
int s_AspectResets = 0;
void CountAspectReset()
{
    ++s_AspectResets;
}

// Stands in for the Metal device creator, so that Metal can be selected without creating a device.
bool MetalWorks()
{
    return true;
}

// A fresh main display and selection for each test, and no hook or current context left behind.
struct SetupFixture : testing::Test
{
    SetupFixture()
    {
        GetMainDisplay().DestroyRendering();
        s_AspectResets = 0;
        SetResetCameraAspectsHook(&CountAspectReset);
        GetPlatformBlitterGLES().Adopt(7, 8, 9); // as if built in an earlier context
    }
    ~SetupFixture() override
    {
        // The current context is dropped first, so none is current while the display that may own
        // it is torn down.
        GLESContext::SetCurrentContext(nullptr);
        GetMainDisplay().DestroyRendering();
        ResetRenderingAPISelection();
        SetResetCameraAspectsHook(nullptr);
    }
};
} // namespace SetupPlatformGLESContextTestsDetail

using namespace SetupPlatformGLESContextTestsDetail;

TEST_F(SetupFixture, MakesTheMainDisplaysContextCurrentWhenOpenGLESWasSelected)
{
    // Metal comes first in the list, yet the default creators are expected to pass over it and
    // settle on OpenGL ES 3.
    const RenderingAPI apis[] = {kRenderingAPIMetal, kRenderingAPIOpenGLES3};
    ASSERT_EQ(SelectRenderingAPI(apis, 2), kRenderingAPIOpenGLES3);
    EXPECT_TRUE(SetupPlatformGLESContext(3));

    EXPECT_EQ(GetPlatformSelectionContext(), GetSelectionGLESContext());
    GLESContext* main = GetMainDisplay().GetSurfaceContext();
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main, GetSelectionGLESContext()); // the display's own context, in the same share group
    EXPECT_EQ(main->GetAPI(), 3);
    EXPECT_EQ(GetPlatformMainContext(), main);
    EXPECT_EQ(GLESContext::GetCurrentContext(), main);
    // Opaque green reads back with the alpha and green bytes at 0xFF, which shows that the context
    // can really draw.
    EXPECT_EQ(ClearAndReadPixel(0.0f, 1.0f, 0.0f, 1.0f), 0xFF00FF00u);
    EXPECT_EQ(s_AspectResets, 1);
    EXPECT_FALSE(GetPlatformBlitterGLES().IsPrepared());
}

TEST_F(SetupFixture, KeepsTheExistingSurfaceAndIgnoresTheRequestedVersionWhenRunAgain)
{
    const RenderingAPI apis[] = {kRenderingAPIOpenGLES2};
    ASSERT_EQ(SelectRenderingAPI(apis, 1), kRenderingAPIOpenGLES2);
    EXPECT_TRUE(SetupPlatformGLESContext(2));
    GLESContext* first = GetMainDisplay().GetSurfaceContext();
    ASSERT_NE(first, nullptr);
    // With nothing current, the second run has to make the existing context current again for the
    // check below to hold.
    GLESContext::SetCurrentContext(nullptr);
    EXPECT_TRUE(SetupPlatformGLESContext(3)); // the argument changes nothing
    EXPECT_EQ(GetMainDisplay().GetSurfaceContext(), first);
    EXPECT_EQ(first->GetAPI(), 2);
    EXPECT_EQ(GLESContext::GetCurrentContext(), first);
    EXPECT_EQ(s_AspectResets, 2);
}

TEST_F(SetupFixture, RunsEveryStepAndClearsTheCurrentContextWhenMetalWasSelected)
{
    // A context is current before setup runs, so the null found afterwards can only come from
    // setup clearing it.
    GLESContext* leftover = GLESContext::Create(3);
    ASSERT_NE(leftover, nullptr);
    ASSERT_TRUE(GLESContext::SetCurrentContext(leftover));
    RenderingAPICreators creators = DefaultRenderingAPICreators();
    creators.createMetalDevice = &MetalWorks;
    const RenderingAPI apis[] = {kRenderingAPIMetal};
    ASSERT_EQ(SelectRenderingAPI(apis, 1, creators), kRenderingAPIMetal);

    EXPECT_FALSE(SetupPlatformGLESContext(3));
    EXPECT_EQ(GetPlatformSelectionContext(), nullptr);
    EXPECT_EQ(GetPlatformMainContext(), nullptr);
    EXPECT_EQ(GetMainDisplay().GetSurfaceGLES(), nullptr);
    EXPECT_EQ(GLESContext::GetCurrentContext(), nullptr); // a null main context is still made current
    EXPECT_EQ(s_AspectResets, 1);
    EXPECT_FALSE(GetPlatformBlitterGLES().IsPrepared());
    GLESContext::Release(leftover);
}

TEST_F(SetupFixture, SkipsTheCameraRefreshWhenNoRenderManagerInstalledItsHook)
{
    // Takes out the hook the fixture installed; setup must then run through without calling
    // anything.
    SetResetCameraAspectsHook(nullptr);
    const RenderingAPI apis[] = {kRenderingAPIOpenGLES3};
    ASSERT_EQ(SelectRenderingAPI(apis, 1), kRenderingAPIOpenGLES3);
    EXPECT_TRUE(SetupPlatformGLESContext(3));
    EXPECT_EQ(s_AspectResets, 0);
}

/*
 * Runs the memoryless framebuffer depth policy through its three modes, before a grab, after it
 * and after a scene unload. The policy reads its mode through an installed function, which here
 * returns a static the test changes, and it keeps one global flag for the automatic mode.
 */
#include "Runtime/Graphics/FramebufferDepthPolicy.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

namespace FramebufferDepthPolicyTestsCpp
{
int32_t s_Mode = 0;
int32_t ReadMode()
{
    return s_Mode;
}
} // namespace FramebufferDepthPolicyTestsCpp

TEST(FramebufferDepthPolicy, AGrabTurnsTheAutomaticModeOffUntilTheNextSceneUnload)
{
    using namespace FramebufferDepthPolicyTestsCpp;
    // The policy is global, so the earlier source is kept and put back at the end.
    const FramebufferDepthMemorylessModeSource previous = InstallFramebufferDepthPolicy(&ReadMode);
    struct Case
    {
        int32_t mode;
        bool forced, atStart, afterGrab, afterUnload, warns;
    };
    // Mode 1 forces memoryless depth, so a grab cannot turn it off and warns instead. In mode 2
    // the answer follows the flag, and in mode 0 it stays false.
    const Case cases[] = {
        {0, false, false, false, false, false},
        {1, true, true, true, true, true},
        {2, false, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        s_Mode = c.mode;
        LogCapture log;
        EXPECT_EQ(IsMemorylessFramebufferDepthForced(), c.forced);
        EXPECT_EQ(UseMemorylessFramebufferDepth(GetAutoMemorylessDepthAllowed()), c.atStart);
        OnGrabFromMemorylessFramebufferDepth();
        EXPECT_FALSE(GetAutoMemorylessDepthAllowed());
        EXPECT_EQ(UseMemorylessFramebufferDepth(GetAutoMemorylessDepthAllowed()), c.afterGrab);
        GetGlobalCallbacks().sceneUnloaded.Invoke(1);
        EXPECT_TRUE(GetAutoMemorylessDepthAllowed());
        EXPECT_EQ(UseMemorylessFramebufferDepth(GetAutoMemorylessDepthAllowed()), c.afterUnload);
        EXPECT_EQ(log.HasEntryContaining("Metal: Cannot grab pixels into RenderTexture if current render target is "
                                         "framebuffer with memoryless depth"),
                  c.warns);
        // Nothing at all is logged in the automatic mode.
        if (c.mode == 2)
            EXPECT_TRUE(log.GetEntries().empty());
    }
    // Cleared first, so that finding it set again proves the install resets it.
    SetAutoMemorylessDepthAllowed(false);
    InstallFramebufferDepthPolicy(nullptr);
    // Without a source the mode is 0, and installing starts the flag afresh.
    EXPECT_TRUE(GetAutoMemorylessDepthAllowed());
    EXPECT_FALSE(UseMemorylessFramebufferDepth(true));
    InstallFramebufferDepthPolicy(previous);
}

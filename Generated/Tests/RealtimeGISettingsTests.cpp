// Whether realtime GI and realtime environment lighting are on: the render pipeline's script-side answer
// for the realtime bake type, asked on every call, combined with the lighting settings' switches; and
// the writable settings, which never reach a copy of the lighting data a render pass holds.
#include "Runtime/Graphics/LightmapSettings.h"

#include "Generated/Tests/CoreModuleFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

namespace RealtimeGISettingsTests
{
using CoreModuleFixtures::Assembly;
using CoreModuleFixtures::GetScriptSide;

using RealtimeGISettingsTest = CoreModuleFixtures::CoreModuleTest;

TEST_F(RealtimeGISettingsTest, TheTestsFollowThePipelinesAnswerAndTheSwitches)
{
    StartScripting(Assembly::Complete);
    struct Case
    {
        const char* what;
        int32_t supportedBakeType;
        uint32_t environmentMode;
        bool bakedLightmaps;
        bool realtimeLightmaps;
        bool realtimeGI;
        bool environment;
    };
    // With only bake type 2 supported, both results are no although the lightmap switches are on.
    // Environment mode 1 turns the environment off only together with baked lightmaps: row three
    // gives no, while row four, with baked lightmaps off, gives yes. GI is on in both, so the mode
    // doesn't touch it.
    const Case cases[] = {
        {"defaults, realtime supported", 4, 0, true, true, true, true},
        {"defaults, only baked supported", 2, 0, true, true, false, false},
        {"baked environment with baked lightmaps", 4, 1, true, true, true, false},
        {"baked environment without baked lightmaps", 4, 1, false, true, true, true},
        {"realtime lightmaps off", 4, 0, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GetScriptSide().supportedBakeType = c.supportedBakeType;
        GISettings settings;
        // A value other than the default, so the next two lines can show that Reset really puts
        // back 1.
        settings.m_BounceScale = 3.0f;
        settings.Reset();
        EXPECT_EQ(settings.m_BounceScale, 1.0f);
        settings.m_EnvironmentLightingMode = c.environmentMode;
        settings.m_EnableBakedLightmaps = c.bakedLightmaps;
        settings.m_EnableRealtimeLightmaps = c.realtimeLightmaps;
        // The counter runs on through the cases, so only the difference counts. It is 2 in the
        // last row as well, where realtime lightmaps are off: the pipeline is asked even when that
        // switch alone would settle the result.
        const int32_t callsBefore = GetScriptSide().calls;
        EXPECT_EQ(IsRealtimeGIEnabled(settings), c.realtimeGI);
        EXPECT_EQ(IsRealtimeEnvironmentLightingEnabled(settings), c.environment);
        EXPECT_EQ(GetScriptSide().calls - callsBefore, 2) << "the pipeline is asked on every call";
        EXPECT_EQ(GetScriptSide().lastInt, 4) << "the realtime bake type";
    }
}

TEST_F(RealtimeGISettingsTest, APipelineThatThrowsOrDoesNotAnswerTurnsBothOff)
{
    StartScripting(Assembly::Complete);
    // The realtime bake type is supported, so a no below comes from the missing answer or the
    // exception, not from the type.
    GetScriptSide().supportedBakeType = 4;
    GISettings settings;
    {
        GetScriptSide().leavesBakeAnswer = true;
        EXPECT_FALSE(IsRealtimeGIEnabled(settings));
        EXPECT_FALSE(IsRealtimeEnvironmentLightingEnabled(settings));
        // Taken back so that the pipeline answers again in the next block, where the exception
        // alone has to cause the no.
        GetScriptSide().leavesBakeAnswer = false;
    }
    {
        // The method writes true, then throws: the exception is logged and the answer is no.
        GetScriptSide().throwAfterRunning = true;
        GetScriptSide().debugHandlerIgnoresLoggedExceptions = true;
        LogCapture capture;
        EXPECT_FALSE(IsRealtimeGIEnabled(settings));
        EXPECT_FALSE(IsRealtimeEnvironmentLightingEnabled(settings));
        // One logged exception for each of the two calls.
        EXPECT_EQ(capture.GetEntries().size(), 2u);
        for (const CapturedLogEntry& entry : capture.GetEntries())
        {
            EXPECT_EQ(entry.type, LogType::Exception);
            EXPECT_NE(entry.condition.find("InvalidOperationException"), core::string::npos);
        }
    }
}

TEST_F(RealtimeGISettingsTest, WithoutScriptsThereIsNoRealtimeGI)
{
    // Has to exist before StartScripting, which is the call that logs the misses.
    LogCapture capture; // the required rows' misses
    StartScripting(Assembly::None);
    const GISettings settings;
    EXPECT_FALSE(IsRealtimeGIEnabled(settings));
    EXPECT_FALSE(IsRealtimeEnvironmentLightingEnabled(settings));
}

TEST_F(RealtimeGISettingsTest, WritableSettingsNeverReachTheCopyARenderPassHolds)
{
    LightmapSettings* settings = Object::Produce<LightmapSettings>();
    settings->Reset();
    Object* previous = GetManagerPtrFromContext(kLightmapSettingsSlot);
    // GetWritableGISettings takes no argument and works on the settings in this slot, so the
    // test's object has to be installed first.
    SetManagerInContext(kLightmapSettingsSlot, settings);
    SharedLightmapSettingsData* held = settings->AcquireSharedData();

    GetWritableGISettings().m_BounceScale = 5.0f;
    EXPECT_EQ(held->m_GISettings.m_BounceScale, 1.0f);
    // Acquiring made two holders of one record. The write gave the manager a record of its own, so
    // only the test's reference is left on the old one.
    EXPECT_EQ(held->GetRefCount(), 1) << "the manager let go of the shared record";
    EXPECT_NE(&settings->GetSharedData(), held);
    EXPECT_EQ(settings->GetSharedData().m_GISettings.m_BounceScale, 5.0f);
    GetWritableGISettings().m_AlbedoBoost = 2.0f;
    EXPECT_EQ(settings->GetSharedData().m_GISettings.m_AlbedoBoost, 2.0f) << "a private record stays the one";

    LightmapSettings::ReleaseSharedData(held);
    // The slot gets its former object back before settings is destroyed; the other way round it
    // would still point at a destroyed object.
    SetManagerInContext(kLightmapSettingsSlot, previous);
    DestroySingleObject(settings);
}
} // namespace RealtimeGISettingsTests

/*
 * Follows the graphics device from the choice of a threading mode, through creation for the
 * selected API, to shutdown. The mode is first chosen from boot options, run kind and processor
 * count, then adjusted to what the renderer supports. Null devices stand in for real renderers
 * through the table of creators. Much of what is touched is global to the process, such as the
 * current device, the print hook, the threading mode and the capabilities, so tests put it back
 * when they finish.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace GfxDeviceSetupTests
{

// A force option decides alone. Without one, a run that is not interactive is single-threaded, and
// an interactive one is threaded or direct depending on the processors.
TEST(GfxThreadingMode, FollowsTheBootOptionsThenTheRunKindThenTheProcessorCount)
{
    using Mode = GfxThreadingMode;
    struct Case
    {
        const char* name;
        std::vector<const char*> options;
        Mode interactive1;    // interactive, 1 processor
        Mode interactive8;    // interactive, 8 processors
        Mode batch1;          // not interactive
        Mode batch8;
    };
    // Disabling multithreaded rendering is weaker than the force options: it turns the interactive
    // result for 8 processors from Threaded to Direct but leaves batch runs single-threaded. An
    // option followed by 0 counts as absent, so that row equals the first.
    const Case cases[] = {
        {"none", {}, Mode::Direct, Mode::Threaded, Mode::SingleThreaded, Mode::SingleThreaded},
        {"force-gfx-direct", {"-force-gfx-direct"}, Mode::Direct, Mode::Direct, Mode::Direct, Mode::Direct},
        {"force-gfx-st", {"-force-gfx-st"}, Mode::SingleThreaded, Mode::SingleThreaded, Mode::SingleThreaded,
         Mode::SingleThreaded},
        {"force-gfx-mt", {"-force-gfx-mt"}, Mode::Threaded, Mode::Threaded, Mode::Threaded, Mode::Threaded},
        // Single-threaded is asked before multithreaded.
        {"force-gfx-st and force-gfx-mt", {"-force-gfx-st", "-force-gfx-mt"}, Mode::SingleThreaded,
         Mode::SingleThreaded, Mode::SingleThreaded, Mode::SingleThreaded},
        {"gfx-disable-mt-rendering", {"-gfx-disable-mt-rendering"}, Mode::Direct, Mode::Direct, Mode::SingleThreaded,
         Mode::SingleThreaded},
        {"a flag switched off", {"-force-gfx-direct", "0"}, Mode::Direct, Mode::Threaded, Mode::SingleThreaded,
         Mode::SingleThreaded},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BootConfig config;
        config.AddArguments(c.options.data(), c.options.size());
        EXPECT_EQ(ChooseGfxThreadingMode(config, true, 1), c.interactive1);
        EXPECT_EQ(ChooseGfxThreadingMode(config, true, 8), c.interactive8);
        EXPECT_EQ(ChooseGfxThreadingMode(config, false, 1), c.batch1);
        EXPECT_EQ(ChooseGfxThreadingMode(config, false, 8), c.batch8);
    }
}

// Where CapturePrint collects its text; while null, the text is dropped.
std::string* s_Printed = nullptr;

// Appends instead of assigning, because one adjustment can print more than one message and the
// test compares them joined. Text beyond 511 characters would be cut off.
bool CapturePrint(LogType, const char* format, va_list args)
{
    char text[512];
    vsnprintf(text, sizeof(text), format, args);
    if (s_Printed != nullptr)
        *s_Printed += text;
    return false;
}

TEST(GfxThreadingMode, AdjustsTheRequestedModeToTheRenderer)
{
    using Mode = GfxThreadingMode;
    struct Case
    {
        Mode requested;
        int32_t renderer;
        Mode expected;
    };
    // On the OpenGL ES renderers every job mode falls back to Threaded, while SingleThreaded
    // stays. Metal, Xbox One and the null renderer turn native jobs into legacy ones; PS4 and
    // Vulkan keep them.
    const Case cases[] = {
        {Mode::NativeGraphicsJobs, kGfxRendererMetal, Mode::LegacyGraphicsJobs},
        {Mode::NativeGraphicsJobs, kGfxRendererOpenGLES2, Mode::Threaded},
        {Mode::LegacyGraphicsJobs, kGfxRendererOpenGLES3, Mode::Threaded},
        {Mode::DirectNativeJobs, kGfxRendererOpenGLES3, Mode::Threaded},
        {Mode::SingleThreaded, kGfxRendererOpenGLES3, Mode::SingleThreaded},
        {Mode::NativeGraphicsJobs, kGfxRendererPS4, Mode::NativeGraphicsJobs},
        {Mode::NativeGraphicsJobs, kGfxRendererXboxOne, Mode::LegacyGraphicsJobs},
        {Mode::NativeGraphicsJobs, kGfxRendererVulkan, Mode::NativeGraphicsJobs},
        {Mode::NativeGraphicsJobs, kGfxRendererNull, Mode::LegacyGraphicsJobs},
        {Mode::Threaded, kGfxRendererNull, Mode::Threaded},
        // Renderers outside the known set run direct, whatever was asked.
        {Mode::Threaded, kGfxRendererPSVita, Mode::Direct},
        {Mode::NativeGraphicsJobs, kGfxRendererPSVita, Mode::Direct},
        {Mode::SingleThreaded, 24, Mode::Direct},
        {Mode::Threaded, 0, Mode::Direct},
    };
    std::string printed;
    s_Printed = &printed;
    // The hook is global, so the previous one is kept and put back once the last adjustment has
    // run.
    const ConsolePrintHook previous = GetConsolePrintHook();
    SetConsolePrintHook(&CapturePrint);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.requested) << " renderer " << c.renderer);
        EXPECT_EQ(AdjustGfxThreadingMode(c.requested, c.renderer), c.expected);
    }
    // None of the adjustments in the table may print, even those that change the mode. The Switch
    // case comes afterwards so that its messages do not disturb this check.
    EXPECT_EQ(printed, "");
    // Legacy jobs on the Switch: both messages, then native jobs, which the Switch keeps.
    EXPECT_EQ(AdjustGfxThreadingMode(Mode::LegacyGraphicsJobs, kGfxRendererSwitch), Mode::NativeGraphicsJobs);
    SetConsolePrintHook(previous);
    // Points at a local string, so it must not outlive this test.
    s_Printed = nullptr;
    EXPECT_EQ(printed, "Your project uses PlayerSettings.graphicsJobMode=GraphicsJobsMode.Legacy(1).\n"
                       "Legacy Graphics Jobs are not supported on Nintendo Switch (NVN). Reverting to Native "
                       "Graphics Jobs instead.\n");
}

// Types below 24 without a name, such as 0 and 20, give an empty string and not null, so callers
// can print the result directly. From 24 on there is one common text.
TEST(GfxDeviceSetup, NamesEachRendererTypeAndUnknownTypesFrom24)
{
    struct Case
    {
        int32_t renderer;
        const char* name;
    };
    const Case cases[] = {{0, ""},   {2, "Direct3D 11"}, {4, "Null"}, {8, "OpenGL ES 2"},   {11, "OpenGL ES 3"},
                          {16, "Metal"}, {17, "OpenGL Core"}, {20, ""}, {22, "Nintendo Switch (NVN)"},
                          {23, "Xbox One D3D12"}, {24, "Unknown device type"}, {1000, "Unknown device type"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        EXPECT_STREQ(GetRendererName(c.renderer), c.name);
    }
}

// The match is exact, including case: Wait-For-Present is not recognised and gives
// AfterScriptUpdate, as a missing option does.
TEST(GfxDeviceSetup, ReadsTheGeometryJobSyncPointFromGfxJobsSync)
{
    struct Case
    {
        const char* value; // null: no option
        GeometryJobSyncPoint expected;
    };
    const Case cases[] = {{nullptr, GeometryJobSyncPoint::AfterScriptUpdate},
                          {"end-of-frame", GeometryJobSyncPoint::EndOfFrame},
                          {"after-script-update", GeometryJobSyncPoint::AfterScriptUpdate},
                          {"after-script-late-update", GeometryJobSyncPoint::AfterScriptLateUpdate},
                          {"wait-for-present", GeometryJobSyncPoint::WaitForPresent},
                          {"Wait-For-Present", GeometryJobSyncPoint::AfterScriptUpdate},
                          {"", GeometryJobSyncPoint::AfterScriptUpdate}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(none)");
        BootConfig config;
        if (c.value != nullptr)
            config.Set("gfx-jobs-sync", c.value);
        GfxDeviceNull device;
        // Starts from a point other than the default, so the rows expecting AfterScriptUpdate
        // prove that the fallback is written to the device and not merely left alone.
        device.SetGeometryJobSyncPoint(GeometryJobSyncPoint::EndOfFrame);
        ReadGeometryJobSyncPoint(device, config);
        EXPECT_EQ(device.GetGeometryJobSyncPoint(), c.expected);
    }
}

// Counts the runs of the pending callback that are flagged as on the render thread; reset before
// each row.
int s_Flushes = 0;
void CountFlush(GfxDevice&, bool onRenderThread)
{
    if (onRenderThread)
        ++s_Flushes;
}

// The work runs when the point asked for equals the device's own, or when Always is asked, which
// matches whatever the device is set to.
TEST(GfxDeviceSetup, EndsTheFramesGeometryOnlyAtTheDevicesSyncPointOrWhenForced)
{
    GfxDeviceNull device;
    // Registered once for all rows. It stays registered after it has run, as each later row that
    // runs counts 1 again.
    device.AddPendingCallback(&CountFlush);
    SetGfxDevice(&device);
    struct Case
    {
        GeometryJobSyncPoint devicePoint;
        GeometryJobSyncPoint asked;
        bool runs;
    };
    const Case cases[] = {
        {GeometryJobSyncPoint::AfterScriptLateUpdate, GeometryJobSyncPoint::AfterScriptLateUpdate, true},
        {GeometryJobSyncPoint::AfterScriptUpdate, GeometryJobSyncPoint::AfterScriptLateUpdate, false},
        {GeometryJobSyncPoint::AfterScriptUpdate, GeometryJobSyncPoint::Always, true},
        {GeometryJobSyncPoint::EndOfFrame, GeometryJobSyncPoint::Always, true},
        {GeometryJobSyncPoint::WaitForPresent, GeometryJobSyncPoint::AfterScriptUpdate, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "device " << static_cast<int>(c.devicePoint) << " asked "
                                        << static_cast<int>(c.asked));
        device.SetGeometryJobSyncPoint(c.devicePoint);
        // Gives the frame something to release: the count drops to 0 when the geometry is ended
        // and stays at 1 when the call is ignored.
        device.AllocateFrameTemporary(64);
        s_Flushes = 0;
        ExecuteGeometryJobsAtSyncPoint(c.asked);
        EXPECT_EQ(s_Flushes, c.runs ? 1 : 0);
        EXPECT_EQ(device.GetFrameTemporaryCount(), c.runs ? 0u : 1u);
        // Opens a new geometry frame, so that each row is judged as a frame of its own.
        device.BeginGeometryJobFrame();
    }
    // The device lives on this test's stack, so the global pointer is cleared before it is
    // destroyed.
    SetGfxDevice(nullptr);
}

// A creator table of the test's own: the null device for the types it names.
GfxDevice* CreateStartedNullDevice(int32_t renderer)
{
    // Passes the type on, so the null device reports the renderer that was asked for and the tests
    // can tell which one was chosen.
    return CreateNullGfxDevice(renderer);
}

// Brings the global start-up state to a known point before each test and restores it after, even
// when an ASSERT has left the test early.
class GfxDeviceStartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // An empty table means that a renderer can be created only if the test registers it.
        ClearRealGfxDeviceCreators();
        m_Mode = GetGfxThreadingMode();
    }
    void TearDown() override
    {
        // Goes first, while the state the device was created with is still in place. It does
        // nothing without a device, so tests may already have destroyed theirs.
        DestroyGfxDevice();
        ClearRealGfxDeviceCreators();
        ResetSelectedGraphicsAPI();
        SetGfxThreadingMode(m_Mode);
        // Creating a device writes its renderer type into the process's capabilities, which later
        // tests read.
        GetGraphicsCaps().Reset();
    }
    GfxThreadingMode m_Mode = GfxThreadingMode::Direct;
};

// An API that is not chosen, is none or is unknown, like 7, ends in the null renderer instead of a
// failure.
TEST_F(GfxDeviceStartupTest, MapsThePlatformsChosenAPIToTheRendererItCreates)
{
    struct Case
    {
        int32_t api;
        int32_t renderer; // the type asked of the table
    };
    const Case cases[] = {{kSelectedGraphicsAPIOpenGLES2, kGfxRendererOpenGLES2},
                          {kSelectedGraphicsAPIOpenGLES3, kGfxRendererOpenGLES3},
                          {kSelectedGraphicsAPIMetal, kGfxRendererMetal},
                          {kSelectedGraphicsAPINotChosen, kGfxRendererNull},
                          {kSelectedGraphicsAPINone, kGfxRendererNull},
                          {7, kGfxRendererNull}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.api);
        // Registers just the expected renderer. If start-up asked for a different one, the table
        // would have nothing to offer and the device would be null.
        RegisterRealGfxDeviceCreator(c.renderer, &CreateStartedNullDevice);
        SetSelectedGraphicsAPI(c.api);
        const uint32_t notified = GetGraphicsDeviceCreatedCount();
        GfxDevice* device = InitializeGfxDevice();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetRenderer(), c.renderer);
        EXPECT_EQ(GetUncheckedGfxDevice(), device);
        EXPECT_EQ(GetUncheckedRealGfxDevice(), device);
        EXPECT_TRUE(IsRealGfxDeviceThread());
        EXPECT_EQ(GetGraphicsCaps().m_RendererType, c.renderer);
        // The difference is checked because the count runs on over the whole process. Each
        // successful start-up notifies once.
        EXPECT_EQ(GetGraphicsDeviceCreatedCount(), notified + 1);
        // A reference to the live table, so the check after DestroyGfxDevice sees the callback
        // removed.
        const PlayerLoopStepTable& loop = GetPlayerLoopStepTable();
        EXPECT_EQ(loop.callbacks[kPreLateUpdateEndGraphicsJobsAfterScriptUpdate], &EndGraphicsJobsAfterScriptUpdate);
        EXPECT_EQ(loop.callbacks[kPostLateUpdateEndGraphicsJobsAfterScriptLateUpdate],
                  &EndGraphicsJobsAfterScriptLateUpdate);
        DestroyGfxDevice();
        EXPECT_EQ(loop.callbacks[kPreLateUpdateEndGraphicsJobsAfterScriptUpdate], nullptr);
        ClearRealGfxDeviceCreators();
    }
}

// The adjusted mode must be stored only once a device exists. Otherwise a failed attempt would
// change the mode that a later attempt with another renderer starts from.
TEST_F(GfxDeviceStartupTest, ACreationFailureReturnsNullAndKeepsTheThreadingMode)
{
    // No creator for the renderer: as on a host without that API.
    SetGfxThreadingMode(GfxThreadingMode::SingleThreaded);
    EXPECT_EQ(CreateGfxDeviceWithMode(kGfxRendererOpenGLES3, 0), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), GfxThreadingMode::SingleThreaded);
    // With a creator the mode is the renderer's adjustment of it.
    SetGfxThreadingMode(GfxThreadingMode::NativeGraphicsJobs);
    // OpenGL ES 3 would turn native jobs into Threaded, so finding the mode unchanged shows that
    // the adjustment was not kept. The same call with a creator then does end in Threaded.
    EXPECT_EQ(CreateGfxDeviceWithMode(kGfxRendererOpenGLES3, 0), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), GfxThreadingMode::NativeGraphicsJobs);
    RegisterRealGfxDeviceCreator(kGfxRendererOpenGLES3, &CreateStartedNullDevice);
    GfxDevice* device = CreateGfxDeviceWithMode(kGfxRendererOpenGLES3, 0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), GfxThreadingMode::Threaded);
    // Makes the device the current one, which is what DestroyGfxDevice acts on.
    SetGfxDevice(device);
    // The start-up itself: no creator for the chosen API gives no device and no singleton.
    DestroyGfxDevice();
    // The creator for OpenGL ES 3 is still registered, so this also shows that start-up does not
    // turn to another renderer when the chosen one is missing.
    SetSelectedGraphicsAPI(kSelectedGraphicsAPIOpenGLES2);
    EXPECT_EQ(InitializeGfxDevice(), nullptr);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
}

// No API is selected here, which leads to the null renderer registered below.
TEST_F(GfxDeviceStartupTest, ShutdownLeavesBothSingletonsNullAndReturnsEveryOwnedTextureID)
{
    RegisterRealGfxDeviceCreator(kGfxRendererNull, &CreateStartedNullDevice);
    // Taken before start-up and compared as a difference, since other code in the process may hold
    // texture IDs. The check for three more then shows that start-up keeps none itself.
    const uint32_t liveBefore = TextureIdMap::GetLiveCount();
    GfxDevice* device = InitializeGfxDevice();
    ASSERT_NE(device, nullptr);
    // The first ID gets a native texture, the second a resource in map 1 and the third nothing, so
    // shutdown must return IDs whether or not a resource is attached.
    const TextureID owned[3] = {device->CreateOwnedTextureID(), device->CreateOwnedTextureID(),
                                device->CreateOwnedTextureID()};
    // Only its address is used, as a resource that is not null. Shutdown has to forget the pointer
    // without freeing it.
    int dummy = 0;
    device->RegisterNativeTexture(owned[0], &dummy);
    GetGfxResourceIDMap(1).SetResource(owned[1].m_ID, &dummy);
    EXPECT_EQ(TextureIdMap::GetLiveCount(), liveBefore + 3);
    EXPECT_NE(owned[0], owned[1]);
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(GetUncheckedGfxDevice(), nullptr);
    EXPECT_EQ(GetUncheckedRealGfxDevice(), nullptr);
    EXPECT_EQ(TextureIdMap::GetLiveCount(), liveBefore);
    // Both resource maps are cleared.
    EXPECT_EQ(GetGfxResourceIDMap(0).GetResource(owned[0].m_ID), nullptr);
    EXPECT_EQ(GetGfxResourceIDMap(1).GetResource(owned[1].m_ID), nullptr);
    DestroyGfxDevice(); // without a device: nothing
}
} // namespace GfxDeviceSetupTests

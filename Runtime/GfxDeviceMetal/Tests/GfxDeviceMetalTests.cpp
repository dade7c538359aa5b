// The Metal device's start-up over stand-in profiles, the capabilities it publishes, its state
// after construction and destruction, and the native-plugin interface.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/Metal/Metal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace GfxDeviceMetalTests
{
std::vector<int32_t> s_Events;
// A plain function that can be registered as a callback; it has no object to write to, so the
// events go into the global list.
void RecordEvent(int32_t eventType)
{
    s_Events.push_back(eventType);
}

// Fetches the interface by its identifier on each call. The result is used unchecked, so the
// interface must already be registered.
PluginGraphicsInterface& Graphics()
{
    return *static_cast<PluginGraphicsInterface*>(
        GetPluginInterfaceRegistry()->FindInterface(kPluginGraphicsInterfaceGUID));
}

class MetalDeviceTest : public testing::Test
{
protected:
    // Runs even when an assertion ends a test early, so a changed profile or variable does not
    // reach the next test.
    void TearDown() override
    {
        MTLDeviceProfile standard;
        MTLSetSystemDeviceProfile(&standard);
        unsetenv("QUARN_METAL_SPLITTING_CB_COMMITS");
        GetGraphicsCaps().Reset();
    }
    void Destroy(GfxDevice* device) { QUARN_DELETE(device, kMemGfxDevice); }
};

TEST_F(MetalDeviceTest, StartUpFollowsTheProfile)
{
    struct Case
    {
        const char* label;
        std::string name;
        std::vector<uint32_t> sets;
        uint32_t os;
        uint64_t memory;
        bool index32;
        int32_t textureLimit;
        float videoMB;
    };
    const std::vector<uint32_t> all = {0, 1, 2, 3, 4, 5, 6, 7};
    // The first three rows show that 32-bit indices are refused by name and OS version together:
    // an Intel device lacks them on 10.13.3 but has them on 10.13.4, and another device has them
    // on 10.13.3. The fourth row's sets include 5 but not 4, which lowers the texture limit to
    // 8192; a device with neither keeps 16384. Memory of 2048 gives 512, a quarter, but 3000 gives
    // 1024 and not 750.
    const Case cases[] = {
        {"intel 10.13.3", "Intel(R) Iris Graphics", all, 101303, 2048, false, 16384, 512},
        {"INTEL 10.13.4", "INTEL HD", all, 101304, 2048, true, 16384, 512},
        {"other 10.13.3", "Apple A11 GPU", all, 101303, 2048, true, 16384, 512},
        {"family 1 v3 without 3 v1", "Apple A8 GPU", {0, 1, 2, 3, 5}, 110000, 3000, true, 8192, 1024},
        {"neither", "Apple A7 GPU", {0, 1}, 110000, 3000, true, 16384, 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        MTLDeviceProfile profile;
        profile.name = c.name;
        profile.featureSets = c.sets;
        profile.osVersion = c.os;
        profile.physicalMemoryMB = c.memory;
        // The profile has to be in place before the device is created, as the capabilities are
        // worked out during creation.
        MTLSetSystemDeviceProfile(&profile);
        // The capture starts before creation, because the caps line is printed while the device
        // starts up.
        LogCapture capture;
        GfxDevice* device = CreateGfxDeviceMetal();
        // The capabilities below mean nothing without a device, so the test stops here if there is
        // none.
        ASSERT_NE(device, nullptr);
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_EQ(caps.m_Has32BitIndexBuffer, c.index32);
        EXPECT_EQ(caps.m_MaxTextureSize, c.textureLimit);
        EXPECT_EQ(caps.m_MaxCubeMapSize, c.textureLimit);
        EXPECT_EQ(caps.m_MaxRenderBufferSize, c.textureLimit);
        EXPECT_EQ(caps.m_VideoMemoryMB, c.videoMB);
        EXPECT_NE(capture.GetConsoleText().find(("Initializing Metal device caps: " + c.name).c_str()),
                  core::string::npos);
        Destroy(device);
    }
}

TEST_F(MetalDeviceTest, NoMetalDeviceBuildsNothing)
{
    // A null profile stands for a machine without a Metal device.
    MTLSetSystemDeviceProfile(nullptr);
    // Taken before the failed attempts, so that anything they create and forget shows up as a
    // higher count.
    const size_t live = MTLLiveObjectCount();
    EXPECT_FALSE(HasMetalSystemDevice());
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
    EXPECT_EQ(MTLLiveObjectCount(), live);
    EXPECT_EQ(GetMetalGlobals().device, nullptr);
    // The dispatcher hands the failure on as no device.
    RegisterRealGfxDeviceCreator(kGfxRendererMetal, &CreateGfxDeviceMetal);
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererMetal), nullptr);
    // The creator table outlives the test, so the entry is emptied again.
    RegisterRealGfxDeviceCreator(kGfxRendererMetal, nullptr);
    EXPECT_EQ(MTLLiveObjectCount(), live);
}

TEST_F(MetalDeviceTest, SplittingVariableDecidesCommitsAndItsLine)
{
    struct Case
    {
        const char* value;
        bool split;
        const char* line;
    };
    // The log line depends on the variable being set and not on its value: "0" prints the line yet
    // leaves splitting off, and an unset variable prints nothing.
    const Case cases[] = {{nullptr, false, nullptr},
                          {"0", false, "Metal command buffer splitting enabled: 0\n"},
                          {"1", true, "Metal command buffer splitting enabled: 1\n"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
        // The last argument of setenv lets this row overwrite the value left by the row before.
        if (c.value != nullptr)
            setenv("QUARN_METAL_SPLITTING_CB_COMMITS", c.value, 1);
        else
            unsetenv("QUARN_METAL_SPLITTING_CB_COMMITS");
        LogCapture capture;
        GfxDevice* device = CreateGfxDeviceMetal();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(GetGraphicsCapsMetal().splitCommandBufferCommits, c.split);
        // Searching for the text without its value tells whether any such line was printed, which
        // the unset row needs; the full line is compared separately below.
        const bool printed =
            capture.GetConsoleText().find("Metal command buffer splitting enabled") != core::string::npos;
        EXPECT_EQ(printed, c.line != nullptr);
        if (c.line != nullptr)
        {
            EXPECT_NE(capture.GetConsoleText().find(c.line), core::string::npos);
        }
        Destroy(device);
    }
}

TEST_F(MetalDeviceTest, CapabilitiesOfTheDefaultProfile)
{
    GfxDevice* device = CreateGfxDeviceMetal();
    ASSERT_NE(device, nullptr);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsMetal& metal = GetGraphicsCapsMetal();
    EXPECT_EQ(caps.m_RendererType, kGfxRendererMetal);
    EXPECT_STREQ(caps.m_RendererString.c_str(), "Apple A11 GPU");
    EXPECT_STREQ(caps.m_VendorString.c_str(), "Apple");
    EXPECT_STREQ(caps.m_DriverVersionString.c_str(), "Metal");
    EXPECT_STREQ(caps.m_VersionString.c_str(), "Metal");
    EXPECT_STREQ(caps.m_FullVersionString.c_str(), "Metal");
    // The three parts share no bits and together make 0x13CEFB. The comparison is exact, so an
    // extra bit fails as well as a missing one.
    EXPECT_EQ(caps.m_ShaderCaps, 0x10CEEBu | 0x10u | 0x30000u);
    struct IntCase
    {
        const char* field;
        int64_t actual, expected;
    };
    // The default colour format is 59, the same as the gamma entry of the LDR pair and not the
    // linear 57.
    const IntCase ints[] = {
        {"maxAnisotropy", caps.m_MaxAnisotropy, 16},
        {"maxTextureUnits", caps.m_MaxTextureUnits, 31},
        {"maxConstantBufferSize", caps.m_MaxConstantBufferSize, 65536},
        {"maxTextureArraySlices", caps.m_MaxTextureArraySlices, 2048},
        {"maxRenderTargets", caps.m_SupportedRenderTargetCount, 8},
        {"maxRandomWriteTargets", caps.m_MaxRandomWriteTargets, 8},
        {"npotSupport", caps.m_NPOTSupport, 2},
        {"copyTextureSupport", caps.m_CopyTextureSupport, 31},
        {"shaderHardwareTier", metal.shaderHardwareTier, 1},
        {"vendorId", metal.vendorId, 0},
        {"deviceId", metal.deviceId, 0},
        {"defaultLDRColorFormats gamma", metal.defaultLDRColorFormats[0], 59},
        {"defaultLDRColorFormats linear", metal.defaultLDRColorFormats[1], 57},
        {"defaultColorFormat", caps.m_DefaultFormats[kDefaultFormatColor], 59},
        {"videoMemoryMB", static_cast<int64_t>(caps.m_VideoMemoryMB), 512},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each wrong field by name.
    for (const IntCase& c : ints)
        EXPECT_EQ(c.actual, c.expected) << c.field;
    struct FlagCase
    {
        const char* field;
        bool actual, expected;
    };
    // Unlike the integer rows these are kept as bool, so a failure prints true or false beside the
    // field's name.
    const FlagCase flags[] = {
        {"usesReverseZ", caps.m_UsesReverseZ, true},
        {"hasAnisoFilter", metal.hasAnisoFilter, true},
        {"hasMipMaxLevel", metal.hasMipMaxLevel, true},
        {"hasMultiSample", metal.hasMultiSample, true},
        {"hasIndependentBlend", metal.hasIndependentBlend, true},
        {"has32BitIndexBuffer", caps.m_Has32BitIndexBuffer, true},
        {"isESClassApi", metal.isESClassApi, true},
        {"hasGPUTimerQuery", metal.hasGPUTimerQuery, false},
        {"hasMemorylessRenderTargets", caps.m_RenderTextures.hasMemoryless, true},
        {"hasMemorylessAndStoreAndResolve", metal.hasMemorylessAndStoreAndResolve, true},
        {"hasFamily3v2Features", metal.hasFamily3v2Features, true},
        {"wideColorRequested", metal.wideColorRequested, false},
        {"hasNativeRenderPasses", caps.m_HasNativeRenderPass, true},
        {"hasMirrorOnceWrap", caps.m_HasMirrorOnceWrap, false},
        {"has3DTextures", caps.m_RenderTextures.has3DTextures, true},
        {"hasES3Features", metal.hasES3Features, true},
        {"hasSRGBTextures", metal.hasSRGBTextures, true},
        {"hasNativeDepthTexture", metal.hasNativeDepthTexture, true},
        {"hasPackedDepthStencilTexture", metal.hasPackedDepthStencilTexture, true},
        {"isTileBasedGPU", metal.isTileBasedGPU, true},
        {"isPowerVRClassGPU", metal.isPowerVRClassGPU, true},
        {"isDesktopGLLevel", metal.isDesktopGLLevel, false},
        {"isES2Level", metal.isES2Level, false},
        {"isComputeCapableLevel", caps.m_HasComputeShaders, true},
        {"hasGPUFences", caps.m_HasGPUFences, true},
        {"hasDynamicResolution", caps.m_RenderTextures.hasDynamicResolution, true},
        {"hasStoreAndResolve", metal.hasStoreAndResolve, true},
        {"hasDeferredStoreActions", metal.hasDeferredStoreActions, true},
        {"needsManualMSAAResolve", metal.needsManualMSAAResolve, false},
        {"hasDepthResolve", metal.hasDepthResolve, true},
        {"hasNativeIndirectDraw", metal.hasNativeIndirectDraw, true},
        {"createsComputePipelinesFromDescriptors", metal.createsComputePipelinesFromDescriptors, true},
        {"hasMetalTessellation", metal.hasMetalTessellation, true},
        {"labelsFunctions", metal.labelsFunctions, true},
        {"hasFences", metal.hasFences, true},
        {"hasHeaps", metal.hasHeaps, true},
        {"isAMD", metal.isAMD, false},
        {"isApple", metal.isApple, true},
        {"isIntel", metal.isIntel, false},
        {"isNVIDIA", metal.isNVIDIA, false},
        {"hasFamily2v1Features", metal.hasFamily2v1Features, true},
        {"splitCommandBufferCommits", metal.splitCommandBufferCommits, false},
        {"canOptimizeContentsForGPUAccess", metal.canOptimizeContentsForGPUAccess, true},
        {"hasDepthClipMode", metal.hasDepthClipMode, true},
    };
    for (const FlagCase& c : flags)
        EXPECT_EQ(c.actual, c.expected) << c.field;
    Destroy(device);
}

TEST_F(MetalDeviceTest, ConstructionAndDestructionTellPluginsAndBalanceTheLayer)
{
    // The count is taken before the device exists and compared again after its destruction, which
    // must release each Metal object made in between.
    const size_t live = MTLLiveObjectCount();
    // The list is global, so events of an earlier test are dropped first.
    s_Events.clear();
    // Registered before creation, since event 0 is sent while the device is being built.
    Graphics().AddDeviceEventCallback(&RecordEvent);
    GfxDevice* device = CreateGfxDeviceMetal();
    ASSERT_NE(device, nullptr);
    auto& metal = static_cast<GfxDeviceMetal&>(*device);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(device->GetMaxBufferedFrames(), 4);
    EXPECT_EQ(metal.GetFrameSemaphore().GetMaximum(), 4);
    // A count equal to the maximum means that no frame holds a slot yet.
    EXPECT_EQ(metal.GetFrameSemaphore().GetCount(), 4);
    device->SetMaxBufferedFrames(2);
    EXPECT_EQ(metal.GetFrameSemaphore().GetMaximum(), 4); // the capacity stays
    EXPECT_EQ(metal.GetDefaultDepthFormat(), 2);
    EXPECT_EQ(metal.GetLastBegunFrame(), 0u);
    EXPECT_TRUE(device->IsStateChanged());
    EXPECT_EQ(GetCurrentMetalDevice(), &metal);
    // Creation must send event 0 exactly once and nothing else; destruction adds the 1 checked
    // below.
    EXPECT_EQ(s_Events, (std::vector<int32_t>{0}));
    EXPECT_EQ(Graphics().GetRendererKind(), kGfxRendererMetal);
    // After this both device and metal refer to a destroyed object, so the remaining checks read
    // global state alone.
    Destroy(device);
    EXPECT_EQ(s_Events, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(GetCurrentMetalDevice(), nullptr);
    EXPECT_EQ(MTLLiveObjectCount(), live);
    // Left registered, the callback would go on recording the devices of later tests.
    Graphics().RemoveDeviceEventCallback(&RecordEvent);
}

TEST_F(MetalDeviceTest, PlayerSettingsReachTheDeviceThroughTheHooks)
{
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    // hooks is a reference to the process-wide table, so a copy is kept and written back at the
    // end.
    const GfxDeviceServiceHooks saved = hooks;
    // Empty slots are allowed, and the device must treat them as false and not call them.
    hooks.getEnableFrameTimingStats = nullptr;
    hooks.getPreserveFramebufferAlpha = nullptr;
    GfxDevice* device = CreateGfxDeviceMetal();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(static_cast<GfxDeviceMetal*>(device)->IsFrameTimingStatsEnabled()); // empty slots read false
    EXPECT_FALSE(static_cast<GfxDeviceMetal*>(device)->PreservesFramebufferAlpha());
    Destroy(device);
    // The hooks change while no device exists, and a second device is built under them. The test
    // therefore says nothing about whether a live device would notice a change.
    hooks.getEnableFrameTimingStats = []() { return true; };
    hooks.getPreserveFramebufferAlpha = []() { return true; };
    device = CreateGfxDeviceMetal();
    EXPECT_TRUE(static_cast<GfxDeviceMetal*>(device)->IsFrameTimingStatsEnabled());
    EXPECT_TRUE(static_cast<GfxDeviceMetal*>(device)->PreservesFramebufferAlpha());
    Destroy(device);
    // The restore comes after the last device is gone, so neither device sees the hooks change
    // during its life.
    hooks = saved;
}

TEST_F(MetalDeviceTest, PlaceholderBufferOperationsReportTheirErrors)
{
    // The base class is built directly, without a Metal device behind it. Its buffer functions
    // create nothing and just log an error, which is why null arguments are enough here.
    GfxDeviceMetalBase base;
    LogCapture capture;
    EXPECT_EQ(base.CreateBuffer(GfxBufferDesc{}), nullptr);
    base.SetBufferData(nullptr, nullptr, 0);
    base.ReleaseBuffer(nullptr);
    // One message is expected for each of the three calls, looked up by its text and without
    // regard to order.
    for (const char* text : {"Can't allocate buffers from graphics jobs", "Can't initialize buffers from graphics jobs",
                             "Can't delete buffers from graphics jobs"})
        EXPECT_TRUE(capture.HasEntryContaining(text)) << text;
}

TEST_F(MetalDeviceTest, PluginInterfaceIsFoundByItsIdentifiers)
{
    GfxDevice* device = CreateGfxDeviceMetal();
    ASSERT_NE(device, nullptr);
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    // Each entry holds an identifier as two halves, and each one listed must lead to a usable
    // table.
    for (const auto& guid : kMetalPluginInterfaceGUIDs)
    {
        auto* table = static_cast<MetalPluginInterface*>(registry->FindInterfaceByParts(guid[0], guid[1]));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(registry->FindInterfaceByParts(guid[0], guid[1]), table); // the same table asked twice
        EXPECT_EQ(table->GetMetalBundle(), &GetMetalFrameworkBundle());
        EXPECT_EQ(table->GetMetalDevice(), GetMetalGlobals().device);
        // A zeroed colour surface has no stencil texture to return and nothing to resolve, so the
        // second call gives back the very surface passed in.
        RenderSurfaceBase color{};
        color.colorSurface = 1;
        EXPECT_EQ(table->GetRenderBufferStencilTexture(&color), nullptr);
        EXPECT_EQ(table->ResolveRenderBuffer(&color), &color);
    }
    // kMetalClassNames runs parallel to the MetalClass values. The name check catches an entry
    // added or moved in one and not in the other, which would shift the names after it.
    for (int32_t i = 0; i < static_cast<int32_t>(MetalClass::Count); ++i)
    {
        SCOPED_TRACE(kMetalClassNames[i]);
        ASSERT_NE(GetMetalClass(static_cast<MetalClass>(i)), nullptr);
        EXPECT_STREQ(GetMetalClass(static_cast<MetalClass>(i))->name, kMetalClassNames[i]);
    }
    Destroy(device);
}
} // namespace GfxDeviceMetalTests

/*
 * Collects facts about the device, system, app build and graphics and writes them as one
 * "deviceInfo" event. The main constructor reads the identifying facts and hashes them;
 * FillDetails then gathers the rest and has to run before Transfer for the full form. The
 * advertising constructor sets only an id and a tracking flag, and Transfer then stops after those
 * two. Yes/no capabilities are packed into bit sets by small helpers that start from a fixed mask
 * and add what the graphics record reports.
 */
#include "Modules/QuarnAnalytics/Public/Events/DeviceInfoEvent.h"

#include "Modules/QuarnAnalytics/AnalyticsBuildFacts.h"
#include "Modules/QuarnAnalytics/AnalyticsJsonText.h"
#include "PlatformDependent/PlatformServices/BundleInfo.h"
#include "PlatformDependent/PlatformServices/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformInfo.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/BuildVersion.h"

#include <sys/utsname.h>
#include <xxhash.h>

#include <array>
#include <cstring>

namespace QuarnEngine::Analytics
{
namespace DeviceInfoEventCpp
{
constexpr int32_t kDeviceInfoFlags = 2;
constexpr int32_t kUsageSample = 0;
constexpr int32_t kUsageRender = 4;
constexpr int32_t kNoFallback = 0;
constexpr uint32_t kCpuFrequency = 0; // the platform reports none

// The capability bits. Those the description fixes are set as given; the ones it leaves to this
// system's platform and graphics record are chosen here, all in this one table.
constexpr uint32_t kSensorsAlways = (1u << 1) | (1u << 2) | (1u << 7);
constexpr uint32_t kSensorsIPhone = 1u << 5;
// The unsigned literal matters for bit 31, which a signed 32-bit int has no room for as a positive
// value.
constexpr uint32_t kFlagsAlways = (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31);
constexpr uint32_t kFlagsDebugBuild = 1u << 0;      // our choice: development build
constexpr uint32_t kFlagsReleaseBuild = 1u << 1;    // our choice: its cleared state
constexpr uint32_t kFlagsComputeShaders = 1u << 24; // our choice
constexpr uint32_t kFlagsGPUFences = 1u << 25;      // our choice
constexpr uint32_t kGfxTexAlways = (1u << 0) | (1u << 4);
// Runs in parallel with kSampleBits: entry i here sets the bit named by entry i there. Format 124
// at index 3 sets bit 5, as bit 4 already belongs to kGfxTexAlways. Both arrays must keep the same
// length and order.
constexpr std::array<int32_t, 8> kSampleFormats = {101, 113, 118, 124, 136, 52, 48, 49}; // bits 1-3, 5-9
constexpr std::array<int32_t, 8> kSampleBits = {1, 2, 3, 5, 6, 7, 8, 9};
constexpr uint32_t kGfxRTAlways = 1u << 0;
// The position fixes the bit, index i setting bit i + 1, so reordering or inserting a format
// changes the meaning of the value sent.
constexpr std::array<int32_t, 7> kRenderFormats = {142, 143, 48, 52, 75, 49, 46}; // bits 1-7
constexpr uint32_t kGfxRTMultisampled = 1u << 8; // our choice
constexpr uint32_t kGfxFlagsAlways = (1u << 0) | (1u << 4) | (1u << 11) | (1u << 14) | (1u << 18);
// Our choices among the record's facts, by bit.
constexpr uint32_t kGfxFlags3DTextures = 1u << 1;
constexpr uint32_t kGfxFlags2DArrays = 1u << 2;
constexpr uint32_t kGfxFlagsComputeShaders = 1u << 5;
constexpr uint32_t kGfxFlagsNativeDepth = 1u << 6;
constexpr uint32_t kGfxFlags32BitIndices = 1u << 7;

// On iOS the machine field of uname holds the hardware model identifier. A failed call or an empty
// field gives "UNKNOWN", so the "cpu" member always has a text.
core::string ProcessorName()
{
    utsname names{};
    if (uname(&names) != 0 || names.machine[0] == '\0')
        return "UNKNOWN";
    return names.machine;
}

const char* InstallModeName(int32_t mode)
{
    constexpr std::array<const char*, 5> kNames = {"store", "dev_release", "adhoc", "enterprise", "editor"};
    // Modes count from 1 and the table from 0, so mode 4 reads index 3, "enterprise". Values such
    // as 0 or 6 give an empty text instead of reading outside the table.
    return mode >= 1 && mode <= 5 ? kNames[static_cast<size_t>(mode - 1)] : "";
}

uint32_t TextureBits(const GraphicsCaps& caps)
{
    uint32_t bits = kGfxTexAlways;
    for (size_t i = 0; i < kSampleFormats.size(); ++i)
    {
        if (caps.IsFormatSupported(kSampleFormats[i], kUsageSample, kNoFallback))
            bits |= 1u << kSampleBits[i];
    }
    return bits;
}

uint32_t RenderTargetBits(const GraphicsCaps& caps)
{
    uint32_t bits = kGfxRTAlways;
    for (size_t i = 0; i < kRenderFormats.size(); ++i)
    {
        if (caps.IsFormatSupported(kRenderFormats[i], kUsageRender, kNoFallback))
            bits |= 1u << (i + 1);
    }
    // Bit 8 is the first one free after the seven format bits.
    if (caps.m_RenderTextures.hasMultisampled)
        bits |= kGfxRTMultisampled;
    return bits;
}

// The bits added here are all absent from kGfxFlagsAlways, so a cleared one really says that the
// record lacks the feature.
uint32_t GraphicsFlags(const GraphicsCaps& caps)
{
    uint32_t bits = kGfxFlagsAlways;
    bits |= caps.m_RenderTextures.has3DTextures ? kGfxFlags3DTextures : 0;
    bits |= caps.m_RenderTextures.has2DArrayTextures ? kGfxFlags2DArrays : 0;
    bits |= caps.m_HasComputeShaders ? kGfxFlagsComputeShaders : 0;
    bits |= caps.m_RenderTextures.hasNativeDepth ? kGfxFlagsNativeDepth : 0;
    bits |= caps.m_Has32BitIndexBuffer ? kGfxFlags32BitIndices : 0;
    return bits;
}

// The version text without the first occurrence of the driver's.
core::string VersionWithoutDriver(const core::string& version, const core::string& driver)
{
    // Only the matched characters go and spaces around them stay: version "Metal 3.1" with driver
    // "3.1" leaves "Metal " with its trailing space. A driver text that does not occur leaves the
    // version unchanged.
    std::string text(version.c_str());
    const size_t at = driver.empty() ? std::string::npos : text.find(driver.c_str());
    if (at != std::string::npos)
        text.erase(at, driver.size());
    return text.c_str();
}

void WriteStrings(JSONWrite& writer, const std::vector<core::string>& values, const char* name)
{
    // An empty list leaves the member out altogether instead of writing an empty array.
    if (!values.empty())
        writer.TransferArray(values.data(), values.size(), name);
}
} // namespace DeviceInfoEventCpp

DeviceInfoEvent::DeviceInfoEvent(const core::string& appVersion, bool debugBuild)
    : BaseAnalyticsEvent("deviceInfo", DeviceInfoEventCpp::kDeviceInfoFlags)
{
    m_OsVersion = Format("%s %s", GetSystemName(), GetSystemVersion());
    m_AppVersion = appVersion;
    m_EngineVersion = GetEngineVersion();
    m_DebugBuild = debugBuild;
    // Computed last because it reads the fields set above. FillDetails changes none of the hashed
    // fields, so the value still fits afterwards; code that changes one later must compute it
    // again.
    m_Hash = ComputeHash();
}

// The unnamed first parameter only selects this overload. The id must not be empty, since Transfer
// recognises this form by it and would otherwise write the full member list. No hash is computed
// here.
DeviceInfoEvent::DeviceInfoEvent(AdvertisingForm, const core::string& adsId, bool trackingEnabled)
    : BaseAnalyticsEvent("deviceInfo", DeviceInfoEventCpp::kDeviceInfoFlags), m_AdsId(adsId),
      m_AdsTracking(trackingEnabled)
{
}

uint32_t DeviceInfoEvent::ComputeHash() const
{
    // The pieces are joined without separators and the two flags become 0 or 1. System "iOS 17.0",
    // app "1.2", engine "5", not rooted, debug build and no VR names give "iOS 17.01.2501".
    // Changing the order, the format or the seed changes the hash of a device that has not
    // changed.
    const core::string text =
        Format("%s%s%s%d%d%s%s", m_OsVersion.c_str(), m_AppVersion.c_str(), m_EngineVersion.c_str(), m_Rooted ? 1 : 0,
               m_DebugBuild ? 1 : 0, m_VRDeviceName.c_str(), m_VRDeviceModel.c_str());
    return XXH32(text.c_str(), text.size(), kHashSeed);
}

void DeviceInfoEvent::FillDetails()
{
    using namespace DeviceInfoEventCpp;
    m_Detailed = true;
    m_Model = GetDeviceModel();
    m_DeviceName = GetDeviceName();
    const AnalyticsBuildFacts& build = GetAnalyticsBuildFacts();
    m_VRDevices = build.vrDevices;
    m_BuildTags = build.buildTags;
    m_AppBuildVersion = build.buildVersion;
    m_Cpu = ProcessorName();
    m_CpuCount = static_cast<uint32_t>(GetDeviceProcessorCount());
    m_Ram = GetPhysicalMemoryMB();
    const GraphicsCaps& caps = GetGraphicsCaps();
    m_Vram = static_cast<uint32_t>(caps.m_VideoMemoryMB);
    // Without a screen manager both sizes become "0 x 0" and m_Dpi keeps its earlier value. With
    // one, "screen" takes the current resolution and "app_resolution" the manager's own width and
    // height, so the two may differ.
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        const ScreenResolution resolution = screen->GetCurrentResolution();
        m_Screen = Format("%u x %u", static_cast<uint32_t>(resolution.width), static_cast<uint32_t>(resolution.height));
        m_AppResolution = Format("%u x %u", static_cast<uint32_t>(screen->GetWidth()),
                                 static_cast<uint32_t>(screen->GetHeight()));
        m_Dpi = static_cast<uint32_t>(screen->GetDPI());
    }
    else
    {
        m_Screen = "0 x 0";
        m_AppResolution = "0 x 0";
    }
    // Zeroed first, so the language is an empty text if the call writes nothing.
    char language[64] = {};
    GetPreferredLanguageTag(language, sizeof(language));
    m_Language = language;
    // Bits 1, 2 and 7 make 134; an iPhone adds bit 5, which makes 166.
    m_Sensors = kSensorsAlways | (IsIPhone() ? kSensorsIPhone : 0);
    // Exactly one of the two build bits is set. A release build without compute shaders or fences
    // has bits 1, 6, 11, 30 and 31, which is 0xC0000842.
    m_Flags = kFlagsAlways | (m_DebugBuild ? kFlagsDebugBuild : kFlagsReleaseBuild) |
              (caps.m_HasComputeShaders ? kFlagsComputeShaders : 0) | (caps.m_HasGPUFences ? kFlagsGPUFences : 0);
    m_AppName = GetBundleIdentifier();
    const int32_t installMode = GetInstallMode();
    m_InstallMode = InstallModeName(installMode);
    // The installer is asked for only in mode 1, "store"; for the other modes the member is still
    // written, but empty.
    m_InstallStore = installMode == 1 ? GetInstallerName() : "";
    m_LicenseType = m_DebugBuild ? "development" : "release";
    m_GfxName = caps.m_RendererString;
    m_GfxVendor = caps.m_VendorString;
    m_GfxDriver = caps.m_DriverVersionString;
    // The driver text is cut out here because it is sent separately as "gfx_driver".
    m_GfxVersion = VersionWithoutDriver(caps.m_VersionString, caps.m_DriverVersionString);
    m_GfxShader = static_cast<uint32_t>(GetGraphicsShaderLevel(caps.m_ShaderCaps));
    m_GfxApi = static_cast<uint32_t>(caps.m_RendererType);
    m_GfxTex = TextureBits(caps);
    m_GfxRT = RenderTargetBits(caps);
    m_GfxFlags = GraphicsFlags(caps);
    m_MaxTextureSize = caps.m_MaxTextureSize;
    m_MaxCubemapSize = caps.m_MaxCubeMapSize;
    m_RenderTargetCount = caps.m_SupportedRenderTargetCount;
}

void DeviceInfoEvent::Transfer(JSONWrite& writer)
{
    using namespace DeviceInfoEventCpp;
    BaseAnalyticsEvent::Transfer(writer);
    // A non-empty id marks the advertising form, which ends after the times and these two members.
    // None of the device facts below go out with it.
    if (!m_AdsId.empty())
    {
        writer.TransferString(m_AdsId, "adsid");
        writer.TransferBool(m_AdsTracking, "ads_tracking");
        return;
    }
    writer.TransferString(m_OsVersion, "os_ver");
    writer.TransferString(m_AppVersion, "app_ver");
    writer.TransferBool(m_Rooted, "rooted_jailbroken");
    writer.TransferBool(m_DebugBuild, "debug_build");
    WriteStringIfSet(writer, m_VRDeviceName, "vr_device_name");
    WriteStringIfSet(writer, m_VRDeviceModel, "vr_device_model");
    WriteStrings(writer, m_VRDevices, "vr_devices");
    WriteStrings(writer, m_BuildTags, "build_tags");
    // Written only when true, so a missing member means false; the build and rooted flags above
    // are written either way.
    if (m_ARPluginLoaded)
        writer.TransferBool(m_ARPluginLoaded, "ar_plugin_loaded");
    writer.TransferUInt32(m_Hash, "device_info_hash");
    // From here on the values come mostly from FillDetails. Without that call they go out as the
    // constructor left them, since nothing here checks whether it ran.
    writer.TransferString(m_Model, "model");
    writer.TransferString(m_DeviceName, "device_name");
    writer.TransferString(m_Cpu, "cpu");
    writer.TransferUInt32(m_CpuCount, "cpu_count");
    writer.TransferUInt32(kCpuFrequency, "cpu_freq");
    writer.TransferUInt32(m_Ram, "ram");
    writer.TransferUInt32(m_Vram, "vram");
    writer.TransferString(m_Screen, "screen");
    writer.TransferString(m_AppResolution, "app_resolution");
    writer.TransferUInt32(m_Dpi, "dpi");
    writer.TransferString(m_Language, "lang");
    writer.TransferUInt32(m_Sensors, "sensors");
    writer.TransferUInt32(m_Flags, "flags");
    writer.TransferString(m_AppName, "app_name");
    writer.TransferString(m_InstallMode, "app_install_mode");
    writer.TransferString(m_InstallStore, "app_install_store");
    writer.TransferString(m_AppBuildVersion, "app_build_ver");
    writer.TransferString(m_LicenseType, "license_type");
    writer.TransferSInt32(m_GfxDeviceId, "gfx_device_id");
    writer.TransferSInt32(m_GfxVendorId, "gfx_device_vendor_id");
    writer.TransferString(m_GfxName, "gfx_name");
    writer.TransferString(m_GfxVendor, "gfx_vendor");
    writer.TransferString(m_GfxVersion, "gfx_ver");
    writer.TransferString(m_GfxDriver, "gfx_driver");
    writer.TransferUInt32(m_GfxShader, "gfx_shader");
    writer.TransferUInt32(m_GfxApi, "gfx_api");
    writer.TransferUInt32(m_GfxTex, "gfx_tex");
    writer.TransferUInt32(m_GfxRT, "gfx_rt");
    writer.TransferUInt32(m_GfxFlags, "gfx_flags");
    writer.TransferSInt32(m_MaxTextureSize, "max_texture_size");
    writer.TransferUInt32(m_CopyTextureSupport, "copy_texture_support");
    writer.TransferSInt32(m_MaxCubemapSize, "max_cubemap_size");
    writer.TransferSInt32(m_RenderTargetCount, "render_target_count");
}
} // namespace QuarnEngine::Analytics

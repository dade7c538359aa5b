#pragma once
// "deviceInfo": the device, the application build and the graphics hardware, sent when the
// description changes, and a short form with the advertising identifier alone. The hash of the basic
// fields ("os_ver", "app_ver", the engine version, the rooted and development-build flags, the XR
// display's name and model) tells whether the description changed since the last report.
#include "Modules/QuarnAnalytics/Public/Events/BaseAnalyticsEvent.h"

#include <cstdint>
#include <vector>

namespace QuarnEngine::Analytics
{
class DeviceInfoEvent final : public BaseAnalyticsEvent
{
public:
    static constexpr uint32_t kHashSeed = 0x8f37154b;

    // The basic fields from the device and build, and their hash.
    DeviceInfoEvent(const core::string& appVersion, bool debugBuild);
    // The short form.
    struct AdvertisingForm
    {
    };
    DeviceInfoEvent(AdvertisingForm, const core::string& adsId, bool trackingEnabled);

    // Every other member of the full form, from the device, the screen and the graphics record.
    void FillDetails();
    void Transfer(JSONWrite& writer) override;
    // The hash of the basic fields.
    uint32_t ComputeHash() const;

    core::string m_OsVersion;
    core::string m_AppVersion;
    core::string m_EngineVersion; // hashed, not written
    bool m_Rooted = false;
    bool m_DebugBuild = false;
    core::string m_VRDeviceName;
    core::string m_VRDeviceModel;
    std::vector<core::string> m_VRDevices;
    std::vector<core::string> m_BuildTags;
    bool m_ARPluginLoaded = false;
    uint32_t m_Hash = 0;
    core::string m_Model;
    core::string m_DeviceName;
    core::string m_Cpu;
    uint32_t m_CpuCount = 0;
    uint32_t m_Ram = 0;
    uint32_t m_Vram = 0;
    core::string m_Screen;
    core::string m_AppResolution;
    uint32_t m_Dpi = 0;
    core::string m_Language;
    uint32_t m_Sensors = 0;
    uint32_t m_Flags = 0;
    core::string m_AppName;
    core::string m_InstallMode;
    core::string m_InstallStore;
    core::string m_AppBuildVersion;
    core::string m_LicenseType;
    int32_t m_GfxDeviceId = 0;
    int32_t m_GfxVendorId = 0;
    core::string m_GfxName;
    core::string m_GfxVendor;
    core::string m_GfxVersion;
    core::string m_GfxDriver;
    uint32_t m_GfxShader = 0;
    uint32_t m_GfxApi = 0;
    uint32_t m_GfxTex = 0;
    uint32_t m_GfxRT = 0;
    uint32_t m_GfxFlags = 0;
    int32_t m_MaxTextureSize = 0;
    uint32_t m_CopyTextureSupport = 0;
    int32_t m_MaxCubemapSize = 0;
    int32_t m_RenderTargetCount = 0;
    core::string m_AdsId;
    bool m_AdsTracking = false;
    bool m_Detailed = false; // FillDetails ran
};
} // namespace QuarnEngine::Analytics

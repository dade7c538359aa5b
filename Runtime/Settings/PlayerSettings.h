#pragma once
// PlayerSettings (class ID 129): the project's settings as the player reads them: identity, screen
// set-up (orientations, resolutions, colour space, surface options), the splash-screen and VR
// sub-records, the log's stack-trace policy, audio-session and input options, and a long run of
// options for other platforms that this player only carries through load and save. Loaded from the
// first data file into slot 0 of the manager table and kept until the last step of shutdown.
// Readers take GetPlayerSettings() and read the member of the field they need.
//
// Threads: main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Settings/SplashScreenSettings.h"
#include "Runtime/Settings/VRSettings.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// The five aspect-ratio switches, stored as one byte each in the order 4:3, 5:4, 16:10, 16:9, others.
struct AspectRatios
{
    bool m_4x3 = true;
    bool m_5x4 = true;
    bool m_16x10 = true;
    bool m_16x9 = true;
    bool m_Others = true;
    static const char* GetTypeString() { return "AspectRatios"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class PlayerSettings final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(PlayerSettings, GlobalGameManager)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int16_t kSerializedVersion = 18;
    static constexpr size_t kStackTraceTypeCount = 6; // one per log type

    PlayerSettings(MemLabelId label, ObjectCreationMode mode);

    // Registers the old names of renamed fields and makes the active colour space answer from here.
    static void InitializeClass();
    // Installs the default cursor when the settings are already loaded (nothing draws cursors here).
    static void PostInitializeClass();
    static void CleanupClass();

    void Reset() override;
    // Colour space to 0 or 1, pixel density into 30..1000, six stack-trace entries, the Xbox
    // present threshold at most 100.
    void CheckConsistency() override;
    // Applies the stored stack-trace policy to the log (a kind forced on the command line wins).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // 0 portrait, 1 upside down, 2 landscape right, 3 landscape left; other indices are reported
    // ("orientation out of range") and answer false.
    bool GetAutorotationAllowed(int32_t orientation) const;
    // 1: rendering in linear space.
    int32_t GetColorSpace() const { return m_ActiveColorSpace; }
    // The URL the application was last opened with; scripts hear of it when a scripting manager exists.
    void SetAbsoluteURL(const core::string& url);
    const core::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
    SplashScreenSettings& GetSplashScreenSettings() { return m_SplashScreen; }
    const SplashScreenSettings& GetSplashScreenSettings() const { return m_SplashScreen; }

    // Serialized fields, in stored order (the splash fields sit after cursorHotspot).
    GUID productGUID;
    bool AndroidProfiler = false;
    bool AndroidFilterTouchesWhenObscured = false;
    bool AndroidEnableSustainedPerformanceMode = false;
    int32_t defaultScreenOrientation = 4;
    int32_t targetDevice = 2;
    bool useOnDemandResources = false;
    int32_t accelerometerFrequency = 60;
    core::string companyName;
    core::string productName;
    PPtr<Object> defaultCursor; // a texture
    Vector2f cursorHotspot;
    SplashScreenSettings m_SplashScreen;
    PPtr<Object> m_HolographicTrackingLossScreen; // a texture
    int32_t defaultScreenWidth = 1024;
    int32_t defaultScreenHeight = 768;
    int32_t defaultScreenWidthWeb = 960;
    int32_t defaultScreenHeightWeb = 600;
    int32_t m_StereoRenderingPath = 0;
    int32_t m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool mobileMTRenderingBaked = false; // read, never written
    dynamic_array<int32_t> m_StackTraceTypes;
    int32_t iosShowActivityIndicatorOnLoading = -1;
    int32_t androidShowActivityIndicatorOnLoading = -1;
    int32_t displayResolutionDialog = 0;
    bool iosUseCustomAppBackgroundBehavior = false;
    bool iosAllowHTTPDownload = true;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool preserveFramebufferAlpha = false;
    bool disableDepthAndStencilBuffers = false;
    bool androidStartInFullscreen = true;
    bool androidRenderOutsideSafeArea = true;
    bool androidUseSwappy = false;
    int32_t androidBlitType = 0;
    bool defaultIsNativeResolution = true;
    bool macRetinaSupport = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool muteOtherAudioSources = false;
    bool prepareIOSForRecording = false;        // stored as "Prepare IOS For Recording"
    bool forceIOSSpeakersWhenRecording = false; // stored as "Force IOS Speakers When Recording"
    int32_t deferSystemGesturesMode = 0;
    bool hideHomeButton = false;
    bool submitAnalytics = true;
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool useFlipModelSwapchain = true;
    bool resizableWindow = false;
    bool m_CarriedWindowFlag = false; // stored and carried, never consulted
    core::string macAppStoreCategory;
    bool gpuSkinning = false;
    bool graphicsJobs = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = true;
    bool allowFullscreenSwitch = true;
    int32_t graphicsJobMode = 0;
    int32_t fullscreenMode = 1;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool metalFramebufferOnly = false;
    int32_t xboxOneResolution = 0;
    int32_t xboxOneSResolution = 0;
    int32_t xboxOneXResolution = 3;
    int32_t xboxOneMonoLoggingLevel = 0;
    int32_t xboxOneLoggingLevel = 1;
    bool xboxOneDisableEsram = false;
    uint32_t xboxOnePresentImmediateThreshold = 0;
    int32_t switchQueueCommandMemory = 1048576;
    int32_t switchQueueControlMemory = 16384;
    int32_t switchQueueComputeMemory = 262144;
    int32_t switchNVNShaderPoolsGranularity = 33554432;
    int32_t switchNVNDefaultPoolsGranularity = 16777216;
    int32_t switchNVNOtherPoolsGranularity = 16777216;
    bool vulkanEnableSetSRGBWrite = false;
    AspectRatios m_SupportedAspectRatios;
    core::string bundleVersion;
    dynamic_array<PPtr<Object>> preloadedAssets;
    int32_t metroInputSource = 0;
    bool wsaTransparentSwapchain = false;
    bool m_HolographicPauseOnTrackingLoss = true;
    bool xboxOneDisableKinectGpuReservation = true;
    bool xboxOneEnable7thCore = true;
    VRSettings vrSettings;
    bool isWsaHolographicRemotingEnabled = false;
    bool protectGraphicsMemory = false;
    bool enableFrameTimingStats = false;
    bool useHDRDisplay = false;
    dynamic_array<int32_t> m_ColorGamuts;
    int32_t targetPixelDensity = 0;
    int32_t resolutionScalingMode = 0;
    int32_t androidSupportedAspectRatio = 1;
    float androidMaxAspectRatio = 2.1f;
    core::string cloudProjectId;
    int32_t framebufferDepthMemorylessMode = 0;
    core::string projectName;
    core::string organizationId;
    bool cloudEnabled = false;
    bool enableNativePlatformBackendsForNewInputSystem = false;
    bool disableOldInputManagerSupport = false;
    bool legacyClampBlendShapeWeights = false;

protected:
    ~PlayerSettings() override = default;

private:
    core::string m_AbsoluteURL; // not serialized
};

// The settings in slot 0, for callers that run after the first data file was loaded.
PlayerSettings& GetPlayerSettings();
// Null before loading and after shutdown.
PlayerSettings* GetPlayerSettingsPtr();

/*
 * Holds the project's player settings in one table of stored fields, and passes the loaded values
 * on to the parts of the engine that work from them. Each table entry pairs a member with its
 * stored name and its reset rule, so Reset and Transfer walk the same list in the same order.
 * CheckConsistency brings a few values into range, and AwakeFromLoad hands over the blend-shape
 * clamp, the project identity and the stack-trace kinds. InitializeClass installs two callbacks
 * that look the settings up at each call, so they have an answer even while none are loaded;
 * CleanupClass takes them out again.
 */
#include "Runtime/Settings/PlayerSettings.h"

#include "Modules/QuarnConnect/ConnectProjectIdentity.h"
#include "Modules/QuarnConnect/StoredAnalyticsUserId.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/FramebufferDepthPolicy.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/StackTraceLogType.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/IdentifierTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"

#include <algorithm>
#include <tuple>

QUARN_IMPLEMENT_OBJECT(PlayerSettings, 129, "", TypeFlags::None)

namespace PlayerSettingsCpp
{
// Both bounds are inclusive and apply to targetPixelDensity in CheckConsistency.
constexpr int32_t kMinimumPixelDensity = 30;
constexpr int32_t kMaximumPixelDensity = 1000;
// Unsigned like xboxOnePresentImmediateThreshold, because std::min deduces one type from both
// arguments and a signed constant would not compile there.
constexpr uint32_t kMaximumPresentImmediateThreshold = 100;

int32_t ReadActiveColorSpace()
{
    // Looked up at each call and not cached, since the callback is installed for longer than the
    // settings object need exist. Without settings the answer is -1, which differs from both
    // colour spaces (0 and 1).
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetColorSpace() : -1;
}

int32_t ReadFramebufferDepthMemorylessMode()
{
    // Without settings the answer is 0, the same value Reset gives the field, so a caller cannot
    // tell the two cases apart.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->framebufferDepthMemorylessMode : 0;
}

// Kept at six entries: added ones are 1 (script-only traces), surplus ones dropped.
void ResizeStackTraceTypes(dynamic_array<int32_t>& types)
{
    // Entries already there keep their values: {0, 2} becomes {0, 2, 1, 1, 1, 1}, and of eight
    // entries the first six stay. An array that already has six entries comes out unchanged.
    types.resize(PlayerSettings::kStackTraceTypeCount, 1);
}

void ClearAssets(dynamic_array<PPtr<Object>>& assets)
{
    assets.clear_dealloc();
}

// One gamut: sRGB.
void ResetColorGamuts(dynamic_array<int32_t>& gamuts)
{
    // Emptied before the push, so that repeated resets still leave exactly one entry.
    gamuts.clear_dealloc();
    gamuts.push_back(0);
}

// The stored fields in stored order, each with what Reset does to it: Reset and Transfer both walk
// the table, so a field's name, place, alignment and default are written once.
template <class T, class ResetField> struct Field
{
    // A pointer to member names the field without naming an object, so one shared table serves
    // whichever PlayerSettings is passed to Reset or Transfer.
    T PlayerSettings::*member;
    const char* name;
    // Called as reset(field) from a const method, so a functor used here needs a const call
    // operator. A plain function pointer, as Refilled supplies, works too.
    ResetField reset;
    void Reset(PlayerSettings& settings) const { reset(settings.*member); }
    template <class TransferFunction> void Transfer(TransferFunction& transfer, PlayerSettings& settings) const
    {
        // The name is what name-matching reads and the registered renames go by. It can differ
        // from the member's name, as for prepareIOSForRecording, so renaming the C++ member alone
        // leaves stored data readable.
        transfer.Transfer(settings.*member, name);
    }
};

// The value keeps its own type until it is assigned: "1.0" is held as a character pointer and
// becomes a core::string only when Reset runs, and the literal 0 converts to uint32_t for
// xboxSpeechDB.
template <class Value> struct AssignValue
{
    Value value;
    template <class T> void operator()(T& field) const { field = value; }
};

// Builds a fresh T, so the defaults come from the record's own member initializers. For
// AspectRatios that means all five switches end up true.
struct AssignDefaults
{
    template <class T> void operator()(T& field) const { field = T(); }
};

// Lets identity fields share the Field template: they are transferred like the others, while Reset
// calls this and changes nothing.
struct LeaveAsIs
{
    template <class T> void operator()(T&) const {}
};

// Reset gives it the value.
template <class T, class Value>
Field<T, AssignValue<Value>> Stored(T PlayerSettings::*member, const char* name, Value value)
{
    return {member, name, {value}};
}

// A record Reset gives its type's defaults.
template <class T> Field<T, AssignDefaults> Defaulted(T PlayerSettings::*member, const char* name)
{
    return {member, name, {}};
}

// The project's identity: left as it is by Reset.
template <class T> Field<T, LeaveAsIs> Kept(T PlayerSettings::*member, const char* name)
{
    // Used for the product GUID, the company and product names, the cloud project ID, the project
    // name and the organization ID. cloudEnabled is not among them: Reset turns it off even though
    // the cloud project ID stays.
    return {member, name, {}};
}

// An array Reset refills with its function.
template <class T> Field<T, void (*)(T&)> Refilled(T PlayerSettings::*member, const char* name, void (*refill)(T&))
{
    // T is deduced from the member and from the function's parameter, so a refill function for
    // another array type is rejected at compile time.
    return {member, name, refill};
}

// A texture reference, stored with the texture's type name; Reset clears it.
struct Texture
{
    // The member is a reference to a plain Object, so the type name has to be given by hand in
    // Transfer; otherwise the field would not be described as a texture reference.
    PPtr<Object> PlayerSettings::*member;
    const char* name;
    void Reset(PlayerSettings& settings) const { settings.*member = PPtr<Object>(); }
    template <class TransferFunction> void Transfer(TransferFunction& transfer, PlayerSettings& settings) const
    {
        transfer.TransferWithTypeString(settings.*member, name, CommonTypeName("PPtr<Texture2D>"));
    }
};

// A field read when present and never written.
template <class T, class Initial> struct ReadOnly
{
    T PlayerSettings::*member;
    const char* name;
    Initial initial;
    void Reset(PlayerSettings& settings) const { settings.*member = initial; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer, PlayerSettings& settings) const
    {
        // The condition is settled at compile time for each transfer type, so a writing transfer
        // contains no call for this field. Such an entry adds nothing to written data, and its
        // place in the table must allow for the byte being absent.
        if constexpr (TransferFunction::IsReadingAny())
            transfer.Transfer(settings.*member, name);
    }
};
// Lets the table write ReadOnly{member, name, value} without template arguments; C++17 does not
// deduce them for an aggregate unless a guide like this one is given.
template <class T, class Initial> ReadOnly(T PlayerSettings::*, const char*, Initial) -> ReadOnly<T, Initial>;

// The splash-screen record's fields, stored inline.
struct Splash
{
    // Reset and Transfer are both handed to the splash record itself, so its fields are listed
    // there and take up a single entry in this table.
    void Reset(PlayerSettings& settings) const { settings.GetSplashScreenSettings().Reset(); }
    template <class TransferFunction> void Transfer(TransferFunction& transfer, PlayerSettings& settings) const
    {
        settings.GetSplashScreenSettings().Transfer(transfer);
    }
};

// The stream aligns to four bytes here.
struct Align
{
    // Alignment belongs to the stream and not to the object, so Reset has nothing to do for this
    // entry.
    void Reset(PlayerSettings&) const {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer, PlayerSettings&) const
    {
        transfer.Align();
    }
};
constexpr Align kAlign;

// The order of the entries is the stored layout: moving, adding or removing one shifts everything
// behind it for readers that go by position. Alignment counts as well. The three Android switches
// after the GUID take three bytes from an aligned start, and kAlign skips the fourth so that
// defaultScreenOrientation starts on a multiple of four. legacyClampBlendShapeWeights has to stay
// last, because Transfer asks afterwards whether the last field was read. The tuple is built on
// the first call and shared from then on.
const auto& StoredFields()
{
    // clang-format off
    static const auto kFields = std::make_tuple(
        Kept(&PlayerSettings::productGUID, "productGUID"),
        Stored(&PlayerSettings::AndroidProfiler, "AndroidProfiler", false),
        Stored(&PlayerSettings::AndroidFilterTouchesWhenObscured, "AndroidFilterTouchesWhenObscured", false),
        Stored(&PlayerSettings::AndroidEnableSustainedPerformanceMode, "AndroidEnableSustainedPerformanceMode", false),
        kAlign,
        Stored(&PlayerSettings::defaultScreenOrientation, "defaultScreenOrientation", 4),
        Stored(&PlayerSettings::targetDevice, "targetDevice", 2),
        Stored(&PlayerSettings::useOnDemandResources, "useOnDemandResources", false),
        kAlign,
        Stored(&PlayerSettings::accelerometerFrequency, "accelerometerFrequency", 60),
        kAlign,
        Kept(&PlayerSettings::companyName, "companyName"),
        Kept(&PlayerSettings::productName, "productName"),
        Texture{&PlayerSettings::defaultCursor, "defaultCursor"},
        Stored(&PlayerSettings::cursorHotspot, "cursorHotspot", Vector2f(0.0f, 0.0f)),
        Splash{},
        Texture{&PlayerSettings::m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen"},
        Stored(&PlayerSettings::defaultScreenWidth, "defaultScreenWidth", 1024),
        Stored(&PlayerSettings::defaultScreenHeight, "defaultScreenHeight", 768),
        Stored(&PlayerSettings::defaultScreenWidthWeb, "defaultScreenWidthWeb", 960),
        Stored(&PlayerSettings::defaultScreenHeightWeb, "defaultScreenHeightWeb", 600),
        Stored(&PlayerSettings::m_StereoRenderingPath, "m_StereoRenderingPath", 0),
        Stored(&PlayerSettings::m_ActiveColorSpace, "m_ActiveColorSpace", 0),
        Stored(&PlayerSettings::m_MTRendering, "m_MTRendering", true),
        // Read when present, never written: the byte lies in the padding after m_MTRendering, so both
        // forms end at the same position.
        ReadOnly{&PlayerSettings::mobileMTRenderingBaked, "mobileMTRenderingBaked", false},
        kAlign,
        Refilled(&PlayerSettings::m_StackTraceTypes, "m_StackTraceTypes", &ResizeStackTraceTypes),
        Stored(&PlayerSettings::iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading", -1),
        Stored(&PlayerSettings::androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading", -1),
        Stored(&PlayerSettings::displayResolutionDialog, "displayResolutionDialog", 0),
        Stored(&PlayerSettings::iosUseCustomAppBackgroundBehavior, "iosUseCustomAppBackgroundBehavior", false),
        Stored(&PlayerSettings::iosAllowHTTPDownload, "iosAllowHTTPDownload", true),
        Stored(&PlayerSettings::allowedAutorotateToPortrait, "allowedAutorotateToPortrait", true),
        Stored(&PlayerSettings::allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown", true),
        Stored(&PlayerSettings::allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight", true),
        Stored(&PlayerSettings::allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft", true),
        Stored(&PlayerSettings::useOSAutorotation, "useOSAutorotation", true),
        Stored(&PlayerSettings::use32BitDisplayBuffer, "use32BitDisplayBuffer", true),
        Stored(&PlayerSettings::preserveFramebufferAlpha, "preserveFramebufferAlpha", false),
        Stored(&PlayerSettings::disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers", false),
        Stored(&PlayerSettings::androidStartInFullscreen, "androidStartInFullscreen", true),
        Stored(&PlayerSettings::androidRenderOutsideSafeArea, "androidRenderOutsideSafeArea", true),
        Stored(&PlayerSettings::androidUseSwappy, "androidUseSwappy", false),
        kAlign,
        Stored(&PlayerSettings::androidBlitType, "androidBlitType", 0),
        kAlign,
        Stored(&PlayerSettings::defaultIsNativeResolution, "defaultIsNativeResolution", true),
        Stored(&PlayerSettings::macRetinaSupport, "macRetinaSupport", true),
        Stored(&PlayerSettings::runInBackground, "runInBackground", false),
        Stored(&PlayerSettings::captureSingleScreen, "captureSingleScreen", false),
        Stored(&PlayerSettings::muteOtherAudioSources, "muteOtherAudioSources", false),
        Stored(&PlayerSettings::prepareIOSForRecording, "Prepare IOS For Recording", false),
        Stored(&PlayerSettings::forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording", false),
        kAlign,
        Stored(&PlayerSettings::deferSystemGesturesMode, "deferSystemGesturesMode", 0),
        Stored(&PlayerSettings::hideHomeButton, "hideHomeButton", false),
        Stored(&PlayerSettings::submitAnalytics, "submitAnalytics", true),
        Stored(&PlayerSettings::usePlayerLog, "usePlayerLog", true),
        Stored(&PlayerSettings::bakeCollisionMeshes, "bakeCollisionMeshes", false),
        Stored(&PlayerSettings::forceSingleInstance, "forceSingleInstance", false),
        Stored(&PlayerSettings::useFlipModelSwapchain, "useFlipModelSwapchain", true),
        Stored(&PlayerSettings::resizableWindow, "resizableWindow", false),
        Stored(&PlayerSettings::m_CarriedWindowFlag, "m_CarriedWindowFlag", false),
        kAlign,
        Stored(&PlayerSettings::macAppStoreCategory, "macAppStoreCategory", "public.app-category.games"),
        Stored(&PlayerSettings::gpuSkinning, "gpuSkinning", false),
        Stored(&PlayerSettings::graphicsJobs, "graphicsJobs", false),
        Stored(&PlayerSettings::xboxPIXTextureCapture, "xboxPIXTextureCapture", false),
        Stored(&PlayerSettings::xboxEnableAvatar, "xboxEnableAvatar", false),
        Stored(&PlayerSettings::xboxEnableKinect, "xboxEnableKinect", false),
        Stored(&PlayerSettings::xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking", false),
        Stored(&PlayerSettings::xboxEnableFitness, "xboxEnableFitness", false),
        Stored(&PlayerSettings::visibleInBackground, "visibleInBackground", true),
        Stored(&PlayerSettings::allowFullscreenSwitch, "allowFullscreenSwitch", true),
        kAlign,
        Stored(&PlayerSettings::graphicsJobMode, "graphicsJobMode", 0),
        Stored(&PlayerSettings::fullscreenMode, "fullscreenMode", 1),
        kAlign,
        Stored(&PlayerSettings::xboxSpeechDB, "xboxSpeechDB", 0),
        Stored(&PlayerSettings::xboxEnableHeadOrientation, "xboxEnableHeadOrientation", false),
        kAlign,
        Stored(&PlayerSettings::xboxEnableGuest, "xboxEnableGuest", false),
        kAlign,
        Stored(&PlayerSettings::xboxEnablePIXSampling, "xboxEnablePIXSampling", false),
        kAlign,
        Stored(&PlayerSettings::metalFramebufferOnly, "metalFramebufferOnly", false),
        kAlign,
        Stored(&PlayerSettings::xboxOneResolution, "xboxOneResolution", 0),
        Stored(&PlayerSettings::xboxOneSResolution, "xboxOneSResolution", 0),
        Stored(&PlayerSettings::xboxOneXResolution, "xboxOneXResolution", 3),
        Stored(&PlayerSettings::xboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel", 0),
        Stored(&PlayerSettings::xboxOneLoggingLevel, "xboxOneLoggingLevel", 1),
        Stored(&PlayerSettings::xboxOneDisableEsram, "xboxOneDisableEsram", false),
        kAlign,
        Stored(&PlayerSettings::xboxOnePresentImmediateThreshold, "xboxOnePresentImmediateThreshold", 0),
        Stored(&PlayerSettings::switchQueueCommandMemory, "switchQueueCommandMemory", 1048576),
        Stored(&PlayerSettings::switchQueueControlMemory, "switchQueueControlMemory", 16384),
        Stored(&PlayerSettings::switchQueueComputeMemory, "switchQueueComputeMemory", 262144),
        Stored(&PlayerSettings::switchNVNShaderPoolsGranularity, "switchNVNShaderPoolsGranularity", 33554432),
        Stored(&PlayerSettings::switchNVNDefaultPoolsGranularity, "switchNVNDefaultPoolsGranularity", 16777216),
        Stored(&PlayerSettings::switchNVNOtherPoolsGranularity, "switchNVNOtherPoolsGranularity", 16777216),
        kAlign,
        Stored(&PlayerSettings::vulkanEnableSetSRGBWrite, "vulkanEnableSetSRGBWrite", false),
        kAlign,
        Defaulted(&PlayerSettings::m_SupportedAspectRatios, "m_SupportedAspectRatios"),
        Stored(&PlayerSettings::bundleVersion, "bundleVersion", "1.0"),
        Refilled(&PlayerSettings::preloadedAssets, "preloadedAssets", &ClearAssets),
        Stored(&PlayerSettings::metroInputSource, "metroInputSource", 0),
        Stored(&PlayerSettings::wsaTransparentSwapchain, "wsaTransparentSwapchain", false),
        kAlign,
        Stored(&PlayerSettings::m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss", true),
        Stored(&PlayerSettings::xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation", true),
        Stored(&PlayerSettings::xboxOneEnable7thCore, "xboxOneEnable7thCore", true),
        kAlign,
        Defaulted(&PlayerSettings::vrSettings, "vrSettings"),
        kAlign,
        Stored(&PlayerSettings::isWsaHolographicRemotingEnabled, "isWsaHolographicRemotingEnabled", false),
        kAlign,
        Stored(&PlayerSettings::protectGraphicsMemory, "protectGraphicsMemory", false),
        Stored(&PlayerSettings::enableFrameTimingStats, "enableFrameTimingStats", false),
        kAlign,
        Stored(&PlayerSettings::useHDRDisplay, "useHDRDisplay", false),
        kAlign,
        Refilled(&PlayerSettings::m_ColorGamuts, "m_ColorGamuts", &ResetColorGamuts),
        Stored(&PlayerSettings::targetPixelDensity, "targetPixelDensity", 0),
        Stored(&PlayerSettings::resolutionScalingMode, "resolutionScalingMode", 0),
        Stored(&PlayerSettings::androidSupportedAspectRatio, "androidSupportedAspectRatio", 1),
        Stored(&PlayerSettings::androidMaxAspectRatio, "androidMaxAspectRatio", 2.1f),
        kAlign,
        Kept(&PlayerSettings::cloudProjectId, "cloudProjectId"),
        Stored(&PlayerSettings::framebufferDepthMemorylessMode, "framebufferDepthMemorylessMode", 0),
        Kept(&PlayerSettings::projectName, "projectName"),
        Kept(&PlayerSettings::organizationId, "organizationId"),
        Stored(&PlayerSettings::cloudEnabled, "cloudEnabled", false),
        Stored(&PlayerSettings::enableNativePlatformBackendsForNewInputSystem,
               "enableNativePlatformBackendsForNewInputSystem", false),
        Stored(&PlayerSettings::disableOldInputManagerSupport, "disableOldInputManagerSupport", false),
        Stored(&PlayerSettings::legacyClampBlendShapeWeights, "legacyClampBlendShapeWeights", false));
    // clang-format on
    return kFields;
}
} // namespace PlayerSettingsCpp

// The five switches take five bytes, and the closing Align fills them up to eight when they start
// aligned, as they do after the kAlign in front of this record in the table. The stored names are
// ratios such as "4:3", which could not be C++ identifiers.
template <class TransferFunction> void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_4x3, "4:3");
    transfer.Transfer(m_5x4, "5:4");
    transfer.Transfer(m_16x10, "16:10");
    transfer.Transfer(m_16x9, "16:9");
    transfer.Transfer(m_Others, "Others");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(AspectRatios)

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_StackTraceTypes(kMemDynamicArray), preloadedAssets(kMemDynamicArray),
      m_ColorGamuts(kMemDynamicArray), m_AbsoluteURL(kMemString)
{
}

// Each pair holds the old stored name first and the current one second, so a value stored as
// defaultWebScreenWidth is read into the field now named defaultScreenWidthWeb. The two callbacks
// are functions and not values, so they can be installed before any settings are loaded.
void PlayerSettings::InitializeClass()
{
    static const char* const kRenames[][2] = {
        {"defaultWebScreenWidth", "defaultScreenWidthWeb"},
        {"defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"iPhoneBundleVersion", "bundleVersion"},
        {"enableHWStatistics", "submitAnalytics"},
        {"preloadShaders", "keepLoadedShadersAlive"},
        {"Override IPod Music", "muteOtherAudioSources"},
        {"singlePassStereoRendering", "m_StereoRenderingPath"},
    };
    for (const auto& rename : kRenames)
        TransferNameConversions::Register("PlayerSettings", rename[0], rename[1]);
    SetActiveColorSpaceSource(&PlayerSettingsCpp::ReadActiveColorSpace);
    InstallFramebufferDepthPolicy(&PlayerSettingsCpp::ReadFramebufferDepthMemorylessMode);
}

void PlayerSettings::PostInitializeClass()
{
    // The default cursor would be installed here; this player draws no cursor, so there is nothing
    // to install it into.
}

void PlayerSettings::CleanupClass()
{
    // Withdraws both callbacks set in InitializeClass; a callback added there needs its
    // counterpart here.
    SetActiveColorSpaceSource(nullptr);
    InstallFramebufferDepthPolicy(nullptr);
}

void PlayerSettings::Reset()
{
    Super::Reset();
    // The fold over the comma operator runs the entries from first to last. m_AbsoluteURL is not
    // in the table, so it survives a reset.
    std::apply([this](const auto&... field) { (field.Reset(*this), ...); }, PlayerSettingsCpp::StoredFields());
    // The table has just written 0 into m_ActiveColorSpace directly, so the change has to be
    // announced separately, and only after the walk.
    NoteActiveColorSpaceChange();
}

void PlayerSettings::CheckConsistency()
{
    using namespace PlayerSettingsCpp;
    Super::CheckConsistency();
    // Folds every stored value into the two known ones: -1 becomes 0, and 2 becomes 1.
    m_ActiveColorSpace = m_ActiveColorSpace > 0 ? 1 : 0;
    // The reset value 0 lies below the range, so it becomes 30 here; 2000 becomes 1000, and 300
    // stays.
    targetPixelDensity = std::clamp(targetPixelDensity, kMinimumPixelDensity, kMaximumPixelDensity);
    if (m_StackTraceTypes.size() != kStackTraceTypeCount)
        ResizeStackTraceTypes(m_StackTraceTypes);
    m_SplashScreen.CheckConsistency();
    // The field is unsigned, so only the upper bound needs enforcing: 250 becomes 100.
    xboxOnePresentImmediateThreshold = std::min(xboxOnePresentImmediateThreshold, kMaximumPresentImmediateThreshold);
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Reading fills m_ActiveColorSpace through the table without telling anyone, so the change is
    // announced here.
    NoteActiveColorSpaceChange();
    SetLegacyBlendShapeWeightClamp(legacyClampBlendShapeWeights);
    // The online services name their stored files after the project.
    SetConnectCloudProjectId(cloudProjectId);
    SetConnectProductGUID(productGUID);
    // The default cursor is not installed: this player draws no cursor.
    // Loaded data of another length is brought to six entries first, so every log type has a kind.
    if (m_StackTraceTypes.size() != kStackTraceTypeCount)
        PlayerSettingsCpp::ResizeStackTraceTypes(m_StackTraceTypes);
    // Each log type is handled on its own, so one unusable entry is skipped and the others still
    // take effect. The range test comes before the cast, so that no number outside the enumeration
    // reaches the log.
    for (int i = 0; i < kLogTypeCount; ++i)
    {
        const int32_t kind = m_StackTraceTypes[i];
        if (kind < static_cast<int32_t>(StackTraceLogType::None) ||
            kind > static_cast<int32_t>(StackTraceLogType::Full))
            continue; // a value no kind has: the log keeps its current kind
        // SetStackTraceLogType leaves a kind forced on the command line in place.
        SetStackTraceLogType(static_cast<LogType>(i), static_cast<StackTraceLogType>(kind));
    }
}

bool PlayerSettings::GetAutorotationAllowed(int32_t orientation) const
{
    // The indices are fixed meanings and not the stored orientation setting: the reset value of
    // defaultScreenOrientation is 4, which passed in here would be reported as out of range.
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

void PlayerSettings::SetAbsoluteURL(const core::string& url)
{
    // Stored before scripts are told, so GetAbsoluteURL already gives the new address while the
    // event runs. It is also kept when the early returns below mean that no script hears of it.
    m_AbsoluteURL = url;
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation("QuarnEngine.CoreModule.dll", "QuarnEngine", "Application",
                                   "InvokeDeepLinkActivated");
    if (invocation.GetMethod() == nullptr)
        return; // the script API has no deep-link event: nobody can be told
    invocation.AddString(url.c_str());
    invocation.InvokeIfValid();
}

template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // The base class's fields come first in the stream and the table's follow, so this order is
    // part of the stored layout too.
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    // The fold visits the entries strictly from first to last, for reading and writing alike,
    // which keeps both directions in step.
    std::apply([&](const auto&... field) { (field.Transfer(transfer, *this), ...); },
               PlayerSettingsCpp::StoredFields());
    // DidReadLastField speaks of the field transferred just before, so nothing may be transferred
    // between the table walk and this test. When the field is missing, the flag is set to true,
    // although Reset gives false; a value that is present in the data is left alone.
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Data from before the field existed clamped blend-shape weights.
        if (!transfer.DidReadLastField())
            legacyClampBlendShapeWeights = true;
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(PlayerSettings)

PlayerSettings& GetPlayerSettings()
{
    // Returns a reference and so cannot express "not loaded". Code that may run before loading or
    // during shutdown takes GetPlayerSettingsPtr and tests it, as the two callbacks at the top do.
    return *static_cast<PlayerSettings*>(GetManagerFromContext(kPlayerSettingsSlot));
}

PlayerSettings* GetPlayerSettingsPtr()
{
    // The cast is unchecked and relies on this slot holding nothing but a PlayerSettings; a null
    // pointer passes through it as null.
    return static_cast<PlayerSettings*>(GetManagerPtrFromContext(kPlayerSettingsSlot));
}

/*
 * Owns the kit's system and drives the audio objects registered with it. AwakeFromLoad starts the
 * system or restarts it when the settings differ; StartAudioSystem tries outputs through
 * TryStartOutput, builds the channel groups and then lets other parts act through stage callbacks.
 * Each frame, Update starts scheduled sources, visits listeners, sources, reverb zones and mixers
 * in that order, and then updates the kit. Shutdown closes the system but keeps its object for the
 * next start, so members test m_FMODSystem before use. Pause state, DSP time and the registry of
 * plug-in effects are kept here too.
 */
#include "Modules/Audio/Public/AudioManager.h"

#include "Modules/Audio/Public/AudioEffectInternal.h"

#include "Modules/Audio/Generated/AudioScriptingClasses.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(AudioManager, 11, "", TypeFlags::None)

namespace AudioManagerCpp
{
// Upper limits that CheckConsistency puts on the stored settings. Sample rate and buffer size may
// also be 0, which leaves the choice to the kit.
constexpr int32_t kMaxSampleRate = 96000;
constexpr int32_t kMaxDSPBufferSize = 8192;
constexpr int32_t kMaxVirtualVoices = 4095;
constexpr int32_t kMaxRealVoices = 255;
constexpr int32_t kMaxSoftwareInputChannels = 8;
constexpr uint32_t kStreamBufferBytes = 64000;
constexpr uint32_t kStreamThreadStack = 0x20000;
constexpr uint32_t kMixerThreadStack = 0x100000;
constexpr int kRecorderLine = 590;
constexpr int kRecursionDepthLimit = 2;

AudioManager* s_Instance = nullptr;

// Visits every entry; an entry may leave the list (or another may join) during its visit.
template <class T, class Visit> void ForEach(List<T>& list, Visit visit)
{
    for (ListNode<T>* node = list.Front(); node != nullptr;)
    {
        // Fetched before the visit, because an entry that leaves the list during its visit no
        // longer leads on to the next one.
        ListNode<T>* next = list.Next(*node);
        visit(*node->GetData());
        node = next;
    }
}

// The hook is a pointer to a virtual member, so each member's own override runs.
void VisitMembers(AudioManager& manager, AudioMemberKind kind, void (AudioMember::*hook)())
{
    ForEach(manager.GetMembers(kind), [hook](AudioMember& member) { (member.*hook)(); });
}

// -5 gives 0, 48000 stays as it is under a maximum of 96000, and 200000 is cut to 96000.
int32_t ClampNonPositiveToZero(int32_t value, int32_t maximum)
{
    return value <= 0 ? 0 : std::min(value, maximum);
}

// The three-way session record the kit's init takes on platforms that have audio sessions.
struct AudioSessionRecord
{
    int32_t category = 1;
    uint8_t forceSpeakerOutput = 0;
    uint8_t mixWithOtherAudio = 1;
};

// A constant factor of 1 keeps the kit from lowering a sound by distance, whatever channel and
// distance it passes.
float NoKitAttenuation(AudioKit::Channel*, float)
{
    return 1.0f;
}

// Sits on the master group and changes no sound. It counts the frames mixed: a block of 1024 moves
// the shared tick on by 1024, the clock Process compares to find gaps. The copy is needed because
// the unit's output replaces its input.
AudioKit::Result MasterDSPRead(AudioKit::DSPState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    GetEffectHostState().dspTick.fetch_add(length, std::memory_order_relaxed);
    std::memcpy(out, in, sizeof(float) * length * static_cast<size_t>(inChannels));
    return AudioKit::kResultOk;
}

// The recorder output: one driver of its own name, float output.
AudioKit::Result RecorderDriverCount(AudioKit::OutputState*, int32_t* count)
{
    *count = 1;
    return AudioKit::kResultOk;
}

AudioKit::Result RecorderDriverName(AudioKit::OutputState*, int32_t, char* name, int32_t length)
{
    // The kit's buffer length bounds the name, so a longer one is cut and still terminated.
    std::snprintf(name, static_cast<size_t>(length), "%s", AudioManager::kRecorderName);
    return AudioKit::kResultOk;
}

// Opens no device; its one task is to tell the kit that this output takes float samples.
AudioKit::Result RecorderInit(AudioKit::OutputState*, int32_t, uint32_t, int32_t*, int32_t, int32_t* format, int32_t,
                              int32_t, void*)
{
    *format = AudioKit::kSoundFormatPCMFloat;
    return AudioKit::kResultOk;
}

const AudioKit::OutputDescription kRecorderDescription = [] {
    AudioKit::OutputDescription description;
    description.name = AudioManager::kRecorderName;
    description.version = 0x10000;
    description.polling = 0;
    description.getnumdrivers = &RecorderDriverCount;
    description.getdrivername = &RecorderDriverName;
    description.init = &RecorderInit;
    return description;
}();
} // namespace AudioManagerCpp

// Installed around the kit's system (AudioManagerCallbacks.cpp).
void InstallAudioKitMemoryCallbacks();
void InstallAudioKitFileCallbacks(AudioKit::System& system);

// Built on first use and kept apart from the manager, so effect states can hold its address across
// system restarts.
EffectHostState& GetEffectHostState()
{
    static EffectHostState s_State;
    return s_State;
}

// Null while the context's slot is empty, so callers test it before use.
AudioManager* GetAudioManager()
{
    return static_cast<AudioManager*>(GetManagerPtrFromContext(kAudioManagerSlot));
}

AudioManager::AudioManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    SetDefaults();
    // Looked up by name, so this code needs no physics type of its own. A null result makes every
    // automatic velocity mode dynamic.
    m_RigidbodyType = GetTypeManager().FindTypeByName("Rigidbody");
    AudioManagerCpp::s_Instance = this;
    InstallAudioModuleParts(*this);
}

AudioManager::~AudioManager()
{
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->UnregisterSystem(m_SourceTransformSystem);
    // The test keeps an old manager's destruction from wiping the pointer of one created since.
    if (AudioManagerCpp::s_Instance == this)
        AudioManagerCpp::s_Instance = nullptr;
}

void AudioManager::SetDefaults()
{
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_DefaultSpeakerMode = AudioKit::kSpeakerModeStereo;
    // 0 for the rate and both buffer sizes lets TryStartOutput use what the kit reports.
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_AmbisonicDecoderPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    m_RequestedDSPBufferSize = 0;
}

template <class TransferFunction> void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version tells older data apart: up to version 1 the requested buffer size was not
    // stored, so it is taken from m_DSPBufferSize below. Data holding 512 there ends up requesting
    // 512.
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::IsRemapping())
    {
        // The names and their order are the stored format, including the spellings with spaces;
        // changing either breaks the reading of existing data.
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_RolloffScale, "Rolloff Scale");
        transfer.Transfer(m_DopplerFactor, "Doppler Factor");
        transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
        transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
        transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
        transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
        transfer.Transfer(m_AmbisonicDecoderPlugin, "m_AmbisonicDecoderPlugin");
        transfer.Transfer(m_DisableAudio, "m_DisableAudio");
        transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
        // Two bools take two bytes, so the stream is padded before the next integer.
        transfer.Align();
        transfer.Transfer(m_RequestedDSPBufferSize, "m_RequestedDSPBufferSize");
        if constexpr (TransferFunction::IsSafeReading())
        {
            // Such data knew one buffer size, the one asked for.
            if (transfer.IsVersionAtMost(1))
                m_RequestedDSPBufferSize = m_DSPBufferSize;
        }
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AudioManager)

void AudioManager::Reset()
{
    Super::Reset();
    SetDefaults();
    m_CurrentOutputDevice = DeviceIdentifier{};
    m_PreferredOutputDevice = DeviceIdentifier{};
}

// Also run at the head of every output attempt, so values changed since loading are brought into
// range before the kit sees them. Both voice counts stay at 1 or more.
void AudioManager::CheckConsistency()
{
    using namespace AudioManagerCpp;
    Super::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = std::clamp(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = std::clamp(m_DopplerFactor, 0.0f, 10.0f);
    m_DefaultSpeakerMode = std::clamp(m_DefaultSpeakerMode, AudioKit::kSpeakerModeMono, AudioKit::kSpeakerModeMax);
    m_SampleRate = ClampNonPositiveToZero(m_SampleRate, kMaxSampleRate);
    m_DSPBufferSize = ClampNonPositiveToZero(m_DSPBufferSize, kMaxDSPBufferSize);
    m_RequestedDSPBufferSize = ClampNonPositiveToZero(m_RequestedDSPBufferSize, kMaxDSPBufferSize);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, kMaxVirtualVoices);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, kMaxRealVoices);
}

// For calls whose failure ends the current operation: it logs, keeps the code and text as the last
// error and answers false. A success leaves the last error as it was. QUARN_AUDIO_KIT_CHECK, by
// contrast, logs and lets the caller go on.
bool AudioManager::CheckKitResult(AudioKit::Result result, const char* message, const char* file, int line)
{
    if (result == AudioKit::kResultOk)
        return true;
    m_LastErrorString = (AudioKit::ErrorString)(result);
    m_LastErrorCode = result;
    const core::string text = Format("%s: \"%s\" (%d)", message, m_LastErrorString.c_str(), result);
    LogWithMode(kModeError, text.c_str(), file, line);
    return false;
}

// ---- start-up ----

bool AudioManager::StartAudioSystem(int32_t outputType)
{
    using namespace AudioManagerCpp;
    if (m_DisableAudio)
        return false;
    // Runs at the first start or after the object was released. A reset finds the closed object
    // still here and goes straight on to setting it up.
    if (m_FMODSystem == nullptr)
    {
        // Installed before System_Create, so that the kit's very first allocations go through them
        // too.
        InstallAudioKitMemoryCallbacks();
        AudioKit::System* system = nullptr;
        if (!CheckKitResult(AudioKit::System_Create(&system), "FMOD failed to create System object ... ", kSourceFile, 675))
            return false;
        m_FMODSystem = system;
        // The registration belongs to the system object, so a new object needs it again.
        m_OutputPluginRegistered = false;
        InstallAudioKitFileCallbacks(*m_FMODSystem);
    }
    // The kit reports nothing of its own debug output; its debug level is never readable here.
    uint32_t version = 0;
    QUARN_AUDIO_KIT_CHECK(m_FMODSystem->getVersion(&version), kSourceFile, 684);

    // A restart on the same object skips this, as the output is already known to it.
    if (!m_OutputPluginRegistered)
    {
        if (!CheckKitResult(m_FMODSystem->registerOutput(&kRecorderDescription, &m_OutputPluginHandle),
                            "FMOD failed to register internal output recorder ... ", kSourceFile, kRecorderLine))
            return false;
        m_OutputPluginRegistered = true;
    }
    if (!CheckKitResult(m_FMODSystem->setStreamBufferSize(kStreamBufferBytes, AudioKit::kTimeUnitRawBytes),
                        "FMOD failed to set stream buffer size ... ", kSourceFile, 699))
        return false;
    if (!CheckKitResult(m_FMODSystem->setCallback(&AudioManager::OnDeviceEvent), "FMOD failed to setup system callbacks ... ",
                        kSourceFile, 704))
        return false;
    if (!CheckKitResult(m_FMODSystem->set3DRolloffCallback(&NoKitAttenuation), "FMOD failed to setup 3D rolloffs ... ",
                        kSourceFile, 709))
        return false;

    // The second attempt runs when the first fails, and goes straight to the driver's own sample
    // rate. For example, a driver that refuses both 96000 and the kit's rate may still open at its
    // native one.
    const bool started = TryStartOutput(false, outputType) || TryStartOutput(true, outputType);
    if (!started)
    {
        // The last resort is an output without sound, which keeps the rest of the audio code
        // running on a working system.
        if (!TryStartOutput(false, AudioKit::kOutputTypeNoSound))
        {
            LogWithMode(kModeError,
                        "Unable to initalize any audio device (even FMOD nosound device), please check your audio "
                        "drivers and/or hardware for malfunction",
                        kSourceFile, 738);
            // The parts let go of their kit objects before the system itself is released. With
            // m_DisableAudio set, later starts return at once.
            ShutdownAudioSystem();
            m_FMODSystem->release();
            m_FMODSystem = nullptr;
            m_DisableAudio = true;
            return false;
        }
        // The flag makes SetApplicationPause try for a real device when the application resumes.
        // Other sessions get a message and stay silent.
        if (IsInteractiveSession())
        {
            PrintConsoleMessage("FMOD failed to initialize any audio devices, running on emulated software output with no "
                                "sound. Please check your audio drivers and/or hardware for malfunction.\n");
            m_NoSoundFallback = true;
        }
        else
            PrintConsoleMessage("FMOD initialized on nosound output\n");
    }

    // This group is the kit's own, which is why ReleaseChannelGroups just forgets the pointer.
    if (!CheckKitResult(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster),
                        "FMOD failed to setup master channel groups ... ", kSourceFile, 766))
        return false;

    int32_t sampleRate = 0, outputChannels = 0;
    QUARN_AUDIO_KIT_CHECK(m_FMODSystem->getSoftwareFormat(&sampleRate, NULL, &outputChannels, NULL, NULL, NULL), kSourceFile, 779);
    uint32_t bufferLength = 0;
    m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr);
    uint32_t clockHi = 0, clockLo = 0;
    m_FMODSystem->getDSPClock(&clockHi, &clockLo);
    EffectHostState& host = GetEffectHostState();
    // Seeded before the master DSP is added, because a later store would overwrite ticks the mixer
    // thread had already counted. The clock comes in two halves: high 1 and low 5 make 4294967301.
    host.sampleRate.store(static_cast<uint32_t>(sampleRate), std::memory_order_relaxed);
    host.dspBufferLength.store(bufferLength, std::memory_order_relaxed);
    host.dspTick.store((static_cast<uint64_t>(clockHi) << 32) + clockLo, std::memory_order_relaxed);

    AudioKit::DSPDescription master;
    std::snprintf(master.name, sizeof(master.name), "%s", "MasterDSP");
    master.read = &MasterDSPRead;
    // A failure here is logged and start-up goes on; the unit is added to the master group if it
    // was created.
    if (QUARN_AUDIO_KIT_CHECK(m_FMODSystem->createDSP(&master, &m_MasterDSP), kSourceFile, 797) == AudioKit::kResultOk)
        QUARN_AUDIO_KIT_CHECK(m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL), kSourceFile, 798);

    const char* const kGroupsFailed = "FMOD failed to setup channel groups ... ";
    // The groups pair two choices: whether listener effects apply, and whether the manager's
    // volume applies.
    if (!CheckKitResult(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), kGroupsFailed,
                        kSourceFile, 809) ||
        !CheckKitResult(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), kGroupsFailed, kSourceFile,
                        814) ||
        !CheckKitResult(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume),
                        kGroupsFailed, kSourceFile, 819) ||
        !CheckKitResult(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), kGroupsFailed,
                        kSourceFile, 824))
        return false;
    // Each volume group hangs under the group that ignores volume, and both of those under the
    // master. A filter on FX_IgnoreVol therefore also reaches the sounds of FX_UseVol, while the
    // volume set on a UseVol group leaves its parent untouched.
    if (!CheckKitResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), kGroupsFailed, kSourceFile, 828) ||
        !CheckKitResult(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), kGroupsFailed, kSourceFile, 832) ||
        !CheckKitResult(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), kGroupsFailed, kSourceFile, 836) ||
        !CheckKitResult(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), kGroupsFailed, kSourceFile,
                        840))
        return false;

    // Needs the finished group tree, since it walks the units below the master's head.
    RerouteReverbUnits();

    // Written again from the settings, over the values TryStartOutput may have lowered.
    // ConfigurationDiffers compares with these, so a driver limited to stereo does not count as a
    // changed setting and cause a reset at every load.
    m_ActiveAudioConfig.speakerMode = m_DefaultSpeakerMode;
    m_ActiveAudioConfig.sampleRate = m_SampleRate;
    m_ActiveAudioConfig.dspBufferSize = m_DSPBufferSize;
    m_ActiveAudioConfig.virtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveAudioConfig.realVoiceCount = m_RealVoiceCount;
    // A started system's clock begins at 0: ticks paused on an earlier one no longer apply.
    m_PausedTicks = 0;
    m_PauseStartTick = 0;
    // A pause still in force carries on from tick 0 of the new clock, so its later end is counted
    // from there.
    m_PauseStarted = m_IsListenerPaused || m_IsApplicationPaused;
    // Run last, so the callbacks find the groups, the host state and the pause state ready.
    RunKitStage(AudioKitStage::Started);
    return true;
}

// One complete attempt to open an output: select it, read the driver, settle speaker mode, buffer
// size and sample rate, then init. Settings given before init decide how the kit opens the device.
// A false answer leaves the system object in place for the next attempt, which goes through all
// steps again.
bool AudioManager::TryStartOutput(bool safeMode, int32_t outputType)
{
    using namespace AudioManagerCpp;
    CheckConsistency();
    const int32_t output = m_DisableAudio ? AudioKit::kOutputTypeNoSound : outputType;
    if (!CheckKitResult(m_FMODSystem->setOutput(output),
                        Format("FMOD was unable to select requested output: %d", output).c_str(), kSourceFile, 1231))
        return false;
    // Platform hooks get their turn between choosing the output and asking for its drivers.
    for (PlatformHook* hook : m_PlatformHooks)
        hook->OnOutputSelected(*this);

    // An output with no drivers fails the attempt quietly; a kit error is logged.
    int32_t driverCount = 0;
    if (!CheckKitResult(m_FMODSystem->getNumDrivers(&driverCount), "FMOD failed to get number of drivers ... ", kSourceFile, 1241) ||
        driverCount == 0)
        return false;
    int32_t driver = 0;
    if (!CheckKitResult(m_FMODSystem->getDriver(&driver), "FMOD failed to get driver the current driver ... ", kSourceFile, 1256))
        return false;
    int32_t driverRate = 0;
    if (!CheckKitResult(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, &driverRate, &m_DriverSpeakerMode),
                        "FMOD failed to get driver capabilities ... ", kSourceFile, 1262))
        return false;

    // Remembered apart from m_DSPBufferSize, which init replaces with the kit's actual size; a
    // changed request could not be recognised from that value.
    m_LastRequestedDSPBufferSize = m_RequestedDSPBufferSize;
    m_DSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveAudioConfig.dspBufferSize = m_RequestedDSPBufferSize;
    m_ActiveAudioConfig.speakerMode = m_DefaultSpeakerMode;
    m_ActiveAudioConfig.sampleRate = m_SampleRate;
    m_ActiveAudioConfig.virtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveAudioConfig.realVoiceCount = m_RealVoiceCount;
    // The smaller mode wins: a setting of 6 on a driver that reports 2 becomes 2, stereo.
    // kSpeakerModeMax is exempt and goes to the kit as it is.
    if (m_ActiveAudioConfig.speakerMode != AudioKit::kSpeakerModeMax && m_DriverSpeakerMode < m_ActiveAudioConfig.speakerMode)
        m_ActiveAudioConfig.speakerMode = m_DriverSpeakerMode;

    // This player has no recording session or other apps' audio to mix with: the plain category.
    AudioSessionRecord session;

    // A refused speaker mode costs a warning and a second try in stereo; the attempt fails if
    // stereo is refused as well.
    if (m_FMODSystem->setSpeakerMode(m_ActiveAudioConfig.speakerMode) != AudioKit::kResultOk)
    {
        LogWithMode(kModeWarning,
                    Format("FMOD could not set speaker mode to the one specified in the project settings (%d). Falling "
                           "back to stereo.",
                           m_DefaultSpeakerMode)
                        .c_str(),
                    kSourceFile, 1352);
        m_ActiveAudioConfig.speakerMode = AudioKit::kSpeakerModeStereo;
        if (!CheckKitResult(m_FMODSystem->setSpeakerMode(AudioKit::kSpeakerModeStereo), "FMOD failed to set speaker mode ... ",
                            kSourceFile, 1354))
            return false;
    }

    uint32_t bufferLength = 0;
    int32_t bufferCount = 0;
    if (!CheckKitResult(m_FMODSystem->getDSPBufferSize(&bufferLength, &bufferCount), "FMOD failed to get number of DSP buffers",
                        kSourceFile, 1364))
        return false;
    // Taken once, before any size is set, because the kit later reports the size it was given.
    // With a default of 1024, asking for 256 and then for 0 brings back 1024.
    if (m_DefaultDSPBufferLength == 0)
        m_DefaultDSPBufferLength = static_cast<int32_t>(bufferLength);
    // At this point m_DSPBufferSize equals the request, so a nonzero request is used as it stands.
    const uint32_t length =
        static_cast<uint32_t>(m_RequestedDSPBufferSize != 0 ? m_DSPBufferSize : m_DefaultDSPBufferLength);
    if (!CheckKitResult(m_FMODSystem->setDSPBufferSize(length, bufferCount), "FMOD failed to set DSP Buffer size ... ", kSourceFile,
                        1373))
        return false;

    int32_t kitRate = 0, format = 0, resampler = 0;
    if (!CheckKitResult(m_FMODSystem->getSoftwareFormat(&kitRate, &format, nullptr, nullptr, &resampler, nullptr),
                        "FMOD failed to get software format ... ", kSourceFile, 1382))
        return false;
    // Three rates are tried in turn: the setting's, the kit's own and the driver's. With a setting
    // of 0 the first is skipped, and safeMode goes directly to the third. The format and resampler
    // are handed back as read, so a step down changes the rate alone.
    bool formatSet = false;
    if (!safeMode && m_SampleRate != 0)
    {
        formatSet = m_FMODSystem->setSoftwareFormat(m_SampleRate, format, 0, kMaxSoftwareInputChannels, resampler) ==
                    AudioKit::kResultOk;
        if (!formatSet)
            LogWithMode(kModeWarning,
                        Format("FMOD failed to set the software format to the custom sample rate %d, trying software "
                               "fallback rate %d",
                               m_SampleRate, kitRate)
                            .c_str(),
                        kSourceFile, 1397);
    }
    if (!safeMode && !formatSet)
    {
        formatSet =
            m_FMODSystem->setSoftwareFormat(kitRate, format, 0, kMaxSoftwareInputChannels, resampler) == AudioKit::kResultOk;
        if (!formatSet)
            LogWithMode(kModeWarning,
                        Format("FMOD failed to set the software format to the previously acquired software sample rate "
                               "%d, trying device driver's system output rate %d",
                               kitRate, driverRate)
                            .c_str(),
                        kSourceFile, 1404);
    }
    if (!formatSet)
    {
        LogWithMode(kModeWarning,
                    Format("Forced to initialize FMOD to to the device driver's system output rate %d, this may impact "
                           "performance and/or give inconsistent experiences compared to selected sample rate %d",
                           driverRate, m_SampleRate != 0 ? m_SampleRate : kitRate)
                        .c_str(),
                    kSourceFile, 1411);
        // No rate is left after this one, so a refusal ends the attempt.
        if (!CheckKitResult(m_FMODSystem->setSoftwareFormat(driverRate, format, 0, kMaxSoftwareInputChannels, resampler),
                            "FMOD failed to set the software format to the device driver's system output rate", kSourceFile,
                            1414))
            return false;
    }

    // Real voices become the kit's software channels; virtual voices are the channel count given
    // to init below.
    if (!CheckKitResult(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount), "FMOD failed to set software channel count ... ",
                        kSourceFile, 1419))
        return false;

    AudioKit::AdvancedSettings advanced;
    // The kit recognises the layout of the structure by this size, so it is set before the call.
    advanced.cbsize = sizeof(advanced);
    // Stack sizes have to be known before init, which starts the stream and mixer threads.
    advanced.stackSizeStream = kStreamThreadStack;
    advanced.stackSizeMixer = kMixerThreadStack;
    m_FMODSystem->setAdvancedSettings(&advanced);

    if (!CheckKitResult(m_FMODSystem->init(m_VirtualVoiceCount, 0, &session), "FMOD failed to initialize the output device.",
                        kSourceFile, 1475))
        return false;
    // Replaces the request with the size the kit really runs, which then goes into the active
    // configuration.
    if (m_FMODSystem->getDSPBufferSize(&bufferLength, nullptr) == AudioKit::kResultOk)
        m_DSPBufferSize = static_cast<int32_t>(bufferLength);
    return true;
}

// Moves reverb units that feed the master head's parent, and so bypass the master group, to an
// input two steps below that head. Their sound then passes through the master group like any
// other. If a link of the chain is missing, the graph stays as it is.
void AudioManager::RerouteReverbUnits()
{
    if (m_ChannelGroup_FMODMaster == nullptr)
        return;
    m_FMODSystem->update();
    AudioKit::DSP* dspMaster = nullptr;
    QUARN_AUDIO_KIT_CHECK(m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster), kSourceFile, 876);
    if (dspMaster == nullptr)
        return;
    int32_t outputs = 0;
    AudioKit::DSP* dspMasterParent = nullptr;
    // A head without outputs has no parent, so there is nothing beside it to move.
    if (dspMaster->getNumOutputs(&outputs) != AudioKit::kResultOk || outputs == 0)
        return;
    QUARN_AUDIO_KIT_CHECK(dspMaster->getOutput(0, &dspMasterParent, NULL), kSourceFile, 881);
    if (dspMasterParent == nullptr)
        return;
    AudioKit::DSP* dspFirst = nullptr;
    AudioKit::DSP* dspTarget = nullptr;
    QUARN_AUDIO_KIT_CHECK(dspMaster->getInput(0, &dspFirst, NULL), kSourceFile, 886);
    if (dspFirst == nullptr)
        return;
    QUARN_AUDIO_KIT_CHECK(dspFirst->getInput(0, &dspTarget, NULL), kSourceFile, 889);
    if (dspTarget == nullptr)
        return;
    int32_t inputs = 0;
    QUARN_AUDIO_KIT_CHECK(dspMasterParent->getNumInputs(&inputs), kSourceFile, 895);
    for (int32_t n = 0; n < inputs; ++n)
    {
        AudioKit::DSP* dspToBeRerouted = nullptr;
        QUARN_AUDIO_KIT_CHECK(dspMasterParent->getInput(n, &dspToBeRerouted, NULL), kSourceFile, 899);
        if (dspToBeRerouted == nullptr)
            continue;
        char name[32] = {};
        QUARN_AUDIO_KIT_CHECK(dspToBeRerouted->getInfo(name, NULL, NULL, NULL, NULL), kSourceFile, 902);
        // Units are told apart by their kit name, and whatever else feeds the parent keeps its
        // connection.
        if (std::strcmp(name, "SFX Reverb") != 0)
            continue;
        // Drops the outputs and keeps the inputs, so the reverb still receives its sends but is no
        // longer heard directly at the parent once it joins the target.
        QUARN_AUDIO_KIT_CHECK(dspToBeRerouted->disconnectAll(false, true), kSourceFile, 905);
        QUARN_AUDIO_KIT_CHECK(dspTarget->addInput(dspToBeRerouted, NULL), kSourceFile, 906);
    }
}

void AudioManager::ReleaseChannelGroups()
{
    // Pointers to the members, so that each one is cleared after its release. A start that failed
    // midway leaves some null, and those are skipped.
    AudioKit::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume,
                                         &m_ChannelGroup_FX_UseVolume, &m_ChannelGroup_NoFX_UseVolume};
    for (AudioKit::ChannelGroup** group : groups)
    {
        if (*group != nullptr)
            (*group)->release();
        *group = nullptr;
    }
    if (m_MasterDSP != nullptr)
        m_MasterDSP->release();
    m_MasterDSP = nullptr;
    m_ChannelGroup_FMODMaster = nullptr;
}

// Tears down in dependency order: platform hooks and recording, the parts' kit objects, the
// channel groups they played in, then whatever waits for the Released stage. Calling it without a
// system does nothing.
void AudioManager::ShutdownAudioSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    // The next system counts its voice states from the start: no row may stay settled on the old one's.
    m_SourceSpatialTable.UnsettleAll();
    for (PlatformHook* hook : m_PlatformHooks)
        hook->OnKitShutdown();
    if (m_IsRecording)
        StopRecording();
    // Script filters, mixers, sources, playable outputs and sample-provider channels release their
    // kit objects, reverb zones their reverbs; then clips their sounds and the sound manager goes.
    RunKitStage(AudioKitStage::Shutdown);
    ReleaseChannelGroups();
    RunKitStage(AudioKitStage::Released);
    // Closes the system without releasing it. StartAudioSystem can open the same object again, and
    // callers that want it gone release it themselves.
    m_FMODSystem->close();
}

// Restarts on an automatically detected output. A failed start can leave m_FMODSystem null, so
// callers test it again afterwards.
void AudioManager::ResetAudioSystem(int32_t* previousOutputType)
{
    if (m_FMODSystem == nullptr)
        return;
    // Read before the shutdown, while the old output is still selected. Without a system the
    // caller's variable keeps its value.
    if (previousOutputType != nullptr)
        QUARN_AUDIO_KIT_CHECK(m_FMODSystem->getOutput(previousOutputType), kSourceFile, 925);
    ShutdownAudioSystem();
    StartAudioSystem(AudioKit::kOutputTypeAutoDetect);
    RunKitStage(AudioKitStage::Restarted);
    // Marked pending and reported at once. The device flag is left as it was, so the listeners
    // still learn whether a device caused the change.
    m_ConfigChangedPending = true;
    InvokeConfigurationChanged();
}

// The requested buffer size is compared separately, because the other one holds what the kit
// chose: a request of 0 may stand beside an actual 1024.
bool AudioManager::ConfigurationDiffers() const
{
    const AudioConfig& active = m_ActiveAudioConfig;
    return active.sampleRate != m_SampleRate || active.dspBufferSize != m_DSPBufferSize ||
           active.speakerMode != m_DefaultSpeakerMode || active.virtualVoiceCount != m_VirtualVoiceCount ||
           active.realVoiceCount != m_RealVoiceCount || m_RequestedDSPBufferSize != m_LastRequestedDSPBufferSize;
}

void AudioManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        StartAudioSystem(AudioKit::kOutputTypeAutoDetect);
        // A newly created system starts with the listener not paused; an application pause stays
        // in force.
        m_IsListenerPaused = false;
        UpdatePauseState();
        if (m_FMODSystem == nullptr)
            return;
    }
    else if (ConfigurationDiffers())
    {
        // Like the first start, a reset may end with no system, hence the second test.
        ResetAudioSystem();
        if (m_FMODSystem == nullptr)
            return;
    }
    m_AppliedVolume = m_Volume;
    // The groups are null when start-up failed before creating them. The volume goes to the two
    // UseVol groups alone, so sounds in the IgnoreVol groups keep their level.
    if (m_ChannelGroup_FX_UseVolume != nullptr)
        m_ChannelGroup_FX_UseVolume->setVolume(m_AppliedVolume);
    if (m_ChannelGroup_NoFX_UseVolume != nullptr)
        m_ChannelGroup_NoFX_UseVolume->setVolume(m_AppliedVolume);
    // The engine computes doppler itself from the doppler factor.
    m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale);
}

// The system goes first, while members and effect wrappers still exist for the shutdown callbacks
// to work with. Then the lists are emptied, the wrappers deleted, and the parts told of the end.
void AudioManager::PreDestroyCleanup()
{
    if (m_FMODSystem != nullptr)
    {
        ShutdownAudioSystem();
        m_FMODSystem->release();
        m_FMODSystem = nullptr;
    }
    for (List<AudioMember>& members : m_Members)
        members.Clear();
    for (AudioEffectInternal* effect : m_EffectDefinitions)
        QUARN_DELETE(effect, kMemAudio);
    m_EffectDefinitions.clear();
    RunKitStage(AudioKitStage::Destroying);
    Super::PreDestroyCleanup();
}

// ---- the player loop ----

void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    // Listeners first, so sources measure against this frame's ear.
    StartScheduledSources();
    AudioManagerCpp::VisitMembers(*this, AudioMemberKind::Listener, &AudioMember::OnAudioUpdate);
    // Reverb zones and mixers follow the sources and so work from this frame's source state.
    UpdateSources();
    AudioManagerCpp::VisitMembers(*this, AudioMemberKind::ReverbZone, &AudioMember::OnAudioUpdate);
    if (!m_DisableAudio)
        AudioManagerCpp::VisitMembers(*this, AudioMemberKind::Mixer, &AudioMember::OnAudioUpdate);

    EffectHostState& host = GetEffectHostState();
    int32_t sampleRate = 0;
    m_FMODSystem->getSoftwareFormat(&sampleRate, nullptr, nullptr, nullptr, nullptr, nullptr);
    host.sampleRate.store(static_cast<uint32_t>(sampleRate), std::memory_order_relaxed);
    // The two known bits are rebuilt each frame and the others kept. The paused bit follows the
    // application's pause, not the listener's.
    uint32_t flags = host.flags.load(std::memory_order_relaxed) & ~(EffectHostState::kFlagUpdated | EffectHostState::kFlagPaused);
    flags |= EffectHostState::kFlagUpdated;
    if (m_IsApplicationPaused)
        flags |= EffectHostState::kFlagPaused;
    host.flags.store(flags, std::memory_order_relaxed);

    // After the members, so that what they set this frame takes effect in this update.
    m_FMODSystem->update();
    // A requested reset waits until the kit's update has returned, since it closes the system. The
    // request is cleared first, so one raised during the reset is kept for the next frame.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ResetAudioSystem();
    }
    // Reports changes that came without a reset; after a reset the pending flag is normally clear
    // and this returns at once.
    InvokeConfigurationChanged();
}

// Registers on first call and gives the same number afterwards; a negative value means not
// registered. UpdateSources collects moved transforms once this has been done.
int32_t AudioManager::GetSourceTransformSystem()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (m_SourceTransformSystem < 0 && dispatch != nullptr)
        m_SourceTransformSystem = dispatch->RegisterSystemForClass(
            "AudioSourcePlacement", GetTypeManager().FindTypeByName("AudioSource"),
            TransformChangeKind::kPositionChanged | TransformChangeKind::kRotationChanged |
                TransformChangeKind::kScaleChanged | TransformChangeKind::kParentChanged |
                TransformChangeKind::kAnimatedChange);
    return m_SourceTransformSystem;
}

// The table starts at mode 1, so mode 5 reads entry 4, which is 6 channels. Modes outside 1 to 6,
// a failed query or a missing system count as stereo.
int32_t AudioManager::GetOutputChannelCount() const
{
    int32_t mode = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getSpeakerMode(&mode) != AudioKit::kResultOk)
        return 2;
    constexpr int32_t kChannelsBySpeakerMode[] = {1, 2, 4, 5, 6, 8};
    return mode >= 1 && mode <= 6 ? kChannelsBySpeakerMode[mode - 1] : 2;
}

// Measures the sources together before visiting them, so that each one's update can use the
// result. EndPass closes the pass after the last visit.
void AudioManager::UpdateSources()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch != nullptr && m_SourceTransformSystem >= 0)
    {
        m_MovedTransforms.clear();
        // Fetching also clears the list of changes, so each move reaches the table once. Slots
        // without a transform are skipped.
        dispatch->GetAndClearChangedTransforms(m_SourceTransformSystem, m_MovedTransforms);
        for (const TransformAccess& access : m_MovedTransforms)
            if (Transform* transform = access.hierarchy->slotTransform[access.index])
                m_SourceSpatialTable.TransformMoved(*transform);
    }
    // The active listener is the first; a member that is no ear leaves every source to measure alone.
    const ListNode<AudioMember>* ear = GetMembers(AudioMemberKind::Listener).Front();
    AudioSourceSpatialTable::Frame frame;
    frame.hasListener = ear != nullptr;
    // GetEarPlace also fills the frame's listener position and velocity. With no listener at all
    // the arrays are still measured; any other case skips the pass.
    if (m_SourceMeasurement == AudioSourceMeasurement::InArrays &&
        (ear == nullptr || ear->GetData()->GetEarPlace(frame.listenerPosition, frame.listenerVelocity)))
    {
        const TimeManager* time = GetTimeManagerIfExists();
        frame.invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        frame.dopplerFactor = m_DopplerFactor;
        frame.rolloffScale = m_RolloffScale;
        frame.outputChannels = GetOutputChannelCount();
        if (const AudioListener* listener = GetActiveListener(*this))
            frame.listenerMatrix = listener->GetStoredMatrix();
        // An unread revision reads as a change every pass: no source settles.
        if (m_FMODSystem == nullptr ||
            m_FMODSystem->getVoiceStateRevision(&frame.voiceStateRevision) != AudioKit::kResultOk)
            frame.voiceStateRevision = m_SourceSpatialTable.GetFrame().voiceStateRevision + 1;
        frame.virtualizeEffects = m_VirtualizeEffects;
        frame.hasPhysics = GetPhysicsModule() != nullptr;
        m_SourceSpatialTable.Measure(frame);
    }
    else
        m_SourceSpatialTable.SkipPass();
    AudioManagerCpp::VisitMembers(*this, AudioMemberKind::Source, &AudioMember::OnAudioUpdate);
    m_SourceSpatialTable.EndPass();
}

// Listeners go first here as well, so fixed-mode sources measure against the updated ear. Reverb
// zones, mixers and the kit are left to Update.
void AudioManager::FixedUpdate()
{
    AudioManagerCpp::VisitMembers(*this, AudioMemberKind::Listener, &AudioMember::OnAudioFixedUpdate);
    AudioManagerCpp::VisitMembers(*this, AudioMemberKind::Source, &AudioMember::OnAudioFixedUpdate);
}

// ---- pause and DSP time ----

void AudioManager::SetListenerPause(bool pause)
{
    // Setting the same value again is ignored, which spares the sources a needless notice.
    if (pause == m_IsListenerPaused)
        return;
    m_IsListenerPaused = pause;
    UpdatePauseState();
}

void AudioManager::SetApplicationPause(bool pause)
{
    if (pause == m_IsApplicationPaused)
        return;
    m_IsApplicationPaused = pause;
    if (!pause && m_NoSoundFallback)
    {
        // A device that was missing at start-up is tried again.
        ResetAudioSystem();
        m_NoSoundFallback = false;
    }
    // Comes after any restart, which begins a new clock, so the pause is settled against the clock
    // now running.
    UpdatePauseState();
}

// Treats the listener's and the application's pause as one span. Say the listener pauses at tick
// 1000, the application at 3000, the listener resumes at 4000 and the application at 5000: the
// start stays 1000 and 4000 ticks are added once.
void AudioManager::UpdatePauseState()
{
    const uint64_t clock = GetDSPClock();
    // A flag rather than a zero start tick marks the pause: a pause can begin at tick 0.
    if (m_IsListenerPaused || m_IsApplicationPaused)
    {
        if (!m_PauseStarted)
        {
            m_PauseStartTick = clock;
            m_PauseStarted = true;
        }
    }
    else if (m_PauseStarted)
    {
        m_PausedTicks += clock - m_PauseStartTick;
        m_PauseStartTick = 0;
        m_PauseStarted = false;
    }
    // Sources hear of every call, even when one pause ends while the other still holds.
    AudioManagerCpp::VisitMembers(*this, AudioMemberKind::Source, &AudioMember::OnAudioPauseChanged);
}

// Answers 0 without a system or on a failed query. The high half is widened before the shift,
// which would otherwise lose it.
uint64_t AudioManager::GetDSPClock()
{
    if (m_FMODSystem == nullptr)
        return 0;
    uint32_t hi = 0, lo = 0;
    if (m_FMODSystem->getDSPClock(&hi, &lo) != AudioKit::kResultOk)
        return 0;
    return (static_cast<uint64_t>(hi) << 32) | lo;
}

// Seconds of unpaused output. At 48000 Hz, clock 144000 less 48000 paused ticks gives 2.0.
double AudioManager::GetDSPTime()
{
    const int32_t rate = GetOutputSampleRate();
    // Without a system the rate is 0, and this return keeps it out of the division.
    if (rate <= 0)
        return 0.0;
    // During a pause the time stands still at the tick where it began; that span joins
    // m_PausedTicks when the pause ends.
    const uint64_t now = m_PauseStarted ? m_PauseStartTick : GetDSPClock();
    return static_cast<double>(now - m_PausedTicks) / static_cast<double>(rate);
}

int32_t AudioManager::GetOutputSampleRate()
{
    if (m_FMODSystem == nullptr)
        return 0;
    int32_t rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

// Asks the kit for the size in use now instead of answering from the stored setting.
int32_t AudioManager::GetDSPBufferSize()
{
    if (m_FMODSystem == nullptr)
        return 0;
    uint32_t length = 0;
    QUARN_AUDIO_KIT_CHECK(m_FMODSystem->getDSPBufferSize(&length, NULL), kSourceFile, 1067);
    return static_cast<int32_t>(length);
}

// A positive time is an absolute DSP time, so the paused ticks it leaves out are added back: 2.0 s
// at 48000 Hz with 48000 paused ticks is tick 144000, the inverse of GetDSPTime. Zero or a
// negative time is a delay from now: -0.5 gives the clock plus 24000.
uint64_t AudioManager::ScheduledStartTick(double time, uint32_t outputRate, uint64_t pausedTicks, uint64_t clock)
{
    if (time > 0)
        return static_cast<uint64_t>(time * outputRate) + pausedTicks;
    return static_cast<uint64_t>(-time * outputRate) + clock;
}

void AudioManager::StartScheduledSources()
{
    // Clock and rate are read once for the whole list, so sources scheduled in the same frame are
    // placed against the same tick.
    const uint64_t clock = GetDSPClock();
    // Raised to at least 0 before the cast, which would turn a negative rate into a huge one.
    const uint32_t rate = static_cast<uint32_t>(std::max(GetOutputSampleRate(), 0));
    AudioManagerCpp::ForEach(GetMembers(AudioMemberKind::ScheduledSource),
                             [&](AudioMember& source) { source.OnAudioScheduledStart(*this, clock, rate); });
    // A source stopped meanwhile simply drops out.
    GetMembers(AudioMemberKind::ScheduledSource).Clear();
}

// ---- configuration changes ----

void AudioManager::InvokeConfigurationChanged()
{
    if (!m_ConfigChangedPending)
        return;
    // Both flags are cleared before the callbacks run, so a handler that changes the configuration
    // raises a new report instead of repeating this one.
    const bool deviceWasChanged = m_ConfigChangedByDevice;
    m_ConfigChangedPending = false;
    m_ConfigChangedByDevice = false;
    // Holds the depth before this call. The outer call sees 0 and a nested one 1, and both run; a
    // third sees 2 and logs the error instead. Each path reaches the decrement at the end.
    const int32_t depth = m_ConfigCallbackDepth++;
    if (depth < AudioManagerCpp::kRecursionDepthLimit)
    {
        GetGlobalCallbacks().audioConfigurationChanged.Invoke(deviceWasChanged);
        // Scripts hear it through AudioSettings, while script assemblies are loaded.
        if (GetLoadedCoreScriptingClasses() != nullptr)
            Scripting::QuarnEngine::AudioSettingsProxy::InvokeOnAudioConfigurationChanged(deviceWasChanged);
    }
    else
        LogWithMode(kModeError,
                    "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have "
                    "been aborted after two recursions. Use the deviceWasChanged argument to only call "
                    "AudioSettings.SetConfiguration in response to device changes.",
                    kSourceFile, 999);
    --m_ConfigCallbackDepth;
}

// ---- the listener ----

void AudioManager::SetListenerAttributes(const Vector3f& position, const Vector3f& velocity, const Vector3f& up,
                                         const Vector3f& forward, const float* activeListenerMatrix)
{
    // Without a system the stored matrix is left alone too, not just the kit.
    if (m_FMODSystem == nullptr)
        return;
    const auto kit = [](const Vector3f& v) { return AudioKit::Vector{v.x, v.y, v.z}; };
    const AudioKit::Vector p = kit(position), v = kit(velocity), f = kit(forward), u = kit(up);
    // The kit takes forward before up, the reverse of this method's own parameters.
    m_FMODSystem->set3DListenerAttributes(0, &p, &v, &f, &u);
    // Null means no active listener, and effects go on reading the last matrix stored.
    if (activeListenerMatrix != nullptr)
        std::memcpy(m_SpatializerListenerData.listenerMatrix, activeListenerMatrix,
                    sizeof(m_SpatializerListenerData.listenerMatrix));
}

// Points into the manager itself, so it must not be used after the manager is destroyed.
const SpatializerListenerData* GetManagerSpatializerListenerData()
{
    const AudioManager* manager = GetAudioManager();
    return manager != nullptr ? &manager->GetSpatializerListenerData() : nullptr;
}

// ---- members and parts ----

void AudioManager::Register(AudioMemberKind kind, AudioMember::Handle& handle, bool inFront)
{
    // The place in the list matters for listeners: the one put in front most recently is the
    // active one. Other kinds are visited in list order.
    if (inFront)
        GetMembers(kind).PushFront(handle);
    else
        GetMembers(kind).PushBack(handle);
}

// Callbacks of a stage run in the order added, and one added twice runs twice.
void AudioManager::AddKitCallback(AudioKitStage stage, KitCallback callback)
{
    m_KitCallbacks[static_cast<size_t>(stage)].push_back(callback);
}

void AudioManager::RunKitStage(AudioKitStage stage)
{
    // A callback must not add another to the stage being run, as the array it is called from could
    // move.
    for (KitCallback callback : m_KitCallbacks[static_cast<size_t>(stage)])
        callback(*this);
}

// ---- velocity update mode ----

int32_t AudioManager::GetAutomaticVelocityUpdateMode(GameObject& gameObject) const
{
    const TypeRecord* rigidbody = m_RigidbodyType;
    if (rigidbody == nullptr)
        return kDynamicVelocityUpdate;
    // Starts at the object itself and climbs to the root, because a body on a parent moves its
    // children in fixed steps as well. A listener on a camera below a body is therefore updated in
    // FixedUpdate.
    for (Transform* transform = gameObject.QueryComponent<Transform>(); transform != nullptr;
         transform = transform->GetParent())
    {
        if (transform->GetGameObject().QueryComponentByType(rigidbody) != nullptr)
            return kFixedVelocityUpdate;
    }
    return kDynamicVelocityUpdate;
}

// ---- sounds ----

uint32_t AudioManager::ResourceSoundMode(int32_t soundType, bool streamed, bool compressed)
{
    constexpr int32_t kSoundTypeMPEG = 13;
    constexpr int32_t kSoundTypeRawPCM = 16;
    uint32_t mode = soundType == kSoundTypeMPEG ? 0x8051u : 0x2000051u;
    // Streaming outranks compression: with both asked for, the sound is created as a stream.
    mode |= streamed ? AudioKit::kModeCreateStream
                     : (compressed ? AudioKit::kModeCreateCompressedSample : AudioKit::kModeCreateSample);
    // Raw data has no header to name its format, so the kit must be told not to look for one.
    if (soundType == kSoundTypeRawPCM)
        mode |= AudioKit::kModeOpenRaw;
    return mode;
}

SoundHandle* AudioManager::CreateSoundFromResource(Object&, int32_t, int32_t, int32_t, int32_t, bool, bool, Object*)
{
    // No class of this build supplies the file callbacks such a sound reads its resource through
    // (movies and resource-fed sounds are not built), so none gets one.
    return nullptr;
}

SoundHandle* AudioManager::CreateMovieSound(Object&)
{
    return nullptr;
}

// ---- effect definitions ----

dynamic_array<AudioEffectInternal*> AudioManager::GetEffectDefinitions(uint64_t flagMask)
{
    // The array belongs to the caller, but the wrappers in it stay the manager's. A pointer holds
    // until a later call finds its plug-in gone, or until the manager is cleaned up.
    dynamic_array<AudioEffectInternal*> found(kMemTempAlloc);
    if (m_DisableAudio || m_FMODSystem == nullptr)
        return found;
    // A wrapper lives while its own plug-in still offers its definition: a plug-in that is gone takes
    // its entries along, even where another offers the same name (their callbacks would be unloaded).
    dynamic_array<AudioPluginEffectDefinition*> offered(kMemTempAlloc);
    for (size_t plugin = 0; plugin < GetAudioPluginCount(); ++plugin)
    {
        AudioPluginEffectDefinition** definitions = nullptr;
        const int32_t count = GetAudioPluginEffectDefinitions(plugin, &definitions);
        for (int32_t i = 0; i < count && definitions != nullptr; ++i)
            if (definitions[i] != nullptr)
                offered.push_back(definitions[i]);
    }
    // Compared by the definition's address, not its name, so a reloaded plug-in that offers the
    // same name elsewhere gets a new wrapper.
    for (AudioEffectInternal* effect : m_EffectDefinitions)
        effect->m_Seen = std::find(offered.begin(), offered.end(), effect->GetSource()) != offered.end();
    for (size_t i = 0; i < m_EffectDefinitions.size();)
    {
        if (m_EffectDefinitions[i]->m_Seen)
        {
            ++i;
            continue;
        }
        QUARN_DELETE(m_EffectDefinitions[i], kMemAudio);
        // The last entry fills the gap and the index stays put, so that entry is examined next:
        // removing B from A, B, C gives A, C with C at index 1. The order of the registry may
        // change.
        m_EffectDefinitions[i] = m_EffectDefinitions.back();
        m_EffectDefinitions.pop_back();
    }
    // The first definition of a name wins.
    for (AudioPluginEffectDefinition* definition : offered)
    {
        // Wrappers kept from earlier calls match their own definitions here, so each is wrapped
        // once.
        bool taken = false;
        for (AudioEffectInternal* effect : m_EffectDefinitions)
            taken = taken || std::strncmp(effect->GetName(), definition->name, sizeof(definition->name)) == 0;
        if (taken)
            continue;
        AudioEffectInternal* wrapped = QUARN_NEW_ARGS(AudioEffectInternal, kMemAudio, *definition);
        // A rejected definition is not remembered, so it is wrapped and turned down again at the
        // next call.
        if (wrapped->IsInvalid())
            QUARN_DELETE(wrapped, kMemAudio);
        else
            m_EffectDefinitions.push_back(wrapped);
    }
    // One shared bit is enough to match. A mask of 0 matches nothing but still brings the registry
    // up to date.
    for (AudioEffectInternal* effect : m_EffectDefinitions)
        if ((effect->GetFlags() & flagMask) != 0)
            found.push_back(effect);
    return found;
}

AudioEffectInternal* AudioManager::FindSpatializerEffect(const char* name)
{
    return FindAmbisonicDecoderEffect(name, AudioPluginEffectDefinition::kFlagSpatializer);
}

// The flags passed in decide what is searched, which lets FindSpatializerEffect share this code. A
// null name returns before the registry is refreshed.
AudioEffectInternal* AudioManager::FindAmbisonicDecoderEffect(const char* name, uint64_t flags)
{
    if (name == nullptr)
        return nullptr;
    for (AudioEffectInternal* effect : GetEffectDefinitions(flags))
        if (std::strcmp(effect->GetName(), name) == 0)
            return effect;
    return nullptr;
}

AudioEffectInternal* AudioManager::FindEffectDefinition(const char* name)
{
    // Called for its refresh of m_EffectDefinitions; the empty result is dropped and the search
    // below covers effects of every kind. When audio is disabled or has no system, the refresh
    // does nothing and the registry is searched as it stands.
    GetEffectDefinitions(0);
    for (AudioEffectInternal* effect : m_EffectDefinitions)
        if (name != nullptr && std::strcmp(effect->GetName(), name) == 0)
            return effect;
    return nullptr;
}

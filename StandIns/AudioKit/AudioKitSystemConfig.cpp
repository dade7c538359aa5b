// The system's configuration before init: output and driver, speaker mode, buffer and software
// formats, advanced settings, file system and callbacks, 3D settings and the listeners, output plug-ins,
// version and user data.
#include "StandIns/AudioKit/AudioKitInternal.h"

#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cstdio>

namespace AudioKit
{
namespace
{
// Checks and stores the choices that shape the system, and reads them back. Values that init turns
// into buffers, threads or an open output are refused once the system is initialized, while
// others, such as 3D settings and callbacks, can still change. Setters test their arguments before
// they store, so a refused value usually leaves the old one in place. Drivers come from one of
// three sources, the settings, a fixed no-sound entry or an output plug-in, depending on the
// output chosen. Listener changes are also posted to the mixer as a command.
constexpr uint32_t kMaxDSPBufferLength = 8192;

// Stands in wherever the output has no entry in the settings' driver list. Apart from the name it
// keeps the struct's defaults.
const AudioKitDriver kNoSoundDriver = [] {
    AudioKitDriver driver;
    std::snprintf(driver.name, sizeof(driver.name), "%s", "No sound");
    return driver;
}();

// The gate for values that must not change under a running mixer. The block length, for example,
// sizes the buffers in init and is read by the mixer thread.
Result CheckConfigurable(const SystemImpl* system)
{
    return system->state == SystemState::Initialized ? kResultInitialized : kResultOk;
}

} // namespace

Result System::setOutput(int32_t output)
{
    if (Result r = CheckConfigurable(m_Impl.get()))
        return r;
    // The plug-in type is refused here because it needs a handle as well; setOutputByPlugin sets
    // both.
    if (output != kOutputTypeAutoDetect && output != kOutputTypeNoSound && output != kOutputTypeWavWriter)
        return kResultUnsupported;
    m_Impl->output = output;
    // A driver index belongs to one output's list, so a new output starts again at the first.
    m_Impl->driver = 0;
    return kResultOk;
}

// Before init this is the requested output, afterwards the one really opened: an automatic choice
// can then read back as the WAV writer if the settings send it there.
Result System::getOutput(int32_t* output)
{
    if (output == nullptr)
        return kResultInvalidParam;
    *output = m_Impl->state == SystemState::Initialized ? m_Impl->activeOutput : m_Impl->output;
    return kResultOk;
}

// The settings' count is held to 0 through 8, so 12 reads as 8. With 0, every id is out of range
// for the info and caps queries.
Result System::getNumDrivers(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    SystemImpl& s = *m_Impl;
    if (s.output == kOutputTypePlugin)
    {
        // The count is set to 1 before the plug-in is asked, so a plug-in without the callback has
        // one driver.
        PluginOutput& plugin = s.plugins[s.pluginHandle];
        *count = 1;
        return plugin.description.getnumdrivers != nullptr ? plugin.description.getnumdrivers(&plugin.state, count)
                                                           : kResultOk;
    }
    *count = s.output == kOutputTypeNoSound ? 1 : std::clamp(s.settings.driverCount, 0, 8);
    return kResultOk;
}

Result System::getDriverInfo(int32_t id, char* name, int32_t nameLength, Guid* guid)
{
    int32_t count = 0;
    getNumDrivers(&count);
    // Also keeps the index into the settings' driver array below within the clamped count.
    if (id < 0 || id >= count)
        return kResultInvalidParam;
    SystemImpl& s = *m_Impl;
    if (s.output == kOutputTypePlugin)
    {
        PluginOutput& plugin = s.plugins[s.pluginHandle];
        if (name != nullptr && nameLength > 0)
        {
            // A plug-in that cannot name its drivers lends its own name to them.
            if (plugin.description.getdrivername != nullptr)
                plugin.description.getdrivername(&plugin.state, id, name, nameLength);
            else
                std::snprintf(name, static_cast<size_t>(nameLength), "%s", plugin.description.name);
        }
        // Plug-in drivers have no identifier to give, so the caller gets a default one rather than
        // leftover memory.
        if (guid != nullptr)
            *guid = Guid{};
        return kResultOk;
    }
    const AudioKitDriver& driver = s.output == kOutputTypeNoSound ? kNoSoundDriver : s.settings.drivers[id];
    // Cuts a long name to fit and still ends it with a null: "No sound" in a buffer of 6 becomes
    // "No so". A null buffer or a length of 0 just skips the name.
    if (name != nullptr && nameLength > 0)
        std::snprintf(name, static_cast<size_t>(nameLength), "%s", driver.name);
    if (guid != nullptr)
        *guid = driver.guid;
    return kResultOk;
}

Result System::getDriverCaps(int32_t id, uint32_t* caps, int32_t* outputRate, int32_t* speakerMode)
{
    int32_t count = 0;
    getNumDrivers(&count);
    if (id < 0 || id >= count)
        return kResultInvalidParam;
    const SystemImpl& s = *m_Impl;
    // Plug-ins are not asked about capabilities; they share the no-sound entry's values.
    const AudioKitDriver& driver =
        s.output == kOutputTypeNoSound || s.output == kOutputTypePlugin ? kNoSoundDriver : s.settings.drivers[id];
    if (caps != nullptr)
        *caps = driver.caps;
    if (outputRate != nullptr)
        *outputRate = driver.outputRate;
    if (speakerMode != nullptr)
        *speakerMode = driver.speakerMode;
    return kResultOk;
}

Result System::setDriver(int32_t driver)
{
    int32_t count = 0;
    getNumDrivers(&count);
    // -1 is accepted as the default and stored as 0 below. It passes even when there are no
    // drivers, whereas 0 does not.
    if (driver < -1 || driver >= count)
        return kResultInvalidParam;
    m_Impl->driver = driver < 0 ? 0 : driver;
    const AudioKitSettings& settings = m_Impl->settings;
    // Configured failure, tested after the choice is stored, so getDriver reports the driver even
    // though the call failed. A negative failingDriver matches every driver; with 1, selecting 0
    // succeeds and selecting 1 returns the configured result.
    if (settings.driverSelectResult != kResultOk && (settings.failingDriver < 0 || settings.failingDriver == m_Impl->driver))
        return settings.driverSelectResult;
    return kResultOk;
}

Result System::getDriver(int32_t* driver)
{
    if (driver == nullptr)
        return kResultInvalidParam;
    *driver = m_Impl->driver;
    return kResultOk;
}

Result System::setSpeakerMode(int32_t speakerMode)
{
    if (Result r = CheckConfigurable(m_Impl.get()))
        return r;
    if (speakerMode < kSpeakerModeMono || speakerMode > kSpeakerModeMax)
        return kResultInvalidParam;
    // Imitates a device that takes stereo alone: other valid modes fail as a format error, not as
    // a bad parameter, and the old mode stays.
    if (m_Impl->settings.refuseSpeakerMode && speakerMode != kSpeakerModeStereo)
        return kResultOutputFormat;
    m_Impl->speakerMode = speakerMode;
    return kResultOk;
}

Result System::getSpeakerMode(int32_t* speakerMode)
{
    if (speakerMode == nullptr)
        return kResultInvalidParam;
    *speakerMode = m_Impl->speakerMode;
    return kResultOk;
}

Result System::setDSPBufferSize(uint32_t bufferLength, int32_t numBuffers)
{
    if (Result r = CheckConfigurable(m_Impl.get()))
        return r;
    // Accepts 16 to 8192 frames and 2 to 64 buffers. The length need not be a power of two, so
    // 1000 is valid.
    if (bufferLength < 16 || bufferLength > kMaxDSPBufferLength || numBuffers < 2 || numBuffers > 64)
        return kResultInvalidParam;
    m_Impl->dspBufferLength = bufferLength;
    m_Impl->dspNumBuffers = numBuffers;
    return kResultOk;
}

Result System::getDSPBufferSize(uint32_t* bufferLength, int32_t* numBuffers)
{
    if (bufferLength != nullptr)
        *bufferLength = m_Impl->dspBufferLength;
    if (numBuffers != nullptr)
        *numBuffers = m_Impl->dspNumBuffers;
    return kResultOk;
}

// Stores the whole format or none of it: both checks come before the first assignment.
Result System::setSoftwareFormat(int32_t sampleRate, int32_t format, int32_t numOutputChannels, int32_t maxInputChannels,
                                 int32_t resampleMethod)
{
    if (Result r = CheckConfigurable(m_Impl.get()))
        return r;
    // Zero output channels is valid and leaves the count to init, which takes it from the speaker
    // mode.
    if (sampleRate < 8000 || sampleRate > 192000 || numOutputChannels < 0 || numOutputChannels > kMaxOutputChannels ||
        maxInputChannels < 0 || maxInputChannels > 16)
        return kResultInvalidParam;
    // Imitates a device that runs at its own rate alone: with a driver at 48000, asking for 44100
    // is refused. No-sound and plug-in outputs are exempt, as neither uses the settings' drivers.
    if (m_Impl->settings.refuseRatesButDriver && m_Impl->output != kOutputTypeNoSound &&
        m_Impl->output != kOutputTypePlugin && sampleRate != m_Impl->settings.drivers[m_Impl->driver].outputRate)
        return kResultOutputFormat;
    m_Impl->sampleRate = sampleRate;
    // No format given means float, so the stored value is a real format when it is read back.
    m_Impl->softwareFormat = format == kSoundFormatNone ? kSoundFormatPCMFloat : format;
    m_Impl->outputChannels = numOutputChannels;
    m_Impl->maxInputChannels = maxInputChannels;
    m_Impl->resampler = resampleMethod;
    return kResultOk;
}

Result System::getSoftwareFormat(int32_t* sampleRate, int32_t* format, int32_t* numOutputChannels,
                                 int32_t* maxInputChannels, int32_t* resampleMethod, int32_t* bits)
{
    const SystemImpl& s = *m_Impl;
    if (sampleRate != nullptr)
        *sampleRate = s.sampleRate;
    if (format != nullptr)
        *format = s.softwareFormat;
    // Before init this is the request, where 0 can mean undecided; afterwards it is the count the
    // output was opened with.
    if (numOutputChannels != nullptr)
        *numOutputChannels = s.state == SystemState::Initialized ? s.activeChannels : s.outputChannels;
    if (maxInputChannels != nullptr)
        *maxInputChannels = s.maxInputChannels;
    if (resampleMethod != nullptr)
        *resampleMethod = s.resampler;
    if (bits != nullptr)
        *bits = 32;
    return kResultOk;
}

Result System::setSoftwareChannels(int32_t count)
{
    if (Result r = CheckConfigurable(m_Impl.get()))
        return r;
    // The upper limit matches the one init puts on maxChannels, but 0 is allowed here.
    if (count < 0 || count > 4095)
        return kResultInvalidParam;
    m_Impl->softwareChannels = count;
    return kResultOk;
}

Result System::getSoftwareChannels(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    *count = m_Impl->softwareChannels;
    return kResultOk;
}

// The caller must fill in cbsize first. An exact match is required, so a struct built to another
// layout is refused before any field is read from it.
Result System::setAdvancedSettings(AdvancedSettings* settings)
{
    if (settings == nullptr || settings->cbsize != static_cast<int32_t>(sizeof(AdvancedSettings)))
        return kResultInvalidParam;
    if (Result r = CheckConfigurable(m_Impl.get()))
        return r;
    // Replaces all the fields at once, so start from getAdvancedSettings to change just one. init
    // reads the two thread stack sizes from here, which is why a later change is refused.
    m_Impl->advanced = *settings;
    return kResultOk;
}

Result System::getAdvancedSettings(AdvancedSettings* settings)
{
    // The size is checked on reading too, because the copy below writes the whole struct into the
    // caller's memory.
    if (settings == nullptr || settings->cbsize != static_cast<int32_t>(sizeof(AdvancedSettings)))
        return kResultInvalidParam;
    *settings = m_Impl->advanced;
    // Set again after the copy, so the result can go straight back to setAdvancedSettings even if
    // nothing was stored before.
    settings->cbsize = sizeof(AdvancedSettings);
    return kResultOk;
}

Result System::setStreamBufferSize(uint32_t size, uint32_t unit)
{
    // Size and unit are kept as a pair and not converted here, so a size means nothing without its
    // unit. Both may change after init.
    if (size == 0 || (unit != kTimeUnitMS && unit != kTimeUnitPCM && unit != kTimeUnitPCMBytes && unit != kTimeUnitRawBytes))
        return kResultInvalidParam;
    m_Impl->streamBufferSize = size;
    m_Impl->streamBufferUnit = unit;
    return kResultOk;
}

Result System::getStreamBufferSize(uint32_t* size, uint32_t* unit)
{
    if (size != nullptr)
        *size = m_Impl->streamBufferSize;
    if (unit != nullptr)
        *unit = m_Impl->streamBufferUnit;
    return kResultOk;
}

Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek,
                             void* userAsyncRead, void* userAsyncCancel, int32_t blockAlign)
{
    // Asynchronous reading is refused outright rather than ignored, so a caller that relies on it
    // finds out here.
    if (userAsyncRead != nullptr || userAsyncCancel != nullptr)
        return kResultUnsupported;
    // Open and read must be given together or left out together; one without the other could not
    // deliver a file's data. Close and seek are stored unchecked.
    if ((open == nullptr) != (read == nullptr))
        return kResultInvalidParam;
    m_Impl->file = FileCallbacks{open, close, read, seek};
    return kResultOk;
}

// Null turns the callback off, since update tests it before calling. It is called from inside
// update, on that thread.
Result System::setCallback(SystemCallback callback)
{
    m_Impl->systemCallback = callback;
    return kResultOk;
}

Result System::set3DRolloffCallback(RolloffCallback callback)
{
    m_Impl->rolloffCallback = callback;
    return kResultOk;
}

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    // Written as negated comparisons so that NaN fails too: NaN >= 0 is false, and its negation
    // refuses it. The distance factor must be above zero, while the two scales may be 0.
    if (!(dopplerScale >= 0) || !(distanceFactor > 0) || !(rolloffScale >= 0))
        return kResultInvalidParam;
    m_Impl->dopplerScale = dopplerScale;
    m_Impl->distanceFactor = distanceFactor;
    m_Impl->rolloffScale = rolloffScale;
    return kResultOk;
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
    if (dopplerScale != nullptr)
        *dopplerScale = m_Impl->dopplerScale;
    if (distanceFactor != nullptr)
        *distanceFactor = m_Impl->distanceFactor;
    if (rolloffScale != nullptr)
        *rolloffScale = m_Impl->rolloffScale;
    return kResultOk;
}

// A null argument keeps the previous value, so a caller can move the listener without repeating
// its orientation. There is one listener, number 0.
Result System::set3DListenerAttributes(int32_t listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    if (listener != 0)
        return kResultInvalidParam;
    SystemImpl& s = *m_Impl;
    if (position != nullptr)
        s.listenerPosition = *position;
    if (velocity != nullptr)
        s.listenerVelocity = *velocity;
    if (forward != nullptr)
        s.listenerForward = *forward;
    if (up != nullptr)
        s.listenerUp = *up;
    // The command captures copies, so the mixer's values change between commands and not halfway
    // through a write here. All three go each time, including those this call left alone. Velocity
    // stays on this side.
    const Vector p = s.listenerPosition, f = s.listenerForward, u = s.listenerUp;
    SystemImpl* self = &s;
    s.Post([self, p, f, u] {
        self->mixListenerPosition = p;
        self->mixListenerForward = f;
        self->mixListenerUp = u;
    });
    return kResultOk;
}

Result System::get3DListenerAttributes(int32_t listener, Vector* position, Vector* velocity, Vector* forward, Vector* up)
{
    if (listener != 0)
        return kResultInvalidParam;
    if (position != nullptr)
        *position = m_Impl->listenerPosition;
    if (velocity != nullptr)
        *velocity = m_Impl->listenerVelocity;
    if (forward != nullptr)
        *forward = m_Impl->listenerForward;
    if (up != nullptr)
        *up = m_Impl->listenerUp;
    return kResultOk;
}

// Adds the plug-in without selecting it. The handle is its place in the list, so the first one
// registered gets 0.
Result System::registerOutput(const OutputDescription* description, uint32_t* handle)
{
    if (description == nullptr || handle == nullptr || description->name == nullptr)
        return kResultInvalidParam;
    m_Impl->plugins.push_back(PluginOutput{*description, OutputState{}});
    *handle = static_cast<uint32_t>(m_Impl->plugins.size() - 1);
    return kResultOk;
}

Result System::setOutputByPlugin(uint32_t handle)
{
    // The handle later indexes the list without another check, so an unknown one has to be stopped
    // here.
    if (handle >= m_Impl->plugins.size())
        return kResultInvalidParam;
    if (Result r = CheckConfigurable(m_Impl.get()))
        return r;
    m_Impl->output = kOutputTypePlugin;
    m_Impl->pluginHandle = handle;
    return kResultOk;
}

Result System::getOutputByPlugin(uint32_t* handle)
{
    if (handle == nullptr)
        return kResultInvalidParam;
    // With another output selected the stored handle has no meaning, so the call fails and leaves
    // the caller's variable untouched.
    if (m_Impl->output != kOutputTypePlugin)
        return kResultInvalidParam;
    *handle = m_Impl->pluginHandle;
    return kResultOk;
}

Result System::getVersion(uint32_t* version)
{
    if (version == nullptr)
        return kResultInvalidParam;
    *version = kVersion;
    return kResultOk;
}

Result System::setUserData(void* userData)
{
    m_Impl->userData = userData;
    return kResultOk;
}

Result System::getUserData(void** userData)
{
    if (userData == nullptr)
        return kResultInvalidParam;
    *userData = m_Impl->userData;
    return kResultOk;
}
} // namespace AudioKit

// The system: configuration before init, init and close with their threads, the per-frame update
// (stepped clocking, end callbacks, the device-list callback), groups, DSP units and plays.
#include "StandIns/AudioKit/AudioKitInternal.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <utility>
#include <chrono>
#include <cmath>
#include <cstring>

namespace AudioKit
{
extern std::atomic<int32_t> g_LiveSystems;

namespace
{
constexpr uint32_t kMaxDSPBufferLength = 8192;
constexpr int32_t kMaxOutputChannels = 8;

const AudioKitDriver kNoSoundDriver = [] {
    AudioKitDriver driver;
    std::snprintf(driver.name, sizeof(driver.name), "%s", "No sound");
    return driver;
}();

Result CheckConfigurable(const SystemImpl* system)
{
    return system->state == SystemState::Initialized ? kResultInitialized : kResultOk;
}

} // namespace

Result System_Create(System** system)
{
    if (system == nullptr)
        return kResultInvalidParam;
    System* created = new System();
    created->m_Impl = std::make_unique<SystemImpl>();
    created->m_Impl->owner = created;
    created->m_Impl->settings = GetSettings();
    g_LiveSystems.fetch_add(1);
    *system = created;
    return kResultOk;
}

Result System::release()
{
    close();
    g_LiveSystems.fetch_sub(1);
    delete this;
    return kResultOk;
}

void SystemImpl::Post(std::function<void()> command)
{
    std::lock_guard<std::mutex> lock(commandMutex);
    commands.push_back(std::move(command));
    ++commandSequence;
}

void SystemImpl::Flush()
{
    if (state != SystemState::Initialized || !mixerThread.IsRunning())
    {
        ApplyCommands();
        return;
    }
    if (settings.clock == AudioKitClock::Stepped)
    {
        std::unique_lock<std::mutex> lock(clockMutex);
        requestPending = true;
        clockWake.notify_all();
        clockDone.wait(lock, [&] { return !requestPending; });
        return;
    }
    uint64_t target = 0;
    {
        std::lock_guard<std::mutex> lock(commandMutex);
        target = commandSequence;
    }
    while (appliedSequence.load(std::memory_order_acquire) < target)
        Thread::Sleep(0.001);
}

void SystemImpl::ApplyCommands()
{
    std::vector<std::function<void()>> batch;
    uint64_t sequence = 0;
    {
        std::lock_guard<std::mutex> lock(commandMutex);
        batch.swap(commands);
        sequence = commandSequence;
    }
    for (std::function<void()>& command : batch)
        command();
    appliedSequence.store(sequence, std::memory_order_release);
}

// ---- configuration ----

Result System::setOutput(int32_t output)
{
    if (Result r = CheckConfigurable(m_Impl.get()))
        return r;
    if (output != kOutputTypeAutoDetect && output != kOutputTypeNoSound && output != kOutputTypeWavWriter)
        return kResultUnsupported;
    m_Impl->output = output;
    m_Impl->driver = 0;
    return kResultOk;
}

Result System::getOutput(int32_t* output)
{
    if (output == nullptr)
        return kResultInvalidParam;
    *output = m_Impl->state == SystemState::Initialized ? m_Impl->activeOutput : m_Impl->output;
    return kResultOk;
}

Result System::getNumDrivers(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    SystemImpl& s = *m_Impl;
    if (s.output == kOutputTypePlugin)
    {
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
    if (id < 0 || id >= count)
        return kResultInvalidParam;
    SystemImpl& s = *m_Impl;
    if (s.output == kOutputTypePlugin)
    {
        PluginOutput& plugin = s.plugins[s.pluginHandle];
        if (name != nullptr && nameLength > 0)
        {
            if (plugin.description.getdrivername != nullptr)
                plugin.description.getdrivername(&plugin.state, id, name, nameLength);
            else
                std::snprintf(name, static_cast<size_t>(nameLength), "%s", plugin.description.name);
        }
        if (guid != nullptr)
            *guid = Guid{};
        return kResultOk;
    }
    const AudioKitDriver& driver = s.output == kOutputTypeNoSound ? kNoSoundDriver : s.settings.drivers[id];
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
    if (driver < -1 || driver >= count)
        return kResultInvalidParam;
    m_Impl->driver = driver < 0 ? 0 : driver;
    const AudioKitSettings& settings = m_Impl->settings;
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

Result System::setSoftwareFormat(int32_t sampleRate, int32_t format, int32_t numOutputChannels, int32_t maxInputChannels,
                                 int32_t resampleMethod)
{
    if (Result r = CheckConfigurable(m_Impl.get()))
        return r;
    if (sampleRate < 8000 || sampleRate > 192000 || numOutputChannels < 0 || numOutputChannels > kMaxOutputChannels ||
        maxInputChannels < 0 || maxInputChannels > 16)
        return kResultInvalidParam;
    if (m_Impl->settings.refuseRatesButDriver && m_Impl->output != kOutputTypeNoSound &&
        m_Impl->output != kOutputTypePlugin && sampleRate != m_Impl->settings.drivers[m_Impl->driver].outputRate)
        return kResultOutputFormat;
    m_Impl->sampleRate = sampleRate;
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

Result System::setAdvancedSettings(AdvancedSettings* settings)
{
    if (settings == nullptr || settings->cbsize != static_cast<int32_t>(sizeof(AdvancedSettings)))
        return kResultInvalidParam;
    if (Result r = CheckConfigurable(m_Impl.get()))
        return r;
    m_Impl->advanced = *settings;
    return kResultOk;
}

Result System::getAdvancedSettings(AdvancedSettings* settings)
{
    if (settings == nullptr || settings->cbsize != static_cast<int32_t>(sizeof(AdvancedSettings)))
        return kResultInvalidParam;
    *settings = m_Impl->advanced;
    settings->cbsize = sizeof(AdvancedSettings);
    return kResultOk;
}

Result System::setStreamBufferSize(uint32_t size, uint32_t unit)
{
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
    if (userAsyncRead != nullptr || userAsyncCancel != nullptr)
        return kResultUnsupported;
    if ((open == nullptr) != (read == nullptr))
        return kResultInvalidParam;
    m_Impl->file = FileCallbacks{open, close, read, seek};
    return kResultOk;
}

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

// ---- init, update, close ----

Result System::init(int32_t maxChannels, uint32_t flags, void* extraDriverData)
{
    SystemImpl& s = *m_Impl;
    if (s.state == SystemState::Initialized)
        return kResultInitialized;
    if (maxChannels <= 0 || maxChannels > 4095)
        return kResultInvalidParam;
    const bool noSound = s.output == kOutputTypeNoSound;
    if ((noSound && s.settings.initsFailNoSound) || (!noSound && s.settings.failingInits > 0))
    {
        if (!noSound)
            --s.settings.failingInits;
        return kResultOutputInit;
    }
    s.maxChannels = maxChannels;
    s.activeChannels = s.outputChannels > 0 ? s.outputChannels : std::min(s.speakerMode, kMaxOutputChannels);
    if (Result r = s.OpenOutput())
        return r;

    s.master = new ChannelGroup();
    s.master->m_System = &s;
    s.master->m_Name = "ChannelGroup";
    s.master->m_IsMaster = true;
    s.master->m_MixBuffer.assign(s.dspBufferLength * s.activeChannels, 0.0f);
    MakeGroupNodes(s, *s.master, "ChannelGroup");
    s.groups.push_back(s.master);
    s.mixGroups.push_back(s.master);
    s.mixOutput.assign(s.dspBufferLength * s.activeChannels, 0.0f);
    s.dspClock.store(0);
    s.hostClock = 0;
    s.blocksRequested = 0;
    s.blocksMixed = 0;
    s.mixerQuit = false;
    s.loaderQuit = false;
    s.updates = 0;
    s.state = SystemState::Initialized;

    s.mixerThread.SetName("AudioKit Mixer");
    s.mixerThread.Run(&SystemImpl::MixerEntry, &s, s.advanced.stackSizeMixer);
    s.loaderThread.SetName("AudioKit Loader");
    s.loaderThread.Run(&SystemImpl::LoaderEntry, &s, s.advanced.stackSizeNonBlocking);
    return kResultOk;
}

void* SystemImpl::MixerEntry(void* self)
{
    SystemImpl& s = *static_cast<SystemImpl*>(self);
    FlushDenormalsOnThisThread();
    if (s.settings.mixerStartDelaySeconds > 0)
        Thread::Sleep(s.settings.mixerStartDelaySeconds);
    const uint32_t length = s.dspBufferLength;
    if (s.settings.clock == AudioKitClock::Stepped)
    {
        for (;;)
        {
            uint64_t target = 0;
            {
                std::unique_lock<std::mutex> lock(s.clockMutex);
                s.clockWake.wait(lock, [&] { return s.mixerQuit || s.requestPending; });
                if (s.mixerQuit)
                    break;
                target = s.blocksRequested;
            }
            s.ApplyCommands(); // also when no block is due
            uint64_t mixed = 0;
            {
                std::lock_guard<std::mutex> lock(s.clockMutex);
                mixed = s.blocksMixed;
            }
            for (; mixed < target; ++mixed)
                s.MixBlock();
            {
                std::lock_guard<std::mutex> lock(s.clockMutex);
                s.blocksMixed = mixed;
                s.requestPending = false;
            }
            s.clockDone.notify_all();
        }
        return nullptr;
    }
    const auto start = std::chrono::steady_clock::now();
    uint64_t mixed = 0;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(s.clockMutex);
            if (s.mixerQuit)
                break;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const uint64_t due = static_cast<uint64_t>(elapsed * s.sampleRate) / length;
        // After a stall, catch up by at most a few blocks rather than mixing a burst.
        if (due > mixed + 8)
            mixed = due - 8;
        while (mixed < due)
        {
            s.MixBlock();
            ++mixed;
        }
        std::unique_lock<std::mutex> lock(s.clockMutex);
        s.clockWake.wait_for(lock, std::chrono::duration<double>(0.25 * length / s.sampleRate),
                             [&] { return s.mixerQuit; });
    }
    return nullptr;
}

Result System::advanceClock(uint64_t samples)
{
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    m_Impl->hostClock += samples;
    return kResultOk;
}

Result System::keepOutputFile()
{
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    m_Impl->wavKept = true;
    return kResultOk;
}

std::vector<std::string> System::takeChannelCallRecord()
{
    return std::exchange(m_Impl->channelCalls, {});
}

Result System::mixBlocks(uint32_t blocks)
{
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    const uint64_t length = m_Impl->dspBufferLength;
    m_Impl->hostClock = (m_Impl->hostClock / length + blocks) * length;
    return update();
}

void SystemImpl::EndChannel(Channel* channel, bool raiseCallback)
{
    if (!channel->m_Live || channel->m_Ending)
        return;
    // The callback still sees a live channel (its user data, its sound); a stop from inside it is
    // the same end and does nothing more.
    channel->m_Ending = true;
    if (raiseCallback && channel->m_Callback != nullptr)
        channel->m_Callback(channel, kChannelCallbackEnd, nullptr, nullptr);
    channel->m_Live = false;
    Erase(liveChannels, channel);
    if (channel->m_Sound != nullptr)
        --channel->m_Sound->m_LiveVoices;
    if (channel->m_PlayedDSP != nullptr)
        channel->m_PlayedDSP->m_OnChannel = nullptr;
    Voice* voice = channel->m_Voice;
    channel->m_Voice = nullptr;
    if (voice != nullptr)
    {
        SystemImpl* self = this;
        Post([self, voice] {
            Erase(self->mixVoices, voice);
            delete voice;
        });
    }
}

Result System::update()
{
    SystemImpl& s = *m_Impl;
    if (Result r = CheckInitialized(&s))
        return r;
    ++s.updates;
    if (s.settings.clock == AudioKitClock::Stepped)
    {
        std::unique_lock<std::mutex> lock(s.clockMutex);
        s.blocksRequested = std::max(s.blocksRequested, s.hostClock / s.dspBufferLength);
        s.requestPending = true;
        s.clockWake.notify_all();
        s.clockDone.wait(lock, [&] { return !s.requestPending; });
    }
    if (s.wavFailurePending.exchange(false))
        ErrorString(s.wavFailureText.c_str());
    // Natural ends, in play order, each raised once.
    std::vector<Channel*> ended;
    for (Channel* channel : s.liveChannels)
        if (channel->m_Voice != nullptr && channel->m_Voice->publishedEnded.load(std::memory_order_acquire))
            ended.push_back(channel);
    for (Channel* channel : ended)
        s.EndChannel(channel, true);
    if (s.settings.deviceListChangeAtUpdate != 0 && s.updates == static_cast<uint32_t>(s.settings.deviceListChangeAtUpdate) &&
        s.systemCallback != nullptr)
        s.systemCallback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr);
    return kResultOk;
}

Result System::close()
{
    SystemImpl& s = *m_Impl;
    if (s.state != SystemState::Initialized)
        return kResultOk;
    {
        std::lock_guard<std::mutex> lock(s.clockMutex);
        s.mixerQuit = true;
    }
    s.clockWake.notify_all();
    s.mixerThread.WaitForExit();
    {
        std::lock_guard<std::mutex> lock(s.loaderMutex);
        s.loaderQuit = true;
    }
    s.loaderWake.notify_all();
    s.loaderThread.WaitForExit();
    // The mixer is gone: what it still had queued runs here.
    s.ApplyCommands();
    for (Channel* channel : std::vector<Channel*>(s.liveChannels))
        s.EndChannel(channel, false);
    s.ApplyCommands();
    for (Voice* voice : s.mixVoices)
        delete voice;
    s.mixVoices.clear();
    for (Channel* channel : s.channels)
        delete channel;
    s.channels.clear();
    std::vector<Sound*> sounds;
    {
        std::lock_guard<std::mutex> lock(s.soundsMutex);
        sounds = s.sounds;
    }
    for (Sound* sound : sounds)
        s.DestroySound(sound);
    s.sounds.clear();
    s.DestroyReverbs();
    s.DestroyUnits();
    for (ChannelGroup* group : s.groups)
    {
        delete group->m_Head;
        delete group->m_InputNode;
        delete group;
    }
    s.groups.clear();
    s.mixGroups.clear();
    s.master = nullptr;
    s.CloseOutput();
    s.state = SystemState::Created;
    return kResultOk;
}

Result System::getDSPClock(uint32_t* hi, uint32_t* lo)
{
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    const uint64_t clock = m_Impl->dspClock.load(std::memory_order_acquire);
    if (hi != nullptr)
        *hi = static_cast<uint32_t>(clock >> 32);
    if (lo != nullptr)
        *lo = static_cast<uint32_t>(clock);
    return kResultOk;
}

Result System::getChannelsPlaying(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    *count = static_cast<int32_t>(m_Impl->liveChannels.size());
    return kResultOk;
}

// ---- outputs ----

namespace
{
void WriteLE(uint8_t* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void WavHeader(uint8_t header[44], uint32_t channels, uint32_t rate, uint64_t dataBytes)
{
    const uint32_t data = dataBytes > 0xffffffffull - 36 ? 0xffffffffu - 36 : static_cast<uint32_t>(dataBytes);
    std::memcpy(header, "RIFF", 4);
    WriteLE(header + 4, 36 + data, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    WriteLE(header + 16, 16, 4);
    WriteLE(header + 20, 1, 2); // PCM
    WriteLE(header + 22, channels, 2);
    WriteLE(header + 24, rate, 4);
    WriteLE(header + 28, rate * channels * 2, 4);
    WriteLE(header + 32, channels * 2, 2);
    WriteLE(header + 34, 16, 2);
    std::memcpy(header + 36, "data", 4);
    WriteLE(header + 40, data, 4);
}
} // namespace

Result SystemImpl::OpenOutput()
{
    activePlugin = nullptr;
    wavFailed = false;
    wavKept = !settings.wavKeptOnRequest;
    wavFailureReported = false;
    wavDataBytes = 0;
    if (output == kOutputTypePlugin)
    {
        activeOutput = kOutputTypePlugin;
        activePlugin = &plugins[pluginHandle];
        if (activePlugin->description.init != nullptr)
        {
            int32_t rate = sampleRate, format = kSoundFormatPCMFloat;
            Result r = activePlugin->description.init(&activePlugin->state, driver, 0, &rate, activeChannels, &format,
                                                      static_cast<int32_t>(dspBufferLength), dspNumBuffers, nullptr);
            if (r != kResultOk)
                return kResultOutputInit;
            if (format != kSoundFormatPCMFloat)
                return kResultOutputFormat;
        }
        return kResultOk;
    }
    const bool wav = output == kOutputTypeWavWriter ||
                     (output == kOutputTypeAutoDetect && settings.automaticOutput == AudioKitOutput::WavFile);
    activeOutput = wav ? kOutputTypeWavWriter : (output == kOutputTypeAutoDetect ? kOutputTypeAutoDetect : kOutputTypeNoSound);
    if (!wav)
        return kResultOk;
    wavPath = settings.wavPath;
    if (wavPath.empty())
        return kResultInvalidParam;
    wavTempPath = wavPath + ".part";
    wavFile = std::fopen(wavTempPath.c_str(), "wb");
    uint8_t header[44];
    WavHeader(header, static_cast<uint32_t>(activeChannels), static_cast<uint32_t>(sampleRate), 0);
    if (wavFile == nullptr || std::fwrite(header, 1, sizeof(header), wavFile) != sizeof(header))
    {
        wavFailed = true;
        wavFailureText = Format("The audio output file \"%s\" could not be written: %s", wavTempPath.c_str(),
                                std::strerror(errno))
                             .c_str();
        ErrorString(wavFailureText.c_str());
        wavFailureReported = true;
    }
    return kResultOk;
}

// Mixer thread (or close): one block of the master's float output.
void SystemImpl::WriteOutput(const float* buffer, uint32_t frames)
{
    const uint32_t samples = frames * static_cast<uint32_t>(activeChannels);
    if (activePlugin != nullptr && activePlugin->description.write != nullptr)
        activePlugin->description.write(&activePlugin->state, buffer, frames, activeChannels);
    if (activeOutput != kOutputTypeWavWriter || wavFailed)
        return;
    std::vector<uint8_t> bytes(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
    {
        float v = buffer[i];
        v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
        const int16_t pcm = static_cast<int16_t>(std::lrint(v * 32767.0f));
        bytes[2 * i] = static_cast<uint8_t>(pcm & 0xff);
        bytes[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(pcm) >> 8) & 0xff);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), wavFile) != bytes.size())
    {
        wavFailed = true;
        if (!wavFailureReported.exchange(true))
        {
            wavFailureText = Format("The audio output file \"%s\" could not be written: %s", wavTempPath.c_str(),
                                    std::strerror(errno))
                                 .c_str();
            wavFailurePending = true;
        }
        return;
    }
    wavDataBytes += bytes.size();
}

void SystemImpl::CloseOutput()
{
    if (activePlugin != nullptr && activePlugin->description.close != nullptr)
        activePlugin->description.close(&activePlugin->state);
    activePlugin = nullptr;
    if (wavFile == nullptr)
        return;
    if (!wavKept)
    {
        std::fclose(wavFile);
        wavFile = nullptr;
        std::remove(wavTempPath.c_str());
        return;
    }
    bool ok = !wavFailed;
    if (ok)
    {
        uint8_t header[44];
        WavHeader(header, static_cast<uint32_t>(activeChannels), static_cast<uint32_t>(sampleRate), wavDataBytes);
        ok = std::fseek(wavFile, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof(header), wavFile) == sizeof(header);
    }
    ok = std::fclose(wavFile) == 0 && ok;
    wavFile = nullptr;
    if (ok && std::rename(wavTempPath.c_str(), wavPath.c_str()) != 0)
        ok = false;
    if (!ok)
    {
        if (!wavFailureReported.exchange(true))
            ErrorString(Format("The audio output file \"%s\" could not be written: %s", wavPath.c_str(),
                               std::strerror(errno))
                            .c_str());
        std::remove(wavTempPath.c_str());
    }
}

// ---- groups, DSP units ----

Result System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kResultInvalidParam;
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    *group = m_Impl->master;
    return kResultOk;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return kResultInvalidParam;
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    SystemImpl& s = *m_Impl;
    ChannelGroup* created = new ChannelGroup();
    created->m_System = &s;
    created->m_Name = name != nullptr ? name : "";
    MakeGroupNodes(s, *created, created->m_Name.c_str());
    created->m_MixBuffer.assign(s.dspBufferLength * s.activeChannels, 0.0f);
    s.groups.push_back(created);
    // A new group plays into the master until it is added elsewhere.
    created->m_Parent = s.master;
    s.master->m_Children.push_back(created);
    SystemImpl* self = &s;
    ChannelGroup* master = s.master;
    s.Post([self, created, master] {
        created->m_MixParent = master;
        master->m_MixChildren.push_back(created);
        self->mixGroups.push_back(created);
    });
    *group = created;
    return kResultOk;
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return kResultInvalidParam;
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    DSP* created = new DSP();
    created->m_System = m_Impl.get();
    created->m_Description = *description;
    created->m_Description.name[sizeof(DSPDescription::name) - 1] = '\0';
    if (description->numparameters > 0 && description->paramdesc != nullptr)
        created->m_Parameters.assign(description->paramdesc, description->paramdesc + description->numparameters);
    created->m_Description.numparameters = static_cast<int32_t>(created->m_Parameters.size());
    created->m_Description.paramdesc = created->m_Parameters.data();
    created->m_State.instance = created;
    created->m_State.plugindata = description->userdata;
    created->m_UserData = description->userdata;
    m_Impl->dsps.push_back(created);
    if (description->create != nullptr)
        if (Result r = description->create(&created->m_State))
        {
            m_Impl->dsps.pop_back();
            delete created;
            return r;
        }
    *dsp = created;
    return kResultOk;
}

Result System::createDSPByType(int32_t type, DSP** dsp)
{
    if (dsp == nullptr)
        return kResultInvalidParam;
    *dsp = nullptr;
    const DSPDescription* description = BuiltInDSPDescription(type);
    if (description == nullptr)
        return kResultUnsupported;
    return createDSP(description, dsp);
}

// ---- plays ----

namespace
{
Result MakeChannel(SystemImpl& s, int32_t channelId, bool paused, Channel** out, Voice** voiceOut)
{
    if (out == nullptr)
        return kResultInvalidParam;
    *out = nullptr;
    if (Result r = CheckInitialized(&s))
        return r;
    if (channelId != kChannelFree && channelId != kChannelReuse)
        return kResultInvalidParam;
    if (s.settings.playResult != kResultOk)
        return s.settings.playResult;
    if (static_cast<int32_t>(s.liveChannels.size()) >= s.maxChannels)
        return kResultChannelAlloc;
    Channel* channel = new Channel();
    channel->m_System = &s;
    channel->m_Live = true;
    channel->m_Paused = paused;
    channel->m_Group = s.master;
    Voice* voice = new Voice();
    voice->channel = channel;
    voice->order = s.nextVoiceOrder++;
    voice->paused = paused;
    voice->group = s.master;
    channel->m_Voice = voice;
    s.channels.push_back(channel);
    s.liveChannels.push_back(channel);
    *out = channel;
    *voiceOut = voice;
    return kResultOk;
}
} // namespace

Result System::playSound(int32_t channelId, Sound* sound, bool paused, Channel** channel)
{
    if (channel != nullptr)
        *channel = nullptr;
    if (sound == nullptr || sound->m_Released)
        return kResultInvalidParam;
    if (sound->m_OpenState.load(std::memory_order_acquire) == kOpenStateLoading)
        return kResultNotReady;
    if (sound->m_OpenState.load(std::memory_order_acquire) == kOpenStateError)
        return sound->m_OpenResult != kResultOk ? sound->m_OpenResult : kResultFormat;
    if (sound->m_Kind == Sound::Kind::Container)
        return kResultSubsounds;
    Voice* voice = nullptr;
    if (Result r = MakeChannel(*m_Impl, channelId, paused, channel, &voice))
        return r;
    Channel* c = *channel;
    c->m_Sound = sound;
    ++sound->m_LiveVoices;
    c->m_Mode = sound->m_Mode;
    c->m_Frequency = sound->m_DefaultFrequency;
    c->m_Volume = sound->m_DefaultVolume;
    c->m_Pan = sound->m_DefaultPan;
    c->m_Priority = sound->m_DefaultPriority;
    voice->sound = sound;
    voice->channels = sound->m_Channels;
    // A user-fed stream of no given length plays until stopped.
    voice->length = sound->m_Kind == Sound::Kind::User && sound->m_Length == 0 ? UINT64_MAX : sound->m_Length;
    voice->frequency = c->m_Frequency;
    voice->volume = c->m_Volume;
    voice->pan = c->m_Pan;
    voice->priority = c->m_Priority;
    voice->loop = (sound->m_Mode & (kModeLoopNormal | kModeLoopBidi)) != 0;
    voice->is3D = (sound->m_Mode & kMode3D) != 0;
    voice->loopStart = sound->m_LoopStart;
    voice->loopEnd = sound->m_LoopEnd;
    if (sound->m_Kind != Sound::Kind::Sample)
    {
        voice->reader = CreateFrameReader(sound);
        if (voice->reader == nullptr)
        {
            m_Impl->EndChannel(c, false);
            *channel = nullptr;
            return kResultFileBad;
        }
    }
    SystemImpl* self = m_Impl.get();
    m_Impl->Post([self, voice] { self->mixVoices.push_back(voice); });
    return kResultOk;
}

Result System::playDSP(int32_t channelId, DSP* dsp, bool paused, Channel** channel)
{
    if (channel != nullptr)
        *channel = nullptr;
    if (dsp == nullptr || dsp->m_HeadOf != nullptr)
        return kResultInvalidParam;
    if (dsp->m_OnChannel != nullptr)
        return kResultBadCommand;
    Voice* voice = nullptr;
    if (Result r = MakeChannel(*m_Impl, channelId, paused, channel, &voice))
        return r;
    Channel* c = *channel;
    c->m_PlayedDSP = dsp;
    c->m_Frequency = static_cast<float>(m_Impl->sampleRate);
    dsp->m_OnChannel = c;
    dsp->m_Active = true;
    voice->dsp = dsp;
    voice->channels = m_Impl->activeChannels;
    voice->frequency = c->m_Frequency;
    SystemImpl* self = m_Impl.get();
    m_Impl->Post([self, voice, dsp] {
        dsp->m_MixActive = true;
        self->mixVoices.push_back(voice);
    });
    return kResultOk;
}
} // namespace AudioKit

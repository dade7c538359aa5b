// The system's life: creation and release, the command queue to the mixer thread, init and close with
// their threads, the per-frame update (stepped clocking, end callbacks, the device-list callback) and the
// DSP clock.
#include "StandIns/AudioKit/AudioKitInternal.h"

#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <utility>
#include <chrono>

namespace AudioKit
{
// Drives an audio system from creation to release and passes work between the calling thread and
// the one that mixes. Changes for the mixer are posted as numbered commands and applied in
// batches, and Flush waits until a given number has been applied. Under the stepped clock the host
// clock decides how many blocks are due and update has them mixed; otherwise the mixer thread
// follows real time. After that, update picks up what the mixer published, such as ended voices,
// and raises the callbacks on the calling thread. close stops both threads before it frees
// anything they use.
extern std::atomic<int32_t> g_LiveSystems;

Result System_Create(System** system)
{
    if (system == nullptr)
        return kResultInvalidParam;
    System* created = new System();
    created->m_Impl = std::make_unique<SystemImpl>();
    created->m_Impl->owner = created;
    // The settings are taken once, at creation, so init's countdown of failing inits below changes
    // this system's own member.
    created->m_Impl->settings = GetSettings();
    g_LiveSystems.fetch_add(1);
    *system = created;
    return kResultOk;
}

Result System::release()
{
    // close returns at once on a system that was not initialized, so release works in either
    // state. The object deletes itself, so the caller must not touch the pointer afterwards.
    close();
    g_LiveSystems.fetch_sub(1);
    delete this;
    return kResultOk;
}

// Queue and counter change under one lock, so after three posts the counter is 3 and a batch taken
// at that moment holds everything up to number 3.
void SystemImpl::Post(std::function<void()> command)
{
    std::lock_guard<std::mutex> lock(commandMutex);
    commands.push_back(std::move(command));
    ++commandSequence;
}

// Returns once the commands posted before the call have run. With no mixer thread running, which
// includes mixing on the caller, they run right here.
void SystemImpl::Flush()
{
    if (state != SystemState::Initialized || !mixerThread.IsRunning())
    {
        ApplyCommands();
        return;
    }
    if (settings.clock == AudioKitClock::Stepped)
    {
        // Zero blocks asks for the commands alone: the request below keeps the larger target, so
        // no audio is mixed and the clock does not move.
        RunSteppedRequest(0);
        return;
    }
    // The target is fixed on entry, so commands that other threads post later do not prolong the
    // wait.
    uint64_t target = 0;
    {
        std::lock_guard<std::mutex> lock(commandMutex);
        target = commandSequence;
    }
    while (appliedSequence.load(std::memory_order_acquire) < target)
        Thread::Sleep(0.001);
}

void SystemImpl::RunSteppedRequest(uint64_t blocks)
{
    if (mixesOnCaller)
    {
        MixSteppedOnCaller(blocks);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        // The target can only grow. With 5 blocks already requested, a Flush passing 0 leaves it
        // at 5, and the mixer, which has mixed 5, just applies commands.
        blocksRequested = std::max(blocksRequested, blocks);
        requestPending = true;
    }
    clockWake.notify_all();
    std::unique_lock<std::mutex> lock(clockMutex);
    // The predicate covers a mixer that finishes before this wait begins: requestPending is then
    // already false and the wait returns at once.
    clockDone.wait(lock, [&] { return !requestPending; });
}

// Does on the calling thread what one turn of the stepped mixer loop does, then gives the caller
// its own floating-point mode back. The lock is not held while blocks are mixed.
void SystemImpl::MixSteppedOnCaller(uint64_t blocks)
{
    // The mixer thread's floating-point mode for the blocks, so that they come out the same.
    const uint32_t mode = FlushDenormalsOnThisThread();
    ApplyCommands(); // also when no block is due
    uint64_t mixed = 0;
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        mixed = blocksMixed;
    }
    for (; mixed < blocks; ++mixed)
        MixBlock();
    RestoreFloatMode(mode);
    std::lock_guard<std::mutex> lock(clockMutex);
    blocksMixed = mixed;
}

// Tells update whether a request is worth making, so that an update with no block due and no
// command waiting skips the handover to the mixer.
bool SystemImpl::HasSteppedWork(uint64_t blocks)
{
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        if (blocks > blocksMixed)
            return true;
    }
    std::lock_guard<std::mutex> lock(commandMutex);
    return appliedSequence.load(std::memory_order_acquire) < commandSequence;
}

void SystemImpl::ApplyCommands()
{
    std::vector<std::function<void()>> batch;
    uint64_t sequence = 0;
    {
        std::lock_guard<std::mutex> lock(commandMutex);
        // Swapping the queue out lets the commands run without the lock, so a command may itself
        // post; that one lands in the next batch.
        batch.swap(commands);
        sequence = commandSequence;
    }
    for (std::function<void()>& command : batch)
        command();
    // Stored after the batch has run, not before: Flush takes this number as proof that the
    // commands' effects are complete, and the release pairs with its acquire.
    appliedSequence.store(sequence, std::memory_order_release);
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
    // Configured failures. With failingInits at 2, the first two inits of an output other than
    // no-sound fail and the third goes on. A call refused above for its channel count does not use
    // one up.
    if ((noSound && s.settings.initsFailNoSound) || (!noSound && s.settings.failingInits > 0))
    {
        if (!noSound)
            --s.settings.failingInits;
        return kResultOutputInit;
    }
    s.maxChannels = maxChannels;
    // Must be set before OpenOutput, which passes it to a plug-in or writes it in the file header.
    // An outputChannels of 0 means that the speaker mode's value, capped at the maximum, gives the
    // count.
    s.activeChannels = s.outputChannels > 0 ? s.outputChannels : std::min(s.speakerMode, kMaxOutputChannels);
    // Opened before anything is allocated, so on failure there is no group or thread to undo and
    // the state stays as it was.
    if (Result r = s.OpenOutput())
        return r;

    s.master = new ChannelGroup();
    s.master->m_System = &s;
    s.master->m_Name = "ChannelGroup";
    s.master->m_IsMaster = true;
    // Sized in samples, not frames: 1024 frames of 2 channels take 2048 floats.
    s.master->m_MixBuffer.assign(s.dspBufferLength * s.activeChannels, 0.0f);
    MakeGroupNodes(s, *s.master, "ChannelGroup");
    s.groups.push_back(s.master);
    s.mixGroups.push_back(s.master);
    s.mixOutput.assign(s.dspBufferLength * s.activeChannels, 0.0f);
    s.mixSilence.assign(s.dspBufferLength * s.activeChannels, 0.0f);
    s.dspClock.store(0);
    s.hostClock = 0;
    s.blocksRequested = 0;
    s.blocksMixed = 0;
    s.mixerQuit = false;
    s.loaderQuit = false;
    s.updates = 0;
    s.state = SystemState::Initialized;

    // Decided before the threads start and read again by close, which must know whether there is a
    // mixer thread to wait for.
    s.mixesOnCaller =
        s.settings.clock == AudioKitClock::Stepped && s.settings.steppedMixThread == AudioKitMixThread::Caller;
    if (!s.mixesOnCaller)
    {
        s.mixerThread.SetName("AudioKit Mixer");
        s.mixerThread.Run(&SystemImpl::MixerEntry, &s, s.advanced.stackSizeMixer);
    }
    s.loaderThread.SetName("AudioKit Loader");
    s.loaderThread.Run(&SystemImpl::LoaderEntry, &s, s.advanced.stackSizeNonBlocking);
    return kResultOk;
}

// The mixer thread has two loops. The stepped one sleeps until a request arrives and mixes up to
// its target; the real-time one works out from elapsed time how many blocks are due. Both leave on
// mixerQuit.
void* SystemImpl::MixerEntry(void* self)
{
    SystemImpl& s = *static_cast<SystemImpl*>(self);
    FlushDenormalsOnThisThread();
    if (s.settings.mixerStartDelaySeconds > 0)
        Thread::Sleep(s.settings.mixerStartDelaySeconds);
    const uint32_t length = s.dspBufferLength;
    if (s.settings.clock == AudioKitClock::Stepped)
    {
        // Only this thread writes the count of mixed blocks: it keeps its own copy between requests.
        uint64_t mixed = 0;
        {
            std::lock_guard<std::mutex> lock(s.clockMutex);
            mixed = s.blocksMixed;
        }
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
            for (; mixed < target; ++mixed)
                s.MixBlock();
            {
                std::lock_guard<std::mutex> lock(s.clockMutex);
                s.blocksMixed = mixed;
                // Cleared together with the new count, under the lock, so the thread woken in
                // RunSteppedRequest finds its blocks counted.
                s.requestPending = false;
            }
            s.clockDone.notify_all();
        }
        return nullptr;
    }
    // Taken after the start delay, so the delay does not count as blocks due.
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
        // Whole blocks due since the start. One second at 48000 Hz with 1024 frames gives 46; if
        // only 30 were mixed, the count jumps to 38 and 8 blocks are mixed.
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
        // Sleeps a quarter of a block, about 5.3 ms for 1024 frames at 48000 Hz, but close can end
        // the wait early through mixerQuit.
        s.clockWake.wait_for(lock, std::chrono::duration<double>(0.25 * length / s.sampleRate),
                             [&] { return s.mixerQuit; });
    }
    return nullptr;
}

Result System::advanceClock(uint64_t samples)
{
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    // Mixes nothing itself; the next update does. Part blocks carry over: with 1024 frames a
    // block, two advances of 1000 make 2000, so one block is due.
    m_Impl->hostClock += samples;
    return kResultOk;
}

Result System::keepOutputFile()
{
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    // Has to follow init, since OpenOutput resets this flag from the settings. CloseOutput removes
    // the file if it is still false.
    m_Impl->wavKept = true;
    return kResultOk;
}

std::vector<std::string> System::takeChannelCallRecord()
{
    // Hands the record over and leaves an empty one, so each entry is returned once.
    return std::exchange(m_Impl->channelCalls, {});
}

Result System::mixBlocks(uint32_t blocks)
{
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    const uint64_t length = m_Impl->dspBufferLength;
    // Rounds down to a block boundary before adding. From 1500 with 1024 frames a block, asking
    // for 2 gives (1 + 2) * 1024 = 3072.
    m_Impl->hostClock = (m_Impl->hostClock / length + blocks) * length;
    return update();
}

// Ends a channel once, however many times it is asked. The channel object itself stays; close
// deletes it.
void SystemImpl::EndChannel(Channel* channel, bool raiseCallback)
{
    if (!channel->m_Live || channel->m_Ending)
        return;
    // The callback still sees a live channel (its user data, its sound); a stop from inside it is
    // the same end and does nothing more.
    channel->m_Ending = true;
    ++voiceStateRevision;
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
        // The voice is in the mixer's list, so the mixer's side takes it out and deletes it.
        // Deleting it here could free it in the middle of a block.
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
    if (s.settings.clock == AudioKitClock::Stepped && s.HasSteppedWork(s.hostClock / s.dspBufferLength))
        s.RunSteppedRequest(s.hostClock / s.dspBufferLength);
    if (s.wavFailurePending.exchange(false))
        ErrorString(s.wavFailureText.c_str());
    // Natural ends, in play order, each raised once.
    std::vector<Channel*> ended;
    // Collected first because EndChannel erases from liveChannels. If a callback stops a channel
    // further down this list, EndChannel sees that it is no longer live and skips it.
    for (Channel* channel : s.liveChannels)
        if (channel->m_Voice != nullptr && channel->m_Voice->publishedEnded.load(std::memory_order_acquire))
            ended.push_back(channel);
    for (Channel* channel : ended)
        s.EndChannel(channel, true);
    for (Channel* channel : s.liveChannels)
        if (channel->m_Voice != nullptr)
        {
            const bool isVirtual = channel->m_Voice->publishedVirtual.load(std::memory_order_acquire);
            if (isVirtual != channel->m_SeenVirtual)
            {
                channel->m_SeenVirtual = isVirtual;
                ++s.voiceStateRevision;
            }
        }
    // updates restarts at init and was raised above, so a setting of 1 fires in the first update
    // and 0 turns this off.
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
    // Wakes the mixer from either loop's wait; without it the stepped loop would sleep on and the
    // join below would not return.
    s.clockWake.notify_all();
    if (!s.mixesOnCaller)
        s.mixerThread.WaitForExit();
    {
        std::lock_guard<std::mutex> lock(s.loaderMutex);
        s.loaderQuit = true;
    }
    s.loaderWake.notify_all();
    s.loaderThread.WaitForExit();
    // The mixer is gone: what it still had queued runs here.
    s.ApplyCommands();
    // Works on a copy, since EndChannel erases from liveChannels. No end callback is raised for
    // channels cut off by close.
    for (Channel* channel : std::vector<Channel*>(s.liveChannels))
        s.EndChannel(channel, false);
    // Runs the voice removals that the loop above has just posted. Each takes its voice out of
    // mixVoices before deleting it, so the next loop frees only voices still listed.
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
        // Copied so that the lock is not held while the sounds are destroyed.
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

// The number rises when a channel ends and when update sees a voice turn virtual or real, so a
// caller can compare two readings instead of checking every channel.
Result System::getVoiceStateRevision(uint64_t* revision)
{
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    if (revision == nullptr)
        return kResultInvalidParam;
    *revision = m_Impl->voiceStateRevision;
    return kResultOk;
}

Result System::getDSPClock(uint32_t* hi, uint32_t* lo)
{
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    // Read once, so that both halves belong to the same moment. A clock of 2^32 + 5 gives hi 1 and
    // lo 5.
    const uint64_t clock = m_Impl->dspClock.load(std::memory_order_acquire);
    if (hi != nullptr)
        *hi = static_cast<uint32_t>(clock >> 32);
    if (lo != nullptr)
        *lo = static_cast<uint32_t>(clock);
    return kResultOk;
}

// Counts the channels not yet ended as of the last update; a voice that has run out since then is
// still included. Needs no initialized system.
Result System::getChannelsPlaying(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    *count = static_cast<int32_t>(m_Impl->liveChannels.size());
    return kResultOk;
}
} // namespace AudioKit

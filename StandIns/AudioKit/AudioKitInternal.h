#pragma once
// The kit's inside: kit memory, byte sources, frame readers, voices, the system's state, the command
// queue to the mixer thread and the loader thread's queue.
#include "Runtime/Threads/Thread.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>

namespace AudioKit
{
// Kit memory through the installed callbacks (plain heap without them).
void* KitAlloc(uint32_t size, uint32_t type);
void KitFree(void* pointer, uint32_t type);

struct FileCallbacks
{
    FileOpenCallback open = nullptr;
    FileCloseCallback close = nullptr;
    FileReadCallback read = nullptr;
    FileSeekCallback seek = nullptr;
};

// Encoded bytes: a block of memory (owned or pointed at) or a region of a file read through the file
// callbacks. Reads at an offset are serialised, so the mixer and the loader may share one.
struct ByteSource
{
    ~ByteSource();
    // Reads up to `size` bytes at `offset` (of the region); answers the count read.
    uint32_t ReadAt(uint64_t offset, void* destination, uint32_t size);

    const uint8_t* memory = nullptr;
    void* ownedMemory = nullptr; // kit memory to free
    uint64_t size = 0;           // of the region
    // File form.
    FileCallbacks file;
    void* handle = nullptr;
    void* handleUserData = nullptr;
    uint64_t fileBase = 0; // region start within the file
    std::mutex fileMutex;
};

// Sequential frames of one sound, as float, on the mixer (or loader) thread.
struct FrameReader
{
    virtual ~FrameReader() = default;
    // Up to `frames` frames, interleaved; fewer only at the end of the data.
    virtual uint32_t Read(float* destination, uint32_t frames) = 0;
    virtual bool Seek(uint64_t frame) = 0;
};
// A reader of the sound's data (null when the kind has none or the data is bad).
std::unique_ptr<FrameReader> CreateFrameReader(Sound* sound);
// Converts frames of a PCM format to float.
void ConvertPCMToFloat(const uint8_t* source, int32_t format, uint64_t samples, float* destination);
int32_t BytesPerSample(int32_t format);
// The SSE control bits the mixer sets: flush-to-zero and denormals-are-zero.
constexpr uint32_t kFlushDenormalsBits = 0x8040u;
// The mixer thread's floating-point mode: denormals flushed to zero. Answers the mode before, which
// RestoreFloatMode puts back (a caller mixing on its own thread).
uint32_t FlushDenormalsOnThisThread();
void RestoreFloatMode(uint32_t mode);

// One playing channel's state on the mixer thread.
struct Voice
{
    Channel* channel = nullptr; // for the rolloff callback only
    Sound* sound = nullptr;
    DSP* dsp = nullptr; // playDSP
    uint64_t order = 0;
    int32_t channels = 1;
    uint64_t length = 0;
    uint64_t position = 0; // 32.32 fixed point, frames
    bool paused = false, mute = false, loop = false;
    float volume = 1, frequency = 48000, pan = 0;
    int32_t priority = 128;
    bool is3D = false;
    Vector position3D, velocity3D;
    float minDistance = 1, maxDistance = 10000, spread = 0, panLevel = 1;
    uint32_t loopStart = 0, loopEnd = 0;
    ChannelGroup* group = nullptr;
    uint64_t delay[kDelayTypeCount] = {};
    float reverbSend = 1; // the channel's reverb room level as a gain (0 for -10000 and below)
    bool ended = false;
    std::vector<DSP*> dsps;
    // Decoding through a window of frames (kinds other than Sample).
    std::unique_ptr<FrameReader> reader;
    std::vector<float> window;
    uint64_t windowStart = 0, windowCount = 0, readerPosition = 0;
    std::vector<float> loopHead; // the loop start's frame, for the step across the loop end
    bool loopHeadValid = false;
    std::vector<float> scratch;
    // Published to the main thread.
    std::atomic<uint64_t> publishedPosition{0};
    std::atomic<bool> publishedEnded{false};
    std::atomic<bool> publishedVirtual{false};
    std::atomic<bool> publishedPausedByDelay{false};
};

struct PluginOutput
{
    OutputDescription description;
    OutputState state;
};

enum class SystemState
{
    Created,
    Initialized
};

struct SystemImpl
{
    System* owner = nullptr;
    AudioKitSettings settings;
    std::vector<std::string> channelCalls; // with settings.recordChannelCalls
    SystemState state = SystemState::Created;
    // Configuration (set before init).
    int32_t output = kOutputTypeAutoDetect;
    int32_t driver = 0;
    int32_t speakerMode = kSpeakerModeStereo;
    uint32_t dspBufferLength = 1024;
    int32_t dspNumBuffers = 4;
    int32_t sampleRate = 48000;
    int32_t softwareFormat = kSoundFormatPCMFloat;
    int32_t outputChannels = 0; // 0: from the speaker mode
    int32_t maxInputChannels = 6;
    int32_t resampler = 1;
    int32_t softwareChannels = 64;
    AdvancedSettings advanced{};
    uint32_t streamBufferSize = 16384, streamBufferUnit = kTimeUnitRawBytes;
    FileCallbacks file;
    SystemCallback systemCallback = nullptr;
    RolloffCallback rolloffCallback = nullptr;
    float dopplerScale = 1, distanceFactor = 1, rolloffScale = 1;
    Vector listenerPosition, listenerVelocity, listenerForward{0, 0, 1}, listenerUp{0, 1, 0};
    std::vector<PluginOutput> plugins;
    uint32_t pluginHandle = 0;
    void* userData = nullptr;
    int32_t maxChannels = 0;
    uint32_t updates = 0;

    // Objects (main thread).
    ChannelGroup* master = nullptr;
    std::vector<ChannelGroup*> groups;
    std::vector<DSP*> dsps;
    // Guards `sounds`: the engine's file reader creates sounds from bytes it read on its own thread.
    std::mutex soundsMutex;
    std::vector<Sound*> sounds;
    std::vector<Channel*> channels;     // every channel record of this init
    std::vector<Channel*> liveChannels; // in play order
    uint64_t nextVoiceOrder = 1;

    // Output.
    int32_t activeOutput = kOutputTypeNoSound;
    int32_t activeChannels = 2;
    PluginOutput* activePlugin = nullptr;
    FILE* wavFile = nullptr;
    std::vector<char> wavFileBuffer; // the file's stdio buffer: many blocks a write
    std::vector<int16_t> wavBlock;   // one block's 16-bit samples, kept between blocks
    std::string wavPath, wavTempPath;
    uint64_t wavDataBytes = 0;
    bool wavFailed = false;
    bool wavKept = true; // renamed into place at close
    std::atomic<bool> wavFailureReported{false};
    std::atomic<bool> wavFailurePending{false};
    std::string wavFailureText;

    // Commands to the mixer.
    std::mutex commandMutex;
    std::vector<std::function<void()>> commands;
    uint64_t commandSequence = 0;               // main: sequence of the last queued command
    std::atomic<uint64_t> appliedSequence{0};   // mixer: sequence of the last applied command
    uint64_t queuedSequenceAtSwap = 0;          // guarded by commandMutex

    // Mixer thread and clock.
    Thread mixerThread;
    std::mutex clockMutex;
    std::condition_variable clockWake, clockDone;
    uint64_t blocksRequested = 0; // stepped: guarded by clockMutex
    uint64_t blocksMixed = 0;     // guarded by clockMutex; written by the mixing thread alone
    bool mixesOnCaller = false;   // stepped with AudioKitMixThread::Caller: no mixer thread runs
    bool mixerQuit = false;       // guarded by clockMutex
    bool requestPending = false;  // guarded by clockMutex
    uint64_t hostClock = 0;       // stepped: samples the host has advanced (main)
    std::atomic<uint64_t> dspClock{0};
    // Mixer-side state.
    std::vector<Voice*> mixVoices;
    std::vector<ChannelGroup*> mixGroups;
    Vector mixListenerPosition, mixListenerForward{0, 0, 1}, mixListenerUp{0, 1, 0};
    std::vector<float> mixOutput;
    std::vector<float> mixSilence; // one block of zeros, read by a unit whose input is silent; never written
    std::vector<Voice*> mixCandidates;
    uint64_t mixVisit = 0;
    // 3D reverbs: made on the main thread, listed on the mixer's side in the order made.
    std::vector<Reverb*> reverbs;
    std::vector<Reverb*> mixReverbs;
    std::vector<float> mixReverbWeights; // per entry of mixReverbs, this block's
    std::vector<float> mixReverbSend;    // the block's send: mono, summed over the voices
    std::vector<float> mixReverbInput, mixReverbOutput;
    bool mixReverbSending = false; // some zone hears the listener in this block

    // Loader thread.
    Thread loaderThread;
    std::mutex loaderMutex;
    std::condition_variable loaderWake, loaderDone;
    std::vector<Sound*> loaderQueue; // guarded by loaderMutex
    bool loaderQuit = false;         // guarded by loaderMutex
    uint64_t voiceStateRevision = 0; // main thread: see System::getVoiceStateRevision

    // Main thread: queue a command for the next block.
    void Post(std::function<void()> command);
    // Main thread: returns once the mixer has replayed every queued command (no block is mixed).
    void Flush();
    // Main thread, stepped clock: the mixer replays the queued commands and mixes up to `blocks`
    // blocks; returns when it has. One wake and one wait: the wake is sent after the lock is let go,
    // so that on a shared core the woken mixer does not stop again on the lock the caller holds.
    void RunSteppedRequest(uint64_t blocks);
    // Main thread, stepped clock mixed on the caller: the same as a request, on this thread.
    void MixSteppedOnCaller(uint64_t blocks);
    // Main thread, stepped clock: whether a request would find anything to do (a block due before
    // `blocks`, or a queued command): an update with neither wakes no thread.
    bool HasSteppedWork(uint64_t blocks);
    // Mixer thread.
    void ApplyCommands();
    void MixBlock();
    void WriteOutput(const float* buffer, uint32_t frames);
    // Mixer thread, each block: the zones' weights at the listener (before the voices send), then
    // every zone that is heard or still ringing mixed into the master's input.
    void WeighReverbs();
    void MixReverbs(ChannelGroup& master, uint32_t frames, int32_t channels);
    // A voice's share of the block's send: its channel's level times its groups' volumes below the
    // master; 0 when no zone hears the listener. Inline: every voice asks in every block, and with no
    // zone heard the answer must cost the mix nothing.
    float ReverbSendOf(const Voice& voice) const
    {
        return mixReverbSending && voice.reverbSend > 0.0f ? GroupedReverbSend(voice) : 0.0f;
    }
    float GroupedReverbSend(const Voice& voice) const;
    // Adds a voice's rendered frames (interleaved, `channels` wide) from the block's frame `offset`
    // on to the send at that gain.
    void SendToReverbs(const float* frames, uint32_t offset, uint32_t count, int32_t channels, float gain);
    // close: every reverb and every unit goes with the system (a unit's release callback runs).
    void DestroyReverbs();
    void DestroyUnits();
    // Both threads' entries.
    static void* MixerEntry(void* self);
    static void* LoaderEntry(void* self);
    // Sound loading (the calling or the loader thread).
    Result OpenSound(Sound* sound, const char* nameOrData, const CreateSoundExInfo& exInfo);
    void DestroySound(Sound* sound);
    void EndChannel(Channel* channel, bool raiseCallback);
    Result OpenOutput();
    void CloseOutput();
};

// A group's chain (main thread): its input node (the voices and children summed), its units in
// order, its head.
std::vector<DSP*> ChainNodes(ChannelGroup& group);
// The node's place in ChainNodes, -1 when it is not there.
int32_t ChainPosition(ChannelGroup& group, const DSP* node);
// The group whose chain holds the node; null for a unit outside every chain.
ChannelGroup* ChainGroupOf(DSP* node);
// Points each node's chain link at the node after it.
void RelinkChain(ChannelGroup& group);
// A new group's head (active) and input node.
void MakeGroupNodes(SystemImpl& s, ChannelGroup& group, const char* name);
// Mixer thread: the group's buffer for adding into, zeroed first if the block has not written it.
float* MixTarget(ChannelGroup& group);
// The kit's own DSP types' descriptions (null for a type it does not have).
const DSPDescription* BuiltInDSPDescription(int32_t type);

// A level in millibels as a gain: 10^(mB / 2000), exactly 0 at -10000 and below, exactly 1 at 0.
float ReverbLevelGain(int32_t millibels);

template <class T> void Erase(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// The most output channels a software format or a speaker mode gives.
constexpr int32_t kMaxOutputChannels = 8;

inline Result CheckInitialized(const SystemImpl* system)
{
    return system != nullptr && system->state == SystemState::Initialized ? kResultOk : kResultUninitialized;
}
} // namespace AudioKit

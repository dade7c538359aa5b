#pragma once
// The kit sounds of clips. SoundHandle::Instance is one kit sound made from a clip's sound bank;
// SoundHandle is a weak handle to it; the SoundManager owns every instance in one of its lists,
// shares a loaded sound among requests for the same region, sub-sound and mode, follows background
// opens to the end, starts channels at once or once loaded, and destroys an instance only when no
// handle names it and neither the kit nor the file reader is busy with it.
// Threads: main thread (asserted, AudioMainThread.h), except CreateSoundInstance (also a clip's
// post-read hook) and OnFSBDataLoaded (the reader's thread; it writes only m_FSB and m_LoadState).
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/WeakPtr.h"
#include "StandIns/AudioKit/AudioKit.h"

#include <atomic>
#include <cstdint>

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
struct AsyncReadRequest;
enum class AsyncReadStatus : uint32_t;

// What the kit keeps as a sound's or channel's user data, so a kit callback can find the engine
// object: a tag (the CRC-32 of the type's text, computed once), the object and the type's text.
struct SoundUserDataGeneric
{
    uint32_t m_Tag = 0;
    void* m_Object = nullptr;
    const char* m_TypeText = nullptr;

    // "static const char *SoundUserDataGeneric::GetUserDataString() [T = <type>]" for the two types
    // the kit is handed (SoundHandle::Instance and SoundChannelInstance).
    template <class T> static const char* GetUserDataString();
    template <class T> static uint32_t GetTag();
    template <class T> static SoundUserDataGeneric For(T* object)
    {
        return SoundUserDataGeneric{GetTag<T>(), object, GetUserDataString<T>()};
    }
    // The object when the tag is that of T, else null.
    template <class T> T* Get() const { return m_Tag == GetTag<T>() ? static_cast<T*>(m_Object) : nullptr; }
};

// Kit mode bits the sound code tests or sets.
namespace SoundMode
{
constexpr uint32_t kStream = AudioKit::kModeCreateStream;                // 0x80
constexpr uint32_t kDecodedSample = AudioKit::kModeCreateSample;         // 0x100
constexpr uint32_t kCompressed = AudioKit::kModeCreateCompressedSample;  // 0x200
constexpr uint32_t kNonBlocking = AudioKit::kModeNonBlocking;            // 0x10000
constexpr uint32_t kOpenMemoryPoint = AudioKit::kModeOpenMemoryPoint;    // 0x10000000
} // namespace SoundMode

// The kit's names as the call texts of the sound code's reports write them.
constexpr uint32_t FMOD_TIMEUNIT_MS = AudioKit::kTimeUnitMS;
constexpr uint32_t FMOD_TIMEUNIT_PCM = AudioKit::kTimeUnitPCM;
constexpr uint32_t FMOD_LOOP_OFF = AudioKit::kModeLoopOff;
constexpr uint32_t FMOD_LOOP_NORMAL = AudioKit::kModeLoopNormal;
constexpr int32_t FMOD_DELAYTYPE_DSPCLOCK_START = AudioKit::kDelayTypeDSPClockStart;
constexpr int32_t FMOD_DELAYTYPE_DSPCLOCK_END = AudioKit::kDelayTypeDSPClockEnd;
constexpr int32_t FMOD_DELAYTYPE_DSPCLOCK_PAUSE = AudioKit::kDelayTypeDSPClockPause;

// A kit sound pointer that the file reader's thread publishes to the main thread.
class KitSoundSlot
{
public:
    KitSoundSlot& operator=(AudioKit::Sound* sound)
    {
        m_Sound.store(sound, std::memory_order_release);
        return *this;
    }
    operator AudioKit::Sound*() const { return m_Sound.load(std::memory_order_acquire); }
    AudioKit::Sound* operator->() const { return *this; }

private:
    std::atomic<AudioKit::Sound*> m_Sound{nullptr};
};

class SoundHandleAPI;

class SoundHandle
{
public:
    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateLoadingFSB = 1,      // the container is being opened, or its bytes read
        kLoadStateLoadingSubsound = 2, // the container is open; the sub-sound is being opened
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };
    // The sound is never shared; a second simultaneous play takes a sound of its own.
    static constexpr uint32_t kSoundFlagStreamed = 1u << 0;

    class Instance;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other) : m_Instance(other.m_Instance) {}
    SoundHandle& operator=(const SoundHandle& other);
    // Drops the reference; the last handle of a loaded or failed sound queues it for disposal.
    ~SoundHandle();

    // Assigns a null handle.
    void Release();
    // A channel object on the sound (Instance::CreateChannel); null for a null, gone or failed sound.
    SoundChannel CreateChannel(bool paused);

    // The queries of a handle (a null handle answers kLoadStateNone and zeros).
    SoundHandleAPI* operator->();

    Instance* GetInstance() const { return m_Instance.Get(); }
    bool IsNull() const { return GetInstance() == nullptr; }
    // Whether both name one record (one instance, dead or alive).
    bool IsSame(const SoundHandle& other) const { return m_Instance.GetSharedData() == other.m_Instance.GetSharedData(); }

private:
    friend class SoundHandleAPI;
    WeakPtr<Instance> m_Instance;
};

class SoundHandleAPI
{
public:
    SoundHandle::LoadState GetLoadState() const;
    // The kit sound's default frequency; 0 unless loaded.
    float GetFrequency() const;
    // The kit sound's length in milliseconds; 0 unless loaded.
    float GetLengthMS() const;

private:
    friend class SoundHandle;
    explicit SoundHandleAPI(SoundHandle::Instance* instance) : m_Instance(instance) {}
    SoundHandle::Instance* m_Instance;
};

class SoundHandle::Instance
{
public:
    // Made by CreateSoundInstance only, destroyed by the manager only.
    Instance(uint32_t mode, SampleClip* clip);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    // Stops every channel, detaches every handle and queues the instance for destruction.
    void Dispose();
    void ReleaseIfNotReferenced();
    void UpdateLoadState();
    void FinishLoading();

    LoadState GetLoadState() const { return m_LoadState.load(std::memory_order_acquire); }
    bool IsDisposed() const { return m_Disposed; }
    // The clip's instance ID for log entries; 0 when the clip is gone.
    int32_t ClipInstanceID() const;
    int32_t ReferenceCount() const;

    ListNode<Instance> m_ListNode{this};
    SoundUserDataGeneric m_UserData;
    int32_t m_SubsoundIndex = -1;
    List<SoundChannelInstance> m_ChannelList;
    int32_t m_SampleFormat = 0;
    void* m_FSBData = nullptr;
    int32_t m_FSBDataSize = 0;
    void* m_PCMData = nullptr;
    KitSoundSlot m_FSB;
    AudioKit::Sound* m_Sound = nullptr;
    std::atomic<LoadState> m_LoadState{kLoadStateNone};
    uint32_t m_Mode = 0;
    WeakPtr<SampleClip> m_Clip;
    uint32_t m_Flags = 0;
    StreamedResource m_Resource;
    List<SoundChannelInstance> m_PendingChannels;
    bool m_Disposed = false;
    WeakPtr<Instance>::SharedData* m_WeakData = nullptr;

private:
    friend class SoundManager;
    void DetachHandles();
};

// Free routines of the sound's creation; see the file's comment for their threads.
// Creates an unregistered instance reading `size` bytes at `offset` of the file `path`: 0, or the
// kit's code with the out argument cleared (37 for a null out argument, 19 for a failed read).
AudioKit::Result CreateSoundInstance(SoundHandle::Instance** instance, const char* path, uint32_t mode, SampleClip* clip,
                                     uint32_t size, int32_t offset);
// Queues the read of the container's bytes; OnFSBDataLoaded creates the kit sound from them.
void LoadFSBDataAsync(SoundHandle::Instance& instance, const char* path, uint32_t mode,
                      const AudioKit::CreateSoundExInfo& exInfo, uint32_t size, int32_t offset);
void OnFSBDataLoaded(AsyncReadRequest& request, AsyncReadStatus status);
// The container's sub-sound `index`, or null (no sub-sounds, index out of range, -1).
AudioKit::Sound* SelectSubSound(AudioKit::Sound* container, int32_t index);
// Loop points 2112 .. length x frequency + 2112 (PCM samples) for clips of compression format 7.
void SetClipLoopPoints(SampleClip& clip, AudioKit::Sound* sound);

class SoundManager
{
public:
    SoundManager();
    // Waits for every load, then destroys every sound.
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // A loaded sound of the same resource, sub-sound and mode (never a streamed or a loading one),
    // or a new one; null when creation failed.
    SoundHandle GetHandle(const StreamedResource& resource, int32_t subsoundIndex, uint32_t mode, uint32_t flags,
                          SampleClip* clip, bool forceNew);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t flags,
                                   int32_t subsoundIndex, SoundHandle::LoadState state);
    // One frame: the channels, the loading sounds (and their pending plays), the disposal list.
    void Update();
    void UpdateChannels();
    void DisposeSound(SoundHandle::Instance* instance);
    // Returns once every queued sound is destroyed (updating the manager and the kit every 10 ms).
    void FlushDisposedSounds();
    void RegisterModifiedClip(SampleClip& clip);
    // Destroys every sound of the clip before returning.
    void UnloadClip(SampleClip& clip);
    static void OnExitPlayModeStatic();

    // The lists, for the channel objects, the clips and tests.
    List<SoundChannelInstance>& GetAllChannels() { return m_AllChannels; }
    const List<SoundHandle::Instance>& GetLoadingSounds() const { return m_LoadingSounds; }
    const List<SoundHandle::Instance>& GetLoadedSounds() const { return m_LoadedSounds; }
    const List<SoundHandle::Instance>& GetDisposedSounds() const { return m_DisposedSounds; }
    List<SampleClip>& GetModifiedClips() { return m_ModifiedClips; }

private:
    friend class SoundHandle::Instance;
    void StartPendingChannels(SoundHandle::Instance& instance);
    void DestroyInstance(SoundHandle::Instance* instance);

    List<SoundChannelInstance> m_AllChannels;
    List<SoundHandle::Instance> m_LoadingSounds;
    List<SoundHandle::Instance> m_LoadedSounds;
    List<SoundHandle::Instance> m_DisposedSounds;
    List<SampleClip> m_ModifiedClips;
};

// The audio manager's sound manager; null without one.
SoundManager* GetSoundManager();
// The kit system of the audio manager; null without one.
AudioKit::System* GetAudioKitSystem();

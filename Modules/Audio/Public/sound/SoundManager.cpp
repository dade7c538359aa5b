/*
 * Opens clip resources as kit sounds, shares the loaded ones between weak handles, starts voices
 * on them and frees them in a deferred step. A request runs through GetHandle, CreateSoundInstance
 * and IntegrateFMODSound; unless it was a blocking one, the instance then waits in the loading
 * list until Update has polled it to loaded or failed. An instance has a single list node, so the
 * loading, loaded or disposed list it sits in is part of its state. Disposing merely queues it:
 * Update destroys it once its load has ended. The work belongs to the main thread, except for the
 * completion of a background read, which reports back through m_FSB and the atomic m_LoadState.
 */
#include "Modules/Audio/Public/sound/SoundManager.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioMainThread.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/File/AsyncReadRequest.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RunFaults.h"

#include <zlib.h>

#include <cstring>

namespace SoundManagerCpp
{
constexpr const char* kSourceFile = "./Modules/Audio/Public/sound/SoundManager";
constexpr int32_t kExInfoSize = 216;
constexpr uint32_t kFSBDataAlignment = 16;
// Between the rounds of a flush that waits for the kit or the reader.
constexpr int kFlushPauseMilliseconds = 10;
constexpr uint32_t kFixedLoopStart = 2112;

// Used for log texts; the result code itself is what callers branch on.
const char* KitErrorText(AudioKit::Result result)
{
    return (AudioKit::ErrorString)(result);
}

// What the background read of a container carries to its completion.
struct FSBLoadRequest : AsyncReadRequest
{
    // Held by value, because the struct filled in CreateSoundInstance is a local that is gone when
    // the read completes. Its userdata still points into the instance.
    AudioKit::CreateSoundExInfo exInfo;
    uint32_t mode = 0;
    // Looked up when the read is queued, so the completion needs no access to the audio manager.
    AudioKit::System* system = nullptr;
    // A plain pointer without a reference count. It stays valid because a disposed instance is not
    // destroyed before its state is loaded or failed, and the state remains at loading while the
    // read runs.
    SoundHandle::Instance* instance = nullptr;
    // Taken when the read is queued: the clip may die on the main thread while the reader works.
    int32_t clipInstanceID = 0;
};

// A CRC-32 over the characters without the terminating zero, so a tag depends on nothing but the
// text: editing one of the strings below changes the tag of its type.
uint32_t TagOfText(const char* text)
{
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(text), static_cast<uInt>(std::strlen(text))));
}

// The kit's sound creation, with one retry without the suggested type when the kit does not take
// the data as a sound bank.
AudioKit::Result CreateKitSound(AudioKit::System* system, const char* source, uint32_t mode,
                                AudioKit::CreateSoundExInfo& exInfo, AudioKit::Sound** sound)
{
    // A missing system is reported like a kit failure, so callers handle both on one error path.
    if (system == nullptr)
        return AudioKit::kResultUninitialized;
    AudioKit::Result result = system->createSound(source, mode, &exInfo, sound);
    if (result == AudioKit::kResultFormat)
    {
        // exInfo is the caller's struct, so the cleared type remains there after the call. The
        // second answer is final, whatever it is.
        exInfo.suggestedsoundtype = AudioKit::kSoundTypeUnknown;
        result = system->createSound(source, mode, &exInfo, sound);
    }
    return result;
}

void* AllocateFSBData(uint32_t size)
{
    // A size of 0 asks for one byte, so that an empty resource gets a block too. The instance that
    // stores the block frees it in its destructor, under the same label.
    return AllocateWithLabel(size == 0 ? 1 : size, kMemAudio, kFSBDataAlignment, kSourceFile, 137);
}

// The kit's answer to a play, reported as the sound's messages say; true when a kit channel came.
bool ReportPlayResult(AudioKit::Result result, AudioKit::Channel* channel, const SoundHandle::Instance& instance)
{
    // Both conditions count: an ok answer without a channel is treated as a failure and ends in
    // the general error message below.
    if (result == AudioKit::kResultOk && channel != nullptr)
        return true;
    const int32_t clipID = instance.ClipInstanceID();
    // The two overload cases are warnings, the rest are errors. All of them answer false, so a
    // caller that wants to treat "not ready" differently has to look at the result itself, as
    // CreateChannel does.
    if (result == AudioKit::kResultNotReady)
        LogWithMode(kModeWarning,
                    Format("Streaming system overload -- deferring playback. FMOD Error: %s", KitErrorText(result)).c_str(),
                    kSourceFile, 563, clipID);
    else if (result == AudioKit::kResultChannelAlloc)
        LogWithMode(kModeWarning, "Ran out of virtual channels. Sound will not be played.", kSourceFile, 568, clipID);
    else
        LogWithMode(kModeError, Format("Sound could not be played. FMOD Error: %s", KitErrorText(result)).c_str(),
                    kSourceFile, 573, clipID);
    return false;
}
} // namespace SoundManagerCpp

// ---- user data ----

template <> const char* SoundUserDataGeneric::GetUserDataString<SoundHandle::Instance>()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
}

template <> const char* SoundUserDataGeneric::GetUserDataString<SoundChannelInstance>()
{
    return "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
}

template <> uint32_t SoundUserDataGeneric::GetTag<SoundHandle::Instance>()
{
    // Computed at the first call and kept; the language makes the initialization of a local static
    // happen once even with several threads.
    static const uint32_t tag = SoundManagerCpp::TagOfText(GetUserDataString<SoundHandle::Instance>());
    return tag;
}

template <> uint32_t SoundUserDataGeneric::GetTag<SoundChannelInstance>()
{
    static const uint32_t tag = SoundManagerCpp::TagOfText(GetUserDataString<SoundChannelInstance>());
    return tag;
}

SoundManager* GetSoundManager()
{
    // Null while there is no audio manager, which is why the callers in this code test the answer.
    AudioManager* manager = GetAudioManager();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}

AudioKit::System* GetAudioKitSystem()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

// ---- handles ----

SoundHandle::SoundHandle(Instance* instance) : m_Instance(instance != nullptr ? instance->m_WeakData : nullptr)
{
}

// The order matters: the old instance is noted, the pointer is overwritten, and then the old
// instance is asked to release itself. Asked earlier, it would still count this handle. Example:
// the instance's own reference and this handle make 2; after the overwrite the count is 1 and the
// sound can be disposed.
SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Assigning the same sound again must not drop the count for a moment and dispose a sound that
    // is still in use.
    if (IsSame(other))
        return *this;
    Instance* previous = m_Instance.Get();
    m_Instance = other.m_Instance;
    if (previous != nullptr)
        previous->ReleaseIfNotReferenced();
    return *this;
}

SoundHandle::~SoundHandle()
{
    Instance* previous = m_Instance.Get();
    // Reset before the release check, for the same reason as in the assignment. A handle that
    // reads null ends here without reaching the main thread assert of ReleaseIfNotReferenced.
    m_Instance.Reset();
    if (previous != nullptr)
        previous->ReleaseIfNotReferenced();
}

void SoundHandle::Release()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    *this = SoundHandle();
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->GetLoadState() == kLoadStateFailed)
        return SoundChannel();
    // The handle goes along by reference, because a stream that is already playing makes the
    // instance replace it with a handle to a new one.
    return instance->CreateChannel(*this, paused);
}

SoundHandleAPI* SoundHandle::operator->()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // A view on the instance of this moment; it lives as long as the full expression.
    thread_local SoundHandleAPI api(nullptr);
    // The view is shared by the handles of a thread, so the next use of the arrow, on whatever
    // handle, points it elsewhere. Do not store the returned pointer.
    api.m_Instance = GetInstance();
    return &api;
}

SoundHandle::LoadState SoundHandleAPI::GetLoadState() const
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    return m_Instance != nullptr ? m_Instance->GetLoadState() : SoundHandle::kLoadStateNone;
}

float SoundHandleAPI::GetFrequency() const
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    float frequency = 0;
    // Before the loaded state m_Sound may still be null or not open, so the answer is 0 until
    // then.
    if (m_Instance == nullptr || m_Instance->GetLoadState() != SoundHandle::kLoadStateLoaded)
        return frequency;
    SoundHandle::Instance* instance = m_Instance;
    QUARN_AUDIO_KIT_CHECK(instance->m_Sound->getDefaults(&frequency, NULL, NULL, NULL), SoundManagerCpp::kSourceFile, 88);
    return frequency;
}

float SoundHandleAPI::GetLengthMS() const
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    uint32_t length = 0;
    // As with the frequency, a sound that is not loaded answers 0, which a caller cannot tell from
    // an empty sound without asking for the load state.
    if (m_Instance == nullptr || m_Instance->GetLoadState() != SoundHandle::kLoadStateLoaded)
        return 0;
    SoundHandle::Instance* instance = m_Instance;
    QUARN_AUDIO_KIT_CHECK(instance->m_Sound->getLength(&length, FMOD_TIMEUNIT_MS), SoundManagerCpp::kSourceFile, 77);
    return static_cast<float>(length);
}

// ---- the instance ----

SoundHandle::Instance::Instance(uint32_t mode, SampleClip* clip) : m_Mode(mode)
{
    m_UserData = SoundUserDataGeneric::For(this);
    // The shared block carries the count that ReferenceCount reads; the instance holds one
    // reference itself.
    m_WeakData = WeakPtr<Instance>::CreateSharedData(this, kMemAudio);
    if (clip != nullptr)
        m_Clip = clip->GetWeakPtr();
}

SoundHandle::Instance::~Instance()
{
    // Takes the front anew in each round, since a stop normally destroys the channel object and
    // its node with it. Channels go first because they play the sound that is released further
    // down.
    while (ListNode<SoundChannelInstance>* node = m_ChannelList.Front())
    {
        SoundChannelInstance* channel = node->GetData();
        channel->Stop();
        // A kit that raised no end callback inside its stop leaves the object; it goes here.
        if (m_ChannelList.Front() == node)
            QUARN_DELETE(channel, kMemAudio);
    }
    DetachHandles();
    // When a container is held, m_Sound is one of its sub-sounds and goes with it. Otherwise
    // m_Sound is the opened sound itself and is released directly. Releasing both would free the
    // sub-sound twice.
    if (m_FSB != nullptr)
        QUARN_AUDIO_KIT_CHECK(m_FSB->release(), SoundManagerCpp::kSourceFile, 300);
    else if (m_Sound != nullptr)
        QUARN_AUDIO_KIT_CHECK(m_Sound->release(), SoundManagerCpp::kSourceFile, 302);
    // Freed after the release: a sound opened with kOpenMemoryPoint plays straight out of this
    // block.
    if (m_FSBData != nullptr)
        FreeWithLabel(m_FSBData, kMemAudio);
    m_ListNode.RemoveFromList();
}

// Makes the weak handles read null from here on. Dispose calls it ahead of the destructor, so it
// can run twice for one instance.
void SoundHandle::Instance::DetachHandles()
{
    WeakPtr<Instance>::TargetDestroyed(m_WeakData);
}

int32_t SoundHandle::Instance::ClipInstanceID() const
{
    SampleClip* clip = m_Clip.Get();
    return clip != nullptr ? clip->GetInstanceID() : 0;
}

int32_t SoundHandle::Instance::ReferenceCount() const
{
    return m_WeakData != nullptr ? m_WeakData->GetRefCount() : 0;
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    const LoadState state = GetLoadState();
    // A count of 1 is the instance's own reference, so no handle is left. A sound that is still
    // loading stays, because the reader or the kit is working on it.
    if (ReferenceCount() != 1 || (state != kLoadStateLoaded && state != kLoadStateFailed))
        return;
    // This queues the instance and does not delete it, so callers further up the stack may still
    // be running inside it.
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

// Ends the sound whatever its count: the voices are stopped, the handles read null and the
// instance is queued for destruction.
void SoundHandle::Instance::Dispose()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Keeps the count above 1 while the stops destroy channels and the handles they hold, so that
    // ReleaseIfNotReferenced does not queue the instance halfway through. After DetachHandles this
    // handle reads null, so its own end triggers nothing.
    SoundHandle keep(this);
    for (ListNode<SoundChannelInstance>* node = m_ChannelList.Front(); node != nullptr;)
    {
        // Fetched before the stop, which may destroy the channel together with its node.
        ListNode<SoundChannelInstance>* next = m_ChannelList.Next(*node);
        node->GetData()->Stop();
        node = next;
    }
    DetachHandles();
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    const LoadState state = GetLoadState();
    if (state == kLoadStateFailed)
        return SoundChannel();
    QUARN_FAIL_RETURN_IF(m_Disposed, SoundChannel(), "Error: Trying to play disposed sound!\n");
    SoundManager* manager = GetSoundManager();
    // A stream has one read position and so serves one voice at a time. When a voice already
    // exists, the same resource is opened again as a separate instance; forceNew keeps GetHandle
    // from searching the loaded sounds.
    if ((m_Flags & kSoundFlagStreamed) != 0 && !m_ChannelList.IsEmpty() && manager != nullptr)
    {
        SoundHandle fresh = manager->GetHandle(m_Resource, m_SubsoundIndex, m_Mode, m_Flags, m_Clip.Get(), true);
        Instance* instance = fresh.GetInstance();
        if (instance == nullptr)
            return SoundChannel();
        if (instance->GetLoadState() == kLoadStateFailed)
        {
            // Queued here because the caller gets an empty channel and its handle still names the
            // old sound.
            manager->DisposeSound(instance);
            return SoundChannel();
        }
        // The caller's handle moves on to the new stream. That may release this instance, but
        // disposal is deferred, so the rest of this call still runs on a live object.
        handle = fresh;
        // The recursion goes one level deep: the fresh instance has no channels yet, so it skips
        // this branch and plays directly.
        if (instance->GetLoadState() == kLoadStateLoaded)
            return instance->CreateChannel(handle, paused);
        // Still loading: the channel object is handed out unbound, keeps the parameters set on it,
        // and is bound by StartPendingChannels once the load is done.
        SoundChannel channel = SoundChannel::Create(fresh, paused);
        instance->m_PendingChannels.PushBack(channel.Get()->m_PendingListNode);
        instance->m_ChannelList.PushBack(channel.Get()->m_ChannelListNode);
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    if (state == kLoadStateLoaded)
    {
        AudioKit::System* system = GetAudioKitSystem();
        AudioKit::Channel* kitChannel = nullptr;
        // Started paused, so nothing is heard before the channel object is bound and its settings
        // are sent. kChannelFree leaves the choice of the channel to the kit.
        const AudioKit::Result result = system != nullptr ? system->playSound(AudioKit::kChannelFree, m_Sound, true, &kitChannel)
                                                          : AudioKit::kResultUninitialized;
        if (SoundManagerCpp::ReportPlayResult(result, kitChannel, *this))
        {
            channel.Get()->SetFMODChannel(kitChannel);
            m_ChannelList.PushBack(channel.Get()->m_ChannelListNode);
            return channel;
        }
        if (result == AudioKit::kResultNotReady)
        {
            m_PendingChannels.PushBack(channel.Get()->m_PendingListNode);
            m_ChannelList.PushBack(channel.Get()->m_ChannelListNode);
            return channel;
        }
        // Not returned, so nobody could stop it: it goes now.
        channel.Get()->Stop();
        return SoundChannel();
    }
    // The sound is still loading. The channel enters both lists: the pending one to be started
    // later, the channel one so that Dispose and the destructor can stop it.
    m_PendingChannels.PushBack(channel.Get()->m_PendingListNode);
    m_ChannelList.PushBack(channel.Get()->m_ChannelListNode);
    return channel;
}

// One polling step, called from Update. A container that turns out to be open falls through to the
// sub-sound check in the same call, so a sound can go from loading to loaded in one step.
void SoundHandle::Instance::UpdateLoadState()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    using namespace SoundManagerCpp;
    const int32_t clipID = ClipInstanceID();
    if (GetLoadState() == kLoadStateLoadingFSB)
    {
        AudioKit::Sound* fsb = m_FSB;
        // Null until OnFSBDataLoaded has stored the sound it created; until then there is nothing
        // to poll.
        if (fsb == nullptr)
            return;
        int32_t openState = AudioKit::kOpenStateLoading;
        // A query that fails is logged and leaves the state as it was, so the next Update asks
        // again.
        QUARN_LOG_RETURN_VOID_IF(fsb->getOpenState(&openState, NULL, NULL, NULL) != AudioKit::kResultOk, kModeError,
                                 "Failed getting load state of FSB.", kSourceFile, 391, clipID);
        if (openState == AudioKit::kOpenStateError)
        {
            m_LoadState.store(kLoadStateFailed, std::memory_order_release);
            LogWithMode(kModeError, "Loading FSB failed.", kSourceFile, 397, clipID);
            return;
        }
        if (openState != AudioKit::kOpenStateReady)
            return;
        m_Sound = SelectSubSound(fsb, m_SubsoundIndex);
        if (m_Sound == nullptr)
        {
            // No sub-sound: the opened file is the sound itself. The pointer moves from m_FSB to
            // m_Sound, so that one of the two owns it and the destructor releases it once.
            m_Sound = fsb;
            m_FSB = nullptr;
            m_LoadState.store(kLoadStateLoaded, std::memory_order_release);
            return;
        }
        m_LoadState.store(kLoadStateLoadingSubsound, std::memory_order_release);
    }
    if (GetLoadState() == kLoadStateLoadingSubsound)
    {
        int32_t openState = AudioKit::kOpenStateLoading;
        QUARN_LOG_RETURN_VOID_IF(m_Sound->getOpenState(&openState, NULL, NULL, NULL) != AudioKit::kResultOk, kModeError,
                                 "Failed getting load state of subsound.", kSourceFile, 420, clipID);
        // FinishLoading sets the loaded state itself, as its last act.
        if (openState == AudioKit::kOpenStateReady)
            FinishLoading();
        else if (openState == AudioKit::kOpenStateError)
            m_LoadState.store(kLoadStateFailed, std::memory_order_release);
    }
}

void SoundHandle::Instance::FinishLoading()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    using namespace SoundManagerCpp;
    QUARN_AUDIO_KIT_CHECK(m_Sound->setUserData(&m_UserData), kSourceFile, 240);
    int32_t numChannels = 0, bitsPerSample = 0;
    QUARN_AUDIO_KIT_CHECK(m_Sound->getFormat(NULL, &m_SampleFormat, &numChannels, &bitsPerSample), kSourceFile, 243);
    // The sample memory is fetched just for fully decoded sounds; streams and compressed samples
    // have no complete PCM block to point at.
    if ((m_Mode & (SoundMode::kStream | SoundMode::kCompressed)) == 0)
    {
        uint32_t lengthSamples = 0;
        QUARN_AUDIO_KIT_CHECK(m_Sound->getLength(&lengthSamples, FMOD_TIMEUNIT_PCM), kSourceFile, 247);
        void *ptr1 = nullptr, *ptr2 = nullptr;
        uint32_t len1 = 0, len2 = 0;
        // The size in bytes of the whole sound. Example: 2 channels, 44100 samples and 16 bits
        // give 1411200 bits, divided by 8 that is 176400 bytes.
        const uint32_t bytes = static_cast<uint32_t>(numChannels) * lengthSamples * static_cast<uint32_t>(bitsPerSample) / 8;
        // A lock that is refused does not fail the load: m_PCMData stays as it was and the sound
        // can still be played.
        if (m_Sound->lock(0, bytes, &ptr1, &ptr2, &len1, &len2) == AudioKit::kResultOk)
        {
            m_PCMData = ptr1;
            QUARN_AUDIO_KIT_CHECK(m_Sound->unlock(ptr1, ptr2, len1, len2), kSourceFile, 253);
        }
    }
    // Stored last and with release order, so whoever reads the loaded state with acquire order
    // also sees the fields filled in above.
    m_LoadState.store(kLoadStateLoaded, std::memory_order_release);
}

// ---- creation ----

AudioKit::Result CreateSoundInstance(SoundHandle::Instance** out, const char* path, uint32_t mode, SampleClip* clip,
                                     uint32_t size, int32_t offset)
{
    using namespace SoundManagerCpp;
    if (out == nullptr)
        return AudioKit::kResultInvalidParam;
    AudioKit::CreateSoundExInfo exInfo;
    exInfo.cbsize = kExInfoSize;
    // Length and offset mark the part of the resource file that belongs to this sound.
    exInfo.length = size;
    exInfo.fileoffset = static_cast<uint32_t>(offset);
    // A hint that spares the kit from probing other formats; CreateKitSound drops it when the data
    // turns out to be something else.
    exInfo.suggestedsoundtype = AudioKit::kSoundTypeBank;

    // Handed out before anything is opened. The failing paths below delete the instance and set
    // the caller's pointer back to null, so a result other than ok comes with no object.
    SoundHandle::Instance* instance = NewWithLabel<SoundHandle::Instance>(kMemAudio, kSourceFile, 151, mode, clip);
    *out = instance;
    // Relaxed order is enough, since no other thread knows the instance yet. IntegrateFMODSound
    // replaces this state later unless the load has failed.
    instance->m_LoadState.store((mode & SoundMode::kNonBlocking) != 0 ? SoundHandle::kLoadStateLoadingFSB
                                                                      : SoundHandle::kLoadStateLoadingSubsound,
                                std::memory_order_relaxed);
    // The kit keeps this address, not a copy of the data, so the instance has to outlive the kit
    // sound; its destructor releases the sound first.
    exInfo.userdata = &instance->m_UserData;
    AudioKit::System* system = GetAudioKitSystem();

    const bool streamed = (mode & SoundMode::kStream) != 0;
    const bool nonBlocking = (mode & SoundMode::kNonBlocking) != 0;
    const char* source = path;
    // A separate copy: the memory flag added below must not reach m_Mode, which GetHandle compares
    // with the mode asked for.
    uint32_t createMode = mode;
    // There are three ways from here. A non-blocking sample that is not decoded is read in the
    // background, a blocking compressed one is read now and opened from memory, and the rest,
    // streams among them, are opened by the kit from the file.
    if (!streamed && nonBlocking && (mode & SoundMode::kDecodedSample) == 0)
    {
        LoadFSBDataAsync(*instance, path, mode, exInfo, size, offset);
        // Ok means the read is queued, not that it worked. A later failure shows up as the failed
        // load state.
        return AudioKit::kResultOk;
    }
    if (!streamed && !nonBlocking && (mode & SoundMode::kCompressed) != 0)
    {
        // The instance owns the block from here on, so deleting the instance on a failed read
        // frees it as well.
        instance->m_FSBData = AllocateFSBData(size);
        instance->m_FSBDataSize = static_cast<int32_t>(size);
        AsyncReadRequest request;
        request.m_Path = path;
        request.m_Buffer = instance->m_FSBData;
        request.m_Size = size;
        request.m_Offset = static_cast<uint32_t>(offset);
        GetAsyncReadManager().ReadNow(request);
        if (request.m_Status.load(std::memory_order_acquire) != AsyncReadStatus::Done)
        {
            LogWithMode(kModeError, "Failed reading FSB data for for AudioClip.", kSourceFile, 170,
                        instance->ClipInstanceID());
            RecordRunFault(RunFaultKind::DataNotLoaded, path);
            QUARN_DELETE(instance, kMemAudio);
            *out = nullptr;
            return AudioKit::kResultFileBad;
        }
        // The block begins with the sound's own data, so the offset into the file no longer
        // applies.
        exInfo.fileoffset = 0;
        source = static_cast<const char*>(instance->m_FSBData);
        // The kit uses the block in place instead of copying it, which is why m_FSBData lives as
        // long as the sound.
        createMode |= SoundMode::kOpenMemoryPoint;
    }
    AudioKit::Sound* sound = nullptr;
    const AudioKit::Result result = CreateKitSound(system, source, createMode, exInfo, &sound);
    if (result != AudioKit::kResultOk)
    {
        LogWithMode(kModeError,
                    Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", path, KitErrorText(result)).c_str(),
                    kSourceFile, 198);
        RecordRunFault(RunFaultKind::DataNotLoaded, path);
        QUARN_DELETE(instance, kMemAudio);
        *out = nullptr;
        return result;
    }
    // The opened file goes to m_FSB first. Which part of it is played is decided later, by
    // IntegrateFMODSound for a blocking load and by UpdateLoadState otherwise.
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    // A decoded sample the kit opens in the background has its container to poll.
    if (!streamed && nonBlocking)
        instance->m_LoadState.store(SoundHandle::kLoadStateLoadingSubsound, std::memory_order_release);
    return AudioKit::kResultOk;
}

void LoadFSBDataAsync(SoundHandle::Instance& instance, const char* path, uint32_t mode,
                      const AudioKit::CreateSoundExInfo& exInfo, uint32_t size, int32_t offset)
{
    using namespace SoundManagerCpp;
    // Set before the request is queued. Afterwards it could overwrite a failure that the
    // completion has already stored.
    instance.m_LoadState.store(SoundHandle::kLoadStateLoadingFSB, std::memory_order_release);
    instance.m_FSBDataSize = static_cast<int32_t>(size);
    instance.m_FSBData = AllocateFSBData(size);
    // Owned by the read from here on; OnFSBDataLoaded deletes it when the read has ended.
    FSBLoadRequest* request = QUARN_NEW(FSBLoadRequest, kMemAudio);
    request->exInfo = exInfo;
    request->exInfo.fileoffset = 0;
    request->mode = mode;
    request->system = GetAudioKitSystem();
    request->instance = &instance;
    request->clipInstanceID = instance.ClipInstanceID();
    request->m_Path = path;
    request->m_Buffer = instance.m_FSBData;
    request->m_Size = size;
    request->m_Offset = static_cast<uint32_t>(offset);
    request->m_Callback = &OnFSBDataLoaded;
    // Has to be the last step: the completion can run and delete the request at any moment after
    // this.
    GetAsyncReadManager().Request(*request);
}

void OnFSBDataLoaded(AsyncReadRequest& readRequest, AsyncReadStatus status)
{
    using namespace SoundManagerCpp;
    // A progress report is not the end; the request must stay alive for the final call.
    if (status == AsyncReadStatus::InProgress)
        return;
    // Valid because LoadFSBDataAsync, which sets this callback, queues nothing but FSBLoadRequest
    // objects.
    FSBLoadRequest* request = static_cast<FSBLoadRequest*>(&readRequest);
    SoundHandle::Instance& instance = *request->instance;
    if (status == AsyncReadStatus::Done)
    {
        AudioKit::Sound* sound = nullptr;
        const AudioKit::Result result =
            CreateKitSound(request->system, static_cast<const char*>(instance.m_FSBData),
                           request->mode | SoundMode::kOpenMemoryPoint, request->exInfo, &sound);
        // The state stays at loading on success. The stored pointer is the signal: UpdateLoadState
        // finds it and polls the kit until the sound is open.
        if (result == AudioKit::kResultOk)
            instance.m_FSB = sound;
        else
        {
            LogWithMode(kModeError,
                        Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s).", request->m_Path.c_str(),
                               KitErrorText(result))
                            .c_str(),
                        kSourceFile, 127);
            RecordRunFault(RunFaultKind::DataNotLoaded, request->m_Path.c_str());
            // The last access to the instance on this path. Once the main thread sees the failed
            // state it may destroy the object.
            instance.m_LoadState.store(SoundHandle::kLoadStateFailed, std::memory_order_release);
        }
    }
    else
    {
        // Uses the ID noted when the read was queued, since the clip must not be touched from
        // here.
        LogWithMode(kModeError, "Failed loading FSB data for AudioClip.", kSourceFile, 133, request->clipInstanceID);
        RecordRunFault(RunFaultKind::DataNotLoaded, request->m_Path.c_str());
        instance.m_LoadState.store(SoundHandle::kLoadStateFailed, std::memory_order_release);
    }
    QUARN_DELETE(request, kMemAudio);
}

// Null means "play the opened sound itself": it has no sub-sounds, or the kit refuses the index.
// Both callers then move the container into m_Sound.
AudioKit::Sound* SelectSubSound(AudioKit::Sound* sound, int32_t index)
{
    int32_t numSubSounds = 0;
    QUARN_AUDIO_KIT_CHECK(sound->getNumSubSounds(&numSubSounds), SoundManagerCpp::kSourceFile, 211);
    if (numSubSounds <= 0)
        return nullptr;
    AudioKit::Sound* subSound = nullptr;
    if (sound->getSubSound(index, &subSound) != AudioKit::kResultOk)
        return nullptr;
    return subSound;
}

void SetClipLoopPoints(SampleClip& clip, AudioKit::Sound* sound)
{
    if (clip.GetCompressionFormat() != SampleClip::kFormatWithFixedLoopPoints)
        return;
    // The same 2112 samples are added to start and end, so the loop keeps the length of the clip.
    // Example: 2 seconds at 44100 Hz are 88200 samples, which gives a loop from 2112 to 90312.
    const float end = clip.GetLength() * static_cast<float>(clip.GetFrequency()) + 2112.0f;
    sound->setLoopPoints(SoundManagerCpp::kFixedLoopStart, FMOD_TIMEUNIT_PCM, static_cast<uint32_t>(end), FMOD_TIMEUNIT_PCM);
}

// ---- the manager ----

SoundManager::SoundManager()
{
    GetGlobalCallbacks().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
}

SoundManager::~SoundManager()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Taken back first, so the play mode callback cannot reach a manager that is being torn down.
    GetGlobalCallbacks().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    AudioKit::System* system = GetAudioKitSystem();
    // Loads are run to their end before anything is freed, because the reader may still be writing
    // into an instance's buffer. Each one ends up loaded or disposed.
    while (!m_LoadingSounds.IsEmpty())
    {
        Update();
        if (system != nullptr)
            system->update();
    }
    for (ListNode<SoundHandle::Instance>* node = m_LoadedSounds.Front(); node != nullptr;)
    {
        // Read first, since DisposeSound moves the node to another list.
        ListNode<SoundHandle::Instance>* next = m_LoadedSounds.Next(*node);
        DisposeSound(node->GetData());
        node = next;
    }
    // Waits until the queued instances are really destroyed. The two lists cleared afterwards
    // merely link objects that belong to others.
    FlushDisposedSounds();
    m_AllChannels.Clear();
    m_ModifiedClips.Clear();
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int32_t subsoundIndex, uint32_t mode, uint32_t flags,
                                    SampleClip* clip, bool forceNew)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (!forceNew)
    {
        // Loaded sounds are the ones that get shared; a request made while the same resource is
        // still loading creates an instance of its own.
        for (ListNode<SoundHandle::Instance>* node = m_LoadedSounds.Front(); node != nullptr; node = m_LoadedSounds.Next(*node))
        {
            SoundHandle::Instance* instance = node->GetData();
            // Resource, sub-sound and mode must all match. Streams are left out because one
            // instance cannot feed two independent voices.
            if (instance->m_Resource == resource && instance->m_SubsoundIndex == subsoundIndex && instance->m_Mode == mode &&
                (instance->m_Flags & SoundHandle::kSoundFlagStreamed) == 0)
                return SoundHandle(instance);
        }
    }
    SoundHandle::Instance* instance = nullptr;
    if (CreateSoundInstance(&instance, resource.m_Source.c_str(), mode, clip, static_cast<uint32_t>(resource.m_Size),
                            static_cast<int32_t>(static_cast<uint32_t>(resource.m_Offset))) != AudioKit::kResultOk)
        return SoundHandle();
    return IntegrateFMODSound(instance, resource, flags, subsoundIndex, SoundHandle::kLoadStateLoadingFSB);
}

SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource,
                                             uint32_t flags, int32_t subsoundIndex, SoundHandle::LoadState state)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    using namespace SoundManagerCpp;
    // A blocking load has the file open by now, so the sub-sound is chosen on the spot and the
    // state asked for is replaced by loaded. With a non-blocking one, UpdateLoadState does this
    // later.
    if (state == SoundHandle::kLoadStateLoadingFSB && (instance->m_Mode & SoundMode::kNonBlocking) == 0)
    {
        AudioKit::Sound* fsb = instance->m_FSB;
        instance->m_Sound = SelectSubSound(fsb, subsoundIndex);
        if (instance->m_Sound == nullptr)
        {
            instance->m_Sound = fsb;
            instance->m_FSB = nullptr;
        }
        state = SoundHandle::kLoadStateLoaded;
    }
    instance->m_Flags = flags;
    instance->m_SubsoundIndex = subsoundIndex;
    // A background read that failed already stays failed (its completion may come first).
    SoundHandle::LoadState current = instance->GetLoadState();
    // A failed exchange, a spurious one included, refreshes current, so the loop ends by storing
    // the state or by finding the failure. In the second case the instance still enters the
    // loading list, where the next Update sees the failure and disposes it.
    while (current != SoundHandle::kLoadStateFailed && !instance->m_LoadState.compare_exchange_weak(current, state))
    {
    }
    instance->m_Resource = resource;
    if (instance->m_Sound != nullptr)
        QUARN_AUDIO_KIT_CHECK(instance->m_Sound->setUserData(&instance->m_UserData), kSourceFile, 282);
    // Goes by the state asked for, not by m_LoadState, so a load that has failed early is filed
    // with the loading sounds.
    if (state == SoundHandle::kLoadStateLoaded)
        m_LoadedSounds.PushBack(instance->m_ListNode);
    else
        m_LoadingSounds.PushBack(instance->m_ListNode);
    AudioKit::Sound* loopSound = instance->m_FSB;
    if (loopSound == nullptr)
        loopSound = instance->m_Sound;
    // Both pointers can be null here: the clip may be gone, and a background read may not have
    // delivered its sound yet.
    if (SampleClip* clip = instance->m_Clip.Get(); clip != nullptr && loopSound != nullptr)
        SetClipLoopPoints(*clip, loopSound);
    if ((instance->m_Mode & SoundMode::kNonBlocking) == 0)
        instance->FinishLoading();
    return SoundHandle(instance);
}

void SoundManager::UpdateChannels()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // The next node is read after the call, so a channel's Update must not destroy the channel or
    // unlink it from this list.
    for (ListNode<SoundChannelInstance>* node = m_AllChannels.Front(); node != nullptr; node = m_AllChannels.Next(*node))
        node->GetData()->Update();
}

void SoundManager::StartPendingChannels(SoundHandle::Instance& instance)
{
    AudioKit::System* system = GetAudioKitSystem();
    for (ListNode<SoundChannelInstance>* node = instance.m_PendingChannels.Front(); node != nullptr;)
    {
        ListNode<SoundChannelInstance>* next = instance.m_PendingChannels.Next(*node);
        SoundChannelInstance* channel = node->GetData();
        AudioKit::Channel* kitChannel = nullptr;
        const AudioKit::Result result = system != nullptr ? system->playSound(AudioKit::kChannelFree, instance.m_Sound, true, &kitChannel)
                                                          : AudioKit::kResultUninitialized;
        if (SoundManagerCpp::ReportPlayResult(result, kitChannel, instance))
        {
            // The order is fixed: binding comes first because the mix setters do nothing while
            // unbound, then the buffered values and the volume. The pause state comes last, as the
            // kit channel was started paused and would otherwise be heard with default settings.
            channel->SetFMODChannel(kitChannel);
            channel->ApplyBufferedParameters();
            channel->UpdateVolume();
            channel->UpdatePauseState();
            // Leaves the pending list alone; the channel stays in the instance's channel list for
            // as long as it plays.
            node->RemoveFromList();
        }
        node = next;
    }
}

// Runs channels, then loading sounds, then disposed ones. With this order a sound that fails to
// load is queued by the second part and destroyed by the third within one call.
void SoundManager::Update()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    UpdateChannels();
    for (ListNode<SoundHandle::Instance>* node = m_LoadingSounds.Front(); node != nullptr;)
    {
        // Fetched up front, because both outcomes below move the node into another list.
        ListNode<SoundHandle::Instance>* next = m_LoadingSounds.Next(*node);
        SoundHandle::Instance* instance = node->GetData();
        instance->UpdateLoadState();
        const SoundHandle::LoadState state = instance->GetLoadState();
        if (state == SoundHandle::kLoadStateLoaded)
        {
            StartPendingChannels(*instance);
            m_LoadedSounds.PushBack(instance->m_ListNode);
        }
        else if (state == SoundHandle::kLoadStateFailed)
            DisposeSound(instance);
        node = next;
    }
    for (ListNode<SoundHandle::Instance>* node = m_DisposedSounds.Front(); node != nullptr;)
    {
        ListNode<SoundHandle::Instance>* next = m_DisposedSounds.Next(*node);
        SoundHandle::Instance* instance = node->GetData();
        const SoundHandle::LoadState state = instance->GetLoadState();
        // A disposed sound that is still loading is polled on, not destroyed: the background read
        // holds a plain pointer to it and writes into its buffer.
        if (state == SoundHandle::kLoadStateLoaded || state == SoundHandle::kLoadStateFailed)
            DestroyInstance(instance);
        else
            instance->UpdateLoadState();
        node = next;
    }
}

void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    QUARN_DELETE(instance, kMemAudio);
}

void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Several paths can dispose the same instance, for example Dispose and the last handle; the
    // first one counts.
    if (instance->m_Disposed)
        return;
    // The instance's single node moves over from the loading or loaded list. From then on
    // GetHandle cannot find it, and the flag makes CreateChannel refuse it.
    m_DisposedSounds.PushBack(instance->m_ListNode);
    instance->m_Disposed = true;
}

// Blocks the main thread until the disposed list is empty. Each round is a full Update, so other
// sounds and channels advance as well.
void SoundManager::FlushDisposedSounds()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    AudioKit::System* system = GetAudioKitSystem();
    while (!m_DisposedSounds.IsEmpty())
    {
        Update();
        // Gives the kit its own turn, so that sounds it opens in the background can reach a final
        // state.
        if (system != nullptr)
            system->update();
        // Sleep takes seconds: 10 / 1000.0 is 0.01. The pause is skipped when the round has
        // emptied the list.
        if (!m_DisposedSounds.IsEmpty())
            Thread::Sleep(SoundManagerCpp::kFlushPauseMilliseconds / 1000.0);
    }
}

void SoundManager::RegisterModifiedClip(SampleClip& clip)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    m_ModifiedClips.PushBack(clip.GetModifiedClipsNode());
}

void SoundManager::UnloadClip(SampleClip& clip)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    for (List<SoundHandle::Instance>* list : {&m_LoadingSounds, &m_LoadedSounds})
    {
        for (ListNode<SoundHandle::Instance>* node = list->Front(); node != nullptr;)
        {
            ListNode<SoundHandle::Instance>* next = list->Next(*node);
            SoundHandle::Instance* instance = node->GetData();
            SampleClip* owner = instance->m_Clip.Get();
            // An instance whose clip is gone is matched by its resource instead. One that belongs
            // to another living clip is left alone, even with the same resource.
            if (owner == &clip || (owner == nullptr && instance->m_Resource == clip.GetResource()))
                instance->Dispose();
            node = next;
        }
    }
    // Waits for the destruction, so after the return no disposed instance still reads from the
    // clip's resource.
    FlushDisposedSounds();
    clip.GetModifiedClipsNode().RemoveFromList();
}

void SoundManager::OnExitPlayModeStatic()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    List<SampleClip>& clips = manager->m_ModifiedClips;
    for (ListNode<SampleClip>* node = clips.Front(); node != nullptr;)
    {
        // Fetched before the clip is handled, since unloading can take it out of this list, as
        // UnloadClip does.
        ListNode<SampleClip>* next = clips.Next(*node);
        SampleClip* clip = node->GetData();
        // Clips that preload are restored, other audio clips lose their data until it is asked for
        // again, and a clip of another type without preloading is left as it is.
        if (clip->GetPreloadAudioData())
            clip->RestoreAfterPlayMode();
        else if (clip->Is<AudioClip>())
            static_cast<AudioClip*>(clip)->UnloadAudioData();
        node = next;
    }
}

/*
 * Carries audio from a thread that produces sample frames to one that consumes them, through a
 * ring for each provider. QueueSampleFrames fills the ring and reports the fill level and
 * overflows; ConsumeSampleFrames empties it, fades around gaps and changes speed by cutting or
 * replaying pieces kept in the chunk history. Providers live in a registry under an ID and are
 * counted by reference, so a holder may outlast the registration. Script notifications travel
 * through a queue by ID and are delivered later by DeliverScriptNotifications.
 */
#include "Modules/Audio/Public/AudioSampleProvider.h"

#include "Modules/Audio/Generated/AudioScriptingClasses.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

namespace AudioSampleProviderCpp
{
struct Registry
{
    // Guards the map alone; lastID is atomic and the event queue takes nodes without this lock.
    SpinLock lock;
    std::map<uint32_t, AudioSampleProvider*> providers;
    std::atomic<uint32_t> lastID{0};
    // Script notifications on their way to the main thread: {provider ID, event, frames} per node.
    AtomicQueue* scriptEvents = CreateAtomicQueue(kMemAudio);
    // The shutdown pass: the registry's references go with it.
    ~Registry()
    {
        DrainAndDestroyAtomicQueue(scriptEvents, kMemAudio);
        // A provider that someone else still references outlives the registry; the others are
        // deleted here.
        for (const auto& [id, provider] : providers)
            AudioSampleProvider::Release(provider);
    }
};
constinit RuntimeStatic<Registry> s_Registry(kMemAudio);

Registry& GetRegistry()
{
    return *s_Registry;
}

uint32_t NextID(Registry& registry)
{
    // Relaxed order is enough, since the counter guards no other data. A failed exchange reloads
    // previous and the next ID is worked out again.
    uint32_t previous = registry.lastID.load(std::memory_order_relaxed);
    uint32_t next = 0;
    do
    {
        // 0 is never handed out: after 0xFFFFFFFF the sum wraps to 0 and becomes 1.
        next = previous + 1;
        if (next == 0)
            next = 1;
    } while (!registry.lastID.compare_exchange_weak(previous, next, std::memory_order_relaxed));
    return next;
}

constexpr const char* kOverflowWarning = "AudioSampleProvider buffer overflow. %u sample frames discarded.";
} // namespace AudioSampleProviderCpp

// ---- fades ----

FadeTable::FadeTable()
{
    // Half a cosine wave, rising from 0 at entry 0 through 0.5 in the middle. The table has one
    // entry more than kFadeFrames, so GainAt can interpolate up to the end.
    for (uint32_t i = 0; i < kFadeFrames; ++i)
        m_Entries[i] = 0.5f - 0.5f * std::cos(static_cast<float>(i) * std::numbers::pi_v<float> / kFadeFrames);
    m_Entries[kFadeFrames] = 1.0f;
}

const FadeTable& FadeTable::Get()
{
    static const FadeTable s_Table;
    return s_Table;
}

float FadeTable::GainAt(float position) const
{
    position = std::clamp(position, 0.0f, static_cast<float>(kFadeFrames));
    // The index stops one short of the last entry because index + 1 is read below. At position
    // kFadeFrames the fraction is then 1 and the gain is the last entry, 1. Position 2.25 gives
    // entry 2 plus a quarter of the way to entry 3.
    const uint32_t index = std::min(static_cast<uint32_t>(position), kFadeFrames - 1);
    const float fraction = position - static_cast<float>(index);
    return m_Entries[index] + fraction * (m_Entries[index + 1] - m_Entries[index]);
}

void SampleFades::ApplyRamp(float* samples, uint32_t frames, uint32_t channels, float from, float to)
{
    if (frames == 0)
        return;
    const FadeTable& table = FadeTable::Get();
    // The values from and to are shares of the table, 0 for silence and 1 for full gain. Over
    // kFadeFrames frames the step is 1 or -1: a fade in takes positions 0, 1, 2 and on, a fade out
    // 63, 62, 61 and on. Fewer frames take larger steps.
    float position = 63.0f * from;
    const float step = (to - from) * static_cast<float>(FadeTable::kFadeFrames) / static_cast<float>(frames);
    for (uint32_t frame = 0; frame < frames; ++frame, position += step)
    {
        const float gain = table.GainAt(position);
        for (uint32_t c = 0; c < channels; ++c)
            samples[frame * channels + c] *= gain;
    }
}

void SampleFades::CrossfadeBlocks(float* out, const float* earlier, const float* later, uint32_t frames,
                                  uint32_t channels, float startPosition)
{
    if (frames == 0)
        return;
    const FadeTable& table = FadeTable::Get();
    const float step = startPosition / static_cast<float>(frames);
    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        // The gain is the share of the earlier block and falls from frame to frame. Four frames
        // from position 63 use 63, 47.25, 31.5 and 15.75.
        const float t = table.GainAt(startPosition - step * static_cast<float>(frame));
        for (uint32_t c = 0; c < channels; ++c)
        {
            const size_t i = static_cast<size_t>(frame) * channels + c;
            // Both inputs are read before the write at the same index, so out may be the earlier
            // block itself, as ReadFast passes it.
            out[i] = t * earlier[i] + (1.0f - t) * later[i];
        }
    }
}

// ---- the ring ----

SampleRing::SampleRing(uint64_t capacity) : m_Capacity(capacity), m_Storage(kMemAudio)
{
    // The capacity counts samples, not frames.
    m_Storage.resize_initialized(static_cast<size_t>(capacity), 0.0f);
}

uint64_t SampleRing::Readable() const
{
    // Both counters only grow and are reduced to a place in the storage at the time of access.
    // Equal counters therefore mean empty and a difference of m_Capacity means full, with no slot
    // wasted.
    return m_Write.load(std::memory_order_acquire) - m_Read.load(std::memory_order_acquire);
}

uint64_t SampleRing::Write(const float* samples, uint64_t count)
{
    // One thread may write at a time: its own counter is read relaxed, and the reader's with
    // acquire, so space counts as free only after the reader has finished copying from it.
    const uint64_t write = m_Write.load(std::memory_order_relaxed);
    const uint64_t room = m_Capacity - (write - m_Read.load(std::memory_order_acquire));
    uint64_t left = std::min(count, room);
    uint64_t done = 0;
    while (left > 0)
    {
        const uint64_t at = (write + done) % m_Capacity;
        // A write over the end is split in two. With capacity 10, write at 8 and read at 3 there
        // is room for 5; 4 samples go as 2 at place 8 and 2 at place 0.
        const uint64_t piece = std::min(left, m_Capacity - at);
        std::memcpy(m_Storage.data() + at, samples + done, piece * sizeof(float));
        // The counter moves after the copy, with release, so a reader that sees the new count also
        // sees the samples.
        m_Write.fetch_add(piece, std::memory_order_release);
        done += piece;
        left -= piece;
    }
    // What did not fit is left to the caller; old samples are not overwritten.
    return done;
}

uint64_t SampleRing::Read(float* samples, uint64_t count)
{
    // The mirror of Write, for one reading thread at a time. The count is limited to what was
    // there at the start.
    const uint64_t read = m_Read.load(std::memory_order_relaxed);
    uint64_t left = std::min(count, m_Write.load(std::memory_order_acquire) - read);
    uint64_t done = 0;
    while (left > 0)
    {
        const uint64_t at = (read + done) % m_Capacity;
        const uint64_t piece = std::min(left, m_Capacity - at);
        std::memcpy(samples + done, m_Storage.data() + at, piece * sizeof(float));
        // Moving the counter gives the space back to the writer, so it must follow the copy.
        m_Read.fetch_add(piece, std::memory_order_release);
        done += piece;
        left -= piece;
    }
    return done;
}

uint64_t SampleRing::Skip(uint64_t count)
{
    const uint64_t skipped = std::min(count, Readable());
    // This moves the reader's counter, so it belongs to the reading thread like Read.
    m_Read.fetch_add(skipped, std::memory_order_release);
    return skipped;
}

// ---- the chunk history ----

SampleChunkHistory::SampleChunkHistory() : m_Chunks(kMemAudio)
{
    // One slot is there from the start, since the other methods divide by the slot count and index
    // the newest slot.
    m_Chunks.emplace_back(kMemAudio);
}

void SampleChunkHistory::Push(dynamic_array<float>&& chunk)
{
    // The slots form a circle in which the one after the newest is free or holds the oldest chunk.
    // If it is taken, a new slot is put in between: A becomes A, B. If A was popped from A, B, C,
    // the next chunk D takes its slot, and the order from the newest on is B, C, D.
    uint32_t slot = (m_Newest + 1) % static_cast<uint32_t>(m_Chunks.size());
    if (!m_Chunks[slot].empty())
    {
        slot = m_Newest + 1;
        m_Chunks.insert(m_Chunks.begin() + slot, dynamic_array<float>(kMemAudio));
    }
    // The size is added before the move, which may leave the source empty.
    m_Total += chunk.size();
    m_Chunks[slot] = std::move(chunk);
    m_Newest = slot;
}

bool SampleChunkHistory::PopOldest()
{
    const uint32_t count = static_cast<uint32_t>(m_Chunks.size());
    const uint32_t afterNewest = (m_Newest + 1) % count;
    for (uint32_t step = 0; step < count; ++step)
    {
        const uint32_t slot = (afterNewest + step) % count;
        if (m_Chunks[slot].empty())
            continue;
        m_Total -= m_Chunks[slot].size();
        // The total drops before the storage is freed, while the chunk still knows its size.
        m_Chunks[slot].clear_dealloc();
        // The empty slot after the newest goes, so the ring stays oldest-first from there.
        if (slot != afterNewest && count > 1)
        {
            // Example: slots (empty, B, C) with the newest at 2. B is emptied and slot 0 removed,
            // which leaves (empty, C) and moves the newest index to 1. Without the correction it
            // would point past the end.
            m_Chunks.erase(m_Chunks.begin() + afterNewest);
            if (afterNewest < m_Newest)
                --m_Newest;
        }
        return true;
    }
    return false;
}

void SampleChunkHistory::Reset()
{
    if (m_Chunks.size() > 1)
        m_Chunks.erase(m_Chunks.begin() + 1, m_Chunks.end());
    m_Chunks[0].clear_dealloc();
    m_Newest = 0;
    m_Total = 0;
}

uint64_t SampleChunkHistory::GetOldestSize() const
{
    const uint32_t count = static_cast<uint32_t>(m_Chunks.size());
    // The search starts after the newest slot and ends with the newest itself, so a lone chunk is
    // both oldest and newest.
    for (uint32_t step = 1; step <= count; ++step)
    {
        const dynamic_array<float>& chunk = m_Chunks[(m_Newest + step) % count];
        if (!chunk.empty())
            return chunk.size();
    }
    return 0;
}

void SampleChunkHistory::ReadChunk(SampleRing& ring, uint32_t count, PopMode mode)
{
    dynamic_array<float> chunk(kMemAudio);
    if (mode == PopMode::kAll)
    {
        // The newest chunk's storage is reused, so a steady fast read allocates nothing.
        chunk.swap(m_Chunks[m_Newest]);
        Reset();
    }
    else if (mode == PopMode::kOldest)
        PopOldest();
    // Sized first for the full request, then cut to what the ring gave.
    chunk.resize_uninitialized(count);
    chunk.resize_uninitialized(static_cast<size_t>(ring.Read(chunk.data(), count)));
    // An empty chunk is not pushed, because an empty slot stands for a free one.
    if (!chunk.empty())
        Push(std::move(chunk));
}

void SampleChunkHistory::CopyWindow(float* output, uint64_t distance, uint64_t count, uint64_t crossfade) const
{
    if (distance > m_Total || count == 0)
        return;
    // The distance counts back from the newest sample. With 1000 samples held, distance 300 and
    // count 100 copy samples 700 to 799. A distance beyond the history copies nothing, and a
    // window over the end is cut off.
    const uint64_t begin = m_Total - distance;
    const uint64_t end = std::min(begin + count, m_Total);
    const uint32_t channels = std::max<uint32_t>(m_Channels, 1);
    const FadeTable& table = FadeTable::Get();
    const uint32_t fadeFrames = static_cast<uint32_t>(crossfade / channels);
    const uint32_t slots = static_cast<uint32_t>(m_Chunks.size());
    uint64_t chunkStart = 0;
    // Oldest to newest, so each chunk's place in the history is known.
    for (uint32_t step = 1; step <= slots; ++step)
    {
        const dynamic_array<float>& chunk = m_Chunks[(m_Newest + step) % slots];
        const uint64_t chunkEnd = chunkStart + chunk.size();
        const uint64_t from = std::max(begin, chunkStart), to = std::min(end, chunkEnd);
        for (uint64_t at = from; at < to; ++at)
        {
            const uint64_t k = at - begin;
            const float value = chunk[static_cast<size_t>(at - chunkStart)];
            if (k < crossfade)
            {
                // Samples of one frame share a gain, so the channels fade together. The output
                // must already hold the earlier sound in its first crossfade samples, since that
                // is what the new material is blended into.
                const uint32_t frame = static_cast<uint32_t>(k / channels);
                const float t = table.GainAt(63.0f - 63.0f * static_cast<float>(frame) / static_cast<float>(fadeFrames));
                output[k] = t * output[k] + (1.0f - t) * value;
            }
            else
                output[k] = value;
        }
        chunkStart = chunkEnd;
    }
}

// ---- the provider ----

AudioSampleProvider::AudioSampleProvider(uint16_t channelCount, uint32_t sampleRate, uint32_t providerID)
    : m_Label(kMemAudio.identifier),
      m_ID(providerID),
      m_ChannelCount(channelCount),
      m_SampleRate(sampleRate),
      m_Ring(static_cast<uint64_t>(channelCount) * sampleRate)
{
    m_History.SetChannelCount(channelCount);
}

AudioSampleProvider::~AudioSampleProvider()
{
    // The callback comes first, while the members are still whole, and runs on the thread that
    // dropped the last reference.
    if (m_Destroyed != nullptr)
        m_Destroyed(m_DestroyedUserData, this);
    m_ScriptObject.Release();
}

uint32_t AudioSampleProvider::Create(uint16_t channelCount, uint32_t sampleRate)
{
    using namespace AudioSampleProviderCpp;
    Registry& registry = GetRegistry();
    const uint32_t id = NextID(registry);
    // The provider is built outside the lock, to hold the spin lock just for the insertion. The
    // caller gets the ID; the reference stays with the registry until Unregister.
    AudioSampleProvider* provider = QUARN_NEW_ARGS(AudioSampleProvider, kMemAudio, channelCount, sampleRate, id);
    SpinLock::AutoLock lock(registry.lock);
    registry.providers[id] = provider;
    return id;
}

bool AudioSampleProvider::Unregister(uint32_t providerID)
{
    using namespace AudioSampleProviderCpp;
    Registry& registry = GetRegistry();
    AudioSampleProvider* provider = nullptr;
    {
        SpinLock::AutoLock lock(registry.lock);
        auto it = registry.providers.find(providerID);
        if (it == registry.providers.end())
            return false;
        provider = it->second;
        registry.providers.erase(it);
    }
    // Released after the lock is gone, because deletion runs the destroyed callback, which may
    // itself use the registry. Other holders keep a working provider that can no longer be found
    // by its ID.
    Release(provider);
    return true;
}

bool AudioSampleProvider::Acquire(uint32_t providerID, AudioSampleProvider** slot)
{
    using namespace AudioSampleProviderCpp;
    Registry& registry = GetRegistry();
    AudioSampleProvider* found = nullptr;
    {
        SpinLock::AutoLockShared lock(registry.lock);
        auto it = registry.providers.find(providerID);
        if (it == registry.providers.end())
            return false;
        found = it->second;
        // Under the lock: the registry's own reference keeps it alive until this one is taken.
        found->AddReference();
    }
    // The slot must come in null or holding a reference. The old reference is dropped after the
    // new one is taken, so acquiring the same provider again cannot bring its count to zero. An
    // unknown ID leaves the slot untouched.
    AudioSampleProvider* previous = *slot;
    *slot = found;
    Release(previous);
    return true;
}

bool AudioSampleProvider::Exists(uint32_t providerID)
{
    using namespace AudioSampleProviderCpp;
    Registry& registry = GetRegistry();
    SpinLock::AutoLockShared lock(registry.lock);
    return registry.providers.find(providerID) != registry.providers.end();
}

uint32_t AudioSampleProvider::GetRegisteredCount()
{
    using namespace AudioSampleProviderCpp;
    Registry& registry = GetRegistry();
    SpinLock::AutoLockShared lock(registry.lock);
    return static_cast<uint32_t>(registry.providers.size());
}

void AudioSampleProvider::Release(AudioSampleProvider* provider)
{
    if (provider == nullptr)
        return;
    // The thread that takes the count from 1 to 0 deletes. Acquire-release order makes what other
    // holders did before their release visible to it.
    if (provider->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        QUARN_DELETE(provider, kMemAudio);
}

void AudioSampleProvider::RegisterStatics()
{
    AudioSampleProviderCpp::s_Registry.SetAllocationNames("Audio", "AudioSampleProviders");
    AudioSampleProviderCpp::s_Registry.Register();
}

void AudioSampleProvider::SetNextIDForTests(uint32_t previousID)
{
    // The next ID is one above the given value, so 0xFFFFFFFF leads to ID 1.
    AudioSampleProviderCpp::GetRegistry().lastID.store(previousID, std::memory_order_relaxed);
}

void AudioSampleProvider::SetScriptingObject(ScriptingObjectPtr object)
{
    m_ScriptObject.Release();
    // The weak handle does not keep the script object alive, so users must check for a target
    // first.
    if (object != nullptr)
        m_ScriptObject.AcquireWeak(object);
}

void AudioSampleProvider::SetFramesAvailableCallback(FramesCallback callback, void* userData)
{
    // The function and its user data are set without a lock, so set them before another thread
    // starts to queue frames.
    m_FramesAvailable = {callback, userData};
}

void AudioSampleProvider::SetFramesFreeCallback(FramesCallback callback, void* userData)
{
    m_FramesFree = {callback, userData};
}

void AudioSampleProvider::SetOverflowCallback(FramesCallback callback, void* userData)
{
    m_Overflow = {callback, userData};
}

void AudioSampleProvider::SetDestroyedCallback(DestroyedCallback callback, void* userData)
{
    m_Destroyed = callback;
    m_DestroyedUserData = userData;
}

void AudioSampleProvider::QueueScriptEvent(ScriptEvent event, uint32_t frames)
{
    AtomicNode* node = QUARN_NEW(AtomicNode, kMemAudio);
    // The node carries the ID and not a pointer, so it holds no reference and a provider may go
    // away while its events wait.
    node->SetData(0, reinterpret_cast<void*>(static_cast<uintptr_t>(m_ID)));
    node->SetData(1, reinterpret_cast<void*>(static_cast<uintptr_t>(event)));
    node->SetData(2, reinterpret_cast<void*>(static_cast<uintptr_t>(frames)));
    AudioSampleProviderCpp::GetRegistry().scriptEvents->Enqueue(node);
}

void AudioSampleProvider::DeliverScriptNotifications()
{
    using namespace AudioSampleProviderCpp;
    // With no registry there are no events, and asking first avoids reaching into one that was not
    // created.
    if (!s_Registry.IsCreated())
        return;
    AtomicQueue& queue = *GetRegistry().scriptEvents;
    while (AtomicNode* node = queue.Dequeue())
    {
        const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node->GetData(0)));
        const ScriptEvent event = static_cast<ScriptEvent>(reinterpret_cast<uintptr_t>(node->GetData(1)));
        const int32_t frames = static_cast<int32_t>(reinterpret_cast<uintptr_t>(node->GetData(2)));
        QUARN_DELETE(node, kMemAudio);
        AudioSampleProvider* provider = nullptr;
        // An event whose provider has been unregistered in the meantime is dropped here.
        if (!Acquire(id, &provider))
            continue;
        if (ScriptingObjectPtr object = provider->GetScriptingObject())
        {
            using Proxy = Scripting::QuarnEngine::Experimental::Audio::AudioSampleProviderProxy;
            // The handler flag is checked again for available frames, as handlers may have gone
            // since the event was queued. Overflows are passed on without that check.
            if (event == ScriptEvent::kFramesOverflow)
                Proxy::InvokeSampleFramesOverflow(object, frames);
            else if (provider->m_HasScriptHandlers.load(std::memory_order_relaxed) != 0)
                Proxy::InvokeSampleFramesAvailable(object, frames);
        }
        // The reference is held across the script call, so a handler may unregister the provider
        // without destroying it under this loop.
        Release(provider);
    }
}

void AudioSampleProvider::DiscardScriptNotifications()
{
    using namespace AudioSampleProviderCpp;
    if (!s_Registry.IsCreated())
        return;
    while (AtomicNode* node = GetRegistry().scriptEvents->Dequeue())
        QUARN_DELETE(node, kMemAudio);
}

uint32_t AudioSampleProvider::QueueSampleFrames(const float* samples, uint32_t frameCount)
{
    const uint64_t offered = static_cast<uint64_t>(m_ChannelCount) * frameCount;
    if (samples == nullptr || !IsEnabled() || offered == 0)
        return 0;
    // The free space is read before the write and the new value calculated from it, so a reader
    // emptying the ring meanwhile does not hide that the threshold was crossed.
    const int64_t freeBefore = GetFreeFrames();
    const uint64_t writtenSamples = m_Ring.Write(samples, offered);
    const uint32_t written = FramesOf(writtenSamples);
    const int64_t freeAfter = freeBefore - written;

    const int32_t threshold = m_FreeFrameThreshold.load(std::memory_order_relaxed);
    // Reported once on the way down. With a threshold of 100, going from 150 free to 90 reports
    // and going on from 90 to 50 does not. Raising the threshold above the last reported one
    // reports once more, even without a crossing.
    if (freeAfter <= threshold && (freeBefore > threshold || threshold > m_LastThresholdNotified))
    {
        m_LastThresholdNotified = threshold;
        // Frames marked for discard do not count as available. While sound is running, kFadeFrames
        // more are held back from the number, and it does not go below 0.
        int64_t available = static_cast<int64_t>(GetReadableFrames()) - m_PendingDiscard.load(std::memory_order_relaxed);
        available = std::max<int64_t>(available, 0);
        if (!IsFadedOut())
            available = std::max<int64_t>(available - kFadeFrames, 0);
        const uint32_t value = static_cast<uint32_t>(available);
        // The native callback runs right here on the queueing thread, while the script event waits
        // for the main thread.
        if (m_FramesAvailable.function != nullptr)
            m_FramesAvailable.function(m_FramesAvailable.userData, m_ID, value);
        if (m_HasScriptHandlers.load(std::memory_order_relaxed) != 0 && m_ScriptObject.HasTarget())
            QueueScriptEvent(ScriptEvent::kFramesAvailable, value);
    }

    if (writtenSamples < offered)
    {
        // The end of the offered block is lost, not the queued sound: 1000 frames offered with
        // room for 700 write the first 700 and report 300.
        const uint32_t dropped = FramesOf(offered - writtenSamples);
        if (m_Overflow.function != nullptr)
            m_Overflow.function(m_Overflow.userData, m_ID, dropped);
        if (m_ScriptObject.HasTarget())
            QueueScriptEvent(ScriptEvent::kFramesOverflow, dropped);
        WarningString(Format(AudioSampleProviderCpp::kOverflowWarning, dropped).c_str());
    }
    return written;
}

void AudioSampleProvider::NotifyFreeFrames()
{
    // The reading side calls this, so the callback runs on the consuming thread and may queue
    // frames at once.
    const uint32_t free = GetFreeFrames();
    if (free != 0 && m_FramesFree.function != nullptr)
        m_FramesFree.function(m_FramesFree.userData, m_ID, free);
}

void AudioSampleProvider::FadeOutTail(float* samples, uint32_t frames)
{
    const uint32_t fade = std::min(kFadeFrames, frames);
    SampleFades::ApplyRamp(samples + static_cast<size_t>(frames - fade) * m_ChannelCount, fade, m_ChannelCount, 1.0f, 0.0f);
    // The flag is set even for 0 frames, where the ramp does nothing. ConsumeSampleFrames uses
    // that to note a gap when nothing was read.
    m_FadedOut.store(1, std::memory_order_relaxed);
}

void AudioSampleProvider::FadeInHead(float* samples, uint32_t frames)
{
    SampleFades::ApplyRamp(samples, std::min(kFadeFrames, frames), m_ChannelCount, 0.0f, 1.0f);
    // From here on the sound counts as running, so the next gap or discard gets a fade out.
    m_FadedOut.store(0, std::memory_order_relaxed);
}

void AudioSampleProvider::SetFillSilence(bool fillSilence)
{
    const uint8_t value = fillSilence ? 1 : 0;
    // Just a real change counts as a break in the sound, which makes the next read fade in.
    if (m_FillSilence.exchange(value, std::memory_order_relaxed) != value)
        m_FadedOut.store(1, std::memory_order_relaxed);
}

void AudioSampleProvider::DiscardQueuedFrames()
{
    int32_t expected = m_PendingDiscard.load(std::memory_order_relaxed);
    // The ring is not touched here, because its read counter belongs to the consumer;
    // ConsumeSampleFrames does the dropping. The readable count replaces the old value instead of
    // being added, so two calls in a row do not discard twice.
    while (!m_PendingDiscard.compare_exchange_weak(expected, static_cast<int32_t>(GetReadableFrames()),
                                                   std::memory_order_relaxed))
    {
    }
}

int64_t AudioSampleProvider::NextRandom()
{
    const int64_t old = m_RandomState;
    // A linear congruential step: the low 32 bits stay as state, and the whole product is the
    // answer. From state 0 the first answer is 12345. The product may be negative, so callers
    // convert it to unsigned before taking a remainder.
    const int64_t product = old * 1103515245 + 12345;
    m_RandomState = static_cast<int32_t>(static_cast<uint32_t>(product));
    return product;
}

uint32_t AudioSampleProvider::ReadAtSpeed(float* destination, uint32_t sampleCount)
{
    const float speed = m_Speed.load(std::memory_order_relaxed);
    // Written this way round so that NaN is turned away along with zero and negative speeds.
    if (!(speed > 0.0f))
        return 0;
    uint32_t produced = 0;
    const uint32_t channels = m_ChannelCount;
    const uint32_t frames = sampleCount / channels;
    // No read takes more than the ring holds, however fast the speed asked for.
    const double sourceFrames = std::min(std::floor(static_cast<double>(speed) * frames), static_cast<double>(GetCapacityFrames()));
    const uint32_t sourceSamples = channels * static_cast<uint32_t>(sourceFrames);
    if (speed == 1.0f)
    {
        // Normal speed forgets the stretching state, so a later change of speed starts with an
        // empty history and the same random sequence.
        m_History.Reset();
        m_SpeedCursor = 0;
        m_RandomState = 0;
        produced = static_cast<uint32_t>(m_Ring.Read(destination, sampleCount));
    }
    else if (sourceSamples == sampleCount)
        produced = static_cast<uint32_t>(m_Ring.Read(destination, sampleCount));
    else if (speed > 1.0f)
        produced = ReadFast(destination, sampleCount, sourceSamples);
    else
        produced = ReadSlow(destination, sampleCount, sourceSamples, speed);
    NotifyFreeFrames();
    return produced;
}

// Skips one random middle segment of a longer read, cross-fading across the cut.
uint32_t AudioSampleProvider::ReadFast(float* destination, uint32_t sampleCount, uint32_t sourceSamples)
{
    // Example in mono: 512 frames at speed 1.5 read 768 samples with an overlap of 64. The cut
    // point t falls between 0 and 447, the output follows the source up to t + 64, and the tail
    // starts 256 samples further on. The skipped length is fixed at 768 - 512; just its place is
    // random.
    const uint32_t channels = m_ChannelCount;
    const float speed = m_Speed.load(std::memory_order_relaxed);
    m_History.ReadChunk(m_Ring, sourceSamples, SampleChunkHistory::PopMode::kAll);
    const dynamic_array<float>& chunk = m_History.Newest();
    const uint32_t length = static_cast<uint32_t>(chunk.size());
    const uint32_t a = std::min(sampleCount, length);
    // An overlap beyond the read means the same as one of the whole read.
    const double overlapFrames = std::min(std::floor((static_cast<double>(speed) - 0.5) * 64.0), static_cast<double>(a / channels));
    const uint32_t overlap = channels * static_cast<uint32_t>(overlapFrames);
    const uint64_t random = static_cast<uint64_t>(NextRandom());
    const uint32_t c = std::min(a, overlap);
    uint32_t t = 0;
    // An overlap as long as the output leaves no choice, so t stays 0 and the whole read is one
    // cross-fade.
    if (overlap < a && (a - c) / channels > 0)
        t = channels * static_cast<uint32_t>(random % ((a - c) / channels));
    if (a == 0)
        return 0;
    std::memcpy(destination, chunk.data(), static_cast<size_t>(t + c) * sizeof(float));
    // The tail ends at the last sample read, so the next call carries on without a jump. If the
    // ring gave no more than the output needs, the tail equals the head and nothing is skipped.
    const float* tail = chunk.data() + (length - (a - t));
    SampleFades::CrossfadeBlocks(destination + t, destination + t, tail, c / channels, channels, 63.0f);
    std::memcpy(destination + t + c, tail + c, static_cast<size_t>(a - t - c) * sizeof(float));
    return a;
}

// Replays earlier material from random points, cross-fading into each replayed segment.
uint32_t AudioSampleProvider::ReadSlow(float* destination, uint32_t sampleCount, uint32_t sourceSamples, float speed)
{
    // m_SpeedCursor is the play point, counted in samples back from the newest one. Example in
    // mono: the first 512 frames at speed 0.5 read 256 new samples and play them. The loop then
    // jumps back 192 samples, blends 64 over the end of what is written and adds 128 more; a
    // second round fills the 512.
    const uint32_t channels = m_ChannelCount;
    const uint32_t frames = sampleCount / channels;
    const uint64_t overlap = channels * static_cast<uint64_t>(std::floor(speed * 128.0f));
    // This is the furthest a jump below can reach: source, overlap and the random span together.
    // The oldest chunk goes only when the rest still covers that distance.
    const uint64_t keep = static_cast<uint64_t>(sampleCount) + 2ull * sourceSamples + overlap;
    const bool dropOldest = m_History.GetTotalSamples() - m_History.GetOldestSize() > keep;
    const uint64_t before = m_History.GetTotalSamples() - (dropOldest ? m_History.GetOldestSize() : 0);
    m_History.ReadChunk(m_Ring, sourceSamples,
                        dropOldest ? SampleChunkHistory::PopMode::kOldest : SampleChunkHistory::PopMode::kNone);
    // New samples push the play point further from the newest one by their own count, so playback
    // goes on from where the last call stopped.
    m_SpeedCursor += m_History.GetTotalSamples() - before;
    const uint64_t total = m_History.GetTotalSamples();
    if (total == 0)
        return 0;
    // Dropping the oldest chunk may have removed the play point, and CopyWindow copies nothing for
    // a distance beyond the history.
    m_SpeedCursor = std::min(m_SpeedCursor, total);
    uint64_t written = std::min<uint64_t>(m_SpeedCursor, sampleCount);
    m_History.CopyWindow(destination, m_SpeedCursor, written, 0);
    m_SpeedCursor -= written;
    while (written < sampleCount)
    {
        const uint64_t random = static_cast<uint64_t>(NextRandom());
        const uint64_t span = frames + static_cast<uint64_t>(std::floor(speed * static_cast<float>(frames)));
        m_SpeedCursor = sourceSamples + overlap + channels * (span == 0 ? 0 : random % span);
        // The blend cannot be longer than what is already written, since it overlays that, and it
        // leaves a frame of history unblended.
        const uint64_t blend = std::min({total - channels, written, overlap});
        m_SpeedCursor = std::min(m_SpeedCursor, total - blend);
        const uint64_t segment = std::min(m_SpeedCursor - blend, sampleCount - written);
        // A history shorter than the cross-fade has nothing left to replay.
        if (segment == 0)
            break;
        // The copy starts blend samples before the end of the written part, so the output grows by
        // segment alone.
        m_History.CopyWindow(destination + (written - blend), m_SpeedCursor, segment + blend, blend);
        written += segment;
        m_SpeedCursor -= segment + blend;
    }
    return static_cast<uint32_t>(written);
}

uint32_t AudioSampleProvider::ConsumeSampleFrames(float* output, uint32_t sampleCount)
{
    const uint32_t channels = m_ChannelCount;
    if (channels == 0 || sampleCount < channels)
        return 0;
    float* viewStart = output;
    // A partial frame at the end is left out of the view: 1025 samples in stereo become 1024.
    float* viewEnd = output + (sampleCount / channels) * channels;
    const bool fillSilence = m_FillSilence.load(std::memory_order_relaxed) != 0;

    if (m_Ring.Readable() == 0)
    {
        // The callback may queue frames directly, so the ring is checked a second time before
        // giving up.
        NotifyFreeFrames();
        if (m_Ring.Readable() == 0)
        {
            if (!fillSilence)
                return 0;
            std::fill(output, output + sampleCount, 0.0f);
            return sampleCount / channels;
        }
    }

    const int32_t pending = m_PendingDiscard.load(std::memory_order_relaxed);
    const bool active = m_Active.load(std::memory_order_relaxed) != 0;
    if (pending > 0)
    {
        uint32_t faded = 0;
        if (!IsFadedOut())
        {
            const uint32_t room = static_cast<uint32_t>(viewEnd - viewStart) / channels;
            // Running sound is not cut off hard: the first frames due for discard are still
            // played, as a fade out, and count towards the discard.
            const uint32_t count = std::min({kFadeFrames, static_cast<uint32_t>(pending), room});
            faded = ReadAtSpeed(viewStart, count * channels) / channels;
            FadeOutTail(viewStart, faded);
            viewStart += static_cast<size_t>(faded) * channels;
        }
        const uint64_t rest = static_cast<uint64_t>(pending) - std::min<uint64_t>(faded, pending);
        const uint32_t skipped = FramesOf(m_Ring.Skip(rest * channels));
        // Subtracted, not set to 0: what the ring could not give up yet stays pending for the next
        // call.
        m_PendingDiscard.fetch_sub(static_cast<int32_t>(std::min<uint64_t>(faded + skipped, pending)),
                                   std::memory_order_relaxed);
    }
    else if (active && IsFadedOut())
    {
        // Sound that starts again gets a stretch of zeros first, and its fade in follows below.
        // The zeros count as delivered frames.
        const size_t zeros = std::min<size_t>(static_cast<size_t>(kFadeFrames) * channels, viewEnd - viewStart);
        std::fill(viewStart, viewStart + zeros, 0.0f);
        viewStart += zeros;
    }

    const uint32_t room = static_cast<uint32_t>(viewEnd - viewStart);
    uint32_t read = 0;
    // An inactive provider reads nothing and counts as dry, which marks the sound as faded out.
    bool ranDry = true;
    if (active)
    {
        read = ReadAtSpeed(viewStart, room);
        // Checked after the read, so frames queued in the free-frames callback already count.
        ranDry = m_Ring.Readable() == 0;
    }
    const uint32_t readFrames = read / channels;
    // The fade in must come before the fade out: a short block may need both, and the flag has to
    // end up as faded out.
    if (read > 0 && IsFadedOut())
        FadeInHead(viewStart, readFrames);
    // A full read that empties the ring fades out as well, because the next call may find nothing
    // and this block will be gone by then. If more frames do arrive, the sound fades in again.
    if (read < room || ranDry)
        FadeOutTail(viewStart, readFrames);
    if (read < room)
    {
        if (fillSilence)
            std::fill(viewStart + read, viewEnd, 0.0f);
        else
            viewEnd = viewStart + read;
    }
    return static_cast<uint32_t>(viewEnd - output) / channels;
}

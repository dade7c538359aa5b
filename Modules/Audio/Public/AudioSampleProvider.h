#pragma once
// A sample provider: a one-second lock-free ring of interleaved floats between one producer and one
// consumer on the audio side, with silence, 64-frame fades at starvation and resumption, discarding
// of stale frames and a pitch-keeping speed change; the producer hears of free room and of drops.
// Registered by a 32-bit ID and reference counted (the registry holds one reference, the last
// release destroys). Threads: one producer and one consumer thread at a time; the registry and the
// counts from any thread; script notifications are queued and delivered on the main thread.
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

// The gain ramp of every fade: a raised cosine over 64 steps, built once.
class FadeTable
{
public:
    static constexpr uint32_t kFadeFrames = 64;
    static const FadeTable& Get();
    // The gain at a table position 0..64, between the two neighbouring entries.
    float GainAt(float position) const;
    float Entry(uint32_t index) const { return m_Entries[index]; }

private:
    FadeTable();
    float m_Entries[kFadeFrames + 1];
};

// Ramps over interleaved blocks of `channels` samples per frame.
namespace SampleFades
{
// Gain positions a to b (0..1) over frames frames: from table position 63 × a, by (b − a) × 64 / frames.
void ApplyRamp(float* samples, uint32_t frames, uint32_t channels, float from, float to);
// out = t × earlier + (1 − t) × later, t following the table from startPosition towards 0.
void CrossfadeBlocks(float* out, const float* earlier, const float* later, uint32_t frames, uint32_t channels,
                     float startPosition);
} // namespace SampleFades

class SampleRing;

// Earlier chunks kept for the slow speeds, oldest to newest in a ring of chunks.
class SampleChunkHistory
{
public:
    enum class PopMode
    {
        kNone,
        kOldest,
        kAll,
    };
    SampleChunkHistory();
    void SetChannelCount(uint32_t channels) { m_Channels = channels; }
    void Push(dynamic_array<float>&& chunk);
    // Empties the oldest non-empty chunk; false when every chunk is empty.
    bool PopOldest();
    void Reset();
    // Pops as the mode says, then reads up to count samples from the ring as the newest chunk.
    void ReadChunk(SampleRing& ring, uint32_t count, PopMode mode);
    // The count samples that begin distance samples before the end, into output; the first
    // crossfade samples are mixed with what the output holds there.
    void CopyWindow(float* output, uint64_t distance, uint64_t count, uint64_t crossfade) const;
    uint64_t GetTotalSamples() const { return m_Total; }
    uint64_t GetOldestSize() const;
    const dynamic_array<float>& Newest() const { return m_Chunks[m_Newest]; }
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_Chunks.size()); }

private:
    uint32_t m_Channels = 0;
    uint32_t m_Newest = 0;
    uint64_t m_Total = 0;
    dynamic_array<dynamic_array<float>> m_Chunks;
};

// The ring itself: the producer advances only the write position, the consumer only the read
// position; each reads the other's position with an acquiring load.
class SampleRing
{
public:
    explicit SampleRing(uint64_t capacity);
    uint64_t Capacity() const { return m_Capacity; }
    uint64_t Readable() const;
    uint64_t Free() const { return m_Capacity - Readable(); }
    // Each copies in at most two pieces and answers the samples moved.
    uint64_t Write(const float* samples, uint64_t count);
    uint64_t Read(float* samples, uint64_t count);
    uint64_t Skip(uint64_t count);

private:
    alignas(64) std::atomic<uint64_t> m_Read{0};
    alignas(64) std::atomic<uint64_t> m_Write{0};
    alignas(64) uint64_t m_Capacity;
    dynamic_array<float> m_Storage;
};

class alignas(64) AudioSampleProvider
{
public:
    typedef void (*FramesCallback)(void* userData, uint32_t providerID, uint32_t frames);
    typedef void (*DestroyedCallback)(void* userData, AudioSampleProvider* provider);
    static constexpr uint32_t kFadeFrames = FadeTable::kFadeFrames;

    // --- the registry ---
    // A new provider under the next ID (0 is skipped when the counter wraps); the registry holds it.
    static uint32_t Create(uint16_t channelCount, uint32_t sampleRate);
    // Drops the registry's reference; false for an ID that is not registered.
    static bool Unregister(uint32_t providerID);
    // Found: the slot's old reference is dropped and a new one stored. Not found: the slot is untouched.
    static bool Acquire(uint32_t providerID, AudioSampleProvider** slot);
    static bool Exists(uint32_t providerID);
    static uint32_t GetRegisteredCount();
    // Drops one reference (null does nothing); the last one destroys the provider.
    static void Release(AudioSampleProvider* provider);
    void AddReference() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    int32_t GetReferenceCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    // The registry joins the shutdown pass (the module's registration, before the start-up pass).
    static void RegisterStatics();
    // The ID counter, for tests of its wrap.
    static void SetNextIDForTests(uint32_t previousID);

    // --- the script side ---
    // Releases the current handle; a non-null object gets a weak one.
    void SetScriptingObject(ScriptingObjectPtr object);
    ScriptingObjectPtr GetScriptingObject() const { return m_ScriptObject.Resolve(); }
    // With the flag set the script object hears "InvokeSampleFramesAvailable".
    void SetScriptHandlers(bool enabled) { m_HasScriptHandlers.store(enabled ? 1 : 0, std::memory_order_relaxed); }
    // Main thread: the script calls the producers queued, each to its provider when it is still
    // registered and its script object alive.
    static void DeliverScriptNotifications();
    // Drops the notifications still queued (module shutdown).
    static void DiscardScriptNotifications();

    // --- the producer ---
    uint32_t QueueSampleFrames(const float* samples, uint32_t frameCount);
    void SetFreeFrameThreshold(int32_t frames) { m_FreeFrameThreshold.store(frames, std::memory_order_relaxed); }
    void SetFramesAvailableCallback(FramesCallback callback, void* userData);
    void SetFramesFreeCallback(FramesCallback callback, void* userData);
    void SetOverflowCallback(FramesCallback callback, void* userData);
    void SetDestroyedCallback(DestroyedCallback callback, void* userData);
    void SetSpeed(float speed) { m_Speed.store(speed, std::memory_order_relaxed); }
    // Cleared: queued frames are refused (0 written, nothing dropped).
    void SetEnabled(bool enabled) { m_Enabled.store(enabled ? 1 : 0, std::memory_order_relaxed); }
    bool IsEnabled() const { return m_Enabled.load(std::memory_order_relaxed) != 0; }

    // --- the consumer ---
    // Frames into the output of sampleCount samples; answers the frames produced.
    uint32_t ConsumeSampleFrames(float* output, uint32_t sampleCount);
    // The frames now readable are dropped at the next consumption (at most 64 of them faded out).
    void DiscardQueuedFrames();
    // A change also marks the provider faded out.
    void SetFillSilence(bool fillSilence);
    // Cleared: the audio side reads nothing and fades out.
    void SetActive(bool active) { m_Active.store(active ? 1 : 0, std::memory_order_relaxed); }

    uint32_t GetID() const { return m_ID; }
    uint16_t GetChannelCount() const { return m_ChannelCount; }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    uint32_t GetReadableFrames() const { return FramesOf(m_Ring.Readable()); }
    uint32_t GetFreeFrames() const { return FramesOf(m_Ring.Free()); }
    uint32_t GetCapacityFrames() const { return FramesOf(m_Ring.Capacity()); }
    bool IsFadedOut() const { return m_FadedOut.load(std::memory_order_relaxed) != 0; }
    int32_t GetPendingDiscard() const { return m_PendingDiscard.load(std::memory_order_relaxed); }

    AudioSampleProvider(uint16_t channelCount, uint32_t sampleRate, uint32_t providerID);
    ~AudioSampleProvider();
    AudioSampleProvider(const AudioSampleProvider&) = delete;
    AudioSampleProvider& operator=(const AudioSampleProvider&) = delete;

private:
    struct Callback
    {
        FramesCallback function = nullptr;
        void* userData = nullptr;
    };
    enum class ScriptEvent : uintptr_t
    {
        kFramesAvailable = 1,
        kFramesOverflow = 2,
    };

    uint32_t FramesOf(uint64_t samples) const { return m_ChannelCount == 0 ? 0 : static_cast<uint32_t>(samples / m_ChannelCount); }
    uint32_t ReadAtSpeed(float* destination, uint32_t sampleCount);
    uint32_t ReadFast(float* destination, uint32_t sampleCount, uint32_t sourceSamples);
    uint32_t ReadSlow(float* destination, uint32_t sampleCount, uint32_t sourceSamples, float speed);
    int64_t NextRandom();
    void NotifyFreeFrames();
    void FadeOutTail(float* samples, uint32_t frames);
    void FadeInHead(float* samples, uint32_t frames);
    void QueueScriptEvent(ScriptEvent event, uint32_t frames);

    int32_t m_Label;
    std::atomic<int32_t> m_RefCount{1};
    uint32_t m_ID;
    uint16_t m_ChannelCount;
    uint32_t m_SampleRate;
    ScriptingGCHandle m_ScriptObject;
    std::atomic<int32_t> m_FreeFrameThreshold{0};
    int32_t m_LastThresholdNotified = 0;
    std::atomic<uint8_t> m_HasScriptHandlers{0};
    Callback m_FramesAvailable;
    Callback m_FramesFree;
    Callback m_Overflow;
    DestroyedCallback m_Destroyed = nullptr;
    void* m_DestroyedUserData = nullptr;
    std::atomic<int32_t> m_PendingDiscard{0};
    SampleRing m_Ring;
    std::atomic<uint8_t> m_FillSilence{0};
    std::atomic<uint8_t> m_FadedOut{1};
    SampleChunkHistory m_History;
    uint64_t m_SpeedCursor = 0;
    int32_t m_RandomState = 0;
    std::atomic<uint8_t> m_Enabled{1};
    std::atomic<uint8_t> m_Active{1};
    std::atomic<float> m_Speed{1.0f};
};

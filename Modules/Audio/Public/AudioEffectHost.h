#pragma once
// What the audio manager shares with the effects it hosts: the listener data spatializer effects
// read, and the record of the DSP clock, flags and output format every internal effect reads.
// Threads: the record is written on the main thread and the kit's mixer thread, read on both.
#include <atomic>
#include <cstdint>

// What spatializer effects are handed of the listener (160 bytes): its 4x4 matrix, a second 4x4
// matrix (both identity until a listener sets them) and further values (zero).
struct SpatializerListenerData
{
    float listenerMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float secondMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint8_t further[32] = {};
};
static_assert(sizeof(SpatializerListenerData) == 160);

// The record every internal effect shares: the DSP tick (advanced by the master effect on the mixer
// thread), the flags (bit 0 set by every frame update, bit 1 while the player is paused), the output
// rate and the DSP buffer length.
struct EffectHostState
{
    static constexpr uint32_t kFlagUpdated = 1u << 0;
    static constexpr uint32_t kFlagPaused = 1u << 1;
    std::atomic<uint64_t> dspTick{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<uint32_t> sampleRate{0};
    std::atomic<uint32_t> dspBufferLength{0};
};
EffectHostState& GetEffectHostState();

// The listener data of the manager in slot 3; null when there is none.
const SpatializerListenerData* GetManagerSpatializerListenerData();

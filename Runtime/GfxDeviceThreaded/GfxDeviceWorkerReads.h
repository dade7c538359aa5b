#pragma once
// The replay's reads of a command's items, shared by the files that replay commands on the worker: a
// payload, an array at the stream's alignment for its type, an address carried as a 64-bit word, and a
// 64-bit value carried as two words (inline: they run once an item).
#include "Runtime/GfxDeviceThreaded/GfxCommandItems.h"

#include <cstddef>
#include <cstdint>

namespace GfxDeviceWorkerReads
{
template <class Payload> Payload Read(ThreadedStreamBuffer& queue)
{
    return GfxReadPayload<Payload>(queue);
}

template <class T> const T* ReadArray(ThreadedStreamBuffer& queue, size_t count)
{
    constexpr uint32_t alignment = alignof(T) >= 8 ? 8u : 4u;
    return static_cast<const T*>(GfxReadArray(queue, count, sizeof(T), alignment));
}

template <class T> T* PointerFrom(uint64_t value)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
}

inline uint64_t JoinWords(uint32_t low, uint32_t high)
{
    return static_cast<uint64_t>(low) | (static_cast<uint64_t>(high) << 32);
}
} // namespace GfxDeviceWorkerReads

#pragma once
// How the threaded command stream places its items, written once for both sides: the client
// (GfxDeviceClient) writes a command's payload record item by item and the worker
// (GfxDeviceWorker) reads it back with the same item list, so the two cannot drift apart. A payload
// record lists its items with a static Items() that returns GfxItems(&R::a, &R::b, ...) in stream
// order. GfxLayoutOf gives the positions at compile time, which GfxCommands.h pins.
//
// Threads: the writer's functions run on the queue's writing thread, the reader's on its reading
// thread (ThreadedStreamBuffer).
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

// Placement: every item starts at a position aligned to its alignment (8 for pointers, 64-bit values
// and records that hold them; 4 for everything else) and occupies its size rounded up to 4 bytes, so
// a one-byte item takes a slot of 4. Positions are offsets in the queue's memory; an item that would
// pass the end of a ring starts its next pass at 0 (ThreadedStreamBuffer).
//
// One item of a payload record: the member it carries.
template <class Record, class Member> struct GfxPayloadItem
{
    static_assert(std::is_trivially_copyable_v<Member>, "stream items are copied as bytes");
    static constexpr uint32_t kSize = (static_cast<uint32_t>(sizeof(Member)) + 3u) & ~3u;
    static constexpr uint32_t kAlignment = alignof(Member) >= 8 ? 8u : 4u;
    Member Record::*member;
};

template <class Record, class Member> constexpr GfxPayloadItem<Record, Member> GfxItem(Member Record::*member)
{
    return {member};
}

// The item list of a record: its members in stream order, GfxItems(&Record::a, &Record::b, ...).
template <class... Members> constexpr auto GfxItems(Members... members)
{
    return std::tuple<decltype(GfxItem(members))...>(GfxItem(members)...);
}

// A payload of one record copied whole.
template <class Record> struct GfxRecordPayload
{
    using Rec = Record;
    Record record;
    static constexpr auto Items() { return GfxItems(&GfxRecordPayload::record); }
};

constexpr uint32_t GfxAlignPosition(uint32_t position, uint32_t alignment)
{
    return (position + alignment - 1u) & ~(alignment - 1u);
}

constexpr uint32_t GfxPaddedSize(uint32_t size)
{
    return (size + 3u) & ~3u;
}

// Where a payload's items lie when its command id is written at idPosition, and where the command
// ends (within one pass of a ring).
template <class Payload> struct GfxPayloadLayout
{
    static constexpr size_t kItemCount = std::tuple_size_v<decltype(Payload::Items())>;
    std::array<uint32_t, kItemCount> positions{};
    uint32_t end = 0;
};

template <class Payload> constexpr GfxPayloadLayout<Payload> GfxLayoutOf(uint32_t idPosition)
{
    GfxPayloadLayout<Payload> layout;
    uint32_t position = idPosition + 4u;
    size_t index = 0;
    std::apply(
        [&](const auto&... item)
        {
            ((position = GfxAlignPosition(position, std::remove_cvref_t<decltype(item)>::kAlignment),
              layout.positions[index++] = position, position += std::remove_cvref_t<decltype(item)>::kSize),
             ...);
        },
        Payload::Items());
    layout.end = position;
    return layout;
}

// True when the payload's items lie at the given positions and its command ends at end.
template <class Payload, size_t N>
constexpr bool GfxLayoutIs(uint32_t idPosition, const uint32_t (&positions)[N], uint32_t end)
{
    const GfxPayloadLayout<Payload> layout = GfxLayoutOf<Payload>(idPosition);
    if (N != layout.positions.size() || layout.end != end)
        return false;
    for (size_t i = 0; i < N; ++i)
        if (layout.positions[i] != positions[i])
            return false;
    return true;
}

// --- writer ---

template <class T> inline void GfxWriteItem(ThreadedStreamBuffer& queue, const T& value, uint32_t alignment)
{
    std::memcpy(queue.GetWriteDataPointer(static_cast<uint32_t>(sizeof(T)), alignment), &value, sizeof(T));
}

template <class Payload> inline void GfxWritePayload(ThreadedStreamBuffer& queue, const Payload& payload)
{
    std::apply([&](const auto&... item)
               { (GfxWriteItem(queue, payload.*(item.member), std::remove_cvref_t<decltype(item)>::kAlignment), ...); },
               Payload::Items());
}

// --- reader ---

template <class T> inline T GfxReadItem(ThreadedStreamBuffer& queue, uint32_t alignment)
{
    T value;
    std::memcpy(&value, queue.GetReadDataPointer(static_cast<uint32_t>(sizeof(T)), alignment), sizeof(T));
    return value;
}

template <class Payload> inline Payload GfxReadPayload(ThreadedStreamBuffer& queue)
{
    Payload payload{};
    std::apply(
        [&](const auto&... item)
        {
            ((std::memcpy(&(payload.*(item.member)),
                          queue.GetReadDataPointer(static_cast<uint32_t>(sizeof(payload.*(item.member))),
                                                   std::remove_cvref_t<decltype(item)>::kAlignment),
                          sizeof(payload.*(item.member)))),
             ...);
        },
        Payload::Items());
    return payload;
}

// An array of count elements of elementSize bytes one after another, the first at the alignment.
// An empty array is no item at all: nothing is written or read, not even the alignment.
inline void GfxWriteArray(ThreadedStreamBuffer& queue, const void* data, size_t count, size_t elementSize,
                          uint32_t alignment)
{
    if (count == 0)
        return;
    std::memcpy(queue.GetWriteDataPointer(static_cast<uint32_t>(count * elementSize), alignment), data,
                count * elementSize);
}

// The array in place (null when empty), valid until the reader's next release.
inline const void* GfxReadArray(ThreadedStreamBuffer& queue, size_t count, size_t elementSize, uint32_t alignment)
{
    if (count == 0)
        return nullptr;
    return queue.GetReadDataPointer(static_cast<uint32_t>(count * elementSize), alignment);
}

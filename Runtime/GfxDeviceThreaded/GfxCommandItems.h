#pragma once
// How the threaded command stream places its items, written once for both sides: the client
// (GfxDeviceClient) writes a command's payload record item by item and the worker
// (GfxDeviceWorker) reads it back with the same item list, so the two cannot drift apart. A payload
// record's items are its members in declaration order (GfxItemsOf). GfxLayoutOf gives the positions
// at compile time, which GfxCommands.cpp pins.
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
#include <utility>

// Placement: every item starts at a position aligned to its alignment (8 for pointers, 64-bit values
// and records that hold them; 4 for everything else) and occupies its size rounded up to 4 bytes, so
// a one-byte item takes a slot of 4. Positions are offsets in the queue's memory; an item that would
// pass the end of a ring starts its next pass at 0 (ThreadedStreamBuffer).
//
// An item's slot: its size rounded up to 4 and its alignment.
template <class Member> struct GfxItemSlot
{
    static_assert(std::is_trivially_copyable_v<Member>, "stream items are copied as bytes");
    static constexpr uint32_t kSize = (static_cast<uint32_t>(sizeof(Member)) + 3u) & ~3u;
    static constexpr uint32_t kAlignment = alignof(Member) >= 8 ? 8u : 4u;
};

// One item of a record that lists its items: the member it carries.
template <class Record, class Member> struct GfxPayloadItem
{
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
};

namespace GfxCommandItemsDetail
{
// Converts to any member type, so that Record{Any{}, ...} compiles for as many values as the
// record has members (counted only in unevaluated code).
struct AnyMember
{
    template <class T> operator T() const;
};

template <class Record, class... Values> constexpr size_t MemberCount()
{
    if constexpr (requires { Record{Values{}..., AnyMember{}}; })
        return MemberCount<Record, Values..., AnyMember>();
    else
        return sizeof...(Values);
}

template <class Record> constexpr bool kListsItems = requires
{
    std::remove_cv_t<Record>::Items();
};
} // namespace GfxCommandItemsDetail

// The payload's items as references into it, in stream order: its members, or, for a record with an
// array member (which the member count cannot see), the list its static Items() returns as
// GfxItems(&R::a, &R::b, ...).
template <class Payload> constexpr auto GfxItemsOf(Payload& payload)
{
    using namespace GfxCommandItemsDetail;
    if constexpr (kListsItems<Payload>)
        return std::apply([&](const auto&... item) { return std::tie(payload.*(item.member)...); },
                          std::remove_cv_t<Payload>::Items());
    else
    {
        constexpr size_t kCount = MemberCount<std::remove_cv_t<Payload>>();
        static_assert(kCount >= 1 && kCount <= 6, "a payload of more members lists its items with Items()");
        if constexpr (kCount == 1)
        {
            auto& [a] = payload;
            return std::tie(a);
        }
        else if constexpr (kCount == 2)
        {
            auto& [a, b] = payload;
            return std::tie(a, b);
        }
        else if constexpr (kCount == 3)
        {
            auto& [a, b, c] = payload;
            return std::tie(a, b, c);
        }
        else if constexpr (kCount == 4)
        {
            auto& [a, b, c, d] = payload;
            return std::tie(a, b, c, d);
        }
        else if constexpr (kCount == 5)
        {
            auto& [a, b, c, d, e] = payload;
            return std::tie(a, b, c, d, e);
        }
        else
        {
            auto& [a, b, c, d, e, f] = payload;
            return std::tie(a, b, c, d, e, f);
        }
    }
}

struct GfxSlot
{
    uint32_t size;
    uint32_t alignment;
};

// The slots of the payload's items, in stream order.
template <class Payload> constexpr auto GfxSlotsOf()
{
    using Items = decltype(GfxItemsOf(std::declval<Payload&>()));
    return []<size_t... I>(std::index_sequence<I...>)
    {
        return std::array<GfxSlot, sizeof...(I)>{
            GfxSlot{GfxItemSlot<std::remove_cvref_t<std::tuple_element_t<I, Items>>>::kSize,
                    GfxItemSlot<std::remove_cvref_t<std::tuple_element_t<I, Items>>>::kAlignment}...};
    }
    (std::make_index_sequence<std::tuple_size_v<Items>>());
}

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
    static constexpr size_t kItemCount = GfxSlotsOf<Payload>().size();
    std::array<uint32_t, kItemCount> positions{};
    uint32_t end = 0;
};

template <class Payload> constexpr GfxPayloadLayout<Payload> GfxLayoutOf(uint32_t idPosition)
{
    GfxPayloadLayout<Payload> layout;
    uint32_t position = idPosition + 4u;
    size_t index = 0;
    for (const GfxSlot slot : GfxSlotsOf<Payload>())
    {
        position = GfxAlignPosition(position, slot.alignment);
        layout.positions[index++] = position;
        position += slot.size;
    }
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
               { (GfxWriteItem(queue, item, GfxItemSlot<std::remove_cvref_t<decltype(item)>>::kAlignment), ...); },
               GfxItemsOf(payload));
}

// Places items one after another in room the caller already knows to be free (up to the queue's
// GetWritableEnd), as GetWriteDataPointer would place them, without its check; the caller then sets
// the queue's write position to position.
struct GfxPlacedWriter
{
    char* buffer;
    uint32_t position;

    void* Reserve(uint32_t size, uint32_t alignment)
    {
        position = GfxAlignPosition(position, alignment);
        void* at = buffer + position;
        position += GfxPaddedSize(size);
        return at;
    }
};

// An item stored by its own type at a position aligned for it. A copy of bytes may change any
// object, so after it the compiler reads again every field the writer read before; a store of a
// record of the item's own type lets it keep the values of other types (the world matrix the
// caller passed, the draw's arguments) in registers.
template <class T> struct GfxStoredItem
{
    T value;
};
template <class T> inline void GfxStoreItem(void* at, const T& value)
{
    static_assert(alignof(T) <= 8, "items lie at 4- or 8-byte positions");
    static_cast<GfxStoredItem<T>*>(at)->value = value;
}

// The most bytes a payload occupies after its command id, wherever the id lies: its slots and the
// padding an 8-aligned slot may need.
template <class Payload> constexpr uint32_t GfxMaxPayloadBytes()
{
    uint32_t bytes = 0;
    for (const GfxSlot slot : GfxSlotsOf<Payload>())
        bytes += slot.size + (slot.alignment - 4u);
    return bytes;
}

// The command item by item, each with its own room check, where it may wrap or wait for the reader.
// Kept out of line: inlined, its calls made every caller save and restore registers around the
// few stores of the common case. The payload comes by value: by reference, the caller kept a copy of
// it on its stack for this call even where the call was not made.
template <class Payload>
[[gnu::noinline]] void GfxWriteCommandItemByItem(ThreadedStreamBuffer& queue, uint32_t id, Payload payload)
{
    GfxWriteItem(queue, id, 4);
    GfxWritePayload(queue, payload);
}

// A payload's items placed from position (the place after its command id) in room the caller knows
// to be free, as GfxWritePayload would place them; the position after them.
template <class Payload> inline uint32_t GfxPlacePayload(char* buffer, uint32_t position, const Payload& payload)
{
    std::apply(
        [&](const auto&... item)
        {
            ((position = GfxAlignPosition(position, GfxItemSlot<std::remove_cvref_t<decltype(item)>>::kAlignment),
              GfxStoreItem(buffer + position, item),
              position += GfxItemSlot<std::remove_cvref_t<decltype(item)>>::kSize),
             ...);
        },
        GfxItemsOf(payload));
    return position;
}

// A command id and its payload placed at position in room the caller knows to be free (the most
// bytes being 4 + GfxMaxPayloadBytes), as GfxWriteItem and GfxWritePayload would place them; the
// position after the command.
template <class Payload>
inline uint32_t GfxPlaceCommand(char* buffer, uint32_t position, uint32_t id, const Payload& payload)
{
    GfxStoreItem(buffer + position, id);
    return GfxPlacePayload(buffer, position + 4u, payload);
}

// A command id and its payload, the same bytes as GfxWriteItem and GfxWritePayload one after the
// other. Where the whole command fits in the room the queue already knows to be free, the items go
// straight to their positions with one check and one position update: item by item, every store
// into the queue's bytes makes the compiler read the queue's position back.
template <class Payload> inline void GfxWriteCommand(ThreadedStreamBuffer& queue, uint32_t id, const Payload& payload)
{
    constexpr uint32_t kMaxBytes = 4u + GfxMaxPayloadBytes<Payload>();
    const uint32_t position = queue.GetWritePosition();
    if (position + kMaxBytes <= queue.GetWritableEnd())
        return queue.SetWritePosition(GfxPlaceCommand(queue.GetWriteBuffer(), position, id, payload));
    GfxWriteCommandItemByItem(queue, id, payload);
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
        [&](auto&... item)
        {
            ((std::memcpy(&item,
                          queue.GetReadDataPointer(static_cast<uint32_t>(sizeof(item)),
                                                   GfxItemSlot<std::remove_cvref_t<decltype(item)>>::kAlignment),
                          sizeof(item))),
             ...);
        },
        GfxItemsOf(payload));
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

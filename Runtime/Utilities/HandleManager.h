#pragma once
// Hands out dense integer handles (0, 1, 2, ...) and keeps any number of per-handle arrays of its owners sized and
// initialised in step with them: bit sets (one bit per handle, optionally with a counter of set bits) and value arrays
// (one element of a given size per handle). The arrays belong to their owners; the manager only grows them and writes
// the element of each handle it issues or frees. Freed handles are reused newest first, or, with a reuse delay, oldest
// first once more than that many wait (so a handle recently freed is not handed out again at once).
//
// Owners register their arrays before the first handle is issued (usually in their own constructors). Threads: one
// thread at a time, or under the owner's lock; nothing is locked here.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class HandleManager
{
public:
    HandleManager();
    ~HandleManager() = default; // the owners free their own arrays (Unregister...)
    HandleManager(const HandleManager&) = delete;
    HandleManager& operator=(const HandleManager&) = delete;

    uint32_t Allocate();
    // A handle never issued is refused with an error (its element may lie past the arrays); a
    // handle freed twice is not detected and would later be issued twice.
    void Free(uint32_t handle);
    // Forgets every issued and freed handle: the next one issued is 0 again. Capacity and
    // registrations stay; every registered bit set is cleared and its counter set to 0.
    void Reset();

    // Freed handles wait until more than this many are queued before one is reused (0: reuse the
    // newest at once). Set by the owner after construction.
    void SetReuseDelay(uint32_t delay) { m_ReuseDelay = delay; }
    // Handles the registered arrays can hold; only grows.
    int32_t GetCapacity() const { return m_Capacity; }
    // Handles 0 .. GetHandleCount() - 1 have been issued at least once since construction or Reset.
    uint32_t GetHandleCount() const { return m_NextNewHandle; }
    // Freed handles still unused.
    uint32_t GetFreeCount() const { return static_cast<uint32_t>(m_FreeQueue.size()) - m_QueueHead; }

    // words: the owner's pointer to its 32-bit words; counter: the owner's count of set bits, or
    // null for none. A newly issued handle's bit becomes initialValue (counted when true).
    void RegisterBitSet(uint32_t** words, uint32_t* counter, bool initialValue);
    // Frees the owner's words (label Default) and sets its pointer to null.
    void UnregisterBitSet(uint32_t** words);
    // array: the owner's pointer to elementSize-byte elements. valueOnIssue and valueOnFree point
    // to elementSize bytes the owner keeps alive while registered; a null one leaves the element
    // as it is.
    void RegisterValueArray(size_t elementSize, void** array, const void* valueOnIssue, const void* valueOnFree);
    void UnregisterValueArray(void** array);

    static bool IsBitSet(const uint32_t* words, uint32_t handle)
    {
        return (words[handle >> 5] & (1u << (handle & 31))) != 0;
    }
    static size_t WordCount(int32_t capacity) { return capacity <= 0 ? 0 : (static_cast<size_t>(capacity) + 31) / 32; }

    // A bit set owned by its holder, registered for the holder's lifetime.
    class ScopedBitSet
    {
    public:
        ScopedBitSet(HandleManager& manager, bool initialValue) : m_Manager(manager)
        {
            manager.RegisterBitSet(&m_Words, nullptr, initialValue);
        }
        ~ScopedBitSet() { m_Manager.UnregisterBitSet(&m_Words); }
        ScopedBitSet(const ScopedBitSet&) = delete;
        ScopedBitSet& operator=(const ScopedBitSet&) = delete;

        bool IsSet(uint32_t handle) const { return IsBitSet(m_Words, handle); }
        void Set(uint32_t handle) { m_Words[handle >> 5] |= 1u << (handle & 31); }
        void Clear(uint32_t handle) { m_Words[handle >> 5] &= ~(1u << (handle & 31)); }
        const uint32_t* GetWords() const { return m_Words; }

    private:
        HandleManager& m_Manager;
        uint32_t* m_Words = nullptr;
    };

    // A bit set with a count of its set bits. Set and Clear keep the count; Allocate and Free
    // keep it for the bits they write.
    class ScopedBitSetWithCounter
    {
    public:
        ScopedBitSetWithCounter(HandleManager& manager, bool initialValue) : m_Manager(manager)
        {
            manager.RegisterBitSet(&m_Words, &m_Count, initialValue);
        }
        ~ScopedBitSetWithCounter() { m_Manager.UnregisterBitSet(&m_Words); }
        ScopedBitSetWithCounter(const ScopedBitSetWithCounter&) = delete;
        ScopedBitSetWithCounter& operator=(const ScopedBitSetWithCounter&) = delete;

        bool IsSet(uint32_t handle) const { return IsBitSet(m_Words, handle); }
        void Set(uint32_t handle)
        {
            if (!IsSet(handle))
                ++m_Count;
            m_Words[handle >> 5] |= 1u << (handle & 31);
        }
        void Clear(uint32_t handle)
        {
            if (IsSet(handle))
                --m_Count;
            m_Words[handle >> 5] &= ~(1u << (handle & 31));
        }
        uint32_t GetCount() const { return m_Count; }
        const uint32_t* GetWords() const { return m_Words; }

    private:
        HandleManager& m_Manager;
        uint32_t* m_Words = nullptr;
        uint32_t m_Count = 0;
    };

private:
    struct BitSetRegistration
    {
        uint32_t** words;
        uint32_t* counter;
        bool initialValue;
    };
    struct ValueArrayRegistration
    {
        uint32_t elementSize;
        void** array;
        const void* valueOnIssue;
        const void* valueOnFree;
    };

    void Grow();
    void WriteIssued(uint32_t handle);

    int32_t m_Capacity = 0;
    uint32_t m_NextNewHandle = 0;
    uint32_t m_SpareCounter = 0; // counts for bit sets registered without a counter
    uint32_t m_ReuseDelay = 0;
    uint32_t m_QueueHead = 0; // oldest waiting entry of m_FreeQueue
    dynamic_array<uint32_t> m_FreeQueue{kMemDynamicArray};
    dynamic_array<BitSetRegistration> m_BitSets{kMemDynamicArray};
    dynamic_array<ValueArrayRegistration> m_ValueArrays{kMemDynamicArray};
};

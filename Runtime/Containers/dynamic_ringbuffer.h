#pragma once
// A single-producer single-consumer queue made of a linked list of blocks. The producer never blocks and never copies:
// when its block is full it links a new one of twice the size (up to the maximum total capacity), and the consumer
// frees each block once it has emptied it and found the next one. Read and write counts only grow; the slot of count c
// is c modulo the block's capacity. The two counts of a block sit on 64-byte lines of their own so the two threads
// never share one.
//
// Threads: one producer (write_ptr, write_commit, push_back) and one consumer (read_ptr, read_commit, front, pop_front,
// empty) at a time; construction, release and destruction when neither runs.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

template <class T> class dynamic_ringbuffer
{
public:
    static constexpr uint64_t kDefaultMaxCapacity = 0xFFFFFFFFull;

    dynamic_ringbuffer(MemLabelId label, size_t initialCapacity, uint64_t maxCapacity = kDefaultMaxCapacity)
        : m_MaxCapacity(maxCapacity), m_Label(label), m_InitialCapacity(initialCapacity)
    {
    }
    ~dynamic_ringbuffer() { release(); }
    dynamic_ringbuffer(const dynamic_ringbuffer&) = delete;
    dynamic_ringbuffer& operator=(const dynamic_ringbuffer&) = delete;

    // Producer. Up to `wanted` consecutive free slots (their count in *granted, 0 when the queue is
    // at its maximum capacity); fill them, then write_commit the number written.
    T* write_ptr(size_t wanted, size_t* granted)
    {
        Block* tail = m_Tail.load(std::memory_order_relaxed);
        if (tail == nullptr)
        {
            // First use, or first use after release: nobody reads at that point.
            const uint64_t capacity = std::min<uint64_t>(m_InitialCapacity, m_MaxCapacity);
            if (capacity == 0)
                return Grant(nullptr, 0, granted);
            tail = NewBlock(static_cast<size_t>(capacity));
            m_TotalCapacity.fetch_add(capacity, std::memory_order_relaxed);
            m_Head.store(tail, std::memory_order_release);
            m_Tail.store(tail, std::memory_order_relaxed);
        }
        size_t count = 0;
        T* slot = WritableIn(*tail, wanted, &count);
        if (count != 0)
            return Grant(slot, count, granted);
        const uint64_t total = m_TotalCapacity.load(std::memory_order_relaxed);
        if (total >= m_MaxCapacity)
            return Grant(nullptr, 0, granted);
        const uint64_t capacity = std::min<uint64_t>(2ull * tail->storage.size(), m_MaxCapacity - total);
        Block* block = NewBlock(static_cast<size_t>(capacity));
        m_TotalCapacity.fetch_add(capacity, std::memory_order_relaxed);
        // Published after every write into the old block, so a consumer that sees the link sees those too.
        tail->next.store(block, std::memory_order_release);
        m_Tail.store(block, std::memory_order_relaxed);
        slot = WritableIn(*block, wanted, &count);
        return Grant(slot, count, granted);
    }
    void write_commit(size_t written)
    {
        Block* tail = m_Tail.load(std::memory_order_relaxed);
        tail->writeCount.fetch_add(written, std::memory_order_release);
    }
    // Producer. False when the queue is at its maximum capacity (the value is dropped).
    bool push_back(const T& value)
    {
        size_t granted = 0;
        T* slot = write_ptr(1, &granted);
        if (granted == 0)
            return false;
        *slot = value;
        write_commit(1);
        return true;
    }

    // Consumer. The readable run at the front (its length in *available, 0 when empty); consume
    // with read_commit.
    T* read_ptr(size_t* available)
    {
        Block* head = m_Head.load(std::memory_order_acquire);
        if (head == nullptr)
            return Grant(nullptr, 0, available);
        size_t count = 0;
        T* slot = ReadableIn(*head, &count);
        while (count == 0)
        {
            Block* next = head->next.load(std::memory_order_acquire);
            if (next == nullptr)
                return Grant(nullptr, 0, available);
            // The producer may have written into this block before it linked the next one.
            slot = ReadableIn(*head, &count);
            if (count != 0)
                break;
            m_TotalCapacity.fetch_sub(head->storage.size(), std::memory_order_relaxed);
            m_Head.store(next, std::memory_order_release);
            DeleteBlock(head);
            head = next;
            slot = ReadableIn(*head, &count);
        }
        return Grant(slot, count, available);
    }
    void read_commit(size_t consumed)
    {
        Block* head = m_Head.load(std::memory_order_relaxed);
        head->readCount.fetch_add(consumed, std::memory_order_release);
    }
    // Consumer. Null when empty.
    T* front()
    {
        size_t available = 0;
        T* slot = read_ptr(&available);
        return available != 0 ? slot : nullptr;
    }
    void pop_front() { read_commit(1); }
    bool empty() { return front() == nullptr; }

    // Frees every block; the next write starts a fresh one of the initial capacity.
    void release()
    {
        Block* block = m_Head.load(std::memory_order_acquire);
        while (block != nullptr)
        {
            Block* next = block->next.load(std::memory_order_acquire);
            DeleteBlock(block);
            block = next;
        }
        m_Head.store(nullptr, std::memory_order_relaxed);
        m_Tail.store(nullptr, std::memory_order_relaxed);
        m_TotalCapacity.store(0, std::memory_order_relaxed);
    }

    uint64_t capacity() const { return m_TotalCapacity.load(std::memory_order_relaxed); }
    uint64_t max_capacity() const { return m_MaxCapacity; }

private:
    struct alignas(64) Block
    {
        explicit Block(size_t capacity, MemLabelId label) : storage(capacity, label) {}
        alignas(64) std::atomic<uint64_t> readCount{0};  // consumer's
        alignas(64) std::atomic<uint64_t> writeCount{0}; // producer's
        alignas(64) dynamic_array<T> storage;
        std::atomic<Block*> next{nullptr};
    };

    static T* Grant(T* slot, size_t count, size_t* out)
    {
        *out = count;
        return slot;
    }
    static T* WritableIn(Block& block, size_t wanted, size_t* count)
    {
        const uint64_t capacity = block.storage.size();
        const uint64_t written = block.writeCount.load(std::memory_order_relaxed);
        const uint64_t read = block.readCount.load(std::memory_order_acquire);
        const uint64_t free = std::min(capacity - written % capacity, capacity + read - written);
        *count = static_cast<size_t>(std::min<uint64_t>(wanted, free));
        return block.storage.data() + written % capacity;
    }
    static T* ReadableIn(Block& block, size_t* count)
    {
        const uint64_t capacity = block.storage.size();
        const uint64_t read = block.readCount.load(std::memory_order_relaxed);
        const uint64_t written = block.writeCount.load(std::memory_order_acquire);
        *count = static_cast<size_t>(std::min(capacity - read % capacity, written - read));
        return block.storage.data() + read % capacity;
    }
    Block* NewBlock(size_t capacity)
    {
        void* memory = AllocateWithLabel(sizeof(Block), m_Label, alignof(Block), __FILE__, __LINE__);
        return new (memory) Block(capacity, m_Label);
    }
    void DeleteBlock(Block* block)
    {
        block->~Block();
        FreeWithLabel(block, m_Label);
    }

    uint64_t m_MaxCapacity;
    MemLabelId m_Label;
    size_t m_InitialCapacity;
    std::atomic<Block*> m_Head{nullptr}; // consumer's
    std::atomic<Block*> m_Tail{nullptr}; // producer's
    std::atomic<uint64_t> m_TotalCapacity{0};
};

#pragma once
// Collects objects and calls AwakeFromLoad on each of them later, once, in one pass: activation
// walks a whole hierarchy first and wakes its components afterwards, so no component wakes while
// its hierarchy is half updated.
//
// This is the part activation needs: one bucket in insertion order. The class buckets (and the
// script execution order inside the script bucket) come with the loading subsystem.
//
// Threads: main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/AwakeFromLoadMode.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Object;

class AwakeQueue
{
public:
    explicit AwakeQueue(MemLabelId label);
    AwakeQueue(const AwakeQueue&) = delete;
    AwakeQueue& operator=(const AwakeQueue&) = delete;

    void Reserve(size_t count) { m_Items.reserve(count); }
    void Add(Object& object);
    size_t GetCount() const { return m_Items.size(); }

    // Calls AwakeFromLoad(mode) on every queued object that is still alive, in queue order, then
    // empties the queue. An object destroyed by an earlier object's AwakeFromLoad is skipped.
    void AwakeAll(AwakeFromLoadMode mode);

private:
    struct Item
    {
        int32_t instanceID;
        Object* object;
    };
    dynamic_array<Item> m_Items;
};

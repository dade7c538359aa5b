/*
 * Hands out raw memory without running constructors or destructors. The linear allocator records
 * each block and frees them together in its destructor, while the pool keeps returned elements in
 * a list and reuses the latest one first. The locks cover only the lists; the outstanding counts
 * are atomics changed outside them.
 */
#include "Modules/QNET/QNETMemory.h"

#include "Runtime/Allocator/AllocationFunctions.h"

QNETLinearAllocator::~QNETLinearAllocator()
{
    for (void* block : m_Blocks)
        QUARN_FREE(kMemNetwork, block);
}

void* QNETLinearAllocator::Allocate(size_t size)
{
    void* block = QUARN_MALLOC(kMemNetwork, size);
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Blocks.push_back(block);
    }
    m_Outstanding.fetch_add(1, std::memory_order_acq_rel);
    return block;
}

void QNETLinearAllocator::Return(void* block)
{
    if (block != nullptr)
        m_Outstanding.fetch_sub(1, std::memory_order_acq_rel);
}

QNETMemoryPool::QNETMemoryPool(size_t elementSize) : m_ElementSize(elementSize)
{
}

QNETMemoryPool::~QNETMemoryPool()
{
    // Reaches only the elements that came back, so users must return theirs before the pool goes.
    for (void* element : m_Free)
        QUARN_FREE(kMemNetwork, element);
}

void* QNETMemoryPool::Allocate()
{
    void* element = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Free.empty())
        {
            element = m_Free.back();
            m_Free.pop_back();
        }
    }
    // The list was empty; the new element is allocated with the lock already released.
    if (element == nullptr)
        element = QUARN_MALLOC(kMemNetwork, m_ElementSize);
    m_Outstanding.fetch_add(1, std::memory_order_acq_rel);
    return element;
}

void QNETMemoryPool::Free(void* element)
{
    if (element == nullptr)
        return;
    m_Outstanding.fetch_sub(1, std::memory_order_acq_rel);
    Mutex::AutoLock lock(m_Mutex);
    m_Free.push_back(element);
}

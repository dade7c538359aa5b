#include "Runtime/Utilities/HandleManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/FormatString.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <algorithm>
#include <cstring>

namespace HandleManagerLocal
{
constexpr const char* kSourceFile = "Runtime/Utilities/HandleManager";
constexpr int kBitSetGrowLine = 248;
constexpr int kValueArrayGrowLine = 253;
constexpr size_t kArrayAlignment = 16;

void* Reallocate(void* block, size_t bytes, int line)
{
    return ReallocateWithLabel(block, bytes, kArrayAlignment, kMemDefault, kAllocateOptionNone, kSourceFile, line);
}

void SetBit(uint32_t* words, uint32_t handle)
{
    words[handle >> 5] |= 1u << (handle & 31);
}

void ClearBit(uint32_t* words, uint32_t handle)
{
    words[handle >> 5] &= ~(1u << (handle & 31));
}
} // namespace HandleManagerLocal

HandleManager::HandleManager() = default;

uint32_t HandleManager::Allocate()
{
    const uint32_t waiting = static_cast<uint32_t>(m_FreeQueue.size());
    uint32_t handle;
    // Compared as differences: waiting - head is the number of handles that wait.
    if (waiting - m_QueueHead > m_ReuseDelay)
    {
        if (m_ReuseDelay == 0)
        {
            handle = m_FreeQueue.back(); // newest first: its array elements are likely still cached
            m_FreeQueue.pop_back();
        }
        else
        {
            handle = m_FreeQueue[m_QueueHead++];
            // The consumed front is dropped only once it outweighs what remains, so each entry
            // is moved a bounded number of times.
            const uint32_t remaining = waiting - m_QueueHead;
            if (m_QueueHead >= std::max(m_ReuseDelay, remaining))
            {
                m_FreeQueue.erase(m_FreeQueue.begin(), m_FreeQueue.begin() + m_QueueHead);
                m_QueueHead = 0;
            }
        }
    }
    else
    {
        if (static_cast<int64_t>(m_NextNewHandle) >= m_Capacity)
            Grow();
        handle = m_NextNewHandle++;
    }
    WriteIssued(handle);
    return handle;
}

void HandleManager::Grow()
{
    using namespace HandleManagerLocal;
    const int32_t newCapacity = m_Capacity <= 0 ? 1 : m_Capacity * 2;
    const size_t oldWords = WordCount(m_Capacity);
    const size_t newWords = WordCount(newCapacity);
    // New words and elements are left unset: each is written when its handle is issued.
    if (newWords != oldWords)
    {
        for (BitSetRegistration& bitSet : m_BitSets)
            *bitSet.words =
                static_cast<uint32_t*>(Reallocate(*bitSet.words, newWords * sizeof(uint32_t), kBitSetGrowLine));
    }
    for (ValueArrayRegistration& values : m_ValueArrays)
        *values.array =
            Reallocate(*values.array, static_cast<size_t>(values.elementSize) * newCapacity, kValueArrayGrowLine);
    m_Capacity = newCapacity;
}

void HandleManager::WriteIssued(uint32_t handle)
{
    using namespace HandleManagerLocal;
    for (BitSetRegistration& bitSet : m_BitSets)
    {
        if (bitSet.initialValue)
        {
            SetBit(*bitSet.words, handle);
            ++*bitSet.counter;
        }
        else
            ClearBit(*bitSet.words, handle);
    }
    for (ValueArrayRegistration& values : m_ValueArrays)
    {
        if (values.valueOnIssue != nullptr)
            memcpy(static_cast<char*>(*values.array) + static_cast<size_t>(values.elementSize) * handle,
                   values.valueOnIssue, values.elementSize);
    }
}

void HandleManager::Free(uint32_t handle)
{
    using namespace HandleManagerLocal;
    QUARN_FAIL_RETURN_VOID_IF(
        handle >= m_NextNewHandle,
        FormatString("HandleManager: freeing handle %u, which was never issued (%u issued)", handle, m_NextNewHandle)
            .c_str());
    for (BitSetRegistration& bitSet : m_BitSets)
    {
        if (IsBitSet(*bitSet.words, handle))
            --*bitSet.counter;
        ClearBit(*bitSet.words, handle);
    }
    for (ValueArrayRegistration& values : m_ValueArrays)
    {
        if (values.valueOnFree != nullptr)
            memcpy(static_cast<char*>(*values.array) + static_cast<size_t>(values.elementSize) * handle,
                   values.valueOnFree, values.elementSize);
    }
    m_FreeQueue.push_back(handle);
}

void HandleManager::Reset()
{
    m_FreeQueue.clear_dealloc();
    m_NextNewHandle = 0;
    m_QueueHead = 0;
    // Handles issued before are no longer live: their bits would otherwise be counted a second
    // time when the handles are issued again.
    const size_t words = WordCount(m_Capacity);
    for (BitSetRegistration& bitSet : m_BitSets)
    {
        if (words != 0)
            memset(*bitSet.words, 0, words * sizeof(uint32_t));
        *bitSet.counter = 0;
    }
}

void HandleManager::RegisterBitSet(uint32_t** words, uint32_t* counter, bool initialValue)
{
    if (counter == nullptr)
        counter = &m_SpareCounter;
    *words = nullptr;
    *counter = 0;
    // Registered after handles were issued: give it storage now (all bits clear), since the next
    // Allocate may issue a handle without growing and would write through a null pointer.
    if (const size_t count = WordCount(m_Capacity); count != 0)
    {
        *words = static_cast<uint32_t*>(
            HandleManagerLocal::Reallocate(nullptr, count * sizeof(uint32_t), HandleManagerLocal::kBitSetGrowLine));
        memset(*words, 0, count * sizeof(uint32_t));
    }
    m_BitSets.push_back(BitSetRegistration{words, counter, initialValue});
}

void HandleManager::UnregisterBitSet(uint32_t** words)
{
    for (BitSetRegistration& bitSet : m_BitSets)
    {
        if (bitSet.words != words)
            continue;
        FreeWithLabel(*words, kMemDefault);
        *words = nullptr;
        m_BitSets.erase_swap_back(&bitSet);
        return;
    }
}

void HandleManager::RegisterValueArray(size_t elementSize, void** array, const void* valueOnIssue,
                                       const void* valueOnFree)
{
    *array = nullptr;
    // As for bit sets registered late: storage for the current capacity, every element holding
    // the value of a free handle.
    if (m_Capacity > 0 && elementSize != 0)
    {
        *array = HandleManagerLocal::Reallocate(nullptr, elementSize * static_cast<size_t>(m_Capacity),
                                                HandleManagerLocal::kValueArrayGrowLine);
        if (valueOnFree != nullptr)
        {
            for (int32_t i = 0; i < m_Capacity; ++i)
                memcpy(static_cast<char*>(*array) + elementSize * i, valueOnFree, elementSize);
        }
    }
    m_ValueArrays.push_back(
        ValueArrayRegistration{static_cast<uint32_t>(elementSize), array, valueOnIssue, valueOnFree});
}

void HandleManager::UnregisterValueArray(void** array)
{
    for (ValueArrayRegistration& values : m_ValueArrays)
    {
        if (values.array != array)
            continue;
        FreeWithLabel(*array, kMemDefault);
        *array = nullptr;
        m_ValueArrays.erase_swap_back(&values);
        return;
    }
}

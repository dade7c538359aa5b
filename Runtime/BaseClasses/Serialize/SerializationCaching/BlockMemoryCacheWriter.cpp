/*
 * Allocates blocks as the writer reaches them and frees them together in the destructor, under the
 * same label.
 */
#include "Runtime/BaseClasses/Serialize/SerializationCaching/BlockMemoryCacheWriter.h"

#include "Runtime/Allocator/AllocationFunctions.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label) : m_Label(label), m_Blocks(label) {}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        FreeWithLabel(block, m_Label);
}

void BlockMemoryCacheWriter::EnsureBlocks(size_t count)
{
    // Growing the list moves only the pointers, so block addresses already handed out stay valid.
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(AllocateWithLabel(kBlockSize, m_Label, 16, __FILE__, __LINE__)));
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_FinalSize = size;
    // Writing 300 bytes leaves at least 2 blocks, 512 bytes 3, and 0 bytes 1.
    EnsureBlocks(size / kBlockSize + 1);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    EnsureBlocks(block + 1);
    *begin = m_Blocks[block];
    *end = *begin + kBlockSize;
    ++m_LockCount;
}

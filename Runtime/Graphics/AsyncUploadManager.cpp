#include "Runtime/Graphics/AsyncUploadManager.h"

AsyncUploadManager::AsyncUploadManager(uint32_t ringSize, MemLabelId label) : m_Ring(ringSize, label) {}

void* AsyncUploadManager::BeginUpload(uint32_t size)
{
    return m_Ring.Allocate(size);
}

void AsyncUploadManager::FinishUpload(void* staging)
{
    m_Ring.Release(staging);
}

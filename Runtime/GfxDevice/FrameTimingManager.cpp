/*
 * Stores completed frames in a ring that is filled backwards, and copies it out under the same
 * mutex so that a capture sees whole records.
 */
#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <algorithm>

void FrameTimingManager::SetScaleRecord(float widthScale, float heightScale, int32_t syncInterval)
{
    m_WidthScale = widthScale;
    m_HeightScale = heightScale;
    m_SyncInterval = syncInterval;
}

void FrameTimingManagerBuffered::FillScale(FrameTimingRecord& record) const
{
    record.widthScale = m_WidthScale;
    record.heightScale = m_HeightScale;
    record.syncInterval = m_SyncInterval;
}

void FrameTimingManagerBuffered::OnFrameCompleted()
{
    Mutex::AutoLock lock(m_Mutex);
    // Stepping down (0, 2, 1, 0) puts the newest record at the index and older ones after it, so a
    // capture reads forward to go back in time.
    m_RingIndex = m_RingIndex == 0 ? kFrameCount - 1 : m_RingIndex - 1;
    FillFrameTimingRecord(m_Ring[m_RingIndex]);
    m_ValidCount = std::min(m_ValidCount + 1, kFrameCount);
}

void FrameTimingManagerBuffered::CaptureFrameTimingsUpTo(uint32_t count)
{
    Mutex::AutoLock lock(m_Mutex);
    // Newest first: the ring from its index to the end, then from its start.
    for (uint32_t i = 0; i < kFrameCount; ++i)
        m_Snapshot[i] = m_Ring[(m_RingIndex + i) % kFrameCount];
    m_SnapshotCount = std::min(m_ValidCount, count);
}

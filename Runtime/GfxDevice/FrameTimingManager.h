#pragma once
// The CPU and GPU times of a device's recent frames. The plain manager reports none; the buffered
// one keeps the last three frames in a ring, filled by its subclass after each present, so that a
// caller can capture a consistent snapshot, newest first, while the device fills new records.
//
// Threads: OnFrameCompleted on the presenting thread, captures on the caller's; the ring, its index
// and counts are guarded by the mutex. The snapshot is read by the capturing caller without it.
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <cstdint>

// One frame's times (their meaning is the concrete manager's) and the scale last stored.
struct FrameTimingRecord
{
    uint64_t firstTimestamp = 0;
    uint64_t firstValue = 0;
    uint64_t secondTimestamp = 0;
    uint64_t secondValue = 0;
    float heightScale = 1.0f;
    float widthScale = 1.0f;
    int32_t syncInterval = 0;
};
static_assert(sizeof(FrameTimingRecord) == 48, "frame timing records are 48 bytes");

class FrameTimingManager
{
public:
    static constexpr uint32_t kFrameCount = 3;

    virtual ~FrameTimingManager() = default;
    virtual void CaptureFrameTimings() {}
    virtual void CaptureFrameTimingsUpTo(uint32_t) {}
    virtual float GetRefreshRate() const { return 0.0f; }
    virtual uint64_t ReservedTimingQuery1() const { return 0; }
    virtual uint64_t ReservedTimingQuery2() const { return 0; }

    // The back buffer's scale, reported unchanged in every later record.
    void SetScaleRecord(float widthScale, float heightScale, int32_t syncInterval);
    uint32_t GetSnapshotCount() const { return m_SnapshotCount; }
    const FrameTimingRecord& GetSnapshot(uint32_t index) const { return m_Snapshot[index]; }

protected:
    FrameTimingRecord m_Snapshot[kFrameCount];
    uint32_t m_SnapshotCount = 0;
    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    int32_t m_SyncInterval = 0;
};

class FrameTimingManagerBuffered : public FrameTimingManager
{
public:
    void CaptureFrameTimings() override { CaptureFrameTimingsUpTo(kFrameCount); }
    void CaptureFrameTimingsUpTo(uint32_t count) override;
    // The device's call after each present: the subclass fills the next ring slot.
    void OnFrameCompleted();

protected:
    FrameTimingManagerBuffered() = default;
    // Fills one record: the times, and the scale through FillScale.
    virtual void FillFrameTimingRecord(FrameTimingRecord& record) = 0;
    void FillScale(FrameTimingRecord& record) const;

private:
    Mutex m_Mutex;
    FrameTimingRecord m_Ring[kFrameCount];
    uint32_t m_RingIndex = 0; // the slot holding the newest record
    uint32_t m_ValidCount = 0;
};

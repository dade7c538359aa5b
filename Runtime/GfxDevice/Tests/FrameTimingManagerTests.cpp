// Frame timing: the buffered manager's ring gives snapshots newest first, at most the frames seen;
// the plain manager reports none.
#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <gtest/gtest.h>

namespace FrameTimingManagerTestsLocal
{
// Numbers its frames through the first timestamp.
class CountingManager : public FrameTimingManagerBuffered
{
protected:
    // Frames count from 1, so a timestamp of 0 never stands for a recorded frame. FillScale adds
    // the values given to SetScaleRecord, which is why the test sets them before it completes a
    // frame.
    void FillFrameTimingRecord(FrameTimingRecord& record) override
    {
        record.firstTimestamp = ++m_Frames;
        FillScale(record);
    }

private:
    uint64_t m_Frames = 0;
};

TEST(FrameTimingManager, CapturesTheNewestFramesFirstAndAtMostTheFramesSeen)
{
    struct Case
    {
        int frames;
        uint32_t asked;
        uint32_t count;
        uint64_t newest[3];
    };
    // Zeros past the expected count are filler and are not compared. Five frames with two asked
    // give 5 and 4.
    const Case cases[] = {
        {1, 3, 1, {1, 0, 0}},
        {5, 3, 3, {5, 4, 3}},
        {5, 2, 2, {5, 4, 0}},
        {0, 3, 0, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.asked << " asked");
        // A new manager for each case starts the frame numbers at 1 again.
        CountingManager manager;
        manager.SetScaleRecord(0.5f, 0.75f, 2);
        for (int i = 0; i < c.frames; ++i)
            manager.OnFrameCompleted();
        manager.CaptureFrameTimingsUpTo(c.asked);
        // The snapshots are read by index next, so a wrong count must end the test here.
        ASSERT_EQ(manager.GetSnapshotCount(), c.count);
        for (uint32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(manager.GetSnapshot(i).firstTimestamp, c.newest[i]);
        if (c.count > 0)
        {
            EXPECT_EQ(manager.GetSnapshot(0).widthScale, 0.5f);
            EXPECT_EQ(manager.GetSnapshot(0).heightScale, 0.75f);
            EXPECT_EQ(manager.GetSnapshot(0).syncInterval, 2);
        }
    }
    // The base manager accepts both capture calls and still has no snapshot and a refresh rate of
    // 0.
    FrameTimingManager plain;
    plain.CaptureFrameTimings();
    plain.CaptureFrameTimingsUpTo(3);
    EXPECT_EQ(plain.GetSnapshotCount(), 0u);
    EXPECT_EQ(plain.GetRefreshRate(), 0.0f);
}
} // namespace FrameTimingManagerTestsLocal

// The animator's playback recorder: the refusal without frame storage, the ring dropping its oldest
// frame, seeking to the last frame not later than a time (clamped at both ends), frames without a
// controller, and the copies being independent of the recorded memory.
#include "Modules/Animation/Animator/AvatarPlayback.h"

#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace AvatarPlaybackTests
{
// A controller constant of one layer and one state, and a memory of it.
class Controller
{
public:
    Controller() : m_Heap(kMemAnimation)
    {
        AnimationDataWriter::ControllerDescription description;
        description.parameters = {{"Speed", kinetra::ValueType::kFloat, 0.5f}};
        description.state.name = "Run";
        m_Constant = AnimationDataWriter::WriteController(description, m_Heap);
        // The memory is laid out from the constant, so the constant has to exist first.
        m_Memory = kinetra::CreateControllerMemory(*m_Constant, m_Heap);
    }
    // Releases in the reverse order of creation, the memory before the constant it was made from.
    // The heap is a member and is still alive while this body runs.
    ~Controller()
    {
        kinetra::DestroyControllerMemory(m_Memory, m_Heap);
        kinetra::DestroyControllerConstant(m_Constant, m_Heap);
    }
    // A copy would hold the same two raw pointers, and both destructors would release them.
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
    kinetra::ControllerMemory& memory() { return *m_Memory; }

private:
    kinetra::memory::HeapAllocator m_Heap;
    kinetra::ControllerConstant* m_Constant = nullptr;
    kinetra::ControllerMemory* m_Memory = nullptr;
};

class AvatarPlaybackTest : public ::testing::Test
{
protected:
    AvatarPlaybackTest() : m_Heap(kMemAnimation), m_Avatar(kinetra::CreateAvatarMemory(m_Heap)) {}
    ~AvatarPlaybackTest() override { kinetra::DestroyAvatarMemory(m_Avatar, m_Heap); }

    // Records count frames at step 0.1; frame i's avatar root sits at x = i.
    void Record(AvatarPlayback& recorder, int count, kinetra::ControllerMemory* controller = nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            // The counter runs on across calls, so x identifies a frame throughout a test. The
            // same avatar object is changed and recorded each time, so frames can differ only if
            // the recorder copies it.
            m_Avatar->m_AvatarX.t.x = static_cast<float>(m_Recorded++);
            recorder.RecordFrame(*m_Avatar, controller, 0.1f);
        }
    }

    // Lists the times in slot order, which is not time order once a ring has wrapped. A slot
    // without an avatar shows as -1.
    std::vector<float> Times(const AvatarPlayback& recorder) const
    {
        std::vector<float> times;
        for (const AvatarPlayback::Frame& frame : recorder.GetFrames())
            times.push_back(frame.avatar != nullptr ? frame.time : -1.0f);
        return times;
    }

    // Has to stay declared before m_Avatar: members are initialised in declaration order, and the
    // avatar memory is created from this heap.
    kinetra::memory::HeapAllocator m_Heap;
    kinetra::AvatarMemory* m_Avatar;
    // Tests that loop over several recorders set this back to 0, so that x again matches the
    // frame's number.
    int m_Recorded = 0;
};

TEST_F(AvatarPlaybackTest, ANewRecorderRefusesEveryRecordWithTheWarning)
{
    AvatarPlayback recorder(kMemAnimation);
    LogCapture log;
    Record(recorder, 3);
    int warnings = 0;
    // Each matching entry adds 1, so the total of 3 shows that the warning comes with each refused
    // frame and not just with the first.
    for (const CapturedLogEntry& entry : log.GetEntries())
        warnings += entry.message == "Could not record Animator. Frame allocation has failed." &&
                    entry.type == LogType::Warning;
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(recorder.GetFrameCapacity(), AvatarPlayback::kNoFrameStorage);
    EXPECT_TRUE(recorder.GetFrames().empty());
    EXPECT_EQ(recorder.GetStartIndex(), -1);
    EXPECT_EQ(recorder.GetLastIndex(), -1);
    EXPECT_EQ(recorder.GetCursorIndex(), -1);
    EXPECT_EQ(recorder.GetCursorTime(), -1.0f);
    EXPECT_EQ(recorder.GetLastFrameTime(), -1.0f);
    kinetra::AvatarMemory* avatar = nullptr;
    kinetra::ControllerMemory* controller = nullptr;
    // With nothing recorded the seek returns 0 and leaves the avatar pointer null, whereas the
    // cursor and last frame times report -1. The returned time alone therefore cannot tell an
    // empty recorder from a frame at time 0.
    EXPECT_EQ(recorder.SeekToTime(1.0f, avatar, controller), 0.0f);
    EXPECT_EQ(avatar, nullptr);
}

TEST_F(AvatarPlaybackTest, AFullRingDropsItsOldestFrame)
{
    AvatarPlayback recorder(kMemAnimation);
    recorder.SetFrameCapacity(3);
    Record(recorder, 4);
    // The first frame has time 0 and each later one adds 0.1, so four records give 0, 0.1, 0.2 and
    // 0.3. The fourth goes into slot 0 over the oldest, leaving 0.3, 0.1, 0.2 by slot.
    const std::vector<float> times = Times(recorder);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_FLOAT_EQ(times[0], 0.3f);
    EXPECT_FLOAT_EQ(times[1], 0.1f);
    EXPECT_FLOAT_EQ(times[2], 0.2f);
    // After the wrap the oldest frame is in slot 1 and the newest in slot 0, so the start index
    // may be greater than the last index.
    EXPECT_EQ(recorder.GetStartIndex(), 1);
    EXPECT_EQ(recorder.GetLastIndex(), 0);
    EXPECT_FLOAT_EQ(recorder.GetLastFrameTime(), 0.3f);

    // The seek walks the ring from its oldest frame: before 0.1 clamps to it, past 0.3 to the newest.
    kinetra::AvatarMemory* avatar = nullptr;
    kinetra::ControllerMemory* controller = nullptr;
    EXPECT_FLOAT_EQ(recorder.SeekToTime(0.0f, avatar, controller), 0.1f);
    EXPECT_EQ(avatar->m_AvatarX.t.x, 1.0f);
    EXPECT_FLOAT_EQ(recorder.SeekToTime(0.25f, avatar, controller), 0.2f);
    EXPECT_EQ(avatar->m_AvatarX.t.x, 2.0f);
    EXPECT_FLOAT_EQ(recorder.SeekToTime(9.0f, avatar, controller), 0.3f);
    EXPECT_EQ(avatar->m_AvatarX.t.x, 3.0f);
}

TEST_F(AvatarPlaybackTest, SeekingPicksTheLastFrameNotLaterThanTheTime)
{
    struct Case
    {
        int32_t capacity;
        float time;
        float chosen;
        // Four frames fit each capacity used here, so nothing is dropped and the slot number
        // equals the frame number. That is why the cursor also serves as the expected x of the
        // avatar.
        int32_t cursor;
    };
    const Case cases[] = {
        {4, 0.25f, 0.2f, 2}, {4, -1.0f, 0.0f, 0}, {4, 5.0f, 0.3f, 3}, {4, 0.1f, 0.1f, 1},
        {AvatarPlayback::kUnboundedFrames, 0.25f, 0.2f, 2}, {AvatarPlayback::kUnboundedFrames, -1.0f, 0.0f, 0},
        {AvatarPlayback::kUnboundedFrames, 5.0f, 0.3f, 3},
    };
    for (const Case& row : cases)
    {
        AvatarPlayback recorder(kMemAnimation);
        recorder.SetFrameCapacity(row.capacity);
        // Without this the second row would record x from 4 onwards and no longer match the
        // cursor.
        m_Recorded = 0;
        Record(recorder, 4);
        kinetra::AvatarMemory* avatar = nullptr;
        kinetra::ControllerMemory* controller = nullptr;
        EXPECT_FLOAT_EQ(recorder.SeekToTime(row.time, avatar, controller), row.chosen)
            << "capacity " << row.capacity << ", time " << row.time;
        EXPECT_EQ(recorder.GetCursorIndex(), row.cursor) << "capacity " << row.capacity << ", time " << row.time;
        EXPECT_FLOAT_EQ(recorder.GetCursorTime(), row.chosen);
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(avatar->m_AvatarX.t.x, static_cast<float>(row.cursor)) << "the frame's own avatar copy";
        EXPECT_EQ(controller, nullptr) << "recorded without a controller";
    }
}

TEST_F(AvatarPlaybackTest, ControllerCopiesAreIndependentAndMarkedForRebinding)
{
    Controller source;
    AvatarPlayback recorder(kMemAnimation);
    recorder.SetFrameCapacity(AvatarPlayback::kUnboundedFrames);
    source.memory().m_LayerWeights[0] = 0.25f;
    Record(recorder, 1, &source.memory());
    // Changes the source between two records. A recorder that kept the pointer would show 0.75 in
    // both frames; with copies the first frame still reads 0.25.
    source.memory().m_LayerWeights[0] = 0.75f;
    Record(recorder, 1, &source.memory());
    Record(recorder, 1);

    kinetra::AvatarMemory* avatar = nullptr;
    kinetra::ControllerMemory* controller = nullptr;
    EXPECT_FLOAT_EQ(recorder.SeekToTime(0.0f, avatar, controller), 0.0f);
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(controller, &source.memory());
    EXPECT_FLOAT_EQ(controller->m_LayerWeights[0], 0.25f) << "the copy kept the value recorded";
    ASSERT_EQ(controller->m_StateMachineCount, 1u);
    // The copy's state machine is flagged to rebind its playables, while the source it was taken
    // from keeps its flag clear, so recording leaves the running controller undisturbed.
    EXPECT_TRUE(controller->m_StateMachineMemory[0]->m_RebindPlayables);
    EXPECT_FALSE(source.memory().m_StateMachineMemory[0]->m_RebindPlayables) << "the animator's own memory";
    EXPECT_FLOAT_EQ(recorder.SeekToTime(0.1f, avatar, controller), 0.1f);
    EXPECT_FLOAT_EQ(controller->m_LayerWeights[0], 0.75f);
    // The pointer still holds the previous frame's controller at this point, so the null below
    // shows that the seek writes it even when the frame has none.
    EXPECT_FLOAT_EQ(recorder.SeekToTime(0.2f, avatar, controller), 0.2f);
    EXPECT_EQ(controller, nullptr) << "a frame without controller memory hands out null";
    EXPECT_NE(avatar, nullptr);
}

TEST_F(AvatarPlaybackTest, RecordingAfterASeekContinuesFromTheCursorFrame)
{
    struct Case
    {
        int32_t capacity;
    };
    // A capacity of 8 is more than the five records made, so the ring does not wrap and both rows
    // expect the same indices.
    for (const Case row : {Case{8}, Case{AvatarPlayback::kUnboundedFrames}})
    {
        AvatarPlayback recorder(kMemAnimation);
        recorder.SetFrameCapacity(row.capacity);
        m_Recorded = 0;
        Record(recorder, 4);
        kinetra::AvatarMemory* avatar = nullptr;
        kinetra::ControllerMemory* controller = nullptr;
        recorder.SeekToTime(0.1f, avatar, controller);
        // The seek put the cursor on frame 1 at time 0.1, so this record goes to slot 2 with time
        // 0.1 + 0.1 = 0.2 and x = 4. The old frames at 0.2 and 0.3 no longer count, which is why
        // seeking to 5 gives 0.2.
        Record(recorder, 1);
        EXPECT_EQ(recorder.GetCursorIndex(), 2) << "capacity " << row.capacity;
        EXPECT_EQ(recorder.GetLastIndex(), 2);
        EXPECT_FLOAT_EQ(recorder.GetLastFrameTime(), 0.2f);
        EXPECT_FLOAT_EQ(recorder.SeekToTime(5.0f, avatar, controller), 0.2f) << "the newest frame is the one written";
        EXPECT_EQ(avatar->m_AvatarX.t.x, 4.0f);
    }
}
} // namespace AvatarPlaybackTests

/*
 * Tests weak pointers whose shared record outlives the target, and the SharedObject reference
 * count. The target holds one reference to the record and each WeakPtr another. When the target
 * dies the record's pointer reads as null, but the block stays until the last reference goes, in
 * whichever order that happens. The label stored at creation must also be the one used to free.
 */
#include "Runtime/Utilities/WeakPtr.h"

#include "Runtime/Core/Tests/AllocationRecorder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace WeakPtrTestsLocal
{
// A target that owns its record the way audio clips do.
struct Clip
{
    // The record starts with a count of 1, which belongs to the clip and is given up in the
    // destructor through TargetDestroyed.
    explicit Clip(MemLabelId label) : m_Weak(WeakPtr<Clip>::CreateSharedData(this, label)) {}
    ~Clip() { WeakPtr<Clip>::TargetDestroyed(m_Weak); }
    WeakPtr<Clip> MakeWeak() const { return WeakPtr<Clip>(m_Weak); }
    WeakPtr<Clip>::SharedData* m_Weak;
};
} // namespace WeakPtrTestsLocal

TEST(WeakPtr, ReadsTargetWhileAliveAndNullAfterItDies)
{
    using WeakPtrTestsLocal::Clip;
    auto* clip = new Clip(kMemAudio);
    WeakPtr<Clip> weak = clip->MakeWeak();
    WeakPtr<Clip> copy = weak;
    EXPECT_EQ(weak.Get(), clip);
    EXPECT_EQ(clip->m_Weak->GetRefCount(), 3); // the target and two weak pointers
    delete clip;
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_FALSE(copy.IsAlive());
    EXPECT_EQ(WeakPtr<Clip>().Get(), nullptr);
}

TEST(WeakPtr, FreesRecordUnderTargetLabelWhenLastReferenceGoes)
{
    using WeakPtrTestsLocal::Clip;
    AllocationRecorder recorder;
    // The optional builds the clip in place, so the record is the one allocation seen and reset()
    // ends the clip at a chosen moment.
    std::optional<Clip> clip(std::in_place, kMemAudio);
    ASSERT_EQ(recorder.Allocations(), 1u);
    const RecordedAllocation& record = recorder.Records()[0];
    EXPECT_EQ(record.label, kMemAudio);
    EXPECT_STREQ(record.file, "Runtime/Utilities/WeakPtr");
    EXPECT_EQ(record.line, 77);
    EXPECT_EQ(record.size, sizeof(WeakPtr<Clip>::SharedData));
    // Copies the address out, since record refers into the recorder's own list, which later events
    // may change.
    void* block = record.block;
    {
        WeakPtr<Clip> weak = clip->MakeWeak();
        clip.reset();
        EXPECT_TRUE(recorder.IsLive(block)); // the weak pointer still holds it
    }
    EXPECT_FALSE(recorder.IsLive(block));
    EXPECT_EQ(recorder.LabelMismatches(), 0u);

    // The target going last frees it too.
    clip.emplace(kMemAudio);
    {
        WeakPtr<Clip> weak = clip->MakeWeak();
    }
    clip.reset();
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
}

// The label and count follow the record's table pointer, the layout other modules read.
TEST(WeakPtr, LaysOutLabelAndCountAfterTablePointer)
{
    using Data = WeakPtr<WeakPtrTestsLocal::Clip>::SharedData;
    alignas(Data) unsigned char storage[sizeof(Data)];
    Data* data = new (storage) Data(kMemAudio, nullptr);
    int32_t words[2];
    // Skips the table pointer, then copies the bytes out, which avoids reading the object through
    // an unrelated type.
    memcpy(words, storage + sizeof(void*), sizeof(words));
    EXPECT_EQ(words[0], kMemAudio.identifier);
    EXPECT_EQ(words[1], 1);
    // Placement new took no memory, so the destructor is called by hand and nothing is deleted.
    data->~Data();
}

TEST(WeakPtr, CountsReferencesExactlyWhenCopiedOnManyThreads)
{
    using WeakPtrTestsLocal::Clip;
    auto* clip = new Clip(kMemAudio);
    const WeakPtr<Clip> original = clip->MakeWeak();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&original]
            {
                // Each pass takes references and drops them again at its closing brace, so 4 *
                // 20000 passes must net to zero. A count updated without atomic operations could
                // lose some.
                for (int i = 0; i < 20000; ++i)
                {
                    WeakPtr<Clip> copy = original;
                    WeakPtr<Clip> moved = std::move(copy);
                    (void)moved.Get();
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    // The clip and original remain. The joins must come first, since the threads use original by
    // reference.
    EXPECT_EQ(clip->m_Weak->GetRefCount(), 2);
    delete clip;
}

namespace WeakPtrTestsLocal
{
struct Counted : SharedObject<Counted, false>
{
    explicit Counted(MemLabelId label, int* destroyed) : SharedObject(label), m_Destroyed(destroyed) {}
    ~Counted() { ++*m_Destroyed; }
    // Points outside the object, so the count can still be read after destruction.
    int* m_Destroyed;
};
} // namespace WeakPtrTestsLocal

TEST(SharedObject, DestroysWithStoredLabelOnlyWhenLastReferenceIsReleased)
{
    using WeakPtrTestsLocal::Counted;
    AllocationRecorder recorder;
    int destroyed = 0;
    // The first label is for the allocation and the second is the constructor argument the object
    // stores for its own release. They must agree, or LabelMismatches would not stay 0.
    Counted* object = QUARN_NEW_ARGS(Counted, kMemTest, kMemTest, &destroyed);
    EXPECT_EQ(object->GetRefCount(), 1);
    object->AddRef();
    object->AddRef();
    object->Release();
    object->Release();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    // The count goes from 1 to 0 here, so object must not be used afterwards.
    object->Release();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

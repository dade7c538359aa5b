// Native arrays of script code: an array of an owning allocator frees its block through the allocator
// at Dispose and is then empty; views of memory the array does not own refuse Dispose and keep it.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "ScriptAPI/Core/Collections/NativeArray.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

namespace NativeArrayTests
{
using Quarn::Collections::Allocator;
using Quarn::Collections::NativeArray;

template <class Exception, class Body> bool Raises(Body body)
{
    try
    {
        body();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        return exception.Is<Exception>();
    }
    return false;
}

class NativeArrayTest : public testing::Test
{
protected:
    void TearDown() override { ScriptRuntime::DrainDeferredReleases(); }
};

TEST_F(NativeArrayTest, DisposeFreesTheBlockOnlyWhenItsAllocatorOwnsIt)
{
    struct Case
    {
        Allocator allocator;
        MemLabelId label; // the block's label, which the allocator's free must match
        bool owns;
    };
    // A block freed under another label than it was made with is reported by the memory manager, and
    // one left unfreed by the leak check.
    const Case cases[] = {{Allocator::Persistent, kMemNativeArray, true},
                          {Allocator::TempJob, kMemTempJobAlloc, true},
                          {Allocator::None, kMemNativeArray, false},
                          {Allocator::Temp, kMemTempJobAlloc, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "allocator=" << static_cast<int32_t>(c.allocator));
        void* block = QUARN_MALLOC(c.label, 4 * sizeof(int32_t));
        NativeArray<int32_t> array = NativeArray<int32_t>::ConvertExistingDataToNativeArray(block, 4, c.allocator);
        array.set_Item(3, 7);
        if (c.owns)
        {
            array.Dispose();
            EXPECT_FALSE(array.get_IsCreated());
            EXPECT_EQ(array.get_Length(), 0);
            EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { array.get_Item(0); }));
            // Disposed once: the block is no longer the array's to free.
            EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { array.Dispose(); }));
        }
        else
        {
            EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { array.Dispose(); }));
            EXPECT_TRUE(array.get_IsCreated());
            EXPECT_EQ(array.get_Item(3), 7);
            QUARN_FREE(c.label, block);
        }
    }
}

TEST_F(NativeArrayTest, AnArrayNeverCreatedRefusesDispose)
{
    NativeArray<int32_t> array;
    EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { array.Dispose(); }));
    // A null buffer under an owning allocator owns nothing either.
    NativeArray<int32_t> empty = NativeArray<int32_t>::ConvertExistingDataToNativeArray(nullptr, 0, Allocator::Persistent);
    EXPECT_TRUE(Raises<System::InvalidOperationException>([&] { empty.Dispose(); }));
}
} // namespace NativeArrayTests

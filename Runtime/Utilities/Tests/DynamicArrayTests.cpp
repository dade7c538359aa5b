/*
 * Checks dynamic_array from three sides: the values it holds, the allocations it makes and the
 * lives of its elements. Values are compared with a std::vector or a plain list that goes through
 * the same steps. AllocationRecorder shows block sizes, labels and frees, and Tracked counts
 * constructions and destructions and notices elements moved as raw bytes. Where the array's own
 * destructor matters, the array sits in an inner block, so the recorder or the counters can be
 * read after it is gone. Much of the table-driven work passes the array its own elements, which a
 * shift or a growth could overwrite or free too early.
 */
#include "Runtime/Utilities/dynamic_array.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Tests/AllocationRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace DynamicArrayTestsLocal
{
using Kind = RecordedAllocation::Kind;
// Compared with the file name in the allocation records. The tests also expect line numbers 69 and
// 77 of that header, so moving its allocation calls means updating those numbers here.
const char* const kArrayFile = "Runtime/Utilities/dynamic_array.h";

// Counts its lives and remembers its own address: an element moved with memcpy instead of its
// constructors would find itself at a different address.
struct Tracked
{
    // The counters are shared by every Tracked object in the program, so a test that reads them
    // must reset them first, while no Tracked is alive.
    static int s_Live;
    static int s_Constructed;
    static int s_BadAddress;

    // Each constructor sets this to the object's own address and assignment leaves it alone, so it
    // differs from this only when the bytes arrived without a constructor.
    const Tracked* self;
    int value;

    Tracked(int v = 0) : self(this), value(v) { Born(); }
    // Reading through Read also checks the source, so copying from an element that was itself
    // moved as bytes is counted.
    Tracked(const Tracked& other) : self(this), value(other.Read()) { Born(); }
    // The source stays a live object with its value unchanged. Its owner must still destroy it, or
    // s_Live ends too high.
    Tracked(Tracked&& other) noexcept : self(this), value(other.Read()) { Born(); }
    // Changes only the value: the target is already alive, so neither self nor the counters move.
    // With no separate move assignment, assigning from a temporary comes here too.
    Tracked& operator=(const Tracked& other)
    {
        Check();
        value = other.Read();
        return *this;
    }
    ~Tracked()
    {
        // Runs before the count drops, so an element moved as raw bytes is noticed at its
        // destruction even if nobody ever read it.
        Check();
        --s_Live;
        self = nullptr;
    }
    int Read() const
    {
        Check();
        return value;
    }
    // Only counts the mismatch, so a run goes on to its end and the test compares s_BadAddress
    // with 0 there.
    void Check() const
    {
        if (self != this)
            ++s_BadAddress;
    }
    void Born()
    {
        ++s_Live;
        ++s_Constructed;
    }
    friend bool operator==(const Tracked& a, const Tracked& b) { return a.Read() == b.Read(); }
};
int Tracked::s_Live = 0;
int Tracked::s_Constructed = 0;
int Tracked::s_BadAddress = 0;

std::vector<int> Values(const dynamic_array<Tracked>& array)
{
    std::vector<int> values;
    // Going through Read means that collecting the values also checks the address of every
    // element.
    for (const Tracked& t : array)
        values.push_back(t.Read());
    return values;
}

core::string LongText(int i)
{
    char buffer[64];
    // The text is 35 characters plus the number. The widest int takes 11, which makes 46, so 64
    // bytes are enough and the returned length is the length of the stored text.
    const int length = snprintf(buffer, sizeof(buffer), "element %d with text for a heap block", i);
    return core::string(buffer, static_cast<size_t>(length), kMemString);
}

TEST(DynamicArray, DoublesCapacityFromOneWhenPushingOntoFullArray)
{
    AllocationRecorder recorder;
    dynamic_array<int> array(kMemPhysics);
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        array.push_back(i);
        capacities.push_back(array.capacity());
    }
    // The first push makes room for one element, and after that each push onto a full array
    // doubles: the third push goes from 2 to 4, the fifth from 4 to 8 and the ninth from 8 to 16.
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));

    ASSERT_EQ(recorder.Records().size(), 5u);
    // Bytes for 1, 2, 4, 8 and 16 ints of four bytes each.
    const size_t sizes[] = {4, 8, 16, 32, 64};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const RecordedAllocation& r = recorder.Records()[i];
        // Only the first growth has no block to extend. Plain ints may be moved as bytes, so the
        // later ones go through reallocation.
        EXPECT_EQ(r.kind, i == 0 ? Kind::Allocate : Kind::Reallocate);
        EXPECT_EQ(r.line, i == 0 ? 69 : 77);
        EXPECT_STREQ(r.file, kArrayFile);
        EXPECT_EQ(r.size, sizes[i]);
        EXPECT_EQ(r.alignment, alignof(int));
        EXPECT_EQ(r.label, kMemPhysics);
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(array[i], i);
}

TEST(DynamicArray, ReservesExactlyOrAtLeastDoubleAsAsked)
{
    struct Case
    {
        size_t capacity;
        size_t requested;
        bool exact;
        size_t expected;
    };
    // Without exact, a growth takes the larger of the request and twice the capacity: 5 on 4 gives
    // 8, but 9 on 4 gives 9. With exact it takes the request as it is. A request that already fits
    // changes nothing, so reserve never shrinks.
    const Case cases[] = {
        {4, 5, false, 8}, {4, 5, true, 5},  {4, 3, false, 4}, {4, 4, true, 4},
        {4, 8, false, 8}, {4, 9, false, 9}, {0, 3, false, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "capacity=" << c.capacity << " requested=" << c.requested
                                        << " exact=" << c.exact);
        dynamic_array<int> array;
        // An exact reserve sets the starting capacity precisely; for 0 it leaves the array without
        // a buffer.
        array.reserve(c.capacity, true);
        ASSERT_EQ(array.capacity(), c.capacity);
        array.reserve(c.requested, c.exact);
        EXPECT_EQ(array.capacity(), c.expected);
    }
}

TEST(DynamicArray, FillsExactCapacityWhenBuiltWithCount)
{
    // The type of the second argument picks the constructor: a label gives zeroed elements under
    // that label, while an int is the fill value and leaves the default label.
    const dynamic_array<int> zeros(5, kMemAudio);
    EXPECT_EQ(zeros.capacity(), 5u);
    EXPECT_EQ(zeros.get_memory_label(), kMemAudio);
    EXPECT_EQ(std::vector<int>(zeros.begin(), zeros.end()), std::vector<int>(5, 0));
    const dynamic_array<int> sevens(3, 7);
    EXPECT_EQ(std::vector<int>(sevens.begin(), sevens.end()), std::vector<int>(3, 7));
    EXPECT_EQ(sevens.get_memory_label(), kMemDynamicArray);
}

TEST(DynamicArray, KeepsLabelAndTakesExactCapacityWhenCopied)
{
    dynamic_array<int> original(kMemShader);
    for (int i = 0; i < 5; ++i)
        original.push_back(i);
    ASSERT_EQ(original.capacity(), 8u);
    // Opened after the original is filled, so its growths are not counted and the copy must
    // account for the single allocation.
    AllocationRecorder recorder;
    const dynamic_array<int> copy(original);
    EXPECT_EQ(copy.get_memory_label(), kMemShader);
    EXPECT_EQ(copy.capacity(), 5u);
    EXPECT_TRUE(copy == original);
    ASSERT_EQ(recorder.Allocations(), 1u);
    EXPECT_EQ(recorder.Records()[0].label, kMemShader);

    dynamic_array<int> assigned(kMemAudio);
    // Assignment takes the elements but keeps the target's label, whereas the copy constructor
    // above took the label of its source.
    assigned = original;
    EXPECT_EQ(assigned.get_memory_label(), kMemAudio);
    EXPECT_TRUE(assigned == original);
}

TEST(DynamicArray, CopiesIntoOwnBufferAndLeavesOutsideOneWhenWrappedArrayGrows)
{
    int outside[10];
    std::iota(outside, outside + 10, 0);
    AllocationRecorder recorder;
    {
        dynamic_array<int> array(kMemPhysics);
        array.push_back(99); // an owned buffer, released by wrapping
        // Saved now because data() points at the outside buffer after wrapping, and the freed
        // block has to be compared with this one.
        void* owned = array.data();
        array.wrap_external(outside, outside + 10);
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(array.data(), outside);
        EXPECT_EQ(array.size(), 10u);
        EXPECT_EQ(array.capacity(), 10u);
        ASSERT_EQ(recorder.Frees(), 1u);
        EXPECT_EQ(recorder.Records().back().block, owned);

        array[0] = -1; // writes go to the wrapped buffer while it is in use
        EXPECT_EQ(outside[0], -1);
        // Drops the records of the first buffer, so the next one can only come from the growth.
        recorder.ClearRecords();
        // Size and capacity are both 10, so this push must grow. The array cannot reallocate
        // memory it does not own, so it takes a block for 20 ints and copies the elements over.
        array.push_back(10);
        EXPECT_TRUE(array.owns_data());
        EXPECT_EQ(array.capacity(), 20u);
        EXPECT_NE(array.data(), outside);
        ASSERT_EQ(recorder.Records().size(), 1u);
        EXPECT_EQ(recorder.Records()[0].kind, Kind::Allocate); // a new buffer, not a reallocation
        EXPECT_EQ(recorder.Records()[0].size, 20u * sizeof(int));
        EXPECT_EQ(recorder.Records()[0].line, 69);
        // Starts at 1 because element 0 was overwritten with -1 above.
        for (int i = 1; i <= 10; ++i)
            EXPECT_EQ(array[i], i);
        // After the growth the two buffers are separate, so this write must not show up in
        // outside.
        array[1] = 1000;
        EXPECT_EQ(outside[1], 1);
    }
    // The array has been destroyed by now, so these records include its last free, which must not
    // name the outside buffer.
    for (const RecordedAllocation& r : recorder.Records())
        EXPECT_NE(r.block, static_cast<void*>(outside));
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(DynamicArray, NeverFreesOutsideBufferWhenDeallocatedOrShrunk)
{
    int outside[4] = {1, 2, 3, 4};
    AllocationRecorder recorder;
    {
        dynamic_array<int> array;
        array.wrap_external(outside, outside + 4);
        // Makes room for one element, so the push below lands in outside[3] and no growth is
        // needed.
        array.pop_back();
        array.push_back(40); // fits: stays in the outside buffer
        EXPECT_FALSE(array.owns_data());
        EXPECT_EQ(outside[3], 40);
        array.clear_dealloc();
        EXPECT_EQ(array.capacity(), 0u);
        EXPECT_EQ(array.data(), nullptr);

        dynamic_array<int> emptied;
        emptied.wrap_external(outside, outside + 4);
        emptied.clear();
        emptied.resize_buffer(0); // capacity 0: no buffer of its own is made
        EXPECT_EQ(emptied.data(), nullptr);
        // An array without a buffer counts as owning, so a later growth starts with an ordinary
        // allocation.
        EXPECT_TRUE(emptied.owns_data());
    }
    // Covers both destructors too: neither array may allocate or free anything in its whole life.
    EXPECT_TRUE(recorder.Records().empty());
}

TEST(DynamicArray, KeepsBufferWhenClearedAndFreesItWhenDeallocated)
{
    AllocationRecorder recorder;
    dynamic_array<int> array(kMemAudio);
    // Growing from nothing takes the size asked for, 10, and does not round it up to a power of
    // two.
    array.resize(10);
    void* buffer = array.data();
    array.clear();
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array.capacity(), 10u);
    // The same pointer and no free: clear ends the elements but leaves the memory for reuse.
    EXPECT_EQ(array.data(), buffer);
    EXPECT_EQ(recorder.Frees(), 0u);
    array.clear_dealloc();
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_EQ(array.data(), nullptr);
    ASSERT_EQ(recorder.Frees(), 1u);
    EXPECT_EQ(recorder.Records().back().block, buffer);
    EXPECT_EQ(recorder.Records().back().label, kMemAudio);
}

TEST(DynamicArray, ExchangesEverythingIncludingLabelsWhenSwapped)
{
    int outside[2] = {5, 6};
    dynamic_array<int> a(kMemAudio);
    a.push_back(1);
    dynamic_array<int> b(kMemShader);
    b.wrap_external(outside, outside + 2);
    a.swap(b);
    // The label travels with its buffer, so each block can still be freed under the label that
    // allocated it. The data pointer shows that the buffers changed hands and no elements were
    // copied.
    EXPECT_EQ(a.get_memory_label(), kMemShader);
    EXPECT_FALSE(a.owns_data());
    EXPECT_EQ(a.data(), outside);
    EXPECT_EQ(b.get_memory_label(), kMemAudio);
    EXPECT_TRUE(b.owns_data());
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], 1);
}

// Runs each operation on a dynamic_array and on a std::vector with the same contents and expects
// the same elements afterwards.
TEST(DynamicArray, ShiftsLaterElementsWhenInsertingAndErasing)
{
    struct Case
    {
        const char* name;
        std::function<void(dynamic_array<int>&)> onArray;
        std::function<void(std::vector<int>&)> onVector;
    };
// Writes op once and compiles it for both containers, which works because each lambda names its
// parameter a. Commas in op must stay inside parentheses, or the preprocessor would split it into
// more arguments.
#define ARRAY_CASE(name, op)                                                                                           \
    {                                                                                                                  \
        name, [](dynamic_array<int>& a) { op; }, [](std::vector<int>& a) { op; }                                       \
    }
    // The cases on own elements pass a reference into the array that is being changed. Inserting
    // a[4] at the front must insert 4, although the shift puts another value in that slot, and
    // resizing to 20 filled with a[1] must read the 1 before its old buffer goes away.
    const Case cases[] = {
        ARRAY_CASE("insert front", a.insert(a.begin(), 100)),
        ARRAY_CASE("insert middle", a.insert(a.begin() + 3, 100)),
        ARRAY_CASE("insert end", a.insert(a.end(), 100)),
        ARRAY_CASE("insert count", a.insert(a.begin() + 2, 5, -7)),
        ARRAY_CASE("insert list", a.insert(a.begin() + 1, {7, 8, 9})),
        ARRAY_CASE("insert own element", a.insert(a.begin(), a[4])),
        // std::vector may not take its own range: the expectation copies it first.
        {"insert own range", [](dynamic_array<int>& a) { a.insert(a.begin() + 1, a.begin() + 2, a.end()); },
         [](std::vector<int>& a)
         {
             // On eight elements the range is 2 to 7, so the result is 0, then 2 to 7, then 1 to
             // 7: 14 elements, more than the capacity of 8.
             const std::vector<int> range(a.begin() + 2, a.end());
             a.insert(a.begin() + 1, range.begin(), range.end());
         }},
        ARRAY_CASE("emplace", a.emplace(a.begin() + 2, 55)),
        ARRAY_CASE("erase front", a.erase(a.begin())),
        ARRAY_CASE("erase middle", a.erase(a.begin() + 3)),
        ARRAY_CASE("erase last", a.erase(a.end() - 1)),
        ARRAY_CASE("erase range", a.erase(a.begin() + 1, a.begin() + 5)),
        ARRAY_CASE("erase empty range", a.erase(a.begin() + 1, a.begin() + 1)),
        {"assign own tail", [](dynamic_array<int>& a) { a.assign(a.begin() + 3, a.end()); },
         [](std::vector<int>& a) { a = std::vector<int>(a.begin() + 3, a.end()); }},
        ARRAY_CASE("assign count", a.assign(3, 4)),
        ARRAY_CASE("push own element", a.push_back(a[0])),
        ARRAY_CASE("resize down", a.resize(2)),
        ARRAY_CASE("resize up filled", a.resize(20, a[1])),
    };
#undef ARRAY_CASE
    // With 7 elements one slot is free, so a single insert shifts in place; with 8 the same insert
    // has to move to a new buffer.
    for (size_t count : {size_t(7), size_t(8)}) // 8 fills capacity 8: every growth path runs
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " on " << count << " elements");
            // Filled by push_back rather than built with a count, because a counted array would
            // get an exact capacity and 7 elements would leave no free slot.
            dynamic_array<int> array;
            std::vector<int> expected;
            for (size_t i = 0; i < count; ++i)
            {
                array.push_back(static_cast<int>(i));
                expected.push_back(static_cast<int>(i));
            }
            c.onArray(array);
            c.onVector(expected);
            EXPECT_EQ(std::vector<int>(array.begin(), array.end()), expected);
        }
    }
}

TEST(DynamicArray, StaysEmptyWithoutBufferWhenNothingIsInsertedIntoEmptyArray)
{
    // An empty array has no buffer: inserting or erasing nothing must not touch one.
    const int none[1] = {0};
    dynamic_array<int> array;
    array.insert(array.begin(), none, none);
    array.insert(array.end(), 0, 5);
    // Naming the type selects the list overload; a bare pair of braces could also be read as a
    // single zero.
    array.insert(array.begin(), std::initializer_list<int>{});
    array.erase(array.begin(), array.end());
    EXPECT_TRUE(array.empty());
    EXPECT_EQ(array.data(), nullptr);
}

// Takes an array of Tracked through growth, shifts, copies, moves and shrinking beside a
// std::vector<int>, then checks that no element leaked, died twice or was moved as bytes.
TEST(DynamicArray, ConstructsAndDestroysEachNonTrivialElementOnce)
{
    Tracked::s_Live = 0;
    Tracked::s_BadAddress = 0;
    {
        dynamic_array<Tracked> array(kMemPhysics);
        std::vector<int> expected;
        for (int i = 0; i < 20; ++i) // several growths
        {
            array.emplace_back(i);
            expected.push_back(i);
        }
        array.push_back(array[3]); // own element while short of full capacity
        expected.push_back(3);
        // Fills the array from 21 elements to its capacity of 32, so the next push is sure to
        // grow.
        while (array.size() < array.capacity())
        {
            array.push_back(-1);
            expected.push_back(-1);
        }
        // The argument lies in the old buffer, so its value must be taken before the old elements
        // are destroyed.
        array.push_back(array[5]); // own element while growing
        expected.push_back(5);
        array.insert(array.begin() + 2, Tracked(77));
        expected.insert(expected.begin() + 2, 77);
        array.insert(array.begin(), array.begin() + 4, array.begin() + 9);
        // Copied out first because std::vector may not insert a range of its own. expected has not
        // changed since the array's insert, so indices 4 to 8 still name the same values.
        const std::vector<int> range(expected.begin() + 4, expected.begin() + 9);
        expected.insert(expected.begin(), range.begin(), range.end());
        array.erase(array.begin() + 1, array.begin() + 6);
        expected.erase(expected.begin() + 1, expected.begin() + 6);
        array.erase(array.begin() + 10);
        expected.erase(expected.begin() + 10);
        EXPECT_EQ(Values(array), expected);

        array.resize(50, Tracked(8));
        expected.resize(50, 8);
        array.resize(30);
        expected.resize(30);
        array.resize_uninitialized(31); // Tracked has a constructor: it still runs
        expected.push_back(0);
        EXPECT_EQ(Values(array), expected);

        // Takes the label of array, kMemPhysics, which is why the move into a kMemAudio array
        // below cannot simply hand over the buffer.
        dynamic_array<Tracked> copy(array);
        dynamic_array<Tracked> assigned(kMemAudio);
        assigned = copy;
        dynamic_array<Tracked> moved(kMemAudio);
        moved = std::move(copy); // other label: moved element by element
        EXPECT_EQ(Values(moved), expected);
        EXPECT_EQ(Values(assigned), expected);
        dynamic_array<Tracked> taken(std::move(moved));
        EXPECT_EQ(Values(taken), expected);
        // Shrinking and changing the label may both need a new block, and the elements must then
        // get there through their constructors.
        taken.shrink_to_fit();
        taken.set_memory_label(kMemShader);
        EXPECT_EQ(Values(taken), expected);
        taken.pop_back();
        taken.erase_swap_back(taken.begin());
        taken.clear();
        // Only array and assigned may still hold elements, 31 each. The arrays that were moved
        // from must have destroyed theirs, and taken has just been cleared.
        EXPECT_EQ(Tracked::s_Live, int(array.size() + assigned.size()));
    }
    EXPECT_EQ(Tracked::s_Live, 0);
    // Catches what the value comparisons cannot: an element copied as bytes has the right value
    // but the wrong self.
    EXPECT_EQ(Tracked::s_BadAddress, 0);
}

TEST(DynamicArray, KeepsCoreStringElementsIntactThroughGrowthAndShifts)
{
    AllocationRecorder recorder;
    {
        dynamic_array<core::string> array(kMemPhysics);
        std::vector<std::string> expected;
        for (int i = 0; i < 40; ++i)
        {
            // Every third text is short and the others need a heap block, so both kinds go through
            // each growth and shift.
            array.push_back(i % 3 == 0 ? core::string("short") : LongText(i));
            // An independent copy of the characters, so damage to the array's strings cannot
            // change the expected text as well.
            expected.emplace_back(array.back().c_str());
        }
        array.push_back(array[1]); // own element; 40 -> 64 capacity is not reached here
        expected.push_back(expected[1]);
        array.insert(array.begin() + 5, LongText(500));
        expected.insert(expected.begin() + 5, std::string(LongText(500).c_str()));
        array.erase(array.begin(), array.begin() + 3);
        expected.erase(expected.begin(), expected.begin() + 3);
        // The source range starts at the insertion point and is itself shifted by the insert. The
        // array has 39 elements in a capacity of 64, so this happens within one buffer.
        array.insert(array.begin(), array.begin(), array.begin() + 10);
        const std::vector<std::string> head(expected.begin(), expected.begin() + 10);
        expected.insert(expected.begin(), head.begin(), head.end());
        // Stops here on a size mismatch, because the loop below indexes both containers up to
        // expected.size().
        ASSERT_EQ(array.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(std::string(array[i].c_str()), expected[i]) << i;
    }
    // Every string block and every array buffer must be released by now, each under the label it
    // was allocated with.
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(DynamicArray, FillsNewElementsOrLeavesThemForCallerWhenResized)
{
    dynamic_array<int> array;
    array.resize(4, 9);
    EXPECT_EQ(std::vector<int>(array.begin(), array.end()), (std::vector<int>{9, 9, 9, 9}));
    // Without a fill value the new elements are zero; the earlier 9 is not remembered.
    array.resize(6);
    EXPECT_EQ(array[4], 0);
    EXPECT_EQ(array[5], 0);
    array.resize(2);
    // Elements 2 to 4 are left for the caller to write, so only the size and the two kept values
    // are checked.
    array.resize_uninitialized(5);
    EXPECT_EQ(array.size(), 5u);
    EXPECT_EQ(array[0], 9);
    EXPECT_EQ(array[1], 9);
    // The size has already grown when this returns, and the pointer names the first new slot, here
    // index 5. The caller must write both slots before reading them, and must do so before another
    // growth can move the buffer.
    int* tail = array.push_back_uninitialized(2);
    tail[0] = 1;
    tail[1] = 2;
    EXPECT_EQ(array.size(), 7u);
    EXPECT_EQ(array[6], 2);
}

TEST(DynamicArray, ComparesElementsWhenTestedForEquality)
{
    const dynamic_array<int> a = {1, 2, 3};
    dynamic_array<int> b(kMemAudio);
    b.assign({1, 2, 3});
    // Equality looks at the size and the elements only; the two arrays have different labels.
    EXPECT_TRUE(a == b);
    b.push_back(4);
    EXPECT_FALSE(a == b);
    b.pop_back();
    b[2] = 0;
    EXPECT_TRUE(a != b);
    // Two arrays without a buffer are equal whatever their labels are.
    EXPECT_TRUE(dynamic_array<int>() == dynamic_array<int>(kMemAudio));
}
} // namespace DynamicArrayTestsLocal

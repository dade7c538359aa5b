// The tag stacks: the fixed pair keeps its default and drops items past the slots, the growing pair
// doubles, saved copies share slots; the style counters.
#include "Packages/Veldtype/util/VLD_TagStack.h"

#include <gtest/gtest.h>

#include <cstring>

namespace VeldtypeTests
{
using Veldtype::VLD_FontStyles;
using Veldtype::VLD_FontStyleStack;
using Veldtype::VLD_TagStack;

// The fixed pair is SetDefault/Add with Remove. Its index is the number of slots in use, and the
// current item is the one below it.
TEST(VLD_TagStack, TheFixedPairNeverRemovesTheDefaultAndDropsItemsPastItsSlots)
{
    VLD_TagStack<int> stack(16);
    EXPECT_EQ(stack.CurrentItem(), 0) << "a new stack reads slot 0";
    stack.SetDefault(1);
    stack.Add(2);
    stack.Add(3);
    EXPECT_EQ(stack.CurrentItem(), 3);
    EXPECT_EQ(stack.PreviousItem(), 2);
    // Remove() returns the item that becomes current, not the one taken off.
    EXPECT_EQ(stack.Remove(), 2);
    EXPECT_EQ(stack.Remove(), 1);
    // With just the default left, Remove() returns it again and the index stays at 1.
    EXPECT_EQ(stack.Remove(), 1);
    EXPECT_EQ(stack.Index(), 1);

    VLD_TagStack<int> full(16);
    full.SetDefault(0);
    // The default and 17 adds want 18 slots of the 16. Adds 1 to 15 fit; 16 and 17 are dropped
    // without an error.
    for (int i = 1; i <= 17; ++i)
        full.Add(i);
    EXPECT_EQ(full.Index(), 16);
    EXPECT_EQ(full.CurrentItem(), 15) << "the last adds are lost";
}

TEST(VLD_TagStack, TheGrowingPairDoublesFromFourAndPopsTheZeroValueWhenEmpty)
{
    VLD_TagStack<float> stack(0);
    EXPECT_EQ(stack.Pop(), 0.0f);
    stack.SetDefaultItem(-5.0f);
    EXPECT_EQ(stack.Pop(), 0.0f) << "not the default item";
    // The first push makes four slots; the fifth and the ninth find the array full and double it
    // to 8 and 16.
    const int expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int i = 0; i < 9; ++i)
    {
        stack.Push(static_cast<float>(i));
        EXPECT_EQ(stack.Capacity(), expected[i]) << "push " << i;
        // Length() gives the number of slots, not of pushed items: after the first push it is
        // already 4.
        EXPECT_EQ(stack.Length(), expected[i]);
    }
    EXPECT_EQ(stack.Pop(), 8.0f);
    EXPECT_EQ(stack.Pop(), 7.0f);
}

TEST(VLD_TagStack, ASavedCopyRestoresItsIndexButSharesTheSlots)
{
    VLD_TagStack<int> live(16);
    live.SetDefault(1);
    live.Add(2);
    const VLD_TagStack<int> saved = live;
    live.Remove();
    // After Remove() the index is 1, so this 9 overwrites the slot that held 2, which the saved
    // copy reads too.
    live.Add(9);
    live.Add(10);
    live = saved;
    EXPECT_EQ(live.Index(), 2);
    EXPECT_EQ(live.CurrentItem(), 9) << "the slot holds what the live stack last wrote";
}

TEST(VLD_FontStyleStack, CountersCountOnlyTheSevenStyles)
{
    VLD_FontStyleStack stack;
    EXPECT_EQ(stack.Add(VLD_FontStyles::Bold), 1);
    EXPECT_EQ(stack.Add(VLD_FontStyles::Bold), 2);
    EXPECT_EQ(stack.Remove(VLD_FontStyles::Bold), 1);
    EXPECT_EQ(stack.Remove(VLD_FontStyles::Bold), 0) << "at 1";
    // A counter at 0 stays there, so surplus closing tags do no harm to later counts.
    EXPECT_EQ(stack.Remove(VLD_FontStyles::Bold), 0) << "at 0";
    EXPECT_EQ(stack.Add(VLD_FontStyles::UpperCase), 0);
    // Comparing the whole object with a new one shows that bold is back at 0 and that the
    // uppercase style touched no counter.
    const VLD_FontStyleStack untouched;
    EXPECT_EQ(std::memcmp(&stack, &untouched, sizeof stack), 0);
    const VLD_FontStyles counted[] = {VLD_FontStyles::Italic,    VLD_FontStyles::Underline,   VLD_FontStyles::Strikethrough,
                                      VLD_FontStyles::Highlight, VLD_FontStyles::Superscript, VLD_FontStyles::Subscript};
    for (VLD_FontStyles style : counted)
        EXPECT_EQ(stack.Add(style), 1) << static_cast<int>(style);
    stack.Clear();
    EXPECT_EQ(std::memcmp(&stack, &untouched, sizeof stack), 0);
}
} // namespace VeldtypeTests

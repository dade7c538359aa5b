/*
 * Checks a word that pairs a tag with a pointer and swaps both as one unit. The tag tells a reused
 * address from the earlier use of the same address, so a match on only one half must not swap.
 */
#include "Runtime/ThreadPrimitives/AtomicTaggedPointer.h"

#include <gtest/gtest.h>

namespace AtomicTaggedPointerTestsImpl
{
// Only the addresses of these two matter, as distinct pointers.
int s_A;
int s_B;
} // namespace AtomicTaggedPointerTestsImpl

TEST(AtomicTaggedPointer, SwapsOnlyWhenTagAndPointerBothMatch)
{
    using namespace AtomicTaggedPointerTestsImpl;
    struct Case
    {
        const char* name;
        TaggedPointer expected;
        bool swaps;
    };
    const Case cases[] = {
        {"both match", {7, &s_A}, true},
        {"same pointer, older tag (a reused head)", {6, &s_A}, false},
        {"same tag, other pointer", {7, &s_B}, false},
        {"both differ", {8, &s_B}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AtomicTaggedPointer word;
        word.Initialize(7, &s_A);
        // Copied because CompareExchange writes the current value into its first argument when it
        // fails, and the case is const.
        TaggedPointer expected = c.expected;
        EXPECT_EQ(word.CompareExchange(expected, TaggedPointer{9, &s_B}), c.swaps);
        if (c.swaps)
        {
            EXPECT_EQ(word.LoadTag(), 9u);
            EXPECT_EQ(word.LoadPointer(), &s_B);
        }
        else
        {
            // A failed swap hands back the current value and changes nothing.
            EXPECT_EQ(expected.tag, 7u);
            EXPECT_EQ(expected.pointer, &s_A);
            EXPECT_EQ(word.LoadTag(), 7u);
            EXPECT_EQ(word.LoadPointer(), &s_A);
        }
    }
}

TEST(AtomicTaggedPointer, ExchangeReturnsReplacedValueWhenCalled)
{
    using namespace AtomicTaggedPointerTestsImpl;
    AtomicTaggedPointer word;
    // The tag has all 64 bits set, so a tag kept in fewer bits would come back changed.
    word.Initialize(0xFFFFFFFFFFFFFFFFull, &s_A);
    const TaggedPointer old = word.Exchange(TaggedPointer{0, nullptr});
    EXPECT_EQ(old.tag, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(old.pointer, &s_A);
    const TaggedPointer now = word.Load();
    EXPECT_EQ(now.tag, 0u);
    EXPECT_EQ(now.pointer, nullptr);
}

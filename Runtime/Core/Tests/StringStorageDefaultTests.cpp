/*
 * Exercises the three states of a string's storage: text inside the object, an owned heap block,
 * and a reference to outside characters. Tests drive the public string operations and compare the
 * text with std::string, while an AllocationRecorder created just before the step of interest
 * shows which blocks were allocated, resized or freed, and under which label. Capacity counts
 * characters without the NUL: up to 15 stay inline, and n above that takes a block of n + 1 bytes.
 * Writing to a referencing string first gives it its own copy, so the outside characters stay as
 * they were.
 */
#include "Runtime/Core/Containers/StringStorageDefault.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Tests/AllocationRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace StringStorageDefaultTestsLocal
{
using Kind = RecordedAllocation::Kind;
const char* const kStorageFile = "Runtime/Core/Containers/StringStorageDefault.cpp";
// Twenty characters, five more than fit inline, so a string built from it owns a block.
const char kTwenty[] = "abcdefghijklmnopqrst";

// Inline text lives inside the string object itself.
bool TextLivesInside(const core::string& s)
{
    const char* text = s.data();
    const char* object = reinterpret_cast<const char*>(&s);
    return text >= object && text < object + sizeof(s);
}

// Copies by size and not up to the first NUL, so a wrong size cannot hide; tests check the
// terminator separately.
std::string Std(const core::string& s)
{
    return std::string(s.data(), s.size());
}

TEST(StringStorageDefault, StaysInlineUpToFifteenAndAllocatesLengthPlusOneAbove)
{
    struct Case
    {
        size_t length;
        bool inlineText;
        size_t capacity;
        size_t blockBytes; // 0: no allocation
    };
    // The switch lies between 15 and 16. A length of 16 needs 17 bytes because of the NUL, and
    // assigning to an empty string allocates exactly that, with no spare room.
    const Case cases[] = {
        {0, true, 15, 0}, {15, true, 15, 0}, {16, false, 16, 17}, {17, false, 17, 18}, {64, false, 64, 65}};
    const std::string source(64, 'x');
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length=" << c.length);
        // Built before the recorder, so that only the assignment is recorded.
        core::string s(kMemShader);
        AllocationRecorder recorder;
        s.assign(source.data(), c.length);

        EXPECT_EQ(Std(s), source.substr(0, c.length));
        EXPECT_EQ(s.c_str()[c.length], '\0');
        EXPECT_EQ(s.capacity(), c.capacity);
        EXPECT_EQ(TextLivesInside(s), c.inlineText);
        if (c.blockBytes == 0)
        {
            EXPECT_TRUE(recorder.Records().empty());
            // Inline cases have no record, so the checks on the first one below would not apply.
            continue;
        }
        ASSERT_EQ(recorder.Records().size(), 1u);
        const RecordedAllocation& block = recorder.Records()[0];
        EXPECT_EQ(block.kind, Kind::Allocate);
        EXPECT_EQ(block.size, c.blockBytes);
        EXPECT_EQ(block.alignment, 16u);
        EXPECT_EQ(block.label, kMemShader);
        EXPECT_STREQ(block.file, kStorageFile);
        EXPECT_EQ(block.block, s.data());
    }
}

TEST(StringStorageDefault, UsesStringLabelWhenBuiltFromCString)
{
    AllocationRecorder recorder;
    {
        // No label is passed, so the string falls back to kMemString.
        core::string s(kTwenty);
        EXPECT_EQ(s.get_memory_label(), kMemString);
        ASSERT_EQ(recorder.Allocations(), 1u);
        EXPECT_EQ(recorder.Records()[0].label, kMemString);
    }
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(StringStorageDefault, MovesBackInlineAndFreesBlockWhenCapacityDropsBelowSixteen)
{
    core::string s(kTwenty, kMemShader);
    // Remembered now, because after shrinking data() points into the object and the freed block
    // could no longer be identified.
    void* block = s.data();
    s.erase(10);
    ASSERT_EQ(s.capacity(), 20u); // erasing alone keeps the block

    AllocationRecorder recorder;
    s.shrink_to_fit();
    EXPECT_EQ(s, "abcdefghij");
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_TRUE(TextLivesInside(s));
    EXPECT_EQ(s.c_str()[10], '\0');
    // The only event is the free. The ten characters must have been copied into the object before
    // it, since the block was their only home.
    ASSERT_EQ(recorder.Records().size(), 1u);
    EXPECT_EQ(recorder.Records()[0].kind, Kind::Free);
    EXPECT_EQ(recorder.Records()[0].block, block);
    EXPECT_EQ(recorder.Records()[0].label, kMemShader);
}

TEST(StringStorageDefault, ShrinksOwnedBlockInPlaceWhenSixteenOrMoreRemain)
{
    core::string s(40, 'y', kMemShader);
    // Leaves 18 characters, too many for inline storage, so the block is resized to 18 + 1 bytes
    // instead of being given up.
    s.erase(18);
    AllocationRecorder recorder;
    s.shrink_to_fit();
    EXPECT_EQ(s, std::string(18, 'y'));
    EXPECT_EQ(s.capacity(), 18u);
    ASSERT_EQ(recorder.Records().size(), 1u);
    EXPECT_EQ(recorder.Records()[0].kind, Kind::Reallocate);
    EXPECT_EQ(recorder.Records()[0].size, 19u);
    EXPECT_EQ(recorder.Records()[0].label, kMemShader);
}

TEST(StringStorageDefault, DoublesTextWhenAppendedToItself)
{
    // The lengths cover the storage changes: 3 stays inline at 6, 10 and 15 move from inline to
    // heap, and 20 outgrows its block.
    const char* const starts[] = {
        "", "abc", "0123456789", "0123456789abcde", kTwenty, "a text long enough to need a heap"};
    for (const char* start : starts)
    {
        SCOPED_TRACE(start);
        core::string s(start);
        // Source and target are the same storage. Growing may release the old block, so the
        // characters have to be taken from where they are at the moment of copying.
        s.append(s);
        EXPECT_EQ(Std(s), std::string(start) + start);

        core::string viaOperator(start);
        viaOperator += viaOperator;
        EXPECT_EQ(Std(viaOperator), std::string(start) + start);

        // A tail of its own text, appended while the storage grows underneath it.
        core::string tail(start);
        // Rounds down, so for odd sizes the tail is the longer part: 15 characters give half = 7
        // and append the last 8.
        const size_t half = tail.size() / 2;
        tail.append(tail.data() + half, tail.size() - half);
        EXPECT_EQ(Std(tail), std::string(start) + std::string(start).substr(half));
    }
}

TEST(StringStorageDefault, MovesOwnSubstringWithoutAllocatingWhenAssigned)
{
    struct Case
    {
        const char* start;
        size_t offset;
        size_t length;
        const char* expected;
    };
    // With offset 15 only 5 of the 20 characters remain, so a length of 100 is cut to 5. Offset 5
    // with length 10 makes source and destination overlap, which a plain memcpy does not allow.
    const Case cases[] = {
        {kTwenty, 5, 10, "fghijklmno"}, {kTwenty, 0, 20, kTwenty},
        {kTwenty, 15, 100, "pqrst"}, // runs past the end: cut at the end, never read beyond it
        {"0123456789", 2, 3, "234"},    {"0123456789", 9, 5, "9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " offset=" << c.offset << " length=" << c.length);
        core::string s(c.start, kMemShader);
        const size_t capacity = s.capacity();
        AllocationRecorder recorder;
        // The pointer leads into the string's own text. The result is no longer than the current
        // text, so it is moved to the front and the storage stays as it is.
        s.assign(s.c_str() + c.offset, c.length);
        EXPECT_EQ(s, c.expected);
        EXPECT_EQ(s.c_str()[s.size()], '\0');
        EXPECT_EQ(s.capacity(), capacity);
        EXPECT_TRUE(recorder.Records().empty());
    }
}

TEST(StringStorageDefault, SharesCharactersWithoutAllocatingWhenCopyingReference)
{
    // References hold only the address, so the characters must outlive the strings that share
    // them; static storage ensures that.
    static const char kLiteral[] = "a literal that is longer than fifteen characters";
    const core::string reference = core::string::create_from_external(kLiteral);
    ASSERT_TRUE(reference.is_reference());
    // A reference owns no room to write in, hence a capacity of zero.
    EXPECT_EQ(reference.capacity(), 0u);

    core::string owner("owned text that needs a heap block", kMemShader);
    // Taken before the assignment, which frees this block and makes the string point at the
    // literal.
    void* ownerBlock = owner.data();
    AllocationRecorder recorder;
    owner = reference;
    core::string copied(reference);

    for (const core::string* s : {&owner, &copied})
    {
        EXPECT_TRUE(s->is_reference());
        // EXPECT_EQ on char pointers compares addresses, which proves sharing; EXPECT_STREQ would
        // accept a copy too.
        EXPECT_EQ(s->c_str(), kLiteral);
        EXPECT_EQ(s->size(), strlen(kLiteral));
    }
    EXPECT_EQ(owner.get_memory_label(), kMemShader); // the target keeps its label
    EXPECT_EQ(recorder.Allocations(), 0u);
    ASSERT_EQ(recorder.Frees(), 1u); // the target's own block, under its own label
    EXPECT_EQ(recorder.Records()[0].block, ownerBlock);
    EXPECT_EQ(recorder.Records()[0].label, kMemShader);
}

TEST(StringStorageDefault, CopiesReferencedCharactersFirstWhenWrittenThroughBegin)
{
    char outside[] = "outside characters, not the string's";
    const size_t length = strlen(outside);
    core::string s = core::string::create_from_external(outside, length, kMemShader);

    AllocationRecorder recorder;
    EXPECT_EQ(s.c_str(), outside); // read-only access never copies
    EXPECT_EQ(s.size(), length);
    EXPECT_TRUE(recorder.Records().empty());

    // begin() on a non-const string hands out a writable pointer, so the copy has to be made in
    // this call, before the caller can write.
    char* text = s.begin();
    text[0] = 'O';
    EXPECT_NE(text, outside);
    EXPECT_FALSE(s.is_reference());
    EXPECT_EQ(outside[0], 'o');
    EXPECT_EQ(Std(s), "Outside characters, not the string's");
    ASSERT_EQ(recorder.Allocations(), 1u);
    // The copy holds the whole text plus its NUL, under the label given when the reference was
    // created.
    EXPECT_EQ(recorder.Records()[0].size, length + 1);
    EXPECT_EQ(recorder.Records()[0].label, kMemShader);
}

TEST(StringStorageDefault, NeverWritesReferencedCharactersWhenModified)
{
    struct Case
    {
        // One operation in two forms: onCore runs on the string under test and onStd on the
        // std::string that supplies the expected text.
        const char* name;
        std::function<void(core::string&)> onCore;
        std::function<void(std::string&)> onStd;
    };
// Expands a single expression into two lambdas, so both string types run the same source text. The
// expression must therefore be valid for both and call its string s.
#define STORAGE_CASE(name, op)                                                                                         \
    {                                                                                                                  \
        name, [](core::string& s) { op; }, [](std::string& s) { op; }                                                  \
    }
    const Case cases[] = {
        STORAGE_CASE("push_back", s.push_back('!')),
        STORAGE_CASE("pop_back", s.pop_back()),
        STORAGE_CASE("erase", s.erase(0, 3)),
        STORAGE_CASE("resize shorter", s.resize(5)),
        STORAGE_CASE("resize longer", s.resize(40, '-')),
        STORAGE_CASE("clear", s.clear()),
        STORAGE_CASE("insert", s.insert(2, "XY")),
        STORAGE_CASE("replace", s.replace(1, 4, "replacement")),
        STORAGE_CASE("index write", s[3] = '#'),
        STORAGE_CASE("append self", s.append(s)),
        // The std side copies its own text first (GCC 12 warns falsely on std::string aliasing).
        {"assign own tail", [](core::string& s) { s.assign(s.c_str() + 4, 6); },
         [](std::string& s) { s = s.substr(4, 6); }},
        {"insert own text", [](core::string& s) { s.insert(0, s.c_str() + 2, 5); },
         [](std::string& s) { s.insert(0, s.substr(2, 5)); }},
        STORAGE_CASE("data write", s.data()[0] = '@'),
    };
#undef STORAGE_CASE
    const char kText[] = "outside text kept intact";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Ten characters fit inline when copied, whereas the full 24 need a block.
        for (size_t length : {size_t(10), strlen(kText)}) // becomes inline or heap when copied
        {
            char outside[sizeof(kText)];
            memcpy(outside, kText, sizeof(kText));
            // Ends the text at the tested length. Without a NUL there, create_from_external would
            // copy at once and the string would not start as a reference.
            outside[length] = '\0';
            core::string s = core::string::create_from_external(outside, length);
            std::string expected(outside, length);
            c.onCore(s);
            c.onStd(expected);
            EXPECT_EQ(Std(s), expected);
            EXPECT_EQ(s.c_str()[s.size()], '\0');
            // Reading outside up to its NUL also detects a terminator written into the buffer, for
            // example by the shortening cases.
            EXPECT_EQ(std::string(outside), std::string(kText, length));
        }
    }
}

TEST(StringStorageDefault, GrowsByDoublingOnlyWhenAskedAndEnough)
{
    struct Case
    {
        const char* name;
        size_t startLength;
        bool reference;
        size_t newLength;
        bool geometric;
        size_t capacity;
    };
    // Geometric growth takes the larger of the new length and twice the old capacity: inline 15
    // gives 30 for a length of 16, but 31 for 31. A reference has capacity 0, so its size is
    // doubled instead, 20 giving 40. Exact growth takes the new length, with 15 as the minimum.
    const Case cases[] = {
        {"inline to 16, geometric", 5, false, 16, true, 30},
        {"inline to 16, exact", 5, false, 16, false, 16},
        {"inline to 31, geometric", 5, false, 31, true, 31},
        {"inline stays", 5, false, 12, true, 15},
        {"heap to 21, geometric", 20, false, 21, true, 40},
        {"heap to 21, exact", 20, false, 21, false, 21},
        {"heap to 41, geometric", 20, false, 41, true, 41},
        {"heap never shrinks", 20, false, 3, true, 20},
        {"reference grows from its size", 20, true, 21, true, 40},
        {"reference to 12 doubles its size", 10, true, 12, true, 20},
        {"reference to 12, exact, goes inline", 10, true, 12, false, 15},
        {"reference shrinking takes its own copy", 20, true, 5, true, 20},
    };
    const std::string source(64, 'z');
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reference covers the last startLength characters, so it ends at the NUL of kTwenty.
        // A piece from the front would be copied instead of referenced.
        core::string s = c.reference ? core::string::create_from_external(kTwenty + 20 - c.startLength, c.startLength)
                                     : core::string(source.data(), c.startLength);
        if (!c.reference && c.startLength > 15)
        {
            // The expected capacities double the starting one, so the heap cases must begin
            // without spare room.
            ASSERT_EQ(s.capacity(), c.startLength);
        }
        const std::string kept = Std(s).substr(0, std::min(c.startLength, c.newLength));
        s.resize_uninitialized(c.newLength, c.geometric);
        EXPECT_EQ(s.size(), c.newLength);
        EXPECT_EQ(s.capacity(), c.capacity);
        EXPECT_FALSE(s.is_reference());
        EXPECT_EQ(s.c_str()[c.newLength], '\0');
        // Only the characters present both before and after are compared, since the contents of
        // any added ones are not specified.
        EXPECT_EQ(Std(s).substr(0, kept.size()), kept);
    }
}

TEST(StringStorageDefault, StagesOwnReplacementOnStackUpTo1999BytesElseUnderTempAlloc)
{
    struct Case
    {
        size_t sourceLength;
        bool heapStaging;
    };
    // The boundary lies between 1999 and 2000 bytes. The longest source ends at 7 + 2500, still
    // inside the 3000 characters.
    const Case cases[] = {{5, false}, {1999, false}, {2000, true}, {2500, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "sourceLength=" << c.sourceLength);
        std::string expected(3000, ' ');
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<char>('a' + i % 26);
        // Must be built before the expected text is changed on the next line, since both have to
        // start from the same 3000 characters.
        core::string s(expected.data(), expected.size(), kMemShader);
        expected.insert(100, expected.data() + 7, c.sourceLength);

        AllocationRecorder recorder;
        // The source lies in the string being changed. Making room at position 100 moves what
        // follows it, and the longer sources reach past that point, so the characters are staged
        // elsewhere first.
        s.insert(100, s.data() + 7, c.sourceLength);
        EXPECT_EQ(Std(s), expected);

        size_t tempBlocks = 0;
        size_t tempFrees = 0;
        for (const RecordedAllocation& r : recorder.Records())
        {
            // The string's own block may be resized as well, but that is recorded under kMemShader
            // and does not count as staging.
            if (!(r.label == kMemTempAlloc))
                continue;
            if (r.kind == Kind::Free)
            {
                ++tempFrees;
                continue;
            }
            ++tempBlocks;
            EXPECT_EQ(r.kind, Kind::Allocate);
            // The staging block holds bare characters, so there is no extra byte for a NUL.
            EXPECT_EQ(r.size, c.sourceLength);
            EXPECT_EQ(r.alignment, 1u);
            EXPECT_STREQ(r.file, kStorageFile);
        }
        EXPECT_EQ(tempBlocks, c.heapStaging ? 1u : 0u);
        EXPECT_EQ(tempFrees, tempBlocks); // the staging block is released again
        EXPECT_EQ(recorder.LabelMismatches(), 0u);
    }
}

TEST(StringStorageDefault, FreesEveryBlockUnderItsOwnLabelWhenLabelsMix)
{
    AllocationRecorder recorder;
    {
        core::string shader("shader text over sixteen chars", kMemShader);
        core::string texture("texture text over sixteen chars", kMemTexture);
        // Only characters cross over from a string with another label; shader keeps allocating
        // under its own through the growing, shrinking and regrowing that follow.
        shader.append(texture);
        shader.resize(100, '.');
        shader.erase(10);
        shader.shrink_to_fit();
        shader.append(texture);

        core::string copy(texture); // keeps Texture
        EXPECT_EQ(copy.get_memory_label(), kMemTexture);
        core::string relabelled(texture, kMemPhysics);
        EXPECT_EQ(relabelled.get_memory_label(), kMemPhysics);

        shader = std::move(texture); // different labels: copied, shader keeps Shader
        EXPECT_EQ(shader.get_memory_label(), kMemShader);
        texture = "text again over sixteen characters";

        // The new string has no label of its own yet, so it can take block and label together
        // without allocating.
        core::string moved(std::move(copy)); // takes the block and its label
        EXPECT_EQ(moved.get_memory_label(), kMemTexture);
        // Swapping exchanges label and text together, so that each block is still freed under the
        // label it was allocated with.
        moved.swap(shader);
        EXPECT_EQ(moved.get_memory_label(), kMemShader);
        EXPECT_EQ(shader.get_memory_label(), kMemTexture);

        shader.set_memory_label(kMemAudio); // moves the block: new under Audio, old freed under Texture
        EXPECT_EQ(shader, "texture text over sixteen chars");
        shader += " and more";
    }
    EXPECT_GT(recorder.Allocations(), 5u);
    for (const RecordedAllocation& r : recorder.Records())
    {
        if (r.kind != Kind::Free)
        {
            EXPECT_NE(r.label, kMemString) << "every block here is allocated under an explicit label";
        }
    }
    // Counted after the scope has ended, when the strings have released their blocks.
    EXPECT_EQ(recorder.LiveBlocks(), 0u);
    EXPECT_EQ(recorder.LabelMismatches(), 0u);
}

TEST(StringStorageDefault, StealsBlockOnMoveAssignOnlyUnderSameLabel)
{
    core::string source("source text with a heap block", kMemShader);
    void* block = source.data();
    core::string sameLabel(kMemShader);
    // Starts after both strings exist, so an empty record list proves that the move neither
    // allocated nor freed.
    AllocationRecorder recorder;
    sameLabel = std::move(source);
    EXPECT_EQ(sameLabel.data(), block);
    EXPECT_TRUE(recorder.Records().empty());
    EXPECT_TRUE(source.empty());

    core::string otherLabel(kMemTexture);
    // The labels differ, so the block stays with its own label and the text is copied into a new
    // one under Texture.
    otherLabel = std::move(sameLabel);
    EXPECT_NE(otherLabel.data(), block);
    EXPECT_EQ(otherLabel, "source text with a heap block");
    ASSERT_EQ(recorder.Allocations(), 1u);
    EXPECT_EQ(recorder.Records()[0].label, kMemTexture);
}

TEST(StringStorageDefault, BecomesEmptyInlineWhenReferencingEmptyText)
{
    // With no characters to share, the result is an ordinary empty string that owns its inline
    // storage.
    core::string s = core::string::create_from_external("", 0);
    EXPECT_FALSE(s.is_reference());
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(s.c_str(), "");
    // A null pointer is accepted with length 0, and c_str() must still return a readable empty
    // text.
    core::string fromNull = core::string::create_from_external(nullptr, 0);
    EXPECT_TRUE(fromNull.empty());
    EXPECT_STREQ(fromNull.c_str(), "");
}

TEST(StringStorageDefault, CopiesInsteadOfReferencingWhenTextIsNotFollowedByNul)
{
    static const char kSentence[] = "first word and the rest";
    // Position 5 holds a space, not a NUL. c_str() has to end after "first", and a terminator
    // cannot be written into the sentence, so the five characters are copied.
    const core::string piece = core::string::create_from_external(kSentence, 5);
    EXPECT_FALSE(piece.is_reference());
    EXPECT_STREQ(piece.c_str(), "first");
    // This piece runs to the end of the literal (23 - 6 = 17 characters), whose own NUL follows
    // it, so it can be referenced as it is.
    const core::string tail = core::string::create_from_external(kSentence + 6, strlen(kSentence) - 6);
    EXPECT_TRUE(tail.is_reference());
    EXPECT_STREQ(tail.c_str(), "word and the rest");
}
} // namespace StringStorageDefaultTestsLocal

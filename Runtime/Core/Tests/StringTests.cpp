/*
 * Checks core::string on two fronts: where it should agree with std::string or std::string_view,
 * and where it has rules of its own, namely memory labels and clamped positions. Several tests are
 * tables of cases walked by one loop, with SCOPED_TRACE naming the case in a failure message. The
 * editing and searching tests keep no expected values; they run the same call on a std::string and
 * compare the outcomes. No state is shared between tests apart from the two constant texts, so
 * they can run in any order.
 */
#include "Runtime/Core/Containers/String.h"

#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Core/Tests/AllocationRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace StringTestsLocal
{
// Copies by data() and size() instead of reading up to a terminator, so a wrong size or a stray
// null inside the text shows up in the comparison.
std::string Std(const core::string& s)
{
    return std::string(s.data(), s.size());
}

// The editing test starts from both texts, 11 and 50 characters long, so that each edit is tried
// on inline storage and on a heap block.
const char kShort[] = "hello world";                                       // inline
const char kLong[] = "the quick brown fox jumps over the lazy dog, twice"; // heap

TEST(String, HoldsSameTextWhenBuiltFromEachSourceKind)
{
    const std::string_view view("view text");
    const std::string standard("standard text");
    // The length cuts the text short: only "ref" may reach the string built from this reference.
    const core::string_ref ref("ref text", 3);
    const std::vector<char> chars = {'v', 'e', 'c'};
    // Carries a label other than kMemString, so the plain copy below can show that it takes over
    // the label of its source.
    const core::string original("original", kMemShader);

    struct Case
    {
        const char* name;
        core::string built;
        const char* text;
        MemLabelId label;
    };
    // Sources that carry no label and are given none must end up with kMemString. A copy keeps its
    // source's label unless another is passed, as with kMemFont here. A null C string counts as
    // empty text.
    const Case cases[] = {
        {"C string", core::string("c string"), "c string", kMemString},
        {"chars and length", core::string("chars and length", 5, kMemTexture), "chars", kMemTexture},
        {"count and char", core::string(4, 'x'), "xxxx", kMemString},
        {"empty with label", core::string(kMemPhysics), "", kMemPhysics},
        {"string_view", core::string(view), "view text", kMemString},
        {"std::string", core::string(standard, kMemAudio), "standard text", kMemAudio},
        {"string_ref", core::string(ref), "ref", kMemString},
        {"iterator range", core::string(chars.begin(), chars.end()), "vec", kMemString},
        {"copy", core::string(original), "original", kMemShader},
        {"copy with label", core::string(original, kMemFont), "original", kMemFont},
        {"null C string", core::string(static_cast<const char*>(nullptr)), "", kMemString},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Std(c.built), c.text);
        EXPECT_EQ(c.built.get_memory_label(), c.label);
        // The terminator sits at index size(), outside the counted text, and has to be there for
        // the empty strings too.
        EXPECT_EQ(c.built.c_str()[c.built.size()], '\0');
    }
}

// Applies each edit to a core::string and a std::string that start with the same text, then
// compares the results. To cover another edit, add a row; the expected text comes from the std
// side.
TEST(String, MatchesStdStringWhenEdited)
{
    struct Case
    {
        const char* name;
        std::function<void(core::string&)> onCore;
        std::function<void(std::string&)> onStd;
    };
// Pastes one expression into two lambdas whose parameter is called s in both, so the two sides
// cannot drift apart. Commas inside a call's parentheses are fine, but an expression with a bare
// comma needs parentheses of its own, as in the push and pop row.
#define EDIT_CASE(name, op)                                                                                            \
    {                                                                                                                  \
        name, [](core::string& s) { op; }, [](std::string& s) { op; }                                                  \
    }
    // Positions must lie within the shorter start text, 11 characters, because std::string throws
    // for a start past its end. The row that replaces with own text reads from the buffer being
    // edited: on "hello world" it puts "lo wor" in place of "he" and must give "lo worllo world",
    // even though the tail has to move to make room.
    const Case cases[] = {
        EDIT_CASE("append chars", s.append("++", 1)),
        EDIT_CASE("append count", s.append(20, '=')),
        EDIT_CASE("append substring of other", s.append(std::string("0123456789"), 3, 4)),
        EDIT_CASE("operator+= char", s += '!'),
        EDIT_CASE("operator+= C string", s += " tail"),
        EDIT_CASE("insert at front", s.insert(0, "front ")),
        EDIT_CASE("insert in middle", s.insert(4, "MID")),
        EDIT_CASE("insert at end", s.insert(s.size(), "END")),
        EDIT_CASE("insert count", s.insert(2, 3, '*')),
        EDIT_CASE("insert iterator", s.insert(s.begin() + 1, '^')),
        EDIT_CASE("erase middle", s.erase(2, 5)),
        EDIT_CASE("erase to end", s.erase(6)),
        EDIT_CASE("erase iterator", s.erase(s.begin() + 1)),
        EDIT_CASE("erase range", s.erase(s.begin() + 1, s.begin() + 4)),
        EDIT_CASE("replace shorter", s.replace(1, 6, "ab")),
        EDIT_CASE("replace longer", s.replace(1, 2, "a much longer replacement text")),
        EDIT_CASE("replace same length", s.replace(0, 3, "XYZ")),
        EDIT_CASE("replace with fill", s.replace(2, 4, 7, '#')),
        EDIT_CASE("replace fill shorter", s.replace(2, 6, 1, '#')),
        EDIT_CASE("replace iterators", s.replace(s.begin() + 2, s.begin() + 5, "it")),
        // The std side copies its own text first (GCC 12 warns falsely on std::string aliasing).
        {"replace with own text", [](core::string& s) { s.replace(0, 2, s.c_str() + 3, 6); },
         [](std::string& s) { s.replace(0, 2, s.substr(3, 6)); }},
        EDIT_CASE("resize longer", s.resize(s.size() + 30, '_')),
        EDIT_CASE("resize shorter", s.resize(3)),
        EDIT_CASE("assign count", s.assign(17, 'k')),
        EDIT_CASE("push and pop", (s.push_back('p'), s.pop_back(), s.pop_back())),
        EDIT_CASE("clear", s.clear()),
        EDIT_CASE("reserve keeps text", s.reserve(200)),
    };
#undef EDIT_CASE
    for (const char* start : {kShort, kLong})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " on \"" << start << "\"");
            // Both strings are made anew for each case, so no edit sees the result of an earlier
            // one.
            core::string s(start);
            std::string expected(start);
            c.onCore(s);
            c.onStd(expected);
            EXPECT_EQ(Std(s), expected);
            // An edit that changes the length must also move the terminator, which the text
            // comparison above would not notice.
            EXPECT_EQ(s.c_str()[s.size()], '\0');
            EXPECT_GE(s.capacity(), s.size());
        }
    }
}

// Runs the search functions over every mix of text, needle and position, with std::string giving
// the answer. The mix includes empty texts, needles longer than the text and positions past the
// end. For instance, an empty needle from position 5 is found at 5 in "abcabcabc" but gives npos
// in "a".
TEST(String, FindsLikeStdStringIncludingNpos)
{
    const std::string haystacks[] = {"", "a", "abcabcabc", "the quick brown fox jumps over the lazy dog"};
    const std::string needles[] = {"", "a", "abc", "o", "xyz", "the", "dog", "aeiou"};
    // For the backward searches npos means starting from the end: rfind of "abc" in "abcabcabc"
    // gives 6 from npos and 0 from position 1.
    const size_t positions[] = {0, 1, 5, 100, std::string::npos};
    for (const std::string& h : haystacks)
    {
        const core::string s(h.data(), h.size(), kMemString);
        for (const std::string& n : needles)
        {
            for (size_t pos : positions)
            {
                SCOPED_TRACE(testing::Message() << "'" << h << "' '" << n << "' pos=" << pos);
                const core::string needle(n.data(), n.size(), kMemString);
                EXPECT_EQ(s.find(needle, pos), h.find(n, pos));
                // The argument form varies from call to call between string, C string and view, so
                // the overloads are exercised along with the results.
                EXPECT_EQ(s.find(n.c_str(), pos), h.find(n.c_str(), pos));
                EXPECT_EQ(s.rfind(needle, pos), h.rfind(n, pos));
                EXPECT_EQ(s.find_first_of(needle, pos), h.find_first_of(n, pos));
                EXPECT_EQ(s.find_last_of(n.c_str(), pos), h.find_last_of(n.c_str(), pos));
                EXPECT_EQ(s.find_first_not_of(std::string_view(n), pos), h.find_first_not_of(n, pos));
                EXPECT_EQ(s.find_last_not_of(needle, pos), h.find_last_not_of(n, pos));
                // An empty needle has no first character to search for; n[0] would be the
                // terminator.
                if (!n.empty())
                {
                    EXPECT_EQ(s.find(n[0], pos), h.find(n[0], pos));
                    EXPECT_EQ(s.rfind(n[0], pos), h.rfind(n[0], pos));
                }
            }
        }
    }
    // The comparisons above rely on this: a failed search has to return the same number on both
    // sides.
    EXPECT_EQ(core::string::npos, static_cast<size_t>(-1));
}

// Mixes core::string with literals, std::string, views and string_ref, with the core string on
// either side of the operator for several of them.
TEST(String, ComparesWithEveryTextKind)
{
    const core::string b("b");
    const std::string standardB("b");
    const std::string_view viewC("c");
    EXPECT_TRUE(b == "b");
    EXPECT_TRUE("b" == b);
    EXPECT_TRUE(b != "bb");
    EXPECT_TRUE(b == core::string("b", kMemShader)); // labels do not take part
    EXPECT_TRUE(b == standardB);
    EXPECT_TRUE(standardB == b);
    EXPECT_TRUE(b < viewC);
    EXPECT_TRUE(viewC > b);
    EXPECT_TRUE(core::string("a") < b);
    // A text sorts before a longer one that it begins.
    EXPECT_TRUE(b < "ba");
    EXPECT_TRUE("a" < b);
    EXPECT_TRUE(b == core::string_ref("b"));
    // Only the sign of compare() is checked, not its exact value, except for equality, which is 0.
    EXPECT_LT(b.compare("c"), 0);
    EXPECT_EQ(b.compare(standardB), 0);
    EXPECT_GT(b.compare("a"), 0);
    // Compares just the 3 characters from index 1, "abc", and leaves out the x at each end.
    EXPECT_EQ(core::string("xabcx").compare(1, 3, "abc"), 0);
}

// The result takes the label of its core::string operand, whichever side that is on; with two of
// them the left one decides, so shader + texture gives kMemShader.
TEST(String, CarriesCoreOperandLabelWhenConcatenated)
{
    const core::string shader("shader", kMemShader);
    const core::string texture("texture", kMemTexture);
    struct Case
    {
        const char* name;
        core::string result;
        const char* text;
        MemLabelId label;
    };
    // The temporary row joins twice, so kMemAudio has to survive the intermediate result as well.
    const Case cases[] = {
        {"string + string", shader + texture, "shadertexture", kMemShader},
        {"string + C string", shader + "!", "shader!", kMemShader},
        {"C string + string", ">" + texture, ">texture", kMemTexture},
        {"string + char", texture + 's', "textures", kMemTexture},
        {"char + string", '<' + shader, "<shader", kMemShader},
        {"temporary + C string", core::string("tmp", kMemAudio) + "+" + "more", "tmp+more", kMemAudio},
        {"string + view", shader + std::string_view("|v"), "shader|v", kMemShader},
        {"std::string + string", std::string("s:") + texture, "s:texture", kMemTexture},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Std(c.result), c.text);
        EXPECT_EQ(c.result.get_memory_label(), c.label);
    }
}

// Here core::string departs from std::string, which throws std::out_of_range for a start past the
// end. The steps build on one another, so their order matters.
TEST(String, ClampsPositionsPastTheEndInsteadOfFailing)
{
    core::string s("abc");
    EXPECT_EQ(s.substr(10), "");
    EXPECT_EQ(s.substr(1, 100), "bc");
    // Nothing lies behind position 10, so the erase leaves the text alone.
    s.erase(10);
    EXPECT_EQ(s, "abc");
    // The position is pulled back to the end, which turns the insert into an append.
    s.insert(10, "d");
    EXPECT_EQ(s, "abcd");
    // The count is cut to the two characters left from index 2, so "cd" gives way to "Z".
    s.replace(2, 100, "Z");
    EXPECT_EQ(s, "abZ");
    // Clamping covers the source's position too: starting at 10 in "xyz" leaves nothing to append.
    s.append(std::string("xyz"), 10, 2);
    EXPECT_EQ(s, "abZ");
}

TEST(String, KeepsItsLabelInSubstrings)
{
    // Built before the recorder, so that the single allocation expected below belongs to the
    // substring.
    const core::string s("a longer text with a heap block", kMemShader);
    AllocationRecorder recorder;
    // Index 9 is the start of "text"; the remaining 22 characters are expected to need a heap
    // block.
    const core::string tail = s.substr(9);
    EXPECT_EQ(tail, "text with a heap block");
    EXPECT_EQ(tail.get_memory_label(), kMemShader);
    // An assertion that ends the test, since the next line reads the first record and needs one to
    // exist.
    ASSERT_EQ(recorder.Allocations(), 1u);
    EXPECT_EQ(recorder.Records()[0].label, kMemShader);
}

TEST(String, TellsPrefixesSuffixesAndContents)
{
    const core::string s("Runtime/Core/String.h");
    EXPECT_TRUE(s.starts_with("Runtime/"));
    EXPECT_TRUE(s.starts_with('R'));
    // "Core" does occur in the text, but not at its start.
    EXPECT_FALSE(s.starts_with("Core"));
    EXPECT_TRUE(s.ends_with(".h"));
    EXPECT_TRUE(s.ends_with(std::string_view("String.h")));
    EXPECT_FALSE(s.ends_with('c'));
    EXPECT_TRUE(s.contains("/Core/"));
    EXPECT_FALSE(s.contains("Utilities"));
    EXPECT_TRUE(core::string().starts_with(""));
}

TEST(String, ConvertsToViewsAndPrints)
{
    const core::string s("some text");
    const std::string_view view = s;
    EXPECT_EQ(view, "some text");
    // Equal pointers show that the view refers to the string's own storage and not to a copy; the
    // same goes for the string_ref below. Neither may be used after the string is gone.
    EXPECT_EQ(view.data(), s.data());
    const core::string_ref ref = s;
    EXPECT_EQ(ref.data(), s.data());
    EXPECT_EQ(ref.size(), s.size());
    std::ostringstream out;
    out << s;
    EXPECT_EQ(out.str(), "some text");
    // The hash must equal that of a std::string_view with the same text, so hashing either form
    // gives the same number.
    EXPECT_EQ(std::hash<core::string>()(s), std::hash<std::string_view>()("some text"));
}

TEST(String, IteratesWithWritableAndConstIterators)
{
    core::string s("abc");
    // Changes the text in place through the mutable iterators: 'b' - 'a' + 'A' is 'B'. The
    // arithmetic is done in int, hence the cast back.
    for (char& c : s)
        c = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(s, "ABC");
    // The const reference makes the calls below pick the const begin() and end().
    const core::string& constant = s;
    std::string collected(constant.begin(), constant.end());
    EXPECT_EQ(collected, "ABC");
    EXPECT_EQ(std::string(s.rbegin(), s.rend()), "CBA");
    EXPECT_EQ(s.front(), 'A');
    EXPECT_EQ(s.back(), 'C');
    // front() and back() return references on a mutable string, so the assignments change the ends
    // and leave the "B" between them.
    s.front() = 'x';
    s.back() = 'z';
    EXPECT_EQ(s, "xBz");
}
} // namespace StringTestsLocal

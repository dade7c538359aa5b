/*
 * Checks path string helpers against tables of inputs and exact results. One-argument helpers go
 * through a shared runner that also checks the memory label of the result; helpers with more
 * arguments mostly loop over tables of their own. The tables fix the conventions between the
 * helpers: "/" is the separator unless a helper is given others or converts backslashes, and how
 * leading, trailing and repeated slashes are treated differs from one helper to the next.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace PathNameUtilityTests
{
// One-argument path operations share this table shape.
struct UnaryCase
{
    const char* path;
    const char* expected;
};

// Runs the operation on each case in the half-open range from begin to end. The trace names the
// path, and a failed check does not stop the later cases. The operation takes a core::string_ref,
// and its result must be able to initialise a core::string.
template <class Operation> void ExpectEach(const UnaryCase* begin, const UnaryCase* end, Operation operation)
{
    for (const UnaryCase* c = begin; c != end; ++c)
    {
        SCOPED_TRACE(testing::Message() << "path='" << c->path << "'");
        const core::string result = operation(core::string_ref(c->path));
        EXPECT_EQ(result, c->expected);
        EXPECT_EQ(result.get_memory_label(), kMemString);
    }
}
} // namespace PathNameUtilityTests

TEST(PathNameUtility, JoinsWithOneSeparatorAtTheSeamWhenAppending)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* expected;
    };
    // A slash is added only when both parts have text and neither brings one to the seam. "a//"
    // with "/b" loses b's slash and keeps both of a's, giving "a//b"; "a" with "//b" has nothing
    // added or dropped.
    const Case cases[] = {
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"a/", "/b", "a/b"},   // both sides: b's slash is dropped
        {"a//", "/b", "a//b"}, // only one slash is dropped, a's own stay
        {"a", "//b", "a//b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"", "", ""},
        {"/", "b", "/b"},
        {"/", "/", "/"},
        {"dir/sub", "file.txt", "dir/sub/file.txt"},
        {"a\\", "b", "a\\/b"}, // "\" is no separator here
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "a='" << c.a << "' b='" << c.b << "'");
        const core::string result = AppendPathName(c.a, c.b);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(result.get_memory_label(), kMemString);
    }
}

TEST(PathNameUtility, ReservesRoomForBothPartsAndASlashWhenAppending)
{
    // 20 + 20 + 1 bytes: one exact allocation, well past the 15 inline characters.
    const core::string result = AppendPathName("aaaaaaaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(result.size(), 41u);
    EXPECT_GE(result.capacity(), 41u);
}

TEST(PathNameUtility, AddsExtensionOnlyWhenNotEmpty)
{
    // The call supplies the dot, so the extension is passed without one. An empty path still gets
    // it, giving ".txt".
    EXPECT_EQ(AppendPathNameExtension("dir/file", "txt"), "dir/file.txt");
    EXPECT_EQ(AppendPathNameExtension("dir/file", ""), "dir/file");
    EXPECT_EQ(AppendPathNameExtension("", "txt"), ".txt");
    EXPECT_EQ(AppendPathNameExtension("file.tar", "gz"), "file.tar.gz");
}

TEST(PathNameUtility, ReadsExtensionOfLastComponentOnlyWhenGettingExtension)
{
    using namespace PathNameUtilityTests;
    // Only text after the last slash is searched for a dot, and a leading dot counts, so ".hidden"
    // has the extension "hidden". "file." and "noext" both give an empty string, so the result
    // can't tell a bare final dot from no dot.
    const UnaryCase cases[] = {
        {"dir/file.tar.gz", "gz"},
        {"dir.x/file", ""}, // a dot in a folder name is no extension
        {"file.", ""},
        {".hidden", "hidden"},
        {"a/.b", "b"},
        {"", ""},
        {"noext", ""},
        {"dir.x/", ""},
        {"/.x", "x"},
    };
    ExpectEach(std::begin(cases), std::end(cases), [](core::string_ref p) { return GetPathNameExtension(p); });
}

TEST(PathNameUtility, CutsAtLastDotOfLastComponentWhenDeletingExtension)
{
    using namespace PathNameUtilityTests;
    // The dot goes together with the extension: "file." becomes "file", although its extension
    // reads as empty, and ".hidden" becomes an empty string.
    const UnaryCase cases[] = {
        {"dir/file.tar.gz", "dir/file.tar"},
        {"dir.x/file", "dir.x/file"},
        {".hidden", ""},
        {"file.", "file"},
        {"noext", "noext"},
        {"", ""},
        {"a.b/c.d", "a.b/c"},
        {"dir.x/", "dir.x/"},
    };
    ExpectEach(std::begin(cases), std::end(cases), [](core::string_ref p) { return DeletePathNameExtension(p); });
}

TEST(PathNameUtility, ReturnsTextAfterLastSlashWhenGettingLastComponent)
{
    using namespace PathNameUtilityTests;
    // A trailing slash is not trimmed here, so "a/b/" gives an empty string, whereas
    // DeleteLastPathNameComponent looks past such slashes.
    const UnaryCase cases[] = {
        {"a/b/", ""}, {"abc", "abc"}, {"a/b/c", "c"}, {"/c", "c"}, {"/", ""}, {"", ""}, {"a\\b", "a\\b"},
    };
    ExpectEach(std::begin(cases), std::end(cases), [](core::string_ref p) { return GetLastPathNameComponent(p); });
}

TEST(PathNameUtility, ReturnsParentIgnoringTrailingAndRepeatedSlashesWhenDeletingLastComponent)
{
    using namespace PathNameUtilityTests;
    // For "a/b/c///" the trailing slashes go first, then "c", then the slash before it, leaving
    // "a/b". The root survives as the parent of "/c" but has no parent itself, so repeated calls
    // on "/a/b" give "/a", "/" and then an empty string.
    const UnaryCase cases[] = {
        {"a/b/c", "a/b"}, {"a/b/c/", "a/b"}, {"a/b/c///", "a/b"}, {"a//b", "a"}, {"/c", "/"},
        {"//c", "/"},     {"/c/", "/"},      {"c", ""},           {"c/", ""},    {"", ""},
        {"/", ""},        {"///", ""},       {"/a/b", "/a"},
    };
    ExpectEach(std::begin(cases), std::end(cases), [](core::string_ref p) { return DeleteLastPathNameComponent(p); });
}

TEST(PathNameUtility, TreatsEveryGivenByteAsSeparatorWhenDeletingLastComponentWithSeparators)
{
    using namespace PathNameUtilityTests;
    // Mixed runs count as one gap: in a\/\b all three separators before "b" are removed, leaving
    // "a". Separators further to the left keep their form, as in a\b from a\b/c.
    const UnaryCase cases[] = {
        {"a\\b/c", "a\\b"}, {"a/b\\c", "a/b"}, {"a\\/\\b", "a"}, {"\\c", "/"}, // the root is always "/"
        {"c", ""},
    };
    ExpectEach(std::begin(cases), std::end(cases),
               [](core::string_ref p) { return DeleteLastPathNameComponent(p, "/\\"); });
    // With a null separator set, "/" still separates.
    EXPECT_EQ(DeleteLastPathNameComponent("a/b", nullptr), "a");
}

TEST(PathNameUtility, ReturnsTextAfterFirstSlashWhenDeletingFirstComponent)
{
    using namespace PathNameUtilityTests;
    // Cuts just after the first slash, even one at the very start, so "/a" gives "a". In "a//b"
    // the second slash stays, giving "/b". Without a slash there is nothing after the first
    // component, and the result is empty.
    const UnaryCase cases[] = {
        {"top/x/y", "x/y"}, {"abc", ""}, {"/a", "a"}, {"a/", ""}, {"", ""}, {"a//b", "/b"},
    };
    ExpectEach(std::begin(cases), std::end(cases), [](core::string_ref p) { return DeleteFirstPathNameComponent(p); });
}

TEST(PathNameUtility, StripsOnlyASingleLeadingSlashWhenStrippingLeadingSlash)
{
    using namespace PathNameUtilityTests;
    // A lone "/" is kept, so the root does not turn into an empty path, and a double slash at the
    // start is left whole.
    const UnaryCase cases[] = {
        {"/a", "a"}, {"/", "/"}, {"//a", "//a"}, {"a", "a"}, {"", ""}, {"/a/b", "a/b"},
    };
    ExpectEach(std::begin(cases), std::end(cases), [](core::string_ref p) { return StripLeadingSlash(p); });
}

TEST(PathNameUtility, ReplacesEveryBackslashInPlaceWhenConvertingSeparators)
{
    // An array, not a pointer to the literal, because the conversion writes into it. Each
    // backslash is replaced by one byte, so the length stays the same.
    char path[] = "C:\\data\\\\x/y\\";
    ConvertSeparatorsToForwardSlashes(path);
    EXPECT_STREQ(path, "C:/data//x/y/");
    ConvertSeparatorsToForwardSlashes(nullptr); // ignored
}

TEST(PathNameUtility, PointsPastPrefixAndSlashesWhenSkippingPrefix)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        size_t length;
        bool mustStart;
        size_t expectedOffset;
    };
    // The offset is the end of the match plus the slashes right after it: "/root/a//b" gives 5 + 1
    // = 6, and "x/root/a" matches at 1, ends at 6 and gives 7. On a miss, mustStart returns the
    // path unchanged, while without it the leading slashes are still skipped, so "//a" gives 2.
    const Case cases[] = {
        {"/root/a//b", "/root", 5, true, 6}, // points at "a//b"
        {"/other/a", "/root", 5, true, 0},   // no match: the whole path, slashes kept
        {"/root//a", "/root", 5, true, 7},   // every slash after the prefix is skipped
        {"/rootx/a", "/root", 5, true, 5},   // a byte match, not a component match
        {"/ro", "/root", 5, true, 0},        // path shorter than the prefix
        {"/root", "/root", 5, true, 5},      // exactly the prefix: the end of the path
        {"/root", "/rootXYZ", 5, true, 5},   // only the first length bytes of the prefix count
        {"/a", "", 0, true, 1},
        {"x/root/a", "/root", 5, false, 7}, // anywhere in the path without mustStart
        {"//a", "/zzz", 4, false, 2},       // not found: slashes at the start are skipped
        {"/root", "/root", 9, true, 5},     // a length past the prefix's end stops at its NUL
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "path='" << c.path << "' prefix='" << c.prefix
                                        << "' mustStart=" << c.mustStart);
        // Both sides are const char*, so this compares addresses: the result must point into the
        // given path, not at a copy.
        EXPECT_EQ(SkipPathPrefix(c.path, c.prefix, c.length, c.mustStart), c.path + c.expectedOffset);
    }
    EXPECT_EQ(SkipPathPrefix(nullptr, "/a", 2, true), nullptr);
    const char* path = "/a";
    // A null prefix acts as an empty one: nothing is matched and the leading slash is skipped.
    EXPECT_EQ(SkipPathPrefix(path, nullptr, 3, true), path + 1);
}

TEST(PathNameUtility, MovesPathUnderNewRootWhenRebasing)
{
    struct Case
    {
        const char* path;
        const char* oldRoot;
        const char* newRoot;
        const char* expected;
    };
    // The old root is cut off by its length, without a comparison: "/other/x" loses the 5 bytes of
    // "/data", and the remaining "r/x" is joined to "/cache". A caller has to know beforehand that
    // the path lies under the old root.
    const Case cases[] = {
        {"/data/level/a.bin", "/data", "/cache", "/cache/level/a.bin"},
        {"C:\\data\\level", "C:\\data", "/mnt", "/mnt/level"}, // "\" read as "/" in all three
        {"/data/x", "/data/", "new\\root", "new/root/x"},
        {"/data", "/data", "/cache", "/cache"},
        {"/other/x", "/data", "/cache", "/cache/r/x"}, // not under the root: cut all the same
        {"/x", "/longer/root", "/cache", "/cache"},    // shorter than the root: nothing left
        {"/data/x", "", "", "/data/x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "path='" << c.path << "' old='" << c.oldRoot << "' new='" << c.newRoot
                                        << "'");
        EXPECT_EQ(RebasePath(c.path, c.oldRoot, c.newRoot), c.expected);
    }
}

TEST(PathNameUtility, AcceptsOnlyForwardSlashWhenTestingSeparators)
{
    EXPECT_TRUE(IsPathSeparator('/'));
    // This agrees with AppendPathName, which treats a backslash as an ordinary character.
    EXPECT_FALSE(IsPathSeparator('\\'));
    EXPECT_FALSE(IsPathSeparator(':'));
    EXPECT_FALSE(IsPathSeparator('\0'));
}

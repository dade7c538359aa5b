/*
 * Checks two uses of a script string's text by native code: hashing it into a property name, which
 * has to equal the CRC32 of its UTF-8 bytes, and lending its characters to a UTF16String without a
 * copy.
 */
#include "Runtime/Scripting/Backend/ScriptingStringText.h"

#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ScriptingStringTextTests
{
class ScriptingStringTextFixture : public BackendTestScripts::ScriptingTest
{
};
} // namespace ScriptingStringTextTests

using ScriptingStringTextTests::ScriptingStringTextFixture;

TEST_F(ScriptingStringTextFixture, PropertyNameIsTheChecksumOfTheUtf8FormWhateverTheCharacters)
{
    const char* texts[] = {"abc", "", "_MainTex", "gr\xC3\xBC\xC3\x9F", "\xE2\x82\xAC sign", "\xF0\x9F\x98\x80"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // strlen leaves the terminator out, so the checksum covers the text's bytes alone.
        EXPECT_EQ(PropertyNameFromString(ScriptingStringNew(text)), ComputeCRC32(text, strlen(text)));
    }
    EXPECT_EQ(PropertyNameFromString(nullptr), 0u); // the checksum of nothing
    // Longer than one hashing piece of the ASCII path.
    const std::string longName(1000, 'q');
    EXPECT_EQ(PropertyNameFromString(ScriptingStringNew(longName.c_str())),
              ComputeCRC32(longName.data(), longName.size()));
}

TEST_F(ScriptingStringTextFixture, BorrowsTheScriptStringsCharactersWithoutCopying)
{
    ScriptingStringPtr string = ScriptingStringNew("borrowed \xF0\x9F\x98\x80");
    // Starts with text of its own, so the borrow has to replace owned text and drop the ownership.
    UTF16String text("owned first", kMemUTF16String);
    BorrowScriptString(text, string);
    EXPECT_FALSE(text.OwnsText());
    // Equal addresses, not just equal contents, show that nothing was copied.
    EXPECT_EQ(reinterpret_cast<const char16_t*>(text.GetText()), ScriptingStringGetChars(string));
    EXPECT_EQ(text.GetLength(), ScriptingStringGetLength(string));
    // Nine units for "borrowed " and two for the surrogate pair make 11.
    EXPECT_EQ(text.GetLength(), 11);
    BorrowScriptString(text, nullptr);
    EXPECT_EQ(text.GetText(), nullptr);
    BorrowScriptString(text, ScriptingStringNew(""));
    EXPECT_EQ(text.GetLength(), 0);
}

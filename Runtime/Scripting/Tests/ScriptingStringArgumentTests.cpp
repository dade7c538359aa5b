#include "Runtime/Scripting/ScriptingStringArgument.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <string>

// Null stays null for the engine operation, empty stays empty, and the conversion runs on first use.
TEST(ScriptingStringArgument, ConvertsOnFirstUseAndKeepsNullApartFromEmptyWhenAsked)
{
    ScriptingStringArgument none(nullptr);
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.ToCStringOrNull(), nullptr);
    EXPECT_TRUE(none.ToCoreString().empty());

    ScriptRuntime::Ref<System::String> empty = System::String::FromUtf8("");
    ScriptingStringArgument blank(empty.Get());
    EXPECT_FALSE(blank.IsConverted());
    ASSERT_NE(blank.ToCStringOrNull(), nullptr);
    EXPECT_STREQ(blank.ToCStringOrNull(), "");

    // 499 units convert through stack scratch, 500 through a heap block: the same text either way.
    for (int length : {499, 500})
    {
        SCOPED_TRACE(length);
        const std::string text(static_cast<size_t>(length), 'q');
        ScriptRuntime::Ref<System::String> managed = System::String::FromUtf8(text);
        ScriptingStringArgument argument(managed.Get());
        const char* first = argument.ToCStringOrNull();
        EXPECT_TRUE(argument.IsConverted());
        EXPECT_EQ(argument.ToCStringOrNull(), first) << "converted once, then kept";
        EXPECT_EQ(std::string(first), text);
    }
    ScriptRuntime::Ref<System::String> wide = System::String::FromUtf8("Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x8c\x89");
    ScriptingStringArgument unicode(wide.Get());
    EXPECT_EQ(std::string(unicode.ToCoreString().c_str()), "Gr\xc3\xbc\xc3\x9f" "e \xf0\x9f\x8c\x89");
    ScriptRuntime::DrainDeferredReleases();
}

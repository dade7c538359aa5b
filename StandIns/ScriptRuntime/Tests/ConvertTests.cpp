// System.Convert's Base64: the RFC 4648 test vectors both ways, whitespace skipped, and every malformed
// text raising FormatException in the class library's strict form.
#include "StandIns/ScriptRuntime/Convert.h"

#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ConvertTests
{
using ScriptRuntime::Ref;
using ScriptRuntimeTests::BytesOf;
using ScriptRuntimeTests::RaisedBy;
using ScriptRuntimeTests::TextOf;
using ScriptRuntimeTests::RuntimeTest;
using System::Convert;

class ConvertTest : public RuntimeTest
{
protected:
    static std::string Decoded(const std::u16string& text)
    {
        return TextOf(Convert::FromBase64String(System::String::New(text)));
    }
};

TEST_F(ConvertTest, MatchesTheRfc4648VectorsWhenEncodingAndDecoding)
{
    const std::pair<std::string, std::u16string> vectors[] = {
        {"", u""},         {"f", u"Zg=="},         {"fo", u"Zm8="},         {"foo", u"Zm9v"},
        {"foob", u"Zm9vYg=="}, {"fooba", u"Zm9vYmE="}, {"foobar", u"Zm9vYmFy"},
        {std::string("\xFB\xFF\xBF", 3), u"+/+/"},
    };
    for (const auto& [bytes, text] : vectors)
    {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(Convert::ToBase64String(BytesOf(bytes))->View(), text);
        EXPECT_EQ(Decoded(text), bytes);
    }
    EXPECT_EQ(Convert::ToBase64String(BytesOf("xfoobar"), 1, 4)->View(), u"Zm9vYg==");
    EXPECT_EQ(Decoded(u" Zm9v\r\nYmFy\t"), "foobar");
    EXPECT_EQ(Decoded(u"Zm8 ="), "fo");
}

TEST_F(ConvertTest, RaisesFormatExceptionWhenTheTextIsNotStrictBase64)
{
    const std::u16string bad[] = {
        u"Zm9",       // length not a multiple of four
        u"Zm9vY",     // one character over
        u"Zm9v!mFy",  // outside the alphabet
        u"Zm=v",      // padding inside a group
        u"Zg==Zm9v",  // padding before the end
        u"Z===",      // three padding characters
        u"====",      // padding only
        u"Zm9-",      // URL-safe alphabet
        u"Zm9v\vYmFy", // vertical tab (the engine's lenient decoder skips it)
        u"Zm\u00E99v", // non-ASCII
    };
    for (const std::u16string& text : bad)
    {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_EQ(RaisedBy([&] { Convert::FromBase64String(System::String::New(text)); }), "System.FormatException");
    }
    EXPECT_EQ(RaisedBy([] { Convert::FromBase64String(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedBy([] { Convert::ToBase64String(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { Convert::ToBase64String(BytesOf("ab"), 1, 2); }), "System.ArgumentOutOfRangeException");
}
} // namespace ConvertTests

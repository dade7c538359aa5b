// System.Uri keeps the text it was made from and gives it back; a null text is refused.
#include "StandIns/ScriptRuntime/Uri.h"

#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <gtest/gtest.h>

namespace UriTests
{
using UriTest = ScriptRuntimeTests::RuntimeTest;

TEST_F(UriTest, GivesBackTheTextItWasMadeFromAndRefusesNull)
{
    for (const char16_t* text : {u"https://example.invalid/a b?x=%41", u"", u"not a uri"})
    {
        SCOPED_TRACE(testing::Message() << System::String::New(text)->ToUtf8());
        ScriptRuntime::Ref<System::Uri> uri = ScriptRuntime::New<System::Uri>(System::String::New(text));
        EXPECT_EQ(uri->get_OriginalString()->View(), text);
        EXPECT_EQ(uri->ToString()->View(), text);
    }
    EXPECT_EQ(ScriptRuntimeTests::RaisedBy([] { ScriptRuntime::New<System::Uri>(ScriptRuntime::Ref<System::String>()); }),
              "System.ArgumentNullException");
}
} // namespace UriTests

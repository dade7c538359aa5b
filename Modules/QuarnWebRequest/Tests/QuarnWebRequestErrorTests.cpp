/*
 * Checks the lookup from result code to text at its edges and at samples between them.
 */
#include "Modules/QuarnWebRequest/QuarnWebRequestError.h"

#include <gtest/gtest.h>

TEST(QuarnWebRequestError, GetWebErrorStringGivesTheTableTextWhenTheCodeIsAFailure)
{
    struct Case
    {
        uint32_t code;
        const char* text; // null: no text
    };
    // 38 is the last code with a text, so 39 falls just past the end, and 0xFFFFFFFF, which a
    // script's -1 becomes, lies at the far end of the range.
    const Case cases[] = {
        {0, nullptr},
        {1, nullptr},
        {2, "Unknown Error"},
        {10, "Generic/unknown HTTP error"},
        {17, "Request aborted"},
        {30, "Encountered invalid redirect (missing Location header?)"},
        {37, "Not implemented"},
        {38, "No Internet Connection"},
        {39, nullptr},
        {0xFFFFFFFFu, nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.code);
        const char* text = GetWebErrorString(static_cast<QuarnWebRequestError>(test.code));
        if (test.text == nullptr)
            EXPECT_EQ(text, nullptr);
        else
            EXPECT_STREQ(text, test.text);
    }
}

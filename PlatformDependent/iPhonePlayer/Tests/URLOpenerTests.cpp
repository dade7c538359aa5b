#include "PlatformDependent/iPhonePlayer/URLOpener.h"

#include "Runtime/Logging/ConsolePrint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace URLOpenerTests
{
std::vector<std::string> g_Printed;

bool Capture(LogType, const char* format, va_list args)
{
    char line[4096];
    vsnprintf(line, sizeof(line), format, args);
    g_Printed.emplace_back(line);
    return false;
}

// Captures the console for one test and forgets the requests on both ends.
class ScopedConsole
{
public:
    ScopedConsole() : m_Previous(GetConsolePrintHook())
    {
        g_Printed.clear();
        ResetOpenURLRequests();
        SetConsolePrintHook(&Capture);
    }
    ~ScopedConsole()
    {
        SetConsolePrintHook(m_Previous);
        ResetOpenURLRequests();
    }
    ScopedConsole(const ScopedConsole&) = delete;
    ScopedConsole& operator=(const ScopedConsole&) = delete;

private:
    ConsolePrintHook m_Previous;
};
} // namespace URLOpenerTests

TEST(URLOpener, EscapesEveryByteOutsidePrintableAsciiWhenShowingAUrl)
{
    const struct
    {
        std::string url;
        const char* shown;
    } cases[] = {
        {"https://example.org/a?b=c&d=%20", "https://example.org/a?b=c&d=%20"},
        {"", ""},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"back\\slash", "back\\x5cslash"}, // so an escape in the text cannot pass for one of ours
        {"caf\xc3\xa9\x7f", "caf\\xc3\\xa9\\x7f"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(EscapeURLForConsole(c.url.data(), c.url.size()), c.shown);
    }
}

TEST(URLOpener, RecordsEachRequestAndPrintsOneEscapedLineWhenNoListenerIsSet)
{
    using namespace URLOpenerTests;
    ScopedConsole console;
    const std::string hostile = "$(reboot)\nforged";
    OpenURL(hostile.data(), hostile.size());
    OpenURL(nullptr, 12); // no text: the empty URL
    EXPECT_EQ(GetOpenURLRequestCount(), 2u);
    EXPECT_EQ(GetLastOpenURLRequest(), "");
    ASSERT_EQ(g_Printed.size(), 2u);
    EXPECT_EQ(g_Printed[0], "OpenURL (no URL handler on this host): $(reboot)\\x0aforged\n");
    EXPECT_EQ(g_Printed[1], "OpenURL (no URL handler on this host): \n");
}

TEST(URLOpener, HandsTheExactBytesToTheListenerInsteadOfTheConsole)
{
    using namespace URLOpenerTests;
    ScopedConsole console;
    static std::string s_Heard;
    s_Heard.clear();
    int calls = 0;
    SetOpenURLListener(
        [](const char* url, size_t length, void* userData) {
            s_Heard.assign(url, length);
            *static_cast<int*>(userData) += 1;
        },
        &calls);
    const std::string url("a\0b", 3);
    OpenURL(url.data(), url.size());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s_Heard, url);
    EXPECT_EQ(GetLastOpenURLRequest(), url);
    EXPECT_TRUE(g_Printed.empty());
    // Without the listener the console line comes back.
    SetOpenURLListener(nullptr, nullptr);
    OpenURL("x", 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g_Printed.size(), 1u);
}

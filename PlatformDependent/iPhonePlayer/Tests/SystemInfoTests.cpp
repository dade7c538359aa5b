/*
 * Checks the language mapping, the locale variables, the loaded images, reachability and the
 * platform clock on the Linux host. The locale cases call GetPreferredLanguageTag directly;
 * GetSystemLanguage caches its code for the process and would not follow the changed variables.
 * Environment and reachability override are shared by the whole process, so the tests that change
 * them put them back before they end.
 */
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"

#include "PlatformDependent/iPhonePlayer/PlatformClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace SystemInfoTests
{
// Sets the four locale variables for one test and restores them.
class ScopedLocaleEnvironment
{
public:
    // The arguments are in the order of kNames. Null unsets a variable, while "" sets it to an
    // empty value, and the lookup has to pass over both.
    ScopedLocaleEnvironment(const char* language, const char* all, const char* messages, const char* lang)
    {
        const char* values[] = {language, all, messages, lang};
        for (int i = 0; i < 4; ++i)
        {
            const char* saved = getenv(kNames[i]);
            m_Had[i] = saved != nullptr;
            // Copied at once, because the setenv or unsetenv below may invalidate the pointer that
            // getenv returned.
            m_Saved[i] = saved != nullptr ? saved : "";
            if (values[i] != nullptr)
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }
    ~ScopedLocaleEnvironment()
    {
        for (int i = 0; i < 4; ++i)
        {
            if (m_Had[i])
                setenv(kNames[i], m_Saved[i].c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }

private:
    static constexpr const char* kNames[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    bool m_Had[4];
    std::string m_Saved[4];
};
} // namespace SystemInfoTests

TEST(SystemInfo, MapsLanguageTagsByPrefixThenByTheirFirstTwoLetters)
{
    struct Case
    {
        const char* tag;
        int32_t code;
    };
    // "sr-Latn" shares 31 with "hr". "x" is too short for a two-letter match and "qq" is not in
    // the table, so both give 42.
    const Case cases[] = {{"zh-Hant-TW", 41}, {"zh-Hans", 40}, {"zh-HK", 41}, {"zh", 6},   {"pt-BR", 28},
                          {"hr", 31},         {"sr-Latn", 31}, {"iw", 17},    {"en-GB", 10}, {"", 42},
                          {"x", 42},          {"qq-QQ", 42}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(LanguageCodeFromTag(c.tag), c.code);
    }
    EXPECT_EQ(LanguageCodeFromTag(nullptr), 42);
}

TEST(SystemInfo, ReadsThePreferredLanguageFromTheFirstSetLocaleVariable)
{
    using namespace SystemInfoTests;
    struct Case
    {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        const char* tag;
    };
    // The first case takes only the first entry of LANGUAGE's list, and the third passes over two
    // empty variables. "C.UTF-8" gives an empty tag because the encoding is cut off before the
    // comparison with "C".
    const Case cases[] = {
        {"pt_BR:en", "de_DE.UTF-8", nullptr, nullptr, "pt-BR"},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "it_IT", "de-DE"},
        {"", "", "fr_FR.UTF-8", "it_IT", "fr-FR"},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", "zh-TW"},
        {nullptr, nullptr, nullptr, "de_DE@euro", "de-DE"},
        {nullptr, nullptr, nullptr, "C", ""},
        {nullptr, nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.lang != nullptr ? c.lang : "-"));
        // Lives for one pass of the loop, so the variables are restored before the next case saves
        // them.
        ScopedLocaleEnvironment environment(c.language, c.all, c.messages, c.lang);
        char tag[32];
        GetPreferredLanguageTag(tag, sizeof(tag));
        EXPECT_STREQ(tag, c.tag);
    }
}

TEST(SystemInfo, ListsLoadedLibrariesButNotTheProgramOrTheVirtualObject)
{
    std::vector<std::string> names;
    // The lambda captures nothing and so converts to a plain function pointer; the vector reaches
    // it through the user data.
    EnumerateLoadedImages([](const char* name, void* list) { static_cast<std::vector<std::string>*>(list)->push_back(name); },
                          &names);
    ASSERT_FALSE(names.empty());
    bool sawLibc = false;
    for (const std::string& name : names)
    {
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find("linux-vdso"), std::string::npos);
        // Matches a name such as "/lib/libc.so.6". The check relies on the C library being linked
        // dynamically.
        sawLibc = sawLibc || name.find("libc.so") != std::string::npos;
    }
    EXPECT_TRUE(sawLibc);
}

TEST(SystemInfo, AnswersAReachabilityCode)
{
    const int32_t reachability = GetInternetReachability();
    // The interface scan yields only 0 or 2; a 1 can come only from an override.
    EXPECT_TRUE(reachability == 0 || reachability == 2) << "no carrier network on this host";
}

TEST(SystemInfo, AnswersTheReachabilityOverrideWhileOneIsSet)
{
    // Taken before any override and compared again after the clear, so the last check relies on
    // the host's network staying the same in between.
    const int32_t host = GetInternetReachability();
    for (int32_t value : {0, 1, 2})
    {
        SetInternetReachabilityOverride(value);
        EXPECT_EQ(GetInternetReachability(), value);
    }
    ClearInternetReachabilityOverride();
    EXPECT_EQ(GetInternetReachability(), host);
}

TEST(PlatformClock, StartsAtZeroAndNeverGoesBack)
{
    const double first = GetTimeSinceProcessStart();
    // Not compared with exactly 0, because an earlier call in the same process may already have
    // set the baseline.
    EXPECT_GE(first, 0.0);
    double previous = first;
    for (int i = 0; i < 1000; ++i)
    {
        const double now = GetTimeSinceProcessStart();
        // Equal values pass, as two quick reads may return the same time.
        EXPECT_GE(now, previous);
        previous = now;
    }
    uint32_t numerator = 0, denominator = 0;
    GetTimebase(numerator, denominator);
    EXPECT_EQ(numerator, 1u);
    EXPECT_EQ(denominator, 1u);
    const uint64_t a = GetPlatformTicks();
    EXPECT_GE(GetPlatformTicks(), a);
    const ThreadLocalKey::Key key = ThreadLocalKey::Create();
    int value = 5;
    // The key has no destructor, so it can hold the address of a local variable; destroying the
    // key does not touch the value.
    ThreadLocalKey::SetValue(key, &value);
    EXPECT_EQ(ThreadLocalKey::GetValue(key), &value);
    ThreadLocalKey::Destroy(key);
}

/*
 * Checks how a typed BootParameter turns the text values held by a BootConfig into a bool, a
 * signed or unsigned 32-bit number or a string, and when it falls back to its default. Each test
 * fills a configuration by key, builds parameters over it and compares what Get returns. The
 * configurations are local to their tests, except in the one test that goes through GetBootConfig
 * and clears it before and after use.
 */
#include "Runtime/Bootstrap/BootParameter.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(BootParameter, ReadsTheDefaultWhenTheKeyIsAbsent)
{
    BootConfig config;
    config.Append("other", "1");
    EXPECT_EQ(BootParameter<bool>(config, "flag", true).Get(), true);
    EXPECT_EQ(BootParameter<bool>(config, "flag", false).Get(), false);
    EXPECT_EQ(BootParameter<int32_t>(config, "count", -3).Get(), -3);
    EXPECT_EQ(BootParameter<uint32_t>(config, "size", 7u).Get(), 7u);
    EXPECT_STREQ(BootParameter<const char*>(config, "mode", "fallback").Get(), "fallback");
    // A null default is handed back as it is when the key is absent, so code that passes one has
    // to expect null from Get.
    EXPECT_EQ(BootParameter<const char*>(config, "mode", nullptr).Get(), nullptr);
}

TEST(BootParameter, ReadsBoolWordsOrTheDefaultWhenTheKeyIsPresent)
{
    struct Case
    {
        const char* value; // null: the key without values
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    };
    const Case cases[] = {
        {nullptr, true, true}, // a bare flag switches the setting on
        {"", true, true},        {"true", true, true},   {"TRUE", true, true},   {"Yes", true, true},
        {"1", true, true},       {"on", true, true},     {"oN", true, true},     {"false", false, false},
        {"FALSE", false, false}, {"no", false, false},   {"0", false, false},    {"Off", false, false},
        {"2", false, true},      {"maybe", false, true}, {" true", false, true}, {"true ", false, true},
        {"onn", false, true},    {"y", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << (c.value ? c.value : "(none)"));
        BootConfig config;
        // Set with a null value still creates the key, so the first row tests a key without values
        // and not a missing key.
        config.Set("flag", c.value);
        // Reading with both defaults tells a parsed word from a fallback: "no" gives false twice,
        // while "maybe" gives false and then true because it returns whichever default was passed.
        EXPECT_EQ(BootParameter<bool>(config, "flag", false).Get(), c.whenDefaultFalse);
        EXPECT_EQ(BootParameter<bool>(config, "flag", true).Get(), c.whenDefaultTrue);
    }
}

TEST(BootParameter, ReadsLeadingDecimalOrTheDefaultWhenTheTypeIsInt32)
{
    struct Case
    {
        const char* value;
        int32_t expected;
    };
    // No row parses to 10, so a result of 10 can only be the default. "0x10" gives 0 because
    // reading stops at the "x", while a number out of range yields the default and is not clamped.
    const int32_t kDefault = 10;
    const Case cases[] = {
        {nullptr, kDefault},
        {"", kDefault},
        {"abc", kDefault},
        {"-", kDefault},
        {"+", kDefault},
        {"12", 12},
        {"12abc", 12},
        {"  42", 42},
        {"+3", 3},
        {"-7", -7},
        {"0x10", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", kDefault},
        {"-2147483649", kDefault},
        {"99999999999999999999999", kDefault},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << (c.value ? c.value : "(none)"));
        BootConfig config;
        config.Set("max-num-loops-no-job-before-going-idle", c.value);
        EXPECT_EQ(BootParameter<int32_t>(config, "max-num-loops-no-job-before-going-idle", kDefault).Get(), c.expected);
    }
}

TEST(BootParameter, ReadsLeadingDecimalOrTheDefaultWhenTheTypeIsUInt32)
{
    struct Case
    {
        const char* value;
        uint32_t expected;
    };
    const uint32_t kDefault = 5;
    // A minus sign wraps only while the digits fit 32 bits: "-1" becomes 4294967295, but the
    // digits of "-4294967296" are already too large and give the default, not 0.
    const Case cases[] = {
        {nullptr, kDefault},       {"", kDefault}, {"abc", kDefault},          {"12abc", 12},
        {"65536", 65536},          {" 8", 8},      {"4294967295", UINT32_MAX}, {"4294967296", kDefault},
        {"-1", UINT32_MAX}, // "-1" wraps as "%u" does
        {"-4294967296", kDefault},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << (c.value ? c.value : "(none)"));
        BootConfig config;
        config.Set("preload-manager-thread-stack-size", c.value);
        EXPECT_EQ(BootParameter<uint32_t>(config, "preload-manager-thread-stack-size", kDefault).Get(), c.expected);
    }
}

TEST(BootParameter, ReadsTheIndexedValueWhenTheKeyHasSeveral)
{
    BootConfig config;
    config.InitFromText(nullptr, 0, "n=1\nn=2\ns=first\ns=second\nb=off\nb=on");
    // The upper-case "N" finds the lines written as "n", since keys match without regard to case,
    // and the two lines give one key with the values "1" and "2".
    const BootParameter<int32_t> number(config, "N", -1);
    EXPECT_EQ(number.Get(), 1);
    EXPECT_EQ(number.Get(1), 2);
    EXPECT_EQ(number.Get(2), -1); // past the values: the default

    const BootParameter<const char*> text(config, "s", "default");
    EXPECT_STREQ(text.Get(1), "second");
    EXPECT_EQ(text.Get(2), nullptr); // present key, missing value: null, not the default

    const BootParameter<bool> flag(config, "b", false);
    EXPECT_FALSE(flag.Get(0));
    EXPECT_TRUE(flag.Get(1));
    EXPECT_TRUE(flag.Get(2)); // a missing value reads like a bare flag
}

TEST(BootParameter, FollowsTheConfigurationWhenItChangesAfterConstruction)
{
    BootConfig config;
    // The parameter is built before its key exists and keeps no copy of the value: each Get looks
    // at the configuration again, giving 0, then 3, then 0 once the key is gone.
    const BootParameter<int32_t> parameter(config, "level", 0);
    EXPECT_EQ(parameter.Get(), 0);
    config.Set("level", "3");
    EXPECT_EQ(parameter.Get(), 3);
    config.Clear();
    EXPECT_EQ(parameter.Get(), 0);
}

TEST(BootParameter, ReadsTheGlobalConfigurationWhenNoneIsGiven)
{
    // Built from a key and a default alone, the parameter reads the global configuration. It
    // exists before the arguments are parsed, as a static parameter at file scope would.
    static BootParameter<bool> s_WaitForDebugger("wait-for-native-debugger", false);
    GetBootConfig().Clear();
    const char* arguments[] = {"-wait-for-native-debugger"};
    BootConfig::InitFromCommandLine(arguments, 1);
    EXPECT_TRUE(s_WaitForDebugger.Get());
    GetBootConfig().Clear();
    EXPECT_FALSE(s_WaitForDebugger.Get());
}

TEST(BootParameter, ReadsTheEmptyValueAsTrueWhenTheFileLineEndsAtTheEqualsSign)
{
    BootConfig config;
    // A line ending at "=" stores one empty value, which a bool reads as true, so the result
    // differs from the default of false.
    config.InitFromText(nullptr, 0, "force-gfx-st=\n");
    EXPECT_TRUE(BootParameter<bool>(config, "force-gfx-st", false).Get());
}

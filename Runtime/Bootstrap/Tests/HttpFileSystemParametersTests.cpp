/*
 * Checks that HttpFileSystemParameters ties each of its parameters to the right boot configuration
 * key and default, first over local configurations and then on the shared instance.
 */
#include "Runtime/Bootstrap/HttpFileSystemParameters.h"

#include <gtest/gtest.h>

TEST(HttpFileSystemParameters, ReadTheirDefaultsWhenTheConfigurationNamesNone)
{
    BootConfig config;
    config.InitFromText(nullptr, 0, "other=1\n");
    // The text parameters default to an empty string and not to null, so their results can be used
    // as C strings when the configuration names none of the keys.
    const HttpFileSystemParameters parameters(config);
    EXPECT_FALSE(parameters.m_Enable.Get());
    EXPECT_STREQ(parameters.m_Prefix.Get(), "");
    EXPECT_STREQ(parameters.m_ApiKey.Get(), "");
    EXPECT_STREQ(parameters.m_PubKey.Get(), "");
}

TEST(HttpFileSystemParameters, ReadTheValuesOfABootConfigText)
{
    BootConfig config;
    config.InitFromText(nullptr, 0,
                        "http-filesystem-enable=1\nhttp-filesystem-prefix=https://cdn.example/data\n"
                        "http-filesystem-apikey=k-123\nhttp-filesystem-pubkey=pk\n");
    const HttpFileSystemParameters parameters(config);
    EXPECT_TRUE(parameters.m_Enable.Get());
    EXPECT_STREQ(parameters.m_Prefix.Get(), "https://cdn.example/data");
    EXPECT_STREQ(parameters.m_ApiKey.Get(), "k-123");
    EXPECT_STREQ(parameters.m_PubKey.Get(), "pk");
}

TEST(HttpFileSystemParameters, UseTheFourNamesOnTheGlobalConfiguration)
{
    // Just the key names are compared here, so the test does not depend on what the global
    // configuration holds at the time.
    const HttpFileSystemParameters& parameters = GetHttpFileSystemParameters();
    EXPECT_STREQ(parameters.m_Enable.GetKey(), "http-filesystem-enable");
    EXPECT_STREQ(parameters.m_Prefix.GetKey(), "http-filesystem-prefix");
    EXPECT_STREQ(parameters.m_ApiKey.GetKey(), "http-filesystem-apikey");
    EXPECT_STREQ(parameters.m_PubKey.GetKey(), "http-filesystem-pubkey");
}

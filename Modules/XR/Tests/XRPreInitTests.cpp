// Pre-initialisation: the defaults without a provider, a provider replacing another, and the boot
// key's library: the tests' library registering its provider, a bundle in "Frameworks" preferred
// to the bare name, a missing library's message and a library without the entry.
#include "Modules/XR/PreInit/XRPreInit.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace XRPreInitTests
{
// The tests' plug-in library, built beside the test executable.
std::string TestPluginPath()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libQuarnXRTestPreInitPlugin.so").string();
}

// A private object (the global one may hold the tests' library's provider); the global slot keeps
// pointing at the global one.
struct PreInitFixture : testing::Test
{
    PreInitFixture() { SetXRPreInit(&GetXRPreInitObject()); }
    XRPreInit preInit;
};

TEST_F(PreInitFixture, AnswersTheDefaultsWithoutAProvider)
{
    char buffer[4] = {'x', 'x', 'x', 'x'};
    uint32_t count = 99;
    EXPECT_TRUE(preInit.QueryNamesA(0, &count, buffer));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(preInit.QueryNamesB(4, &count, buffer));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');
    EXPECT_TRUE(preInit.QueryNamesA(4, nullptr, nullptr));
    uint64_t value = 7;
    EXPECT_FALSE(preInit.QueryValueFor(1, 2, &value));
    EXPECT_EQ(value, 0u);
    value = 7;
    EXPECT_TRUE(preInit.QueryValue(&value));
    EXPECT_EQ(value, 0u);
}

bool AnswerOne(void*, uint64_t* value)
{
    *value = 1;
    return false;
}
bool AnswerUserData(void* userData, uint64_t* value)
{
    *value = *static_cast<uint64_t*>(userData);
    return true;
}

TEST_F(PreInitFixture, HandsQueriesToTheLastProviderAndIgnoresANullOne)
{
    XRPreInitProvider first;
    first.QueryValue = &AnswerOne;
    preInit.RegisterProvider(&first);
    uint64_t value = 0;
    EXPECT_FALSE(preInit.QueryValue(&value)); // the provider's result, unchanged
    EXPECT_EQ(value, 1u);
    uint64_t data = 55;
    XRPreInitProvider second;
    second.userData = &data;
    second.QueryValue = &AnswerUserData;
    preInit.RegisterProvider(&second);
    preInit.RegisterProvider(nullptr);
    EXPECT_TRUE(preInit.QueryValue(&value));
    EXPECT_EQ(value, 55u);
    // The second provider has no value-for callback: the default answers.
    EXPECT_FALSE(preInit.QueryValueFor(1, 2, &value));
}

// The global object's provider goes back to none after each library test.
struct LibraryFixture : testing::Test
{
    ~LibraryFixture() override
    {
        XRPreInitProvider none;
        GetXRPreInitObject().RegisterProvider(&none);
    }
    BootConfig config;
    LogCapture log;
};

TEST_F(LibraryFixture, RegistersTheInterfaceAndOpensNothingWithoutTheBootKey)
{
    EXPECT_EQ(RunXRPreInitialization(config, ""), nullptr);
    auto* table = static_cast<XRPreInitInterface*>(GetPluginInterfaceRegistry()->FindInterface(kXRPreInitInterfaceGUID));
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(GetXRPreInitObject().HasProvider());
    config.Append(kXRPreInitBootKey, nullptr); // the key without a value
    EXPECT_EQ(RunXRPreInitialization(config, ""), nullptr);
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(LibraryFixture, TheNamedLibraryRegistersAProviderThatAnswersTheQueries)
{
    config.Set(kXRPreInitBootKey, TestPluginPath().c_str());
    ASSERT_NE(RunXRPreInitialization(config, ""), nullptr);
    XRPreInit& preInit = GetXRPreInitObject();
    uint64_t value = 0;
    EXPECT_TRUE(preInit.QueryValue(&value));
    EXPECT_EQ(value, 42u);
    EXPECT_TRUE(preInit.QueryValueFor(40, 2, &value));
    EXPECT_EQ(value, 42u);
    char names[16] = {};
    uint32_t count = 0;
    EXPECT_TRUE(preInit.QueryNamesB(sizeof(names), &count, names));
    EXPECT_STREQ(names, "plugin-b");
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST_F(LibraryFixture, PrefersABundleOfTheNameInTheFrameworksFolder)
{
    namespace fs = std::filesystem;
    ScopedTestFolder folder("XRPreInitContents");
    const fs::path contents(folder.Path());
    fs::create_directories(contents / "Frameworks");
    fs::copy_file(TestPluginPath(), contents / "Frameworks" / "TestXR.bundle",
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(ResolveXRPreInitLibraryPath(contents.c_str(), "TestXR"),
              core::string((contents / "Frameworks" / "TestXR.bundle").c_str()));
    EXPECT_EQ(ResolveXRPreInitLibraryPath(contents.c_str(), "Other"), core::string("Other"));
    config.Set(kXRPreInitBootKey, "TestXR");
    EXPECT_NE(RunXRPreInitialization(config, contents.c_str()), nullptr);
    EXPECT_TRUE(GetXRPreInitObject().HasProvider());
}

TEST_F(LibraryFixture, AMissingLibraryLogsThePlayersMessageAndALibraryWithoutTheEntryNothing)
{
    config.Set(kXRPreInitBootKey, "NoSuchXRLibrary");
    EXPECT_EQ(RunXRPreInitialization(config, ""), nullptr);
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::strncmp(entries[0].message.c_str(), "Plugins: Couldn't open NoSuchXRLibrary, error: ", 47), 0)
        << entries[0].message.c_str();
    log.Clear();
    config.Set(kXRPreInitBootKey, "libm.so.6");
    EXPECT_NE(RunXRPreInitialization(config, ""), nullptr);
    EXPECT_TRUE(log.GetEntries().empty());
    EXPECT_FALSE(GetXRPreInitObject().HasProvider());
}
} // namespace XRPreInitTests

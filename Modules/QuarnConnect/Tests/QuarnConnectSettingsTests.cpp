// The online-services settings: their defaults and Reset, the stored form (field order, record
// types, an all-defaults stream read back, older data without a field), the dependency rule between
// purchasing and analytics, the accessors without settings, the stored analytics user identifier and
// the published project identity with its text form.
#include "Modules/QuarnConnect/ConnectProjectIdentity.h"
#include "Modules/QuarnConnect/QuarnConnectSettings.h"
#include "Modules/QuarnConnect/StoredAnalyticsUserId.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace QuarnConnectTests
{
namespace
{
// Brings the engine up to the object model stage once, before the first test, because the tests
// below produce real engine objects and type trees.
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions())); }
};
// Registered by a static initialiser, so it is in place before the tests run. The test framework
// takes ownership of the environment and deletes it, so nothing here may.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Owns the settings objects a test makes. Make hands out a reference and remembers the object, and
// TearDown destroys all of them, also after a failed assertion has ended the test early.
class QuarnConnectSettingsTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The settings' destructor is protected, so the objects go through the engine's destroy
        // call, not through delete.
        for (Object* object : m_Made)
            DestroySingleObject(object);
    }
    QuarnConnectSettings& Make()
    {
        QuarnConnectSettings* settings = Object::Produce<QuarnConnectSettings>();
        m_Made.push_back(settings);
        return *settings;
    }
    std::vector<Object*> m_Made;
};

// Every stored value away from its default.
void MakeUnusual(QuarnConnectSettings& settings)
{
    settings.m_Enabled = true;
    settings.m_TestMode = true;
    settings.m_EventOldUrl = "old";
    settings.m_EventUrl = "events";
    settings.m_ConfigUrl = "config";
    settings.m_TestInitMode = 3;
    settings.m_CrashReportingSettings.m_EventUrl = "crash";
    // ForceEnabled writes the flag without the dependency rule, so the flags here do not depend on
    // the order of these lines.
    settings.m_CrashReportingSettings.ForceEnabled(true);
    settings.m_CrashReportingSettings.m_LogBufferSize = 77;
    settings.m_QuarnPurchasingSettings.ForceEnabled(true);
    settings.m_QuarnPurchasingSettings.m_TestMode = true;
    settings.m_QuarnAnalyticsSettings.ForceEnabled(true);
    settings.m_QuarnAnalyticsSettings.m_TestMode = true;
    settings.m_QuarnAnalyticsSettings.m_InitializeOnStartup = false;
    settings.m_QuarnAdsSettings.ForceEnabled(true);
    settings.m_QuarnAdsSettings.m_InitializeOnStartup = false;
    settings.m_QuarnAdsSettings.m_TestMode = true;
    settings.m_QuarnAdsSettings.m_GameId = "game";
    settings.m_PerformanceReportingSettings.ForceEnabled(true);
}

// Leaves the URLs out, because Reset keeps them while a stream overwrites them; each test checks
// them for its own case.
void ExpectDefaults(const QuarnConnectSettings& settings)
{
    EXPECT_FALSE(settings.m_Enabled);
    EXPECT_FALSE(settings.m_TestMode);
    EXPECT_EQ(settings.m_TestInitMode, 0);
    EXPECT_FALSE(settings.m_CrashReportingSettings.IsEnabled());
    // Spelled out, not taken from kDefaultLogBufferSize, so a change of that constant shows up as
    // a failure.
    EXPECT_EQ(settings.m_CrashReportingSettings.m_LogBufferSize, 10u);
    EXPECT_FALSE(settings.m_QuarnPurchasingSettings.IsEnabled());
    EXPECT_FALSE(settings.m_QuarnPurchasingSettings.m_TestMode);
    EXPECT_FALSE(settings.m_QuarnAnalyticsSettings.IsEnabled());
    EXPECT_FALSE(settings.m_QuarnAnalyticsSettings.m_TestMode);
    EXPECT_TRUE(settings.m_QuarnAnalyticsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(settings.m_QuarnAdsSettings.IsEnabled());
    EXPECT_TRUE(settings.m_QuarnAdsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(settings.m_QuarnAdsSettings.m_TestMode);
    EXPECT_TRUE(settings.m_QuarnAdsSettings.m_GameId.empty());
    EXPECT_FALSE(settings.m_PerformanceReportingSettings.IsEnabled());
}

// The converting reader only moves its position over padding, so a stream ending in padding (the
// last record's flag) ends at the flag for it.
size_t Padded(size_t end)
{
    // Rounds up to the next multiple of four: 5 gives 8 & ~3 = 8, and 8 gives 11 & ~3 = 8, so an
    // end that is already aligned stays put.
    return (end + 3) & ~size_t(3);
}

// Lists the direct children only, each as "name:type" in tree order, so one vector comparison
// checks names, types and order together.
std::vector<std::string> ChildFields(const TypeTreeIterator& parent)
{
    std::vector<std::string> fields;
    for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}
} // namespace

TEST_F(QuarnConnectSettingsTest, ResetRestoresTheDefaultsButKeepsTheUrlsAndOwnsEveryRecord)
{
    QuarnConnectSettings& settings = Make();
    // Checked before any Reset, so the member initialisers and Reset are held to the same
    // defaults.
    ExpectDefaults(settings);
    for (BaseConnectSettings* record : settings.GetRecords())
        EXPECT_EQ(record->GetOwner(), &settings);

    // Moves every value off its default first; otherwise a Reset that skipped a field would still
    // pass.
    MakeUnusual(settings);
    settings.Reset();
    ExpectDefaults(settings);
    EXPECT_EQ(settings.m_EventOldUrl, "old");
    EXPECT_EQ(settings.m_EventUrl, "events");
    EXPECT_EQ(settings.m_ConfigUrl, "config");
    EXPECT_EQ(settings.m_CrashReportingSettings.m_EventUrl, "crash");
}

TEST_F(QuarnConnectSettingsTest, AStreamOfDefaultsReadsBackAsTheDefaultsThroughBothReaders)
{
    QuarnConnectSettings& source = Make();
    source.Reset();
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);

    QuarnConnectSettings& streamed = Make();
    // The target starts with unusual values, so a default found after the read must have come from
    // the stream.
    MakeUnusual(streamed);
    // The returned position must equal the stream's size: a field or padding step that differs
    // between writing and reading would shift it.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    ExpectDefaults(streamed);
    // The URLs are stored fields too, so the source's empty ones replace "events" and "crash",
    // which a Reset would have kept.
    EXPECT_TRUE(streamed.m_EventUrl.empty());
    EXPECT_TRUE(streamed.m_CrashReportingSettings.m_EventUrl.empty());

    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    QuarnConnectSettings& converted = Make();
    MakeUnusual(converted);
    // This reader is guided by the tree that describes the stored data, so the same bytes are read
    // a second way.
    EXPECT_EQ(Padded(SafeReadObject(converted, tree, bytes)), bytes.size());
    ExpectDefaults(converted);
    EXPECT_TRUE(converted.m_ConfigUrl.empty());
}

TEST_F(QuarnConnectSettingsTest, UnusualValuesSurviveTheRoundTrip)
{
    QuarnConnectSettings& source = Make();
    // Differs from the defaults in every field, so a value that was not written or not read back
    // shows up as a default in the second object.
    MakeUnusual(source);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    QuarnConnectSettings& read = Make();
    EXPECT_EQ(ReadObject(read, bytes), bytes.size());
    EXPECT_TRUE(read.m_Enabled);
    EXPECT_TRUE(read.m_TestMode);
    EXPECT_EQ(read.m_EventOldUrl, "old");
    EXPECT_EQ(read.m_EventUrl, "events");
    EXPECT_EQ(read.m_ConfigUrl, "config");
    EXPECT_EQ(read.m_TestInitMode, 3);
    EXPECT_EQ(read.m_CrashReportingSettings.m_EventUrl, "crash");
    EXPECT_TRUE(read.m_CrashReportingSettings.IsEnabled());
    EXPECT_EQ(read.m_CrashReportingSettings.m_LogBufferSize, 77u);
    EXPECT_TRUE(read.m_QuarnPurchasingSettings.m_TestMode);
    EXPECT_TRUE(read.m_QuarnAnalyticsSettings.m_TestMode);
    EXPECT_FALSE(read.m_QuarnAnalyticsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(read.m_QuarnAdsSettings.m_InitializeOnStartup);
    EXPECT_TRUE(read.m_QuarnAdsSettings.m_TestMode);
    EXPECT_EQ(read.m_QuarnAdsSettings.m_GameId, "game");
    EXPECT_TRUE(read.m_PerformanceReportingSettings.IsEnabled());
}

TEST_F(QuarnConnectSettingsTest, TheStoredFormListsItsFieldsAndEachRecordsFieldsInStoredOrder)
{
    QuarnConnectSettings& settings = Make();
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(settings, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "QuarnConnectSettings");
    // Padding does not appear as a field of its own. The order is part of the stored form: moving
    // a Transfer call changes this list and the bytes with it.
    const std::vector<std::string> expected = {
        "m_Enabled:bool",
        "m_TestMode:bool",
        "m_EventOldUrl:string",
        "m_EventUrl:string",
        "m_ConfigUrl:string",
        "m_TestInitMode:int",
        "CrashReportingSettings:CrashReportingSettings",
        "QuarnPurchasingSettings:QuarnPurchasingSettings",
        "QuarnAnalyticsSettings:QuarnAnalyticsSettings",
        "QuarnAdsSettings:QuarnAdsSettings",
        "PerformanceReportingSettings:PerformanceReportingSettings",
    };
    EXPECT_EQ(ChildFields(root), expected);

    // One inner list for each record, in the order the records are stored. Crash reporting is the
    // one that puts its URL before the flag, and ads stores its start-up switch before its test
    // switch, the reverse of analytics.
    const std::vector<std::vector<std::string>> records = {
        {"m_EventUrl:string", "m_Enabled:bool", "m_LogBufferSize:unsigned int"},
        {"m_Enabled:bool", "m_TestMode:bool"},
        {"m_Enabled:bool", "m_TestMode:bool", "m_InitializeOnStartup:bool"},
        {"m_Enabled:bool", "m_InitializeOnStartup:bool", "m_TestMode:bool", "m_GameId:string"},
        {"m_Enabled:bool"},
    };
    size_t index = 0;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
    {
        // Records are the fields stored under their type's name, so "m_Enabled" of type "bool" is
        // passed over and "QuarnAdsSettings" is compared.
        if (std::string(child.Name()) != child.Type())
            continue;
        // Stops the test before the next line would index past the expected lists when a record
        // too many turns up.
        ASSERT_LT(index, records.size());
        EXPECT_EQ(ChildFields(child), records[index]) << child.Name();
        ++index;
    }
    // Catches the opposite case, a record that is missing from the tree, for which the loop alone
    // would pass.
    EXPECT_EQ(index, records.size());
}

TEST_F(QuarnConnectSettingsTest, OlderDataWithoutAFieldKeepsItsCurrentValue)
{
    QuarnConnectSettings& source = Make();
    MakeUnusual(source);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    TypeTree stored(kMemTempAlloc);
    GenerateObjectTree(source, stored);
    // Renaming a field in the stored tree imitates data written without it: the bytes stay, but no
    // field of the class asks for that name. One renamed field belongs to the manager, the other
    // to a record inside it.
    ASSERT_TRUE(RenameStoredField(stored, 1, "m_TestInitMode", "m_NoSuchField"));
    ASSERT_TRUE(RenameStoredField(stored, 2, "m_LogBufferSize", "m_NoSuchField"));

    QuarnConnectSettings& read = Make();
    // 9 and 55 differ from the defaults 0 and 10 and from the stored 3 and 77, so finding them
    // afterwards proves that the read left both fields alone.
    read.m_TestInitMode = 9;
    read.m_CrashReportingSettings.m_LogBufferSize = 55;
    EXPECT_EQ(Padded(SafeReadObject(read, stored, bytes)), bytes.size());
    EXPECT_EQ(read.m_TestInitMode, 9);
    EXPECT_EQ(read.m_CrashReportingSettings.m_LogBufferSize, 55u);
    // Both of these differ from their defaults, and the game id is stored after both renamed
    // fields, so the reader must have stepped over the unknown bytes correctly.
    EXPECT_EQ(read.m_ConfigUrl, "config");
    EXPECT_EQ(read.m_QuarnAdsSettings.m_GameId, "game");
}

TEST_F(QuarnConnectSettingsTest, PurchasingIsOnlyEverOnTogetherWithAnalytics)
{
    struct Case
    {
        const char* what;
        bool analytics, purchasing;
        bool setAnalytics; // false: the call goes to purchasing
        bool value;
        bool analyticsAfter, purchasingAfter;
    };
    // The four cases cover both directions of the rule and, for each, the change that must leave
    // the other record as it was.
    const Case cases[] = {
        {"enabling purchasing turns analytics on", false, false, false, true, true, true},
        {"disabling analytics turns purchasing off", true, true, true, false, false, false},
        {"disabling purchasing leaves analytics on", true, true, false, false, true, false},
        {"enabling analytics leaves purchasing off", false, false, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        QuarnConnectSettings& settings = Make();
        // Sets the starting state without the rule; with SetEnabled, the preparation itself could
        // already change the other record.
        settings.m_QuarnAnalyticsSettings.ForceEnabled(c.analytics);
        settings.m_QuarnPurchasingSettings.ForceEnabled(c.purchasing);
        if (c.setAnalytics)
            settings.m_QuarnAnalyticsSettings.SetEnabled(c.value);
        else
            settings.m_QuarnPurchasingSettings.SetEnabled(c.value);
        EXPECT_EQ(settings.m_QuarnAnalyticsSettings.IsEnabled(), c.analyticsAfter) << c.what;
        EXPECT_EQ(settings.m_QuarnPurchasingSettings.IsEnabled(), c.purchasingAfter) << c.what;

        // Analytics is forced off first, so it would be on afterwards if storing the purchasing
        // flag without rules had applied the rule after all.
        settings.m_QuarnAnalyticsSettings.ForceEnabled(false);
        settings.m_QuarnPurchasingSettings.SetEnabledNoRules(true);
        EXPECT_FALSE(settings.m_QuarnAnalyticsSettings.IsEnabled()) << c.what << ": without rules";
    }
}

TEST_F(QuarnConnectSettingsTest, WithoutSettingsInTheManagerTableEveryServiceIsOff)
{
    Make(); // made, not loaded: the table stays empty
    // The accessors look in the manager table and not among the living objects, so the object just
    // made must not be found.
    EXPECT_EQ(GetQuarnConnectSettingsIfExists(), nullptr);
    EXPECT_FALSE(IsConnectEnabled());
    EXPECT_EQ(GetQuarnAnalyticsSettings(), nullptr);
    EXPECT_EQ(GetQuarnPurchasingSettings(), nullptr);
    EXPECT_EQ(GetQuarnAdsSettings(), nullptr);
    EXPECT_EQ(GetPerformanceReportingSettings(), nullptr);
}

TEST(StoredAnalyticsUserId, IsReadFromTheCurrentFolderThenTheOlderOne)
{
    struct Case
    {
        const char* what;
        const char* current; // null: no file in that folder
        const char* older;
        const char* expected;
    };
    // The values are picked to tell the sources apart: "fromA" can only come from the current
    // folder and "fromB" only from the older one. The empty file has a usable older file beside it
    // and still gives nothing, because it opens.
    const Case cases[] = {
        {"key, colon and quoted value", "{\"a\":1,\"userid\":\"abc123\",\"b\":\"x\"}", nullptr, "abc123"},
        {"a space after the colon", "{\"userid\": \"abc123\"}", nullptr, ""},
        {"only the older folder", nullptr, "{\"userid\":\"fromB\"}", "fromB"},
        {"the current folder wins", "{\"userid\":\"fromA\"}", "{\"userid\":\"fromB\"}", "fromA"},
        {"no closing quote", "{\"userid\":\"abc", nullptr, ""},
        {"an empty file", "", "{\"userid\":\"fromB\"}", ""},
        {"no file at all", nullptr, nullptr, ""},
        {"an empty value", "{\"userid\":\"\"}", nullptr, ""},
    };
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // trailing X characters.
    char pattern[] = "/tmp/QuarnConnectUserIdXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path root(pattern);
    int index = 0;
    for (const Case& c : cases)
    {
        // Each case gets a numbered folder of its own, so a file written for one case cannot
        // answer for the next.
        const std::string folder = (root / std::to_string(index++)).string();
        const auto write = [&](const char* sub, const char* text) {
            // Null leaves the folder uncreated, so opening the file fails; an empty string goes on
            // and creates a file without content.
            if (text == nullptr)
                return;
            const std::filesystem::path dir = std::filesystem::path(folder) / "Quarn" / "proj" / sub;
            std::filesystem::create_directories(dir);
            // The temporary stream is closed at the end of this statement, so the text is on disk
            // before the identifier is read.
            std::ofstream(dir / "values", std::ios::binary) << text;
        };
        write("Analytics", c.current);
        write("Cloud/Analytics", c.older);
        EXPECT_EQ(std::string(ReadStoredAnalyticsUserId(folder.c_str(), "proj").c_str()), c.expected) << c.what;
    }
    // The checks in the loop do not end the test when they fail, so the folder is removed in that
    // case too.
    std::filesystem::remove_all(root);
}

TEST(StoredAnalyticsUserId, TheDefaultFormUsesThePublishedCloudProjectId)
{
    SetConnectCloudProjectId("published");
    EXPECT_EQ(GetConnectCloudProjectId(), "published");
    // The published id is shared by the whole process, so it is emptied again for the tests that
    // follow.
    SetConnectCloudProjectId("");
}

TEST(ConnectProjectIdentity, IdentifiersGoOutWithEachWordMostSignificantDigitFirst)
{
    // The words are chosen for their padding: 0x1 must become 00000001, 0xabcdef 00abcdef and zero
    // eight zeros, so a dropped leading zero or a swapped word changes the text.
    GUID guid;
    guid.data[0] = 0x1;
    guid.data[1] = 0xabcdef;
    guid.data[2] = 0;
    guid.data[3] = 0xffffffffu;
    EXPECT_EQ(ConnectGuidText(guid), "0000000100abcdef00000000ffffffff");
    SetConnectBuildFacts(guid, true);
    EXPECT_TRUE(GetConnectProjectIdentity().hasBuildSettings);
    EXPECT_TRUE(GetConnectProjectIdentity().debugBuild);
    EXPECT_EQ(GetConnectProjectIdentity().buildGUID, guid);
    // Clears the process-wide record for later tests and shows that the build flag goes back to
    // unknown.
    ResetConnectProjectIdentity();
    EXPECT_FALSE(GetConnectProjectIdentity().hasBuildSettings);
}
} // namespace QuarnConnectTests

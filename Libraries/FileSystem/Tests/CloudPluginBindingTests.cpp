// The cloud plugin's script side over the fake plugin: the identity token's form, JSON texts decoded
// into lists and dictionaries, values round-tripping through the key-value store, and the guard: on
// any platform but the handheld ones every guarded call gives its default and the plugin is not called.
#include "Libraries/FileSystem/Cloud/CloudPluginBinding.h"
#include "Libraries/FileSystem/Tests/FileSystemFixture.h"
#include "Runtime/Export/ScriptPlatformOverride.h"

#include <gtest/gtest.h>

#include <functional>

namespace CloudPluginBindingTests
{
using namespace OstrevanFiles;
using FileSystemTests::Text;

using CloudPluginBindingTest = FileSystemTests::FileSystemFixture;

// Without an account the token is null, not empty; the empty string is kept for platforms where
// the call is guarded.
TEST_F(CloudPluginBindingTest, IdentityTokenLosesItsBracketsAndSpacesAndIsNullWithoutAnAccount)
{
    EXPECT_TRUE(CloudPluginBinding::GetIdentityToken().IsNull());
    SetCloudPluginSettings(SignedIn());
    EXPECT_EQ(CloudPluginBinding::GetIdentityToken()->ToUtf8(), "0a1b2c3d4e5f60718293a4b5");
    // The token identifies the account and must stay out of the log. Searching for its first eight
    // characters also catches a shortened form.
    EXPECT_EQ(CountLogged("0a1b2c3d"), 0);
}

TEST_F(CloudPluginBindingTest, KeyValueStoreDecodesItsJsonIntoListsAndDictionaries)
{
    SetCloudPluginSettings(SignedIn());
    // Mind the argument order: SetFloat takes the key first, while the other setters here take the
    // value first.
    CloudPluginBinding::SetString(Text("text"), Text("name"));
    CloudPluginBinding::SetInt(-7, Text("count"));
    CloudPluginBinding::SetFloat(Text("volume"), 0.25f);
    CloudPluginBinding::SetBool(true, Text("flag"));
    CloudPluginBinding::SetDictionary(Text("{\"level\":3,\"tag\":\"b\"}"), Text("record"));
    // Valid JSON, but an array: the setter stores nothing, and HasKey below confirms it.
    CloudPluginBinding::SetDictionary(Text("[1,2]"), Text("notADictionary"));

    Ref<JsonList> keys = CloudPluginBinding::GetAllKeys();
    ASSERT_TRUE(keys);
    // Six values were set and five are kept. The keys come back in the order they were written,
    // from name to record.
    ASSERT_EQ(keys->Count(), 5);
    EXPECT_EQ((*keys)[0]->ToString()->ToUtf8(), "name");
    EXPECT_EQ((*keys)[4]->ToString()->ToUtf8(), "record");
    Ref<JsonDictionary> record = CloudPluginBinding::GetDictionary(Text("record"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Count(), 2);
    EXPECT_EQ(CloudPluginKit::TextOf(record, Text("tag"))->ToUtf8(), "b");
    EXPECT_FALSE(CloudPluginBinding::HasKey(Text("notADictionary")));
    // A key that holds a string gives null when read as a dictionary, just as a missing key gives
    // null when read as a string.
    EXPECT_TRUE(CloudPluginBinding::GetDictionary(Text("name")).IsNull());
    EXPECT_EQ(CloudPluginBinding::GetString(Text("name"))->ToUtf8(), "text");
    EXPECT_TRUE(CloudPluginBinding::GetString(Text("missing")).IsNull());
    EXPECT_EQ(CloudPluginBinding::GetInt(Text("count")), -7);
    // 0.25 is exact in binary, so the value can be compared for equality after its trip through
    // the store.
    EXPECT_EQ(CloudPluginBinding::GetFloat(Text("volume")), 0.25f);
    EXPECT_TRUE(CloudPluginBinding::GetBool(Text("flag")));

    // Another device changed the file: synchronising reads it.
    FILE* file = fopen(SignedIn().keyValueStoreFile.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("{\"fromElsewhere\":1}", file);
    fclose(file);
    // The file now holds a single key, so a count of 1 shows that synchronising replaces the five
    // keys in memory and does not merge with them.
    EXPECT_TRUE(CloudPluginBinding::SynchronizeKeyValueStore());
    EXPECT_EQ(CloudPluginBinding::GetAllKeys()->Count(), 1);
    CloudPluginBinding::RemoveAllKeys();
    // An empty store gives an empty list, not null.
    EXPECT_EQ(CloudPluginBinding::GetAllKeys()->Count(), 0);
}

// Application.platform answers another number: nothing reaches the plugin and each call gives its
// default; 31 (the television player) counts as a handheld platform.
TEST_F(CloudPluginBindingTest, GuardedCallsGiveTheirDefaultsAndLeaveThePluginAloneOnOtherPlatforms)
{
    SetCloudPluginSettings(SignedIn());
    // Stored while the platform is still a handheld one, so the end of the test can tell whether
    // the guarded setters and removals touched it.
    CloudPluginBinding::SetString(Text("stored"), Text("key"));
    SetScriptPlatformForTesting(11);
    // Empties the record of plugin calls, including the SetString above, so the later comparison
    // covers only the guarded calls.
    TakeCloudPluginCalls();
    // The guarded defaults are empty strings, lists and dictionaries, not null, so callers can use
    // them without a test. The key asked for below does exist, which proves that the store is not
    // consulted.
    EXPECT_EQ(CloudPluginBinding::GetIdentityToken()->GetLength(), 0);
    EXPECT_FALSE(CloudPluginBinding::IsDocumentStoreAvailable());
    EXPECT_EQ(CloudPluginBinding::GetCloudDocumentsPath()->GetLength(), 0);
    EXPECT_EQ(CloudPluginBinding::GetContainerPath(Text("id"))->GetLength(), 0);
    EXPECT_EQ(CloudPluginBinding::GetLocalDocumentsPath()->GetLength(), 0);
    EXPECT_EQ(CloudPluginBinding::GetString(Text("key"))->GetLength(), 0);
    EXPECT_EQ(CloudPluginBinding::GetAllKeys()->Count(), 0);
    EXPECT_EQ(CloudPluginBinding::GetDictionary(Text("key"))->Count(), 0);
    EXPECT_FALSE(CloudPluginBinding::HasKey(Text("key")));
    EXPECT_FALSE(CloudPluginBinding::WasCloudEnabledLastLaunch());
    EXPECT_FALSE(CloudPluginBinding::SynchronizeKeyValueStore());
    EXPECT_EQ(CloudPluginBinding::GetInt(Text("key")), 0);
    EXPECT_EQ(CloudPluginBinding::GetFloat(Text("key")), 0.0f);
    EXPECT_FALSE(CloudPluginBinding::GetBool(Text("key")));
    EXPECT_FALSE(CloudPluginBinding::IsFileInCloud(Text("a")));
    EXPECT_FALSE(CloudPluginBinding::IsFileDownloaded(Text("a")));
    EXPECT_FALSE(CloudPluginBinding::AddFileToCloud(Text("a")));
    EXPECT_FALSE(CloudPluginBinding::AreCloudCredentialsValid());
    EXPECT_FALSE(CloudPluginBinding::SelectDatabase(Text(""), true));
    // These calls return nothing, so only the plugin's call record can show that they were
    // stopped.
    CloudPluginBinding::SetString(Text("v"), Text("key"));
    CloudPluginBinding::SetInt(1, Text("key"));
    CloudPluginBinding::SetFloat(Text("key"), 1.0f);
    CloudPluginBinding::SetBool(true, Text("key"));
    CloudPluginBinding::SetDictionary(Text("{}"), Text("key"));
    CloudPluginBinding::RemoveKey(Text("key"));
    CloudPluginBinding::RemoveAllKeys();
    CloudPluginBinding::EvictFile(Text("a"));
    CloudPluginBinding::SaveRecord(Text("t"), Text("i"), Text("n"), Text("p"));
    CloudPluginBinding::FetchRecord(Text("t"), Text("i"));
    CloudPluginBinding::UpdateRecord(Text("t"), Text("i"), Text("n"), Text("p"));
    CloudPluginBinding::DeleteRecord(Text("i"));
    // An empty record covers both the calls with a result and those without. Taking it also
    // empties it for the check that follows.
    EXPECT_EQ(TakeCloudPluginCalls(), std::vector<std::string>{});

    SetScriptPlatformForTesting(31);
    // The first value is still there, so neither the SetString of "v" nor RemoveAllKeys got
    // through, and the one recorded call shows that the guard lets platform 31 pass.
    EXPECT_EQ(CloudPluginBinding::GetString(Text("key"))->ToUtf8(), "stored");
    EXPECT_EQ(TakeCloudPluginCalls(), std::vector<std::string>{"GetString"});
}

// The default host: nothing configured, so no account, no stores, and every cloud path is skipped.
TEST_F(CloudPluginBindingTest, NothingConfiguredMeansNoAccountAndNoStores)
{
    EXPECT_FALSE(CloudPluginBinding::IsDocumentStoreAvailable());
    EXPECT_EQ(CloudPluginBinding::GetCloudDocumentsPath()->GetLength(), 0);
    EXPECT_FALSE(CloudPluginBinding::SynchronizeKeyValueStore());
    // Without an account the write is dropped silently, and the key is absent afterwards.
    CloudPluginBinding::SetString(Text("v"), Text("k"));
    EXPECT_FALSE(CloudPluginBinding::HasKey(Text("k")));
    // The local documents folder does not depend on an account and is answered all the same.
    EXPECT_EQ(CloudPluginBinding::GetLocalDocumentsPath()->ToUtf8(), DataFolder());
}

// Availability needs an account, the store switched on and a cloud folder that is there.
TEST_F(CloudPluginBindingTest, DocumentStoreIsUnavailableWhenItsFolderIsMissing)
{
    // The change is a std::function rather than a plain function pointer because one case captures
    // the fixture to build its path.
    struct Case
    {
        const char* name;
        std::function<void(CloudPluginSettings&)> change;
        bool available;
    };
    const Case cases[] = {
        {"signed in", [](CloudPluginSettings&) {}, true},
        {"folder missing", [this](CloudPluginSettings& s) { s.cloudDocumentsFolder = m_Folder->Root() + "/none"; }, false},
        {"no folder", [](CloudPluginSettings& s) { s.cloudDocumentsFolder.clear(); }, false},
        {"no account", [](CloudPluginSettings& s) { s.identityToken.clear(); }, false},
        {"switched off", [](CloudPluginSettings& s) { s.documentStoreEnabled = false; }, false},
    };
    // Each pass starts from complete signed-in settings and spoils at most one condition, so that
    // condition alone explains the result.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CloudPluginSettings settings = SignedIn();
        c.change(settings);
        SetCloudPluginSettings(settings);
        EXPECT_EQ(CloudPluginBinding::IsDocumentStoreAvailable(), c.available);
        // The path has to agree with the availability: it is empty whenever the store is
        // unavailable, even where the settings still name a folder.
        EXPECT_EQ(CloudPluginBinding::GetCloudDocumentsPath()->ToUtf8(), c.available ? CloudFolder() : "");
    }
}

// A cloud file whose content has not arrived is in the cloud but not downloaded; asking starts its
// download; a new local file moves into the cloud folder once.
TEST_F(CloudPluginBindingTest, FilesMoveIntoTheCloudAndPlaceholdersAreNotDownloaded)
{
    CloudPluginSettings settings = SignedIn();
    // This file exists only as a name in the settings; no content is written for it.
    settings.placeholders = {"remote.sav"};
    SetCloudPluginSettings(settings);
    // Written to the local documents folder, the place AddFileToCloud takes files from.
    m_Folder->Write("Library/Documents/local.sav", "mine");
    EXPECT_TRUE(CloudPluginBinding::AddFileToCloud(Text("local.sav")));
    EXPECT_FALSE(CloudPluginBinding::AddFileToCloud(Text("local.sav"))); // gone from the local folder
    // The content is read back from the cloud folder; together with the refused second call this
    // shows a move, not a copy.
    EXPECT_EQ(FileSystemTests::ReadFileText(CloudFolder() + "/local.sav"), "mine");
    EXPECT_TRUE(CloudPluginBinding::IsFileInCloud(Text("local.sav")));
    EXPECT_TRUE(CloudPluginBinding::IsFileDownloaded(Text("local.sav")));
    EXPECT_TRUE(CloudPluginBinding::IsFileInCloud(Text("remote.sav")));
    EXPECT_FALSE(CloudPluginBinding::IsFileDownloaded(Text("remote.sav")));
    // Exactly one request: asking whether the placeholder is downloaded starts it, asking whether
    // it is in the cloud does not, and local.sav, already present, needs none.
    EXPECT_EQ(TakeCloudPluginDownloadRequests(), std::vector<std::string>{"remote.sav"});
    // Eviction takes the content away from the device, so a file that was downloaded a moment ago
    // no longer is.
    CloudPluginBinding::EvictFile(Text("local.sav"));
    EXPECT_FALSE(CloudPluginBinding::IsFileDownloaded(Text("local.sav")));
    // A name that climbs out of the cloud folder is answered with false.
    EXPECT_FALSE(CloudPluginBinding::IsFileInCloud(Text("../escape")));
    // The container is the folder above the cloud documents, and the fake gives it for an
    // arbitrary identifier.
    EXPECT_EQ(CloudPluginBinding::GetContainerPath(Text("any"))->ToUtf8(), m_Folder->Root() + "/Cloud");
}
} // namespace CloudPluginBindingTests

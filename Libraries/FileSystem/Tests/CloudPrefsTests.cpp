// The cloud preference store with and without a signed-in account: writes reach both stores, reads
// come from the cloud store only with an account, and the flags follow the account when it changes.
#include "Libraries/FileSystem/Cloud/CloudPluginBinding.h"
#include "Libraries/FileSystem/Cloud/CloudPrefs.h"
#include "Libraries/FileSystem/Tests/FileSystemFixture.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include <gtest/gtest.h>

namespace CloudPrefsTests
{
using namespace OstrevanFiles;
using FileSystemTests::Text;
using QuarnEngine::PlayerPrefs;

using CloudPrefsTest = FileSystemTests::FileSystemFixture;

// The fixture leaves the plugin with no account configured, so this test needs no set-up before
// Init.
TEST_F(CloudPrefsTest, WithoutAnAccountReadsComeFromThePlayerPreferences)
{
    // Init answers true when the account is missing, which makes this the reverse of the signed-in
    // test.
    EXPECT_TRUE(CloudPrefs::Init());
    EXPECT_FALSE(CloudPrefs::CloudAccountPresent);
    EXPECT_FALSE(CloudPrefs::DocumentStoreAvailable);
    CloudPrefs::SetInt(Text("count"), 4);
    CloudPrefs::SetFloat(Text("volume"), 0.5f);
    CloudPrefs::SetString(Text("name"), Text("Ada"));
    CloudPrefs::SetBool(Text("flag"), true);
    Ref<JsonDictionary> dictionary = ScriptRuntime::New<JsonDictionary>();
    dictionary->set_Item(Text("level"), ScriptRuntime::Box<int64_t>(3));
    CloudPrefs::SetDictionary(Text("record"), dictionary);

    EXPECT_EQ(CloudPrefs::GetInt(Text("count")), 4);
    EXPECT_EQ(CloudPrefs::GetFloat(Text("volume")), 0.5f);
    EXPECT_EQ(CloudPrefs::GetString(Text("name"))->ToUtf8(), "Ada");
    EXPECT_TRUE(CloudPrefs::GetBool(Text("flag")));
    // A flag is kept as an integer under its own key: true is read back from the player
    // preferences as 1.
    EXPECT_EQ(PlayerPrefs::GetInt(Text("flag"), 0), 1);
    // A dictionary is kept as its JSON text, so the single entry level = 3 becomes {"level":3}.
    EXPECT_EQ(PlayerPrefs::GetString(Text("record"))->ToUtf8(), "{\"level\":3}");
    // Asserted rather than expected, because the next line dereferences the returned dictionary.
    ASSERT_TRUE(CloudPrefs::GetDictionary(Text("record")));
    EXPECT_EQ(CloudPrefs::GetDictionary(Text("record"))->Count(), 1);
    EXPECT_TRUE(CloudPrefs::GetDictionary(Text("name")).IsNull()); // "Ada" is no JSON object
    EXPECT_TRUE(CloudPrefs::HasKey(Text("count")));
    EXPECT_EQ(CloudPrefs::GetAllKeys()->Count(), 0); // whatever the player preferences hold
    CloudPrefs::DeleteKey(Text("count"));
    // Asked of PlayerPrefs directly, to see that the delete went through to the local store
    // itself.
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("count")));
    CloudPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("name")));
}

TEST_F(CloudPrefsTest, WithAnAccountReadsComeFromTheCloudAndWritesReachBothStores)
{
    // The account has to be in place before Init: the flags are set there and do not change when
    // the settings do.
    SetCloudPluginSettings(SignedIn());
    EXPECT_FALSE(CloudPrefs::Init());
    EXPECT_TRUE(CloudPrefs::CloudAccountPresent);
    EXPECT_TRUE(CloudPrefs::DocumentStoreAvailable);

    // Written past CloudPrefs, so the key is in the player preferences alone. A read that fell
    // back to them would give 9 instead of 0.
    PlayerPrefs::SetInt(Text("localOnly"), 9);
    EXPECT_EQ(CloudPrefs::GetInt(Text("localOnly")), 0); // the cloud store's value
    EXPECT_FALSE(CloudPrefs::HasKey(Text("localOnly")));
    CloudPrefs::SetInt(Text("count"), 4);
    CloudPrefs::SetBool(Text("flag"), true);
    CloudPrefs::SetString(Text("name"), Text("Ada"));
    EXPECT_EQ(PlayerPrefs::GetInt(Text("count"), 0), 4);
    EXPECT_EQ(PlayerPrefs::GetInt(Text("flag"), 0), 1);
    EXPECT_EQ(CloudPluginBinding::GetInt(Text("count")), 4);
    EXPECT_EQ(CloudPrefs::GetString(Text("name"))->ToUtf8(), "Ada");
    EXPECT_TRUE(CloudPrefs::GetBool(Text("flag")));
    Ref<JsonList> keys = CloudPrefs::GetAllKeys();
    // The keys are count, flag and name; a list that mixed in localOnly would have four.
    EXPECT_EQ(keys->Count(), 3);
    EXPECT_NE(FileSystemTests::ReadFileText(SignedIn().keyValueStoreFile).find("\"name\":\"Ada\""), std::string::npos);

    CloudPrefs::DeleteAll();
    EXPECT_EQ(CloudPrefs::GetAllKeys()->Count(), 0);
    // DeleteAll empties the player preferences as a whole, including a key that was not written
    // through CloudPrefs.
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("localOnly")));
}

// The account signs out: the platform's notice reaches Refresh through the receiver, between frames.
TEST_F(CloudPrefsTest, FlagsFollowTheAccountWhenTheIdentityChanges)
{
    SetCloudPluginSettings(SignedIn());
    CloudPrefs::Init();
    ASSERT_TRUE(CloudPrefs::CloudAccountPresent);
    // Default settings configure no account, which is how the fake plugin plays the sign-out.
    SetCloudPluginSettings(CloudPluginSettings{});
    PostCloudIdentityChanged();
    // Posting the notice only queues it. Until a frame delivers it the flag still shows the old
    // account, although the settings are already empty.
    EXPECT_TRUE(CloudPrefs::CloudAccountPresent);
    RunFrame();
    EXPECT_FALSE(CloudPrefs::CloudAccountPresent);
    EXPECT_FALSE(CloudPrefs::DocumentStoreAvailable);
}

// Off the handheld platforms only the player preferences are written.
TEST_F(CloudPrefsTest, OtherPlatformsWriteOnlyThePlayerPreferences)
{
    // The account stays signed in, so the missing cloud writes below come from the platform and
    // not from a missing account.
    SetCloudPluginSettings(SignedIn());
    // The override comes before Init, so that Init too runs under the other platform; it answers
    // true here despite the account.
    SetScriptPlatformForTesting(7);
    EXPECT_TRUE(CloudPrefs::Init());
    CloudPrefs::SetString(Text("name"), Text("Ada"));
    EXPECT_EQ(PlayerPrefs::GetString(Text("name"))->ToUtf8(), "Ada");
    // Nothing has emptied the call record since the settings were made, so the empty list covers
    // Init as well as SetString.
    EXPECT_EQ(TakeCloudPluginCalls(), std::vector<std::string>{});
    // Cleared before the binding is asked, so its answer is given under the handheld platform
    // again.
    ClearScriptPlatformForTesting();
    EXPECT_FALSE(CloudPluginBinding::HasKey(Text("name")));
}
} // namespace CloudPrefsTests

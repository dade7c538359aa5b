// QuarnEngine.PlayerPrefs from script code over the preferences store: values keep their kinds, reads
// of missing or other-kind keys give the defaults, and saved values survive a restart of the store.
#include "ScriptAPI/Core/PlayerPrefs.h"

#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "StandIns/Foundation/UserDefaults.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <string>

namespace PlayerPrefsScriptTests
{
using QuarnEngine::PlayerPrefs;
using ScriptRuntime::Ref;

Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

std::string TextOf(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : std::string(text->ToUtf8().c_str());
}

TEST(PlayerPrefsScript, SavedValuesSurviveARestartOfTheStoreWithTheirKinds)
{
    FoundationTestFolder folder;
    PlayerPrefs::SetInt(S("level"), 12);
    PlayerPrefs::SetFloat(S("volume"), 0.25f);
    PlayerPrefs::SetString(S("player"), S("Ada \xc3\xa9"));
    EXPECT_TRUE(PlayerPrefs::HasKey(S("level"))) << "seen before Save";
    PlayerPrefs::Save();
    ResetStandardUserDefaults(); // a new process reads the store from its file
    EXPECT_EQ(PlayerPrefs::GetInt(S("level")), 12);
    EXPECT_EQ(PlayerPrefs::GetFloat(S("volume")), 0.25f);
    EXPECT_EQ(TextOf(PlayerPrefs::GetString(S("player"))), "Ada \xc3\xa9");
    EXPECT_TRUE(PlayerPrefs::HasKey(S("player")));
}

TEST(PlayerPrefsScript, ReadsOfMissingOrOtherKindKeysGiveTheDefaults)
{
    FoundationTestFolder folder;
    PlayerPrefs::SetInt(S("count"), 3);
    PlayerPrefs::SetFloat(S("ratio"), 1.5f);
    PlayerPrefs::SetString(S("name"), S("x"));
    EXPECT_EQ(PlayerPrefs::GetFloat(S("count"), 9.5f), 9.5f) << "an integer is not a float";
    EXPECT_EQ(PlayerPrefs::GetInt(S("ratio")), 0) << "a float is not an integer";
    EXPECT_EQ(PlayerPrefs::GetInt(S("name"), 4), 4);
    EXPECT_EQ(TextOf(PlayerPrefs::GetString(S("count"), S("dflt"))), "dflt");
    EXPECT_EQ(TextOf(PlayerPrefs::GetString(S("missing"))), "") << "the empty string, never null";
    EXPECT_EQ(TextOf(PlayerPrefs::GetString(S("missing"), nullptr)), "");
    EXPECT_FALSE(PlayerPrefs::HasKey(S("missing")));
    // A null key is the empty key; a null value is stored as the empty string.
    PlayerPrefs::SetString(nullptr, nullptr);
    EXPECT_TRUE(PlayerPrefs::HasKey(S("")));
    EXPECT_EQ(TextOf(PlayerPrefs::GetString(nullptr, S("dflt"))), "");
}

TEST(PlayerPrefsScript, KeysDifferingOnlyByAtSignAndUnderscoreNameOneEntry)
{
    FoundationTestFolder folder;
    PlayerPrefs::SetInt(S("user@host"), 5);
    EXPECT_EQ(PlayerPrefs::GetInt(S("user@host")), 5);
    EXPECT_EQ(PlayerPrefs::GetInt(S("user_host")), 5);
    PlayerPrefs::DeleteKey(S("user_host"));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("user@host")));
}

TEST(PlayerPrefsScript, DeleteAllRemovesKeysOtherCodeWroteAndPersistsTheRemoval)
{
    FoundationTestFolder folder;
    PlayerPrefs::SetInt(S("a"), 1);
    ::PlayerPrefs::SetString("written.elsewhere", "v"); // another part of the player, not the script API
    PlayerPrefs::Save();
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey(S("a")));
    EXPECT_FALSE(PlayerPrefs::HasKey(S("written.elsewhere")));
    ResetStandardUserDefaults();
    EXPECT_FALSE(PlayerPrefs::HasKey(S("a"))) << "the removal reached storage";
}
} // namespace PlayerPrefsScriptTests

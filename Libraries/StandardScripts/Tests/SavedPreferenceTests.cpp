// Saved preferences without a cache: the key made with its default at the first read, a write saved at
// once and announced every time, and a game store of one value type in place of the player preferences.
#include "Libraries/StandardScripts/Preferences/SavedPreference.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Tests/StartupTestScripts.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "StandIns/Foundation/UserDefaults.h"

namespace StandardScriptsTests
{
using Ostrevan::PlayerPrefsBool;
using Ostrevan::PlayerPrefsFloat;
using Ostrevan::PlayerPrefsInt;
using Ostrevan::PlayerPrefsString;
using QuarnEngine::PlayerPrefs;

namespace SavedPreferenceTestsCpp
{
Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// GoogleTest builds a new fixture for each test, so m_Calls and m_Last start at zero and count
// over one whole test.
class SavedPreferenceTest : public StandardScriptsFixture
{
protected:
    void TearDown() override
    {
        // Store is static and outlives the fixture. Left set, it would send the int preferences of
        // later tests to this test's store instead of the player preferences.
        PlayerPrefsInt::Store = Ref<Ostrevan::IIntPreferenceStore>();
        StandardScriptsFixture::TearDown();
    }
    // Counts the Changed calls of an int preference and keeps the last value.
    void Listen(const Ref<PlayerPrefsInt>& preference)
    {
        // The handler holds a bare pointer to the fixture, so the preference must not announce
        // anything once the test object is gone.
        preference->Changed += System::Action<int32_t>::FromLambda([this](int32_t value) {
            ++m_Calls;
            m_Last = value;
        });
    }

    FoundationTestFolder m_Folder; // a private player-preference store
    int m_Calls = 0;
    int32_t m_Last = 0;
};

TEST_F(SavedPreferenceTest, FirstReadCreatesTheKeyWithItsDefaultAndSavesIt)
{
    // The default 7 differs from the fallback -1 passed to GetInt below, so reading 7 there proves
    // that the key was stored.
    Ref<PlayerPrefsInt> count = ScriptRuntime::New<PlayerPrefsInt>(Text("count"), 7);
    Listen(count);
    EXPECT_FALSE(count->HasKey());
    EXPECT_EQ(count->get_Value(), 7);
    EXPECT_TRUE(count->HasKey());
    EXPECT_EQ(m_Calls, 0) << "creating the key in the player preferences is no change";
    ResetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefs::GetInt(Text("count"), -1), 7) << "saved with the first read";
    // This write goes past the preference object. A remembered 7 would show up in the next read,
    // which must give 3.
    PlayerPrefs::SetInt(Text("count"), 3);
    EXPECT_EQ(count->get_Value(), 3) << "nothing is cached";
}

TEST_F(SavedPreferenceTest, EveryWriteIsSavedAndAnnouncedAlsoWhenTheValueIsTheSame)
{
    Ref<PlayerPrefsInt> count = ScriptRuntime::New<PlayerPrefsInt>(Text("count"), 0);
    Listen(count);
    // No read comes first, so the two calls counted are the two writes. The second changes nothing
    // (4 over 4) and still has to announce.
    count->set_Value(4);
    count->set_Value(4);
    EXPECT_EQ(m_Calls, 2);
    EXPECT_EQ(m_Last, 4);
    ResetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefs::GetInt(Text("count"), -1), 4);
}

TEST_F(SavedPreferenceTest, EachValueTypeKeepsItsEncodingInThePlayerPreferences)
{
    // 5 instead of 1 catches a comparison with 1, and the default false means that true can only
    // come from the stored number.
    PlayerPrefs::SetInt(Text("sound"), 5); // written by other code
    EXPECT_TRUE(ScriptRuntime::New<PlayerPrefsBool>(Text("sound"), false)->get_Value()) << "any non-zero number is true";
    Ref<PlayerPrefsBool> music = ScriptRuntime::New<PlayerPrefsBool>(Text("music"), true);
    EXPECT_TRUE(music->get_Value());
    // The fallback -1 tells a missing key from a stored false, which is 0.
    EXPECT_EQ(PlayerPrefs::GetInt(Text("music"), -1), 1);
    music->set_Value(false);
    EXPECT_EQ(PlayerPrefs::GetInt(Text("music"), -1), 0);

    // 0.75 and 0.25 are exact in binary, so the exact comparisons hold without a tolerance.
    Ref<PlayerPrefsFloat> volume = ScriptRuntime::New<PlayerPrefsFloat>(Text("volume"), 0.75f);
    EXPECT_EQ(volume->get_Value(), 0.75f);
    volume->set_Value(0.25f);
    Ref<PlayerPrefsString> player = ScriptRuntime::New<PlayerPrefsString>(Text("player"), Text("Ada"));
    EXPECT_EQ(player->get_Value()->ToUtf8(), "Ada");
    player->set_Value(Text("Bo"));
    ResetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefs::GetFloat(Text("volume"), -1.0f), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString(Text("player"))->ToUtf8(), "Bo");
}

TEST_F(SavedPreferenceTest, ReadThroughAStoreWithoutTheKeyWritesTheDefaultThereAndAnnouncesItOnce)
{
    Ref<MemoryIntStore> store = ScriptRuntime::New<MemoryIntStore>();
    PlayerPrefsInt::Store = Ref<Ostrevan::IIntPreferenceStore>(store);
    Ref<PlayerPrefsInt> count = ScriptRuntime::New<PlayerPrefsInt>(Text("count"), 9);
    Listen(count);
    EXPECT_FALSE(count->HasKey());
    EXPECT_EQ(count->get_Value(), 9);
    // A key created through a store counts as a change, unlike one created in the player
    // preferences, where the first test expects no call.
    EXPECT_EQ(m_Calls, 1);
    EXPECT_EQ(m_Last, 9);
    EXPECT_EQ(store->m_Values["count"], 9);
    EXPECT_EQ(count->get_Value(), 9);
    EXPECT_EQ(m_Calls, 1) << "a known key is only read";
    EXPECT_TRUE(count->HasKey());
    EXPECT_FALSE(PlayerPrefs::HasKey(Text("count"))) << "the player preferences are not touched";

    // The same preference object switches back at once, so the store is looked up at each use and
    // not kept from construction.
    PlayerPrefsInt::Store = Ref<Ostrevan::IIntPreferenceStore>();
    EXPECT_FALSE(count->HasKey()) << "back on the player preferences";
    EXPECT_EQ(count->get_Value(), 9);
    // The read just above created the key again, this time in the player preferences. The store's
    // count stays at the one write of its own first read.
    EXPECT_EQ(store->m_Sets, 1);
}

} // namespace SavedPreferenceTestsCpp

} // namespace StandardScriptsTests

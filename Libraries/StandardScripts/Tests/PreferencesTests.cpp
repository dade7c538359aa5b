// Saved values over the player preferences: the value cached at the first read, writes (with a save) only
// of a new value, the stored encoding, and the library's switches across a restart of the store.
#include "Libraries/StandardScripts/Preferences/LibrarySettings.h"
#include "Libraries/StandardScripts/Preferences/SavedValues.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "StandIns/Foundation/UserDefaults.h"

namespace StandardScriptsTests
{
using Ostrevan::SavedBool;
using Ostrevan::SavedString;
using QuarnEngine::PlayerPrefs;

namespace
{
// Checks saved values from two sides: through SavedBool, SavedString and LibrarySettings, which
// answer from a cache, and through PlayerPrefs, which shows what the store holds. Changing the
// store directly between two calls tells a cached answer from a fresh read. After a reset of the
// user defaults only saved values can be read back, and the library's settings must forget their
// cache as well, or they would answer from before the reset.
Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

// Ctor binds the key. Each call gives a value with an empty cache of its own, even for a key used
// before.
SavedBool BoolAt(const char* key)
{
    SavedBool value;
    value.Ctor(S(key));
    return value;
}
} // namespace

using SavedValueTest = StandardScriptsFixture;

TEST_F(SavedValueTest, SavedBoolCachesItsFirstReadAndReadsAnyNonZeroNumberAsTrue)
{
    FoundationTestFolder folder;
    SavedBool fresh = BoolAt("fresh");
    EXPECT_TRUE(fresh.Get(true));
    EXPECT_TRUE(fresh.Get(false)) << "the default of a later read has no effect";
    EXPECT_FALSE(PlayerPrefs::HasKey(S("fresh"))) << "reading creates no key";
    PlayerPrefs::SetInt(S("five"), 5);
    EXPECT_TRUE(BoolAt("five").Get(false));
    SavedBool cached = BoolAt("five");
    // Fills the cache with true from the stored 5. Without this read, the one after the change to
    // 0 would be the first and give false.
    cached.Get(false);
    PlayerPrefs::SetInt(S("five"), 0);
    EXPECT_TRUE(cached.Get(false)) << "later changes of the store are not seen";
}

TEST_F(SavedValueTest, SettingTheCachedValueAgainWritesNothing)
{
    FoundationTestFolder folder;
    SavedBool flag = BoolAt("flag");
    flag.Set(true);
    // The default of -1 tells a missing key from a stored false, which is 0.
    EXPECT_EQ(PlayerPrefs::GetInt(S("flag"), -1), 1);
    ResetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefs::GetInt(S("flag"), -1), 1) << "saved with the write";
    // 7 also reads as true, but true is written as 1, so any write by the next Set would show.
    PlayerPrefs::SetInt(S("flag"), 7); // changed behind the cache
    flag.Set(true);
    EXPECT_EQ(PlayerPrefs::GetInt(S("flag"), -1), 7) << "the same value is not written again";
    flag.Set(false);
    EXPECT_EQ(PlayerPrefs::GetInt(S("flag"), -1), 0);

    SavedString text;
    text.Ctor(S("text"));
    // The default is now the cached value, so the null set next counts as new and is written.
    EXPECT_EQ(text.Get(S("first"))->ToUtf8(), "first");
    text.Set({});
    EXPECT_EQ(text.Get(S("default"))->ToUtf8(), "") << "null is stored and cached as the empty text";
    EXPECT_EQ(PlayerPrefs::GetString(S("text"), S("missing"))->ToUtf8(), "");
    PlayerPrefs::SetString(S("text"), S("behind"));
    text.Set(S(""));
    EXPECT_EQ(PlayerPrefs::GetString(S("text"))->ToUtf8(), "behind") << "the cached text again writes nothing";
}

TEST_F(SavedValueTest, PoolingIsOnWithoutAKeyOnAFreshStoreAndStaysOffAfterARestart)
{
    FoundationTestFolder folder;
    // The cache lasts as long as the process; a value read earlier would hide the fresh store.
    Ostrevan::LibrarySettings::ForgetCachedValues();
    EXPECT_TRUE(Ostrevan::LibrarySettings::get_PoolingEnabled());
    EXPECT_FALSE(PlayerPrefs::HasKey(S("Ostrevan.Settings.PoolingEnabled")));
    EXPECT_FALSE(Ostrevan::LibrarySettings::get_ProfilingEnabled());
    Ostrevan::LibrarySettings::set_PoolingEnabled(false);
    ResetStandardUserDefaults(); // a new process reads the store from its file
    Ostrevan::LibrarySettings::ForgetCachedValues();
    EXPECT_FALSE(Ostrevan::LibrarySettings::get_PoolingEnabled());
    Ostrevan::LibrarySettings::ForgetCachedValues();
}
} // namespace StandardScriptsTests

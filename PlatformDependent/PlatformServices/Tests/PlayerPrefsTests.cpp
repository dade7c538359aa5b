#include "PlatformDependent/PlatformServices/PlayerPrefs.h"

#include "PlatformDependent/PlatformServices/SettingsBundleDefaults.h"
#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/Foundation/AtomicFileWrite.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "StandIns/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace PlayerPrefsTests
{
std::string Plist(const std::string& specifiers)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>PreferenceSpecifiers</key><array>" +
           specifiers + "</array></dict></plist>\n";
}

std::string Specifier(const char* type, const char* key, const std::string& defaultValue)
{
    return std::string("<dict><key>Type</key><string>") + type + "</string><key>Key</key><string>" + key +
           "</string><key>DefaultValue</key>" + defaultValue + "</dict>";
}

std::string ChildPane(const char* file)
{
    return std::string("<dict><key>Type</key><string>PSChildPaneSpecifier</string><key>File</key><string>") + file +
           "</string></dict>";
}

// The process ends and a new one starts: the store is read from its file again.
void Restart()
{
    ResetStandardUserDefaults();
}
} // namespace PlayerPrefsTests

TEST(PlayerPrefs, KeepsValuesAndTheirKindsWhenThePlayerRestarts)
{
    using namespace PlayerPrefsTests;
    FoundationTestFolder folder;
    PlayerPrefs::SetInt("best", -7);
    PlayerPrefs::SetFloat("volume", 0.3f);
    PlayerPrefs::SetString("name", "Zo\xc3\xab & co");
    ASSERT_TRUE(PlayerPrefs::Sync());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("best", 0), -7);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 0.0f), 0.3f) << "exact, not merely close";
    EXPECT_EQ(PlayerPrefs::GetString("name", ""), "Zo\xc3\xab & co");
    // The kinds stay apart after the restart too.
    EXPECT_EQ(PlayerPrefs::GetFloat("best", 9.5f), 9.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("volume", 4), 4);
    EXPECT_EQ(PlayerPrefs::GetString("best", "dflt"), "dflt");
    EXPECT_EQ(PlayerPrefs::GetInt("name", 4), 4);
}

TEST(PlayerPrefs, LosesValuesNotSyncedWhenThePlayerRestarts)
{
    using namespace PlayerPrefsTests;
    FoundationTestFolder folder;
    PlayerPrefs::SetInt("saved", 1);
    ASSERT_TRUE(PlayerPrefs::Sync());
    PlayerPrefs::SetInt("unsaved", 2);
    Restart();
    EXPECT_TRUE(PlayerPrefs::HasKey("saved"));
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
}

TEST(PlayerPrefs, TreatsAtAndUnderscoreAsTheSameKey)
{
    FoundationTestFolder folder;
    PlayerPrefs::SetInt("user@level@1", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("user_level_1", 0), 3);
    EXPECT_EQ(PlayerPrefs::KeyToPlatform("a@b@@"), "a_b__");
    PlayerPrefs::DeleteKey("user_level@1");
    EXPECT_FALSE(PlayerPrefs::HasKey("user@level@1"));
}

TEST(PlayerPrefs, KeepsThePreviousFileWhenASaveFailsPartWay)
{
    FoundationTestFolder folder;
    PlayerPrefs::SetInt("coins", 10);
    ASSERT_TRUE(PlayerPrefs::Sync());
    const std::string path = StandardUserDefaultsPath().c_str();
    const std::string before = FoundationTestFolder::Read(path);

    static size_t s_Written;
    s_Written = 0;
    const AtomicFileWriteOps failing = {
        [](int descriptor, const void* data, size_t size) -> ssize_t {
            if (s_Written >= 12)
            {
                errno = ENOSPC;
                return -1;
            }
            const ssize_t n = ::write(descriptor, data, std::min<size_t>(size, 12 - s_Written));
            s_Written += n > 0 ? static_cast<size_t>(n) : 0;
            return n;
        },
        &::fsync, &::rename};
    PlayerPrefs::SetInt("coins", 99);
    PlayerPrefs::SetString("long", std::string(500, 'x').c_str());
    {
        LogCapture log;
        SetAtomicFileWriteOps(&failing);
        EXPECT_FALSE(PlayerPrefs::Sync());
        SetAtomicFileWriteOps(nullptr);
        EXPECT_TRUE(log.HasEntryContaining("the previous file is unchanged"));
    }
    EXPECT_EQ(FoundationTestFolder::Read(path), before);
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 0), 99) << "the values stay in memory";
    ASSERT_TRUE(PlayerPrefs::Sync()) << "and the next save writes them";
    ResetStandardUserDefaults();
    EXPECT_EQ(PlayerPrefs::GetInt("coins", 0), 99);
}

TEST(PlayerPrefs, DeletesEveryStoredKeyButKeepsSettingsBundleDefaults)
{
    using namespace PlayerPrefsTests;
    FoundationTestFolder folder;
    folder.Write("App/Settings.bundle/Root.plist", Plist(Specifier("PSToggleSwitchSpecifier", "sound", "<true/>")));
    RegisterSettingsBundleDefaults();
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetString("b", "x");
    PlayerPrefs::SetInt("sound", 0);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetInt("sound", 7), 1) << "the registered default shows through again";
}

TEST(SettingsBundleDefaults, RegistersDefaultsReadableWithTheirKinds)
{
    using namespace PlayerPrefsTests;
    FoundationTestFolder folder;
    folder.Write("App/Settings.bundle/Root.plist",
                 Plist(Specifier("PSToggleSwitchSpecifier", "music", "<true/>") +
                       Specifier("PSToggleSwitchSpecifier", "vibrate", "<false/>") +
                       Specifier("PSSliderSpecifier", "speed", "<real>1.5</real>") +
                       Specifier("PSTextFieldSpecifier", "nick", "<string>anon</string>") +
                       Specifier("PSMultiValueSpecifier", "lives", "<integer>3</integer>") +
                       "<dict><key>Type</key><string>PSGroupSpecifier</string><key>Title</key><string>t</string></dict>"));
    RegisterSettingsBundleDefaults();
    EXPECT_EQ(PlayerPrefs::GetInt("music", 7), 1) << "a boolean reads as an integer (a char type code)";
    EXPECT_EQ(PlayerPrefs::GetInt("vibrate", 7), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("speed", 0.0f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("speed", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("nick", ""), "anon");
    EXPECT_EQ(PlayerPrefs::GetInt("lives", 0), 3);
    EXPECT_TRUE(PlayerPrefs::HasKey("music")) << "a key only the settings bundle defines";
    EXPECT_FALSE(PlayerPrefs::HasKey("Title"));
    ASSERT_TRUE(PlayerPrefs::Sync());
    ResetStandardUserDefaults();
    EXPECT_FALSE(PlayerPrefs::HasKey("music")) << "defaults are registered each start, never saved";
}

TEST(SettingsBundleDefaults, VisitsChildPanesDepthFirstAndSkipsMissingOnes)
{
    using namespace PlayerPrefsTests;
    FoundationTestFolder folder;
    folder.Write("App/Settings.bundle/Root.plist",
                 Plist(Specifier("PSTextFieldSpecifier", "order", "<string>root-before</string>") +
                       ChildPane("Audio") + ChildPane("Missing") + ChildPane("../Outside") +
                       Specifier("PSTextFieldSpecifier", "after", "<string>root</string>")));
    folder.Write("App/Settings.bundle/Audio.plist",
                 Plist(Specifier("PSTextFieldSpecifier", "order", "<string>child</string>") +
                       Specifier("PSTextFieldSpecifier", "after", "<string>child</string>") + ChildPane("Audio")));
    folder.Write("App/Outside.plist", Plist(Specifier("PSTextFieldSpecifier", "escaped", "<string>x</string>")));
    dynamic_array<DefaultsEntry> defaults;
    ASSERT_TRUE(LoadSettingsBundleDefaults(defaults));
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_EQ(defaults[0].key, "order");
    EXPECT_EQ(defaults[0].value.text, "child") << "the child pane, visited later, replaces the root's entry";
    EXPECT_EQ(defaults[1].key, "after");
    EXPECT_EQ(defaults[1].value.text, "root") << "the root's later entry replaces the child's";
}

TEST(SettingsBundleDefaults, RegistersNothingWithoutASettingsBundle)
{
    FoundationTestFolder folder;
    LogCapture log;
    dynamic_array<DefaultsEntry> defaults;
    EXPECT_FALSE(LoadSettingsBundleDefaults(defaults));
    RegisterSettingsBundleDefaults();
    EXPECT_TRUE(log.GetEntries().empty());
}

TEST(SettingsBundleDefaults, ReportsAMalformedPaneAndKeepsTheOthers)
{
    using namespace PlayerPrefsTests;
    FoundationTestFolder folder;
    folder.Write("App/Settings.bundle/Root.plist",
                 Plist(Specifier("PSToggleSwitchSpecifier", "kept", "<true/>") + ChildPane("Broken")));
    folder.Write("App/Settings.bundle/Broken.plist", "<plist><dict><key>x</key></plist>");
    LogCapture log;
    dynamic_array<DefaultsEntry> defaults;
    ASSERT_TRUE(LoadSettingsBundleDefaults(defaults));
    EXPECT_EQ(defaults.size(), 1u);
    EXPECT_TRUE(log.HasEntryContaining("Broken.plist"));
}

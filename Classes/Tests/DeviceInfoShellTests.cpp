// The shell's device answers: the generation table from model names (rows, unknown codes per family,
// text after the minor number), what a generation supports and its screen density, the preferred
// language and the fallback fonts it orders, the vendor identifier kept in the user defaults, the
// advertising answer without an ad-support framework, the backup attribute's system call, and the
// listeners that follow the application's notifications.
#include "Classes/Quarn/DeviceInfo.h"
#include "Classes/PluginBase/LifeCycleListener.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "PlatformDependent/PlatformServices/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/FileBackupFlags.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Tests/TestFolders.h"
#include "StandIns/Foundation/UserDefaults.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace DeviceInfoShellTests
{
TEST(DeviceGeneration, ModelNamesGiveTheirRowsOrTheirFamilysUnknownCode)
{
    struct Case
    {
        const char* model;
        int32_t generation;
    };
    // The minor number counts as well as the major one: iPhone5,2 gives 13 and iPhone5,3 gives 17.
    // Trailing text spoils a known name, so iPhone10,3x is an unknown iPhone although iPhone10,3
    // is 39. A bare "iPad" still gets its family's code, while AppleTV9,9 falls to the general
    // unknown one.
    const Case cases[] = {
        {"iPhone10,6", 39},   {"iPhone10,7", kDeviceGenerationUnknownIPhone}, {"iPad8,6", 44},
        {"AppleTV6,2", 1002}, {"x86_64", kDeviceGenerationUnknown},           {"iPhone10,3x", kDeviceGenerationUnknownIPhone},
        {"iPhone5,2", 13},    {"iPhone5,3", 17},                              {"iPad6,12", 34},
        {"iPad2,5", 15},      {"iPod7,1", 33},                                {"iPod9,1", kDeviceGenerationUnknownIPod},
        {"iPad", kDeviceGenerationUnknownIPad}, {"AppleTV9,9", kDeviceGenerationUnknown}, {"", kDeviceGenerationUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDeviceGeneration(c.model), c.generation) << c.model;
}

TEST(DeviceGeneration, SupportAndDensityFollowTheGeneration)
{
    struct Case
    {
        int32_t generation;
        bool upsideDown;
        int32_t mask;
        int32_t dpi;
    };
    // The masks 26 and 30 differ by the bit of value 4, which is set in exactly the rows that
    // support upside down. A density of 0 is a regular answer, given for 47, 1002 and the unknown
    // generation, whereas an unknown iPad or iPhone gets 264 or 326.
    const Case cases[] = {
        {39, false, 26, 458}, {42, false, 26, 326}, {43, true, 30, 264},  {47, true, 30, 0},
        {48, false, 26, 326}, {50, false, 26, 458}, {10, true, 30, 132},  {22, true, 30, 401},
        {kDeviceGenerationUnknownIPad, true, 30, 264}, {kDeviceGenerationUnknownIPhone, true, 30, 326},
        {kDeviceGenerationUnknown, true, 30, 0}, {1002, true, 30, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.generation);
        EXPECT_EQ(GenerationSupportsPortraitUpsideDown(c.generation), c.upsideDown);
        EXPECT_EQ(GenerationOrientationMask(c.generation), c.mask);
        EXPECT_EQ(GenerationScreenDPI(c.generation), c.dpi);
    }
    // The stylus generations are no unbroken range: 30 lies between 27 and 31 and is not one of
    // them.
    for (const int32_t stylus : {27, 31, 35, 36})
        EXPECT_TRUE(IsStylusGeneration(stylus));
    EXPECT_FALSE(IsStylusGeneration(30));
}

// The device's answers from its profile, each kept from the first ask.
class DeviceAnswers : public testing::Test
{
protected:
    // Kept answers outlive a test, so one asked for earlier in the process would otherwise hide
    // the profile set here.
    void SetUp() override { ResetKeptDeviceInfo(); }
    void TearDown() override
    {
        // Both have to go: the profile itself and the answers already derived from it.
        ResetDeviceProfile();
        ResetKeptDeviceInfo();
    }
    // Starts from the current profile, so fields other than these two keep their values. It leaves
    // the kept answers alone: after a first ask, a new profile shows only once ResetKeptDeviceInfo
    // has run.
    void UseProfile(const char* model, const char* languages)
    {
        DeviceProfile profile = GetDeviceProfile();
        profile.model = model;
        profile.preferredLanguages = languages;
        SetDeviceProfile(profile);
    }
};

TEST_F(DeviceAnswers, TheDeviceGenerationAndDensityAreKeptFromTheFirstAsk)
{
    // The first ask below fixes the generation at 36, and the later change of model does not reach
    // it.
    UseProfile("iPad7,3", "en");
    EXPECT_EQ(GetDeviceGeneration(), 36);
    EXPECT_EQ(GetScreenDPI(), 264);
    EXPECT_TRUE(IsStylusTouchGeneration());
    UseProfile("iPhone10,3", "en");
    EXPECT_EQ(GetDeviceGeneration(), 36) << "kept";
    // With the kept answer dropped, the next ask reads iPhone10,3 from the profile and gives 39.
    ResetKeptDeviceInfo();
    EXPECT_EQ(GetDeviceGeneration(), 39);
    EXPECT_FALSE(DeviceSupportsPortraitUpsideDown());
    EXPECT_EQ(GetDeviceOrientationMask(), 26);
}

// The script API's Device.generation reaches the shell's answer through the source the shell
// installs; a host without it answers unknown.
TEST_F(DeviceAnswers, TheScriptGenerationIsTheShellsOnceInstalled)
{
    UseProfile("iPhone10,6", "en");
    // Cleared first, because a source installed earlier in the process would answer in place of
    // the unknown code.
    SetDeviceGenerationSource(nullptr);
    EXPECT_EQ(DeviceBindings::get_generation(), kDeviceGenerationUnknown);
    SetDeviceGenerationSource(&GetDeviceGeneration);
    EXPECT_EQ(DeviceBindings::get_generation(), 39);
    // The source is asked again but returns its kept 39; a fresh reading of iPad8,6 would give 44.
    UseProfile("iPad8,6", "en");
    EXPECT_EQ(DeviceBindings::get_generation(), 39) << "the same on every call";
    // The fixture's TearDown does not undo the source, so the test does it itself.
    SetDeviceGenerationSource(nullptr);
}

TEST_F(DeviceAnswers, TheFirstPreferredLanguageOrdersTheFallbackFonts)
{
    // The profile's languages are one comma-separated list, and the part before the first comma is
    // the preferred language.
    UseProfile("iPhone10,3", "zh-Hans,en");
    EXPECT_STREQ(GetPreferredLanguage(), "zh-Hans");
    const char* const* names = GetFallbackFontNames();
    EXPECT_STREQ(names[0], "Heiti TC");
    EXPECT_STREQ(names[3], "Apple SD Gothic Neo");
    EXPECT_STREQ(names[17], ".LastResort");
    // Eighteen names, 0 to 17, and then a null that ends the list for a caller walking it without
    // a count.
    EXPECT_EQ(names[18], nullptr);

    ResetKeptDeviceInfo();
    UseProfile("iPhone10,3", "en");
    EXPECT_STREQ(GetPreferredLanguage(), "en");
    // "Heiti TC" moves from first place to second when the language is not Chinese but English.
    EXPECT_STREQ(GetFallbackFontNames()[0], "Hiragino Kaku Gothic ProN") << "the default order";
    EXPECT_STREQ(GetFallbackFontNames()[1], "Heiti TC");
}

TEST_F(DeviceAnswers, NoAdvertisingIdentifierAndTrackingOff)
{
    // The fields start at the opposite of what is expected, so the checks pass only if
    // FillAdvertisingInfo writes both.
    AdvertisingInfo info;
    info.identifier = nullptr;
    info.trackingEnabled = true;
    EXPECT_TRUE(FillAdvertisingInfo(info));
    ASSERT_NE(info.identifier, nullptr);
    EXPECT_STREQ(info.identifier, "");
    EXPECT_FALSE(info.trackingEnabled);
    // The two ways of asking differ: the filled structure holds an empty string, this call returns
    // null.
    EXPECT_EQ(GetAdvertisingIdentifier(), nullptr);
}

TEST_F(DeviceAnswers, TheVendorIdentifierIsAUuidKeptInTheUserDefaultsAcrossRuns)
{
    // A library folder of the test's own, so the identifier is not mixed up with one stored by
    // another run.
    const std::string library = TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "library");
    ApplicationFolderPaths paths;
    paths.libraryPath = library.c_str();
    SetApplicationFolders(paths);
    // After the folders are set, so that defaults loaded earlier from elsewhere are dropped and
    // the next use reads from the new library.
    ResetStandardUserDefaults();
    const std::string first = GetVendorIdentifier();
    // A UUID in text is 32 hexadecimal digits and 4 hyphens, the first hyphen after eight digits,
    // at index 8.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(first[8], '-');
    // A new process: nothing kept in memory, the defaults read from their file again.
    ResetKeptDeviceInfo();
    // Both resets are needed: had either copy stayed in memory, an equal identifier would not
    // prove that it came from the file.
    ResetStandardUserDefaults();
    EXPECT_EQ(GetVendorIdentifier(), first);
    EXPECT_STREQ(GetLibraryPath(), library.c_str());
    // The defaults are dropped and the folders reset before the directory they refer to is
    // removed.
    ResetStandardUserDefaults();
    ResetApplicationFolders();
    TestFolders::RemoveFolder(library);
}

TEST(FileNoBackup, TheAttributesSystemCallAnswersAndRemovingAMissingOneFails)
{
    const std::string folder = TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "backup");
    const std::string path = folder + "/save.dat";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before its attributes are touched.
    std::ofstream(path) << "x";
    EXPECT_FALSE(SetFileNoBackup(path.c_str(), false)) << "nothing to remove";
    EXPECT_FALSE(SetFileNoBackup("/nonexistent/save.dat", true));
    // Not every file system stores user attributes, so the result decides whether the round trip
    // of setting, reading and removing can be checked.
    const bool attributes = SetNoBackupFlag(path.c_str());
    if (attributes)
    {
        EXPECT_TRUE(iphone::IsExcludedFromBackup(path.c_str()));
        EXPECT_TRUE(SetFileNoBackup(path.c_str(), false));
        EXPECT_FALSE(iphone::IsExcludedFromBackup(path.c_str()));
    }
    // Removed before the skip, since GTEST_SKIP returns from the test at once.
    TestFolders::RemoveFolder(folder);
    if (!attributes)
        GTEST_SKIP() << "the test folder's file system keeps no user attributes";
}

// A listener answering two life-cycle operations and one of the delegate's.
class RecordingListener final : public AppDelegateListener
{
public:
    // DidEnterBackground is left out on purpose of the test below, which posts it and expects no
    // trace.
    bool Answers(ListenerOperation operation) const override
    {
        return operation == ListenerOperation::DidBecomeActive || operation == ListenerOperation::WillTerminate ||
               operation == ListenerOperation::OnOpenURL;
    }
    void OnNotification(ListenerOperation operation, const Notification& notification) override
    {
        // Each entry pairs the name belonging to the operation with the name that was posted, so a
        // notification passed on under the wrong operation shows as two unequal halves.
        heard.push_back(std::string(NotificationOfListenerOperation(operation)) + "/" + notification.name.c_str());
    }
    std::vector<std::string> heard;
};

TEST(DelegateListeners, AListenerHearsTheNotificationsOfTheOperationsItAnswers)
{
    NotificationCenter& centre = NotificationCenter::Default();
    RecordingListener lifeCycle;
    // Both listeners are of the same class and answer alike, so a difference in what they hear
    // comes from the registration call alone.
    RecordingListener delegate;
    RegisterLifeCycleListener(&lifeCycle);
    RegisterAppDelegateListener(&delegate);
    // Of the four posts, two reach both listeners, the URL one reaches only the delegate's, and
    // the background one reaches neither.
    for (const char* name : {kUIApplicationDidBecomeActiveNotification, kUIApplicationDidEnterBackgroundNotification,
                             "kQuarnOnOpenURL", kUIApplicationWillTerminateNotification})
        centre.Post(name, nullptr);
    // The default centre outlives this test while the listeners are locals; an observer left
    // behind would be called after its listener is gone. This removes every observer of the
    // centre, not just these two.
    centre.RemoveAllObservers();
    const std::vector<std::string> lifeCycleHeard = {
        "UIApplicationDidBecomeActiveNotification/UIApplicationDidBecomeActiveNotification",
        "UIApplicationWillTerminateNotification/UIApplicationWillTerminateNotification"};
    // Vectors are compared whole, so the order of the posts counts and an extra entry fails too.
    EXPECT_EQ(lifeCycle.heard, lifeCycleHeard) << "the life-cycle registration leaves the delegate's out";
    const std::vector<std::string> delegateHeard = {
        "UIApplicationDidBecomeActiveNotification/UIApplicationDidBecomeActiveNotification",
        "kQuarnOnOpenURL/kQuarnOnOpenURL",
        "UIApplicationWillTerminateNotification/UIApplicationWillTerminateNotification"};
    EXPECT_EQ(delegate.heard, delegateHeard);
}
} // namespace DeviceInfoShellTests

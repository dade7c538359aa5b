// The cloud folder component: availability needs the network and the folder; on resume a store that
// flickers raises nothing, one that stays away raises false once after the re-checks, one that comes
// back raises true at once; a download waits for a placeholder's content up to 30 s of UTC time.
#include "Libraries/FileSystem/Tests/CloudSyncFixture.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "StandIns/CloudPlugin/CloudPluginSettings.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <vector>

namespace CloudFolderTests
{
using namespace OstrevanFiles;
using FileSystemTests::Bytes;
using FileSystemTests::BytesText;
using FileSystemTests::Text;
using testing::ElementsAre;
using testing::IsEmpty;

// A global because the handler is a free function; SetUp clears it for each test.
std::vector<bool> g_Reported; // main thread

void OnAvailability(bool available)
{
    g_Reported.push_back(available);
}

class CloudFolderTest : public FileSystemTests::CloudSyncFixture
{
protected:
    // The handler is added after the first refresh, so anything that refresh raises is not counted
    // by the tests.
    void SetUp() override
    {
        CloudSyncFixture::SetUp();
        g_Reported.clear();
        MakeBackend();
        m_Folder->RefreshCloudFolder();
        m_Folder->add_CloudAvailabilityChanged(CloudAvailabilityHandler::Static<&OnAvailability>());
    }
    // Changes only what the plugin answers. The tests then call Resume and run frames to let the
    // component look again.
    void SetStoreEnabled(bool enabled)
    {
        CloudPluginSettings settings = SignedIn();
        settings.documentStoreEnabled = enabled;
        SetCloudPluginSettings(settings);
    }
    // The routine runs up to its first yield inside this call, so a test can see what is raised
    // before any frame passes.
    void Resume() { m_Folder->StartCoroutine(m_Folder->OnApplicationPause(false)); }
    // Counts in steps of a thirtieth of a second: 1.5 seconds come to about 45 frames.
    void RunSeconds(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 30.0)
            RunFrame();
    }
};

TEST_F(CloudFolderTest, CloudIsAvailableOnlyOnlineWithAFolder)
{
    SetInternetReachabilityOverride(0);
    EXPECT_FALSE(m_Folder->IsCloudAvailable()) << "offline, though the store is available";
    SetInternetReachabilityOverride(2);
    EXPECT_TRUE(m_Folder->IsCloudAvailable());
    SetCloudPluginSettings(CloudPluginSettings{});
    // The folder is looked up again after the settings are emptied. The network is still reachable
    // at this point, so only the missing folder explains the answer.
    m_Folder->RefreshCloudFolder();
    EXPECT_FALSE(m_Folder->IsCloudAvailable()) << "no folder";
}

TEST_F(CloudFolderTest, StoreAwayOnlyBetweenTheRechecksRaisesNothing)
{
    ASSERT_TRUE(m_Folder->IsCloudAvailable());
    SetStoreEnabled(false);
    Resume();
    RunFrame();
    RunFrame();
    // The store was away at the resume and for two frames, then returns before the re-checks are
    // over. The three seconds that follow outlast them, so a late false would be seen.
    SetStoreEnabled(true);
    RunSeconds(3);
    EXPECT_THAT(g_Reported, IsEmpty());
    EXPECT_TRUE(m_Folder->IsCloudAvailable());
}

TEST_F(CloudFolderTest, StoreThatStaysAwayRaisesFalseOnceAndItsReturnRaisesTrueAtOnce)
{
    ASSERT_TRUE(m_Folder->IsCloudAvailable());
    SetStoreEnabled(false);
    Resume();
    // The two waits bracket the end of the re-checks: nothing after 1.5 seconds, false after 2.5.
    RunSeconds(1.5);
    EXPECT_THAT(g_Reported, IsEmpty()) << "still re-checking";
    RunSeconds(1);
    EXPECT_THAT(g_Reported, ElementsAre(false));
    EXPECT_FALSE(m_Folder->IsCloudAvailable());
    // A second resume with the store still away goes through the re-checks again but must not
    // repeat the false already reported.
    Resume();
    RunSeconds(3);
    EXPECT_THAT(g_Reported, ElementsAre(false));
    SetStoreEnabled(true);
    // No frame is run before the check, so true has to come from the resume itself, without
    // re-checks.
    Resume();
    EXPECT_THAT(g_Reported, ElementsAre(false, true));
    EXPECT_TRUE(m_Folder->IsCloudAvailable());
}

TEST_F(CloudFolderTest, PausingRaisesNothing)
{
    ASSERT_TRUE(m_Folder->IsCloudAvailable());
    SetStoreEnabled(false);
    // The store is away, and three seconds would be enough for a resume to report it, so the
    // silence comes from the pause argument alone.
    m_Folder->StartCoroutine(m_Folder->OnApplicationPause(true));
    RunSeconds(3);
    EXPECT_THAT(g_Reported, IsEmpty());
}

TEST_F(CloudFolderTest, PlaceholderDownloadWaitsForItsContentOrFailsAfterThirtySeconds)
{
    // Both passes share one fixture, so each first clears the log and removes the real file the
    // pass before may have left.
    for (bool arrives : {true, false})
    {
        SCOPED_TRACE(arrives ? "content arrives" : "content never arrives");
        m_Log.Clear();
        std::filesystem::remove(CloudSave());
        // The placeholder stands beside the place of the real file under a dotted name ending in
        // .icloud, and the settings list the save as not yet downloaded. CloudExists must still
        // find it.
        WriteRaw(CloudFolder() + "/.save.dat.icloud", Bytes("placeholder"));
        CloudPluginSettings settings = SignedIn();
        settings.placeholders = {kSaveName};
        SetCloudPluginSettings(settings);
        ASSERT_TRUE(CloudFolder::CloudExists(Text(kSaveName)));
        Ref<FileReadResult> result = ScriptRuntime::New<FileReadResult>();
        m_Folder->StartCoroutine(m_Folder->DownloadFile(Text(kSaveName), result));
        RunSeconds(1);
        // The clock jumps without running frames. 29 seconds stay inside the 30-second limit, so
        // the download must still be pending; the later 2 seconds make 31 and pass it.
        AdvanceUtc(29);
        RunFrame();
        EXPECT_EQ(result->Status, FileOperationStatus::Pending);
        if (arrives)
        {
            // The content arrives before the clock passes the limit, but the download sees both in
            // the same frame. Success there shows that content which is present wins over an
            // expired wait.
            WriteRaw(CloudSave(), Bytes("content"));
            SetCloudPluginSettings(SignedIn());
        }
        AdvanceUtc(2);
        RunFrame();
        EXPECT_EQ(result->Status, arrives ? FileOperationStatus::Succeeded : FileOperationStatus::Failed);
        // Running out of time logs exactly one error, and a successful wait logs none.
        EXPECT_EQ(CountErrors(), arrives ? 0 : 1);
        if (arrives)
            EXPECT_EQ(BytesText(result->Data), "content");
    }
}

// No frame is run, so the failure must be set before the routine's first yield. Data stays null,
// which the synchronisation takes as a copy that cannot be had.
TEST_F(CloudFolderTest, DownloadOfAFileNotInTheCloudFailsAtOnce)
{
    Ref<FileReadResult> result = ScriptRuntime::New<FileReadResult>();
    m_Folder->StartCoroutine(m_Folder->DownloadFile(Text("absent.dat"), result));
    EXPECT_EQ(result->Status, FileOperationStatus::Failed);
    EXPECT_FALSE(result->Data);
}
// Needs no fixture, since the path is worked out from the text alone.
TEST(CloudFolder, FolderPathComesFromAFileUriOrAPlainPath)
{
    struct Case
    {
        const char* reported;
        const char* expected;
    };
    const Case cases[] = {
        {"file:///var/mobile/Cloud%20Docs/Documents", "/var/mobile/Cloud Docs/Documents"},
        {"file:///a%2", "/a%2"},     // a cut escape stays as it is
        {"file:///a%zz", "/a%zz"},   // so does one without hex digits
        {"file://host/share", ""},   // no absolute path
        {"/plain/folder", "/plain/folder"},
        {"relative/folder", "/relative/folder"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reported);
        EXPECT_EQ(CloudFolder::FolderPathOf(c.reported), c.expected);
    }
}
} // namespace CloudFolderTests

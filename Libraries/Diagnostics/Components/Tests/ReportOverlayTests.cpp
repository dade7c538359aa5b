// The report overlay's sending: the user text saved only on Send and read back at the next start, the
// status after a send the server accepted and after one that failed, a send without the panel, and the
// toggle that forces the overlay on.
#include "Libraries/Diagnostics/Components/ReportOverlay.h"
#include "Libraries/Diagnostics/Report/Tests/ReportServer.h"
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ReportOverlayTests
{
using OstrevanDiagnostics::LogFiles;
using OstrevanDiagnostics::ReportOverlay;
using ReportServerSupport::ClosedPort;
using ReportServerSupport::Reply;
using ReportServerSupport::ReportServer;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

class ReportOverlayTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixtures::ScriptAPIFixture::SetUp();
        Ostrevan::LogMessageHook::ResetForTests();
        LogFiles::ResetForTests();
        m_Folder = TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "report-overlay");
        ASSERT_FALSE(m_Folder.empty());
        m_Documents = m_Folder + "/Documents";
        ApplicationFolderPaths paths;
        paths.documentsPath = m_Documents.c_str();
        SetApplicationFolders(paths);
        QuarnEngine::PlayerPrefs::DeleteKey(Text(ReportOverlay::kUserTextKey));
    }
    void TearDown() override
    {
        Stop();
        QuarnEngine::PlayerPrefs::DeleteKey(Text(ReportOverlay::kUserTextKey));
        ResetApplicationFolders();
        Ostrevan::LogMessageHook::ResetForTests();
        LogFiles::ResetForTests();
        std::filesystem::remove_all(m_Folder);
        ScriptAPIFixtures::ScriptAPIFixture::TearDown();
    }
    static Ref<System::String> Text(const std::string& text) { return System::String::FromUtf8(text); }
    // One start of the game: the overlay woken on its object, aimed at the port.
    Ref<ReportOverlay> Start(uint16_t port)
    {
        Stop();
        LogFiles::started = false;
        m_Object = New<QuarnEngine::GameObject>(Text("Report Overlay"));
        Ref<ReportOverlay> overlay = m_Object->AddComponent<ReportOverlay>();
        overlay->serverHost = Text("127.0.0.1");
        overlay->serverPort = Text(std::to_string(port));
        overlay->reportTag = Text("build 7");
        return overlay;
    }
    void Stop()
    {
        if (m_Object)
            QuarnEngine::Object::DestroyImmediate(m_Object);
        m_Object = nullptr;
    }

    std::string m_Folder;
    std::string m_Documents;
    Ref<QuarnEngine::GameObject> m_Object;
};

TEST_F(ReportOverlayTest, TheUserTextIsSavedOnlyOnSendAndShownAfterARestart)
{
    Ref<ReportOverlay> overlay = Start(ClosedPort());
    EXPECT_EQ(overlay->userText->ToUtf8(), "");
    EXPECT_EQ(overlay->status->ToUtf8(), ReportOverlay::kIdleStatus);
    overlay->userText = Text("typed, not sent");
    overlay = Start(ClosedPort());
    EXPECT_EQ(overlay->userText->ToUtf8(), "") << "typing alone saves nothing";

    overlay->userText = Text("tester 3");
    {
        ReportServer server(Reply::Line, "OK\n");
        overlay->serverPort = Text(std::to_string(server.Port()));
        overlay->OnSendPressed();
        EXPECT_NE(server.Received().find("\ntester 3\nbuild 7\n"), std::string::npos);
    }
    EXPECT_EQ(overlay->status->ToUtf8(), ReportOverlay::kSuccessStatus);
    overlay = Start(ClosedPort());
    EXPECT_EQ(overlay->userText->ToUtf8(), "tester 3");
}

TEST_F(ReportOverlayTest, AFailedOrRejectedSendShowsTheFailurePrefixAndTheReply)
{
    Ref<ReportOverlay> overlay = Start(ClosedPort());
    {
        ReportServer server(Reply::Line, "Too large\n");
        overlay->serverPort = Text(std::to_string(server.Port()));
        overlay->defaultUserText = Text("automatic");
        overlay->SendWithoutUi();
        EXPECT_NE(server.Received().find("\nautomatic\nbuild 7\n"), std::string::npos);
    }
    EXPECT_EQ(overlay->status->ToUtf8(), std::string(ReportOverlay::kFailurePrefix) + "Too large");
    EXPECT_FALSE(QuarnEngine::PlayerPrefs::HasKey(Text(ReportOverlay::kUserTextKey)))
        << "a send without the panel saves no text";
    overlay->serverPort = Text(std::to_string(ClosedPort()));
    overlay->OnSendPressed();
    EXPECT_EQ(overlay->status->ToUtf8(), std::string(ReportOverlay::kFailurePrefix) + "Send failed");
}

TEST_F(ReportOverlayTest, ToggleForcesTheOverlayOnAndOffWhenThereIsOne)
{
    ReportOverlay::Toggle(); // none yet: a warning only
    Ref<ReportOverlay> overlay = Start(ClosedPort());
    ReportOverlay::Toggle();
    EXPECT_TRUE(overlay->forceEnabled);
    ReportOverlay::Toggle();
    EXPECT_FALSE(overlay->forceEnabled);
}
} // namespace ReportOverlayTests

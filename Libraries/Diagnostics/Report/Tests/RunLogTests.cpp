// The run log: the first start ever and the next one (the previous-run copy, the current file replaced by
// the first message, later ones appended), display texts by log type, the previous run's lines read back
// at any line end, a failed write whose warning is kept but never written (as an unprivileged user in a
// forked child), listening stopped, and the report overlay keeping the log in the Documents folder.
#include "Libraries/Diagnostics/Components/ReportOverlay.h"
#include "Libraries/Diagnostics/Report/LogRecorder.h"
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace RunLogTests
{
using OstrevanDiagnostics::CapturedLogEntry;
using OstrevanDiagnostics::LogFiles;
using OstrevanDiagnostics::LogRecorder;
using OstrevanDiagnostics::ReportOverlay;
using QuarnEngine::LogType;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

namespace
{
const std::string kMark = "\xEF\xBB\xBF";

std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text);
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

class RunLogTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixtures::ScriptAPIFixture::SetUp();
        Ostrevan::LogMessageHook::ResetForTests();
        LogFiles::ResetForTests();
        m_Folder = TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "run-log");
        ASSERT_FALSE(m_Folder.empty());
    }

    void TearDown() override
    {
        for (Ref<LogRecorder>& recorder : m_Recorders)
            recorder->Unsubscribe();
        m_Recorders.clear();
        Ostrevan::LogMessageHook::ResetForTests();
        LogFiles::ResetForTests();
        std::filesystem::permissions(m_Folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::error_code ignored;
        std::filesystem::permissions(m_Folder + "/RunLogs", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_Folder);
        ScriptAPIFixtures::ScriptAPIFixture::TearDown();
    }

    // One start of the game as the overlay makes it: paths, files prepared, a recorder listening.
    Ref<LogRecorder> Start()
    {
        LogFiles::started = false;
        LogFiles::Init(Text(m_Folder));
        LogFiles::PrepareFiles();
        Ref<LogRecorder> recorder = New<LogRecorder>(Text(m_Folder));
        m_Recorders.push_back(recorder);
        return recorder;
    }

    std::string Current() const { return FileBytes(m_Folder + "/RunLogs/current-run.log"); }
    std::string Previous() const { return FileBytes(m_Folder + "/RunLogs/previous-run.log"); }

    std::string m_Folder;
    std::vector<Ref<LogRecorder>> m_Recorders;
};

TEST_F(RunLogTest, TheFirstStartMakesBothFilesEmptyAndTheNextKeepsTheLastRunsBytesAside)
{
    Ref<LogRecorder> first = Start();
    EXPECT_EQ(Utf8(LogFiles::get_CurrentPath()), m_Folder + "/RunLogs/current-run.log");
    EXPECT_EQ(Utf8(LogFiles::get_PreviousPath()), m_Folder + "/RunLogs/previous-run.log");
    ASSERT_TRUE(std::filesystem::exists(m_Folder + "/RunLogs/current-run.log"));
    EXPECT_EQ(Current(), "");
    EXPECT_EQ(Previous(), "");

    QuarnEngine::Debug::Log(Text("first run \xC3\xA9"));
    EXPECT_EQ(Current(), kMark + "first run \xC3\xA9\n");
    QuarnEngine::Debug::Log(Text("second line"));
    EXPECT_EQ(Current(), kMark + "first run \xC3\xA9\nsecond line\n");
    EXPECT_EQ(Previous(), "");
    first->Unsubscribe();
    const std::string firstRun = Current();

    Ref<LogRecorder> second = Start();
    EXPECT_EQ(Previous(), firstRun);
    EXPECT_EQ(Current(), firstRun) << "the current file waits for the new run's first message";
    QuarnEngine::Debug::Log(Text("new run"));
    EXPECT_EQ(Current(), kMark + "new run\n");
    EXPECT_EQ(Previous(), firstRun);
    ASSERT_EQ(second->current->Count(), 1);
    EXPECT_EQ(first->current->Count(), 2);
}

TEST_F(RunLogTest, EntriesAreStoredAndWrittenWithTheirTypesDisplayText)
{
    struct Case
    {
        LogType type;
        std::string text;
    };
    const Case cases[] = {
        {LogType::Log, "condition"},
        {LogType::Error, "Error: condition\nstack"},
        {LogType::Warning, "Warning: condition\nstack"},
        {LogType::Exception, "Exception: condition\nstack"},
        {LogType::Assert, "Assert: condition"},
    };
    Ref<LogRecorder> recorder = Start();
    std::string expected = kMark;
    for (const Case& c : cases)
    {
        recorder->OnLogMessage(Text("condition"), Text("stack"), c.type);
        Ref<CapturedLogEntry> entry = (*recorder->current)[recorder->current->Count() - 1];
        EXPECT_EQ(entry->logType, static_cast<int32_t>(c.type));
        EXPECT_EQ(Utf8(entry->get_Text()), c.text);
        expected += c.text + "\n";
    }
    EXPECT_EQ(Current(), expected);
    Ref<CapturedLogEntry> other = New<CapturedLogEntry>(Text("condition"), Text("stack"), 9);
    other->text = Text("kept");
    EXPECT_EQ(Utf8(other->BuildText()), "kept") << "an unknown type leaves the text as it was";
    EXPECT_EQ(Utf8(recorder->GetAllText()),
              "conditionError: condition\nstackWarning: condition\nstackException: condition\nstackAssert: condition");
}

TEST_F(RunLogTest, ThePreviousRunsLinesAreLoadedOnDemandAtAnyLineEnd)
{
    Ref<LogRecorder> recorder = Start();
    EXPECT_EQ(recorder->previous->Count(), 0);
    WriteFile(m_Folder + "/RunLogs/previous-run.log", kMark + "one\r\ntwo\rthree\n\nfour \xE2\x82\xAC\n");
    recorder->LoadPreviousLog();
    std::vector<std::string> lines;
    for (int32_t i = 0; i < recorder->previous->Count(); ++i)
    {
        Ref<CapturedLogEntry> entry = (*recorder->previous)[i];
        lines.push_back(Utf8(entry->condition));
        EXPECT_EQ(Utf8(entry->stackTrace), "");
        EXPECT_EQ(entry->logType, static_cast<int32_t>(LogType::Log));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "four \xE2\x82\xAC"}));

    WriteFile(m_Folder + "/RunLogs/previous-run.log", "no mark, no line end");
    Ref<System::Collections::Generic::List<System::String>> read = LogFiles::ReadPreviousLines();
    ASSERT_EQ(read->Count(), 1);
    EXPECT_EQ(Utf8((*read)[0]), "no mark, no line end");
    std::filesystem::remove(m_Folder + "/RunLogs/previous-run.log");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { recorder->LoadPreviousLog(); }).className, "FileNotFoundException");
}

TEST_F(RunLogTest, AFailedWriteIsReportedAsAWarningThatIsKeptButNeverWritten)
{
    Ref<LogRecorder> recorder = Start();
    // Nobody but the owner may change the files or their folder; the unprivileged child may read them.
    ASSERT_EQ(::chmod(m_Folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((m_Folder + "/RunLogs").c_str(), 0555), 0);
    ASSERT_EQ(::chmod((m_Folder + "/RunLogs/current-run.log").c_str(), 0444), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const uid_t nobody = 65534;
        if (::getuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(77);
        int failures = 0;
        QuarnEngine::Debug::Log(Text("lost"));
        failures |= recorder->current->Count() == 2 ? 0 : 1;
        if (recorder->current->Count() == 2)
        {
            failures |= Utf8((*recorder->current)[0]->condition) == "lost" ? 0 : 2;
            failures |= (*recorder->current)[1]->logType == static_cast<int32_t>(LogType::Warning) ? 0 : 4;
        }
        failures |= Current().empty() ? 0 : 8;
        failures |= LogFiles::suppress ? 16 : 0;
        QuarnEngine::Debug::Log(Text("tried again"));
        failures |= recorder->current->Count() == 4 ? 0 : 32;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "could not drop root privileges to the user nobody (uid 65534) in the child process";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "failed checks, as bits: 1 two entries, 2 the message first, 4 then a warning, 8 nothing written, "
           "16 writing left suppressed, 32 the next message tried again";
    EXPECT_EQ(Current(), "");
}

TEST_F(RunLogTest, AnUnsubscribedRecorderHearsNothing)
{
    Ref<LogRecorder> recorder = Start();
    recorder->Unsubscribe();
    QuarnEngine::Debug::Log(Text("unheard"));
    EXPECT_EQ(recorder->current->Count(), 0);
    EXPECT_EQ(Current(), "");
}

TEST_F(RunLogTest, TheReportOverlayKeepsTheRunLogInTheDocumentsFolderUntilItIsDestroyed)
{
    ApplicationFolderPaths paths;
    const std::string documents = m_Folder + "/Documents";
    paths.documentsPath = documents.c_str();
    SetApplicationFolders(paths);
    Ref<QuarnEngine::GameObject> go = New<QuarnEngine::GameObject>(Text("Report Overlay"));
    Ref<ReportOverlay> overlay = go->AddComponent<ReportOverlay>();
    ASSERT_FALSE(overlay->recorder.IsNull());
    QuarnEngine::Debug::Log(Text("kept"));
    EXPECT_EQ(FileBytes(documents + "/RunLogs/current-run.log"), kMark + "kept\n");
    EXPECT_EQ(FileBytes(documents + "/RunLogs/previous-run.log"), "");
    EXPECT_EQ(overlay->attachments->Count(), 0);
    Ref<LogRecorder> recorder = overlay->recorder;
    QuarnEngine::Object::DestroyImmediate(go);
    QuarnEngine::Debug::Log(Text("after"));
    EXPECT_EQ(recorder->current->Count(), 1);
    ResetApplicationFolders();
}
} // namespace RunLogTests

// The file storage manager: routine forms wait for (and start) the initialisation, blocking forms refuse
// before it, a failed back-end initialisation is tried again, task forms complete on the main thread's
// context, and a move that the platform refuses becomes a copy and a delete.
#include "Libraries/FileSystem/Manager/FileSystemManager.h"
#include "Libraries/FileSystem/Sync/CloudSyncedFileSystem.h"
#include "Libraries/FileSystem/Tests/FileSystemFixture.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/QuarnSynchronizationContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace FileSystemManagerTests
{
using namespace OstrevanFiles;
using FileSystemTests::Bytes;
using FileSystemTests::BytesText;
using FileSystemTests::ReadFileText;
using FileSystemTests::Text;

// What one callback reported. hasData tells a null array from an empty one, since both leave data
// empty.
struct Heard
{
    std::string data;
    bool hasData = false;
    FileOperationStatus status = FileOperationStatus::Pending;
};
// The callbacks are bound to plain functions, so what they hear is collected here; SetUp empties
// it for each test.
std::vector<Heard> g_Heard; // main thread

void OnRead(System::Array<uint8_t>* data, FileOperationStatus status)
{
    g_Heard.push_back({data != nullptr ? BytesText(Ref<System::Array<uint8_t>>(data)) : std::string(), data != nullptr, status});
}

void OnStatus(FileOperationStatus status)
{
    g_Heard.push_back({std::string(), false, status});
}

class FileSystemManagerTest : public FileSystemTests::FileSystemFixture
{
protected:
    void SetUp() override
    {
        FileSystemFixture::SetUp();
        // The task forms complete through this context, so it has to exist before a test starts a
        // task.
        QuarnEngine::QuarnSynchronizationContext::InitializeSynchronizationContext();
        g_Heard.clear();
        m_Object = ScriptRuntime::New<QuarnEngine::GameObject>(Text("Storage"));
    }
    void TearDown() override
    {
        // The object goes while the synchronisation context and the loop managers still exist.
        QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(m_Object));
        QuarnEngine::QuarnSynchronizationContext::ShutdownSynchronizationContext();
        FileSystemFixture::TearDown();
    }
    // Left to each test, so that files, and in one test a back end, can be put in place before the
    // manager.
    Ref<FileSystemManager> AddManager() { return m_Manager = m_Object->AddComponent<FileSystemManager>(); }
    void RunUntilHeard(size_t count)
    {
        // The count is the total since g_Heard was last cleared, not a number of further calls: a
        // test that has heard one waits for 2. After 100 frames the loop gives up and leaves the
        // failure to the caller's assertion.
        for (int frame = 0; frame < 100 && g_Heard.size() < count; ++frame)
            RunFrame();
    }
    void WriteData(const std::string& name, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next line runs.
        std::ofstream(DataFolder() + "/" + name, std::ios::binary) << text;
    }
    template <class T> void RunUntilCompleted(const Ref<T>& task)
    {
        for (int frame = 0; frame < 100 && !task->get_IsCompleted(); ++frame)
            RunFrame();
    }

    Ref<QuarnEngine::GameObject> m_Object;
    Ref<FileSystemManager> m_Manager;
};

TEST_F(FileSystemManagerTest, RoutineReadBeforeInitialisationStartsItAndThenReads)
{
    WriteData("notes.txt", "hello");
    AddManager();
    // Adding the component does not initialise it by itself; the read below has to set that going.
    ASSERT_FALSE(m_Manager->initialized);
    FileSystemManager::ReadFile(Text("notes.txt"), FileReadCallback::Static<&OnRead>());
    RunUntilHeard(1);
    ASSERT_EQ(g_Heard.size(), 1u);
    EXPECT_EQ(g_Heard[0].status, FileOperationStatus::Succeeded);
    EXPECT_EQ(g_Heard[0].data, "hello");
    EXPECT_TRUE(m_Manager->initialized);
}

TEST_F(FileSystemManagerTest, WriteMakesItsParentFolderWhenAskedAndFailsWhenItCannot)
{
    // A regular file under the name the first case needs as a folder, so the folder cannot be made
    // and the write has to fail.
    WriteData("blocker", "a file where a folder is wanted");
    AddManager();
    struct Case
    {
        const char* path;
        bool createDirectory;
        bool createDirectories;
        FileOperationStatus expected;
    };
    const Case cases[] = {
        {"blocker/inside.txt", true, false, FileOperationStatus::Failed},
        {"made/by/call.txt", true, false, FileOperationStatus::Succeeded},
        {"made/by/setting.txt", false, true, FileOperationStatus::Succeeded},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        g_Heard.clear();
        // A field of the manager that keeps its value between calls, so each case sets it afresh;
        // createDirectory below applies to its one call.
        m_Manager->createDirectories = c.createDirectories;
        FileSystemManager::WriteFile(Text(c.path), Bytes("x"), FileStatusCallback::Static<&OnStatus>(), c.createDirectory);
        RunUntilHeard(1);
        ASSERT_EQ(g_Heard.size(), 1u);
        EXPECT_EQ(g_Heard[0].status, c.expected);
        // The status and the disk have to agree: a file after Succeeded, none after Failed.
        EXPECT_EQ(std::filesystem::is_regular_file(DataFolder() + "/" + c.path),
                  c.expected == FileOperationStatus::Succeeded);
    }
}

TEST_F(FileSystemManagerTest, BlockingReadBeforeInitialisationFailsWithNullDataAndOneError)
{
    WriteData("notes.txt", "hello");
    AddManager();
    m_Log.Clear();
    // Filled beforehand, so that the null below shows the call cleared the output and did not just
    // leave it alone.
    Ref<System::Array<uint8_t>> data = Bytes("stale");
    // The file exists, so the failure comes from the missing initialisation. The blocking form
    // refuses at once and does not wait as the routine form does.
    EXPECT_EQ(FileSystemManager::ReadFileBlocking(Text("notes.txt"), ScriptRuntime::Out(data)), FileOperationStatus::Failed);
    EXPECT_FALSE(data);
    EXPECT_EQ(CountErrors(), 1);
}

TEST_F(FileSystemManagerTest, FailedBackendInitialisationIsTriedAgainByTheNextCall)
{
    WriteData("notes.txt", "hello");
    CloudSyncedFileSystem* backend = m_Object->AddComponent<CloudSyncedFileSystem>().Get(); // no cloud folder before the initialisation
    backend->syncFileName = Text("save.dat");
    AddManager();
    FileSystemManager::ReadFile(Text("notes.txt"), FileReadCallback::Static<&OnRead>());
    RunUntilHeard(1);
    ASSERT_EQ(g_Heard.size(), 1u);
    // The waiting caller is told of the failure; it is not left without an answer.
    EXPECT_EQ(g_Heard[0].status, FileOperationStatus::Failed);
    EXPECT_FALSE(m_Manager->initialized);
    EXPECT_EQ(CountLogged("could not be initialised"), 1);

    // Supplies what the first attempt lacked. Nothing resets the manager: the next request alone
    // starts the initialisation again.
    m_Object->AddComponent<OstrevanFiles::CloudFolder>();
    FileSystemManager::ReadFile(Text("notes.txt"), FileReadCallback::Static<&OnRead>());
    // The first answer is still in g_Heard, so the second read makes the total two.
    RunUntilHeard(2);
    ASSERT_EQ(g_Heard.size(), 2u);
    EXPECT_EQ(g_Heard[1].status, FileOperationStatus::Succeeded);
    EXPECT_EQ(g_Heard[1].data, "hello");
    EXPECT_TRUE(m_Manager->initialized);
    // The manager uses the back end that was already on the object. The cast makes both sides
    // pointers to the base class.
    EXPECT_EQ(FileSystemManager::get_Backend().Get(), static_cast<FileSystemBackend*>(backend));
}

TEST_F(FileSystemManagerTest, TaskFormCompletesAtTheNextDrainOfTheMainThreadContext)
{
    WriteData("notes.txt", "hello");
    AddManager();
    // Run first to finish the initialisation, so that the tasks below need nothing more than one
    // drain of the context.
    FileSystemManager::FileExists(Text("notes.txt"), FileStatusCallback::Static<&OnStatus>());
    RunUntilHeard(1);
    ASSERT_TRUE(m_Manager->initialized);
    Ref<FileStatusTask> exists = FileSystemManager::FileExistsAsync(Text("notes.txt"));
    Ref<FileReadTask> read = FileSystemManager::ReadFileAsync(Text("notes.txt"));
    // Even with the manager ready, completion is posted to the context and not done inside the
    // call, so neither task is complete before the frame.
    EXPECT_FALSE(exists->get_IsCompleted());
    EXPECT_FALSE(read->get_IsCompleted());
    RunFrame();
    ASSERT_TRUE(exists->get_IsCompleted());
    EXPECT_EQ(exists->get_Result(), FileOperationStatus::Succeeded);
    ASSERT_TRUE(read->get_IsCompleted());
    EXPECT_EQ(BytesText(read->get_Result()->Data), "hello");
}

TEST_F(FileSystemManagerTest, MoveThatThePlatformRefusesBecomesACopyAndADelete)
{
    WriteData("from.txt", "moved");
    AddManager();
    FileSystemManager::FileExists(Text("from.txt"), FileStatusCallback::Static<&OnStatus>());
    RunUntilHeard(1);
    struct Case
    {
        const char* source;
        FileOperationStatus expected;
    };
    // Relative paths reach the platform's move unchanged, where they name nothing: the copy through
    // the back end then moves the file, or fails for a source that does not exist either.
    for (const Case& c : {Case{"from.txt", FileOperationStatus::Succeeded}, Case{"absent.txt", FileOperationStatus::Failed}})
    {
        SCOPED_TRACE(c.source);
        // Cleared for each case, so the one refusal counted below belongs to this move.
        m_Log.Clear();
        Ref<FileStatusTask> move = FileSystemManager::MoveFileAsync(Text(c.source), Text("to.txt"));
        // The fallback may need more than one frame, unlike the single operations in the test
        // above.
        RunUntilCompleted(move);
        ASSERT_TRUE(move->get_IsCompleted());
        EXPECT_EQ(move->get_Result(), c.expected);
        // Logged in both cases, since the platform refuses both moves; the copy that follows
        // decides the status.
        EXPECT_EQ(CountLogged("Moving the file failed"), 1);
        if (c.expected == FileOperationStatus::Succeeded)
            EXPECT_EQ(ReadFileText(DataFolder() + "/to.txt"), "moved");
        // Holds for both cases: from.txt has been deleted after the copy, and absent.txt was not
        // there to begin with.
        EXPECT_FALSE(std::filesystem::exists(DataFolder() + "/" + c.source));
    }
}
} // namespace FileSystemManagerTests

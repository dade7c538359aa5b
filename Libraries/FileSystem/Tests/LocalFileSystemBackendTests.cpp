// The local back end over the persistent data folder: where paths lead, what each operation reports,
// that errors become Failed with a logged error instead of escaping, and that a failed or interrupted
// write keeps the previous file; and the failing back ends.
#include "Libraries/FileSystem/Backends/FailingFileSystemBackend.h"
#include "Libraries/FileSystem/Backends/LocalFileSystemBackend.h"
#include "Libraries/FileSystem/Tests/FileSystemFixture.h"
#include "StandIns/Foundation/AtomicFileWrite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace LocalFileSystemBackendTests
{
using namespace OstrevanFiles;
using FileSystemTests::Bytes;
using FileSystemTests::BytesText;
using FileSystemTests::ReadFileText;
using FileSystemTests::Text;

class LocalFileSystemBackendTest : public FileSystemTests::FileSystemFixture
{
protected:
    FileOperationStatus Run(void (LocalFileSystemBackend::*operation)(Ref<System::String>, Ref<FileOperationResult>),
                            const std::string& path)
    {
        Ref<FileOperationResult> result = ScriptRuntime::New<FileOperationResult>();
        (m_Backend.Get()->*operation)(Text(path.c_str()), result);
        return result->Status;
    }
    FileOperationStatus Write(const std::string& path, std::string_view bytes)
    {
        Ref<FileOperationResult> result = ScriptRuntime::New<FileOperationResult>();
        m_Backend->WriteFile(Text(path.c_str()), Bytes(bytes), result);
        return result->Status;
    }
    Ref<FileReadResult> Read(const std::string& path)
    {
        Ref<FileReadResult> result = ScriptRuntime::New<FileReadResult>();
        m_Backend->ReadFile(Text(path.c_str()), result);
        return result;
    }

    Ref<LocalFileSystemBackend> m_Backend = ScriptRuntime::New<LocalFileSystemBackend>();
};

TEST_F(LocalFileSystemBackendTest, ResolvesRelativePathsUnderTheRootAndRootedPathsAsGiven)
{
    EXPECT_EQ(m_Backend->get_RootPath()->ToUtf8(), DataFolder() + "/");
    const std::string rooted = m_Folder->Root() + "/elsewhere/rooted.sav";
    struct Case
    {
        std::string path;
        std::string file; // where the bytes land
    };
    const Case cases[] = {
        {"slot.sav", DataFolder() + "/slot.sav"},
        {"saves/deep/slot.sav", DataFolder() + "/saves/deep/slot.sav"}, // missing parents are made
        {rooted, rooted},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Write(c.path, "payload"), FileOperationStatus::Succeeded);
        EXPECT_EQ(ReadFileText(c.file), "payload");
        Ref<FileReadResult> read = Read(c.path);
        EXPECT_EQ(read->Status, FileOperationStatus::Succeeded);
        EXPECT_EQ(BytesText(read->Data), "payload");
        EXPECT_EQ(Run(&LocalFileSystemBackend::FileExists, c.path), FileOperationStatus::Succeeded);
    }
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(LocalFileSystemBackendTest, ReportsEachOperationsOutcomeWhenFilesAndFoldersAreThereOrNot)
{
    ASSERT_EQ(Write("plain.sav", "x"), FileOperationStatus::Succeeded);
    ASSERT_EQ(Run(&LocalFileSystemBackend::CreateDirectory, "folder/inner"), FileOperationStatus::Succeeded);
    ASSERT_EQ(Write("folder/inner/file.sav", "y"), FileOperationStatus::Succeeded);
    struct Case
    {
        const char* name;
        void (LocalFileSystemBackend::*operation)(Ref<System::String>, Ref<FileOperationResult>);
        const char* path;
        FileOperationStatus expected;
    };
    const Case cases[] = {
        {"file exists", &LocalFileSystemBackend::FileExists, "plain.sav", FileOperationStatus::Succeeded},
        {"file exists on a folder", &LocalFileSystemBackend::FileExists, "folder", FileOperationStatus::Failed},
        {"file exists on nothing", &LocalFileSystemBackend::FileExists, "none.sav", FileOperationStatus::Failed},
        {"folder exists", &LocalFileSystemBackend::DirectoryExists, "folder", FileOperationStatus::Succeeded},
        {"folder exists on a file", &LocalFileSystemBackend::DirectoryExists, "plain.sav", FileOperationStatus::Failed},
        {"create an existing folder", &LocalFileSystemBackend::CreateDirectory, "folder", FileOperationStatus::Succeeded},
        {"create a folder over a file", &LocalFileSystemBackend::CreateDirectory, "plain.sav/sub", FileOperationStatus::Failed},
        {"delete a missing file", &LocalFileSystemBackend::DeleteFile, "none.sav", FileOperationStatus::Succeeded},
        {"delete a file", &LocalFileSystemBackend::DeleteFile, "plain.sav", FileOperationStatus::Succeeded},
        {"delete a folder with content", &LocalFileSystemBackend::DeleteDirectory, "folder", FileOperationStatus::Succeeded},
        {"delete a missing folder", &LocalFileSystemBackend::DeleteDirectory, "folder", FileOperationStatus::Failed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        EXPECT_EQ(Run(c.operation, c.path), c.expected);
        // Failed questions are answers; failed actions are errors, logged once.
        const bool isQuestion = c.operation == &LocalFileSystemBackend::FileExists ||
                                c.operation == &LocalFileSystemBackend::DirectoryExists;
        EXPECT_EQ(CountErrors(), c.expected == FileOperationStatus::Failed && !isQuestion ? 1 : 0);
    }
    EXPECT_FALSE(m_Folder->Root().empty());
    struct stat info;
    EXPECT_NE(::stat((DataFolder() + "/plain.sav").c_str(), &info), 0);
    EXPECT_NE(::stat((DataFolder() + "/folder").c_str(), &info), 0);
}

TEST_F(LocalFileSystemBackendTest, ReadOfAMissingFileFailsWithNoDataAndOneError)
{
    Ref<FileReadResult> read = Read("missing.sav");
    EXPECT_EQ(read->Status, FileOperationStatus::Failed);
    EXPECT_TRUE(read->Data.IsNull());
    EXPECT_EQ(CountErrors(), 1);
    EXPECT_EQ(CountLogged("Could not read the file"), 1);
}

// A step of the safe write failing part-way: the old file stays whole and the write reports Failed with
// an error, instead of raising into the caller (who would never see its result finish).
TEST_F(LocalFileSystemBackendTest, WriteFailingPartWayKeepsTheOldFileAndFails)
{
    ASSERT_EQ(Write("slot.sav", "old contents"), FileOperationStatus::Succeeded);
    struct Case
    {
        const char* name;
        AtomicFileWriteOps ops;
    };
    const Case cases[] = {
        {"write", {[](int, const void*, size_t) -> ssize_t { errno = ENOSPC; return -1; }, ::fsync, ::rename}},
        {"short write", {[](int descriptor, const void* data, size_t size) -> ssize_t {
                             return ::write(descriptor, data, size > 3 ? 3 : size) > 0 ? (errno = EIO, -1) : -1;
                         },
                         ::fsync, ::rename}},
        {"fsync", {::write, [](int) { errno = EIO; return -1; }, ::rename}},
        {"rename", {::write, ::fsync, [](const char*, const char*) { errno = EXDEV; return -1; }}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        SetAtomicFileWriteOps(&c.ops);
        const FileOperationStatus status = Write("slot.sav", "new contents that never land");
        SetAtomicFileWriteOps(nullptr);
        EXPECT_EQ(status, FileOperationStatus::Failed);
        EXPECT_EQ(ReadFileText(DataFolder() + "/slot.sav"), "old contents");
        EXPECT_GE(CountLogged("Could not write the file"), 1);
    }
}

// A folder the process may not change, checked in a child process that is not root (root may write
// anywhere): the write fails, nothing escapes, and the old file stays.
TEST_F(LocalFileSystemBackendTest, WriteIntoAReadOnlyFolderFailsAndKeepsTheOldFileWhenNotRoot)
{
    ASSERT_EQ(Write("locked/slot.sav", "old contents"), FileOperationStatus::Succeeded);
    for (const std::string& folder : {m_Folder->Root(), m_Folder->Library(), DataFolder()})
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((DataFolder() + "/locked").c_str(), 0555), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const uid_t nobody = 65534;
        if (::getuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(77);
        int failures = 0;
        failures |= Write("locked/slot.sav", "new") == FileOperationStatus::Failed ? 0 : 1;
        failures |= CountLogged("Could not write the file") == 1 ? 0 : 2;
        Ref<FileOperationResult> result = ScriptRuntime::New<FileOperationResult>();
        m_Backend->DeleteDirectory(Text("locked"), result);
        failures |= result->Status == FileOperationStatus::Failed ? 0 : 4;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod((DataFolder() + "/locked").c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "could not drop root privileges to the user nobody (uid 65534) in the child process";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks, as bits: 1 write status, 2 its error, 4 folder delete";
    EXPECT_EQ(ReadFileText(DataFolder() + "/locked/slot.sav"), "old contents");
}

TEST_F(LocalFileSystemBackendTest, FailingBackEndsFailEveryOperationAndRefuseFoldersWhereTheyMust)
{
    Ref<FailingFileSystemBackend> failing = ScriptRuntime::New<FailingFileSystemBackend>();
    Ref<FailingFileSystemBackend> unsupported = ScriptRuntime::New<UnsupportedFileSystemBackend>();
    Ref<FailingFileSystemBackend> empty = ScriptRuntime::New<EmptyFileSystemBackend>();
    struct Case
    {
        const char* name;
        Ref<FailingFileSystemBackend> backend;
        const char* rootPath;
        bool refusesFolders;
        int initializeErrors;
    };
    const Case cases[] = {
        {"failing", failing, FailingFileSystemBackend::kRootPath, false, 0},
        {"unsupported", unsupported, "", true, 1},
        {"empty", empty, "", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        FileSystemBackend& backend = *c.backend.Get();
        EXPECT_EQ(backend.get_RootPath()->ToUtf8(), c.rootPath);
        std::vector<std::function<void(Ref<FileOperationResult>)>> operations = {
            [&](Ref<FileOperationResult> r) { backend.Initialize(r); },
            [&](Ref<FileOperationResult> r) { backend.Shutdown(r); },
            [&](Ref<FileOperationResult> r) { backend.WriteFile(Text("a"), Bytes("x"), r); },
            [&](Ref<FileOperationResult> r) { backend.DeleteFile(Text("a"), r); },
            [&](Ref<FileOperationResult> r) { backend.FileExists(Text("a"), r); },
        };
        for (auto& operation : operations)
        {
            Ref<FileOperationResult> result = ScriptRuntime::New<FileOperationResult>();
            operation(result);
            EXPECT_EQ(result->Status, FileOperationStatus::Failed);
        }
        Ref<FileReadResult> read = ScriptRuntime::New<FileReadResult>();
        backend.ReadFile(Text("a"), read);
        EXPECT_EQ(read->Status, FileOperationStatus::Failed);
        EXPECT_TRUE(read->Data.IsNull());
        EXPECT_EQ(CountErrors(), c.initializeErrors);
        Ref<FileOperationResult> folder = ScriptRuntime::New<FileOperationResult>();
        const std::string raised = ScriptAPIFixtures::RaisedBy([&] { backend.CreateDirectory(Text("d"), folder); }).className;
        EXPECT_EQ(raised, c.refusesFolders ? "NotSupportedException" : "");
        EXPECT_EQ(folder->Status, c.refusesFolders ? FileOperationStatus::Pending : FileOperationStatus::Failed);
    }
    EXPECT_FALSE(failing->IsAvailable());
    EXPECT_EQ(ScriptRuntime::Cast<UnsupportedFileSystemBackend>(unsupported)->GetFreeSpace(), -1);
    EXPECT_EQ(ScriptRuntime::Cast<EmptyFileSystemBackend>(empty)->GetDescription()->GetLength(), 0);
}
} // namespace LocalFileSystemBackendTests

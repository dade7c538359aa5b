// The synchronised back end's file operations: only in Ready; each file carries its trailer and the
// backup exclusion and goes to the cloud while it is available; bytes already written to a file are not
// written again, unless something else wrote or deleted that file since.
#include "Libraries/FileSystem/Tests/CloudSyncFixture.h"
#include "PlatformDependent/iPhonePlayer/FileBackupFlags.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "ScriptAPI/Core/iOS/Device.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <sys/xattr.h>

namespace CloudSyncedFileSystemTests
{
using namespace OstrevanFiles;
using FileSystemTests::Bytes;
using FileSystemTests::BytesText;
using FileSystemTests::ReadFileText;
using FileSystemTests::Text;

// Write and Delete return the status straight after the call and run no frame. They rely on the
// operation being final when it returns; one left Pending would fail the callers' comparison with
// Succeeded.
class CloudSyncedFileSystemTest : public FileSystemTests::CloudSyncFixture
{
protected:
    FileOperationStatus Write(const char* path, const char* payload)
    {
        Ref<FileOperationResult> result = ScriptRuntime::New<FileOperationResult>();
        m_Backend->WriteFile(Text(path), Bytes(payload), result);
        return result->Status;
    }
    FileOperationStatus Delete(const char* path)
    {
        Ref<FileOperationResult> result = ScriptRuntime::New<FileOperationResult>();
        m_Backend->DeleteFile(Text(path), result);
        return result->Status;
    }
    // The time comes from the trailer inside the file, not from the file system, so a skipped
    // write shows as an unchanged tick count. The file must exist and carry a trailer.
    int64_t TimeOf(const std::string& path) { return ContainerOfFile(path)->Trailer->Timestamp.get_Ticks(); }
};

TEST_F(CloudSyncedFileSystemTest, OperationsFailWithTheWrongStateLogOutsideReady)
{
    MakeBackend();
    using Operation = void (*)(CloudSyncedFileSystem&, const Ref<FileOperationResult>&);
    // The name serves twice: as the trace text of a failing case and as the end of the expected
    // log line, for example "Uninitialized: delete folder". Changing the wording in the back end
    // means changing it here.
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        Operation run;
    };
    const Case cases[] = {
        {"write", [](CloudSyncedFileSystem& b, const Ref<FileOperationResult>& r) { b.WriteFile(Text("a"), Bytes("x"), r); }},
        {"delete file", [](CloudSyncedFileSystem& b, const Ref<FileOperationResult>& r) { b.DeleteFile(Text("a"), r); }},
        {"file exists", [](CloudSyncedFileSystem& b, const Ref<FileOperationResult>& r) { b.FileExists(Text("a"), r); }},
        {"create folder", [](CloudSyncedFileSystem& b, const Ref<FileOperationResult>& r) { b.CreateDirectory(Text("d"), r); }},
        {"folder exists", [](CloudSyncedFileSystem& b, const Ref<FileOperationResult>& r) { b.DirectoryExists(Text("d"), r); }},
        {"delete folder", [](CloudSyncedFileSystem& b, const Ref<FileOperationResult>& r) { b.DeleteDirectory(Text("d"), r); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the single line counted below belongs to this operation.
        m_Log.Clear();
        Ref<FileOperationResult> result = ScriptRuntime::New<FileOperationResult>();
        c.run(*m_Backend, result);
        EXPECT_EQ(result->Status, FileOperationStatus::Failed);
        EXPECT_EQ(CountLogged((std::string("Uninitialized: ") + c.name).c_str()), 1);
        // The refusal is logged, but not as an error or exception.
        EXPECT_EQ(CountErrors(), 0);
    }
    // Reading takes a FileReadResult, which does not fit the table's signature, so it is checked
    // on its own.
    Ref<FileReadResult> read = ScriptRuntime::New<FileReadResult>();
    m_Backend->ReadFile(Text("a"), read);
    EXPECT_EQ(read->Status, FileOperationStatus::Failed);
    // The first case tried to write "a"; the refusal must come before anything reaches the disk.
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "/a"));
}

TEST_F(CloudSyncedFileSystemTest, WrittenFileIsPayloadAndTrailerReadsBackWholeAndIsLeftOutOfBackups)
{
    MakeBackend();
    ASSERT_TRUE(InitializeBackend());
    ASSERT_EQ(Write("game.dat", "AB"), FileOperationStatus::Succeeded);
    const std::string local = DataFolder() + "/game.dat";
    const std::string onDisk = ReadFileText(local);
    // Two payload bytes followed by the fixed-size trailer.
    ASSERT_EQ(onDisk.size(), 2u + SaveTrailer::kSize);
    EXPECT_EQ(onDisk.substr(0, 2), "AB");
    // The cloud copy is the same byte for byte, trailer included, so both sides carry the same
    // timestamp and device name.
    EXPECT_EQ(ReadFileText(CloudFolder() + "/game.dat"), onDisk);
    EXPECT_TRUE(iphone::IsExcludedFromBackup(local.c_str()));
    // A write that reached the cloud registers its version as seen; the offline test below expects
    // the opposite.
    EXPECT_TRUE(SaveContainer::IsSeenVersion(Text("game.dat"), ContainerOfFile(local)->Trailer));
    Ref<FileReadResult> read = ScriptRuntime::New<FileReadResult>();
    m_Backend->ReadFile(Text("game.dat"), read);
    ASSERT_EQ(read->Status, FileOperationStatus::Succeeded);
    // ReadFile hands back the trailer along with the payload. A caller that wants "AB" alone has
    // to split the bytes, as SaveContainer::Create does.
    EXPECT_EQ(BytesText(read->Data), onDisk);
}

TEST_F(CloudSyncedFileSystemTest, UnavailableCloudGetsNothingAndNoVersionIsRegistered)
{
    // The account is still signed in; the reachability override alone makes the cloud unavailable.
    // It is set before the initialisation, which still succeeds.
    SetInternetReachabilityOverride(0);
    MakeBackend();
    ASSERT_TRUE(InitializeBackend());
    ASSERT_EQ(Write("game.dat", "AB"), FileOperationStatus::Succeeded);
    const std::string local = DataFolder() + "/game.dat";
    EXPECT_EQ(ReadFileText(local).size(), 2u + SaveTrailer::kSize);
    EXPECT_FALSE(std::filesystem::exists(CloudFolder() + "/game.dat"));
    EXPECT_FALSE(SaveContainer::IsSeenVersion(Text("game.dat"), ContainerOfFile(local)->Trailer));
}

TEST_F(CloudSyncedFileSystemTest, SameBytesAreWrittenOncePerFileUntilTheFileIsDeleted)
{
    MakeBackend();
    ASSERT_TRUE(InitializeBackend());
    const std::string a = DataFolder() + "/a.dat";
    const std::string b = DataFolder() + "/b.dat";
    ASSERT_EQ(Write("a.dat", "same"), FileOperationStatus::Succeeded);
    const int64_t first = TimeOf(a);
    // Without this step both writes would carry the same timestamp, and a skipped write could not
    // be told from a repeated one.
    AdvanceUtc(10);
    EXPECT_EQ(Write("a.dat", "same"), FileOperationStatus::Succeeded);
    EXPECT_EQ(TimeOf(a), first) << "the second write of the same bytes is skipped";
    EXPECT_EQ(Write("b.dat", "same"), FileOperationStatus::Succeeded);
    ASSERT_TRUE(std::filesystem::exists(b)) << "another file is written";
    // Written ten seconds after a.dat, so its trailer is exactly that many ticks later. The
    // comparison of bytes is therefore made per file, not across files.
    EXPECT_EQ(TimeOf(b), first + 10 * System::DateTime::kTicksPerSecond);
    ASSERT_EQ(Delete("a.dat"), FileOperationStatus::Succeeded);
    // The delete reaches the cloud copy too.
    EXPECT_FALSE(std::filesystem::exists(CloudFolder() + "/a.dat"));
    EXPECT_EQ(Write("a.dat", "same"), FileOperationStatus::Succeeded);
    // Deleting has to forget the remembered bytes, or this write would be skipped and the file
    // would stay missing.
    EXPECT_TRUE(std::filesystem::exists(a)) << "a deleted file is written again";
    // A file that is not there counts as deleted.
    EXPECT_EQ(Delete("missing.dat"), FileOperationStatus::Succeeded);
}

TEST_F(CloudSyncedFileSystemTest, SameBytesAreWrittenAgainAfterASynchronisationReplacedTheFile)
{
    MakeBackend();
    ASSERT_TRUE(InitializeBackend());
    ASSERT_EQ(Write(kSaveName, "mine"), FileOperationStatus::Succeeded);
    AdvanceUtc(5);
    // Placed directly in the cloud folder with another device name and a trailer five seconds
    // newer, so the back end learns of it from the synchronisation alone.
    WriteRaw(CloudSave(), SaveBytes("theirs", "Other device"));
    m_Backend->RequestResync();
    // Asserted, because PendingConflict is dereferenced on the next line.
    ASSERT_TRUE(RunUntilState(CloudSyncState::AwaitingDecision));
    m_Backend->PendingConflict->Decision = ConflictDecision::TakeCloud;
    ASSERT_TRUE(RunUntilState(CloudSyncState::Ready));
    ASSERT_EQ(BytesText(ContainerOfFile(LocalSave())->Data), "theirs");
    // These are the same bytes the back end last wrote under this name, but the file now holds
    // "theirs". A check against the remembered bytes alone would skip the write and leave the
    // other device's save in place.
    ASSERT_EQ(Write(kSaveName, "mine"), FileOperationStatus::Succeeded);
    EXPECT_EQ(BytesText(ContainerOfFile(LocalSave())->Data), "mine");
    EXPECT_EQ(BytesText(ContainerOfFile(CloudSave())->Data), "mine");
}

TEST_F(CloudSyncedFileSystemTest, DeletingAFolderLogsEachFileByItsRelativePathAndLeavesOtherFiles)
{
    MakeBackend();
    ASSERT_TRUE(InitializeBackend());
    ASSERT_EQ(Write("top.dat", "x"), FileOperationStatus::Succeeded);
    std::filesystem::create_directories(DataFolder() + "/levels/inner");
    // Written past the back end, so the deletion has to find the file by walking the folder on
    // disk.
    WriteRaw(DataFolder() + "/levels/inner/one.dat", Bytes("1"));
    Ref<FileOperationResult> result = ScriptRuntime::New<FileOperationResult>();
    m_Backend->DeleteDirectory(Text("levels"), result);
    EXPECT_EQ(result->Status, FileOperationStatus::Succeeded);
    EXPECT_FALSE(std::filesystem::exists(DataFolder() + "/levels"));
    // One line for the one file; the folders "levels" and "inner" add none.
    EXPECT_EQ(CountLogged("[CloudSync delete]"), 1);
    EXPECT_EQ(CountLogged("levels/inner/one.dat"), 1);
    // The cloud copy of a file outside the deleted folder is untouched.
    EXPECT_TRUE(std::filesystem::exists(CloudFolder() + "/top.dat"));
}

TEST_F(CloudSyncedFileSystemTest, NoBackupFlagTwiceLeavesOneAttributeAndMissingFilesFailSilently)
{
    // The flag is set through the device call directly, so this test makes no back end.
    const std::string path = DataFolder() + "/flagged.dat";
    WriteRaw(path, Bytes("x"));
    QuarnEngine::iOS::Device::SetNoBackupFlag(Text(path.c_str()));
    QuarnEngine::iOS::Device::SetNoBackupFlag(Text(path.c_str()));
    char names[256] = {};
    // listxattr returns the total length of the names, each ended by a null character. One name
    // plus one null therefore shows that the second call added nothing.
    const ssize_t length = listxattr(path.c_str(), names, sizeof(names));
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(names, static_cast<size_t>(length)), std::string(iphone::kBackupExclusionAttribute) + '\0');
    unsigned char value[4] = {};
    // getxattr returns the size of the value. The buffer has room for more than the expected one
    // byte, so a longer value shows as a different result.
    EXPECT_EQ(getxattr(path.c_str(), iphone::kBackupExclusionAttribute, value, sizeof(value)), 1);
    EXPECT_EQ(value[0], 1);
    m_Log.Clear();
    QuarnEngine::iOS::Device::SetNoBackupFlag(Text((DataFolder() + "/missing.dat").c_str()));
    // A null path is ignored as quietly as a missing file.
    QuarnEngine::iOS::Device::SetNoBackupFlag(Ref<System::String>());
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}
} // namespace CloudSyncedFileSystemTests

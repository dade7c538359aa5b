#include "Runtime/VirtualFileSystem/LocalFileSystemiPhone.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "PlatformDependent/iPhonePlayer/FileBackupFlags.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/xattr.h>

using FileSystemTestSupport::IsFolder;
using FileSystemTestSupport::TemporaryFolder;
using FileSystemTestSupport::WriteWholeFile;

namespace LocalFileSystemiPhoneTests
{
// Whether the folder's file system stores user extended attributes (tmpfs of older kernels does not).
bool SupportsUserAttributes(const std::string& probe)
{
    const unsigned char byte = 0;
    if (setxattr(probe.c_str(), "user.quarn.probe", &byte, 1, 0) != 0)
        return errno != ENOTSUP;
    removexattr(probe.c_str(), "user.quarn.probe");
    return true;
}
} // namespace LocalFileSystemiPhoneTests

TEST(LocalFileSystemiPhone, MarksBackupExclusionWhenFlagsAreSet)
{
    TemporaryFolder folder;
    const std::string path = folder / "save.dat";
    ASSERT_TRUE(WriteWholeFile(path, "save"));
    if (!LocalFileSystemiPhoneTests::SupportsUserAttributes(path))
        GTEST_SKIP() << "the temporary folder's file system keeps no user extended attributes";

    LocalFileSystemiPhone handler;
    FileEntry entry(path.c_str());
    handler.BindEntry(entry);
    EXPECT_TRUE(handler.SetFlags(entry, 3, 3));
    EXPECT_TRUE(iphone::IsExcludedFromBackup(path.c_str()));
    EXPECT_TRUE(handler.SetFlags(entry, 8, 0)); // mask bit 3 without a value: included again
    EXPECT_FALSE(iphone::IsExcludedFromBackup(path.c_str()));

    FileEntry missing((folder / "missing").c_str());
    handler.BindEntry(missing);
    EXPECT_FALSE(handler.SetFlags(missing, 3, 3));
}

TEST(LocalFileSystemiPhone, AnswersFoldersFromTheApplicationRecord)
{
    TemporaryFolder folder;
    ApplicationFolderPaths paths;
    const std::string bundle = folder / "Bundle.app";
    const std::string library = folder / "Library";
    const std::string caches = folder / "Library/Caches";
    paths.bundlePath = bundle.c_str();
    paths.libraryPath = library.c_str();
    paths.cachesPath = caches.c_str();
    SetApplicationFolders(paths);

    LocalFileSystemiPhone handler;
    EXPECT_EQ(handler.GetProgramPath(), bundle.c_str());
    EXPECT_EQ(handler.GetProgramFolder(), bundle.c_str());
    EXPECT_EQ(handler.GetDataFolder(), (bundle + "/Data").c_str());
    EXPECT_EQ(handler.GetManagedFolder(), (bundle + "/Data/Managed").c_str());
    EXPECT_EQ(handler.GetLibraryFolder(), library.c_str());
    EXPECT_EQ(handler.GetCachesFolder(), caches.c_str());
    EXPECT_TRUE(IsFolder(caches)); // the device's folders exist

    ResetApplicationFolders();
}

TEST(LocalFileSystemiPhone, IsTheProcessFileSystemsRootHandler)
{
    FileSystemHandler* root = GetFileSystem().GetRootHandler();
    EXPECT_NE(dynamic_cast<LocalFileSystemiPhone*>(root), nullptr);
    EXPECT_EQ(static_cast<FileSystemHandler*>(GetFileSystem().GetLocalHandler()), root);
}

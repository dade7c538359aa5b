#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using FileSystemTestSupport::FakeHandler;
using FileSystemTestSupport::ScopedCurrentDirectory;
using FileSystemTestSupport::TemporaryFolder;

TEST(VirtualFileSystem, ResolvesEveryPathToRootWhenNothingIsMounted)
{
    VirtualFileSystem fs(kMemFile);
    FileSystemHandler* root = fs.GetRootHandler();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, static_cast<FileSystemHandler*>(fs.GetLocalHandler()));
    EXPECT_STREQ(root->GetName(), "Local");
    for (const char* path : {"/tmp/x", "relative/y", "", "mem:/z", "~/home", "C:\\windows"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(fs.FindHandler(path), root);
    }
    EXPECT_EQ(fs.FindHandler(nullptr), root);
}

TEST(VirtualFileSystem, RoutesClaimedPathsToMountedHandlerAndTheRestToRoot)
{
    VirtualFileSystem fs(kMemFile);
    FakeHandler fake("fake:/");
    ASSERT_TRUE(fs.Mount(&fake));
    EXPECT_EQ(fs.FindHandler("fake:/a/b"), &fake);
    EXPECT_EQ(fs.FindHandler("fake:"), fs.GetRootHandler()); // shorter than the prefix
    EXPECT_EQ(fs.FindHandler("/fake:/a"), fs.GetRootHandler());
    ASSERT_TRUE(fs.Unmount(&fake));
    EXPECT_EQ(fs.FindHandler("fake:/a/b"), fs.GetRootHandler());
}

TEST(VirtualFileSystem, PrefersNewestMountWhenTwoHandlersClaimAPath)
{
    VirtualFileSystem fs(kMemFile);
    FakeHandler older("shared:/");
    FakeHandler newer("shared:/inner/");
    ASSERT_TRUE(fs.Mount(&older));
    ASSERT_TRUE(fs.Mount(&newer));
    EXPECT_EQ(fs.FindHandler("shared:/inner/x"), &newer);
    EXPECT_EQ(fs.FindHandler("shared:/other"), &older);
    // Unmounting keeps the order of the others.
    FakeHandler third("shared:/");
    ASSERT_TRUE(fs.Mount(&third));
    ASSERT_TRUE(fs.Unmount(&newer));
    EXPECT_EQ(fs.FindHandler("shared:/inner/x"), &third);
    ASSERT_TRUE(fs.Unmount(&third));
    EXPECT_EQ(fs.FindHandler("shared:/inner/x"), &older);
    fs.Unmount(&older);
}

TEST(VirtualFileSystem, RefusesNullDoubleMountAndUnknownUnmount)
{
    VirtualFileSystem fs(kMemFile);
    FakeHandler fake("fake:/");
    EXPECT_FALSE(fs.Mount(nullptr));
    EXPECT_FALSE(fs.Unmount(&fake));
    EXPECT_TRUE(fs.Mount(&fake));
    EXPECT_FALSE(fs.Mount(&fake));
    EXPECT_TRUE(fs.IsMounted(&fake));
    EXPECT_TRUE(fs.Unmount(&fake));
    EXPECT_FALSE(fs.Unmount(&fake));
    EXPECT_FALSE(fs.IsMounted(&fake));
}

TEST(VirtualFileSystem, BindsEntriesThroughTheProcessFileSystem)
{
    VirtualFileSystem& fs = GetFileSystem();
    FakeHandler fake("entry-test:/");
    ASSERT_TRUE(fs.Mount(&fake));
    {
        FileEntry claimed("entry-test:/file");
        FileEntry local("/tmp/file");
        EXPECT_EQ(claimed.GetHandler(), &fake);
        EXPECT_EQ(claimed.GetAccessor(), &fake);
        EXPECT_EQ(local.GetHandler(), fs.GetRootHandler());
    }
    EXPECT_TRUE(fs.Unmount(&fake));
}

TEST(VirtualFileSystem, MakesPathsAbsoluteThroughMountedHandlersBeforeTheLocalOne)
{
    VirtualFileSystem fs(kMemFile);
    ScopedCurrentDirectory current("/data");
    EXPECT_EQ(fs.ToAbsolutePath("x"), "/data/x");
    EXPECT_EQ(fs.ToAbsolutePath("/abs/y"), "/abs/y");
    EXPECT_TRUE(fs.IsAbsolutePath("/abs"));
    EXPECT_FALSE(fs.IsAbsolutePath("rel"));
    EXPECT_FALSE(fs.IsAbsolutePath(""));

    FakeHandler absoluteClaimer("none:/");
    absoluteClaimer.absolutePrefix = "arc:";
    FakeHandler resolver("none2:/");
    resolver.resolvesRelative = true;
    resolver.resolvedPrefix = "res:/";
    ASSERT_TRUE(fs.Mount(&resolver));
    ASSERT_TRUE(fs.Mount(&absoluteClaimer));
    EXPECT_EQ(fs.ToAbsolutePath("arc:thing"), "arc:thing"); // the newest calls it absolute
    EXPECT_TRUE(fs.IsAbsolutePath("arc:thing"));
    EXPECT_EQ(fs.ToAbsolutePath("plain"), "res:/plain"); // the resolver decides before the local one
    fs.Unmount(&absoluteClaimer);
    fs.Unmount(&resolver);
    EXPECT_EQ(fs.ToAbsolutePath("plain"), "/data/plain");
}

TEST(VirtualFileSystem, ExpandsTildeToHomeDirectory)
{
    VirtualFileSystem fs(kMemFile);
    LocalFileSystemHandler* local = fs.GetLocalHandler();
    const core::string home = static_cast<LocalFileSystemPosix*>(local)->GetHomeDirectory();
    EXPECT_EQ(fs.ToAbsolutePath("~"), home);
    EXPECT_EQ(fs.ToAbsolutePath("~/notes.txt"), home + "/notes.txt");
}

TEST(VirtualFileSystem, KeepsCurrentDirectoryAndReturnsPreviousWhenSet)
{
    VirtualFileSystem& fs = GetFileSystem();
    const core::string original = fs.GetCurrentDirectory();
    EXPECT_EQ(fs.SetCurrentDirectory("/first"), original);
    EXPECT_EQ(fs.SetCurrentDirectory("/second"), "/first");
    EXPECT_EQ(fs.GetCurrentDirectory(), "/second");

    // A folder too long to hold is refused, not cut into another folder's name.
    const std::string tooLong(kCurrentDirectoryCapacity, 'a');
    EXPECT_EQ(fs.SetCurrentDirectory(tooLong.c_str()), "/second");
    EXPECT_EQ(fs.GetCurrentDirectory(), "/second");
    const std::string longest = "/" + std::string(kCurrentDirectoryCapacity - 2, 'b');
    fs.SetCurrentDirectory(longest.c_str());
    EXPECT_EQ(fs.GetCurrentDirectory().size(), kCurrentDirectoryCapacity - 1);
    fs.SetCurrentDirectory(original.c_str());
}

TEST(VirtualFileSystem, DeletesAndEnumeratesThroughThePathsHandler)
{
    TemporaryFolder folder;
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(folder / "a.txt", "a"));
    ASSERT_EQ(mkdir((folder / "sub").c_str(), 0755), 0);
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(folder / "sub/b.txt", "b"));

    VirtualFileSystem& fs = GetFileSystem();
    FileList list(kMemDynamicArray);
    EXPECT_TRUE(fs.Enumerate(folder.Path(), list, true, kEnumerateAll));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_FALSE(fs.Enumerate((folder / "missing").c_str(), list, false, kEnumerateAll));

    EXPECT_TRUE(fs.Delete((folder / "sub").c_str(), true));
    EXPECT_FALSE(FileSystemTestSupport::PathExists(folder / "sub"));
    EXPECT_FALSE(fs.Delete((folder / "sub").c_str(), true));
    EXPECT_TRUE(FileSystemTestSupport::PathExists(folder / "a.txt"));

    FakeHandler fake("vfsdel:/");
    fake.answer = true;
    ASSERT_TRUE(fs.Mount(&fake));
    EXPECT_TRUE(fs.Delete("vfsdel:/x", false));
    EXPECT_EQ(fake.lastCall, "Delete");
    fs.Unmount(&fake);
}

TEST(VirtualFileSystem, MountsMemoryHandlerOnlyWhileAcquired)
{
    VirtualFileSystem fs(kMemFile);
    EXPECT_EQ(fs.FindHandler("mem:/x"), fs.GetRootHandler());
    FileSystemHandler* memory = fs.AcquireMemoryFileSystem();
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(fs.AcquireMemoryFileSystem(), memory); // counted: a second holder gets the same one
    EXPECT_EQ(fs.FindHandler("mem:/x"), memory);
    fs.ReleaseMemoryFileSystem();
    EXPECT_EQ(fs.FindHandler("mem:/x"), memory); // still held once
    fs.ReleaseMemoryFileSystem();
    EXPECT_EQ(fs.FindHandler("mem:/x"), fs.GetRootHandler());
    fs.ReleaseMemoryFileSystem(); // unbalanced: ignored
    EXPECT_EQ(fs.FindHandler("mem:/x"), fs.GetRootHandler());
}

TEST(VirtualFileSystem, ResolvesConcurrentlyWhileHandlersMountAndUnmount)
{
    VirtualFileSystem fs(kMemFile);
    FakeHandler fake("race:/");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread reader(
        [&]
        {
            while (!stop.load())
            {
                FileSystemHandler* found = fs.FindHandler("race:/file");
                if (found != &fake && found != fs.GetRootHandler())
                    ++wrong;
                if (fs.FindHandler("/other") != fs.GetRootHandler())
                    ++wrong;
            }
        });
    for (int i = 0; i < 2000; ++i)
    {
        EXPECT_TRUE(fs.Mount(&fake));
        EXPECT_TRUE(fs.Unmount(&fake));
    }
    stop = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(VirtualFileSystem, ForwardsProgramFolderAndFreeSpaceToLocalHandler)
{
    VirtualFileSystem fs(kMemFile);
    EXPECT_FALSE(fs.GetProgramPath().empty());
    EXPECT_EQ(fs.GetProgramFolder(), fs.GetProgramPath());
    EXPECT_TRUE(fs.GetLastErrorText().empty());
    uint64_t bytes = 0;
    EXPECT_TRUE(fs.GetFreeSpace("/tmp", bytes));
    EXPECT_GT(bytes, 0u);
}

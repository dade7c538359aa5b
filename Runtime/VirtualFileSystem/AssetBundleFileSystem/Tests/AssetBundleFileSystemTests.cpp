/*
 * Checks the handler that serves bundle contents under the "archive:/" prefix, from creation
 * through mounting to unmounting. GetAssetBundleFileSystem hands out one handler, which needs a
 * registered IAssetBundle to come into being but outlives that registration, so the tests share it
 * within a process. The mounting test builds two archives in memory, adds them and reads their
 * files back through the ordinary FileEntry and FileAccessor path. It removes both archives again,
 * because it expects an unmounted handler at its own start.
 */
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestSupport.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <gtest/gtest.h>

namespace AssetBundleFileSystemTests
{
using namespace ArchiveTestAssembler;
using namespace ArchiveTestSupport;

// Stands in for the asset-bundle module's registration for one test.
class RegisteredInterface : public IAssetBundle
{
public:
    // Registration lasts exactly as long as this object, so a test that returns early from a
    // failed ASSERT still leaves no pointer to a dead stack object behind.
    RegisteredInterface() { SetIAssetBundle(this); }
    ~RegisteredInterface() override { SetIAssetBundle(nullptr); }
    const char* GetArchivePrefix() const override { return "archive:/"; }
};

Bytes ReadPath(const char* path)
{
    FileAccessor file;
    if (!file.Open(path, FileOpenMode::Read))
        return Bytes{'<', 'n', 'o', 'n', 'e', '>'};
    Bytes out(size_t(file.GetSize()));
    uint64_t got = 0;
    file.Read(out.size(), out.data(), got);
    // Cut to the count really read, so a short read makes the comparison fail instead of passing
    // zero padding off as content.
    out.resize(size_t(got));
    return out;
}
} // namespace AssetBundleFileSystemTests

TEST(AssetBundleFileSystem, ExistsOnlyOnceTheModuleHasRegisteredItsPrefix)
{
    using namespace AssetBundleFileSystemTests;
    // A handler without a registration can only be left from an earlier test, and then the "not
    // yet created" state can no longer be observed.
    if (GetIAssetBundle() == nullptr && GetAssetBundleFileSystem() != nullptr)
        GTEST_SKIP() << "made by an earlier test of this process";
    EXPECT_EQ(GetAssetBundleFileSystem(), nullptr);
    RegisteredInterface registered;
    AssetBundleFileSystem* handler = GetAssetBundleFileSystem();
    ASSERT_NE(handler, nullptr);
    // A second call must give the same object, not build another handler.
    EXPECT_EQ(GetAssetBundleFileSystem(), handler);
    EXPECT_STREQ(handler->GetPrefix().c_str(), "archive:/");
}

TEST(AssetBundleFileSystem, MountsWithTheFirstBundleAndServesItsFilesUnderThePrefix)
{
    using namespace AssetBundleFileSystemTests;
    RegisteredInterface registered;
    AssetBundleFileSystem* handler = GetAssetBundleFileSystem();
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(handler->IsMounted());
    // Before any bundle, prefixed entries bind to nothing of the archives.
    EXPECT_FALSE(FileEntry("archive:/CAB-1/data").Exists());

    const Bytes first = MakeText(5000, 1);
    const Bytes second = MakeText(7000, 2);
    // The single file entry starts at 0 and covers all 5000 bytes, so reading CAB-1 must give back
    // exactly the text in first.
    Bytes firstBytes = AssembleFS(SplitIntoBlocks(first, 2000, 2), {{0, 5000, 4, "CAB-1"}});
    Bytes secondBytes = AssembleFS(SplitIntoBlocks(second, 2000, 1), {{0, 7000, 4, "CAB-2"}});
    ReaderHandle one, two;
    ASSERT_EQ(ReadHeaderFromMemory(*one, firstBytes, 0, true, false), kArchiveReadDone);
    ASSERT_EQ(ReadHeaderFromMemory(*two, secondBytes, 0, true, false), kArchiveReadDone);

    ASSERT_TRUE(handler->AddArchive(one.get()));
    EXPECT_TRUE(handler->IsMounted());
    EXPECT_TRUE(GetFileSystem().IsMounted(handler));
    ASSERT_TRUE(handler->AddArchive(two.get()));
    // The lookup finds the redirecting handler, but binding an entry goes one step further:
    // FileEntry::SetPath calls its BindEntry, which attaches the entry to the archive file system
    // instead.
    EXPECT_EQ(GetFileSystem().FindHandler("archive:/CAB-1"), handler);
    FileEntry entry("archive:/CAB-1");
    EXPECT_STREQ(entry.GetHandler()->GetName(), "Archive"); // bound to the owned archive file system
    EXPECT_TRUE(entry.Exists());
    EXPECT_TRUE(ReadPath("archive:/CAB-1") == first);
    EXPECT_TRUE(ReadPath("archive:/CAB-2") == second);
    EXPECT_FALSE(FileEntry("archive:/CAB-3").Exists());

    // One archive of two is left, so the mount stays while the files of the removed one vanish at
    // once. Taking out the last archive ends the mount.
    handler->RemoveArchive(one.get());
    EXPECT_TRUE(handler->IsMounted());
    EXPECT_FALSE(FileEntry("archive:/CAB-1").Exists());
    handler->RemoveArchive(two.get());
    EXPECT_FALSE(handler->IsMounted());
    EXPECT_FALSE(GetFileSystem().IsMounted(handler));
}

TEST(AssetBundleFileSystem, AnswersItsOwnOperationsAsARedirectingHandler)
{
    using namespace AssetBundleFileSystemTests;
    RegisteredInterface registered;
    AssetBundleFileSystem* handler = GetAssetBundleFileSystem();
    ASSERT_NE(handler, nullptr);
    // The operations below are called on the handler directly. Going through the entry would reach
    // whichever handler it was bound to.
    FileEntry entry;
    entry.SetPath("archive:/x");
    EXPECT_STREQ(handler->GetName(), "ArchiveRedirect");
    EXPECT_FALSE(handler->Open(entry, FileOpenMode::Read, 0));
    EXPECT_FALSE(handler->Exists(entry));
    EXPECT_FALSE(handler->IsDirectory(entry));
    EXPECT_FALSE(handler->CreateDirectory(entry));
    EXPECT_FALSE(handler->Delete(entry, true));
    EXPECT_EQ(handler->GetSize(entry), 0u);
    EXPECT_FALSE(handler->ExistsForFlags(entry, 0));
    // Reads the error left after the whole run of calls above, so it does not tell which of them
    // set it.
    EXPECT_EQ(entry.GetLastError(), FileSystemError::NotSupported);
    EXPECT_TRUE(handler->HandlesPath("archive:/a/b"));
    // The prefix includes the slash, so "archive:" alone is not claimed.
    EXPECT_FALSE(handler->HandlesPath("archive:"));
    EXPECT_STREQ(handler->ToAbsolutePath("archive:/a").c_str(), "archive:/a");
    // A path without the prefix gets it put in front, while one that already has it, as above,
    // comes back unchanged.
    EXPECT_STREQ(handler->ToAbsolutePath("a").c_str(), "archive:/a");
    FileList list(kMemDynamicArray);
    uint64_t total = 0;
    EXPECT_FALSE(handler->Enumerate("archive:/", list, true, total, 0));
}

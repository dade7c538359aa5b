/*
 * Exercises the asset catalog handler against a temporary folder laid out as an application
 * bundle. Each test builds a MountedCatalog, which writes the assets and mounts the handler, then
 * either calls the handler directly on file entries or goes through the file accessor or a handler
 * chain. Entries are declared after the fixture, so they are destroyed while the handler is still
 * alive and mounted.
 */
#include "PlatformDependent/PlatformServices/AssetCatalogFileSystemHandler.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace AssetCatalogTests
{
// A catalog with two data assets, mounted as "res:" while the fixture lives.
struct MountedCatalog
{
    FoundationTestFolder folder;
    // Declared after the folder, so it is destroyed first, while the asset files still exist.
    AssetCatalogFileSystemHandler handler{"res:"};

    MountedCatalog()
    {
        folder.Write("App/DataAssets/greeting", "hello, catalog");
        folder.Write("App/DataAssets/levels/first", std::string(3000, 'L'));
        // Placed beside DataAssets rather than in it, as a real file that a "../outside" path must
        // not reach.
        folder.Write("App/outside", "not in the catalog");
        EXPECT_TRUE(GetFileSystem().Mount(&handler));
    }
    // Runs before the members are destroyed, so the file system does not keep a pointer to a dead
    // handler.
    ~MountedCatalog() { GetFileSystem().Unmount(&handler); }
};

std::string ReadAll(FileEntry& entry, AssetCatalogFileSystemHandler& handler)
{
    std::string out;
    char buffer[512];
    uint64_t read = 0;
    // Stops on a failed read or one of zero bytes, so the helper copes with either way of
    // signalling the end.
    while (handler.Read(entry, sizeof(buffer), buffer, read) && read > 0)
        out.append(buffer, read);
    return out;
}
} // namespace AssetCatalogTests

TEST(AssetCatalogFileSystemHandler, OpensTheSameAssetWhateverTheSlashesAfterThePrefix)
{
    using namespace AssetCatalogTests;
    MountedCatalog catalog;
    for (const char* path : {"res:/greeting", "res:greeting", "res://greeting"})
    {
        SCOPED_TRACE(path);
        FileEntry entry(path);
        // The entry finds its handler from the path, which works because the fixture mounted it
        // under the same prefix.
        ASSERT_EQ(entry.GetHandler(), &catalog.handler);
        ASSERT_TRUE(catalog.handler.Open(entry, FileOpenMode::Read, kFileOpenNoOptions));
        EXPECT_EQ(ReadAll(entry, catalog.handler), "hello, catalog");
        EXPECT_TRUE(catalog.handler.Close(entry));
        EXPECT_FALSE(catalog.handler.Close(entry)) << "nothing left to close";
    }
    FileEntry nested("res:/levels/first");
    EXPECT_TRUE(catalog.handler.Exists(nested));
    // No Open came before this, so the length has to come from looking the asset up by name.
    EXPECT_EQ(catalog.handler.GetSize(nested), 3000u) << "the size without opening";
}

TEST(AssetCatalogFileSystemHandler, RefusesEveryModeButReadAndEveryWrite)
{
    using namespace AssetCatalogTests;
    MountedCatalog catalog;
    for (FileOpenMode mode : {FileOpenMode::Write, FileOpenMode::ReadWrite, FileOpenMode::Append})
    {
        FileEntry entry("res:/greeting");
        EXPECT_FALSE(catalog.handler.Open(entry, mode, kFileOpenNoOptions));
        // A refused open must leave no handle behind, or the entry would count as open.
        EXPECT_EQ(entry.GetOpenHandle(), nullptr);
    }
    FileEntry entry("res:/greeting");
    // Opened for reading first, so the refusals below come from the operations themselves and not
    // from an unopened entry.
    ASSERT_TRUE(catalog.handler.Open(entry, FileOpenMode::Read, kFileOpenNoOptions));
    uint64_t written = 0;
    EXPECT_FALSE(catalog.handler.Write(entry, 1, "x", written));
    EXPECT_FALSE(catalog.handler.SetSize(entry, 0));
    EXPECT_FALSE(catalog.handler.Delete(entry, false));
    EXPECT_FALSE(catalog.handler.CreateDirectory(entry));
    FileList list;
    uint64_t total = 0;
    EXPECT_FALSE(catalog.handler.Enumerate("res:/", list, true, total, kEnumerateAll));
    EXPECT_STREQ(catalog.handler.GetName(), "AssetCatalog");
}

TEST(AssetCatalogFileSystemHandler, FindsNoAssetOutsideTheCatalog)
{
    using namespace AssetCatalogTests;
    MountedCatalog catalog;
    // "res:/levels/../greeting" would resolve to an existing asset, yet it must fail too: a name
    // containing ".." is refused, not simplified. The last two paths leave an empty asset name.
    for (const char* path : {"res:/missing", "res:/../outside", "res:/levels/../greeting", "res:/", "res:"})
    {
        SCOPED_TRACE(path);
        FileEntry entry(path);
        EXPECT_FALSE(catalog.handler.Exists(entry));
        EXPECT_FALSE(catalog.handler.Open(entry, FileOpenMode::Read, kFileOpenNoOptions));
        EXPECT_EQ(catalog.handler.GetSize(entry), 0u);
    }
}

TEST(AssetCatalogFileSystemHandler, SeeksWithinTheAssetAndReadsPastTheEndAsEmpty)
{
    using namespace AssetCatalogTests;
    MountedCatalog catalog;
    FileEntry entry("res:/greeting");
    ASSERT_TRUE(catalog.handler.Open(entry, FileOpenMode::Read, kFileOpenNoOptions));
    // The length of "hello, catalog"; the expected positions below depend on it.
    const uint64_t length = 14;
    struct Case
    {
        int64_t offset;
        FileSeekOrigin origin;
        bool ok;
        uint64_t position;
    };
    // The cases run in order on one entry, each starting where the last one left off: 7, then 7 +
    // 2 = 9, then 9 - 9 = 0. From 0, moving by -1 wraps to a huge unsigned target and fails
    // without moving. Position 14, the end itself, is allowed while 15 is not, 4 from the end
    // gives 10, and the unknown origin 9 returns to 0. Reordering the cases changes the expected
    // values.
    const Case cases[] = {
        {7, FileSeekOrigin::Begin, true, 7},
        {2, FileSeekOrigin::Current, true, 9},
        {-9, FileSeekOrigin::Current, true, 0},
        {-1, FileSeekOrigin::Current, false, 0},
        {static_cast<int64_t>(length), FileSeekOrigin::Begin, true, length},
        {static_cast<int64_t>(length) + 1, FileSeekOrigin::Begin, false, length},
        {4, FileSeekOrigin::End, true, length - 4}, // counts back from the end
        {0, static_cast<FileSeekOrigin>(9), true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << static_cast<int>(c.origin));
        EXPECT_EQ(catalog.handler.Seek(entry, c.offset, c.origin), c.ok);
        EXPECT_EQ(catalog.handler.GetPosition(entry), c.position);
    }
    char buffer[8];
    // Starts at a value no read here can give, so the checks show that the call really sets the
    // count.
    uint64_t read = 99;
    // Position 10 leaves 14 - 10 = 4 bytes, fewer than the 8 asked for; the short read still
    // succeeds.
    ASSERT_TRUE(catalog.handler.ReadAt(entry, 10, sizeof(buffer), buffer, read));
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "alog");
    ASSERT_TRUE(catalog.handler.ReadAt(entry, 40, sizeof(buffer), buffer, read));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(catalog.handler.GetPosition(entry), 40u) << "a read beyond the end still moves the position";
    catalog.handler.Close(entry);
    // After closing, the entry has no open asset, so seeking fails and the position reads as 0
    // instead of the earlier 40.
    EXPECT_FALSE(catalog.handler.Seek(entry, 0, FileSeekOrigin::Begin));
    EXPECT_EQ(catalog.handler.GetPosition(entry), 0u);
}

TEST(AssetCatalogFileSystemHandler, ReadsThroughTheVirtualFileSystem)
{
    using namespace AssetCatalogTests;
    MountedCatalog catalog;
    FileAccessor file;
    // Goes through the mounted file system by path, so this also covers choosing the handler by
    // prefix.
    ASSERT_TRUE(file.Open("res:/levels/first", FileOpenMode::Read));
    EXPECT_EQ(file.GetSize(), 3000u);
    std::string contents(3000, '\0');
    uint64_t read = 0;
    ASSERT_TRUE(file.Read(contents.size(), &contents[0], read));
    EXPECT_EQ(read, 3000u);
    EXPECT_EQ(contents, std::string(3000, 'L'));
    EXPECT_TRUE(file.Close());
    // A bare name gains the prefix and one slash.
    EXPECT_EQ(catalog.handler.ToAbsolutePath("greeting"), "res:/greeting");
    EXPECT_TRUE(catalog.handler.IsAbsolutePath("res:/x"));
    EXPECT_FALSE(catalog.handler.HandlesPath("re:/x"));
}

TEST(AssetCatalogFileSystemHandler, RefusesTheFileRegionSoTheChainAsksTheNextHandler)
{
    using namespace AssetCatalogTests;
    MountedCatalog catalog;
    FileEntry entry("res:/greeting");
    core::string path;
    uint64_t offset = 0;
    uint64_t size = 0;
    EXPECT_FALSE(catalog.handler.GetFileLocation(entry, path, offset, size));
    EXPECT_EQ(entry.GetLastError(), FileSystemError::NotSupported);
    // Pins the numeric value as well as the name, so renumbering the error codes fails here.
    EXPECT_EQ(static_cast<uint32_t>(entry.GetLastError()), 15u);

    // Added after a handler that maps the entry, the catalog is asked first and the older one answers.
    FileSystemTestSupport::FakeHandler older("res:");
    // Makes the fake handler report success, so the chain has an answer to find after the catalog
    // refuses.
    older.answer = true;
    HandlerChain chain;
    chain.AddHandler(&older);
    chain.AddHandler(&catalog.handler);
    FileEntry chained("res:/greeting");
    EXPECT_TRUE(chain.GetFileLocation(chained, path, offset, size));
    // The refusal stays recorded on the entry although the chain succeeded, which shows that the
    // catalog was asked before the older handler.
    EXPECT_EQ(chained.GetLastError(), FileSystemError::NotSupported);
}

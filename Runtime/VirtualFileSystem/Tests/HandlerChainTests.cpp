/*
 * Checks how a HandlerChain shares work between its sub-handlers, mostly with two recording
 * FakeHandlers and, for failed opens, with two real local handlers. The chain asks from the last
 * added handler back to the first. Operations such as Delete stop at the first handler that
 * succeeds, queries about one file go to the handler that holds it, and enumeration gathers
 * records from both. Entries start out bound to the chain; a successful Open rebinds them to the
 * sub-handler, so later reads and closes go past the chain.
 */
#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

using FileSystemTestSupport::FakeHandler;
using FileSystemTestSupport::TemporaryFolder;

namespace HandlerChainTests
{
// A chain as the file system builds it: the device first, the archive second.
struct ChainFixture
{
    // An empty prefix matches every path, since the fake compares zero characters, so neither
    // handler is ruled out by its prefix.
    FakeHandler device{"", "Device"};
    FakeHandler archive{"", "Archive"};
    // Declared after the two handlers, so it is destroyed before the objects whose addresses it
    // was given.
    HandlerChain chain;
    ChainFixture()
    {
        // The order of these calls decides the results below: the archive is added last, so it is
        // asked first and shadows the device.
        chain.AddHandler(&device);
        chain.AddHandler(&archive);
    }
    // An entry bound to the chain, as an entry resolved to a chain root would be.
    FileEntry Entry(const char* path)
    {
        FileEntry entry(path);
        chain.BindEntry(entry);
        return entry;
    }
};
} // namespace HandlerChainTests

using HandlerChainTests::ChainFixture;

TEST(HandlerChain, AsksTheLastAddedHandlerFirstWhenTheFirstSuccessDecides)
{
    ChainFixture f;
    f.archive.answer = true;
    f.device.answer = true;
    FileEntry entry = f.Entry("/x");
    EXPECT_TRUE(f.chain.CreateDirectory(entry));
    EXPECT_EQ(f.archive.lastCall, "CreateDirectory");
    EXPECT_EQ(f.device.lastCall, ""); // never asked: the archive already succeeded

    // With the archive refusing, the chain has to go on to the device. Both lastCall values change
    // to "Delete", which shows that the refusal came first and did not end the search.
    f.archive.answer = false;
    EXPECT_TRUE(f.chain.Delete(entry, false));
    EXPECT_EQ(f.archive.lastCall, "Delete");
    EXPECT_EQ(f.device.lastCall, "Delete");

    f.device.answer = false;
    EXPECT_FALSE(f.chain.Delete(entry, false));
    EXPECT_FALSE(HandlerChain().Delete(entry, false)); // an empty chain
}

TEST(HandlerChain, SendsQueriesAboutOneFileToTheHandlerThatHoldsIt)
{
    ChainFixture f;
    f.device.AddFile("/on-device", 11);
    f.archive.AddFile("/in-archive", 22);
    f.device.AddFile("/both", 33);
    f.archive.AddFile("/both", 44);

    FileEntry onDevice = f.Entry("/on-device");
    FileEntry inArchive = f.Entry("/in-archive");
    FileEntry both = f.Entry("/both");
    FileEntry nowhere = f.Entry("/nowhere");
    EXPECT_EQ(f.chain.GetSize(onDevice), 11u);
    EXPECT_EQ(f.chain.GetSize(inArchive), 22u);
    EXPECT_EQ(f.chain.GetSize(both), 44u); // the archive shadows the device
    EXPECT_EQ(f.chain.GetSize(nowhere), 0u);
    // FakeHandler answers 42 for whatever entry it is given, so a 0 here proves that the chain
    // asked neither handler about a file that neither holds.
    EXPECT_EQ(f.chain.GetLastModified(nowhere), 0);
    EXPECT_EQ(f.chain.GetLastModified(onDevice), 42);
    EXPECT_FALSE(f.chain.IsDirectory(nowhere));
    EXPECT_TRUE(f.chain.Exists(inArchive));
    EXPECT_FALSE(f.chain.Exists(nowhere));
}

TEST(HandlerChain, KeepsTheFirstChangedAbsolutePath)
{
    ChainFixture f;
    EXPECT_EQ(f.chain.ToAbsolutePath("rel"), "rel"); // nobody changes it
    EXPECT_EQ(HandlerChain().ToAbsolutePath("rel"), "rel");
    // The fake prepends its prefix to a relative path, so "rel" becomes "/device/rel". The archive
    // is asked first but still returns "rel" unchanged, and the chain takes that as no answer and
    // moves on.
    f.device.resolvedPrefix = "/device/";
    EXPECT_EQ(f.chain.ToAbsolutePath("rel"), "/device/rel");
    f.archive.resolvedPrefix = "archive:/";
    EXPECT_EQ(f.chain.ToAbsolutePath("rel"), "archive:/rel");
    EXPECT_FALSE(f.chain.ResolvesRelativePaths("rel"));
}

TEST(HandlerChain, CollectsEveryHandlersRecordsWhenEnumerating)
{
    ChainFixture f;
    f.device.AddFile("/d/one");
    f.archive.AddFile("/d/two");
    f.archive.AddFile("/d/three");
    FileList list(kMemDynamicArray);
    uint64_t total = 0;
    EXPECT_TRUE(f.chain.Enumerate("/d", list, false, total, kEnumerateAll));
    // Two records from the archive plus one from the device. The chain keeps going after the
    // archive's success, unlike in the first-success operations.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_STREQ(list[0].path, "/d/two"); // newest handler first
    EXPECT_STREQ(list[2].path, "/d/one");

    ChainFixture empty;
    FileList none(kMemDynamicArray);
    EXPECT_FALSE(empty.chain.Enumerate("/d", none, false, total, kEnumerateAll));
}

TEST(HandlerChain, LeavesOpenFilesToTheSubHandlerThatOpenedThem)
{
    ChainFixture f;
    // The archive keeps its default answer of false, so its Open is counted once and refused
    // before the device accepts.
    f.device.answer = true;
    FileAccessor accessor;
    FileEntry entry = f.Entry("/file");
    ASSERT_TRUE(accessor.Open(entry, FileOpenMode::Read));
    EXPECT_EQ(accessor.GetEntry().GetHandler(), &f.device); // rebound by the device's Open
    EXPECT_EQ(f.archive.openCount, 1);
    EXPECT_TRUE(accessor.Close());
    EXPECT_EQ(f.device.closeCount, 1);

    // The chain's own open-file operations are never the ones that act.
    uint64_t count = 7;
    // The count starts at 7 so that the 0 expected below must have been written by the failing
    // Read.
    char byte = 0;
    EXPECT_FALSE(f.chain.Read(entry, 1, &byte, count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(f.chain.Close(entry));
    EXPECT_FALSE(f.chain.Touch(entry));
}

TEST(HandlerChain, ReleasesAFailedOpensHandleBeforeAskingTheNextHandler)
{
    TemporaryFolder folder;
    const std::string present = folder / "present";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(present, "chain"));

    // The device's failed open leaves its -1 cell in the entry; the chain frees it before asking
    // on, so nothing leaks (the sanitizer build checks) and the last error is the device's.
    LocalFileSystemPosix device;
    // Added last, so this handler is asked first. The missing file fails here and then in device;
    // the present file opens here and device is not needed.
    LocalFileSystemPosix second;
    HandlerChain chain;
    chain.AddHandler(&device);
    chain.AddHandler(&second);
    FileAccessor accessor;
    FileEntry missing((folder / "missing").c_str());
    chain.BindEntry(missing);
    EXPECT_FALSE(accessor.Open(missing, FileOpenMode::Read));
    EXPECT_EQ(accessor.GetEntry().GetOpenHandle(), nullptr);
    EXPECT_EQ(accessor.GetEntry().GetLastError(), FileSystemError::NotFound);

    FileEntry found(present.c_str());
    chain.BindEntry(found);
    ASSERT_TRUE(accessor.Open(found, FileOpenMode::Read));
    EXPECT_EQ(accessor.GetEntry().GetHandler(), &second);
    char buffer[8] = {};
    // The buffer has room for 8 bytes but the file holds 5, so the read succeeds short and the
    // string is built from the returned count.
    uint64_t read = 0;
    EXPECT_TRUE(accessor.Read(sizeof(buffer), buffer, read));
    EXPECT_EQ(std::string(buffer, read), "chain");
    EXPECT_TRUE(accessor.Close());
}

TEST(HandlerChain, NamesItselfAndBindsEntriesToItself)
{
    HandlerChain chain;
    EXPECT_STREQ(chain.GetName(), "Chain");
    FileEntry entry;
    chain.BindEntry(entry);
    EXPECT_EQ(entry.GetHandler(), &chain);
    EXPECT_EQ(entry.GetAccessor(), &chain);
    EXPECT_FALSE(chain.SetReadOnly(entry, true));
    EXPECT_EQ(entry.GetLastError(), FileSystemError::NotSupported);
}

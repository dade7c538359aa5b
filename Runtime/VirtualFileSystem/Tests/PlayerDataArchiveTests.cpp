// The player data archive: installed into the process's file system in front of the device, as
// the player's start-up does, and removed again.
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

namespace PlayerDataArchiveTests
{
using namespace ArchiveTestAssembler;
using FileSystemTestSupport::TemporaryFolder;

// Removes whatever a test installed, so the process's file system is left as it was.
struct InstalledArchiveGuard
{
    ~InstalledArchiveGuard() { GetFileSystem().RemovePlayerDataArchive(); }
};

std::string ReadPath(const std::string& path)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), FileOpenMode::Read))
        return "<none>";
    std::string out(size_t(file.GetSize()), '\0');
    uint64_t got = 0;
    file.Read(out.size(), out.data(), got);
    out.resize(size_t(got));
    return out;
}
} // namespace PlayerDataArchiveTests

TEST(VirtualFileSystem, InstallsPlayerDataArchiveInFrontOfTheDevice)
{
    using namespace PlayerDataArchiveTests;
    InstalledArchiveGuard guard;
    TemporaryFolder folder;
    const Bytes level = MakeText(4000, 1);
    const Bytes settings = MakeText(900, 2);
    const Bytes archive = AssembleFS(SplitIntoBlocks(level, 1500, 2), {{0, 3100, 4, "level0"}, {3100, 900, 0, "loose"}});
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(folder / "data.quarn3d", std::string(archive.begin(), archive.end())));
    // A loose file of the same name on the device is hidden by the archive's.
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(folder / "loose", "from the device"));
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(folder / "only-loose", "device only"));

    VirtualFileSystem& fs = GetFileSystem();
    LogCapture capture;
    ASSERT_TRUE(fs.InstallPlayerDataArchive(folder.Path(), (folder / "data.quarn3d").c_str()));
    EXPECT_EQ(capture.GetConsoleText(), core::string(("Loading player data from " + (folder / "data.quarn3d") + "\n").c_str()));
    EXPECT_STREQ(fs.GetRootHandler()->GetName(), "Chain");
    EXPECT_EQ(ReadPath(folder / "level0"), std::string(level.begin(), level.begin() + 3100));
    EXPECT_EQ(ReadPath(folder / "loose"), std::string(level.begin() + 3100, level.end()));
    EXPECT_EQ(ReadPath(folder / "only-loose"), "device only");

    // A second installation reuses the handler and the chain.
    ArchiveFileSystem* handler = fs.GetPlayerDataHandler();
    FileSystemHandler* chain = fs.GetRootHandler();
    const Bytes other = AssembleFS(SplitIntoBlocks(settings, 900, 0), {{0, 900, 0, "settings"}});
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(folder / "other.quarn3d", std::string(other.begin(), other.end())));
    ASSERT_TRUE(fs.InstallPlayerDataArchive(folder.Path(), (folder / "other.quarn3d").c_str()));
    EXPECT_EQ(fs.GetPlayerDataHandler(), handler);
    EXPECT_EQ(fs.GetRootHandler(), chain);
    EXPECT_EQ(ReadPath(folder / "settings"), std::string(settings.begin(), settings.end()));

    fs.RemovePlayerDataArchive();
    EXPECT_STREQ(fs.GetRootHandler()->GetName(), "Local");
    EXPECT_EQ(fs.GetPlayerDataHandler(), nullptr);
    EXPECT_EQ(ReadPath(folder / "loose"), "from the device");
}

TEST(VirtualFileSystem, SaysNothingAndKeepsTheRootWhenThereIsNoPlayerDataArchive)
{
    using namespace PlayerDataArchiveTests;
    InstalledArchiveGuard guard;
    TemporaryFolder folder;
    LogCapture capture;
    EXPECT_FALSE(GetFileSystem().InstallPlayerDataArchive(folder.Path(), (folder / "data.quarn3d").c_str()));
    EXPECT_TRUE(capture.GetConsoleText().empty());
    EXPECT_EQ(capture.GetEntries().size(), 0u);
    EXPECT_STREQ(GetFileSystem().GetRootHandler()->GetName(), "Local");
}

TEST(VirtualFileSystem, PrintsBothLinesAndKeepsTheChainWhenThePlayerDataArchiveIsUnreadable)
{
    using namespace PlayerDataArchiveTests;
    InstalledArchiveGuard guard;
    TemporaryFolder folder;
    const std::string path = folder / "data.quarn3d";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, "this is not an archive"));
    LogCapture capture;
    EXPECT_FALSE(GetFileSystem().InstallPlayerDataArchive(folder.Path(), path.c_str()));
    const std::string console = capture.GetConsoleText().c_str();
    EXPECT_NE(console.find("Loading player data from " + path + "\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Failed to install Player data archive: " + path + "!\n"), std::string::npos) << console;
    EXPECT_STREQ(GetFileSystem().GetRootHandler()->GetName(), "Chain");
}

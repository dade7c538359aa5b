#include "PlatformDependent/iPhonePlayer/FileBackupFlags.h"

#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace FileBackupFlagsTests
{
// A file of its own in the temporary folder, removed at the end.
struct TemporaryFile
{
    std::string path;
    TemporaryFile()
    {
        std::string pattern = TestFolders::TemporaryFolder() + "/quarn-backup-XXXXXX";
        const int descriptor = mkstemp(pattern.data());
        EXPECT_GE(descriptor, 0);
        if (descriptor >= 0)
            close(descriptor);
        path = pattern;
    }
    ~TemporaryFile() { unlink(path.c_str()); }
    bool HasAttribute() const
    {
        unsigned char byte = 0;
        return getxattr(path.c_str(), iphone::kBackupExclusionAttribute, &byte, 1) == 1;
    }
};

bool SupportsUserAttributes(const std::string& path)
{
    const unsigned char byte = 0;
    if (setxattr(path.c_str(), "user.quarn.probe", &byte, 1, 0) != 0)
        return errno != ENOTSUP;
    removexattr(path.c_str(), "user.quarn.probe");
    return true;
}
} // namespace FileBackupFlagsTests

using FileBackupFlagsTests::TemporaryFile;

TEST(FileBackupFlags, ExcludesOrIncludesOnlyForTheMaskAndValuePairsThatAct)
{
    TemporaryFile file;
    if (!FileBackupFlagsTests::SupportsUserAttributes(file.path))
        GTEST_SKIP() << "the temporary folder keeps no user extended attributes here";

    struct Case
    {
        uint32_t mask;
        uint32_t value;
        bool startsExcluded;
        bool endsExcluded;
    };
    const Case cases[] = {
        {3, 3, false, true},                                              // a move's backup flags
        {10, 10, false, true},                                            // bit 3 in both
        {11, 3, false, true},  {1, 1, false, true},  {8, 0, true, false}, // mask bit 3 alone acts: includes again
        {9, 0, true, false},   {1, 0, true, true},   // mask bit 0 without a value bit and without bit 3: no change
        {2, 2, true, true},                          // bits that are not about the backup: no change
        {4, 0, false, false},  {0, 1, false, false}, // a value without a mask bit: no change
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " value " << c.value);
        if (c.startsExcluded)
            ASSERT_TRUE(iphone::SetFileFlags(file.path.c_str(), 1, 1));
        else
            ASSERT_TRUE(iphone::SetFileFlags(file.path.c_str(), 8, 0));
        ASSERT_EQ(file.HasAttribute(), c.startsExcluded);
        EXPECT_TRUE(iphone::SetFileFlags(file.path.c_str(), c.mask, c.value));
        EXPECT_EQ(file.HasAttribute(), c.endsExcluded);
        EXPECT_EQ(iphone::IsExcludedFromBackup(file.path.c_str()), c.endsExcluded);
    }
}

TEST(FileBackupFlags, StoresTheSingleByteOneUnderTheUserNamespace)
{
    TemporaryFile file;
    if (!FileBackupFlagsTests::SupportsUserAttributes(file.path))
        GTEST_SKIP() << "the temporary folder keeps no user extended attributes here";
    ASSERT_TRUE(iphone::SetFileFlags(file.path.c_str(), 3, 3));
    unsigned char bytes[4] = {};
    EXPECT_EQ(getxattr(file.path.c_str(), "user.com.apple.MobileBackup", bytes, sizeof(bytes)), 1);
    EXPECT_EQ(bytes[0], 1);
}

TEST(FileBackupFlags, SucceedsWhenTheFileIsAlreadyInTheStateAskedFor)
{
    TemporaryFile file;
    // Removing an attribute that is not there leaves the file included, as asked.
    EXPECT_TRUE(iphone::SetFileFlags(file.path.c_str(), 8, 0));
    EXPECT_TRUE(iphone::SetFileFlags(file.path.c_str(), 8, 0));
}

TEST(FileBackupFlags, FailsForAMissingFileWhenItActs)
{
    EXPECT_FALSE(iphone::SetFileFlags("/tmp/quarn-backup-no-such-file", 3, 3));
    EXPECT_FALSE(iphone::SetFileFlags("/tmp/quarn-backup-no-such-file", 8, 0));
    EXPECT_TRUE(iphone::SetFileFlags("/tmp/quarn-backup-no-such-file", 1, 0)); // does not act
    EXPECT_FALSE(iphone::SetFileFlags(nullptr, 3, 3));
    EXPECT_FALSE(iphone::IsExcludedFromBackup("/tmp/quarn-backup-no-such-file"));
}

TEST(FileBackupFlags, CountsAFileSystemWithoutAttributesAsSuccess)
{
    // /proc refuses user attributes with ENOTSUP; /dev/shm is tmpfs, which may or may not keep them.
    errno = 0;
    const unsigned char byte = 1;
    if (setxattr("/proc/self/comm", iphone::kBackupExclusionAttribute, &byte, 1, 0) == 0 || errno != ENOTSUP)
        GTEST_SKIP() << "no file system here refuses user attributes with ENOTSUP";
    EXPECT_TRUE(iphone::SetFileFlags("/proc/self/comm", 3, 3));
    EXPECT_TRUE(iphone::SetFileFlags("/proc/self/comm", 8, 0));
}

// The whole-file image of a side file: every byte in memory, aligned; a missing file is reported.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/ResourceImage.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// Loads a side file through ResourceImage's constructor and checks the bytes, the alignment and
// the completeness flag it leaves behind. The log is captured from before the constructor runs,
// because loading and its error report both happen there.
TEST(ResourceImage, HoldsEveryByteOfTheFileAlignedWhenRead)
{
    std::string path = TestFolders::TemporaryFolder() + "/quarn-resource-image-XXXXXX";
    // mkstemp writes the chosen name over the X characters, so path must be writable and is valid
    // for the image only after this call.
    const int descriptor = mkstemp(path.data());
    ASSERT_GE(descriptor, 0);
    std::vector<uint8_t> bytes(10007);
    // The pattern repeats only after 256 bytes, so data shifted by less than that fails the
    // comparison.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    ASSERT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(descriptor);

    LogCapture capture;
    ResourceImage image{core::string(path)};
    EXPECT_TRUE(image.IsComplete());
    ASSERT_EQ(image.GetSize(), bytes.size());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetData()) % 16, 0u);
    EXPECT_EQ(std::vector<uint8_t>(image.GetData(), image.GetData() + image.GetSize()), bytes);
    EXPECT_TRUE(capture.GetEntries().empty());
    unlink(path.c_str());
}

TEST(ResourceImage, ReportsTheFileAndKeepsAnEmptyImageWhenTheFileIsMissing)
{
    LogCapture capture;
    ResourceImage image{core::string("/nonexistent/quarn/level0.resource")};
    EXPECT_FALSE(image.IsComplete());
    EXPECT_EQ(image.GetSize(), 0u);
    // Even an empty image gives a usable pointer, so callers must go by the size or IsComplete.
    EXPECT_NE(image.GetData(), nullptr);
    EXPECT_TRUE(capture.HasEntryContaining(
        "Resource image couldn't be loaded completely: '/nonexistent/quarn/level0.resource'"));
}

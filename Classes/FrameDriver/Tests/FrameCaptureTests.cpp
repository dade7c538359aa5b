// The frame capture's two sources: the pixels a present hands over for the frame it was told to
// expect, and the back-buffer reader for every other requested frame.
#include "Classes/FrameDriver/FrameCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace FrameCaptureTestsCpp
{
int g_Reads = 0;

// A 4 x 2 back buffer of one grey.
bool ReadBackBuffer(std::vector<uint8_t>& rgba, int32_t& width, int32_t& height)
{
    ++g_Reads;
    width = 4;
    height = 2;
    rgba.assign(static_cast<size_t>(width * height * 4), 128);
    return true;
}

std::string FramePath(const char* name)
{
    return testing::TempDir() + "frame-capture-" + name + ".png";
}

bool FileExists(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    fclose(file);
    return true;
}
} // namespace FrameCaptureTestsCpp

using namespace FrameCaptureTestsCpp;

TEST(FrameCapture, SavesThePresentedPixelsOfTheExpectedFrameAndReadsTheBackBufferOtherwise)
{
    struct Case
    {
        const char* what;
        bool expect;   // the frame's present was told to hand its pixels over
        bool handOver; // and did
        int reads;     // back-buffer reads
    };
    const Case cases[] = {
        {"presented and handed over", true, true, 0},
        {"expected but not presented (drawn and not shown)", true, false, 1},
        {"not expected: a hand-over is dropped", false, true, 1},
    };
    for (const Case& c : cases)
    {
        const std::string path = FramePath("case");
        std::remove(path.c_str());
        FrameCapture capture;
        capture.SetBackBufferReader(&ReadBackBuffer);
        capture.SetRequests({ScreenshotRequest{3, path}});
        g_Reads = 0;
        if (c.expect)
            EXPECT_TRUE(capture.ExpectPresentedFrame(3)) << c.what;
        EXPECT_EQ(capture.IsPresentedFrameWanted(), c.expect) << c.what;
        if (c.handOver)
            capture.TakePresentedFrame(std::vector<uint8_t>(2 * 2 * 4, 255), 2, 2);
        EXPECT_EQ(capture.IsPresentedFrameWanted(), c.expect && !c.handOver) << c.what << ": one hand-over a frame";
        capture.CaptureFrame(3);
        EXPECT_FALSE(capture.IsPresentedFrameWanted()) << c.what << ": a later present hands nothing over";
        EXPECT_EQ(g_Reads, c.reads) << c.what;
        EXPECT_EQ(capture.GetSavedCount(), 1u) << c.what;
        EXPECT_TRUE(FileExists(path)) << c.what;
        EXPECT_TRUE(capture.Finish(3)) << c.what;
        std::remove(path.c_str());
    }
}

TEST(FrameCapture, AFrameNoRequestWantsIsNotExpectedAndAnEarlierHandOverServesNoLaterFrame)
{
    const std::string first = FramePath("first");
    const std::string second = FramePath("second");
    FrameCapture capture;
    capture.SetBackBufferReader(&ReadBackBuffer);
    capture.SetRequests({ScreenshotRequest{2, first}, ScreenshotRequest{5, second}});
    g_Reads = 0;
    EXPECT_FALSE(capture.WantsFrame(1));
    EXPECT_TRUE(capture.WantsFrame(2));
    EXPECT_FALSE(capture.ExpectPresentedFrame(1));
    EXPECT_FALSE(capture.IsPresentedFrameWanted());
    capture.TakePresentedFrame(std::vector<uint8_t>(4, 0), 1, 1); // nobody asked: dropped
    ASSERT_TRUE(capture.ExpectPresentedFrame(2));
    capture.TakePresentedFrame(std::vector<uint8_t>(4, 0), 1, 1);
    capture.CaptureFrame(2);
    EXPECT_EQ(g_Reads, 0);
    // Frame 5 was expected and not presented: its capture reads the back buffer, not frame 2's pixels.
    ASSERT_TRUE(capture.ExpectPresentedFrame(5));
    capture.CaptureFrame(5);
    EXPECT_EQ(g_Reads, 1);
    EXPECT_EQ(capture.GetSavedCount(), 2u);
    EXPECT_TRUE(capture.Finish(5));
    std::remove(first.c_str());
    std::remove(second.c_str());
}

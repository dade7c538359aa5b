// The player's "-frames" option: a valid count chooses stepped mode; anything else is reported.
#include "Classes/FrameDriver/PlayerFrameOptions.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Bootstrap/Argv.h"

#include <gtest/gtest.h>

TEST(PlayerFrameOptions, FramesOptionChoosesSteppedModeOnlyForAValidCount)
{
    struct Case
    {
        std::vector<const char*> argv;
        bool valid;
        FrameDriverMode mode;
        int64_t frames;
    };
    const Case cases[] = {
        {{"player"}, true, FrameDriverMode::RealTime, -1},
        {{"player", "-frames", "120"}, true, FrameDriverMode::Stepped, 120},
        {{"player", "-Frames", "0"}, true, FrameDriverMode::Stepped, 0},
        {{"player", "-frames", "100000000"}, true, FrameDriverMode::Stepped, 100000000},
        {{"player", "-frames", "100000001"}, false, FrameDriverMode::RealTime, -1},
        {{"player", "-frames", "-1"}, false, FrameDriverMode::RealTime, -1},
        {{"player", "-frames", "12x"}, false, FrameDriverMode::RealTime, -1},
        {{"player", "-frames"}, false, FrameDriverMode::RealTime, -1},
        {{"player", "-frames", "-batchmode"}, false, FrameDriverMode::RealTime, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.argv.size() > 2 ? c.argv[2] : "(no value)"));
        ParseCommandLineOptions(static_cast<int>(c.argv.size()), c.argv.data());
        LogCapture log;
        PlayerFrameOptions options;
        EXPECT_EQ(ReadPlayerFrameOptions(options), c.valid);
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.frameCount, c.frames);
        EXPECT_EQ(log.HasEntryContaining("Command line option -frames"), !c.valid);
    }
    ParseCommandLineOptions(0, nullptr);
}

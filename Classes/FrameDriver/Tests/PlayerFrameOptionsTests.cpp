// The player's "-frames" option: a valid count chooses stepped mode; anything else is reported. The
// "-capture" option: a frame, a PNG file in a writable folder, a size and a factor, or one error naming
// the option and what was refused. The "-record-device-calls" option: frames and files, refused as
// "-screenshot" is.
#include "Classes/FrameDriver/PlayerFrameOptions.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Bootstrap/Argv.h"

#include <gtest/gtest.h>

// The parsed command line is shared state, so each row parses its own argv before reading it into
// fresh options. A refused count must leave the same values as no option at all: real time and -1
// frames.
TEST(PlayerFrameOptions, FramesOptionChoosesSteppedModeOnlyForAValidCount)
{
    struct Case
    {
        std::vector<const char*> argv;
        bool valid;
        FrameDriverMode mode;
        // -1 means no count was taken. Zero cannot mean that, because "-frames 0" is a valid
        // stepped run of no frames.
        int64_t frames;
    };
    // The rows pin the upper edge from both sides: 100000000 passes and 100000001 is refused. They
    // also fix that the option's name matches in any case ("-Frames"), that "12x" is not read as
    // 12, and that a following option such as "-batchmode" is not swallowed as a count.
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
        // The size is checked first because rows without a value have no argv[2].
        SCOPED_TRACE(testing::Message() << (c.argv.size() > 2 ? c.argv[2] : "(no value)"));
        ParseCommandLineOptions(static_cast<int>(c.argv.size()), c.argv.data());
        LogCapture log;
        PlayerFrameOptions options;
        EXPECT_EQ(ReadPlayerFrameOptions(options), c.valid);
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.frameCount, c.frames);
        // This checks both directions: a refused row must log the option's name, and a valid row
        // must not.
        EXPECT_EQ(log.HasEntryContaining("Command line option -frames"), !c.valid);
    }
    // An empty command line replaces the last row's, which tests running later in the same process
    // would otherwise still read.
    ParseCommandLineOptions(0, nullptr);
}

TEST(PlayerFrameOptions, CaptureOptionTakesAFrameAPngFileASizeAndAFactor)
{
    struct Case
    {
        std::vector<const char*> argv;
        bool valid;
        const char* error; // a part of the one error of a refusal
    };
    // The size limits are tried at their edges: 8192 x 2 = 16384 rendered pixels passes, while
    // 8192 x 3 = 24576 is above the limit although the width alone is allowed. With "-frames 60" a
    // capture at frame 61 is refused, since the run would end before it. The valid rows name files
    // in the working directory, so that directory must be writable.
    const Case cases[] = {
        {{"player", "-frames", "60", "-capture", "30", "shot.png", "1920", "1080", "2"}, true, ""},
        {{"player", "-capture", "1", "./shot.PNG", "8192", "4096", "2"}, true, ""},
        {{"player", "-frames", "60", "-capture", "61", "shot.png", "1920", "1080", "2"}, false, "\"61\" is not a frame number"},
        {{"player", "-capture", "0", "shot.png", "1920", "1080", "2"}, false, "\"0\" is not a frame number"},
        {{"player", "-capture", "30", "shot.png", "1920", "1080"}, false, "is not a frame, a file, a width"},
        {{"player", "-capture"}, false, "is not a frame, a file, a width"},
        {{"player", "-capture", "30", "/no/such/folder/shot.png", "1920", "1080", "2"}, false, "cannot be written"},
        {{"player", "-capture", "30", "shot.jpg", "1920", "1080", "2"}, false, "is not a PNG file name"},
        {{"player", "-capture", "30", "shot", "1920", "1080", "2"}, false, "is not a PNG file name"},
        {{"player", "-capture", "30", "shot.png", "0", "1080", "2"}, false, "\"0\" is not a capture width"},
        {{"player", "-capture", "30", "shot.png", "1920", "8193", "2"}, false, "\"8193\" is not a capture height"},
        {{"player", "-capture", "30", "shot.png", "1920", "1080", "5"}, false, "\"5\" is not a supersampling factor"},
        {{"player", "-capture", "30", "shot.png", "1920", "1080", "x2"}, false, "\"x2\" is not a supersampling factor"},
        {{"player", "-capture", "30", "shot.png", "8192", "1080", "3"}, false, "renders above 16384 pixels"},
        {{"player", "-nographics", "-capture", "30", "shot.png", "1920", "1080", "2"}, false, "-nographics"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.error);
        ParseCommandLineOptions(static_cast<int>(c.argv.size()), c.argv.data());
        LogCapture log;
        PlayerFrameOptions options;
        EXPECT_EQ(ReadPlayerFrameOptions(options), c.valid);
        // The capture is all or nothing: one bad value leaves the optional empty, not partly
        // filled.
        EXPECT_EQ(options.scaledCapture.has_value(), c.valid) << "a refusal keeps the defaults";
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        if (c.valid)
        {
            // A valid row ends here, since it has no entry for the checks below to look at.
            EXPECT_TRUE(entries.empty());
            continue;
        }
        // An ASSERT, because the next lines index entries[0]. Exactly one entry also means that a
        // refusal is not reported a second time in other words.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].message.find("Command line option -capture"), core::string::npos);
        EXPECT_NE(entries[0].message.find(c.error), core::string::npos) << entries[0].message.c_str();
    }
    // The table only checks that a capture exists. This run checks that each value lands in its
    // own field, and its five values all differ, so two swapped fields would show.
    const char* argv[] = {"player", "-capture", "30", "shot.png", "1920", "1080", "2"};
    ParseCommandLineOptions(7, argv);
    PlayerFrameOptions options;
    ASSERT_TRUE(ReadPlayerFrameOptions(options));
    // This must stop the test on failure, as the lines below dereference the optional.
    ASSERT_TRUE(options.scaledCapture.has_value());
    EXPECT_EQ(options.scaledCapture->frame, 30);
    EXPECT_EQ(options.scaledCapture->path, "shot.png");
    EXPECT_EQ(options.scaledCapture->width, 1920);
    EXPECT_EQ(options.scaledCapture->height, 1080);
    EXPECT_EQ(options.scaledCapture->factor, 2);
    ParseCommandLineOptions(0, nullptr);
}

// The option may be repeated, and each use adds one request. A refused value must leave the list
// empty.
TEST(PlayerFrameOptions, RecordDeviceCallsTakesFramesAndFilesInTheirOrder)
{
    struct Case
    {
        std::vector<const char*> argv;
        size_t requests;
        const char* error; // a part of the one error of a refusal, or empty
    };
    // The first row asks for frame 38 before frame 19, so a list sorted by frame would fail. Its
    // second file, "b", shows that no extension is demanded here, unlike the capture's PNG name.
    const Case cases[] = {
        {{"player", "-frames", "60", "-record-device-calls", "38", "a.txt", "-record-device-calls", "19", "b"}, 2, ""},
        {{"player", "-frames", "60", "-record-device-calls", "61", "a.txt"}, 0, "\"61\" is not a frame number"},
        {{"player", "-record-device-calls", "0", "a.txt"}, 0, "\"0\" is not a frame number"},
        {{"player", "-record-device-calls", "30"}, 0, "is not a frame and a file"},
        {{"player", "-record-device-calls", "30", "/no/such/folder/a.txt"}, 0, "cannot be written"},
        {{"player", "-nographics", "-record-device-calls", "30", "a.txt"}, 0, "-nographics"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.error);
        ParseCommandLineOptions(static_cast<int>(c.argv.size()), c.argv.data());
        LogCapture log;
        PlayerFrameOptions options;
        // An empty error text marks a valid row.
        const bool valid = c.error[0] == '\0';
        EXPECT_EQ(ReadPlayerFrameOptions(options), valid);
        // The size is asserted before the valid branch indexes the first two requests.
        ASSERT_EQ(options.deviceCalls.size(), c.requests);
        const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
        if (valid)
        {
            EXPECT_TRUE(entries.empty());
            // These literals belong to the first row, the only valid one. Another valid row would
            // need its own expected values in the table.
            EXPECT_EQ(options.deviceCalls[0].frame, 38);
            EXPECT_EQ(options.deviceCalls[0].path, "a.txt");
            EXPECT_EQ(options.deviceCalls[1].frame, 19);
            continue;
        }
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].message.find("Command line option -record-device-calls"), core::string::npos);
        EXPECT_NE(entries[0].message.find(c.error), core::string::npos) << entries[0].message.c_str();
    }
    ParseCommandLineOptions(0, nullptr);
}

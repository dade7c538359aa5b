// The player's "-capture" on copies of the player and its data: at the level's first frame the sample's
// camera, rendered at twice the capture size, is written as a PNG of the requested size into the file's
// folder, named after the file and ending with the height; its pixels are the camera's view of the frame
// the same run saves (each capture pixel the mean of two by two of the frame's, away from the screen's
// controls row); the frame itself, drawn through the scaler's plain copy at native resolution, is the
// frame of a run without the option, pixel for pixel; and the run's summary keeps its error count at 0.
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Tools/PlayerDataBuilder/SampleLevelControls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace PlayerScaledCaptureTests
{
using namespace PlayerStartupTests;

// The level's first frame, which scripts/run saves too.
constexpr int kStartFrame = 38;
constexpr int kCaptureWidth = 640;
constexpr int kCaptureHeight = 360;
// Each channel of a capture pixel against the mean of the frame's: the filters' rounding and the
// camera's edges sampled at twice the resolution.
constexpr int kTolerance = 3;

std::string BuildScript()
{
    const char* path = getenv("QUARN_BUILD_SCRIPT");
    return path != nullptr ? path : "";
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// Whether a pixel of the 1280 x 720 frame (from the top left) lies on the row of the level's controls.
bool OnTheControlsRow(int32_t y)
{
    using namespace SampleLevelControls;
    const float row = 360.0f - kRowY;
    return static_cast<float>(y) >= row - kButtonHeight && static_cast<float>(y) < row + kButtonHeight;
}

ProcessResult RunToTheLevel(const InstalledPlayer& player, const std::string& options)
{
    return RunCommand("LP_NUM_THREADS=4 " + player.Command() + " -frames " + std::to_string(kStartFrame) +
                      " -buildscript '" + BuildScript() + "' " + options);
}

TEST(PlayerScaledCapture, TheCaptureIsTheCamerasViewAtTwiceItsSizeAndTheFrameStaysAsItWas)
{
    ASSERT_FALSE(BuildScript().empty()) << "ctest names the build script in QUARN_BUILD_SCRIPT";
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string shots = player.folder + "/shots";
    ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
    const std::string frame = player.folder + "/frame.png";
    const std::string plain = player.folder + "/plain.png";
    const ProcessResult captured =
        RunToTheLevel(player, "-screenshot " + std::to_string(kStartFrame) + " '" + frame + "' -capture " +
                                  std::to_string(kStartFrame) + " '" + shots + "/level.png' " +
                                  std::to_string(kCaptureWidth) + " " + std::to_string(kCaptureHeight) + " 2");
    ASSERT_EQ(captured.exitCode, 0) << captured.output;
    EXPECT_NE(captured.output.find(", 0 errors,"), std::string::npos) << captured.output;
    const ProcessResult without =
        RunToTheLevel(player, "-screenshot " + std::to_string(kStartFrame) + " '" + plain + "'");
    ASSERT_EQ(without.exitCode, 0) << without.output;

    const std::vector<std::string> files = FilesIn(shots);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("level_", 0), 0u) << files[0];
    EXPECT_EQ(files[0].substr(files[0].size() - 8), "_360.png") << files[0];
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint8_t> capture = ReadRgb(shots + "/" + files[0], width, height);
    ASSERT_EQ(width, kCaptureWidth);
    ASSERT_EQ(height, kCaptureHeight);

    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    const std::vector<uint8_t> shown = ReadRgb(frame, frameWidth, frameHeight);
    ASSERT_EQ(frameWidth, kCaptureWidth * 2);
    ASSERT_EQ(frameHeight, kCaptureHeight * 2);
    int32_t plainWidth = 0;
    int32_t plainHeight = 0;
    EXPECT_TRUE(ReadRgb(plain, plainWidth, plainHeight) == shown) << "the plain copy at native resolution";

    int32_t compared = 0;
    int32_t off = 0;
    for (int32_t y = 0; y < kCaptureHeight; ++y)
    {
        if (OnTheControlsRow(2 * y) || OnTheControlsRow(2 * y + 1))
            continue;
        for (int32_t x = 0; x < kCaptureWidth; ++x)
        {
            ++compared;
            for (int32_t c = 0; c < 3; ++c)
            {
                int32_t sum = 0;
                for (int32_t dy = 0; dy < 2; ++dy)
                    for (int32_t dx = 0; dx < 2; ++dx)
                        sum += shown[static_cast<size_t>(((2 * y + dy) * frameWidth + 2 * x + dx) * 3 + c)];
                const int32_t mean = (sum + 2) / 4;
                const int32_t value = capture[static_cast<size_t>((y * kCaptureWidth + x) * 3 + c)];
                if (std::abs(value - mean) > kTolerance)
                {
                    ++off;
                    break;
                }
            }
        }
    }
    EXPECT_GT(compared, kCaptureWidth * kCaptureHeight / 2);
    EXPECT_LT(off, compared / 100) << off << " of " << compared << " pixels differ";
}
} // namespace PlayerScaledCaptureTests

// The sample menu drawn by the player, end to end on a copy of the player and its data: a frame of the
// menu saved with -screenshot shows the level item's start backdrop (a raw image without a texture) in
// its own orange around the start button's image (in its own blue, untinted: no finger has touched it)
// with the button's label in the middle, and the backdrop's shadow, black at half alpha, over the
// background where the shadow's offset moves it out from under the backdrop.
#include "Classes/Tests/PlayerProcessSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace SampleMenuDrawingTests
{
using namespace PlayerStartupTests;

// A frame after the menu scene's first canvas rebuild.
constexpr int kMenuFrame = 5;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
// The sample menu's canvas scaler: reference resolution, matched half by width and half by height.
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;
constexpr float kMatch = 0.5f;
// The backdrop in the level item, which the list's one header column centres on the canvas: its
// centre's offset and its size, its colour, its shadow's offset (x right, y up).
constexpr float kBackdropX = -40.0f;
constexpr float kBackdropWidth = 120.0f;
constexpr float kBackdropHeight = 48.0f;
constexpr float kBackdropColour[3] = {0.95f, 0.6f, 0.15f};
// The start button's image centred on the backdrop: its size and colour.
constexpr float kStartWidth = 100.0f;
constexpr float kStartHeight = 40.0f;
constexpr float kStartColour[3] = {0.15f, 0.3f, 0.6f};
constexpr float kShadowX = 4.0f;
constexpr float kShadowY = -4.0f;
// Pixels kept away from every edge, where coverage blends with the neighbours.
constexpr int32_t kMargin = 2;

std::string BuildScript()
{
    const char* path = getenv("QUARN_BUILD_SCRIPT");
    return path != nullptr ? path : "";
}

// The scale-with-screen-size factor: the screen's ratio to the reference, width and height mixed in
// log 2 by the match.
float ScaleFactor()
{
    const float logWidth = std::log2(kWidth / kReferenceWidth);
    const float logHeight = std::log2(kHeight / kReferenceHeight);
    return std::exp2(logWidth + (logHeight - logWidth) * kMatch);
}

struct PixelRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0; // right and bottom excluded; top row first
};

// Pixels farther than 2/255 in any channel from the colour, inside the rectangle less the margin.
int CountOff(const std::vector<uint8_t>& rgb, const PixelRect& rect, const int (&colour)[3])
{
    int off = 0;
    for (int32_t y = rect.top + kMargin; y < rect.bottom - kMargin; ++y)
        for (int32_t x = rect.left + kMargin; x < rect.right - kMargin; ++x)
            for (int c = 0; c < 3; ++c)
                off += std::abs(rgb[(size_t(y) * kWidth + x) * 3 + c] - colour[c]) > 2 ? 1 : 0;
    return off;
}

TEST(SampleMenuDrawing, TheStartBackdropShowsItsColourAndItsShadowInAMenuFrame)
{
    ASSERT_FALSE(BuildScript().empty()) << "ctest names the build script in QUARN_BUILD_SCRIPT";
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built));
    const std::string frame = player.folder + "/menu.png";
    const ProcessResult run =
        RunCommand("LP_NUM_THREADS=4 " + player.Command() + " -frames " + std::to_string(kMenuFrame + 1) +
                   " -buildscript '" + BuildScript() + "' -screenshot " + std::to_string(kMenuFrame) + " '" + frame + "'");
    ASSERT_NE(run.output.find("Run summary: "), std::string::npos) << run.output;
    ASSERT_NE(run.output.find(", 0 errors, "), std::string::npos) << run.output;
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint8_t> rgb = ReadRgb(frame, width, height);
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);

    const float scale = ScaleFactor();
    const float centreX = kWidth * 0.5f + kBackdropX * scale;
    const float centreY = kHeight * 0.5f;
    auto centred = [&](float width, float height) {
        return PixelRect{static_cast<int32_t>(std::lround(centreX - width * scale * 0.5f)),
                         static_cast<int32_t>(std::lround(centreY - height * scale * 0.5f)),
                         static_cast<int32_t>(std::lround(centreX + width * scale * 0.5f)),
                         static_cast<int32_t>(std::lround(centreY + height * scale * 0.5f))};
    };
    const PixelRect backdrop = centred(kBackdropWidth, kBackdropHeight);
    const PixelRect start = centred(kStartWidth, kStartHeight);
    int orange[3];
    int blue[3];
    for (int c = 0; c < 3; ++c)
    {
        orange[c] = static_cast<int>(std::lround(kBackdropColour[c] * 255.0f));
        blue[c] = static_cast<int>(std::lround(kStartColour[c] * 255.0f));
    }
    // The backdrop shows left and right of the start button; the button's label lies in its image's
    // central half, its quarters on either side show the image.
    const PixelRect frameBands[2] = {{backdrop.left, backdrop.top, start.left, backdrop.bottom},
                                     {start.right, backdrop.top, backdrop.right, backdrop.bottom}};
    for (const PixelRect& band : frameBands)
        EXPECT_EQ(CountOff(rgb, band, orange), 0) << "backdrop pixels off its colour in the band from (" << band.left
                                                  << ", " << band.top << ") to (" << band.right << ", " << band.bottom << ")";
    const int32_t quarterWidth = (start.right - start.left) / 4;
    const PixelRect imageBands[2] = {{start.left, start.top, start.left + quarterWidth, start.bottom},
                                     {start.right - quarterWidth, start.top, start.right, start.bottom}};
    for (const PixelRect& band : imageBands)
        EXPECT_EQ(CountOff(rgb, band, blue), 0) << "start button pixels off its colour in the band from (" << band.left
                                                << ", " << band.top << ") to (" << band.right << ", " << band.bottom << ")";

    // The shadow's strip right of the backdrop (the image's rows run down, the canvas's y up).
    const int32_t dx = static_cast<int32_t>(std::lround(kShadowX * scale));
    const int32_t dy = static_cast<int32_t>(std::lround(-kShadowY * scale));
    const PixelRect strip{backdrop.right - kMargin, backdrop.top + dy, backdrop.right + dx + kMargin, backdrop.bottom + dy};
    int shaded[3];
    for (int c = 0; c < 3; ++c)
        shaded[c] = static_cast<int>(std::lround(rgb[c] * 0.5f)); // the background at the top left corner
    EXPECT_EQ(CountOff(rgb, strip, shaded), 0) << "shadow pixels off the half-dark background";
}
} // namespace SampleMenuDrawingTests

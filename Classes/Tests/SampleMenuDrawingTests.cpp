// The sample menu drawn by the player, end to end on a copy of the player and its data: a frame of the
// menu saved with -screenshot shows the level item's start backdrop (a raw image without a texture) in
// its own orange around the start button's image (in its own blue, untinted: no finger has touched it)
// with the button's label in the middle, and the backdrop's shadow, black at half alpha, over the
// background where the shadow's offset moves it out from under the backdrop. And the menu with the test
// controls (SampleMenuFixtures.h) under a touch script: the start button held shows its pressed tint,
// and its normal one once another control took the selection; a sliced panel without its centre, a
// radial quarter fill and a stencil mask show their pixels where the test computes them; a finger
// dragged along the slider's handle moves it by its travel, a press on the track jumps it there, and a
// drag of the list scrolls it and flings it on release; runs with 1 and 7 job workers save the same frames.
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Tools/PlayerDataBuilder/SampleMenu.h"
#include "Tools/PlayerDataBuilder/SampleMenuFixtures.h"
#include "Tools/PlayerDataBuilder/SampleSprites.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace SampleMenuDrawingTests
{
using namespace PlayerStartupTests;

// A frame after the menu scene's first canvas rebuild.
constexpr int kMenuFrame = 5;
constexpr int32_t kWidth = kHeadlessWidth;
constexpr int32_t kHeight = kHeadlessHeight;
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

// The fixtures' frames and the touch script that drives them: a frame's number, as -screenshot and the
// script's times count them (frame f runs at (f - 1) x 0.02 s; an event just before that time is
// delivered in frame f).
constexpr int kHeldFrame = 24;   // the start button held since frame 10
constexpr int kSlidFrame = 40;   // the slider's handle dragged in frames 30 to 36
constexpr int kJumpedFrame = 48; // the slider's track pressed in frame 42
constexpr int kFlingFrame = 64;  // the list dragged up in frames 50 to 57, then let go
constexpr int kLaterFrame = 80;
constexpr int kFixtureFrames = kLaterFrame + 1;
constexpr int kFixtureShots[] = {kHeldFrame, kSlidFrame, kJumpedFrame, kFlingFrame, kLaterFrame};
// How far each frame of the list's drag moves the finger up, in pixels, and over how many frames.
constexpr float kListStep = 25.0f;
constexpr int kListMoves = 6;

using SampleMenuFixtures::Box;

// A canvas box in the frame's pixels (rows from the top): the canvas's centre is the screen's.
PixelRect PixelsOf(const Box& box, float scale)
{
    const float left = kWidth * 0.5f + (box.x - box.width * 0.5f) * scale;
    const float top = kHeight * 0.5f - (box.y + box.height * 0.5f) * scale;
    return PixelRect{static_cast<int32_t>(std::lround(left)), static_cast<int32_t>(std::lround(top)),
                     static_cast<int32_t>(std::lround(left + box.width * scale)),
                     static_cast<int32_t>(std::lround(top + box.height * scale))};
}

std::string FixtureTouches()
{
    using namespace SampleMenuFixtures;
    std::string script = "# the start button held, the slider's handle dragged, its track pressed, the list flung\n";
    // The start button's centre (the level item's backdrop offset), then away over nothing.
    script += CanvasTouchLine(10, 1, TouchPhase::Began, kBackdropX, 0.0f) +
              CanvasTouchLine(26, 1, TouchPhase::Moved, kBackdropX, -290.0f) +
              CanvasTouchLine(27, 1, TouchPhase::Ended, kBackdropX, -290.0f);
    const float sliderLeft = kSlider.x - kSlider.width * 0.5f;
    const float handle = sliderLeft + kSliderValue * kSlider.width;
    script += CanvasTouchLine(30, 2, TouchPhase::Began, handle + 5.0f, kSlider.y);
    for (int i = 1; i <= 5; ++i)
        script += CanvasTouchLine(30 + i, 2, TouchPhase::Moved, handle + 5.0f + 10.0f * i, kSlider.y);
    script += CanvasTouchLine(36, 2, TouchPhase::Ended, handle + 55.0f, kSlider.y);
    script += CanvasTouchLine(42, 3, TouchPhase::Began, sliderLeft + 40.0f, kSlider.y) +
              CanvasTouchLine(43, 3, TouchPhase::Ended, sliderLeft + 40.0f, kSlider.y);
    const float listY = kScrollView.y - 70.0f;
    script += CanvasTouchLine(50, 4, TouchPhase::Began, kScrollView.x, listY);
    for (int i = 1; i <= kListMoves; ++i)
        script += CanvasTouchLine(50 + i, 4, TouchPhase::Moved, kScrollView.x, listY + kListStep * i);
    script += CanvasTouchLine(51 + kListMoves, 4, TouchPhase::Ended, kScrollView.x, listY + kListStep * kListMoves);
    return script;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ShotPath(const std::string& folder, int workers, int frame)
{
    return folder + "/fixtures-" + std::to_string(workers) + "-" + std::to_string(frame) + ".png";
}

struct Frame
{
    std::vector<uint8_t> rgb;
    int background[3] = {0, 0, 0};
};

Frame ReadFrame(const std::string& path)
{
    Frame frame;
    int32_t width = 0;
    int32_t height = 0;
    frame.rgb = ReadRgb(path, width, height);
    if (width != kWidth || height != kHeight)
        frame.rgb.clear();
    for (int c = 0; c < 3 && !frame.rgb.empty(); ++c)
        frame.background[c] = frame.rgb[c]; // the top left corner shows the camera's clear colour
    return frame;
}

void ToColour(const uint8_t (&bytes)[3], int (&colour)[3])
{
    for (int c = 0; c < 3; ++c)
        colour[c] = bytes[c];
}

void SheetColour(int32_t x, int32_t y, int (&colour)[3])
{
    uint8_t rgba[4] = {};
    SampleSprites::SheetTexel(x, y, rgba);
    for (int c = 0; c < 3; ++c)
        colour[c] = rgba[c];
}

// The start button's image bands beside its label (as in the menu frame above) against its colour
// under a tint of the colour block.
void ExpectStartTint(const Frame& frame, float tint, const char* what)
{
    const float scale = ScaleFactor();
    const PixelRect start = PixelsOf(Box{kBackdropX, 0.0f, kStartWidth, kStartHeight}, scale);
    int colour[3];
    for (int c = 0; c < 3; ++c)
        colour[c] = static_cast<int>(std::lround(kStartColor[c] * tint * 255.0f));
    const int32_t quarterWidth = (start.right - start.left) / 4;
    EXPECT_EQ(CountOff(frame.rgb, {start.left, start.top, start.left + quarterWidth, start.bottom}, colour), 0) << what;
    EXPECT_EQ(CountOff(frame.rgb, {start.right - quarterWidth, start.top, start.right, start.bottom}, colour), 0) << what;
}

// The slider's handle centred at the value's point, the fill left of it, the track right of it.
void ExpectSliderAt(const Frame& frame, float value, const char* what)
{
    using namespace SampleMenuFixtures;
    const float scale = ScaleFactor();
    const float left = kSlider.x - kSlider.width * 0.5f;
    const float handle = left + value * kSlider.width;
    const float right = left + kSlider.width;
    int colour[3];
    ToColour(kHandleColour, colour);
    EXPECT_EQ(CountOff(frame.rgb, PixelsOf(Box{handle, kSlider.y, kHandleWidth, kSlider.height}, scale), colour), 0)
        << what << ": the handle";
    const float fillEnd = handle - kHandleWidth * 0.5f;
    ToColour(kFillColour, colour);
    EXPECT_EQ(CountOff(frame.rgb, PixelsOf(Box{(left + fillEnd) * 0.5f, kSlider.y, fillEnd - left, kSlider.height}, scale), colour), 0)
        << what << ": the fill";
    const float trackStart = handle + kHandleWidth * 0.5f;
    ToColour(kTrackColour, colour);
    EXPECT_EQ(CountOff(frame.rgb, PixelsOf(Box{(trackStart + right) * 0.5f, kSlider.y, right - trackStart, kSlider.height}, scale), colour), 0)
        << what << ": the track";
}

// How far the list's content has scrolled up, in pixels, from where an item boundary crosses the
// viewport's middle column; -1 when the viewport does not show the items in order.
int ListOffset(const Frame& frame)
{
    using namespace SampleMenuFixtures;
    const PixelRect view = PixelsOf(kScrollView, ScaleFactor());
    const int32_t x = (view.left + view.right) / 2;
    auto item = [&](int32_t row) {
        const uint8_t* p = &frame.rgb[(size_t(row) * kWidth + x) * 3];
        for (int i = 0; i < kItemCount; ++i)
            if (std::abs(p[0] - kItemColours[i][0]) <= 2 && std::abs(p[1] - kItemColours[i][1]) <= 2 &&
                std::abs(p[2] - kItemColours[i][2]) <= 2)
                return i;
        return -1;
    };
    const int first = item(view.top + kMargin);
    if (first < 0)
        return -1;
    for (int32_t row = view.top + kMargin + 1; row < view.bottom - kMargin; ++row)
    {
        const int at = item(row);
        if (at == first)
            continue;
        if (at == first + 1)
            return view.top + static_cast<int>(kItemHeight) * (first + 1) - row;
        if (at >= 0)
            return -1; // a boundary blends for at most one row
    }
    return -1;
}

TEST(SampleMenuControls, ShowTheirTintsSlicesFillAndMaskAndFollowTouchesAlikeAtOneAndSevenJobWorkers)
{
    using namespace SampleMenuFixtures;
    InstalledPlayer player;
    ASSERT_TRUE(player.Install(PlayerData::Built, "-menu-fixtures"));
    const std::string script = player.folder + "/controls.touches";
    {
        std::ofstream out(script);
        out << FixtureTouches();
    }
    for (const int workers : {7, 1})
    {
        std::string command = "LP_NUM_THREADS=4 " + player.Command() + " -frames " + std::to_string(kFixtureFrames) +
                              " -job-worker-count " + std::to_string(workers) + " -touchscript '" + script + "'";
        for (const int frame : kFixtureShots)
            command += " -screenshot " + std::to_string(frame) + " '" + ShotPath(player.folder, workers, frame) + "'";
        const ProcessResult run = RunCommand(command);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_NE(run.output.find(", 0 errors, "), std::string::npos) << run.output;
    }
    for (const int frame : kFixtureShots)
    {
        const std::string seven = ReadBytes(ShotPath(player.folder, 7, frame));
        EXPECT_FALSE(seven.empty()) << "frame " << frame;
        EXPECT_TRUE(seven == ReadBytes(ShotPath(player.folder, 1, frame))) << "frame " << frame << " differs at 1 and 7 workers";
    }

    const Frame held = ReadFrame(ShotPath(player.folder, 7, kHeldFrame));
    const Frame slid = ReadFrame(ShotPath(player.folder, 7, kSlidFrame));
    const Frame jumped = ReadFrame(ShotPath(player.folder, 7, kJumpedFrame));
    const Frame flung = ReadFrame(ShotPath(player.folder, 7, kFlingFrame));
    const Frame later = ReadFrame(ShotPath(player.folder, 7, kLaterFrame));
    for (const Frame* frame : {&held, &slid, &jumped, &flung, &later})
        ASSERT_FALSE(frame->rgb.empty()) << "a saved frame is not 1280 x 720";

    // The colour block's pressed colour (200 of 255 in each channel) times the image's colour while the
    // finger holds it; the normal one (white) once the slider's press took the selection.
    ExpectStartTint(held, 200.0f / 255.0f, "held");
    ExpectStartTint(jumped, 1.0f, "after the release");

    // The sliced panel over the white cell (the sheet's top right, its left half darker): a frame of the
    // border's width, its centre the background.
    const float scale = ScaleFactor();
    const PixelRect panel = PixelsOf(kPanel, scale);
    const int32_t border = static_cast<int32_t>(std::lround(kPanelBorderUnits * scale));
    const int32_t cell = SampleSprites::kCellSize;
    int colour[3];
    SheetColour(cell + 4, cell + cell / 2, colour);
    EXPECT_EQ(CountOff(held.rgb, {panel.left, panel.top + border, panel.left + border, panel.bottom - border}, colour), 0)
        << "the panel's left edge";
    EXPECT_EQ(CountOff(held.rgb, {panel.left, panel.top, panel.left + border, panel.top + border}, colour), 0)
        << "the panel's top left corner";
    SheetColour(2 * cell - 4, cell + cell / 2, colour);
    EXPECT_EQ(CountOff(held.rgb, {panel.right - border, panel.top + border, panel.right, panel.bottom - border}, colour), 0)
        << "the panel's right edge";
    EXPECT_EQ(CountOff(held.rgb, {panel.left + border, panel.top + border, panel.right - border, panel.bottom - border}, held.background), 0)
        << "the panel's centre is not filled";

    // The radial quarter from the bottom, clockwise: the bottom left quadrant in the red cell's darker
    // left half, the rest of the box the background.
    const PixelRect radial = PixelsOf(kRadial, scale);
    const int32_t midX = (radial.left + radial.right) / 2;
    const int32_t midY = (radial.top + radial.bottom) / 2;
    SheetColour(cell / 4, cell / 2, colour);
    EXPECT_EQ(CountOff(held.rgb, {radial.left, midY, midX, radial.bottom}, colour), 0) << "the filled quadrant";
    EXPECT_EQ(CountOff(held.rgb, {radial.left, radial.top, midX, midY}, held.background), 0) << "the top left quadrant";
    EXPECT_EQ(CountOff(held.rgb, {midX, radial.top, radial.right, radial.bottom}, held.background), 0) << "the right half";

    // The masked green image inside the mask only (the mask's own graphic hidden): its middle half,
    // darker left of the centre, and the background in the image's part outside the mask.
    const PixelRect mask = PixelsOf(kMask, scale);
    const PixelRect masked = PixelsOf(Box{kMask.x, kMask.y, kMaskedSize, kMaskedSize}, scale);
    const int32_t maskMid = (mask.left + mask.right) / 2;
    SheetColour(cell + cell / 4, cell / 2, colour);
    EXPECT_EQ(CountOff(held.rgb, {mask.left, mask.top, maskMid, mask.bottom}, colour), 0) << "inside the mask, left";
    SheetColour(cell + 3 * cell / 4, cell / 2, colour);
    EXPECT_EQ(CountOff(held.rgb, {maskMid, mask.top, mask.right, mask.bottom}, colour), 0) << "inside the mask, right";
    EXPECT_EQ(CountOff(held.rgb, {masked.left, masked.top, mask.left, masked.bottom}, held.background), 0)
        << "the masked image left of the mask";
    EXPECT_EQ(CountOff(held.rgb, {mask.left, masked.top, mask.right, mask.top}, held.background), 0)
        << "the masked image above the mask";

    // The handle grabbed 5 right of its centre and dragged 50 keeps the grab point under the finger:
    // value 0.75; the track pressed 40 from its left edge: value 0.2.
    ExpectSliderAt(held, kSliderValue, "untouched");
    ExpectSliderAt(slid, kSliderValue + 50.0f / kSlider.width, "dragged");
    ExpectSliderAt(jumped, 40.0f / kSlider.width, "the track pressed");

    // The list at its top until the drag; released while moving, it goes on past the finger's travel
    // and keeps going after that.
    EXPECT_EQ(ListOffset(jumped), 0);
    const int flingOffset = ListOffset(flung);
    const int laterOffset = ListOffset(later);
    EXPECT_GT(flingOffset, static_cast<int>(kListStep * kListMoves)) << "the list's content after the release";
    EXPECT_GT(laterOffset, flingOffset) << "the list's content later after the release";
}
} // namespace SampleMenuDrawingTests

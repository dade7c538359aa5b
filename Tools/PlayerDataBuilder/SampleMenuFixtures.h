#pragma once
// Controls the player's tests add to the sample menu's overlay canvas ("-menu-fixtures"), below
// "Level List/Fixtures", clear of the level list in the middle: a button under an image that covers it,
// one off the screen and a disabled one (taps that must fail), a sliced panel without its centre, a radial fill and a
// stencil mask over a larger image (drawn pixels), a slider and a vertical scroll view over a list of
// ten coloured items (driven by touch). Positions are canvas units from the canvas's centre, x right
// and y up; on the headless screen one unit is one pixel. Main thread, with the script runtime started.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class GameObject;
class Object;

namespace SampleMenuFixtures
{
struct Box
{
    float x, y, width, height; // centre and size
};

constexpr const char* kCoveredPath = "Level List/Fixtures/Covered";
constexpr const char* kCoverPath = "Level List/Fixtures/Cover";
constexpr const char* kOffScreenPath = "Level List/Fixtures/Off Screen";
constexpr const char* kDisabledPath = "Level List/Fixtures/Disabled";
constexpr Box kCovered{-560.0f, 300.0f, 60.0f, 30.0f};
constexpr Box kOffScreen{800.0f, 300.0f, 60.0f, 30.0f};
// A button that is not interactable.
constexpr Box kDisabled{-560.0f, 240.0f, 60.0f, 30.0f};

// "samplesprites/panel", sliced, its centre not filled: a frame of the border's width in canvas units
// (the 8-pixel border at 32 pixels per unit over the canvas's 100 reference pixels per unit).
constexpr Box kPanel{-540.0f, 150.0f, 120.0f, 80.0f};
constexpr float kPanelBorderUnits = 25.0f;
// "samplesprites/red", filled radially over 360 degrees from the bottom, clockwise, a quarter of it.
constexpr Box kRadial{-380.0f, 150.0f, 80.0f, 80.0f};
constexpr float kRadialAmount = 0.25f;
// A mask (its own graphic hidden) over a child image of "samplesprites/green" twice its size, centred.
constexpr Box kMask{-250.0f, 150.0f, 60.0f, 60.0f};
constexpr float kMaskedSize = 120.0f;

// The slider: a track and a fill filling it, a handle 20 wide whose centre sits at value x width from
// the left edge; no colour transition, so the handle shows its own colour.
constexpr Box kSlider{400.0f, 200.0f, 200.0f, 20.0f};
constexpr float kSliderValue = 0.5f;
constexpr float kHandleWidth = 20.0f;
constexpr uint8_t kTrackColour[3] = {60, 60, 60};
constexpr uint8_t kFillColour[3] = {40, 160, 80};
constexpr uint8_t kHandleColour[3] = {230, 200, 40};
// The scroll view: a viewport clipping a content column of ten items, each kItemHeight high, item i in
// kItemColours[i], the first at the top; vertical only, elastic, with inertia.
constexpr Box kScrollView{400.0f, -150.0f, 200.0f, 200.0f};
constexpr int32_t kItemCount = 10;
constexpr float kItemHeight = 100.0f;
constexpr uint8_t kItemColours[kItemCount][3] = {
    {200, 40, 40},  {40, 200, 40},  {40, 40, 200},  {200, 200, 40}, {200, 40, 200},
    {40, 200, 200}, {120, 80, 40},  {40, 120, 80},  {80, 40, 120},  {160, 160, 160},
};

// Adds the fixtures below the menu's canvas object; `sprites` are the sprite fixture's resource paths
// and assets.
void AddTo(GameObject& canvas, const std::vector<std::pair<std::string, Object*>>& sprites);
} // namespace SampleMenuFixtures

// The glow highlighting on the sample's level, end to end in a child process: one run into the level
// by the sample's two clicks saves the level's first frame plain; right after that frame the level
// camera gets the glow effect and the vehicle nearest the gap a magenta highlight, and the frame saved
// a few frames later through the OpenGL ES device shows the glow. The scene stands still in building
// (the arrival zone's particles are left out of the data), so the two frames differ only by the glow:
// pixels near the vehicle's outline move towards magenta, the vehicle's own pixels and every pixel
// beyond the blur's reach stay as they were, and the run logs no error.
#include "Classes/PlayerRun.h"
#include "Classes/PlayerRunSummary.h"
#include "Classes/PlayerShell.h"
#include "Classes/Tests/PlayerProcessSupport.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/Plugins/Highlight/GlowCameraEffect.h"
#include "Libraries/Plugins/Highlight/GlowHighlight.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tools/PlayerDataBuilder/SampleDrawing.h"
#include "Tools/PlayerDataBuilder/SampleMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace SampleGlowHighlightTests
{
using namespace PlayerStartupTests;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

// The level's first frame with its controls (scripts/run saves it too), saved plain; the highlight is
// added right after it. Its first frame collects the vehicle's renderers, the next draws them.
constexpr int kPlainFrame = 38;
constexpr int kLitFrame = kPlainFrame + 2;
// The default preset blurs a quarter-size copy twice, at most (1.15 + 1.4 + 1 + 1) quarter texels out
// (each tap read bilinearly): no glow reaches further than about 18 pixels past the outline.
constexpr int32_t kBlurReach = 20;
// Enough glow pixels to tell a ring: the chassis' top edge alone is about 50 pixels long.
constexpr int kLeastGlowPixels = 100;
// A glow pixel: red raised by at least this much over the plain frame's.
constexpr int kGlowStep = 24;
const QuarnEngine::Color kMagenta{1.0f, 0.0f, 1.0f, 1.0f};

// The highlighted vehicle's renderers' bounds on the screen, in pixels from the top left.
struct ScreenRect
{
    int32_t left = 0, top = 0, right = -1, bottom = -1;
};
ScreenRect g_Vehicle;
bool g_Added = false;
bool g_EffectEnabled = false;

ScreenRect ScreenBoundsOf(const Ref<QuarnEngine::GameObject>& object, const Ref<QuarnEngine::Camera>& camera)
{
    float left = 1e9f, right = -1e9f, low = 1e9f, high = -1e9f;
    const auto renderers = object->GetComponentsInChildren<QuarnEngine::Renderer>();
    for (const Ref<QuarnEngine::Renderer>& renderer : *renderers)
    {
        const QuarnEngine::Bounds bounds = renderer->get_bounds();
        const Vector3 corners[2] = {bounds.get_min(), bounds.get_max()};
        for (int i = 0; i < 8; ++i)
        {
            const Vector3 world{corners[i & 1].x, corners[(i >> 1) & 1].y, corners[(i >> 2) & 1].z};
            const Vector3 screen = camera->WorldToScreenPoint(world);
            left = std::min(left, screen.x);
            right = std::max(right, screen.x);
            low = std::min(low, screen.y);
            high = std::max(high, screen.y);
        }
    }
    if (renderers->Length() == 0)
        return {};
    return {static_cast<int32_t>(left), kHeadlessHeight - static_cast<int32_t>(high),
            static_cast<int32_t>(right), kHeadlessHeight - static_cast<int32_t>(low)};
}

// Right after the plain frame's rendering (and its capture): the glow effect on the level camera and the
// highlight on the vehicle nearest the gap, whose outline on the screen is kept for the checks.
void AfterRendering()
{
    if (g_Added || GetPlayerRun().framesRun + 1 != kPlainFrame)
        return;
    g_Added = true;
    const Ref<QuarnEngine::Camera> camera = ComponentOn<QuarnEngine::Camera>("Main Camera");
    const auto vehicles = QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<Brenvik::Vehicle>());
    Ref<QuarnEngine::GameObject> nearest;
    for (const Ref<QuarnEngine::Object>& found : *vehicles)
    {
        const Ref<QuarnEngine::GameObject> object = ScriptRuntime::Cast<Brenvik::Vehicle>(found.Get())->get_gameObject();
        if (!nearest || object->get_transform()->get_position().x > nearest->get_transform()->get_position().x)
            nearest = object;
    }
    if (!camera || !nearest)
        return;
    g_EffectEnabled = camera->get_gameObject()->AddComponent<OstrevanPlugins::PresetGlowCameraEffect>()->get_enabled();
    nearest->AddComponent<OstrevanPlugins::GlowHighlight>()->ShowHighlight(kMagenta);
    g_Vehicle = ScreenBoundsOf(nearest, camera);
}

void LoadWithTheHighlightStep()
{
    CallAfterEachRendering(&AfterRendering);
    LoadFirstScene();
}

// How far the pixel lies outside the vehicle's screen bounds, along the nearer axis (0 inside).
int32_t DistanceOutside(int32_t x, int32_t y)
{
    const int32_t dx = std::max({g_Vehicle.left - x, x - g_Vehicle.right, 0});
    const int32_t dy = std::max({g_Vehicle.top - y, y - g_Vehicle.bottom, 0});
    return std::max(dx, dy);
}

bool IsVehicleColour(const uint8_t* pixel)
{
    using namespace SampleDrawing;
    for (const DrawnKind kind : {DrawnKind::Chassis, DrawnKind::Wheel})
    {
        const Rgb8 colour = DrawnColourOf(kind);
        if (pixel[0] == colour.r && pixel[1] == colour.g && pixel[2] == colour.b)
            return true;
    }
    return false;
}

void CheckTheFrames(const std::string& plainShot, const std::string& litShot)
{
    int32_t width = 0, height = 0, litWidth = 0, litHeight = 0;
    const std::vector<uint8_t> plain = ReadRgb(plainShot, width, height);
    const std::vector<uint8_t> lit = ReadRgb(litShot, litWidth, litHeight);
    if (plain.empty() || lit.empty() || width != kHeadlessWidth || height != kHeadlessHeight || litWidth != width ||
        litHeight != height)
        FinishRun(4, "the two 1280 x 720 level frames were not saved");
    if (g_Vehicle.right - g_Vehicle.left < 20 || g_Vehicle.left < kBlurReach || g_Vehicle.top < kBlurReach ||
        g_Vehicle.right >= width - kBlurReach || g_Vehicle.bottom >= height - kBlurReach)
        FinishRun(5, "the highlighted vehicle does not lie well inside the frame");
    int glowPixels = 0, vehiclePixels = 0, changedVehicle = 0, changedBeyond = 0, awayFromMagenta = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const size_t at = (static_cast<size_t>(y) * width + x) * 3;
            const uint8_t* before = &plain[at];
            const uint8_t* after = &lit[at];
            const bool changed = !std::equal(before, before + 3, after);
            if (DistanceOutside(x, y) > kBlurReach)
                changedBeyond += changed ? 1 : 0;
            else if (IsVehicleColour(before))
            {
                ++vehiclePixels;
                changedVehicle += changed ? 1 : 0;
            }
            else if (changed)
            {
                // Magenta over the image: red and blue never fall, green never rises (one step of rounding).
                awayFromMagenta += after[0] + 1 < before[0] || after[1] > before[1] + 1 || after[2] + 1 < before[2];
                glowPixels += after[0] >= before[0] + kGlowStep && after[1] < before[1] ? 1 : 0;
            }
        }
    fprintf(stderr, "vehicle at %d..%d x %d..%d: %d glow pixels, %d vehicle pixels\n", g_Vehicle.left,
            g_Vehicle.right, g_Vehicle.top, g_Vehicle.bottom, glowPixels, vehiclePixels);
    if (changedBeyond != 0)
        FinishRun(6, ("pixels beyond the blur's reach changed: " + std::to_string(changedBeyond)).c_str());
    if (vehiclePixels < 500 || changedVehicle != 0)
        FinishRun(7, "the glow is not cut away inside the vehicle's outline");
    if (awayFromMagenta != 0)
        FinishRun(8, ("changed pixels not moved towards magenta: " + std::to_string(awayFromMagenta)).c_str());
    if (glowPixels < kLeastGlowPixels)
        FinishRun(9, ("too few glow pixels around the vehicle: " + std::to_string(glowPixels)).c_str());
}

[[noreturn]] void RunTheHighlightedLevelAndExit()
{
    NameRun("glow highlight");
    const std::string folder = MakeRunFolder("-omit-particles");
    const std::string script = folder + "/clicks.txt";
    std::ofstream(script) << "click " << kSampleLevelToggle << "\nclick " << kSampleLevelStart << "\nwait 100000\n";
    const std::string plainShot = folder + "/plain.png";
    const std::string litShot = folder + "/lit.png";
    RunStart start;
    start.options = {"-frames", std::to_string(kLitFrame), "-buildscript", script,
                     "-screenshot", std::to_string(kPlainFrame), plainShot,
                     "-screenshot", std::to_string(kLitFrame), litShot};
    start.loadFirstScene = &LoadWithTheHighlightStep;
    if (RunPlayer(start) != 0)
        FinishRun(2, "the run failed");
    if (!g_Added || !g_EffectEnabled)
        FinishRun(3, "the level camera's glow effect did not enable on the vehicle's highlight");
    if (GetRunSummaryErrorCount() != 0)
        FinishRun(10, ("the run logged " + std::to_string(GetRunSummaryErrorCount()) + " errors").c_str());
    CheckTheFrames(plainShot, litShot);
    FinishRun(0);
}

TEST(SampleGlowHighlight, AHighlightedVehicleGlowsMagentaAroundItsOutlineAndTheRestOfTheFrameStaysAsItWas)
{
    EXPECT_EXIT(RunTheHighlightedLevelAndExit(), testing::ExitedWithCode(0), "");
}
} // namespace SampleGlowHighlightTests

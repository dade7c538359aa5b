/*
 * Holds a constant table of display names and packed colours, and two look-ups that index it
 * directly by category number.
 */
#include "Runtime/Profiler/ProfilerCategory.h"

#include <bit>

namespace ProfilerCategoryCpp
{
static_assert(std::endian::native == std::endian::little, "colour words are built for little-endian memory");

// Red in the lowest byte, so the bytes in memory read red, green, blue, alpha.
constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    // Each channel must be within 0..255, or it would spill into the next one. The script colour
    // (52, 136, 167, 255) becomes 0xFFA78834, stored in memory as 34 88 A7 FF.
    return r | (g << 8) | (b << 16) | (a << 24);
}

struct Entry
{
    const char* name;
    uint32_t color;
};

constexpr uint32_t kDefaultColor = Rgba(122, 123, 30, 255);
constexpr uint32_t kScriptColor = Rgba(52, 136, 167, 255);
constexpr uint32_t kUIColor = Rgba(97, 73, 133, 255);

// A row's position is its category number, so the order must follow the enum: "Physics" is row 5
// and "Input" row 30. A missing row would still compile and leave a null name at the end.
const Entry kCategories[kProfilerCategoryCount] = {
    {"Render", Rgba(123, 158, 5, 255)},
    {"Scripts", kScriptColor},
    {"Managed Jobs", kScriptColor},
    {"Compiled Jobs", kScriptColor}, // jobs the engine's job compiler produced
    {"GUI", kDefaultColor},
    {"Physics", Rgba(204, 112, 0, 255)},
    {"Animation", Rgba(90, 178, 188, 255)},
    {"AI", kDefaultColor},
    {"Audio", Rgba(80, 160, 93, 255)},
    {"Audio Job", Rgba(113, 66, 183, 255)},
    {"Audio Update Job", Rgba(162, 66, 183, 255)},
    {"Video", kDefaultColor},
    {"Particles", kDefaultColor},
    {"Gi", Rgba(136, 40, 7, 255)},
    {"Network", kDefaultColor},
    {"Loading", kDefaultColor},
    {"Other", kDefaultColor},
    {"GC", Rgba(114, 104, 12, 255)},
    {"VSync", Rgba(197, 162, 6, 255)},
    {"Overhead", kDefaultColor},
    {"PlayerLoop", kDefaultColor},
    {"Director", kDefaultColor},
    {"VR", kDefaultColor},
    {"NativeMem", Rgba(178, 25, 76, 255)},
    {"Internal", Rgba(100, 100, 100, 191)},
    {"FileIO", kDefaultColor},
    {"UI Layout", kUIColor},
    {"UI Render", kUIColor},
    {"VFX", kDefaultColor},
    {"Build Interface", Rgba(78, 201, 176, 255)},
    {"Input", Rgba(78, 201, 240, 255)},
};
} // namespace ProfilerCategoryCpp

const char* GetProfilerCategoryName(uint16_t category)
{
    return ProfilerCategoryCpp::kCategories[category].name;
}

// The reference points into the static table, so it stays valid and its four bytes can be read in
// place.
const uint32_t& GetProfilerCategoryColor(uint16_t category)
{
    return ProfilerCategoryCpp::kCategories[category].color;
}

#pragma once
// The sample's sprite fixture in "resources.assets": a sprite sheet texture made by code (64 x 64 RGBA32,
// four 32 x 32 cells: red, green, blue, white from the bottom left, each cell's left half at half
// brightness, so that a mirrored sprite reads differently), a sprite per cell at 32 pixels per unit with
// a centred pivot, a sliced panel over the white cell with borders of 8 pixels, and a material of the
// built-in sprite shader drawing the sheet. Each is listed in the resource manager under its
// "samplesprites/..." path with the objects it depends on, so that scripts load them by path. Main thread,
// with the object model started.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class MadeObjects;
class Object;
class ResourceManager;
class Shader;

namespace SampleSprites
{
constexpr int32_t kSheetSize = 64;
constexpr int32_t kCellSize = 32;
constexpr float kPixelsPerUnit = 32.0f;
constexpr float kPanelBorder = 8.0f;

struct CellLook
{
    const char* path;
    int32_t column, row;
    uint8_t r, g, b;
};

constexpr CellLook kCells[] = {
    {"samplesprites/red", 0, 0, 255, 0, 0},
    {"samplesprites/green", 1, 0, 0, 255, 0},
    {"samplesprites/blue", 0, 1, 0, 0, 255},
    {"samplesprites/white", 1, 1, 255, 255, 255},
};
constexpr const char* kSheetPath = "samplesprites/sheet";
constexpr const char* kPanelPath = "samplesprites/panel";
constexpr const char* kMaterialPath = "samplesprites/material";

// The sheet's texel at (x, y), bottom row first: its cell's colour, halved in the cell's left half.
void SheetTexel(int32_t x, int32_t y, uint8_t rgba[4]);

struct Fixture
{
    // In the order they are written: the texture, the sprites, then the material (after the shader
    // copy, which the caller writes first).
    std::vector<Object*> assets;
    // The resource paths and their assets.
    std::vector<std::pair<std::string, Object*>> paths;
};

// Makes the sheet, the sprites and the material (of the given copy of the built-in sprite shader), and
// lists them in the resource manager.
Fixture MakeFixture(MadeObjects& objects, Shader& spriteShader, ResourceManager& resources);
} // namespace SampleSprites

#pragma once
// The level area of levels made in the editor, (-138, -78) to (138, 78) world units: the terrain grids'
// origin, the validation overlay's grids, the editor's clamping and the grid bounds attachment all read
// it here. With it, the fixed names of the two terrain grids (layer 0 and layer 1), under which they
// register and the brush, validator, move tool and attachment find them. Our texts.
namespace Brenvik
{
class LevelArea
{
public:
    static constexpr float kMinX = -138.0f;
    static constexpr float kMinY = -78.0f;
    static constexpr float kMaxX = 138.0f;
    static constexpr float kMaxY = 78.0f;
    // The terrain cells' size in world units: the area is 92 by 52 of them.
    static constexpr float kCellSize = 3.0f;
    static constexpr int kColumns = 92;
    static constexpr int kRows = 52;

    static constexpr const char* kTerrainGridName = "Terrain Grid";
    static constexpr const char* kBackgroundGridName = "Background Terrain Grid";
};
} // namespace Brenvik

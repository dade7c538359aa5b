#pragma once
// Terrain grids for the editor's tests, built in code: a piece prefab whose catalogue has the groups a test
// names (each item a prefab with a footprint, named by group and footprint: "Rock 2x1"), a shape prefab with a terrain shape and a mesh filter, and a
// grid with its two containers, initialised over a few frames. Cells are painted by map.
#include "Game/Decoration/Palettes/PaletteEntry.h"
#include "Game/Decoration/Palettes/PaletteSpriteSelector.h"
#include "Game/Decoration/Palettes/SpritePalette.h"
#include "Game/Decoration/Palettes/SpriteSize.h"
#include "Game/EditorTerrain/TerrainGrid.h"
#include "Game/EditorTerrain/TerrainOutline.h"
#include "Game/EditorTerrain/TerrainOutlineBuilder.h"
#include "Game/PhysicsComponents/TerrainShape.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/MeshFilter.h"

#include <string>
#include <utility>
#include <vector>

namespace GameTests
{
struct PieceGroupSpec
{
    std::string name;
    std::vector<std::pair<float, float>> footprints;
};

template <class Base> class TerrainScene : public Base
{
public:
    // "2x1" for a footprint of 2 by 1 cells.
    static std::string FootprintName(float width, float height)
    {
        return std::to_string(static_cast<int>(width)) + "x" + std::to_string(static_cast<int>(height));
    }

    Ref<QuarnEngine::GameObject> MakeItem(const std::string& name, float width, float height)
    {
        Ref<QuarnEngine::GameObject> item = this->Make(name.c_str());
        Ref<Brenvik::SpriteSize> footprint = item->template AddComponent<Brenvik::SpriteSize>();
        footprint->size = QuarnEngine::Vector2{width, height};
        return item;
    }

    // rules: (type, group name) in order; the first never fills.
    Ref<Brenvik::TerrainGrid> MakeGrid(const char* name, const std::vector<PieceGroupSpec>& groups,
                                       const std::vector<std::pair<int32_t, const char*>>& rules, bool buildShapes = true)
    {
        Ref<QuarnEngine::GameObject> piecePrefab = this->Make("piece prefab");
        Ref<Brenvik::PaletteSpriteSelector> catalogue = piecePrefab->template AddComponent<Brenvik::PaletteSpriteSelector>();
        for (const PieceGroupSpec& spec : groups)
        {
            Ref<Brenvik::SpritePalette> group = ScriptRuntime::New<Brenvik::SpritePalette>();
            group->name = System::String::FromUtf8(spec.name);
            for (const auto& [w, h] : spec.footprints)
            {
                Ref<Brenvik::PaletteEntry> item = ScriptRuntime::New<Brenvik::PaletteEntry>();
                item->prefab = MakeItem(spec.name + " " + FootprintName(w, h), w, h);
                group->entries->Add(item);
            }
            catalogue->palettes->Add(group);
        }
        Ref<QuarnEngine::GameObject> shapePrefab = this->Make("shape prefab");
        shapePrefab->template AddComponent<Brenvik::TerrainShape>();
        shapePrefab->template AddComponent<QuarnEngine::MeshFilter>();

        Ref<QuarnEngine::GameObject> owner = this->Make(name);
        owner->SetActive(false);
        Ref<Brenvik::TerrainGrid> grid = owner->template AddComponent<Brenvik::TerrainGrid>();
        grid->gridName = System::String::FromUtf8(name);
        grid->piecePrefab = piecePrefab;
        grid->shapePrefab = shapePrefab;
        grid->buildShapes = buildShapes;
        grid->pieceContainer = this->Make("pieces", owner)->get_transform();
        grid->shapeContainer = this->Make("shapes", owner)->get_transform();
        if (!rules.empty())
        {
            grid->fillRules->Clear();
            for (const auto& [type, group] : rules)
                grid->fillRules->Add(Brenvik::TerrainFillRule{type, System::String::FromUtf8(group)});
        }
        owner->SetActive(true);
        for (int frame = 0; frame < 3; ++frame)
            this->RunFrame();
        return grid;
    }

    // Sets the types of a rectangle of cells and collects the outline corners, as the brush does.
    static void Paint(const Ref<Brenvik::TerrainGrid>& grid, int32_t column, int32_t row, int32_t columns, int32_t rows,
                      int32_t type)
    {
        for (int32_t r = row; r < row + rows; ++r)
            for (int32_t c = column; c < column + columns; ++c)
            {
                Brenvik::TerrainCell cell = grid->cells->get_Item(c, r);
                cell.type = type;
                grid->cells->set_Item(c, r, cell);
            }
        if (grid->outlineBuilder)
            grid->outlineBuilder->CollectCorners();
    }
};

using TerrainSceneFixture = TerrainScene<SimulationSceneFixture>;
} // namespace GameTests

#pragma once
// GridCell and GridPathPlanner: a tile-grid movement demonstrator. Every tile is a scene object with a
// GridCell and a renderer at integer x and z and one of three heights (level 1 tiles are ramps). The
// planner collects the cells at start in grid order (z, then x), links each to its eight neighbours
// where the level changes by at most one and a ramp runs that way, and tints every tile the mover (a
// PathFollower) can reach within moveRange (straight moves cost 1, diagonal ones sqrt 2). Hovering a
// reachable tile previews the cheapest-found route back to the mover as a ribbon on the planner's own
// object; releasing the primary button over it sends the mover along; on arrival the reachable set is
// worked out again from the new tile. The grid must be complete. Main thread.
#include "Libraries/Plugins/Geometry/PathFollower.h"
#include "Libraries/Plugins/Geometry/RibbonMesh.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace OstrevanPlugins
{
class GridCell final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GridCell, QuarnEngine::MonoBehaviour)

public:
    // Reads the tile's world position into x, level and z; runs before the planner's start.
    void Awake();

    int32_t x = 0;
    int32_t level = 0;
    int32_t z = 0;
    int32_t index = 0;
    float cost = 0.0f;
    int32_t colorSlot = 0;
    int32_t parentIndex = -1;
    int32_t steps = 0;
};

class GridPathPlanner final : public QuarnEngine::MonoBehaviour, public IPathFollowerListener
{
    SCRIPT_CLASS(GridPathPlanner, QuarnEngine::MonoBehaviour)

public:
    using ObjectList = System::Collections::Generic::List<QuarnEngine::GameObject>;

    SCRIPT_HIDDEN static constexpr int32_t kNeighbourSlots = 8;
    SCRIPT_HIDDEN static constexpr int32_t kBaseColorCount = 6;
    // How far above its tile the previewed route runs.
    SCRIPT_HIDDEN static constexpr float kRouteLift = 0.1f;

    void Start();
    void Update();
    void OnPathStarted() override;
    void OnPathFinished() override;
    Ref<QuarnEngine::GameObject> CellUnderFollower();
    void StartFollower();
    void RefreshReachable();
    // The tiles reachable from start within moveRange, in the order found; start itself excluded.
    Ref<ObjectList> FindReachable(Ref<QuarnEngine::GameObject> start);
    // What a release of the primary button over the object does: a reachable tile starts the mover.
    void ReleasedOver(Ref<QuarnEngine::GameObject> hit);
    // The hover step for the object under the pointer (none: the preview is hidden).
    void HoveredOver(Ref<QuarnEngine::GameObject> hit);

    int32_t gridWidth = 32;
    int32_t gridHeight = 32;
    float moveRange = 1.0f;
    Ref<ObjectList> cellObjects;
    Ref<RibbonMesh> ribbon;
    Ref<System::Array<QuarnEngine::Color32>> baseColors;
    Ref<System::Collections::Generic::List<GridCell>> cells;
    Ref<System::Array<System::Array<int32_t>>> neighbours;
    Ref<ObjectList> reachable;
    Ref<PathFollower> follower;
    Ref<System::Collections::Generic::List<QuarnEngine::Vector3>> pathPoints;
    bool previewEnabled = true;

private:
    void LinkNeighbours();
    void ApplyRampRule();
    Ref<GridCell> CellOf(const Ref<QuarnEngine::GameObject>& tile) const;
    bool IsReachable(const Ref<QuarnEngine::GameObject>& tile) const;
    // The object under the mouse, through the main camera (none without a hit or a camera).
    static Ref<QuarnEngine::GameObject> UnderPointer();
};
} // namespace OstrevanPlugins

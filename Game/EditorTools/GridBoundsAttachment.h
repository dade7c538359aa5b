#pragma once
// GridBoundsAttachment: keeps a level editor object at a side of the terrain painted in the editor's
// terrain grids, and stretches the object's vertical path over the painted height in steps of period.
// The side is direction (normalised), or the object's -right with useNegativeRight; the painted bounds
// are the primary grid's, merged with the secondary grid's when that one is painted, or the whole grid
// when nothing is painted and useMaxBoundsWhenEmpty is set; minHalfExtent (in cells) is the least half
// size. One cell is 3 world units from the grid origin. It moves the object whenever a watched grid
// changes, and works only while a level made in the editor is open: elsewhere it switches itself off.
// A missing grid leaves it waiting, without a message. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelEditorObject;
class LevelSource;
class PolylinePath;
class SceneStartSequencer;
class TerrainGrid;

class GridBoundsAttachment final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(GridBoundsAttachment, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kPrimaryGridName = "Terrain";
    SCRIPT_HIDDEN static constexpr const char* kSecondaryGridName = "Terrain Back";
    static constexpr float kGridSpacing = 3.0f;
    static constexpr float kBackLayerZ = -2.0f;

    // What the placement reads of the grids: the painted bounds of each (cell units) and the whole grid.
    struct GridView
    {
        QuarnEngine::Bounds primary{};
        bool hasSecondary = false;
        QuarnEngine::Bounds secondary{};
        QuarnEngine::Vector2 gridSize{};
        QuarnEngine::Vector2 origin{};
    };

    Ref<System::Object> OnInitialize() override;
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void SetUp();
    // A watched grid changed.
    void OnGridChanged() { UpdatePlacement(); }
    void UpdatePlacement();
    void PutOnBackLayer();
    static float PositiveModulo(float a, float b);

    // The side to attach to: direction normalised, or -right with useNegativeRight.
    SCRIPT_HIDDEN QuarnEngine::Vector2 Side();
    // The bounds the object attaches to, in cells.
    SCRIPT_HIDDEN QuarnEngine::Bounds AttachedBounds(const GridView& view);
    // The world position for the bounds, the side being (x, y).
    SCRIPT_HIDDEN QuarnEngine::Vector3 PlacementFor(const GridView& view, const QuarnEngine::Bounds& bounds, QuarnEngine::Vector2 side);
    // Stretches the path's points over the bounds (half height in cells): each point's y moves to the reach on its side
    // of the first point, rounded down to a whole step of period.
    SCRIPT_HIDDEN static void FitPoints(Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> points, float period,
                                        float boundsHalfHeight);

    QuarnEngine::Vector2 minHalfExtent{};
    QuarnEngine::Vector3 offset{};
    QuarnEngine::Vector2 direction{};
    bool includeSecondGrid = false;
    bool useMaxBoundsWhenEmpty = true;
    bool useNegativeRight = false;
    float period = 1.0f;
    Ref<SceneStartSequencer> levelStateSource;
    Ref<LevelSource> levelSource;
    Ref<TerrainGrid> primaryGrid;
    Ref<TerrainGrid> secondaryGrid;
    Ref<LevelEditorObject> editorObject;
    Ref<PolylinePath> shape;
    bool listening = false;
    bool ready = false;
    bool active = false;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void Listen(bool listen);

    Ref<System::Action<>> m_OnSetUp;
    Ref<Ostrevan::ChangeCallback> m_OnGridChanged;
};
} // namespace Brenvik

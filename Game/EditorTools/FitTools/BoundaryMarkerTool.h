#pragma once
// The level editor's fit tool of the boundary markers: two markers at the corners of the current level's
// extent, widened by the margins (see LevelFitTool). Main thread.
#include "Game/EditorTools/FitTools/LevelFitTool.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
class BoundaryMarkerTool final : public LevelFitTool
{
    SCRIPT_CLASS(BoundaryMarkerTool, LevelFitTool)

public:
    SCRIPT_HIDDEN static constexpr const char* kContainerName = "Boundary Markers";

    // With replaceExisting, every boundary marker's object first goes at once. Then two markers spawned
    // from markerPrefab under the root's container (made when missing) at the corners of the level's
    // extent widened by the margins, z = 0.
    void PlaceMarkers();

    Ref<QuarnEngine::GameObject> markerPrefab;
    bool replaceExisting = false;
    float marginX = 5.0f;
    float marginY = 5.0f;

private:
    void SpawnMarker(Ref<QuarnEngine::Transform> container, float x, float y);
};
} // namespace Brenvik

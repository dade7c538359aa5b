#pragma once
// The level editor's fit tools: data assets, each with its settings and one operation the editor's
// interface calls, that fit scene objects to the current level's extent (LevelThumbnail's bounds below
// the level object loader's root): the camera's view point, a centred object, two boundary markers at
// the widened corners, and the camera's zoom limits. Each finds the loader as the loader's Instance, else
// the first in the loaded scenes (kept as Instance); without a root it logs kNoRoot and does nothing
// else. A level without an extent stops a tool silently where the extent is needed. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelFitTool : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(LevelFitTool, QuarnEngine::ScriptableObject)

public:
    // A level's width is compared with its height by this ratio.
    static constexpr float kWidthToHeight = 1.77f;
    SCRIPT_HIDDEN static constexpr const char* kNoRoot = "Level fit tools: there is no level root to fit to.";

    void Ctor() { QuarnEngine::ScriptableObject::Ctor(); }
    // The loader's root; null (kNoRoot logged) when it is missing or destroyed. A scene without a loader
    // raises NullReferenceException.
    static Ref<QuarnEngine::GameObject> FindRoot();
    // The larger of width / kWidthToHeight and height, halved, times the factor.
    static float FittedSize(float width, float height, float factor);
};

class ViewPointFitTool final : public LevelFitTool
{
    SCRIPT_CLASS(ViewPointFitTool, LevelFitTool)

public:
    SCRIPT_HIDDEN static constexpr const char* kNoViewPoint = "View point fit: the scene has no camera view point.";
    SCRIPT_HIDDEN static constexpr const char* kSeveral =
        "View point fit: several camera view points; only the one with the largest index is fitted.";

    // The view point with the largest index (the first of equals) moves to the level's centre (z = 0) and
    // gets the fitted size.
    void FitViewPoints();

    float sizeFactor = 1.15f;
};

class ObjectCentreTool final : public LevelFitTool
{
    SCRIPT_CLASS(ObjectCentreTool, LevelFitTool)

public:
    SCRIPT_HIDDEN static constexpr const char* kCentredName = "Level Centre";
    SCRIPT_HIDDEN static constexpr const char* kNoObject = "Object centre: the scene has no object named \"Level Centre\".";

    // The object named kCentredName moves to the level's centre, keeping its z.
    void CentreObject();
};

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

class ZoomLimitFitTool final : public LevelFitTool
{
    SCRIPT_CLASS(ZoomLimitFitTool, LevelFitTool)

public:
    SCRIPT_HIDDEN static constexpr const char* kNoLimits = "Zoom limit fit: the scene has no camera zoom limits.";

    // The smallest view size becomes minimumSize, the largest the fitted size times maximumFactor.
    void FitZoomLimits();

    float minimumSize = 15.0f;
    float maximumFactor = 1.35f;
};
} // namespace Brenvik

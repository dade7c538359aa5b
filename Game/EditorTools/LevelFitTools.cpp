/*
 * Measures the level root's extent as a rectangle and turns its centre, corners or fitted size
 * into positions and camera values for scene objects. FindRoot and TryGetRectangle are the gate to
 * this: an operation writes its results only after both have succeeded. FittedSize is the shared
 * size formula behind the view point's size and the upper zoom limit. Target objects are looked up
 * in the scene on each call, so nothing but the loader's Instance is remembered between runs.
 */
#include "Game/EditorTools/LevelFitTools.h"

#include "Game/Camera/BoundaryMarker.h"
#include "Game/Camera/CameraViewPoint.h"
#include "Game/Camera/Zoom/CameraZoomLimits.h"
#include "Game/LevelData/LevelThumbnail.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/LevelLoading/LevelObjectSpawner.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>

namespace Brenvik
{
namespace
{
using QuarnEngine::GameObject;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;

struct LevelRectangle
{
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;

    float Width() const { return maxX - minX; }
    float Height() const { return maxY - minY; }
    float CentreX() const { return (minX + maxX) * 0.5f; }
    float CentreY() const { return (minY + maxY) * 0.5f; }
};

// Fills the four edges through out parameters; callers use the rectangle only when this returns
// true.
bool TryGetRectangle(const Ref<GameObject>& root, LevelRectangle& out)
{
    return LevelThumbnail::TryGetLevelBounds(root, ScriptRuntime::Out(out.minX), ScriptRuntime::Out(out.maxX),
                                             ScriptRuntime::Out(out.minY), ScriptRuntime::Out(out.maxY));
}

// The context object is passed on only with warnings; an error is logged without it.
void Log(const char* text, bool asError, Ref<QuarnEngine::Object> context = {})
{
    Ref<System::Object> message(System::String::FromUtf8(text));
    if (asError)
        QuarnEngine::Debug::LogError(message);
    else if (context)
        QuarnEngine::Debug::LogWarning(message, context);
    else
        QuarnEngine::Debug::LogWarning(message);
}

template <class T> Ref<System::Array<QuarnEngine::Object>> FindAll()
{
    return QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<T>());
}
} // namespace

Ref<GameObject> LevelFitTool::FindRoot()
{
    if (!LevelObjectLoader::get_Instance())
        LevelObjectLoader::set_Instance(QuarnEngine::Object::FindObjectOfType<LevelObjectLoader>());
    Ref<LevelObjectLoader> loader = LevelObjectLoader::get_Instance();
    if (loader.IsNull())
        ScriptRuntime::ThrowNullReference();
    Ref<GameObject> root = loader->root;
    if (!root)
    {
        Log(kNoRoot, true);
        return Ref<GameObject>();
    }
    return root;
}

// Dividing the width by the ratio gives the view height needed to show that width, so the larger
// value covers both directions; the half turns it into a half-height. For width 177, height 80 and
// factor 1.15: 177 / 1.77 = 100 beats 80, and 100 * 0.5 * 1.15 = 57.5.
float LevelFitTool::FittedSize(float width, float height, float factor)
{
    return std::max(width / kWidthToHeight, height) * 0.5f * factor;
}

void ViewPointFitTool::FitViewPoints()
{
    Ref<System::Array<QuarnEngine::Object>> found = FindAll<CameraViewPoint>();
    if (found->Length() == 0)
    {
        Log(kNoViewPoint, false);
        return;
    }
    Ref<CameraViewPoint> kept = ScriptRuntime::Cast<CameraViewPoint>((*found)[0].Get());
    // The strict comparison keeps the earlier of two equal ids: with ids 2, 5, 5 the second
    // element stays chosen.
    for (int32_t i = 1; i < found->Length(); ++i)
    {
        Ref<CameraViewPoint> point = ScriptRuntime::Cast<CameraViewPoint>((*found)[i].Get());
        if (point->viewId > kept->viewId)
            kept = point;
    }
    // This comes before the root is looked up, so the warning appears even when nothing can be
    // fitted afterwards. Its context is the object of the chosen view point.
    if (found->Length() > 1)
        Log(kSeveral, false, Ref<QuarnEngine::Object>(kept->get_gameObject()));
    Ref<GameObject> root = FindRoot();
    LevelRectangle level;
    if (!root || !TryGetRectangle(root, level))
        return;
    kept->get_transform()->set_position(Vector3{level.CentreX(), level.CentreY(), 0.0f});
    kept->baseSize = FittedSize(level.Width(), level.Height(), sizeFactor);
}

void ObjectCentreTool::CentreObject()
{
    Ref<GameObject> root = FindRoot();
    // The root is tested before the named object is searched for, so a scene lacking both logs
    // only kNoRoot.
    if (!root)
        return;
    Ref<GameObject> centred = GameObject::Find(System::String::FromUtf8(kCentredName));
    if (!centred)
    {
        Log(kNoObject, true);
        return;
    }
    LevelRectangle level;
    if (!TryGetRectangle(root, level))
        return;
    Ref<Transform> transform = centred->get_transform();
    transform->set_position(Vector3{level.CentreX(), level.CentreY(), transform->get_position().z});
}

void BoundaryMarkerTool::PlaceMarkers()
{
    Ref<GameObject> root = FindRoot();
    if (!root)
        return;
    // The old markers are destroyed immediately rather than at the end of the frame, so they have
    // left the scene by the time the extent is measured below.
    if (replaceExisting)
    {
        Ref<System::Array<QuarnEngine::Object>> markers = FindAll<BoundaryMarker>();
        for (int32_t i = 0; i < markers->Length(); ++i)
            if (Ref<BoundaryMarker> marker = ScriptRuntime::Cast<BoundaryMarker>((*markers)[i].Get()))
                QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(marker->get_gameObject()));
    }
    LevelRectangle level;
    if (!TryGetRectangle(root, level))
        return;
    Ref<System::String> containerName = System::String::FromUtf8(kContainerName);
    Ref<Transform> container = root->get_transform()->Find(containerName);
    // A container from an earlier run is reused; without replaceExisting, each run therefore adds
    // two more markers to the same container.
    if (!container)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(containerName);
        container = made->get_transform();
        container->SetParent(root->get_transform(), false);
    }
    // With x from 0 to 40, y from 0 to 20 and both margins 5, the markers land at (-5, -5) and
    // (45, 25).
    SpawnMarker(container, level.minX - marginX, level.minY - marginY);
    SpawnMarker(container, level.maxX + marginX, level.maxY + marginY);
}

// A level object spawned from the prefab (named like it, with its key) by the level's spawner.
void BoundaryMarkerTool::SpawnMarker(Ref<Transform> container, float x, float y)
{
    Ref<GameObject> instance = LevelObjectSpawner::Spawn(markerPrefab);
    instance->get_transform()->SetParent(container, false);
    // The position is set after parenting because SetParent with false keeps the local values,
    // which would shift the marker by the container's own offset. Set last, x and y hold as world
    // coordinates.
    instance->get_transform()->set_position(Vector3{x, y, 0.0f});
}

void ZoomLimitFitTool::FitZoomLimits()
{
    Ref<GameObject> root = FindRoot();
    if (!root)
        return;
    Ref<CameraZoomLimits> limits = QuarnEngine::Object::FindObjectOfType<CameraZoomLimits>();
    if (!limits)
    {
        Log(kNoLimits, true);
        return;
    }
    LevelRectangle level;
    if (!TryGetRectangle(root, level))
        return;
    // Both limits are written only once the extent is known, so an early return leaves the old
    // pair intact. A level 177 wide and 80 high gets a maximum of 100 * 0.5 * 1.35 = 67.5.
    limits->minimumSize = minimumSize;
    limits->maximumSize = FittedSize(level.Width(), level.Height(), maximumFactor);
}
} // namespace Brenvik

/*
 * Spawns two boundary markers around the level by asking the base tool for the root, optionally
 * clearing old markers, reading the level's extent and then handing each widened corner to
 * SpawnMarker. Both markers go under one container, which later runs find again by name.
 */
#include "Game/EditorTools/FitTools/BoundaryMarkerTool.h"

#include "Game/Camera/BoundaryMarker.h"
#include "Game/EditorTools/FitTools/LevelFitToolsDetail.h"
#include "Game/LevelLoading/LevelObjectSpawner.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::GameObject;
using QuarnEngine::Transform;
using QuarnEngine::Vector3;

void BoundaryMarkerTool::PlaceMarkers()
{
    Ref<GameObject> root = FindRoot();
    if (!root)
        return;
    if (replaceExisting)
    {
        // Clearing comes before the extent is read and covers the markers FindAll returns, not
        // just those in this tool's container.
        Ref<System::Array<QuarnEngine::Object>> markers = LevelFitToolsDetail::FindAll<BoundaryMarker>();
        for (int32_t i = 0; i < markers->Length(); ++i)
            if (Ref<BoundaryMarker> marker = ScriptRuntime::Cast<BoundaryMarker>((*markers)[i].Get()))
                QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(marker->get_gameObject()));
    }
    LevelFitToolsDetail::LevelRectangle level;
    if (!LevelFitToolsDetail::TryGetRectangle(root, level))
        return;
    Ref<System::String> containerName = System::String::FromUtf8(kContainerName);
    Ref<Transform> container = root->get_transform()->Find(containerName);
    if (!container)
    {
        Ref<GameObject> made = ScriptRuntime::New<GameObject>(containerName);
        container = made->get_transform();
        container->SetParent(root->get_transform(), false);
    }
    // A level from (0, 0) to (100, 40) with margins of 5 gets markers at (-5, -5) and (105, 45).
    SpawnMarker(container, level.minX - marginX, level.minY - marginY);
    SpawnMarker(container, level.maxX + marginX, level.maxY + marginY);
}

// A level object spawned from the prefab (named like it, with its key) by the level's spawner.
void BoundaryMarkerTool::SpawnMarker(Ref<Transform> container, float x, float y)
{
    Ref<GameObject> instance = LevelObjectSpawner::Spawn(markerPrefab);
    instance->get_transform()->SetParent(container, false);
    // The world position is set after parenting, so a moved or scaled container does not shift the
    // marker off its corner.
    instance->get_transform()->set_position(Vector3{x, y, 0.0f});
}
} // namespace Brenvik

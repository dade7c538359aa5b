#pragma once
// ValidationOverlay: shows the author where a level fails validation by placing marker objects (instances
// of one unit-square prefab, pivot at its lower-left corner) over cells of its own grids laid on the level
// area, one grid per cell size (size 3 is the terrain grid), or freely around a point. Markers live until
// Clear. The one overlay of the scene. Main thread.
#include "Game/EditorTerrain/LevelArea.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/Dictionary.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;
using ScriptRuntime::Ref;

class ValidationOverlay final : public Ostrevan::Singleton<ValidationOverlay>
{
    SCRIPT_CLASS(ValidationOverlay, Ostrevan::Singleton<ValidationOverlay>)

public:
    class OverlayMarker final : public System::Object
    {
        SCRIPT_CLASS(OverlayMarker, System::Object)

    public:
        Ref<QuarnEngine::GameObject> instance;
        QuarnEngine::RectInt area{};
        float size = 0.0f;
    };

    class OverlayGrid final : public System::Object
    {
        SCRIPT_CLASS(OverlayGrid, System::Object)

    public:
        void Ctor(float cellSize);

        float cellSize = 0.0f;
        int32_t columns = 0;
        int32_t rows = 0;
    };

    void Ctor();
    Ref<System::Object> OnInitialize() override;

    // One marker over the cell unless a marker of that size covers it.
    void MarkCell(Vector2Int cell, float size);
    void MarkPoint(float size, Vector2 point) { MarkCell(CellOf(point, size), size); }
    void MarkCells(Ref<System::Collections::Generic::List<Vector2Int>> cellList, float size);
    void MarkPoints(Ref<System::Collections::Generic::List<Vector2>> points, float size);
    // One marker over the cells from `from`'s to `to`'s, replacing the markers wholly inside it.
    void MarkArea(float size, Vector2 from, Vector2 to);
    // A marker centred on (x, y) that no cell marking sees.
    void PlaceMarker(float x, float y, float width, float height);
    void PlaceMarkerAt(float x, float y, float width, float height) { PlaceMarker(x, y, width, height); }
    void Clear();

    // Points outside the area land on the border cells.
    Vector2Int CellOf(Vector2 point, float size);
    static QuarnEngine::Vector3 CellToWorld(Vector2Int cell, float size);
    // The dictionaries' key of a cell size: hundredths, truncated (sizes 1 and 3: 100 and 300).
    static int32_t KeyOf(float size) { return static_cast<int32_t>(size * 100.0f); }

    Ref<QuarnEngine::GameObject> markerPrefab;
    Ref<QuarnEngine::Transform> markerParent;
    Ref<System::Collections::Generic::Dictionary<int32_t, System::Collections::Generic::List<OverlayMarker>>> markersBySize;
    Ref<System::Collections::Generic::Dictionary<int32_t, OverlayGrid>> gridsBySize;

    // The level area, from the one definition every editor part reads.
    static inline Vector2 areaMin{LevelArea::kMinX, LevelArea::kMinY};
    static inline Vector2 areaMax{LevelArea::kMaxX, LevelArea::kMaxY};

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN Ref<OverlayGrid> GetGrid(float size);
    SCRIPT_HIDDEN Ref<System::Collections::Generic::List<OverlayMarker>> GetMarkers(float size);
    SCRIPT_HIDDEN void AddMarker(System::Collections::Generic::List<OverlayMarker>& list, Vector2Int first,
                                 Vector2Int span, float size);
};
} // namespace Brenvik

/*
 * Sets up a scene in which the validator runs against live terrain, simulation, registry and
 * overlay components, with only their content made by the test. A test paints cells and places
 * objects, calls the validator, then reads the outcome as a bit mask, a marker count or a set of
 * marked cells. Painted cells and placed objects last for the whole test, so a table of cases has
 * to take them away between rows. Helpers that add components do so on an inactive object and run
 * frames after activating it.
 */
#pragma once
// The level validator's scene: both terrain grids painted in code, the level editor, its object registry,
// the overlay and the validator, and editor objects placed as the editor places them.
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/Tests/TerrainSceneFixture.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/UiState/StatisticsCounter.h"
#include "Game/Validation/LevelValidator.h"
#include "Game/Validation/ValidationOverlay.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "StandIns/GamePhysics2D/Fixture.h"

#include <set>
#include <utility>
#include <vector>

namespace GameTests
{
using Brenvik::LevelArea;
using Brenvik::LevelEditorObject;
using Brenvik::LevelValidator;
using Brenvik::ValidationOverlay;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// The one piece group of both grids. Each grid names it twice in its setup, which lets tests paint
// type 2 as well as type 1.
inline const std::vector<PieceGroupSpec> kValidatorRock = {{"Rock", {{1, 1}}}};
using Cells = std::set<std::pair<int32_t, int32_t>>;

class LevelValidatorTest : public TerrainSceneFixture
{
public:
    void SetUp() override
    {
        TerrainSceneFixture::SetUp();
        MakeSimulation();
        m_Stepper->StartStepping();
        m_Ground = MakeGrid(LevelArea::kTerrainGridName, kValidatorRock, {{1, "Rock"}, {1, "Rock"}}, false);
        m_Background = MakeGrid(LevelArea::kBackgroundGridName, kValidatorRock, {{1, "Rock"}, {1, "Rock"}}, false);
        Ref<QuarnEngine::GameObject> tools = Make("Validation");
        // Inactive until the prefab, the marker parent and the validator's two references are set,
        // so initialisation finds them in place.
        tools->SetActive(false);
        m_Editor = tools->AddComponent<Brenvik::LevelEditor>();
        m_Registry = tools->AddComponent<Brenvik::EditorObjectRegistry>();
        m_Overlay = tools->AddComponent<ValidationOverlay>();
        m_Overlay->markerPrefab = Make("marker prefab");
        m_Overlay->markerParent = Make("markers")->get_transform();
        m_Validator = tools->AddComponent<LevelValidator>();
        m_Validator->levelEditor = m_Editor;
        m_Validator->objectRegistry = m_Registry;
        tools->SetActive(true);
        Settle();
    }
    void Settle()
    {
        // Initialisation is a routine that can take more than one frame; a test that reads a
        // component straight after adding it needs these frames first.
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
    }
    // The world point of a cell's lower-left corner plus (dx, dy).
    static Vector3 At(int32_t column, int32_t row, float dx = 0.0f, float dy = 0.0f)
    {
        // A cell is 3 units wide: column 10 with dx 1.5 gives kMinX + 31.5, the middle of the
        // cell. With dx 0 the point is on the border between columns 9 and 10, which the pattern
        // tests use to reach both.
        return Vector3{LevelArea::kMinX + 3.0f * static_cast<float>(column) + dx,
                       LevelArea::kMinY + 3.0f * static_cast<float>(row) + dy, 0.0f};
    }
    static Vector3 Centre(int32_t column, int32_t row) { return At(column, row, 1.5f, 1.5f); }
    // An editor object of the kind (by the number a level stores) whose pivot is its own transform, registered.
    Ref<LevelEditorObject> Place(int32_t kind, Vector3 at, float turn = 0.0f, bool keepOnSurface = true)
    {
        Ref<QuarnEngine::GameObject> go = Make("object");
        go->SetActive(false);
        go->get_transform()->set_position(at);
        // The turn is in degrees about z. The pivot is this same transform, so the cell pattern
        // turns with it.
        go->get_transform()->set_rotation(Quaternion::Euler(Vector3{0.0f, 0.0f, turn}));
        Ref<LevelEditorObject> object = go->AddComponent<LevelEditorObject>();
        object->kind = Brenvik::EditorObjectKinds::FromNumber(kind);
        object->snapAnchor = ScriptRuntime::New<Brenvik::SnapAnchor>();
        object->snapAnchor->pivot = go->get_transform();
        object->snapAnchor->keepOnSurface = keepOnSurface;
        go->SetActive(true);
        // These frames let the object reach the registry before a run goes through the registered
        // objects.
        Settle();
        return object;
    }
    // Positions and counts are in cells, not world units. Type 0 empties the area, which is how
    // tests undo their paint.
    void Fill(const Ref<Brenvik::TerrainGrid>& grid, int32_t column, int32_t row, int32_t columns, int32_t rows,
              int32_t type = 1)
    {
        Paint(grid, column, row, columns, rows, type);
    }
    // Joins the issue list back into one mask, so a list of 8 and 16 gives 24. An object without
    // an entry gives 0.
    int32_t Bits(const Ref<LevelEditorObject>& object)
    {
        int32_t bits = 0;
        for (int32_t issue : *m_Validator->GetIssueList(object))
            bits |= issue;
        return bits;
    }
    // The overlay hangs its markers under the parent set in SetUp, so this counts all sizes
    // together.
    int32_t Markers() { return m_Overlay->markerParent->get_childCount(); }
    Cells MarkedCells(float size = 3.0f)
    {
        Cells cells;
        Ref<System::Collections::Generic::List<ValidationOverlay::OverlayMarker>> list;
        // Markers are filed by size: 3 for terrain cells, 1 for the surface samples of a path. A
        // size with no list gives an empty set, and two markers on one cell count once.
        if (m_Overlay->markersBySize->TryGetValue(ValidationOverlay::KeyOf(size), ScriptRuntime::Out(list)))
            for (int32_t i = 0; i < list->Count(); ++i)
                cells.insert({(*list)[i]->area.m_XMin, (*list)[i]->area.m_YMin});
        return cells;
    }

    // A static box of that size centred on (x, y), on the layer.
    Ref<Brenvik::FarseerBoxCollider> Box(float x, float y, float width, float height, int32_t layer = 0)
    {
        Ref<Brenvik::FarseerRigidbody> body = MakeBody("box", x, y, 0);
        // Switched off so that the collider starts with its final layer and size; the size is
        // given by the scale alone.
        body->get_gameObject()->SetActive(false);
        body->get_gameObject()->set_layer(layer);
        body->get_transform()->set_localScale(Vector3{width, height, 1.0f});
        Ref<Brenvik::FarseerBoxCollider> box = body->get_gameObject()->AddComponent<Brenvik::FarseerBoxCollider>();
        body->get_gameObject()->SetActive(true);
        RunFrame();
        return box;
    }
    Ref<LevelEditorObject> Path(std::vector<Vector2> points)
    {
        Ref<QuarnEngine::GameObject> go = Make("path");
        go->SetActive(false);
        Ref<Brenvik::PolylinePath> path = go->AddComponent<Brenvik::PolylinePath>();
        Ref<LevelEditorObject> object = go->AddComponent<LevelEditorObject>();
        object->kind = Brenvik::EditorObjectKindId::Path;
        go->SetActive(true);
        Ref<System::Collections::Generic::List<Brenvik::PathPoint>> list =
            ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PathPoint>>();
        // The order of the points is the direction of travel, which decides on what side the
        // validator looks for a surface.
        for (const Vector2& p : points)
        {
            Brenvik::PathPoint point;
            point.Ctor(p.x, p.y, 0.0f);
            list->Add(point);
        }
        path->SetPoints(list, false);
        Settle();
        return object;
    }

    // A bridge store holding one link from (1, 1) to (3, 1), stored as the current bridge.
    Ref<Brenvik::NamedBridgeStore> StoreOneLinkBridge()
    {
        using KolvaneProtocolBuffersModel::BridgeModelMessage;
        Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
        Ref<KolvaneProtocolBuffersModel::PackedSegment> link =
            ScriptRuntime::New<KolvaneProtocolBuffersModel::PackedSegment>();
        // Bridge coordinates are half the world's: this link runs from about (2, 2) to (6, 2) in
        // the world. Tests that need the exact ends read them back from the stored message.
        link->SetStart(1.0f, 1.0f);
        link->SetEnd(3.0f, 1.0f);
        model->Segments->Add(link);
        Ref<QuarnEngine::GameObject> owner = Make("bridges");
        owner->SetActive(false);
        Ref<Brenvik::NamedBridgeStore> store = owner->AddComponent<Brenvik::NamedBridgeStore>();
        // The source hands out the model built above and the sink drops what it gets, so this
        // store can save the bridge but puts none into the scene.
        store->SetBridgeAccess(Brenvik::BridgeDataSource::FromLambda([model] { return model; }),
                               Brenvik::BridgeDataSink::FromLambda([](Ref<BridgeModelMessage>) {}));
        owner->SetActive(true);
        Settle();
        store->StoreBridge(Brenvik::NamedBridgeStore::get_CurrentBridgeKey());
        return store;
    }

    Ref<Brenvik::TerrainGrid> m_Ground;
    Ref<Brenvik::TerrainGrid> m_Background;
    Ref<Brenvik::LevelEditor> m_Editor;
    Ref<Brenvik::EditorObjectRegistry> m_Registry;
    Ref<ValidationOverlay> m_Overlay;
    Ref<LevelValidator> m_Validator;
};
} // namespace GameTests

// The editor's object ray caster: nothing while an object is being placed or the gate is closed, only
// portals in the building state, the focused object first, and the terrain layer's container filter
// (off in the validated mode).
#include "Game/EditorTools/EditorObjectRaycaster.h"
#include "Game/EditorTools/EditorRaycastGate.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/SimulationStepper.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"

#include <vector>

namespace GameTests
{
using Brenvik::EditorMode;
using Brenvik::LevelEditorObject;
using Brenvik::LevelState;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// Runs the ray caster against physics bodies in a stepping simulation. Solid places an object with
// a collider, and Hits casts at one point and returns what was struck, so a test can change one
// condition and cast again.
class EditorObjectRaycasterTest : public EditorToolScene
{
public:
    void SetUp() override
    {
        EditorToolScene::SetUp();
        MakeSimulation();
        m_Stepper->StartStepping();
        MakeScene();
        m_Gate = Make("gate")->AddComponent<Brenvik::EditorRaycastGate>();
        m_Caster = Make("caster")->AddComponent<Brenvik::EditorObjectRaycaster>();
        Settle();
    }
    // A copy with a unit box at the world point, under the named container.
    Ref<LevelEditorObject> Solid(Brenvik::EditorObjectKindId kind, Vector2 at, const char* container = nullptr)
    {
        Ref<LevelEditorObject> object = Place(kind, Vector3{at.x, at.y, 0.0f}, static_cast<int32_t>(m_Made.size()));
        if (container)
            object->get_transform()->SetParent(m_Factory->GetContainer(System::String::FromUtf8(container)), true);
        Ref<QuarnEngine::GameObject> go = object->get_gameObject();
        // The object is inactive while the body and collider are added, so that bodyType is set
        // before either of them becomes active.
        go->SetActive(false);
        go->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 0;
        go->AddComponent<Brenvik::FarseerBoxCollider>();
        go->SetActive(true);
        Settle();
        m_Made.push_back(object);
        return object;
    }
    std::vector<QuarnEngine::GameObject*> Hits(Vector2 at, std::vector<float>* distances = nullptr)
    {
        Ref<QuarnEngine::UI::PointerEventData> data = ScriptRuntime::New<QuarnEngine::UI::PointerEventData>();
        data->set_position(at);
        // Each cast gets a new result list, which is why index must count up from 0 in it.
        // distances is appended to, so a caller that casts twice clears it in between.
        Ref<QuarnEngine::UI::RaycastResults> results = ScriptRuntime::New<QuarnEngine::UI::RaycastResults>();
        m_Caster->Raycast(data, results);
        std::vector<QuarnEngine::GameObject*> out;
        for (int32_t i = 0; i < results->Count(); ++i)
        {
            out.push_back((*results)[i].gameObject.Get());
            if (distances)
                distances->push_back((*results)[i].distance);
            EXPECT_EQ((*results)[i].index, static_cast<float>(i));
            EXPECT_EQ((*results)[i].worldNormal, (Vector3{0.0f, 0.0f, 1.0f}));
        }
        return out;
    }

    Ref<Brenvik::EditorRaycastGate> m_Gate;
    Ref<Brenvik::EditorObjectRaycaster> m_Caster;
    std::vector<Ref<LevelEditorObject>> m_Made;
};
} // namespace

TEST_F(EditorObjectRaycasterTest, NothingIsHitWhilePlacingWithTheGateClosedOrOutsideTheEditorStates)
{
    // The first cast must hit, which shows that the empty results of the later casts at this point
    // come from the changed condition. Each condition is put back before the next is changed, so
    // that one at a time is tested.
    Ref<LevelEditorObject> rock = Solid(kRock, Vector2{2.0f, 0.0f});
    ASSERT_EQ(Hits(Vector2{2.0f, 0.0f}), (std::vector<QuarnEngine::GameObject*>{rock->get_gameObject().Get()}));
    EXPECT_TRUE(Hits(Vector2{6.0f, 0.0f}).empty()) << "nothing under the pointer";
    m_Interaction->SetMode(EditorMode::Placing);
    EXPECT_TRUE(Hits(Vector2{2.0f, 0.0f}).empty()) << "placing";
    m_Interaction->SetMode(EditorMode::Idle);
    m_Gate->open = false;
    EXPECT_TRUE(Hits(Vector2{2.0f, 0.0f}).empty()) << "the gate is closed";
    m_Gate->open = true;
    m_Editor->set_Mode(Brenvik::EditorToolMode::Terrain);
    EXPECT_TRUE(Hits(Vector2{2.0f, 0.0f}).empty()) << "terrain painting";
    m_Editor->set_Mode(Brenvik::EditorToolMode::Objects);
    // Objects mode is on again here, so the level state alone must stop the cast: kBuilding is
    // refused although kAltBuilding, used in the next test, lets portals through.
    SetState(LevelState::kBuilding);
    EXPECT_TRUE(Hits(Vector2{2.0f, 0.0f}).empty()) << "a state of another level kind";
}

TEST_F(EditorObjectRaycasterTest, TheBuildingStateHitsOnlyPortalsAndTheFocusedObjectComesFirst)
{
    Ref<LevelEditorObject> rock = Solid(kRock, Vector2{2.0f, 0.0f});
    // Unit boxes at 2.0 and 2.2 cover 1.5 to 2.5 and 1.7 to 2.7, so a cast at 2.1 meets both.
    Ref<LevelEditorObject> portal = Solid(Brenvik::EditorObjectKindId::Portal, Vector2{2.2f, 0.0f});
    std::vector<float> distances;
    const auto both = Hits(Vector2{2.1f, 0.0f}, &distances);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_GT(distances[0], 0.0f);
    EXPECT_GT(distances[1], 0.0f);
    m_Selection->SetFocused(portal);
    distances.clear();
    Hits(Vector2{2.1f, 0.0f}, &distances);
    // The second cast's hits are not compared, so its distances are matched to the objects by the
    // order of the first cast. This relies on focus changing the distance and not the order in the
    // list.
    const size_t focusedAt = both[0] == portal->get_gameObject().Get() ? 0 : 1;
    EXPECT_EQ(distances[focusedAt], 0.0f) << "the focused object is nearest";
    EXPECT_GT(distances[1 - focusedAt], 0.0f);
    // The portal keeps its focus, and the rock drops out because it is no portal.
    SetState(LevelState::kAltBuilding);
    EXPECT_EQ(Hits(Vector2{2.1f, 0.0f}), (std::vector<QuarnEngine::GameObject*>{portal->get_gameObject().Get()}));
    (void)rock;
}

TEST_F(EditorObjectRaycasterTest, TheTerrainLayerPicksByContainerExceptInTheValidatedMode)
{
    Ref<LevelEditorObject> outside = Solid(kRock, Vector2{2.0f, 0.0f});
    // Both boxes cover x 2.1, so a difference in the hits below comes from the container and not
    // from the position.
    Ref<LevelEditorObject> inside = Solid(kRock, Vector2{2.2f, 0.0f}, Brenvik::EditorObjectRaycaster::kContainerName);
    struct Case
    {
        Brenvik::EditorToolMode mode;
        int32_t layer;
        std::vector<QuarnEngine::GameObject*> hits;
    };
    QuarnEngine::GameObject* out = outside->get_gameObject().Get();
    QuarnEngine::GameObject* in = inside->get_gameObject().Get();
    // Layer 0 gives what lies outside the named container, 1 what lies inside it and 2 both. In
    // the validated mode layers 0 and 1 each give both objects, so the container no longer matters
    // there.
    const Case cases[] = {{Brenvik::EditorToolMode::Objects, 0, {out}},
                          {Brenvik::EditorToolMode::Objects, 1, {in}},
                          {Brenvik::EditorToolMode::Objects, 2, {out, in}},
                          {Brenvik::EditorToolMode::Validated, 0, {out, in}},
                          {Brenvik::EditorToolMode::Validated, 1, {out, in}}};
    for (const Case& c : cases)
    {
        // The trace also labels failures of the expectations inside Hits, which would not
        // otherwise tell the case.
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int32_t>(c.mode) << " layer " << c.layer);
        m_Editor->set_Mode(c.mode);
        m_Editor->set_TerrainLayer(c.layer);
        std::vector<QuarnEngine::GameObject*> hits = Hits(Vector2{2.1f, 0.0f});
        std::sort(hits.begin(), hits.end(), [&](auto* a, auto*) { return a == out; });
        EXPECT_EQ(hits, c.hits);
    }
}
} // namespace GameTests

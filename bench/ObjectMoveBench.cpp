// One step of the level editor's object move tool among 300 colliders (200 terrain chains of four edges
// in a loop, 100 holders with a box each): the step snaps onto a terrain edge or a holder's top edge
// (both of the snapper's overlap queries, the holder's attach or detach) and refreshes the physics of
// the moved object's 10 bodies (at BM_MoveStep), against the same two overlap queries and the 10 body moves made
// directly on the game's physics layer (at BM_PhysicsPeer): every fixture's shape tested against the
// 1.5-unit circle, each body set to its new place. The pointer goes by turns to a point near a terrain
// edge and to one above a holder. Goal: a step under 0.5 ms. Checked once, outside the timing: each
// step lands where the snap puts it, and the peer finds the colliders the snapper's queries find.
// `--check-goals` reports the ratio and the overlap queries' share and answers the goal as the exit
// status.
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/LevelEditor/Placement/PlacementSnapper.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerChainCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/GamePhysics2D/Shapes.h"
#include "StandIns/GamePhysics2D/World.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ObjectMoveBench
{
using Brenvik::LevelEditorObject;
using GameBenchEngine::MakeObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using Colliders = System::Collections::Generic::List<Brenvik::FarseerCollider>;

constexpr int32_t kTerrainColumns = 20;
constexpr int32_t kTerrainRows = 10;
constexpr int32_t kHolderColumns = 10;
constexpr int32_t kHolderRows = 10;
constexpr int32_t kBodies = 10;
constexpr double kGoalMilliseconds = 0.5;
// The pointer's two places: 0.4 above the top edge of the terrain square at (0, 0), 0.3 above the top
// edge of the holder at (3, 3).
constexpr Vector2 kNearTerrain{0.3f, 1.4f};
constexpr Vector2 kNearHolder{3.2f, 3.8f};

struct Scene
{
    Ref<Brenvik::FarseerWorld> owner;
    Ref<Brenvik::ObjectMoveTool> tool;
    Ref<Brenvik::PlacementSnapper> snapper;
    Ref<LevelEditorObject> object;
    std::vector<Ref<Brenvik::FarseerRigidbody>> parts;
    std::vector<Ref<Brenvik::ElementHolder>> holders;
    Ref<Colliders> hits;
    int32_t turn = 0;

    static void Frames(int32_t count)
    {
        for (int32_t frame = 0; frame < count; ++frame)
            PlayerLoop();
    }

    // A static body at the point with its collider made by make, awake.
    template <class Make> Ref<QuarnEngine::GameObject> StaticBody(const char* name, Vector2 at, Make make)
    {
        Ref<QuarnEngine::GameObject> go = MakeObject(name);
        go->SetActive(false);
        go->get_transform()->set_position(Vector3{at.x, at.y, 0.0f});
        go->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 0;
        make(go);
        go->SetActive(true);
        return go;
    }

    void Create()
    {
        GameBenchEngine::Start();
        StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        GetTimeManager().SetFixedDeltaTime(0.02f);
        owner = MakeObject("world")->AddComponent<Brenvik::FarseerWorld>();
        Ref<Brenvik::SimulationStepper> stepper = MakeObject("stepper")->AddComponent<Brenvik::SimulationStepper>();
        stepper->ResetSimulation(true);
        // Terrain: 2-unit squares 6 units apart from (0, -1) to the left and down, a closed chain each, its
        // points in the world as the terrain's are (the snapper reads a chain's points as stored).
        for (int32_t row = 0; row < kTerrainRows; ++row)
            for (int32_t column = 0; column < kTerrainColumns; ++column)
            {
                const Vector2 c{-6.0f * column, -6.0f * row - 1.0f};
                StaticBody("terrain", Vector2{}, [c](Ref<QuarnEngine::GameObject> go) {
                    auto points = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
                    for (Vector2 p : {Vector2{-1, -1}, Vector2{1, -1}, Vector2{1, 1}, Vector2{-1, 1}, Vector2{-1, -1}})
                        points->Add(Vector2{c.x + p.x, c.y + p.y});
                    go->AddComponent<Brenvik::FarseerChainCollider>()->SetPoints(points);
                });
            }
        // Holders: 3 by 1 boxes 6 units apart from (3, 3) to the right and up.
        for (int32_t row = 0; row < kHolderRows; ++row)
            for (int32_t column = 0; column < kHolderColumns; ++column)
                StaticBody("holder", Vector2{3.0f + 6.0f * column, 3.0f + 6.0f * row}, [this](Ref<QuarnEngine::GameObject> go) {
                    Ref<Brenvik::ElementHolder> holder = go->AddComponent<Brenvik::ElementHolder>();
                    holder->holdTransform = MakeObject("hold")->get_transform();
                    holder->holdTransform->SetParent(go->get_transform(), false);
                    go->AddComponent<Brenvik::FarseerBoxCollider>()->size = Vector2{3.0f, 1.0f};
                    holders.push_back(holder);
                });
        Ref<QuarnEngine::GameObject> tools = MakeObject("tools");
        tools->SetActive(false);
        tools->AddComponent<Brenvik::StateBroadcaster>();
        tools->AddComponent<Brenvik::EditorObjectRegistry>();
        tool = tools->AddComponent<Brenvik::ObjectMoveTool>();
        snapper = tools->AddComponent<Brenvik::PlacementSnapper>();
        tools->SetActive(true);
        // The moved object: ten kinematic bodies in a row under its root (bodies without colliders: the
        // queries find only the scene's 300).
        Ref<QuarnEngine::GameObject> root = MakeObject("moved");
        root->SetActive(false);
        root->get_transform()->set_position(Vector3{-40.0f, 20.0f, 0.0f});
        object = root->AddComponent<LevelEditorObject>();
        object->kind = Brenvik::EditorObjectKindId::Standing;
        object->snapAnchor->snapToSurface = true;
        object->snapAnchor->snapToHolder = true;
        object->snapAnchor->minHolderWidth = 1.0f;
        for (int32_t i = 0; i < kBodies; ++i)
        {
            Ref<QuarnEngine::GameObject> part = MakeObject("part");
            part->get_transform()->SetParent(root->get_transform(), false);
            part->get_transform()->set_localPosition(Vector3{0.2f * i - 0.9f, 0.0f, 0.0f});
            Ref<Brenvik::FarseerRigidbody> body = part->AddComponent<Brenvik::FarseerRigidbody>();
            body->bodyType = 1;
            parts.push_back(body);
        }
        root->SetActive(true);
        hits = ScriptRuntime::New<Colliders>();
        Frames(3);
        const Vector3 at = root->get_transform()->get_position();
        tool->BeginMove(object, object->snapAnchor, Vector2{at.x, at.y});
    }

    // One step to the next of the pointer's two places.
    void Step()
    {
        tool->Move(turn++ % 2 == 0 ? kNearTerrain : kNearHolder, object->snapAnchor);
    }

    // The snapper's two overlap queries of a step, through the game's world.
    int32_t QueryThroughWorld(Vector2 at)
    {
        hits->Clear();
        owner->OverlapCircle(hits, at, Brenvik::PlacementSnapper::kSearchRadius);
        owner->OverlapCircle(hits, at, Brenvik::PlacementSnapper::kSearchRadius);
        return hits->Count();
    }

    // The peer: the two overlap queries and the ten body moves on the physics layer.
    int32_t StepDirectly()
    {
        const Vector2 at = turn++ % 2 == 0 ? kNearTerrain : kNearHolder;
        GamePhysics::World& world = *owner->get_World();
        Ref<GamePhysics::CircleShape> circle =
            ScriptRuntime::New<GamePhysics::CircleShape>(Brenvik::PlacementSnapper::kSearchRadius, 1.0f);
        circle->set_Position(at);
        int32_t found = 0;
        Ref<System::Collections::Generic::List<GamePhysics::Body>> bodies = world.get_BodyList();
        for (int32_t query = 0; query < 2; ++query)
            for (int32_t b = 0; b < bodies->Count(); ++b)
            {
                GamePhysics::Body& body = *(*bodies)[b];
                Ref<System::Collections::Generic::List<GamePhysics::Fixture>> fixtures = body.get_FixtureList();
                for (int32_t f = 0; f < fixtures->Count(); ++f)
                    if (GamePhysics::Shape::Overlap(circle, (*fixtures)[f]->get_Shape(), true, Vector2{}, 0.0f,
                                                    body.get_Position(), body.get_Rotation()))
                        ++found;
            }
        for (int32_t i = 0; i < kBodies; ++i)
            parts[i]->get_body()->SetTransform(Vector2{at.x + 0.2f * i - 0.9f, at.y}, 0.0f);
        return found;
    }

    // The check outside the timing: an empty string when both sides did their work.
    const char* Check()
    {
        int32_t colliders = 0;
        for (int32_t i = 0; i < owner->colliders->Count(); ++i)
            colliders += (*owner->colliders)[i]->get_hasFixture() ? 1 : 0;
        if (colliders != kTerrainColumns * kTerrainRows + kHolderColumns * kHolderRows)
            return "the scene does not hold 300 colliders";
        turn = 0;
        Step();
        const Vector3 onTerrain = object->get_transform()->get_position();
        if (object->get_attachedTo() || std::fabs(onTerrain.x) > 0.001f || std::fabs(onTerrain.y - 0.0f) > 0.001f)
        {
            std::fprintf(stderr, "on the terrain at (%g, %g)\n", onTerrain.x, onTerrain.y);
            return "the surface snap did not put the object on the square's top edge, rounded";
        }
        Step();
        const Vector3 onHolder = object->get_transform()->get_position();
        if (object->get_attachedTo().Get() != holders[0].Get() || std::fabs(onHolder.x - 3.0f) > 0.001f ||
            std::fabs(onHolder.y - 3.5f) > 0.001f)
        {
            std::fprintf(stderr, "on the holder at (%g, %g)\n", onHolder.x, onHolder.y);
            return "the holder snap did not put the object on the holder's top edge";
        }
        for (Vector2 at : {kNearTerrain, kNearHolder})
        {
            turn = at == kNearTerrain ? 0 : 1;
            const int32_t direct = StepDirectly();
            const int32_t world = QueryThroughWorld(at);
            if (direct != world || direct == 0)
            {
                std::fprintf(stderr, "at (%g, %g): the peer found %d, the world %d\n", at.x, at.y, direct, world);
                return "the peer's overlaps differ from the world's";
            }
        }
        turn = 0;
        return "";
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

void CheckOnce()
{
    static const char* const s_Problem = GetScene().Check();
    CheckResult(*s_Problem == '\0', s_Problem);
}

void BM_MoveStep(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    for (auto _ : state)
        scene.Step();
    ScriptRuntime::DrainDeferredReleases();
}
BENCHMARK(BM_MoveStep)->Unit(benchmark::kMicrosecond);

void BM_PhysicsPeer(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.StepDirectly());
    ScriptRuntime::DrainDeferredReleases();
}
BENCHMARK(BM_PhysicsPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    CheckOnce();
    Scene& scene = GetScene();
    const bool met = MeetsRatioGoals(
        {{"move step / the same overlaps and body moves on the physics layer", kNoBound, [&] { scene.Step(); },
          [&] { scene.StepDirectly(); }, nullptr, kGoalMilliseconds * 1000.0},
         {"the overlap queries / the move step", kNoBound,
          [&] { scene.QueryThroughWorld(scene.turn++ % 2 == 0 ? kNearTerrain : kNearHolder); }, [&] { scene.Step(); }}},
        50, kMinimumPairs);
    ScriptRuntime::DrainDeferredReleases();
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ObjectMoveBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return ObjectMoveBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}

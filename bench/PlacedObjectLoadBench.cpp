// The player's placed objects as a level start pays for them: 200 saved records (10 portal pairs and 180
// rocks) made anew by the placement tool's LoadObjects (one initialisation batch a record, the portals
// paired again), and the editor registry's CreateSnapshot of the 200 objects back into records. The peers
// do the engine's and the codec's share of the same work: Object.Instantiate of the same 200 prefabs under
// the same root with the same local places, and the level model's serializer writing the same records
// into a new memory stream. Goal: LoadObjects and CreateSnapshot together under 20 ms; the ratios to the
// peers are reported. Checked once, outside the timing: 200 objects registered, the snapshot equal to the
// records it was loaded from, the portals paired, nothing logged. `--check-goals` answers the goal as
// the exit status.
#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Portals/Portal.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Stream.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace PlacedObjectLoadBench
{
using namespace KolvaneProtocolBuffersModel;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

// Check compares the registry's count, the snapshot's length and the peer's child count with this
// number, and Create makes exactly this many records, so changing it changes every measurement and
// check together.
constexpr int32_t kObjects = 200;
// Two records make a pair, so 10 pairs take the first 20 records and the remaining 180 are rocks.
// Twice this number must not exceed kObjects, or the pair count in Check can no longer match.
constexpr int32_t kPortalPairs = 10;
constexpr Brenvik::EditorObjectKindId kRock = Brenvik::EditorObjectKinds::FromNumber(7);
// Kept in milliseconds here; CheckGoals multiplies it by 1000 before handing it on, so the limit
// given there is 20000.
constexpr double kGoalMilliseconds = 20.0;

// The shared state of all the benchmarks. Create fills every field before anything else may be
// called. The records stay unchanged afterwards, so the load, the clones and the serializer all
// work from the same list, while loaded objects and peer clones are removed again after use.
struct Scene
{
    Ref<GameObject> prefabHolder;
    Ref<GameObject> portalPrefab;
    Ref<GameObject> rockPrefab;
    Ref<Brenvik::EditorObjectRegistry> registry;
    Ref<Brenvik::PortalPairRegistry> pairs;
    Ref<Brenvik::ObjectPlacementTool> tool;
    Ref<ObjectStateListMessage> records;
    Ref<TessarineSerializer> serializer;

    // The kind gets a single variant, and its prefabKey has to be the same text that AddPrefab
    // uses as the key in the factory's prefab table; Create passes "portal" and "rock" to both.
    void AddKind(const Ref<Brenvik::LevelEditor>& editor, Brenvik::EditorObjectKindId id, const char* prefabKey)
    {
        Ref<Brenvik::EditorObjectKind> kind = ScriptRuntime::New<Brenvik::EditorObjectKind>();
        kind->id = id;
        Ref<Brenvik::EditorObjectVariant> variant = ScriptRuntime::New<Brenvik::EditorObjectVariant>();
        variant->prefabKey = System::String::FromUtf8(prefabKey);
        kind->variants->Add(variant);
        editor->objectKinds->Add(kind);
    }

    // Makes the source object for one kind and enters it in the factory's table. It must run after
    // prefabHolder exists and has been switched off, because the new prefab is hung below it. The
    // returned reference lets Instantiate clone the very objects the factory hands out.
    Ref<GameObject> AddPrefab(const Ref<Brenvik::EditorObjectFactory>& factory, const char* key, Brenvik::EditorObjectKindId kind)
    {
        Ref<GameObject> prefab = GameBenchEngine::MakeObject(key);
        prefab->get_transform()->SetParent(prefabHolder->get_transform());
        prefab->AddComponent<Brenvik::LevelEditorObject>()->kind = kind;
        factory->prefabs->Add(System::String::FromUtf8(key), prefab);
        return prefab;
    }

    // Lays the records out on a grid 20 wide: index 37 lands at x 17, y 1. The turn is about z
    // only, in steps of a quarter radian that repeat every 8 records: index 3 turns 0.75 radians,
    // so half is 0.375 and the quaternion is about (0, 0, 0.366, 0.931).
    static Ref<ObjectStateMessage> Record(Brenvik::EditorObjectKindId type, int32_t state, int32_t index)
    {
        Ref<ObjectStateMessage> record = ScriptRuntime::New<ObjectStateMessage>();
        // The kind is stored as its number in one byte; Instantiate turns it back with FromNumber,
        // so a kind used here must have a number that fits a byte.
        record->ObjectType = static_cast<uint8_t>(Brenvik::EditorObjectKinds::ToNumber(type));
        record->State = static_cast<uint8_t>(state);
        record->Position = ScriptRuntime::New<Vector2Message>(static_cast<float>(index % 20), static_cast<float>(index / 20));
        const float half = 0.5f * static_cast<float>(index % 8) * 0.25f;
        record->Rotation = ScriptRuntime::New<Vector4Message>(0.0f, 0.0f, std::sin(half), std::cos(half));
        record->SecondPoint = ObjectStateMessage::get_UnsetSecondPoint();
        return record;
    }

    void Create()
    {
        GameBenchEngine::Start();
        prefabHolder = GameBenchEngine::MakeObject("prefabs");
        prefabHolder->SetActive(false); // only the copies wake
        Ref<GameObject> tools = GameBenchEngine::MakeObject("Editor Tools");
        // The tools stay inactive while their components are added and the kinds and prefabs are
        // filled in. They are switched on only when all of it is in place, so no component starts
        // against a half-filled editor or factory.
        tools->SetActive(false);
        Ref<Brenvik::LevelEditor> editor = tools->AddComponent<Brenvik::LevelEditor>();
        AddKind(editor, Brenvik::EditorObjectKindId::Portal, "portal");
        AddKind(editor, kRock, "rock");
        tools->AddComponent<Brenvik::StateBroadcaster>(); // the portals follow the level's state
        registry = tools->AddComponent<Brenvik::EditorObjectRegistry>();
        Ref<Brenvik::EditorObjectFactory> factory = tools->AddComponent<Brenvik::EditorObjectFactory>();
        pairs = tools->AddComponent<Brenvik::PortalPairRegistry>();
        portalPrefab = AddPrefab(factory, "portal", Brenvik::EditorObjectKindId::Portal);
        portalPrefab->AddComponent<Brenvik::Portal>();
        rockPrefab = AddPrefab(factory, "rock", kRock);
        tools->SetActive(true);
        Ref<GameObject> toolObject = GameBenchEngine::MakeObject("Placement Tool");
        toolObject->SetActive(false); // its input is not measured
        // Stays on an inactive object, so its references are set by hand here and LoadObjects is
        // called directly.
        tool = toolObject->AddComponent<Brenvik::ObjectPlacementTool>();
        tool->factory = factory;
        tool->registry = registry;
        tool->levelEditor = editor;
        tool->pairRegistry = pairs;

        records = ScriptRuntime::New<ObjectStateListMessage>();
        for (int32_t i = 0; i < kObjects; ++i)
        {
            // The state carries the pair number for portals: records 0 and 1 both get state 0,
            // records 18 and 19 both get state 9. Record 20 is the first rock, and rocks all have
            // state 0.
            const bool portal = i < 2 * kPortalPairs;
            records->States->Add(Record(portal ? Brenvik::EditorObjectKindId::Portal : kRock, portal ? i / 2 : 0, i));
        }
        serializer = ScriptRuntime::New<TessarineSerializer>();
    }

    void Load() { tool->LoadObjects(records); }
    Ref<ObjectStateListMessage> Snapshot() { return registry->CreateSnapshot(); }
    void DropLoaded()
    {
        // Objects go first and the safe point follows. RunTimed calls this after it has read the
        // clock, so neither step counts towards the load.
        registry->DestroyAllSpawned();
        ScriptingReachSafePoint();
    }

    // The engine's share: the same clones, below one root, in the same local places.
    Ref<GameObject> Instantiate()
    {
        Ref<GameObject> root = GameBenchEngine::MakeObject("peer root");
        for (int32_t i = 0; i < records->States->Count(); ++i)
        {
            Ref<ObjectStateMessage> record = (*records->States)[i];
            // Only two kinds occur in the records, so whatever is not a rock is a portal.
            const Ref<GameObject>& prefab = Brenvik::EditorObjectKinds::FromNumber(record->ObjectType) == kRock ? rockPrefab : portalPrefab;
            Ref<GameObject> clone =
                ScriptRuntime::Cast<GameObject>(QuarnEngine::Object::Instantiate(Ref<QuarnEngine::Object>(prefab.Get())).Get());
            Ref<QuarnEngine::Transform> transform = clone->get_transform();
            // Parented without keeping the world place, and before the position and rotation are
            // set, so both are local to the root.
            transform->SetParent(root->get_transform(), false);
            transform->set_localPosition(Vector3{record->Position->X, record->Position->Y, 0.0f});
            transform->set_localRotation(
                QuarnEngine::Quaternion{record->Rotation->X, record->Rotation->Y, record->Rotation->Z, record->Rotation->W});
            clone->SetActive(true);
        }
        return root;
    }
    static void DropPeer(const Ref<GameObject>& root)
    {
        // The clones hang below the root and go with it, so one call undoes a whole Instantiate.
        QuarnEngine::Object::DestroyImmediate(root);
        ScriptingReachSafePoint();
    }

    // The codec's share: the records written as one document into a new stream; its length.
    int64_t Write()
    {
        // A new stream for each call, so the length returned is that of this one document and
        // never grows from call to call.
        Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
        serializer->WriteDocument(stream, records, ScriptRuntime::TypeOf<ObjectStateListMessage>());
        return stream->get_Length();
    }

    static bool SameRecord(const Ref<ObjectStateMessage>& a, const Ref<ObjectStateMessage>& b)
    {
        // Type, state and position must match exactly; the coordinates are small whole numbers,
        // which a float holds without rounding. The rotation's sine and cosine get a tolerance.
        // Half angles run from 0 to 0.875, so W is positive in every record, and a quaternion with
        // all signs flipped would count as different although it means the same turn.
        return a->ObjectType == b->ObjectType && a->State == b->State && a->Position->X == b->Position->X &&
               a->Position->Y == b->Position->Y && std::fabs(a->Rotation->Z - b->Rotation->Z) < 1e-6f &&
               std::fabs(a->Rotation->W - b->Rotation->W) < 1e-6f;
    }

    // The check outside the timing: an empty string when both sides did their work.
    const char* Check()
    {
        // Captures from before the load until Check returns. The entries are read after
        // DropLoaded, so a message from the load, the snapshot or the removal fails the check.
        LogCapture log;
        Load();
        Ref<ObjectStateListMessage> snapshot = Snapshot();
        // Both counts are taken before DropLoaded destroys the objects they count.
        const int32_t registered = registry->get_Count();
        const int32_t paired = pairs->pairs->Count();
        DropLoaded();
        // The lengths are compared first, because the loop below indexes the snapshot up to
        // kObjects.
        if (registered != kObjects || snapshot->States->Count() != kObjects)
            return "not every record was made and registered";
        // Compared index by index, so the snapshot must also keep the order of the records.
        for (int32_t i = 0; i < kObjects; ++i)
            if (!SameRecord((*snapshot->States)[i], (*records->States)[i]))
                return "the snapshot differs from the records it was loaded from";
        if (paired != kPortalPairs)
            return "the portals did not pair up again";
        if (!log.GetEntries().empty())
        {
            std::fprintf(stderr, "logged: %s\n", log.GetEntries().front().message.c_str());
            return "the load logged";
        }
        Ref<GameObject> root = Instantiate();
        const int32_t cloned = root->get_transform()->get_childCount();
        DropPeer(root);
        if (cloned != kObjects)
            return "the peer did not clone every prefab";
        if (Write() <= 0)
            return "the serializer wrote nothing";
        std::fprintf(stderr, "check: %d objects loaded and registered, the snapshot equal to the records\n", registered);
        return "";
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

void CheckOnce()
{
    // The static runs the check on the first call only and keeps its answer, but the answer is
    // tested on every call. Check returns an empty string on success and never null, which the
    // dereference below relies on.
    static const char* const s_Problem = GetScene().Check();
    CheckResult(*s_Problem == '\0', s_Problem);
}

// Times only the call to timed; after then clears up what it made, off the clock. The benchmark
// must be registered with UseManualTime, or the times set here are not the ones used.
template <class Timed, class After> void RunTimed(benchmark::State& state, Timed timed, After after)
{
    CheckOnce();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // The result is held until after has run, so timed must return something; the load, which
        // has nothing to give, returns 0.
        auto made = timed();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        after(made);
    }
}

void BM_LoadObjects(benchmark::State& state)
{
    Scene& scene = GetScene();
    RunTimed(
        state, [&] { scene.Load(); return 0; }, [&](int) { scene.DropLoaded(); });
}
BENCHMARK(BM_LoadObjects)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InstantiatePeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    RunTimed(
        state, [&] { return scene.Instantiate(); }, [](const Ref<GameObject>& root) { Scene::DropPeer(root); });
}
BENCHMARK(BM_InstantiatePeer)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CreateSnapshot(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    scene.Load();
    // Taking a snapshot leaves the loaded objects in place, so one load before the loop serves
    // every iteration and ordinary timing is enough.
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Snapshot().Get());
    scene.DropLoaded();
}
BENCHMARK(BM_CreateSnapshot)->Unit(benchmark::kMillisecond);

void BM_WriteRecordsPeer(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.Write());
    // Reached once after the loop, so it is not part of the measured time.
    ScriptingReachSafePoint();
}
BENCHMARK(BM_WriteRecordsPeer)->Unit(benchmark::kMillisecond);

// Load and snapshot against the two peers, by turns; the goal is on the load and snapshot together.
int CheckGoals()
{
    CheckOnce();
    Scene& scene = GetScene();
    // The ratio to the peers has no bound and is only reported; the result depends on the time
    // limit for load and snapshot together. The peer clears its clones inside its own function,
    // while the loaded objects are left to the separate clean-up function.
    const bool met =
        MeetsRatioGoals({{"LoadObjects and CreateSnapshot / Object.Instantiate and the serializer", kNoBound,
                          [&]
                          {
                              scene.Load();
                              scene.Snapshot();
                          },
                          [&]
                          {
                              Scene::DropPeer(scene.Instantiate());
                              scene.Write();
                          },
                          [&] { scene.DropLoaded(); }, kGoalMilliseconds * 1000.0}},
                        5, kMinimumPairs);
    scene.DropLoaded();
    return met ? 0 : kGoalMissedStatus;
}
} // namespace PlacedObjectLoadBench

int main(int argc, char** argv)
{
    // Comes before either route, so the scene is built and everything is measured on the same
    // core.
    PinToOneCore();
    // Recognised only as the sole argument; any other command line goes to the repetition runner.
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return PlacedObjectLoadBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}

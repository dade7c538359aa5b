// The level object loader's build of a level of 2,000 objects (1,000 records with one nested child each;
// 500 of the records name a prefab with three saved dials, each record of those carrying their three
// components' saved members), from a prefab source that hands the prefabs out at once: LoadAll inside
// one initialisation batch, up to the batch's end (the instances wake and initialise there), in
// milliseconds. The peer clones the same prefabs with Object.Instantiate under the same parents and gives
// them the same names and local transforms, saving nothing. Goal: the loader within 2x of the peer and
// under 150 ms (basis: SceneLoadBench, 10,000 game objects of three components in 71 ms). The content hash
// of the level (LevelHashTable.ComputeContentHash: the hash copy, the level file codec, the byte hash)
// sits beside the codec and the byte hash of the level as it stands; goal: under 20 ms. Checked once,
// outside the timing: every record spawned with its key, the saved values written, nothing logged, and
// the two hashes of a level without excluded members equal. The level object capture of the built level
// (LevelObjectCapture.Capture: 2,000 objects, 500 of them with three saved components) sits beside the
// level model's writer serialising the same document (PlainModelCodec.Serialize) and the load above;
// goal: under 50 ms. Checked once: the capture succeeds with every record, child and saved component, and
// two captures write the same bytes. `--check-goals` times capture and writer by turns and answers the
// goal as the exit status.
#include "Game/LevelData/FieldValueStream.h"
#include "Game/LevelData/LevelHashTable.h"
#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/LevelData/PlainModelCodec.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Libraries/LevelModel/Messages/VectorMessages.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/LevelObjectLoadBenchScripts.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace LevelObjectLoadBench
{
using namespace KolvaneProtocolBuffersModel;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

constexpr int kRecords = 1000;
constexpr int kSavedRecords = 500;
constexpr const char* kDiscriminators[] = {"a", "b", "c"};
constexpr double kCaptureGoalMilliseconds = 50.0;

void InstantPrefabSource::Load(Ref<System::String> key, Ref<Brenvik::PrefabCallback> callback)
{
    for (int32_t i = 0; i < prefabs->Count(); ++i)
        if (System::String::Equals((*prefabs)[i]->get_name().Get(), key.Get()))
        {
            callback->Invoke((*prefabs)[i]);
            return;
        }
    callback->Invoke(Ref<GameObject>());
}

void RegisterBenchModules()
{
    GameBenchEngine::RegisterGameModules();
    RegisterLevelObjectLoadBenchScripts();
}

Ref<ComponentFieldMessage> Stored(int32_t id, Ref<System::Object> value)
{
    Ref<Brenvik::FieldValueStream> stream = ScriptRuntime::New<Brenvik::FieldValueStream>();
    Brenvik::FieldValueStream::WriteValue(value);
    Ref<ComponentFieldMessage> field = ScriptRuntime::New<ComponentFieldMessage>();
    field->Id = id;
    field->Data = stream->get_Bytes();
    return field;
}

Ref<SceneNodeMessage> Record(const char* key, int index)
{
    Ref<SceneNodeMessage> record = ScriptRuntime::New<SceneNodeMessage>();
    record->Path = System::String::FromUtf8(key);
    record->Name = System::String::FromUtf8(std::string(key) + "-" + std::to_string(index));
    record->Position = Vector3Message::FromVector(static_cast<float>(index % 40), static_cast<float>(index / 40), 0.0f);
    record->Rotation = Vector3Message::FromVector(0.0f, 0.0f, static_cast<float>(index % 360));
    record->Scale = Vector3Message::FromVector(1.0f, 1.0f, 1.0f);
    return record;
}

struct Scene
{
    Ref<GameObject> holder;
    Ref<GameObject> saved;
    Ref<GameObject> plain;
    Ref<InstantPrefabSource> source;
    Ref<Brenvik::LevelObjectLoader> loader;
    Ref<LevelDocumentMessage> level;

    void Create()
    {
        StandardScriptsBenchEngine::Start({"QuarnEngine.Physics2DModule.dll", "QuarnEngine.AnimationModule.dll",
                                           "QuarnEngine.AssetBundleModule.dll", "QuarnEngine.ParticleSystemModule.dll", "Veldtype.TextMesh.dll", "PostProcessing.Runtime.dll", "Ostrevan.Diagnostics.dll",
                                           "KolvaneProtocolBuffersModel.dll", "Ostrevan.AudioToolkit.dll", "GamePhysics.dll",
                                           "Brenvik.dll", "LevelObjectLoadBench.dll"},
                                          &RegisterBenchModules);
        holder = GameBenchEngine::MakeObject("prefabs");
        holder->SetActive(false);
        saved = GameBenchEngine::MakeObject("Saved");
        saved->get_transform()->SetParent(holder->get_transform());
        for (const char* discriminator : kDiscriminators)
            saved->AddComponent<BenchDial>()->saveDiscriminator = System::String::FromUtf8(discriminator);
        plain = GameBenchEngine::MakeObject("Plain");
        plain->get_transform()->SetParent(holder->get_transform());
        GameBenchEngine::MakeObject("Part")->get_transform()->SetParent(plain->get_transform());
        source = GameBenchEngine::MakeObject("source")->AddComponent<InstantPrefabSource>();
        source->prefabs = ScriptRuntime::New<System::Collections::Generic::List<GameObject>>();
        source->prefabs->Add(saved);
        source->prefabs->Add(plain);
        Ref<GameObject> loaderObject = GameBenchEngine::MakeObject("loader");
        loaderObject->SetActive(false); // never initialised: its placement is measured
        loader = loaderObject->AddComponent<Brenvik::LevelObjectLoader>();
        loader->prefabSource = Ref<Brenvik::IPrefabSource>(source.Get());

        level = ScriptRuntime::New<LevelDocumentMessage>();
        level->Text = System::String::FromUtf8("bench");
        for (int i = 0; i < kRecords; ++i)
        {
            Ref<SceneNodeMessage> record = Record(i < kSavedRecords ? "Saved" : "Plain", i);
            if (i < kSavedRecords)
                for (const char* discriminator : kDiscriminators)
                {
                    Ref<ComponentMessage> dial = ScriptRuntime::New<ComponentMessage>();
                    dial->Name = System::String::FromUtf8(std::string("/LevelObjectLoadBench.BenchDial") + discriminator);
                    dial->Fields->Add(Stored(1, ScriptRuntime::Box(int32_t{i})));
                    dial->Fields->Add(Stored(2, ScriptRuntime::Box(0.5f * static_cast<float>(i))));
                    dial->Fields->Add(Stored(3, ScriptRuntime::Box(Vector3{1.0f, 2.0f, static_cast<float>(i)})));
                    record->Components->Add(dial);
                }
            record->Children->Add(Record("Plain", kRecords + i));
            level->Nodes->Add(record);
        }
    }

    void Load()
    {
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
        loader->LoadAll(level);
        batch.Dispose();
    }

    // The peer: the same clones, names and local transforms, below the same kind of parents.
    Ref<GameObject> Instantiate()
    {
        Ref<GameObject> root = GameBenchEngine::MakeObject("peer root");
        root->get_transform()->set_position(Vector3{0.0f, 0.0f, Brenvik::LevelObjectLoader::kRootZ});
        for (int32_t i = 0; i < level->Nodes->Count(); ++i)
        {
            Ref<SceneNodeMessage> record = (*level->Nodes)[i];
            Ref<GameObject> clone = Place(i < kSavedRecords ? saved : plain, record, root->get_transform());
            Place(plain, (*record->Children)[0], clone->get_transform());
        }
        return root;
    }

    static Ref<GameObject> Place(const Ref<GameObject>& prefab, const Ref<SceneNodeMessage>& record,
                                 const Ref<QuarnEngine::Transform>& parent)
    {
        Ref<GameObject> clone = ScriptRuntime::Cast<GameObject>(
            QuarnEngine::Object::Instantiate(Ref<QuarnEngine::Object>(prefab.Get())).Get());
        Ref<QuarnEngine::Transform> transform = clone->get_transform();
        transform->SetParent(parent, false);
        transform->set_localPosition(record->Position->ToVector3());
        transform->set_localRotation(QuarnEngine::Quaternion::Euler(record->Rotation->ToVector3()));
        transform->set_localScale(record->Scale->ToVector3());
        clone->set_name(record->Name);
        clone->SetActive(true);
        return clone;
    }

    void DropLoaded()
    {
        if (loader->root)
            QuarnEngine::Object::DestroyImmediate(loader->root);
        ScriptingReachSafePoint();
    }

    // The built level's objects recorded anew; null when the capture refused them.
    Ref<LevelDocumentMessage> Capture()
    {
        Ref<LevelDocumentMessage> captured = ScriptRuntime::New<LevelDocumentMessage>();
        captured->Text = level->Text;
        return Brenvik::LevelObjectCapture::Capture(captured, loader->root) ? captured : Ref<LevelDocumentMessage>();
    }

    static Ref<System::Array<uint8_t>> Written(const Ref<LevelDocumentMessage>& document)
    {
        Ref<System::Array<uint8_t>> bytes;
        Brenvik::PlainModelCodec::Serialize(Ref<System::Object>(document.Get()), ScriptRuntime::Out(bytes));
        return bytes;
    }

    // The capture's check outside the timing, on the built level: an empty string when it behaves.
    const char* CheckCapture()
    {
        LogCapture log;
        Load();
        Ref<LevelDocumentMessage> first = Capture();
        Ref<LevelDocumentMessage> second = Capture();
        DropLoaded();
        if (!first || !second || first->Nodes->Count() != kRecords)
            return "the capture did not record every level object";
        int32_t saved = 0;
        for (int32_t i = 0; i < kRecords; ++i)
        {
            Ref<SceneNodeMessage> record = (*first->Nodes)[i];
            if (record->Children->Count() != 1 || !System::String::Equals(record->Name.Get(), (*level->Nodes)[i]->Name.Get()))
                return "a captured record lost its name or its nested object";
            saved += record->Components->Count();
        }
        if (saved != 3 * kSavedRecords)
            return "the captured saved components are not the level's";
        Ref<System::Array<uint8_t>> a = Written(first);
        Ref<System::Array<uint8_t>> b = Written(second);
        if (!a || !b || a->Length() != b->Length() || std::memcmp(a->begin(), b->begin(), static_cast<size_t>(a->Length())) != 0)
            return "two captures of one level wrote different bytes";
        if (!log.GetEntries().empty())
            return "the capture logged";
        std::fprintf(stderr, "check: %d records captured, %d saved components\n", first->Nodes->Count(), saved);
        return "";
    }

    // The check outside the timing: an empty string when the load behaves.
    const char* Check()
    {
        LogCapture log;
        Load();
        const int32_t spawned = loader->root->GetComponentsInChildren<Brenvik::LevelObjectKey>(true)->Length();
        Ref<GameObject> last = loader->root->get_transform()->GetChild(kSavedRecords - 1)->get_gameObject();
        Ref<System::Array<BenchDial>> dials = last->GetComponents<BenchDial>();
        DropLoaded();
        if (spawned != 2 * kRecords)
            return "not every record was spawned";
        if (dials->Length() != 3 || (*dials)[2]->turns != kSavedRecords - 1 ||
            (*dials)[2]->offset.z != static_cast<float>(kSavedRecords - 1))
            return "the saved values were not written";
        if (!log.GetEntries().empty())
            return "the load logged";
        Ref<System::Array<uint8_t>> packaged;
        Brenvik::ModelFileCodec::Serialize(Ref<System::Object>(level.Get()), nullptr, ScriptRuntime::Out(packaged));
        if (Brenvik::LevelHashTable::ComputeContentHash(level, nullptr) != Ostrevan::Checksum::Hash32(packaged))
            return "the content hash is not the byte hash of the packaged level";
        std::fprintf(stderr, "check: %d objects spawned, the saved values written\n", spawned);
        return "";
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// The check, once for the program: a wrong load ends it before any figure.
void CheckOnce()
{
    static const char* const s_Problem = GetScene().Check();
    CheckResult(*s_Problem == '\0', s_Problem);
}

void CheckCaptureOnce()
{
    static const char* const s_Problem = GetScene().CheckCapture();
    CheckResult(*s_Problem == '\0', s_Problem);
}

void BM_LevelObjectLoader(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        scene.Load();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        scene.DropLoaded();
    }
}
BENCHMARK(BM_LevelObjectLoader)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InstantiatePeer(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        Ref<GameObject> root = scene.Instantiate();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        QuarnEngine::Object::DestroyImmediate(root);
        ScriptingReachSafePoint();
    }
}
BENCHMARK(BM_InstantiatePeer)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ContentHash(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    int32_t hash = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hash = Brenvik::LevelHashTable::ComputeContentHash(scene.level, nullptr));
    ScriptingReachSafePoint();
}
BENCHMARK(BM_ContentHash)->Unit(benchmark::kMillisecond);

void BM_PackageAndHashPeer(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        Ref<System::Array<uint8_t>> packaged;
        Brenvik::ModelFileCodec::Serialize(Ref<System::Object>(scene.level.Get()), nullptr, ScriptRuntime::Out(packaged));
        benchmark::DoNotOptimize(Ostrevan::Checksum::Hash32(packaged));
    }
    ScriptingReachSafePoint();
}
BENCHMARK(BM_PackageAndHashPeer)->Unit(benchmark::kMillisecond);

void BM_LevelObjectCapture(benchmark::State& state)
{
    CheckCaptureOnce();
    Scene& scene = GetScene();
    scene.Load();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene.Capture());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ScriptingReachSafePoint(); // the previous capture's records are released outside the timing
    }
    scene.DropLoaded();
}
BENCHMARK(BM_LevelObjectCapture)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LevelModelWriterPeer(benchmark::State& state)
{
    CheckCaptureOnce();
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Scene::Written(scene.level));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ScriptingReachSafePoint();
    }
}
BENCHMARK(BM_LevelModelWriterPeer)->UseManualTime()->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    CheckOnce();
    CheckCaptureOnce();
    Scene& scene = GetScene();
    scene.Load();
    const bool met = MeetsRatioGoals({{"LevelObjectCapture.Capture / the level model's writer on the same document",
                                       kNoBound, [&] { scene.Capture(); }, [&] { Scene::Written(scene.level); },
                                       [] { ScriptingReachSafePoint(); }, kCaptureGoalMilliseconds * 1000.0}},
                                     5, kMinimumPairs);
    scene.DropLoaded();
    return met ? 0 : kGoalMissedStatus;
}
} // namespace LevelObjectLoadBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return LevelObjectLoadBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}

// Level data's bulk values, each beside its peer in the same binary:
// - BM_MeshWriteRead / BM_MeshMemcpy: a mesh of 65,536 vertices with every channel the field value stream
//   keeps (positions, colours, normals, tangents, four UV sets) and two sub-meshes written to bytes and
//   read back into a new mesh, against a memcpy of the same number of bytes out and back. Goal: <= 3x.
// - BM_SnapshotSave / BM_SnapshotSaveNative and BM_SnapshotRestore / BM_SnapshotRestoreNative: the
//   transform snapshot of 1,000 resettable objects, against the same find and the same local reads
//   (or writes) made on the native transforms. Goal: <= 2x, and under 1 ms each.
// `--check-goals` times the sides interleaved and exits 1 when a goal is missed.
#include "Game/LevelData/FieldValueStream.h"
#include "Game/Simulation/ResettableObject.h"
#include "Game/Simulation/TransformSnapshot.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace FieldValueStreamBench
{
using Brenvik::FieldValueStream;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::Vector4;
using ScriptRuntime::Ref;

// The vertices are numbered 0 to 65,535. As a power of two the count halves evenly between the two
// sub-meshes, and the UV values f / kVertices come out exact in a float.
constexpr int32_t kVertices = 65536;
// The snapshot and native checks compare against this number, and both sides find objects by type.
// One more ResettableObject made anywhere in this process would therefore fail the checks.
constexpr int32_t kObjects = 1000;

// The mesh is only read after setup. The two byte buffers belong to the memcpy peer and have
// exactly the length the stream produced for this mesh.
struct MeshData
{
    Ref<QuarnEngine::Mesh> mesh;
    int32_t bytes = 0;
    std::vector<uint8_t> source;
    std::vector<uint8_t> target;
};

// Builds the mesh on the first call and returns the same one afterwards. The data is never
// deleted, so its script references are not released during static destruction at exit.
MeshData& SharedMesh()
{
    static MeshData* s_Data = [] {
        GameBenchEngine::Start();
        MeshData* data = new MeshData();
        data->mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
        Ref<System::Array<Vector3>> positions = System::Array<Vector3>::New(kVertices);
        Ref<System::Array<Vector3>> normals = System::Array<Vector3>::New(kVertices);
        Ref<System::Array<Vector4>> tangents = System::Array<Vector4>::New(kVertices);
        Ref<System::Array<QuarnEngine::Color>> colors = System::Array<QuarnEngine::Color>::New(kVertices);
        Ref<System::Array<Vector2>> uv = System::Array<Vector2>::New(kVertices);
        // Gives each vertex its own position and UV, for example vertex 16,384 gets the UV (0.25,
        // 0.75). Normal, tangent and colour are the same for all vertices.
        for (int32_t i = 0; i < kVertices; ++i)
        {
            const float f = static_cast<float>(i);
            (*positions)[i] = Vector3{f, f * 0.5f, 0.0f};
            (*normals)[i] = Vector3{0.0f, 0.0f, 1.0f};
            (*tangents)[i] = Vector4{1.0f, 0.0f, 0.0f, -1.0f};
            (*colors)[i] = QuarnEngine::Color{0.5f, 0.25f, 1.0f, 1.0f};
            (*uv)[i] = Vector2{f / kVertices, 1.0f - f / kVertices};
        }
        data->mesh->set_vertices(positions);
        data->mesh->set_normals(normals);
        data->mesh->set_tangents(tangents);
        data->mesh->set_colors(colors);
        data->mesh->set_uv(uv);
        // The one array fills all four UV sets, since the stream has to carry four channels
        // whatever their values are.
        data->mesh->set_uv2(uv);
        data->mesh->set_uv3(uv);
        data->mesh->set_uv4(uv);
        // The count comes before SetIndices, so that sub-meshes 0 and 1 exist when their indices
        // are set.
        data->mesh->set_subMeshCount(2);
        for (int32_t s = 0; s < 2; ++s)
        {
            // Evaluated from left to right: 32,768 * 3 / 3 * 3 = 98,304 indices, a multiple of
            // three and so 32,768 whole triangles for each sub-mesh.
            Ref<System::Array<int32_t>> indices = System::Array<int32_t>::New(kVertices / 2 * 3 / 3 * 3);
            // The modulo keeps each index below kVertices. Sub-mesh 0 runs from 0 to 65,535 and
            // wraps on to 32,767; sub-mesh 1 starts at 32,768, wraps once and ends at (32,768 +
            // 98,303) % 65,536 = 65,535.
            for (int32_t i = 0; i < indices->Length(); ++i)
                (*indices)[i] = (s * kVertices / 2 + i) % kVertices;
            data->mesh->SetIndices(indices, QuarnEngine::MeshTopology::Triangles, s);
        }
        // WriteMesh is static and is handed no stream, yet its bytes are taken from this object:
        // constructing the stream is what makes it the target, so it must come before the write.
        Ref<FieldValueStream> writing = ScriptRuntime::New<FieldValueStream>();
        FieldValueStream::WriteMesh(data->mesh);
        data->bytes = writing->get_Bytes()->Length();
        // The two buffers start with different contents, so the equality check in BM_MeshMemcpy
        // cannot pass unless a copy has run. Filling them also touches their memory before
        // anything is timed.
        data->source.assign(static_cast<size_t>(data->bytes), 0x5A);
        data->target.assign(static_cast<size_t>(data->bytes), 0);
        return data;
    }();
    return *s_Data;
}

// One full round trip. The caller owns the returned mesh and has to destroy it, otherwise one mesh
// of 65,536 vertices piles up with each call.
[[gnu::noinline]] Ref<QuarnEngine::Mesh> MeshWriteReadOnce(const MeshData& data)
{
    Ref<FieldValueStream> writing = ScriptRuntime::New<FieldValueStream>();
    FieldValueStream::WriteMesh(data.mesh);
    // From here on the static calls work on the reading stream. The bytes must be complete by now,
    // and ReadMesh must follow this construction.
    Ref<FieldValueStream> reading = ScriptRuntime::New<FieldValueStream>(writing->get_Bytes());
    Ref<QuarnEngine::Mesh> read = FieldValueStream::ReadMesh();
    return read;
}

[[gnu::noinline]] void MeshMemcpyOnce(MeshData& data)
{
    std::memcpy(data.target.data(), data.source.data(), data.source.size());
    // Makes the compiler assume that memory was read and changed, so it can neither drop this copy
    // nor treat the copy back as redundant.
    benchmark::ClobberMemory();
    std::memcpy(data.source.data(), data.target.data(), data.target.size());
    benchmark::ClobberMemory();
}

// Compares the shape of the meshes: vertex and sub-mesh counts, the length of the last UV set and
// that of the last index list. A null mesh gives false before any call is made on it.
bool SameMesh(const Ref<QuarnEngine::Mesh>& read, const MeshData& data)
{
    return read && read->get_vertexCount() == kVertices && read->get_subMeshCount() == 2 &&
           read->get_uv4()->Length() == kVertices && read->GetIndices(1)->Length() == data.mesh->GetIndices(1)->Length();
}

void BM_MeshWriteRead(benchmark::State& state)
{
    MeshData& data = SharedMesh();
    Ref<QuarnEngine::Mesh> last;
    for (auto _ : state)
    {
        // Destroys the mesh of the previous iteration and skips the first, when there is none. The
        // last mesh thus outlives the loop for the check below. The destruction is inside the
        // timed loop and counts towards this side.
        if (last)
            QuarnEngine::Object::DestroyImmediate(last);
        last = MeshWriteReadOnce(data);
        ScriptingReachSafePoint();
    }
    CheckResult(SameMesh(last, data), "the mesh read back differs from the one written");
    QuarnEngine::Object::DestroyImmediate(last);
    state.counters["bytes"] = data.bytes;
}
BENCHMARK(BM_MeshWriteRead)->Unit(benchmark::kMicrosecond);

void BM_MeshMemcpy(benchmark::State& state)
{
    MeshData& data = SharedMesh();
    for (auto _ : state)
        MeshMemcpyOnce(data);
    CheckResult(data.target == data.source, "the copy differs");
    state.counters["bytes"] = data.bytes;
}
BENCHMARK(BM_MeshMemcpy)->Unit(benchmark::kMicrosecond);

struct SceneData
{
    Ref<Brenvik::TransformSnapshot> snapshot;
    std::vector<Ref<QuarnEngine::GameObject>> objects;
    // Raw pointers that own nothing. FindNatives refills them, and they are valid only while the
    // objects live.
    std::vector<::Transform*> natives;
    // The native peer's record of each object's placement.
    struct Placement
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f scale;
    };
    // Entry i belongs to natives[i], in the order of the find, and not to objects[i].
    std::vector<Placement> placements;
};

SceneData& SharedScene()
{
    static SceneData* s_Data = [] {
        GameBenchEngine::Start();
        SceneData* data = new SceneData();
        for (int32_t i = 0; i < kObjects; ++i)
        {
            Ref<QuarnEngine::GameObject> go = GameBenchEngine::MakeObject("resettable");
            go->AddComponent<Brenvik::ResettableObject>();
            // Each object's x is its own index, which is how BM_SnapshotRestore knows that object
            // 7 belongs at x = 7.
            go->get_transform()->set_localPosition(Vector3{static_cast<float>(i), 1.0f, 0.0f});
            data->objects.push_back(go);
        }
        data->snapshot = GameBenchEngine::MakeObject("snapshot")->AddComponent<Brenvik::TransformSnapshot>();
        // Sized once, because SaveNativeOnce assigns by index and never grows the vector. The find
        // must not return more than kObjects.
        data->placements.resize(kObjects);
        return data;
    }();
    return *s_Data;
}

// The peer's find: the same engine search the snapshot makes, then each found object's native transform.
[[gnu::noinline]] void FindNatives(SceneData& data)
{
    Ref<System::Array<QuarnEngine::Object>> found =
        QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<Brenvik::ResettableObject>());
    // Clearing keeps the capacity, so after the first find the refill needs no allocation.
    data.natives.clear();
    for (int32_t i = 0; i < found->Length(); ++i)
        data.natives.push_back(&GetNativeOfScriptObject<::Transform>(
            ScriptRuntime::Cast<Brenvik::ResettableObject>((*found)[i].Get())->get_transform().Get()));
}

[[gnu::noinline]] void SaveNativeOnce(SceneData& data)
{
    FindNatives(data);
    for (size_t i = 0; i < data.natives.size(); ++i)
    {
        ::Transform& t = *data.natives[i];
        data.placements[i] = {t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale()};
    }
}

// Needs an earlier SaveNativeOnce: it makes no find of its own and pairs the stored pointers with
// the stored placements. With nothing saved the loop does not run.
[[gnu::noinline]] void RestoreNativeOnce(SceneData& data)
{
    for (size_t i = 0; i < data.natives.size(); ++i)
    {
        ::Transform& t = *data.natives[i];
        t.SetLocalPosition(data.placements[i].position);
        t.SetLocalRotation(data.placements[i].rotation);
        t.SetLocalScale(data.placements[i].scale);
    }
}

void BM_SnapshotSave(benchmark::State& state)
{
    SceneData& data = SharedScene();
    for (auto _ : state)
    {
        data.snapshot->Save();
        ScriptingReachSafePoint();
    }
    // The count must still be kObjects after many iterations, so this also fails if a Save added
    // to the previous list instead of replacing it.
    CheckResult(data.snapshot->snapshots->Count() == kObjects, "the snapshot missed objects");
}
BENCHMARK(BM_SnapshotSave)->Unit(benchmark::kMicrosecond);

void BM_SnapshotSaveNative(benchmark::State& state)
{
    SceneData& data = SharedScene();
    for (auto _ : state)
        SaveNativeOnce(data);
    CheckResult(data.natives.size() == static_cast<size_t>(kObjects), "the native find missed objects");
}
BENCHMARK(BM_SnapshotSaveNative)->Unit(benchmark::kMicrosecond);

void BM_SnapshotRestore(benchmark::State& state)
{
    SceneData& data = SharedScene();
    // Saved once outside the timed loop, so that Restore has placements to write and only the
    // restoring is measured.
    data.snapshot->Save();
    for (auto _ : state)
        data.snapshot->Restore();
    CheckResult(data.objects[7]->get_transform()->get_localPosition().x == 7.0f, "an object was not restored");
}
BENCHMARK(BM_SnapshotRestore)->Unit(benchmark::kMicrosecond);

void BM_SnapshotRestoreNative(benchmark::State& state)
{
    SceneData& data = SharedScene();
    SaveNativeOnce(data);
    for (auto _ : state)
        RestoreNativeOnce(data);
    // The size is tested first, because an empty list would pass the loop below without comparing
    // anything.
    bool restored = data.natives.size() == static_cast<size_t>(kObjects);
    for (size_t i = 0; i < data.natives.size(); ++i)
        restored = restored && data.natives[i]->GetLocalPosition().x == data.placements[i].position.x;
    CheckResult(restored, "an object was not restored");
}
BENCHMARK(BM_SnapshotRestoreNative)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    MeshData& mesh = SharedMesh();
    SceneData& scene = SharedScene();
    const auto safePoint = [] { ScriptingReachSafePoint(); };
    // The mesh is destroyed within the timed call, as in BM_MeshWriteRead, so repeated rounds do
    // not accumulate meshes.
    const bool meshMet = MeetsRatioGoals({{"mesh write and read / a memcpy of the bytes", 3.0,
                                           [&] { QuarnEngine::Object::DestroyImmediate(MeshWriteReadOnce(mesh)); },
                                           [&] { MeshMemcpyOnce(mesh); }, nullptr, kNoBound, safePoint}},
                                         5, kMinimumPairs);
    // The save pair must stay ahead of the restore pair. Nothing else in this function saves, so
    // the restore calls rely on the snapshot and the native placements left by the saves. The
    // 1000.0 is the limit of 1 ms, in microseconds.
    const bool snapshotMet = MeetsRatioGoals({{"snapshot save / native", 2.0, [&] { scene.snapshot->Save(); },
                                               [&] { SaveNativeOnce(scene); }, nullptr, 1000.0, safePoint},
                                              {"snapshot restore / native", 2.0, [&] { scene.snapshot->Restore(); },
                                               [&] { RestoreNativeOnce(scene); }, nullptr, 1000.0, safePoint}},
                                             20, kMinimumPairs);
    ScriptingReachSafePoint();
    // Both results were computed above, so a missed mesh goal does not keep the snapshot goals
    // from being timed.
    return meshMet && snapshotMet ? 0 : kGoalMissedStatus;
}
} // namespace FieldValueStreamBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return FieldValueStreamBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}

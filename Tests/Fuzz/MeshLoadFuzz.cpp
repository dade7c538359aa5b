// A mesh's and a mesh filter's stored forms from the data files: each read through the converting
// reader from a stored type tree and data that both come from outside, then through the streamed reader
// on the same bytes. Checks that nothing crashes, hangs or reads outside the data, that the vertices
// never outnumber what the data could hold (a stored count alone allocates nothing), and that a mesh
// keeps one colour a vertex or none.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace MeshLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

void CheckMesh(const Mesh& mesh, const StoredObjectFuzz::StoredInput& input)
{
    FUZZ_CHECK(static_cast<size_t>(mesh.GetVertexCount()) * sizeof(Vector3f) <= input.bytes.size());
    FUZZ_CHECK(!mesh.HasColors() || mesh.GetColors().size() == mesh.GetVertices().size());
}
} // namespace MeshLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    MeshLoadFuzz::InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    Mesh* mesh = Object::Produce<Mesh>();
    SafeReadInto(*mesh, input);
    MeshLoadFuzz::CheckMesh(*mesh, input);
    StreamedReadInto(*mesh, input);
    MeshLoadFuzz::CheckMesh(*mesh, input);
    DestroySingleObject(mesh);
    MeshFilter* filter = Object::Produce<MeshFilter>();
    SafeReadInto(*filter, input);
    StreamedReadInto(*filter, input);
    DestroySingleObject(filter);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include <cstring>

int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    MeshLoadFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    mesh->SetName("Plank");
    const Vector3f vertices[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const ColorRGBAf colors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}};
    mesh->SetVertices(vertices, 3);
    mesh->SetColors(colors, 3);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*mesh, tree, stored);
    bool ok = WriteSeed(folder, "seed-mesh", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) && ok;
    // After the name (4 + 5 bytes, padded to 12) and the three vertices: the colours' count, made 2.
    Bytes fewer = stored;
    const uint32_t two = 2;
    std::memcpy(fewer.data() + 12 + 4 + 3 * sizeof(Vector3f), &two, sizeof(two));
    ok = WriteSeed(folder, "seed-fewer-colours", MakeSeed(tree, fewer)) && ok;
    Bytes huge = stored;
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + 12, &count, sizeof(count)); // the vertices' count
    ok = WriteSeed(folder, "seed-huge-count", MakeSeed(tree, huge)) && ok;
    DestroySingleObject(mesh);
    MeshFilter* filter = Object::Produce<MeshFilter>();
    filter->Reset();
    TypeTree filterTree;
    Bytes filterStored;
    DescribeAndWrite(*filter, filterTree, filterStored);
    ok = WriteSeed(folder, "seed-filter", MakeSeed(filterTree, filterStored)) && ok;
    DestroySingleObject(filter);
    return ok ? 0 : 1;
}
#endif

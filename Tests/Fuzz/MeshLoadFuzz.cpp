// A mesh's, a mesh filter's and a mesh renderer's stored forms from the data files: each read
// through the converting reader from a stored type tree and data that both come from outside, then
// through the streamed reader on the same bytes, plain or compressed. Checks that nothing crashes,
// hangs or reads outside the data, that the geometry a read keeps passes the readers' own checks
// (layout inside its streams and bytes, indices below the vertex count), that a stored count alone
// allocates little, and that the mesh's channels and triangle lists can then be read and built.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace MeshLoadFuzz
{
// Decoded compressed vectors of bit size 0 hold up to 2^20 items without bytes.
constexpr size_t kMaxVerticesWithoutBytes = (1u << 20) / 3 + 1;

void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

void CheckMesh(Mesh& mesh, const StoredObjectFuzz::StoredInput& input)
{
    const SharedMeshData& data = mesh.GetSharedMeshData();
    FUZZ_CHECK(Mesh::FindGeometryFault(data, !mesh.GetStreamData().path.empty()) == nullptr);
    FUZZ_CHECK(static_cast<size_t>(mesh.GetVertexCount()) <= input.bytes.size() + kMaxVerticesWithoutBytes);
    const dynamic_array<Vector3f> vertices = mesh.GetVertices();
    FUZZ_CHECK(vertices.empty() || vertices.size() == static_cast<size_t>(mesh.GetVertexCount()));
    const dynamic_array<ColorRGBAf> colors = mesh.GetColors();
    FUZZ_CHECK(colors.empty() || colors.size() == vertices.size());
    for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
        mesh.GetSubMeshDrawRange(i, false);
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
    MeshRenderer* renderer = Object::Produce<MeshRenderer>();
    SafeReadInto(*renderer, input);
    StreamedReadInto(*renderer, input);
    // A read count of material slots is kept as read; the static-batch range never exceeds it once checked.
    renderer->CheckConsistency();
    FUZZ_CHECK(renderer->GetStaticBatchSubMeshCount() <= static_cast<uint32_t>(renderer->GetMaterialCount()));
    DestroySingleObject(renderer);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include <algorithm>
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
    const Vector3f vertices[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}, {1, 1, 1, 1}};
    const uint32_t quad[4] = {0, 1, 2, 3};
    mesh->SetVertices(vertices, 4);
    mesh->SetColors(colors, 4);
    mesh->SetIndices(quad, 4, 0, MeshTopology::Quads);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*mesh, tree, stored);
    bool ok = WriteSeed(folder, "seed-mesh", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // After the name (4 + 5 bytes, padded to 12): the sub-meshes' count, made huge.
    Bytes huge = stored;
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + 12, &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-count", MakeSeed(tree, huge)) && ok;
    // Found by fuzzing: every channel absent and the vertex count 1750295662, so that no vertex
    // byte bounds the count. The vertex count and the channel list follow each other.
    Bytes noChannels = stored;
    const uint32_t vertexHeader[2] = {4, static_cast<uint32_t>(kVertexChannelCount)};
    const uint8_t* headerBytes = reinterpret_cast<const uint8_t*>(vertexHeader);
    const auto at = std::search(noChannels.begin(), noChannels.end(), headerBytes, headerBytes + sizeof(vertexHeader));
    if (at != noChannels.end())
    {
        const uint32_t claimed = 1750295662u;
        std::memcpy(&*at, &claimed, sizeof(claimed));
        std::fill(at + sizeof(vertexHeader), at + sizeof(vertexHeader) + 4 * kVertexChannelCount, uint8_t(0));
    }
    ok = at != noChannels.end() && WriteSeed(folder, "seed-found-vertices-without-channels", MakeSeed(tree, noChannels)) &&
         ok;
    mesh->SetMeshCompression(2);
    TypeTree compressedTree;
    Bytes compressed;
    DescribeAndWrite(*mesh, compressedTree, compressed);
    ok = WriteSeed(folder, "seed-compressed", MakeSeed(compressedTree, compressed)) && ok;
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

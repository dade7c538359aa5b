// Line renderers as stored data (a scene's links): read through the converting reader (with a stored
// type tree from outside) and through the streamed reader on the same bytes, then checked for
// consistency and their strips built. Checks that nothing crashes, hangs or reads outside the data;
// that after the consistency check the width multiplier and shadow bias are not below 0 and the
// corner and cap vertex counts lie in 0..90; and that a strip within the vertex bound is written
// exactly into its vertex count.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace LineRendererFuzz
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

// Strips of at most this many vertices are built (larger ones only counted).
constexpr uint64_t kMaxBuiltVertices = 1 << 16;

void CheckAndBuild(LineRenderer& line)
{
    line.CheckConsistency();
    const LineParameters& p = line.GetParameters();
    FUZZ_CHECK(p.widthMultiplier >= 0.0f && p.shadowBias >= 0.0f);
    FUZZ_CHECK(p.numCornerVertices >= 0 && p.numCornerVertices <= 90);
    FUZZ_CHECK(p.numCapVertices >= 0 && p.numCapVertices <= 90);
    const LineVertexCounts counts = line.GetVertexCounts();
    if (counts.vertexCount == 0 || counts.vertexCount > kMaxBuiltVertices)
        return;
    const uint32_t stride = GetLineVertexStride(p.generateLightingData);
    const size_t bytes = counts.vertexCount * stride;
    std::vector<uint8_t> out(bytes + stride, 0xA5);
    LineViewContext view;
    view.worldToView.SetIdentity();
    line.BuildStripNow(out.data(), view);
    for (size_t i = bytes; i < out.size(); ++i)
        FUZZ_CHECK(out[i] == 0xA5);
}
} // namespace LineRendererFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LineRendererFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<LineRenderer>(data, size, [](LineRenderer& line) { CheckAndBuild(line); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace LineRendererFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    LineRenderer* line = Object::Produce<LineRenderer>();
    line->Reset();
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 2, 0), Vector3f(3, 0, 1)};
    line->SetPositionsCount(3);
    line->SetPositions(positions, 3);
    line->SetNumCornerVertices(2);
    line->SetNumCapVertices(3);
    line->SetLoop(false);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*line, tree, stored);
    bool ok = WriteSeed(folder, "seed-line", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    TypeTree older = tree;
    older.GetData().m_Nodes[0].m_Version = 1;
    ok = WriteSeed(folder, "seed-version-1", MakeSeed(older, stored)) && ok;
    DestroySingleObject(line);
    return ok ? 0 : 1;
}
#endif

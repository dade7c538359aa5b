// Trail renderers as stored data: read through the converting reader (with a stored type tree from
// outside, version 1 data's widths and colours included) and through the streamed reader on the same
// bytes, then checked for consistency, given three points and their strip built. Checks that nothing
// crashes, hangs or reads outside the data; that after the consistency check the width multiplier and
// shadow bias are not below 0 and the corner and cap vertex counts lie in 0..90; and that the strip is
// written exactly into its vertex count.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Renderers/TrailRenderer/TrailRenderer.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace TrailRendererFuzz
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

void CheckAndBuild(TrailRenderer& trail)
{
    trail.CheckConsistency();
    const LineParameters& p = trail.GetParameters();
    FUZZ_CHECK(p.widthMultiplier >= 0.0f && p.shadowBias >= 0.0f);
    FUZZ_CHECK(p.numCornerVertices >= 0 && p.numCornerVertices <= 90);
    FUZZ_CHECK(p.numCapVertices >= 0 && p.numCapVertices <= 90);
    trail.AddPoint(Vector3f(0, 0, 0), 0.0f);
    trail.AddPoint(Vector3f(1, 2, 0), 0.5f);
    trail.AddPoint(Vector3f(3, 0, 1), 1.0f);
    trail.RemoveExpiredPoints(1.0f, false);
    const LineVertexCounts counts = trail.GetVertexCounts();
    if (counts.vertexCount == 0 || counts.vertexCount > kMaxBuiltVertices)
        return;
    TrailGeometryJobData job;
    LineViewMatrices view;
    view.worldToView.SetIdentity();
    view.viewToWorld.SetIdentity();
    trail.SetupJobData(job, view, false, 1.0f);
    FUZZ_CHECK(job.positionCount == counts.positionCount);
    std::vector<Vector3f> positions(static_cast<size_t>(job.positionCount));
    std::vector<float> factors(static_cast<size_t>(job.positionCount));
    TrailRenderer::GatherJobPoints(job, positions.data(), factors.data());
    const uint32_t stride = GetLineVertexStride(p.generateLightingData);
    const size_t bytes = counts.vertexCount * stride;
    std::vector<uint8_t> out(bytes + stride, 0xA5);
    BuildLineStrip(out.data(), p, job.worldToView, job.viewToWorld, positions.data(), factors.data(), job.positionCount,
                   false, 0.0f);
    for (size_t i = bytes; i < out.size(); ++i)
        FUZZ_CHECK(out[i] == 0xA5);
}
} // namespace TrailRendererFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TrailRendererFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<TrailRenderer>(data, size, [](TrailRenderer& trail) { CheckAndBuild(trail); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace TrailRendererFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    TrailRenderer* trail = Object::Produce<TrailRenderer>();
    trail->Reset();
    trail->SetTime(2.0f);
    trail->GetWritableParameters().numCornerVertices = 2;
    trail->GetWritableParameters().numCapVertices = 3;
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*trail, tree, stored);
    bool ok = WriteSeed(folder, "seed-trail", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    TypeTree older = tree;
    older.GetData().m_Nodes[0].m_Version = 1;
    ok = WriteSeed(folder, "seed-version-1", MakeSeed(older, stored)) && ok;
    DestroySingleObject(trail);
    return ok ? 0 : 1;
}
#endif

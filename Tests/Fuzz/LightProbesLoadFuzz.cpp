// Light-probe assets as stored data, through the streamed and the converting readers on the same
// bytes; then the probe-set lookup is built and searched and the tetrahedron walk run from several
// starts to points inside and around the probes. Checks that nothing crashes or reads outside the
// data, that a kept asset's arrays agree (one coefficient set and one occlusion record per probe,
// every cell naming probes and neighbours that exist) and that no object is left behind.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace LightProbesLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    InitializeSafeBinaryReadConversions();
}

void Check(LightProbes& probes)
{
    probes.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    const LightProbeData& data = probes.GetData();
    const size_t count = data.GetProbeCount();
    FUZZ_CHECK(probes.GetBakedCoefficients().size() == count);
    FUZZ_CHECK(probes.GetBakedLightOcclusion().size() == count);
    const auto& cells = data.m_Tetrahedralization.m_Tetrahedra;
    for (const LightProbeTetrahedron& cell : cells)
        for (int k = 0; k < 4; ++k)
        {
            FUZZ_CHECK(cell.neighbors[k] >= 0 && static_cast<size_t>(cell.neighbors[k]) < cells.size());
            if (k < 3 || !cell.IsOuterCell())
                FUZZ_CHECK(cell.probes[k] >= 0 && static_cast<size_t>(cell.probes[k]) < count);
        }

    ProbeSetLookup lookup(kMemTempAlloc);
    LightProbes::BuildProbeSetLookup(data, lookup);
    FUZZ_CHECK(lookup.size() == data.m_ProbeSets.size());
    for (const ProbeSetIndex& set : data.m_ProbeSets)
        FUZZ_CHECK(LightProbes::FindProbeSetOffset(lookup, set.m_Hash) >= 0);

    const LightProbeSceneData view = probes.GetSceneData();
    const Vector3f points[] = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.3f, -2.0f, 5.0f), Vector3f(100.0f, 40.0f, -7.0f)};
    int32_t index = -1;
    for (const Vector3f& point : points)
        for (const Vector3f& probe : data.m_Positions)
        {
            float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            GetLightProbeInterpolationWeights(view, point + probe * 0.5f, index, weights);
            FUZZ_CHECK(cells.empty() || (index >= 0 && static_cast<size_t>(index) < cells.size()));
        }
}
} // namespace LightProbesLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LightProbesLoadFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    const size_t objectsBefore = GetLiveObjectCount();
    StoredObjectFuzz::ReadBothWays<LightProbes>(data, size, [](LightProbes& probes) { Check(probes); });
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <array>
#include <vector>

namespace LightProbesLoadFuzz
{
// Two inner tetrahedra of five probes with a bare outer shell: enough cells for the walk to move.
void FillSeedAsset(LightProbes& probes, bool withProbeSets)
{
    LightProbeData data;
    const Vector3f positions[5] = {{-0.6f, -0.5f, 5.0f}, {0.6f, -0.5f, 5.0f}, {0.0f, 0.6f, 5.0f},
                                   {0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, 6.0f}};
    data.m_Positions.assign(positions, positions + 5);
    for (const Vector3f& p : positions)
        data.m_Tetrahedralization.m_HullRays.push_back(p - Vector3f(0.0f, -0.08f, 5.0f));
    const int32_t inner[2][4] = {{0, 1, 2, 3}, {0, 1, 2, 4}};
    for (int t = 0; t < 2; ++t)
    {
        LightProbeTetrahedron cell;
        for (int k = 0; k < 4; ++k)
        {
            cell.probes[k] = inner[t][k];
            cell.neighbors[k] = k == 3 ? 1 - t : 2;
        }
        for (int e = 0; e < 12; ++e)
            cell.matrix.m[e] = e % 4 == 0 ? 1.0f : 0.1f * static_cast<float>(e);
        data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    }
    LightProbeTetrahedron outer;
    outer.probes[0] = 0;
    outer.probes[1] = 1;
    outer.probes[2] = 3;
    outer.probes[3] = -1;
    for (int k = 0; k < 4; ++k)
        outer.neighbors[k] = k == 3 ? 0 : 2;
    for (int e = 0; e < 12; ++e)
        outer.matrix.m[e] = 0.25f * static_cast<float>(e % 5) - 0.5f;
    data.m_Tetrahedralization.m_Tetrahedra.push_back(outer);
    if (withProbeSets)
    {
        ProbeSetIndex set;
        set.m_Hash.halves[0] = 0x1234;
        set.m_Hash.halves[1] = 0x5678;
        set.m_Offset = 1;
        set.m_Size = 3;
        data.m_ProbeSets.push_back(set);
        Hash128 loose;
        loose.halves[0] = 0x1234;
        data.m_NonTetrahedralizedProbeSetIndexMap[loose] = 4;
    }
    dynamic_array<SphericalHarmonicsL2> coefficients(kMemTempAlloc);
    dynamic_array<LightProbeOcclusion> occlusion(kMemTempAlloc);
    coefficients.resize(5);
    occlusion.resize(5);
    for (int i = 0; i < 5; ++i)
        coefficients[i].Get(i % 3, 0) = 0.2f * static_cast<float>(i + 1);
    occlusion[1].lightIndex[0] = 3;
    occlusion[1].occlusion[0] = 0.5f;
    occlusion[1].channel[0] = 2;
    probes.SetData(data, coefficients, occlusion);
}
} // namespace LightProbesLoadFuzz

int main(int argc, char** argv)
{
    using namespace LightProbesLoadFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    bool ok = true;
    for (int32_t variant = 0; variant < 2; ++variant)
    {
        LightProbes* probes = Object::Produce<LightProbes>();
        probes->Reset();
        FillSeedAsset(*probes, variant == 0);
        TypeTree tree;
        Bytes stored;
        DescribeAndWrite(*probes, tree, stored);
        const std::string name = variant == 0 ? "seed-probe-sets" : "seed-tetrahedra";
        ok = WriteSeed(folder, name.c_str(), MakeSeed(tree, stored, {}, 0)) && ok;
        ok = WriteSeed(folder, (name + "-cut").c_str(),
                       MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2), {}, 0)) &&
             ok;
        ok = WriteSeed(folder, (name + "-swapped").c_str(), MakeSeed(tree, stored, {}, 1)) && ok;
        DestroySingleObject(probes);
    }
    return ok ? 0 : 1;
}
#endif

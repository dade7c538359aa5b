// The particle system renderer as stored data: its drawing settings, mesh references and material slots
// read through the converting reader (with a stored type tree from outside, which may hold the trail
// material in a field of its own after the mask interaction) and through the streamed reader on the
// same bytes. Checks that nothing crashes, hangs or reads outside the data; that the render, sort and
// alignment modes and the mask interaction are known values; that the stream list ends within its 47
// bytes; that after the consistency check the sizes, normal direction and flip lie in their ranges; and
// that the trail material is what material slot 1 holds.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace ParticleSystemRendererFuzz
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

void Check(ParticleSystemRenderer& renderer)
{
    FUZZ_CHECK(renderer.GetRenderMode() <= ParticleRenderMode::None);
    FUZZ_CHECK(renderer.GetSortMode() <= ParticleSortMode::YoungestInFront);
    FUZZ_CHECK(renderer.GetRenderAlignment() >= ParticleRenderAlignment::View &&
               renderer.GetRenderAlignment() <= ParticleRenderAlignment::Velocity);
    FUZZ_CHECK(renderer.GetMaskInteraction() >= ParticleMaskInteraction::None &&
               renderer.GetMaskInteraction() <= ParticleMaskInteraction::VisibleOutsideMask);
    bool terminated = false;
    for (size_t i = 0; i <= kMaxParticleStreams && !terminated; ++i)
        terminated = renderer.GetVertexStreams()[i] == kParticleStreamEnd;
    FUZZ_CHECK(terminated);
    FUZZ_CHECK(renderer.GetTrailMaterial() == renderer.GetMaterial(ParticleSystemRenderer::kTrailMaterialSlot));

    renderer.CheckConsistency();
    FUZZ_CHECK(!(renderer.GetMinParticleSize() < 0.0f));
    FUZZ_CHECK(!(renderer.GetMaxParticleSize() < renderer.GetMinParticleSize()));
    FUZZ_CHECK(!(renderer.GetNormalDirection() < 0.0f) && !(renderer.GetNormalDirection() > 1.0f));
    const Vector3f flip = renderer.GetFlip();
    for (float component : {flip.x, flip.y, flip.z})
        FUZZ_CHECK(!(component < 0.0f) && !(component > 1.0f));
}
} // namespace ParticleSystemRendererFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ParticleSystemRendererFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<ParticleSystemRenderer>(data, size,
                                                          [](ParticleSystemRenderer& renderer) { Check(renderer); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cstring>

int main(int argc, char** argv)
{
    using namespace ParticleSystemRendererFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    ParticleSystemRenderer* renderer = Object::Produce<ParticleSystemRenderer>();
    renderer->Reset();
    renderer->SetRenderMode(ParticleRenderMode::StretchedBillboard);
    renderer->SetMaskInteraction(ParticleMaskInteraction::VisibleInsideMask);
    renderer->SetFlip(Vector3f(0.5f, 0.0f, 1.0f));
    const uint8_t streams[] = {0, 3, 4, 5, 8};
    renderer->SetVertexStreams(streams, sizeof(streams));
    renderer->SetMaterialCount(2);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*renderer, tree, stored);
    bool ok = WriteSeed(folder, "seed-renderer", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    TypeTree older = tree;
    older.GetData().m_Nodes[0].m_Version = 2;
    ok = WriteSeed(folder, "seed-version-2", MakeSeed(older, stored)) && ok;

    // The earlier layout: "m_TrailMaterial" after the mask interaction, its node a copy of the last
    // mesh reference's and its bytes those of a null reference (the last mesh reference's, which lie
    // just before the mask interaction's 4).
    TypeTree earlier = tree;
    TypeTreeData& nodes = earlier.GetData();
    size_t mesh3 = 0;
    while (mesh3 < nodes.m_Nodes.size() &&
           !(nodes.m_Nodes[mesh3].m_Level == 1 &&
             std::strcmp(TypeTree_GetString(nodes, nodes.m_Nodes[mesh3].m_NameStrOffset), "m_Mesh3") == 0))
        ++mesh3;
    ok = mesh3 < nodes.m_Nodes.size() && nodes.m_Nodes[mesh3].m_ByteSize > 0 && ok;
    if (mesh3 < nodes.m_Nodes.size() && nodes.m_Nodes[mesh3].m_ByteSize > 0)
    {
        std::vector<TypeTreeNode> copied;
        for (size_t i = mesh3; i < nodes.m_Nodes.size() && (i == mesh3 || nodes.m_Nodes[i].m_Level > 1); ++i)
            copied.push_back(nodes.m_Nodes[i]);
        copied[0].m_NameStrOffset = TypeTree_InternString(nodes, "m_TrailMaterial");
        copied[0].m_TypeStrOffset = TypeTree_InternString(nodes, "PPtr<Material>");
        for (const TypeTreeNode& node : copied)
        {
            nodes.m_Nodes.push_back(node);
            if (!nodes.m_ByteOffsets.empty())
                nodes.m_ByteOffsets.push_back(0xFFFFFFFFu);
        }
        const size_t referenceBytes = static_cast<size_t>(copied[0].m_ByteSize);
        Bytes earlierData = stored;
        const size_t at = stored.size() - 4 - referenceBytes;
        earlierData.insert(earlierData.end(), stored.begin() + at, stored.begin() + at + referenceBytes);
        ok = WriteSeed(folder, "seed-earlier-trail-field", MakeSeed(earlier, earlierData)) && ok;
    }
    DestroySingleObject(renderer);
    return ok ? 0 : 1;
}
#endif

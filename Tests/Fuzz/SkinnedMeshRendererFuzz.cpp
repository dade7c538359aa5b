// Skinned mesh renderers as stored data (a scene's links): read through the converting reader (with a
// stored type tree from outside) and through the streamed reader on the same bytes, then asked for
// their bones per vertex, weights, a skinning record and their bounds. Checks that nothing crashes,
// hangs or reads outside the data; that the bones per vertex is one of 0, 1, 2, 4 and 255; and that a
// renderer whose mesh is not loaded prepares no record.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace SkinnedMeshRendererFuzz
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

void Check(SkinnedMeshRenderer& renderer)
{
    renderer.UpdateCachedMesh();
    for (bool cap : {false, true})
    {
        const int32_t bones = renderer.GetBonesPerVertex(cap);
        FUZZ_CHECK(bones == 0 || bones == 1 || bones == 2 || bones == 4 || bones == kVariableBonesPerVertex);
    }
    const int32_t weights = static_cast<int32_t>(renderer.GetBlendShapeWeights().size());
    for (int32_t index : {-1, 0, weights - 1, weights})
        FUZZ_CHECK(renderer.GetBlendShapeWeight(index) == 0.0f || renderer.GetCachedMesh() != nullptr);
    if (renderer.GetCachedMesh() == nullptr)
        FUZZ_CHECK(renderer.PrepareSkinJob(true) == nullptr);
    renderer.UpdateTransformInfoAndBounds(1);
}
} // namespace SkinnedMeshRendererFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SkinnedMeshRendererFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<SkinnedMeshRenderer>(data, size, [](SkinnedMeshRenderer& renderer) { Check(renderer); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace SkinnedMeshRendererFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    SkinnedMeshRenderer* renderer = Object::Produce<SkinnedMeshRenderer>();
    renderer->Reset();
    Transform* bone = Object::Produce<Transform>();
    bone->Reset();
    const PPtr<Transform> bones[2] = {bone, bone};
    renderer->SetBones(bones, 2);
    renderer->SetRootBone(bone);
    renderer->SetQuality(2);
    renderer->SetUpdateWhenOffscreen(true);
    renderer->SetLocalAABBSetting(AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f)));
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*renderer, tree, stored);
    bool ok = WriteSeed(folder, "seed-renderer", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    DestroySingleObject(renderer);
    DestroySingleObject(bone);
    return ok ? 0 : 1;
}
#endif

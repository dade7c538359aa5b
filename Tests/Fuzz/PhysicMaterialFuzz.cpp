// The 3D physic material as stored data: read through the converting reader (with a stored type tree
// from outside, the old "bouncyness" name included) and through the streamed reader on the same
// bytes, then woken with the kit running. Checks that nothing crashes, hangs or reads outside the data,
// and that the kit material gets frictions of at least 0, a bounciness within 0..1 and combine modes of
// the kit's four whatever was stored.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Modules/Physics/Public/PhysicMaterial.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace PhysicMaterialFuzz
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

void WakeAndCheck(PhysicMaterial& material)
{
    material.AwakeFromLoad(AwakeFromLoadMode::Default);
    const physx::PxMaterial* kit = material.GetKitMaterial();
    if (kit == nullptr)
        return;
    FUZZ_CHECK(kit->getDynamicFriction() >= 0.0f && kit->getStaticFriction() >= 0.0f);
    FUZZ_CHECK(kit->getRestitution() >= 0.0f && kit->getRestitution() <= 1.0f);
    for (physx::PxCombineMode::Enum mode : {kit->getFrictionCombineMode(), kit->getRestitutionCombineMode()})
        FUZZ_CHECK(mode >= physx::PxCombineMode::eAVERAGE && mode <= physx::PxCombineMode::eMAX);
}
} // namespace PhysicMaterialFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PhysicMaterialFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<PhysicMaterial>(data, size, [](PhysicMaterial& object) { WakeAndCheck(object); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace PhysicMaterialFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    PhysicMaterial* material = Object::Produce<PhysicMaterial>();
    material->Reset();
    material->SetName("Rubber");
    material->SetDynamicFriction(-0.5f);
    material->SetBounciness(1.5f);
    material->SetBounceCombine(3);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*material, tree, stored);
    bool ok = WriteSeed(folder, "seed-material", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // Combine modes outside the kit's four.
    material->SetFrictionCombine(9);
    material->SetBounceCombine(-2);
    TypeTree outOfRangeTree;
    Bytes outOfRange;
    DescribeAndWrite(*material, outOfRangeTree, outOfRange);
    ok = WriteSeed(folder, "seed-combine-modes-out-of-range", MakeSeed(outOfRangeTree, outOfRange)) && ok;
    DestroySingleObject(material);
    return ok ? 0 : 1;
}
#endif

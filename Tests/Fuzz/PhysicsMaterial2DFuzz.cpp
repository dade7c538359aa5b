// The 2D physics material as stored data: read through the converting reader (with a stored type
// tree from outside) and through the streamed reader on the same bytes, then checked for
// consistency. Checks that nothing crashes, hangs or reads outside the data, and that after the
// consistency check friction and bounciness lie in [0, 100000].
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace PhysicsMaterial2DFuzz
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

void CheckRanges(PhysicsMaterial2D& material)
{
    material.CheckConsistency();
    FUZZ_CHECK(material.GetFriction() >= 0.0f && material.GetFriction() <= 100000.0f);
    FUZZ_CHECK(material.GetBounciness() >= 0.0f && material.GetBounciness() <= 100000.0f);
}
} // namespace PhysicsMaterial2DFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PhysicsMaterial2DFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<PhysicsMaterial2D>(data, size, [](PhysicsMaterial2D& object) { CheckRanges(object); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cstring>

int main(int argc, char** argv)
{
    using namespace PhysicsMaterial2DFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    PhysicsMaterial2D* material = Object::Produce<PhysicsMaterial2D>();
    material->Reset();
    material->SetName("Rubber");
    material->SetFriction(0.9f);
    material->SetBounciness(0.8f);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*material, tree, stored);
    bool ok = WriteSeed(folder, "seed-material", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    Bytes huge = stored;
    const uint32_t length = 0x7ffffff0u;
    std::memcpy(huge.data(), &length, sizeof(length)); // the name's length
    ok = WriteSeed(folder, "seed-huge-name", MakeSeed(tree, huge)) && ok;
    Bytes swapped = stored;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, swapped, {}, 1)) && ok;
    DestroySingleObject(material);
    return ok ? 0 : 1;
}
#endif

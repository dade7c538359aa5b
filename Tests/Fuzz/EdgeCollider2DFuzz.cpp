// The edge collider as stored data: read through the converting reader (with a stored type tree from
// outside) and through the streamed reader on the same bytes, then checked for consistency. Checks
// that nothing crashes, hangs or reads outside the data, and that after the consistency check the
// radius lies in [0, 1000000] and every point is finite.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cmath>
#include <cstdint>

namespace EdgeCollider2DFuzz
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

void CheckRepaired(EdgeCollider2D& collider)
{
    collider.CheckConsistency();
    FUZZ_CHECK(collider.GetEdgeRadius() >= 0.0f && collider.GetEdgeRadius() <= EdgeCollider2D::kMaximumEdgeRadius);
    for (const Vector2f& point : collider.GetPoints())
        FUZZ_CHECK(std::isfinite(point.x) && std::isfinite(point.y));
    FUZZ_CHECK(!collider.HasShapes());
}
} // namespace EdgeCollider2DFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace EdgeCollider2DFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<EdgeCollider2D>(data, size, [](EdgeCollider2D& object) { CheckRepaired(object); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cstring>
#include <limits>

int main(int argc, char** argv)
{
    using namespace EdgeCollider2DFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    EdgeCollider2D* collider = Object::Produce<EdgeCollider2D>();
    collider->Reset();
    const Vector2f points[] = {{-2, 0}, {0, 1}, {2, 0}};
    collider->SetPoints(points, 3);
    collider->SetEdgeRadius(0.5f);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*collider, tree, stored);
    bool ok = WriteSeed(folder, "seed-edge", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // The radius negative and the last point a NaN: both repaired.
    Bytes unrepaired = stored;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float negative = -1.0f;
    const size_t radiusAt = stored.size() - 3 * sizeof(Vector2f) - 4 - sizeof(float);
    std::memcpy(unrepaired.data() + radiusAt, &negative, sizeof(negative));
    std::memcpy(unrepaired.data() + unrepaired.size() - sizeof(float), &nan, sizeof(nan));
    ok = WriteSeed(folder, "seed-unrepaired", MakeSeed(tree, unrepaired)) && ok;
    DestroySingleObject(collider);
    return ok ? 0 : 1;
}
#endif

// The polygon collider as stored data: read through the converting reader (with a stored type tree
// from outside) and through the streamed reader on the same bytes, then checked for consistency.
// Checks that nothing crashes, hangs or reads outside the data, and that after the consistency check
// every outline point is finite.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cmath>
#include <cstdint>

namespace PolygonCollider2DFuzz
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

void CheckRepaired(PolygonCollider2D& collider)
{
    collider.CheckConsistency();
    for (const Polygon2D::Path& path : collider.GetPoints().GetPaths())
        for (const Vector2f& point : path)
            FUZZ_CHECK(std::isfinite(point.x) && std::isfinite(point.y));
    FUZZ_CHECK(!collider.HasShapes());
}
} // namespace PolygonCollider2DFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PolygonCollider2DFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<PolygonCollider2D>(data, size, [](PolygonCollider2D& object) { CheckRepaired(object); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cstring>
#include <limits>

int main(int argc, char** argv)
{
    using namespace PolygonCollider2DFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    PolygonCollider2D* collider = Object::Produce<PolygonCollider2D>();
    collider->Reset();
    const Vector2f square[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const Vector2f hole[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    collider->EditPointsSilently().SetPathCount(2);
    collider->EditPointsSilently().SetPath(0, square, 4);
    collider->EditPointsSilently().SetPath(1, hole, 4);
    collider->SetAutoTiling(true);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*collider, tree, stored);
    bool ok = WriteSeed(folder, "seed-polygon", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // The last point as a NaN: repaired to (0, 0).
    Bytes unrepaired = stored;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(unrepaired.data() + unrepaired.size() - sizeof(float), &nan, sizeof(nan));
    ok = WriteSeed(folder, "seed-not-a-number", MakeSeed(tree, unrepaired)) && ok;
    // A path count far beyond the data.
    Bytes huge = stored;
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + stored.size() - (2 * 4 + 8 * sizeof(Vector2f)) - 4, &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-path-count", MakeSeed(tree, huge)) && ok;
    DestroySingleObject(collider);
    return ok ? 0 : 1;
}
#endif

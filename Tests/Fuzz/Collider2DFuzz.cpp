// The 2D collider base as stored data (a concrete collider of this target's own that builds no shapes,
// since every collider class's stored form begins with the base's): read through the converting reader
// (with a stored type tree from outside) and through the streamed reader on the same bytes, then
// checked for consistency. Checks that nothing crashes, hangs or reads outside the data, and that after
// the consistency check the density lies in [0, 1000000], the offset is finite, and a class that
// serves no composite is not used by one.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cmath>
#include <cstdint>

namespace Collider2DFuzz
{
class FuzzCollider2D final : public Collider2D
{
    QUARN_DECLARE_OBJECT(FuzzCollider2D, Collider2D)
public:
    FuzzCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}
    CompositeMode2D GetCompositeMode() const override { return CompositeMode2D::None; }
    bool BuildShapes(ShapeList&, const Matrix4x4f&) override { return false; }

protected:
    ~FuzzCollider2D() override = default;
};

QUARN_IMPLEMENT_OBJECT(FuzzCollider2D, 930401, "", TypeFlags::None)

void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    StartupOptions options;
    options.registerExtraClasses = [] { FuzzCollider2D::RegisterClass("Physics2D"); };
    RunStartup(StartupStage::ObjectModel, options);
    InitializeSafeBinaryReadConversions();
}

void CheckRanges(Collider2D& collider)
{
    collider.CheckConsistency();
    FUZZ_CHECK(collider.GetDensity() >= 0.0f && collider.GetDensity() <= Collider2D::kMaximumDensity);
    FUZZ_CHECK(std::isfinite(collider.GetOffset().x) && std::isfinite(collider.GetOffset().y));
    FUZZ_CHECK(!collider.GetUsedByComposite());
    FUZZ_CHECK(!collider.HasShapes());
}
} // namespace Collider2DFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Collider2DFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<FuzzCollider2D>(data, size, [](FuzzCollider2D& object) { CheckRanges(object); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cstring>
#include <limits>

int main(int argc, char** argv)
{
    using namespace Collider2DFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    FuzzCollider2D* collider = Object::Produce<FuzzCollider2D>();
    collider->Reset();
    collider->SetDensity(4.5f);
    collider->SetIsTrigger(true);
    collider->SetUsedByComposite(true);
    collider->SetOffset(Vector2f(0.25f, -1.5f));
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*collider, tree, stored);
    bool ok = WriteSeed(folder, "seed-collider", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // The density and the offset's x as a NaN: both must be repaired.
    Bytes unrepaired = stored;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const size_t offsetAt = unrepaired.size() - 2 * sizeof(float);
    const size_t densityAt = offsetAt - 4 /* four bools */ - 12 /* material */ - sizeof(float);
    std::memcpy(unrepaired.data() + densityAt, &nan, sizeof(nan));
    std::memcpy(unrepaired.data() + offsetAt, &nan, sizeof(nan));
    ok = WriteSeed(folder, "seed-not-a-number", MakeSeed(tree, unrepaired)) && ok;
    DestroySingleObject(collider);
    return ok ? 0 : 1;
}
#endif

// The 2D rigid body as stored data: read through the converting reader (with a stored type tree from
// outside, older forms included) and through the streamed reader on the same bytes, then checked for
// consistency. Checks that nothing crashes, hangs or reads outside the data, and that after the
// consistency check the mass, drags and gravity scale lie in their ranges and every mode is one the
// body knows.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace Rigidbody2DFuzz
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

bool InRange(float value, float lo, float hi)
{
    return value >= lo && value <= hi;
}

void CheckRanges(Rigidbody2D& body)
{
    body.CheckConsistency();
    FUZZ_CHECK(InRange(body.GetMass(), 0.0001f, 1000000.0f));
    FUZZ_CHECK(InRange(body.GetLinearDrag(), 0.0f, 1000000.0f));
    FUZZ_CHECK(InRange(body.GetAngularDrag(), 0.0f, 1000000.0f));
    FUZZ_CHECK(InRange(body.GetGravityScale(), -1000000.0f, 1000000.0f));
    const int32_t type = static_cast<int32_t>(body.GetBodyType());
    const int32_t interpolation = static_cast<int32_t>(body.GetInterpolation());
    const int32_t sleeping = static_cast<int32_t>(body.GetSleepMode());
    const int32_t detection = static_cast<int32_t>(body.GetCollisionDetection());
    FUZZ_CHECK(type >= 0 && type <= 2);
    FUZZ_CHECK(interpolation >= 0 && interpolation <= 2);
    FUZZ_CHECK(sleeping >= 0 && sleeping <= 2);
    FUZZ_CHECK(detection >= 0 && detection <= 1);
    FUZZ_CHECK(body.GetPoseRecord().interpolation == body.GetInterpolation());
}
} // namespace Rigidbody2DFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Rigidbody2DFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::ReadBothWays<Rigidbody2D>(data, size, [](Rigidbody2D& object) { CheckRanges(object); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cstring>

int main(int argc, char** argv)
{
    using namespace Rigidbody2DFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Rigidbody2D* body = Object::Produce<Rigidbody2D>();
    body->Reset();
    body->SetBodyType(RigidbodyType2D::Kinematic);
    body->SetMass(3.5f);
    body->SetLinearDrag(0.25f);
    body->SetGravityScale(-2.0f);
    body->SetInterpolation(RigidbodyInterpolation2D::Extrapolate);
    body->SetSleepMode(RigidbodySleepMode2D::StartAsleep);
    body->SetConstraints(RigidbodyConstraints2D::kFreezeRotation);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*body, tree, stored);
    bool ok = WriteSeed(folder, "seed-body", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // Version 3 stored "m_IsKinematic" after the fields: here the simulated flag's byte carries it.
    TypeTree older = tree;
    older.GetData().m_Nodes[0].m_Version = 3;
    TypeTreeData& nodes = older.GetData();
    for (TypeTreeNode& node : nodes.m_Nodes)
        if (node.m_Level == 1 && std::strcmp(TypeTree_GetString(nodes, node.m_NameStrOffset), "m_Simulated") == 0)
            node.m_NameStrOffset = TypeTree_InternString(nodes, "m_IsKinematic");
    ok = WriteSeed(folder, "seed-version-3", MakeSeed(older, stored)) && ok;
    DestroySingleObject(body);
    return ok ? 0 : 1;
}
#endif

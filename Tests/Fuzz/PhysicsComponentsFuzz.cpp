// The 3D rigid body and the box, sphere and capsule colliders as stored data: read through the
// converting reader (with a stored type tree from outside, the older box extents and body freeze
// flag included) and through the streamed reader on the same bytes, then woken with the kit running.
// Checks that nothing crashes, hangs or reads outside the data, and that a woken body's mass is within
// the kit's range whatever was stored.
//
// Input: the class byte (its value modulo 4: body, box, sphere, capsule), then the options byte
// (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the blob, the data's byte
// count (UInt32), the data.
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace PhysicsComponentsFuzz
{
enum class StoredClass : uint8_t
{
    Body = 0,
    Box = 1,
    Sphere = 2,
    Capsule = 3,
};

void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
    PhysicsManager* manager = Object::Produce<PhysicsManager>();
    manager->Reset();
    SetManagerInContext(kPhysicsManagerSlot, manager);
}

void WakeBody(Rigidbody& body)
{
    body.CheckConsistency();
    body.AwakeFromLoad(AwakeFromLoadMode::Default);
    FUZZ_CHECK(body.GetMass() >= Rigidbody::kMinMass && body.GetMass() <= Rigidbody::kMaxMass);
    if (body.GetActor() != nullptr)
        FUZZ_CHECK(body.GetActor()->getMass() == body.GetMass());
}

template <class T> void WakeCollider(T& collider)
{
    collider.AwakeFromLoad(AwakeFromLoadMode::Default);
    FUZZ_CHECK(collider.GetShape() == nullptr);
}
} // namespace PhysicsComponentsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PhysicsComponentsFuzz;
    InitializeOnce();
    if (size < 2)
        return 0;
    const uint8_t* stored = data + 1;
    const size_t storedSize = size - 1;
    switch (static_cast<StoredClass>(data[0] % 4))
    {
    case StoredClass::Body:
        StoredObjectFuzz::ReadBothWays<Rigidbody>(stored, storedSize, [](Rigidbody& body) { WakeBody(body); });
        break;
    case StoredClass::Box:
        StoredObjectFuzz::ReadBothWays<BoxCollider>(stored, storedSize, [](BoxCollider& box) { WakeCollider(box); });
        break;
    case StoredClass::Sphere:
        StoredObjectFuzz::ReadBothWays<SphereCollider>(stored, storedSize,
                                                       [](SphereCollider& sphere) { WakeCollider(sphere); });
        break;
    case StoredClass::Capsule:
        StoredObjectFuzz::ReadBothWays<CapsuleCollider>(stored, storedSize,
                                                        [](CapsuleCollider& capsule) { WakeCollider(capsule); });
        break;
    }
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

namespace PhysicsComponentsFuzz
{
template <class T> bool WriteSeeds(const std::string& folder, T& object, StoredClass stored, const char* name)
{
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    TypeTree tree;
    Bytes bytes;
    DescribeAndWrite(object, tree, bytes);
    auto prefixed = [stored](Bytes seed) {
        seed.insert(seed.begin(), static_cast<uint8_t>(stored));
        return seed;
    };
    const std::string whole = std::string("seed-") + name;
    const std::string half = whole + "-cut-in-half";
    const std::string swapped = whole + "-swapped";
    bool ok = WriteSeed(folder, whole.c_str(), prefixed(MakeSeed(tree, bytes)));
    ok = WriteSeed(folder, half.c_str(), prefixed(MakeSeed(tree, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2)))) &&
         ok;
    ok = WriteSeed(folder, swapped.c_str(), prefixed(MakeSeed(tree, bytes, {}, 1))) && ok;
    return ok;
}
} // namespace PhysicsComponentsFuzz

int main(int argc, char** argv)
{
    using namespace PhysicsComponentsFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Rigidbody* body = Object::Produce<Rigidbody>();
    body->Reset();
    body->SetMass(12.0f);
    body->SetConstraints(RigidbodyConstraints::kFreezeRotation);
    BoxCollider* box = Object::Produce<BoxCollider>();
    box->Reset();
    box->SetSize(Vector3f(-1, 0, 3));
    SphereCollider* sphere = Object::Produce<SphereCollider>();
    sphere->Reset();
    sphere->SetRadius(-2.0f);
    CapsuleCollider* capsule = Object::Produce<CapsuleCollider>();
    capsule->Reset();
    capsule->SetDirection(7);
    bool ok = WriteSeeds(folder, *body, StoredClass::Body, "body");
    ok = WriteSeeds(folder, *box, StoredClass::Box, "box") && ok;
    ok = WriteSeeds(folder, *sphere, StoredClass::Sphere, "sphere") && ok;
    ok = WriteSeeds(folder, *capsule, StoredClass::Capsule, "capsule") && ok;
    DestroySingleObject(capsule);
    DestroySingleObject(sphere);
    DestroySingleObject(box);
    DestroySingleObject(body);
    return ok ? 0 : 1;
}
#endif

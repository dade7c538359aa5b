// The animator as stored data: read through the converting reader (with a stored type tree from
// outside, the "m_AnimatePhysics" form of version 2 included) and through the streamed reader on the
// same bytes, then woken, rebound and asked for its settings while loose (on no game object). Checks
// that nothing crashes or reads outside the data, that a loose animator binds nothing and owns no
// graph whatever was stored, and that its binding blocks all go back.
//
// Input: the options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian),
// the blob, the data's byte count (UInt32), the data.
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Animator/AnimatorBindingRecords.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace AnimatorLoadFuzz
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

void Wake(Animator& animator)
{
    const int64_t blocks = CountingAllocator::GetAllLiveBlocks();
    animator.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    animator.SetCullingMode(animator.GetCullingMode());
    animator.SetUpdateMode(animator.GetUpdateMode());
    animator.Rebind(true);
    FUZZ_CHECK(!animator.EnsureInitialized());
    FUZZ_CHECK(animator.GetGraphHandle().IsNull());
    FUZZ_CHECK(!animator.HasBoundPlayables());
    (void)animator.HasRootMotion();
    (void)animator.IsHuman();
    (void)animator.GetAvatarRoot();
    animator.ClearBindings();
    FUZZ_CHECK(CountingAllocator::GetAllLiveBlocks() == blocks);
}
} // namespace AnimatorLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AnimatorLoadFuzz;
    InitializeOnce();
    StoredObjectFuzz::ReadBothWays<Animator>(data, size, [](Animator& animator) { Wake(animator); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <string>

int main(int argc, char** argv)
{
    using namespace AnimatorLoadFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Animator* animator = Object::Produce<Animator>();
    animator->SetCullingMode(AnimatorCulling::kCullWholeUpdate);
    animator->SetUpdateMode(AnimatorUpdateTiming::kUpdateUnscaledTime);
    animator->SetApplyRootMotion(true);
    animator->SetHasTransformHierarchy(false);
    animator->SetKeepAnimatorControllerStateOnDisable(true);
    TypeTree tree;
    Bytes bytes;
    DescribeAndWrite(*animator, tree, bytes);
    bool ok = WriteSeed(folder, "seed-animator", MakeSeed(tree, bytes));
    ok = WriteSeed(folder, "seed-animator-cut-in-half",
                   MakeSeed(tree, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-animator-swapped", MakeSeed(tree, bytes, {}, 1)) && ok;
    // Version 2 kept the update mode as the switch "m_AnimatePhysics" (here where the root-motion
    // switch is now).
    TypeTree older(tree);
    older.GetData().m_Nodes[0].m_Version = 2;
    ok = RenameStoredField(older, 1, "m_ApplyRootMotion", "m_AnimatePhysics") &&
         WriteSeed(folder, "seed-animator-version-2", MakeSeed(older, bytes)) && ok;
    DestroySingleObject(animator);
    return ok ? 0 : 1;
}
#endif

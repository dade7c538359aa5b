// An override controller's stored form from a data file (its base and its replacement pairs): read
// through the converting reader from a stored type tree and data that both come from outside, then
// through the streamed reader on the same bytes. Checks that nothing crashes, hangs or reads outside
// the data; that the pair list is no longer than the bytes could hold; and that waking it (which
// finds no base and empties the pairs), its clip lists, its bindings and the base's answers then run.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Modules/Animation/Controllers/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace AnimatorOverrideControllerLoadFuzz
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

void CheckController(AnimatorOverrideController& controller, const StoredObjectFuzz::StoredInput& input)
{
    FUZZ_CHECK(controller.GetClipOverrides()->size() <= input.bytes.size());
    dynamic_array<PPtr<AnimationClip>> dependent(kMemTest);
    controller.GetDependentClips(dependent);
    controller.GetEffectiveClips();
    controller.AwakeFromLoad(AwakeFromLoadMode::Default);
    if (controller.GetController() == nullptr)
        FUZZ_CHECK(controller.GetClipOverrides()->empty() && controller.GetAnimationSetBindings() == nullptr);
    dynamic_array<AnimationClip*> clips(kMemTest);
    controller.GetAnimationClips(clips);
    controller.GetStringFromID(0);
    controller.GetMultiThreadedStateMachine();
}
} // namespace AnimatorOverrideControllerLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    AnimatorOverrideControllerLoadFuzz::InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    ReadBothWays<AnimatorOverrideController>(input, [&input](AnimatorOverrideController& controller) {
        AnimatorOverrideControllerLoadFuzz::CheckController(controller, input);
    });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Modules/Animation/Assets/AnimationClip.h"

#include <cstring>

int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    AnimatorOverrideControllerLoadFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    bool ok = true;

    // Two pairs (the written references are null outside a file: the counts and layout are what
    // matter here).
    AnimatorOverrideController* controller = Object::Produce<AnimatorOverrideController>();
    controller->SetName("Wider");
    dynamic_array<AnimationClipOverride> pairs(kMemTest);
    pairs.resize_initialized(2, AnimationClipOverride());
    controller->SetClipOverrides(pairs);
    TypeTree typeTree;
    Bytes stored;
    DescribeAndWrite(*controller, typeTree, stored);
    ok = WriteSeed(folder, "seed-two-pairs", MakeSeed(typeTree, stored)) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(typeTree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(typeTree, stored, {}, 1)) && ok;
    // After the name ("Wider": 4 + 5 + 3 padding bytes) and the base reference (4 + 8): the pair count.
    Bytes huge = stored;
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + 24, &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-count", MakeSeed(typeTree, huge)) && ok;
    DestroySingleObject(controller);
    return ok ? 0 : 1;
}
#endif

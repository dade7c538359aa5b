// An animator controller's stored form from a data file: read through the converting reader from a
// stored type tree and data that both come from outside, then through the streamed reader on the
// same bytes. Checks that nothing crashes, hangs or reads outside the data; that a graph the
// controller keeps names state machines inside its array and starts every machine inside its
// states; that its lists are no longer than the bytes could hold; and that waking it, its name
// look-ups, a deleted motion and its clear then run.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace AnimatorControllerLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
    if (TransferNameConversions* renames = TransferNameConversions::Get())
        kinetra::RegisterControllerNameConversions(*renames);
}

void CheckController(AnimatorController& controller, const StoredObjectFuzz::StoredInput& input)
{
    const size_t bytes = input.bytes.size();
    if (const kinetra::ControllerConstant* constant = controller.GetControllerConstant(true))
    {
        FUZZ_CHECK(constant->m_LayerCount <= bytes && constant->m_StateMachineCount <= bytes);
        for (uint32_t i = 0; i < constant->m_LayerCount; ++i)
            FUZZ_CHECK(constant->m_LayerArray[i]->m_StateMachineIndex < constant->m_StateMachineCount);
        for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
        {
            const kinetra::StateMachineConstant& machine = *constant->m_StateMachineArray[m];
            FUZZ_CHECK(machine.m_StateConstantCount == 0 || machine.m_DefaultState < machine.m_StateConstantCount);
            for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
                controller.GetStringFromID(machine.m_StateConstantArray[s]->m_NameID);
        }
    }
    FUZZ_CHECK(controller.GetAnimationClipList().size() <= bytes);
    FUZZ_CHECK(controller.GetBehaviours().size() <= bytes);
    const StateMachineBehaviourVectorDescription& behaviours = controller.GetBehaviourVectorDescription();
    FUZZ_CHECK(behaviours.m_StateMachineBehaviourRanges.size() <= bytes);
    FUZZ_CHECK(behaviours.m_StateMachineBehaviourIndices.size() <= bytes);
    behaviours.FindRange(0, 0);
    controller.AwakeFromLoad(AwakeFromLoadMode::Default);
    if (const AnimationSet* set = controller.GetClipSet())
        FUZZ_CHECK(set->m_ClipCount == controller.GetAnimationClipList().size());
    controller.OnMotionDeleted(&controller);
    controller.GetAnimationClipsCopy();
    controller.PreDestroyCleanup();
    FUZZ_CHECK(controller.GetControllerConstant(true) == nullptr);
}

void ReadBoth(const StoredObjectFuzz::StoredInput& input)
{
    StoredObjectFuzz::ReadBothWays<AnimatorController>(input, [&input](AnimatorController& controller) { CheckController(controller, input); });
}
} // namespace AnimatorControllerLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    AnimatorControllerLoadFuzz::InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    AnimatorControllerLoadFuzz::ReadBoth(input);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <cstring>

int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    using AnimationDataWriter::NameID;
    LLVMFuzzerInitialize(&argc, &argv);
    AnimatorControllerLoadFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    AnimatorController* controller = Object::Produce<AnimatorController>();
    controller->SetName("Hero");

    // Two layers, a sub-state machine with entry and exit selectors, a 1D tree, clip states, an
    // any-state and a self transition.
    AnimationDataWriter::ControllerAssetDescription description;
    description.parameters = {{"Speed", kinetra::ValueType::kFloat, 0.5f}, {"Jump", kinetra::ValueType::kTrigger, 0}};
    AnimationDataWriter::LayerDescription base;
    base.name = "Base Layer";
    AnimationDataWriter::BlendTreeWriter tree(controller->GetBlobAllocator());
    tree.Set1D(tree.AddNode(kinetra::BlendTreeType::kSimple1D, {1, 2}, NameID("Speed")), {0, 1});
    tree.AddLeaf(0);
    tree.AddLeaf(1);
    base.states.resize(3);
    base.states[0].name = "Move";
    base.states[0].blendTree = tree.Build();
    base.states[0].transitions = {{0, 0.1f, 0, 0.5f, true, 0, {}, true, "Move"}};
    base.states[1].name = "Rise";
    base.states[1].subMachine = "Jumps";
    base.states[1].clip = 1;
    base.states[2].name = "Land";
    base.states[2].subMachine = "Jumps";
    base.states[2].clip = 0;
    base.anyStateTransitions = {{0, 0.1f, 0, 0.9f, false, 0, {{1, "Jump"}}, false, "Rise"}};
    base.selectors = {{"", true, {"Move"}, {}}, {"Jumps", true, {"Rise"}, {}}, {"Jumps", false, {"Move"}, {}}};
    AnimationDataWriter::LayerDescription upper;
    upper.name = "Upper";
    upper.additive = true;
    upper.states.resize(1);
    upper.states[0].name = "Wave";
    upper.states[0].clip = 0;
    description.layers = {base, upper};
    AnimationDataWriter::FillAnimatorController(*controller, description, dynamic_array<PPtr<AnimationClip>>(kMemTest));
    StateMachineBehaviourVectorDescription behaviours;
    behaviours.m_StateMachineBehaviourRanges.push_back({{NameID("Move"), 0}, {0, 1}});
    behaviours.m_StateMachineBehaviourIndices.push_back(0);
    controller->SetBehaviours(dynamic_array<PPtr<MonoBehaviour>>(kMemTest), behaviours);

    TypeTree typeTree;
    Bytes stored;
    DescribeAndWrite(*controller, typeTree, stored);
    bool ok = WriteSeed(folder, "seed-controller", MakeSeed(typeTree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half",
                   MakeSeed(typeTree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(typeTree, stored, {}, 1)) && ok;
    // After the name ("Hero": 4 + 4 bytes): the size field, then the layer count.
    Bytes smallSize = stored;
    const uint32_t tiny = 16;
    std::memcpy(smallSize.data() + 8, &tiny, sizeof(tiny));
    ok = WriteSeed(folder, "seed-small-size", MakeSeed(typeTree, smallSize)) && ok;
    Bytes huge = stored;
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + 12, &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-count", MakeSeed(typeTree, huge)) && ok;
    DestroySingleObject(controller);

    // No constant: a whole empty one is written.
    AnimatorController* empty = Object::Produce<AnimatorController>();
    TypeTree emptyTree;
    Bytes emptyStored;
    DescribeAndWrite(*empty, emptyTree, emptyStored);
    ok = WriteSeed(folder, "seed-empty", MakeSeed(emptyTree, emptyStored)) && ok;
    DestroySingleObject(empty);
    return ok ? 0 : 1;
}
#endif
